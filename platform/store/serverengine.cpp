#include "platform/store/engine_p.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <limits>
#include <utility>

// The engine on the team's server: the statements arrive in the file's dialect and leave in
// the server's (dialect.cpp), so that each gives the same rows and changes on either engine.

namespace platform::engine {

namespace {

// A real number as the server writes it: Qt reads "inf" but not the server's "Infinity".
double serverReal(const QString &text)
{
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    return text.toDouble();
}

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

// The rows of one query, which the server sends whole.
class ServerCursor : public Cursor
{
public:
    explicit ServerCursor(ServerRows rows) : m_rows(std::move(rows)) {}

    const QStringList &columns() const override { return m_rows.columns; }
    bool next() override { return ++m_row < m_rows.rows.size(); }
    QVariant value(int column) const override { return serverValue(m_rows, m_row, column); }

    bool isNull(int column) const override
    {
        return !m_rows.rows.at(m_row).at(column).has_value();
    }

    QString text(int column) const override
    {
        const QVariant value = serverValue(m_rows, m_row, column);
        return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                   : value.toString();
    }

private:
    ServerRows m_rows;
    qsizetype m_row = -1;
};

class ServerEngine : public Engine
{
public:
    ServerEngine(std::unique_ptr<ServerConnection> server, QString connectionString,
                 int busyTimeoutMs)
        : m_server(std::move(server)), m_connectionString(std::move(connectionString)),
          m_busyTimeoutMs(busyTimeoutMs)
    {}

    // A connection that listens, or that is inside a transaction, is never lent on.
    ~ServerEngine() override
    {
        if (m_server->isReusable())
            keepIdleServer(std::move(m_server), m_connectionString, m_busyTimeoutMs);
    }

    ServerEngine(const ServerEngine &) = delete;
    ServerEngine &operator=(const ServerEngine &) = delete;

    QString place() const override { return m_server->place(); }

    QStringList columnsOf(const QString &table) override
    {
        QStringList names;
        const QString sql = QStringLiteral("SELECT column_name FROM information_schema.columns "
                                           "WHERE table_schema = current_schema() "
                                           "AND table_name = $1 ORDER BY ordinal_position");
        for (const auto &row : m_server->query(sql, {table.toLower()}).rows)
            names << row.value(0).value_or(QString());
        return names;
    }

    bool hasTable(const QString &name) override
    {
        return !m_server
                    ->query(QStringLiteral("SELECT 1 FROM information_schema.tables "
                                           "WHERE table_schema = current_schema() "
                                           "AND table_name = $1"),
                            {name.toLower()})
                    .rows.isEmpty();
    }

    qint64 execute(const QString &sql) override
    {
        observe(sql);
        const ServerStatement statement = toServerStatement(sql);
        return m_server->execute(statement.sql, statement.values);
    }

    qint64 executeForEach(const QString &sql, const QList<QVariantList> &rows) override
    {
        observe(sql);
        qint64 changed = 0;
        for (const QVariantList &row : rows) {
            const ServerStatement statement = toServerStatement(sql, row);
            changed += m_server->execute(statement.sql, statement.values);
        }
        return changed;
    }

    bool insertOnce(const QString &key, const QString &sql,
                    const QList<QVariantList> &rows) override;

    std::unique_ptr<Cursor> query(const QString &sql) override
    {
        observe(sql);
        const ServerStatement statement = toServerStatement(sql);
        return std::make_unique<ServerCursor>(m_server->query(statement.sql, statement.values));
    }

    // Others may still read meanwhile, as on the file.
    void beginWithSuiteTablesLocked() override
    {
        platform::beginWithSuiteTablesLocked(*m_server, QStringLiteral("EXCLUSIVE"));
    }

    bool isUnused() override
    {
        // A sequence that gave an ID marks a used database, as the file's sqlite_sequence.
        const ServerRows sum = m_server->query(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM Gears) + (SELECT COUNT(*) FROM Lipo) "
                           "+ (SELECT COUNT(*) FROM pg_sequences "
                           "WHERE schemaname = current_schema() "
                           "AND last_value IS NOT NULL)"));
        return serverValue(sum, 0, 0).toLongLong() == 0;
    }

    // The IDs that the import gave mark it; a file needs its user_version.
    void markImported() override {}

    void continueIdsAfterHighest(const QString &table) override
    {
        followHighestId(*m_server, table);
    }

    void copyTo(const QString &path, const QString &shownName) override
    {
        copyServerDatabase(*m_server, path, shownName);
    }

    bool takeSoleUse() override;
    ServerConnection *server() const override { return m_server.get(); }

private:
    std::unique_ptr<ServerConnection> m_server;
    QString m_connectionString;
    int m_busyTimeoutMs;
};

bool ServerEngine::insertOnce(const QString &key, const QString &sql,
                              const QList<QVariantList> &rows)
{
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

bool ServerEngine::takeSoleUse()
{
    // A program that has just closed its connection is listed until its server process has
    // ended, a moment later, or longer on a busy server: it is given five seconds. The
    // server's view of the connections is taken once per transaction unless it is cleared.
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
            return !others;
        QThread::msleep(50);
    }
}

} // namespace

QVariant serverValue(const ServerRows &rows, qsizetype row, int column)
{
    const std::optional<QString> &field = rows.rows.at(row).at(column);
    if (!field)
        return {};
    bool whole = false;
    const qint64 number = field->toLongLong(&whole);
    switch (rows.kinds.at(column)) {
    case ServerRows::Kind::Truth:
        return QVariant::fromValue<qint64>(*field == QLatin1String("t") ? 1 : 0);
    case ServerRows::Kind::Whole:
        return QVariant::fromValue<qint64>(number);
    case ServerRows::Kind::Real:
        // A numeric result (a sum of whole numbers) without a fraction stays whole.
        return whole ? QVariant::fromValue<qint64>(number) : QVariant(serverReal(*field));
    case ServerRows::Kind::TypedText: {
        // The server keeps a number in such a column as its text, written as its own
        // number types write it (tkx_kind on the server tells them apart the same way).
        static const QRegularExpression real(QStringLiteral(
            "^-?([0-9]+([.][0-9]*)?|[.][0-9]+)(e[-+]?[0-9]+)?$|^-?Infinity$|^NaN$"));
        if (whole && !field->startsWith(u'+'))
            return QVariant::fromValue<qint64>(number);
        if (real.match(*field).hasMatch())
            return serverReal(*field);
        break;
    }
    case ServerRows::Kind::Text:
        break;
    }
    return *field;
}

std::unique_ptr<Engine> serverEngine(const QString &connectionString, int busyTimeoutMs)
{
    // A kept connection that the server has dropped meanwhile (a restart, the network) fails
    // its first statement: a new one is opened, as the next operation always reconnects.
    std::unique_ptr<ServerConnection> server = takeIdleServer(connectionString, busyTimeoutMs);
    if (!server || !server->isAlive()) {
        server = std::make_unique<ServerConnection>();
        server->open(connectionString, busyTimeoutMs);
    }
    return std::make_unique<ServerEngine>(std::move(server), connectionString, busyTimeoutMs);
}

void dropKeptServer()
{
    takeIdleServer(QString(), -1);
}

} // namespace platform::engine
