#include "platform/database.h"

#include "platform/drivepath.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>

#include <sqlite3.h>

#include <filesystem>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#elif defined(Q_OS_WIN)
#include <QStorageInfo>
#include <windows.h>
#endif
#include <utility>

namespace platform {

namespace {

std::function<void(const QString &)> &statementObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

// The CREATE statement of a table. D and QTY are whole numbers so that tooth counts sort as
// numbers; everything the programs type is kept as text otherwise.
QString columnDefinition(const TableLayout &table, const QString &column)
{
    return column
           + (table.wholeNumberColumns.contains(column) ? QStringLiteral(" INTEGER")
                                                        : QStringLiteral(" TEXT"));
}

QString createStatement(const TableLayout &table)
{
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name
                  + QStringLiteral(" (ID INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const QString &column : table.columns.mid(1))
        sql += QStringLiteral(", ") + columnDefinition(table, column);
    return sql + u')';
}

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

// The engine's description of its last error, naming the database file where the error comes
// from the file.
QString describeError(sqlite3 *db)
{
    if (!db)
        return QStringLiteral("out of memory");
    // A file that can only be read is the usual case on read-only media and shares: it is said
    // in the user's words.
    const int code = sqlite3_extended_errcode(db);
    const QString message = (code & 0xff) == SQLITE_READONLY
        ? QStringLiteral("database in sola lettura")
        : QString::fromUtf8(sqlite3_errmsg(db));
    const char *file = sqlite3_db_filename(db, "main");
    if (isFileError(code) && file && *file)
        return message + QStringLiteral(": ") + QDir::toNativeSeparators(QFile::decodeName(file));
    return message;
}

[[noreturn]] void raise(sqlite3 *db)
{
    throw DatabaseError(describeError(db));
}

// Text as stored: UTF-8, as the programs write it; anything else is taken as Windows-1252,
// what the team's old Windows programs wrote, so that it shows and saves as the same
// characters instead of replacement marks.
QString storedText(const char *data, int size)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(data, size));
    if (!utf8.hasError())
        return text;
    // The code points that Windows-1252 puts at 0x80 to 0x9F; the rest is Latin-1.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    text.resize(size);
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte));
    }
    return text;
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

enum class JournalMode { WriteAheadLog, Rollback };

// Opens a file for reading only and makes a first read; nullptr when either fails.
sqlite3 *openAndRead(const QByteArray &name, int flags, int busyTimeoutMs)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_stmt *stmt = nullptr;
    const bool readable =
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (!readable) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// The file opened for reading only where it cannot be opened for writing; nullptr when it
// cannot be read either. A file in WAL mode needs its shared-memory file to be read; where
// that cannot be made (a read-only folder, a full disk) and no log is left beside the file,
// the file alone holds every saved change and is read as it is ("immutable"): with no log,
// no program can be writing it either.
sqlite3 *openReadable(const QString &path, int busyTimeoutMs)
{
    if (sqlite3 *db = openAndRead(QFile::encodeName(path), SQLITE_OPEN_READONLY, busyTimeoutMs))
        return db;
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return nullptr;
    return openAndRead(QUrl::fromLocalFile(path).toEncoded() + "?immutable=1",
                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, busyTimeoutMs);
}

// Whether the folder lies on a network file system (NFS, SMB/CIFS), where SQLite's
// write-ahead log cannot work: its shared memory is local to one computer.
bool isOnNetworkFileSystem(const QString &folder)
{
#if defined(Q_OS_LINUX)
    struct statfs info;
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
#elif defined(Q_OS_WIN)
    const QString root = QDir::toNativeSeparators(QStorageInfo(folder).rootPath());
    return GetDriveTypeW(reinterpret_cast<const wchar_t *>(root.utf16())) == DRIVE_REMOTE;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// The names of the columns of a table, or of the tables when table is empty.
QStringList namesIn(sqlite3 *db, const QString &table = {})
{
    const QByteArray sql = table.isEmpty()
        ? QByteArray("SELECT name FROM sqlite_master WHERE type = 'table'")
        : "SELECT name FROM pragma_table_info('" + table.toUtf8() + "')";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        raise(db);
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raise(db);
    return names;
}

// A part of the suite's layout that a database lacks: a whole table (no column named) or one
// column of a table that is there.
struct MissingPart
{
    const TableLayout *table;
    QString column;
};

QList<MissingPart> missingParts(sqlite3 *db)
{
    const QStringList tables = namesIn(db);
    QList<MissingPart> missing;
    for (const TableLayout &table : suiteTables()) {
        if (!tables.contains(table.name, Qt::CaseInsensitive)) {
            missing.append({&table, QString()});
            continue;
        }
        const QStringList columns = namesIn(db, table.name);
        for (const QString &column : table.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                missing.append({&table, column});
        }
    }
    return missing;
}

// The statements that bring the file to today's layout: missing tables, missing columns.
QStringList schemaChanges(sqlite3 *db)
{
    QStringList changes;
    for (const auto &[table, column] : missingParts(db)) {
        changes << (column.isEmpty() ? createStatement(*table)
                                     : QStringLiteral("ALTER TABLE ") + table->name
                                           + QStringLiteral(" ADD ")
                                           + columnDefinition(*table, column));
    }
    return changes;
}

void ensureSchema(sqlite3 *db, JournalMode journal)
{
    // Write-ahead logging lets one program read while the other writes; it needs shared
    // memory, which network file systems do not give, so files there keep the rollback
    // journal. A file that cannot switch (read-only, say) keeps its journal and still works,
    // so the answer is not checked.
    sqlite3_exec(db,
                 journal == JournalMode::WriteAheadLog ? "PRAGMA journal_mode = WAL"
                                                       : "PRAGMA journal_mode = DELETE",
                 nullptr, nullptr, nullptr);

    // Missing tables are created and missing columns of today's layout added (as no value),
    // all in one transaction: a program stopped in between leaves the file as it was. The
    // changes are worked out again under the lock, since another program may have made them.
    if (schemaChanges(db).isEmpty())
        return;
    const auto run = [db](const QString &sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    bool changed = run(QStringLiteral("BEGIN IMMEDIATE"));
    for (const QString &change : changed ? schemaChanges(db) : QStringList())
        changed = changed && run(change);
    if (!changed || !run(QStringLiteral("COMMIT"))) {
        const QString message = describeError(db);
        run(QStringLiteral("ROLLBACK"));
        throw DatabaseError(message);
    }
}

} // namespace

const QList<TableLayout> &suiteTables()
{
    static const QList<TableLayout> tables = {
        {QStringLiteral("Gears"),
         {QStringLiteral("ID"), QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("T"),
          QStringLiteral("QTY")},
         {QStringLiteral("D"), QStringLiteral("QTY")}},
        {QStringLiteral("Lipo"),
         {QStringLiteral("ID"), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("C"),
          QStringLiteral("GR"), QStringLiteral("H"), QStringLiteral("D"), QStringLiteral("Data"),
          QStringLiteral("mH"), QStringLiteral("NS"), QStringLiteral("TS"), QStringLiteral("P"),
          QStringLiteral("F")},
         {}},
    };
    return tables;
}

const TableLayout *suiteTable(const QString &name)
{
    for (const TableLayout &table : suiteTables()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

namespace {

// The value of the connection string's dbq key: the Windows path of its file.
QString dbqOf(const QString &connectionString)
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
    return dbq;
}

} // namespace

QString accessFileWindowsPath(const QString &connectionString)
{
    return dbqOf(connectionString);
}

QString accessFilePath(const QString &connectionString, const QString &driveFolder)
{
    return resolveWindowsPath(driveFolder, dbqOf(connectionString));
}

QString databaseFilePath(const QString &connectionString, const QString &driveFolder)
{
    QString dbq = dbqOf(connectionString);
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

sqlite3 *Connection::openFile(const QString &path, int flags, int busyTimeoutMs)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

void Connection::open(const QString &connectionString, const QString &driveFolder,
                      int busyTimeoutMs)
{
    openPath(databaseFilePath(connectionString, driveFolder), busyTimeoutMs);
}

void Connection::openPath(const QString &path, int busyTimeoutMs)
{
    close();
    const QString folder = QFileInfo(path).absolutePath();
    const bool exists = QFileInfo(path).isFile();
    if (!exists && !QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1.").arg(folder));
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

void Connection::openReadOnly(const QString &connectionString, const QString &driveFolder,
                              int busyTimeoutMs)
{
    openPathReadOnly(databaseFilePath(connectionString, driveFolder), busyTimeoutMs);
}

void Connection::openPathReadOnly(const QString &path, int busyTimeoutMs)
{
    close();
    m_db = openFile(path, SQLITE_OPEN_READONLY, busyTimeoutMs);
}

bool Connection::hasTable(const QString &name) const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
    return namesIn(m_db).contains(name, Qt::CaseInsensitive);
}

qint64 Connection::execute(const QString &sql)
{
    runToEnd(m_db, prepareSingle(m_db, sql));
    return sqlite3_changes64(m_db);
}

namespace {

// Moves a finished file over its destination in one step: a reader sees the old file or the
// new one, never a part.
void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error) {
        throw DatabaseError(QString::fromLocal8Bit(error.message()) + QStringLiteral(": ")
                            + QDir::toNativeSeparators(to));
    }
}

// Copies the whole database of db into a new file at path, as one self-contained file.
void copyDatabase(sqlite3 *db, const QString &path)
{
    QFile::remove(path);
    sqlite3 *copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString message = describeError(copy);
        sqlite3_close_v2(copy);
        throw DatabaseError(message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    }
    auto cleanUp = qScopeGuard([&] {
        sqlite3_close_v2(copy);
        QFile::remove(path);
    });
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", db, "main");
    if (!backup)
        raise(copy);
    // A writer holds the file only for a moment; wait for it as a statement would.
    QDeadlineTimer deadline(Connection::defaultBusyTimeoutMs);
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (deadline.hasExpired())
            break;
        sqlite3_sleep(20);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ")
                            + QDir::toNativeSeparators(path));
    }
    if (sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        raise(copy);
    }
    if (sqlite3_close(copy) != SQLITE_OK)
        raise(copy);
    cleanUp.dismiss();
}

// The first of the suite's tables or columns that the database lacks, or nothing.
QString missingPartOf(const Connection &connection)
{
    const QList<MissingPart> missing = missingParts(connection.handle());
    if (missing.isEmpty())
        return {};
    const auto &[table, column] = missing.first();
    if (column.isEmpty())
        return QStringLiteral("manca la tabella ") + table->name;
    return QStringLiteral("manca la colonna ") + table->name + u'.' + column;
}

} // namespace

void Connection::backupTo(const QString &path) const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
    const QString part = path + QStringLiteral(".part");
    copyDatabase(m_db, part);
    replaceFile(part, path);
}

bool Connection::isSharedWithOthers()
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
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
    return mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0;
}

QString restoreDatabaseFile(const QString &source, const QString &databasePath)
{
    const QString native = QDir::toNativeSeparators(source);
    if (!QFileInfo(source).isFile())
        throw DatabaseError(QStringLiteral("file non trovato: ") + native);
    Connection candidate;
    candidate.openPathReadOnly(source);
    Recordset check;
    check.open(QStringLiteral("PRAGMA integrity_check"), candidate);
    if (check.text(check.columnName(0)) != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("il file è danneggiato: ") + native);
    check.close();
    if (const QString missing = missingPartOf(candidate); !missing.isEmpty()) {
        throw DatabaseError(QStringLiteral("non è un database di Rodavo e Celvane (") + missing
                            + QStringLiteral("): ") + native);
    }

    QString kept;
    Connection live;
    if (QFileInfo::exists(databasePath)) {
        live.openPath(databasePath);
        if (live.isSharedWithOthers()) {
            throw DatabaseError(QStringLiteral("il database è in uso: chiudere Rodavo e Celvane "
                                               "e riprovare: ")
                                + QDir::toNativeSeparators(databasePath));
        }
        kept = QFileInfo(databasePath).absoluteDir().filePath(
            QStringLiteral("DB-sostituito-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))
            + QStringLiteral(".sqlite"));
        copyDatabase(live.handle(), kept);
    }
    const QString part = databasePath + QStringLiteral(".part");
    copyDatabase(candidate.handle(), part);
    candidate.close();
    // Windows does not replace a file that is open.
    live.close();
    replaceFile(part, databasePath);
    return kept;
}

qint64 Connection::executeForEach(const QString &sql, const QList<QVariantList> &rows)
{
    sqlite3_stmt *stmt = prepareSingle(m_db, sql);
    const auto finalize = qScopeGuard([stmt] { sqlite3_finalize(stmt); });
    const qint64 before = sqlite3_total_changes64(m_db);
    for (const QVariantList &row : rows) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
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
        const QString message = describeError(sqlite3_db_handle(m_stmt));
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
        return storedText(data, sqlite3_column_bytes(m_stmt, column));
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
        return storedText(data, sqlite3_column_bytes(m_stmt, column));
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
    // Read-only, so that it never lends the file to a writer: a file that cannot be written
    // stays refused to writes.
    if (!m_presence.handle()) {
        // Only a help for a restore: a file that it cannot join is no failure of the window.
        try {
            m_presence.openReadOnly(accessConnectionString, m_driveFolder);
            // A connection shows only after its first read, which joins it to the log.
            m_presence.hasTable(QStringLiteral("Gears"));
        } catch (const DatabaseError &) {
            m_presence.close();
        }
    }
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
