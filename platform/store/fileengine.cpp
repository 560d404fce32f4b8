#include "platform/store/engine_p.h"
#include "platform/store/files.h"
#include "platform/store/storedtext.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <utility>

// The engine on the suite's SQLite file.

namespace platform::engine {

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

sqlite3 *openFile(const QString &path, int flags, int busyTimeoutMs)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = failureText(
            db ? sqlite3_extended_errcode(db) : rc,
            QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw DatabaseError(message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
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

// The rows of one prepared statement, stepped as they are read.
class FileCursor : public Cursor
{
public:
    explicit FileCursor(sqlite3_stmt *stmt) : m_stmt(stmt)
    {
        const int count = sqlite3_column_count(m_stmt);
        for (int i = 0; i < count; ++i)
            m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    }
    ~FileCursor() override { sqlite3_finalize(m_stmt); }
    FileCursor(const FileCursor &) = delete;
    FileCursor &operator=(const FileCursor &) = delete;

    const QStringList &columns() const override { return m_columns; }

    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raise(sqlite3_db_handle(m_stmt));
        return rc == SQLITE_ROW;
    }

    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        default:
            return storedTextAt(column);
        }
    }

    bool isNull(int column) const override
    {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }

    QString text(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return QString::number(sqlite3_column_double(m_stmt, column), 'g', 15);
        default:
            return storedTextAt(column);
        }
    }

private:
    // Text (and blobs) are read with their length, so embedded characters survive.
    QString storedTextAt(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return storedText(data, sqlite3_column_bytes(m_stmt, column));
    }

    sqlite3_stmt *m_stmt;
    QStringList m_columns;
};

class FileEngine : public Engine
{
public:
    explicit FileEngine(sqlite3 *db) : m_db(db) {}
    // close_v2 lets a recordset that is still open finish with its statement first.
    ~FileEngine() override { sqlite3_close_v2(m_db); }
    FileEngine(const FileEngine &) = delete;
    FileEngine &operator=(const FileEngine &) = delete;

    QString place() const override { return {}; }
    QStringList columnsOf(const QString &table) override { return namesIn(m_db, table); }

    bool hasTable(const QString &name) override
    {
        return namesIn(m_db).contains(name, Qt::CaseInsensitive);
    }

    qint64 execute(const QString &sql) override
    {
        runToEnd(m_db, prepareSingle(m_db, sql));
        return sqlite3_changes64(m_db);
    }

    qint64 executeForEach(const QString &sql, const QList<QVariantList> &rows) override;

    bool insertOnce(const QString &, const QString &sql,
                    const QList<QVariantList> &rows) override
    {
        // The file always answers its commit: a key has nothing to find out.
        executeForEach(sql, rows);
        return true;
    }

    std::unique_ptr<Cursor> query(const QString &sql) override
    {
        return std::make_unique<FileCursor>(prepareSingle(m_db, sql));
    }

    // The immediate transaction holds the file's write lock, which is every table's.
    void beginWithSuiteTablesLocked() override { execute(QStringLiteral("BEGIN IMMEDIATE")); }

    bool isUnused() override
    {
        // sqlite_sequence keeps the highest ID that each table ever gave, deleted records
        // included; user_version marks a database that an import filled, even with nothing.
        auto sum = query(QStringLiteral("SELECT (SELECT COUNT(*) FROM Gears) "
                                        "+ (SELECT COUNT(*) FROM Lipo) "
                                        "+ (SELECT COUNT(*) FROM sqlite_sequence) "
                                        "+ (SELECT user_version FROM pragma_user_version)"));
        return sum->next() && sum->value(0).toLongLong() == 0;
    }

    void markImported() override { execute(QStringLiteral("PRAGMA user_version = 1")); }
    // AUTOINCREMENT continues after the highest ID that the table ever held.
    void continueIdsAfterHighest(const QString &) override {}

    void copyTo(const QString &path, const QString &shownName) override
    {
        copyDatabase(m_db, path, shownName);
        // A copy of the file is readable by whoever can read the file.
        takeModeOf(path, QFile::decodeName(sqlite3_db_filename(m_db, "main")));
    }

    bool takeSoleUse() override;
    sqlite3 *file() const override { return m_db; }

private:
    sqlite3 *m_db;
};

qint64 FileEngine::executeForEach(const QString &sql, const QList<QVariantList> &rows)
{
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

bool FileEngine::takeSoleUse()
{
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
    sqlite3_busy_timeout(m_db, Connection::defaultBusyTimeoutMs);
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return false;
    // On a network folder only the presence marks show the programs.
    return !isMarkedPresent(QFile::decodeName(sqlite3_db_filename(m_db, "main")));
}

} // namespace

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

std::unique_ptr<Engine> openFileEngine(const QString &path, int busyTimeoutMs)
{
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
    return std::make_unique<FileEngine>(db);
}

std::unique_ptr<Engine> openFileEngineReadOnly(const QString &path, int busyTimeoutMs)
{
    return std::make_unique<FileEngine>(openFile(path, SQLITE_OPEN_READONLY, busyTimeoutMs));
}

} // namespace platform::engine
