#include "platform/store/connection.h"

#include "platform/store/engine_p.h"
#include "platform/store/files.h"
#include "platform/store/serverconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>

#include <utility>

namespace platform {

using namespace engine;

namespace {

// Whether an error of the engine comes from the file rather than from a statement: the user
// must then learn which file it is.
bool isFileError(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return true;
    default:
        return false;
    }
}

// Opens a file for reading only and makes a first read; nullptr when either fails, with the
// engine's result code in code.
sqlite3 *openAndRead(const QByteArray &name, int flags, int busyTimeoutMs, int *code)
{
    sqlite3 *db = nullptr;
    *code = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (*code != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_stmt *stmt = nullptr;
    *code = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (*code == SQLITE_OK)
        *code = sqlite3_step(stmt) == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    if (*code != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// The file opened for reading only where it cannot be opened for writing; nullptr when it
// cannot be read either. A file in WAL mode needs its shared-memory file to be read; where
// that cannot be made (a read-only folder, a full disk) and no log is left beside the file,
// the file alone holds every saved change and is read as it is ("immutable"): with no log,
// no program can be writing it either. A file that another program holds locked, or that
// has a journal beside it, is never read so: its pages may hold that program's unfinished
// transaction, which the engine's lock or the journal's rollback would hide.
sqlite3 *openReadable(const QString &path, int busyTimeoutMs)
{
    int code = SQLITE_OK;
    if (sqlite3 *db = openAndRead(QFile::encodeName(path), SQLITE_OPEN_READONLY, busyTimeoutMs,
                                  &code)) {
        return db;
    }
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED
        || QFileInfo(path + QStringLiteral("-wal")).size() > 0
        || QFileInfo(path + QStringLiteral("-journal")).size() > 0) {
        return nullptr;
    }
    return openAndRead(QUrl::fromLocalFile(path).toEncoded() + "?immutable=1",
                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, busyTimeoutMs, &code);
}
} // namespace

QString newOperationKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace engine {

// The engine's description of its last error, naming the database file where the error comes
// from the file.
QString describeError(sqlite3 *db)
{
    if (!db)
        return QStringLiteral("out of memory");
    // In the user's words, whatever the engine says in its own.
    const int code = sqlite3_extended_errcode(db);
    const QString message = failureText(code, QString::fromUtf8(sqlite3_errmsg(db)));
    const char *file = sqlite3_db_filename(db, "main");
    if (isFileError(code) && file && *file)
        return message + QStringLiteral(": ") + QDir::toNativeSeparators(QFile::decodeName(file));
    return message;
}

[[noreturn]] void raise(sqlite3 *db)
{
    throw DatabaseError(describeError(db));
}
} // namespace engine

Connection::Connection() = default;

Connection::Connection(Connection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_server(std::move(other.m_server)),
      m_serverString(std::move(other.m_serverString)),
      m_busyTimeoutMs(other.m_busyTimeoutMs)
{}

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_server = std::move(other.m_server);
        m_serverString = std::move(other.m_serverString);
        m_busyTimeoutMs = other.m_busyTimeoutMs;
    }
    return *this;
}

Connection::~Connection()
{
    close();
}

sqlite3 *Connection::openFile(const QString &path, int flags, int busyTimeoutMs)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = engine::failureText(
            db ? sqlite3_extended_errcode(db) : rc,
            QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw DatabaseError(message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

void Connection::openPath(const QString &path, int busyTimeoutMs)
{
    close();
    const QString folder = QFileInfo(path).absolutePath();
    const bool exists = QFileInfo(path).isFile();
    if (!exists && !QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("impossibile creare la cartella: ")
                            + QDir::toNativeSeparators(folder));
    const JournalMode journal = isOnNetworkFileSystem(folder) ? JournalMode::Rollback
                                                              : JournalMode::WriteAheadLog;
    sqlite3 *db = nullptr;
    try {
        db = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyTimeoutMs);
        ensureSchema(db, journal);
    } catch (const DatabaseError &) {
        sqlite3_close_v2(db);
        // A file in a folder that cannot be written (read-only media, a locked share, a full
        // disk) cannot keep its log there, but can still be read: writes then fail with
        // "database in sola lettura". Otherwise the first failure stands.
        db = exists ? openReadable(path, busyTimeoutMs) : nullptr;
        if (!db)
            throw;
    }
    m_db = db;
}

void Connection::openPathReadOnly(const QString &path, int busyTimeoutMs)
{
    close();
    m_db = openFile(path, SQLITE_OPEN_READONLY, busyTimeoutMs);
}

namespace {

// The program's last closed connection to the server, kept for its next operation: a new
// connection costs the server's authentication and the check of the suite's tables, which a
// window would pay on every operation. Taken only for the same connection string and wait.
struct IdleServer
{
    QMutex mutex;
    QString connectionString;
    int busyTimeoutMs = 0;
    std::unique_ptr<ServerConnection> server;
};

IdleServer &idleServer()
{
    static IdleServer idle;
    return idle;
}

std::unique_ptr<ServerConnection> takeIdleServer(const QString &connectionString,
                                                 int busyTimeoutMs)
{
    IdleServer &idle = idleServer();
    const QMutexLocker lock(&idle.mutex);
    // One for another server or database is of no more use: it is let go with this call.
    std::unique_ptr<ServerConnection> kept = std::move(idle.server);
    if (idle.connectionString != connectionString || idle.busyTimeoutMs != busyTimeoutMs)
        return {};
    return kept;
}

void keepIdleServer(std::unique_ptr<ServerConnection> server, const QString &connectionString,
                    int busyTimeoutMs)
{
    IdleServer &idle = idleServer();
    std::unique_ptr<ServerConnection> replaced;
    const QMutexLocker lock(&idle.mutex);
    replaced = std::exchange(idle.server, std::move(server));
    idle.connectionString = connectionString;
    idle.busyTimeoutMs = busyTimeoutMs;
}

} // namespace

void Connection::dropKeptServerConnection()
{
    takeIdleServer(QString(), -1);
}

void Connection::openServer(const QString &connectionString, int busyTimeoutMs)
{
    close();
    // A kept connection that the server has dropped meanwhile (a restart, the network) fails
    // its first statement: a new one is opened, as the next operation always reconnects.
    if (auto kept = takeIdleServer(connectionString, busyTimeoutMs); kept && kept->isAlive()) {
        m_server = std::move(kept);
    } else {
        auto server = std::make_unique<ServerConnection>();
        server->open(connectionString, busyTimeoutMs);
        m_server = std::move(server);
    }
    m_serverString = connectionString;
    m_busyTimeoutMs = busyTimeoutMs;
}

bool Connection::isOpen() const
{
    return m_db || m_server;
}

QString Connection::serverPlace() const
{
    return m_server ? m_server->place() : QString();
}

QStringList Connection::columnsOf(const QString &table) const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    if (m_db)
        return namesIn(m_db, table);
    QStringList names;
    const QString sql = QStringLiteral("SELECT column_name FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() "
                                       "AND table_name = $1 ORDER BY ordinal_position");
    for (const auto &row : m_server->query(sql, {table.toLower()}).rows)
        names << row.value(0).value_or(QString());
    return names;
}

bool Connection::hasTable(const QString &name) const
{
    if (m_server) {
        return !m_server
                    ->query(QStringLiteral("SELECT 1 FROM information_schema.tables "
                                           "WHERE table_schema = current_schema() "
                                           "AND table_name = $1"),
                            {name.toLower()})
                    .rows.isEmpty();
    }
    if (!m_db)
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    return namesIn(m_db).contains(name, Qt::CaseInsensitive);
}

qint64 Connection::execute(const QString &sql)
{
    if (m_server) {
        observe(sql);
        const ServerStatement statement = toServerStatement(sql);
        return m_server->execute(statement.sql, statement.values);
    }
    runToEnd(m_db, prepareSingle(m_db, sql));
    return sqlite3_changes64(m_db);
}

qint64 Connection::executeForEach(const QString &sql, const QList<QVariantList> &rows)
{
    if (m_server) {
        observe(sql);
        qint64 changed = 0;
        for (const QVariantList &row : rows) {
            const ServerStatement statement = toServerStatement(sql, row);
            changed += m_server->execute(statement.sql, statement.values);
        }
        return changed;
    }
    sqlite3_stmt *stmt = prepareSingle(m_db, sql);
    const auto finalize = qScopeGuard([stmt] { sqlite3_finalize(stmt); });
    const qint64 before = sqlite3_total_changes64(m_db);
    for (const QVariantList &row : rows) {
        // Each row binds all of the statement's own parameters; the quoted texts that
        // prepareSingle() bound after them stay bound.
        sqlite3_reset(stmt);
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &value = row.at(i);
            int rc = SQLITE_OK;
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                rc = sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            } else {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                raise(m_db);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            raise(m_db);
    }
    return sqlite3_total_changes64(m_db) - before;
}

bool Connection::insertOnce(const QString &key, const QString &sql,
                            const QList<QVariantList> &rows)
{
    if (!m_server) {
        executeForEach(sql, rows);
        return true;
    }
    // The key goes in with the record, in one transaction: once the commit is sent, the key
    // tells whether it arrived, even when its answer is lost on the way back.
    m_server->execute(QStringLiteral("BEGIN"));
    try {
        if (!m_server->recordOperation(key)) {
            m_server->execute(QStringLiteral("ROLLBACK"));
            return false;
        }
        executeForEach(sql, rows);
    } catch (...) {
        // The failure that stopped the write is the one to tell; a connection that broke has
        // taken its transaction with it.
        if (m_server->isOpen()) {
            try {
                m_server->execute(QStringLiteral("ROLLBACK"));
            } catch (const DatabaseError &) {
            }
        }
        throw;
    }
    m_server->commitRecorded(key);
    return true;
}

void Connection::close()
{
    // close_v2 lets a recordset that is still open finish with its statement first; a
    // recordset on the server holds its rows already.
    sqlite3_close_v2(std::exchange(m_db, nullptr));
    // A connection that listens, or that is inside a transaction, is never lent on.
    if (m_server && m_server->isReusable())
        keepIdleServer(std::move(m_server), m_serverString, m_busyTimeoutMs);
    m_server.reset();
}

void Connection::backupTo(const QString &path) const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw Failure(QStringLiteral("la cartella non esiste: ") + shownPath(path));
    refuseUnlessFileTarget(path);
    PartFile part(path);
    if (m_server)
        engine::copyServerDatabase(*m_server, part.name(), path);
    else
        engine::copyDatabase(m_db, part.name(), path);
    // A copy of the file is readable by whoever can read the file.
    if (m_db)
        takeModeOf(part.name(), QFile::decodeName(sqlite3_db_filename(m_db, "main")));
    part.moveOver(path);
}

bool Connection::isSharedWithOthers()
{
    if (m_server) {
        // A program that has just closed its connection is listed until its server process
        // has ended, a moment later, or longer on a busy server: it is given five seconds.
        // The server's view of the connections is taken once per transaction unless it is
        // cleared.
        const QDeadlineTimer deadline(5000);
        for (;;) {
            m_server->execute(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            const bool others = m_server->rows(QStringLiteral(
                                                   "SELECT COUNT(*) FROM pg_stat_activity "
                                                   "WHERE datname = current_database() "
                                                   "AND pid <> pg_backend_pid()"))
                                    .value(0).value(0)
                                != QLatin1String("0");
            if (!others || deadline.hasExpired())
                return others;
            QThread::msleep(50);
        }
    }
    if (!m_db)
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    // Leaving WAL mode needs the only connection to the file: with another one open, the
    // engine refuses or stays in WAL mode.
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_stmt *stmt = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode = DELETE", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_busy_timeout(m_db, defaultBusyTimeoutMs);
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return true;
    // On a network folder only the presence marks show the programs.
    return engine::isMarkedPresent(QFile::decodeName(sqlite3_db_filename(m_db, "main")));
}

} // namespace platform
