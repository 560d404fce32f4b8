/*
 * A Connection owns at most one engine, held alone by m_engine; each open closes the current
 * engine first, and every query forwards to the engine through engineOf(), so on a closed
 * connection those queries throw DatabaseError. fileOf() and serverOf() instead give null for a
 * closed connection, which lets callers such as ChangeListener::socket() answer -1 without
 * catching.
 */
#include "platform/store/connection.h"

#include "platform/store/engine_p.h"
#include "platform/store/files.h"

#include <QFileInfo>
#include <QUuid>

namespace platform {

QString newOperationKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace engine {

Engine &engineOf(const Connection &connection)
{
    // A null engine means closed (never opened, closed, or moved from), so every forwarding method
    // below fails here with the same DatabaseError.
    if (!connection.m_engine)
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    return *connection.m_engine;
}

sqlite3 *fileOf(const Connection &connection)
{
    // isOpen() is checked first so that a closed connection gives nullptr rather than the throw in
    // engineOf().
    return connection.isOpen() ? engineOf(connection).file() : nullptr;
}

ServerConnection *serverOf(const Connection &connection)
{
    return connection.isOpen() ? engineOf(connection).server() : nullptr;
}

} // namespace engine

using engine::engineOf;

Connection::Connection() = default;
Connection::Connection(Connection &&other) noexcept = default;

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        // The engine held until now is released before this takes over the other's; the moved-from
        // unique_ptr is left null, so the other reads as closed.
        close();
        m_engine = std::move(other.m_engine);
    }
    return *this;
}

Connection::~Connection() = default;

void Connection::openPath(const QString &path, int busyTimeoutMs)
{
    // Closing first means that when opening throws, m_engine stays null and the connection is left
    // closed, not on its old database.
    close();
    m_engine = engine::openFileEngine(path, busyTimeoutMs);
}

void Connection::openPathReadOnly(const QString &path, int busyTimeoutMs)
{
    close();
    m_engine = engine::openFileEngineReadOnly(path, busyTimeoutMs);
}

void Connection::openServer(const QString &connectionString, int busyTimeoutMs)
{
    close();
    m_engine = engine::serverEngine(connectionString, busyTimeoutMs);
}

void Connection::dropKeptServerConnection()
{
    engine::dropKeptServer();
}

bool Connection::isOpen() const
{
    return m_engine != nullptr;
}

QString Connection::serverPlace() const
{
    return m_engine ? m_engine->place() : QString();
}

QStringList Connection::columnsOf(const QString &table) const
{
    return engineOf(*this).columnsOf(table);
}

bool Connection::hasTable(const QString &name) const
{
    return engineOf(*this).hasTable(name);
}

qint64 Connection::execute(const QString &sql)
{
    return engineOf(*this).execute(sql);
}

qint64 Connection::executeForEach(const QString &sql, const QList<QVariantList> &rows)
{
    return engineOf(*this).executeForEach(sql, rows);
}

bool Connection::insertOnce(const QString &key, const QString &sql,
                            const QList<QVariantList> &rows)
{
    return engineOf(*this).insertOnce(key, sql, rows);
}

void Connection::beginWithSuiteTablesLocked()
{
    engineOf(*this).beginWithSuiteTablesLocked();
}

bool Connection::isUnused() const
{
    return engineOf(*this).isUnused();
}

void Connection::markImported()
{
    engineOf(*this).markImported();
}

void Connection::continueIdsAfterHighest(const QString &table)
{
    engineOf(*this).continueIdsAfterHighest(table);
}

void Connection::close()
{
    m_engine.reset();
}

void Connection::backupTo(const QString &path) const
{
    engine::Engine &engine = engineOf(*this);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw Failure(QStringLiteral("la cartella non esiste: ") + shownPath(path));
    refuseUnlessFileTarget(path);
    // The copy goes to the part file and moveOver() replaces path only after copyTo() returns; if
    // copyTo() throws, a file already at path is left as it was.
    PartFile part(path);
    engine.copyTo(part.name(), path);
    part.moveOver(path);
}

} // namespace platform
