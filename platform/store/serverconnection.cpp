#include "platform/store/serverwire_p.h"

#include "platform/store/schema.h"
#include "platform/store/waiting.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace platform {

using namespace server;

namespace {

// The oldest server whose SQL the suite's statements need (identity columns, EXECUTE
// FUNCTION in triggers, and support still given by its makers).
constexpr int oldestServerVersion = 120000;

// The longest wait for a lock held by another computer: the programs' own statements hold
// their locks for moments, so a longer wait means a stuck transaction elsewhere.
constexpr int maxLockWaitMs = 5000;

// The server's settings that the programs' values rely on: quotes and backslashes as the SQL
// standard reads them, real numbers written with every digit that tells them apart (a
// negative extra_float_digits rounds them), dates in ISO's order.
constexpr char valueSettings[] =
    "-c standard_conforming_strings=on -c extra_float_digits=1 -c DateStyle=ISO,YMD "
    "-c IntervalStyle=postgres";

} // namespace

ServerConnection::ServerConnection(ServerConnection &&other) noexcept
    : m_conn(std::exchange(other.m_conn, nullptr)),
      m_listening(std::exchange(other.m_listening, false)),
      m_typedTextColumns(std::exchange(other.m_typedTextColumns, {})),
      m_connectionString(std::exchange(other.m_connectionString, {})),
      m_lockTimeoutMs(other.m_lockTimeoutMs)
{}

ServerConnection &ServerConnection::operator=(ServerConnection &&other) noexcept
{
    if (this != &other) {
        close();
        m_conn = std::exchange(other.m_conn, nullptr);
        m_listening = std::exchange(other.m_listening, false);
        m_typedTextColumns = std::exchange(other.m_typedTextColumns, {});
        m_connectionString = std::exchange(other.m_connectionString, {});
        m_lockTimeoutMs = other.m_lockTimeoutMs;
    }
    return *this;
}

ServerConnection::~ServerConnection()
{
    close();
}

void ServerConnection::open(const QString &connectionString, int lockTimeoutMs)
{
    connect(connectionString, lockTimeoutMs, {});
    try {
        ensureSchema();
    } catch (...) {
        close();
        throw;
    }
}

void ServerConnection::openToLook(const QString &connectionString)
{
    connect(connectionString, Connection::defaultBusyTimeoutMs,
            "-c default_transaction_read_only=on");
}

ServerProbe probeServer(const QString &connectionString)
{
    ServerConnection server;
    server.openToLook(connectionString);
    ServerProbe probe{server.place(), {}, {}};
    const auto counted = [&](const QString &table) -> std::optional<qint64> {
        const auto there = server.rows(
            QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(table));
        if (there.value(0).value(0) != QLatin1String("t"))
            return std::nullopt;
        return server.rows(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            .value(0).value(0).value_or(QString()).toLongLong();
    };
    probe.gears = counted(QStringLiteral("gears"));
    probe.packs = counted(QStringLiteral("lipo"));
    server.close();
    return probe;
}

void ServerConnection::connect(const QString &connectionString, int lockTimeoutMs,
                               const QByteArray &more)
{
    close();
    // The string is read as libpq reads a database name that holds a whole connection
    // string; a server that does not answer is given up after ten seconds unless the string
    // says otherwise. The connection always carries this program's own name, after the
    // string and in place of any name it gives: the change notices tell this program's own
    // changes from other computers' by it, and every computer may share one string.
    const QByteArray expanded = connectionString.toUtf8();
    // A row or table that another computer holds locked is waited for at most a few seconds,
    // then the statement fails with a message instead of freezing the window. The string's
    // own options follow this one: a setting given twice takes the later value, and the
    // string's other settings join it.
    // The settings that change how the server reads and writes values come last, after the
    // string's, and the client's settings win over those of a role or a database: a text with
    // a backslash, a real number and a date always travel as the programs send and read them.
    const QByteArray options =
        "-c lock_timeout=" + QByteArray::number(std::clamp(lockTimeoutMs, 1, maxLockWaitMs))
        + ' ' + optionsOf(expanded) + ' ' + valueSettings + ' ' + more;
    // A network path that drops closes nothing: TCP's keepalives find the connection dead
    // within about half a minute (the listening connection, which sends nothing, included),
    // where the system's own default waits hours.
    const char *keywords[] = {"connect_timeout", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "dbname", "options", "application_name",
                              nullptr};
    const QByteArray program = processName().toUtf8();
    const char *values[] = {"10", "10", "5", "3", expanded.constData(), options.constData(),
                            program.constData(), nullptr};
    // Started, then driven here: the window keeps painting while a server is slow to answer.
    pg_conn *conn = PQconnectStartParams(keywords, values, 1);
    if (!conn)
        throw DatabaseError(QStringLiteral("memoria esaurita per la connessione al database"));
    if (PQstatus(conn) != CONNECTION_BAD && !awaitConnection(conn, connectLimitMs(expanded))) {
        const QString why = QStringLiteral("il server del database non risponde: %1 (nessuna "
                                           "risposta in %2 secondi)")
                                .arg(placeOf(conn))
                                .arg(connectLimitMs(expanded) / 1000);
        PQfinish(conn);
        throw DatabaseError(why);
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = connectionFailure(conn);
        PQfinish(conn);
        throw DatabaseError(why);
    }
    if (PQserverVersion(conn) < oldestServerVersion) {
        const QString why = QStringLiteral("il server del database %1 ha PostgreSQL %2: ne serve "
                                           "uno dalla versione 12")
                                .arg(placeOf(conn),
                                     fromServer(PQparameterStatus(conn, "server_version")));
        PQfinish(conn);
        throw DatabaseError(why);
    }
    PQsetClientEncoding(conn, "UTF8");
    // The server's notices (a table that is already there, say) are not for the user.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    m_conn = conn;
    m_connectionString = connectionString;
    m_lockTimeoutMs = lockTimeoutMs;
}

PGresult *ServerConnection::send(const QString &sql, const QVariantList &values)
{
    try {
        return sendOne(m_conn, sql, values);
    } catch (const ConnectionLost &) {
        // A connection that broke, or whose server went silent, is never used again.
        close();
        throw;
    }
}

qint64 ServerConnection::execute(const QString &sql, const QVariantList &values)
{
    PGresult *result = send(sql, values);
    const qint64 changed = QByteArray(PQcmdTuples(result)).toLongLong();
    PQclear(result);
    return changed;
}

QList<QList<std::optional<QString>>> ServerConnection::rows(const QString &sql)
{
    return query(sql).rows;
}

ServerRows ServerConnection::query(const QString &sql, const QVariantList &values)
{
    PGresult *result = send(sql, values);
    ServerRows rows;
    const int rowCount = PQntuples(result);
    const int columnCount = PQnfields(result);
    for (int column = 0; column < columnCount; ++column) {
        rows.columns << fromServer(PQfname(result, column));
        // The server gives a domain's column as its base type, text: the column's place
        // tells which keep typed text.
        const quint64 place = quint64(PQftable(result, column)) << 16
                              | quint16(PQftablecol(result, column));
        rows.kinds << (m_typedTextColumns.contains(place) ? ServerRows::Kind::TypedText
                                                          : kindOf(PQftype(result, column)));
    }
    rows.rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QList<std::optional<QString>> fields;
        fields.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column) {
            if (PQgetisnull(result, row, column))
                fields << std::nullopt;
            else
                fields << QString::fromUtf8(PQgetvalue(result, row, column),
                                            PQgetlength(result, row, column));
        }
        rows.rows << fields;
    }
    PQclear(result);
    return rows;
}

bool ServerConnection::recordOperation(const QString &key)
{
    // A key is needed only until its program has heard the answer: those of a month ago go
    // with the same statement. A transaction of the same key that has not ended holds the
    // key's entry in the index, so the insert waits for it and then sees whether it
    // committed.
    return execute(QStringLiteral("WITH old AS (DELETE FROM tkx_operazioni WHERE fatta < now() "
                                  "- interval '30 days') INSERT INTO tkx_operazioni (chiave) "
                                  "VALUES ($1) ON CONFLICT DO NOTHING"),
                   {key})
           == 1;
}

void ServerConnection::commitRecorded(const QString &key)
{
    const QString where = place();
    try {
        execute(QStringLiteral("COMMIT"));
        return;
    } catch (const ConnectionLost &) {
    }
    ServerConnection asked;
    bool committed = false;
    try {
        asked.open(m_connectionString, m_lockTimeoutMs);
        // The look writes nothing: the key goes in only to see whether it could.
        asked.execute(QStringLiteral("BEGIN"));
        committed = !asked.recordOperation(key);
        asked.execute(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &failure) {
        throw OutcomeUnknown(QStringLiteral("la connessione al database %1 si è interrotta "
                                            "mentre confermava le modifiche e il server non "
                                            "ha potuto dire se sono state registrate (%2)")
                                 .arg(where, failure.description()));
    }
    *this = std::move(asked);
    if (!committed) {
        throw DatabaseError(QStringLiteral("la connessione al database %1 si è interrotta prima "
                                           "che le modifiche fossero confermate: non sono "
                                           "state registrate")
                                .arg(where));
    }
}

void ServerConnection::listen()
{
    execute(QStringLiteral("LISTEN ") + serverChangeChannel);
    m_listening = true;
}

bool ServerConnection::isAlive()
{
    if (!isOpen())
        return false;
    try {
        PGresult *result = runBounded(m_conn, "SELECT 1", 0, nullptr);
        const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return answered;
    } catch (const ConnectionLost &) {
        // A server that stays silent would keep a new connection waiting as long: the
        // operation fails now, where a closed connection is simply opened again.
        close();
        throw;
    }
}

bool ServerConnection::isReusable() const
{
    return isOpen() && !m_listening && PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

int ServerConnection::socket() const
{
    return m_conn ? PQsocket(m_conn) : -1;
}

std::optional<ChangedRecords> ServerConnection::takeChangesOfOthers()
{
    if (!m_conn || !PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
        return std::nullopt;
    ChangedRecords changes;
    while (PGnotify *notice = PQnotifies(m_conn)) {
        // "<table> [#<id>,<id>…] <program>"; without IDs (many records, a TRUNCATE, an older
        // version's trigger) the whole table counts as changed.
        QStringList words = QString::fromUtf8(notice->extra).split(u' ');
        PQfreemem(notice);
        const QString table = words.takeFirst();
        std::optional<QList<qint64>> ids;
        if (words.size() > 1 && words.first().startsWith(u'#')) {
            ids.emplace();
            for (const QString &id : words.takeFirst().mid(1).split(u',')) {
                bool number = false;
                ids->append(id.toLongLong(&number));
                if (!number) {
                    ids.reset();
                    break;
                }
            }
        }
        if (words.join(u' ') != processName())
            changes.add(table, ids);
    }
    return changes;
}

bool ServerConnection::isOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString ServerConnection::place() const
{
    return m_conn ? placeOf(m_conn) : QString();
}

void ServerConnection::close()
{
    if (m_conn)
        PQfinish(std::exchange(m_conn, nullptr));
    m_typedTextColumns.clear();
    m_listening = false;
}

QString serverPlace(const QString &connectionString)
{
    PQconninfoOption *options = PQconninfoParse(connectionString.toUtf8().constData(), nullptr);
    if (!options)
        return connectionString;
    QString host, port, database, service;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        const QString value = fromServer(option->val);
        const QLatin1String keyword(option->keyword);
        if (keyword == QLatin1String("host") || (keyword == QLatin1String("hostaddr")
                                                 && host.isEmpty()))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            database = value;
        else if (keyword == QLatin1String("service"))
            service = value;
    }
    PQconninfoFree(options);
    if (database.isEmpty() && !service.isEmpty())
        return QStringLiteral("servizio %1").arg(service);
    return QStringLiteral("%1 su %2:%3")
        .arg(database.isEmpty() ? QStringLiteral("?") : database,
             host.isEmpty() ? QStringLiteral("localhost") : host,
             port.isEmpty() ? QStringLiteral("5432") : port);
}

} // namespace platform

