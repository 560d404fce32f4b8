#include "platform/database.h"

#include "platform/drivepath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <utility>

namespace platform {

namespace {

std::function<void(const QString &)> &statementObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

// The tables of the shared file, created when missing. D and QTY are whole numbers so that
// tooth counts sort as numbers; everything the programs type is kept as text otherwise.
const char *const schema[][2] = {
    {"Gears",
     "CREATE TABLE IF NOT EXISTS Gears (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
     "D INTEGER, M TEXT, T TEXT, QTY INTEGER)"},
    {"Lipo",
     "CREATE TABLE IF NOT EXISTS Lipo (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
     "M TEXT, A TEXT, C TEXT, GR TEXT, H TEXT, D TEXT, Data TEXT, mH TEXT, NS TEXT, "
     "TS TEXT, P TEXT, F TEXT)"},
};

[[noreturn]] void raise(sqlite3 *db)
{
    throw DatabaseError(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

// Access accepts "DELETE * FROM t"; SQLite knows only "DELETE FROM t".
QString toSqliteDialect(const QString &sql)
{
    static const QRegularExpression deleteStar(
        QStringLiteral("^(\\s*DELETE)\\s+\\*\\s*(FROM\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString translated = sql;
    return translated.replace(deleteStar, QStringLiteral("\\1 \\2"));
}

// Prepares the one statement of sql. Anything after it but blanks, comments and semicolons
// is refused before anything runs, so a value can never smuggle in a second statement.
sqlite3_stmt *prepareSingle(sqlite3 *db, const QString &sql)
{
    if (!db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
    if (auto &observer = statementObserver())
        observer(sql);
    if (sql.contains(QChar(0)))
        throw DatabaseError(
            QStringLiteral("A text holds a NUL character, which cannot be stored."));

    const QByteArray utf8 = toSqliteDialect(sql).toUtf8();
    const char *end = utf8.constData() + utf8.size();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
        raise(db);
    if (!stmt)
        throw DatabaseError(QStringLiteral("The statement is empty."));

    while (tail && tail < end) {
        sqlite3_stmt *extra = nullptr;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &extra, &next);
        if (rc != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("Only one statement may be sent at a time; "
                                               "refused: %1").arg(sql));
        }
        if (next == tail)
            break;
        tail = next;
    }
    return stmt;
}

void runToEnd(sqlite3 *db, sqlite3_stmt *stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raise(db);
}

void ensureSchema(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        raise(db);
    }
    QStringList present;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raise(db);

    for (const auto &[table, create] : schema) {
        if (present.contains(QLatin1String(table), Qt::CaseInsensitive))
            continue;
        if (sqlite3_exec(db, create, nullptr, nullptr, nullptr) != SQLITE_OK)
            raise(db);
    }
    // Write-ahead logging lets one program read while the other writes. A file that cannot
    // switch (read-only, say) keeps its journal and still works, so the answer is not checked.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

} // namespace

QString databaseFilePath(const QString &connectionString, const QString &driveFolder)
{
    QString dbq;
    for (const QString &pair : connectionString.split(QLatin1Char(';'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0 && pair.left(equals).trimmed().compare(QLatin1String("dbq"),
                                                              Qt::CaseInsensitive) == 0) {
            dbq = pair.mid(equals + 1).trimmed();
        }
    }
    if (dbq.isEmpty())
        throw DatabaseError(QStringLiteral("The connection string names no database file."));
    if (dbq.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        dbq = dbq.chopped(4) + QLatin1String(".sqlite");
    return resolveWindowsPath(driveFolder, dbq);
}

Connection::Connection(Connection &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Connection::~Connection()
{
    close();
}

void Connection::open(const QString &connectionString, const QString &driveFolder,
                      int busyTimeoutMs)
{
    close();
    const QString path = databaseFilePath(connectionString, driveFolder);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1.").arg(folder));

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(message + QStringLiteral(": ") + path);
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    try {
        ensureSchema(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    m_db = db;
}

void Connection::execute(const QString &sql)
{
    runToEnd(m_db, prepareSingle(m_db, sql));
}

void Connection::close()
{
    // close_v2 lets a recordset that is still open finish with its statement first.
    sqlite3_close_v2(std::exchange(m_db, nullptr));
}

Recordset::Recordset(Recordset &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_columns(std::move(other.m_columns)),
      m_eof(std::exchange(other.m_eof, true))
{}

Recordset &Recordset::operator=(Recordset &&other) noexcept
{
    if (this != &other) {
        close();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_columns = std::move(other.m_columns);
        m_eof = std::exchange(other.m_eof, true);
    }
    return *this;
}

Recordset::~Recordset()
{
    close();
}

void Recordset::open(const QString &sql, const Connection &connection)
{
    close();
    m_stmt = prepareSingle(connection.handle(), sql);
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    step();
}

void Recordset::step()
{
    const int rc = sqlite3_step(m_stmt);
    m_eof = rc != SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3 *db = sqlite3_db_handle(m_stmt);
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        close();
        throw DatabaseError(message);
    }
}

int Recordset::columnIndex(const QString &field) const
{
    if (!m_stmt)
        throw DatabaseError(QStringLiteral("The recordset is closed."));
    if (m_eof) {
        throw DatabaseError(QStringLiteral("There is no current row: the recordset is at its "
                                           "end (field %1).").arg(field));
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw DatabaseError(QStringLiteral("No field named %1 in the result.").arg(field));
}

QVariant Recordset::value(const QString &field) const
{
    const int column = columnIndex(field);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    default:
        // Text (and blobs) are read with their length, so embedded characters survive.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
}

bool Recordset::isNull(const QString &field) const
{
    return sqlite3_column_type(m_stmt, columnIndex(field)) == SQLITE_NULL;
}

QString Recordset::text(const QString &field) const
{
    const int column = columnIndex(field);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(m_stmt, column), 'g', 15);
    default:
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
}

void Recordset::moveNext()
{
    if (!m_stmt || m_eof)
        throw DatabaseError(QStringLiteral("There is no further row: the recordset is at its "
                                           "end."));
    step();
}

void Recordset::close()
{
    sqlite3_finalize(std::exchange(m_stmt, nullptr));
    m_columns.clear();
    m_eof = true;
}

void DatabaseSlots::openNew()
{
    recordset = Recordset();
    connection = Connection();
    connection.open(accessConnectionString, m_driveFolder);
}

void DatabaseSlots::forEachRow(const QString &query,
                               const std::function<void(const Recordset &)> &onRow)
{
    recordset.open(query, connection);
    for (; !recordset.eof(); recordset.moveNext())
        onRow(recordset);
    recordset.close();
    connection.close();
}

StatementObserver::StatementObserver(std::function<void(const QString &)> onStatement)
    : m_previous(std::exchange(statementObserver(), std::move(onStatement)))
{}

StatementObserver::~StatementObserver()
{
    statementObserver() = std::move(m_previous);
}

} // namespace platform
