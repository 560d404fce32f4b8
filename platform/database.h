#pragma once

#include "platform/failure.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// A failure of the database: the file cannot be opened or is not a database, a statement is
// rejected, the file stays locked past the busy timeout. The description is the engine's own,
// followed by the file's path where the failure comes from the file.
class DatabaseError : public Failure
{
public:
    using Failure::Failure;
};

// The layout of one table of the shared file: its columns in their order. ID is the record's
// number; every other column holds text except those listed as whole numbers.
struct TableLayout
{
    QString name;
    QStringList columns;
    QStringList wholeNumberColumns;
};

// The tables of the shared file: Gears and Lipo.
const QList<TableLayout> &suiteTables();
// The layout of the table of that name (matched without regard to case), or nullptr.
const TableLayout *suiteTable(const QString &name);

// The connection string with which both record-keeping programs reach their shared file.
inline const QString accessConnectionString = QStringLiteral(
    "driver={Microsoft Access Driver (*.mdb)};dbq=C:\\TKX\\DB.mdb");

// Where the connection string's file lives under the folder that stands for drive C:.
// An Access file name (".mdb") is mapped to the SQLite file beside it (".sqlite").
QString databaseFilePath(const QString &connectionString, const QString &driveFolder);
// The connection string's file itself (the Access file "C:\TKX\DB.mdb"), under the folder
// that stands for drive C:, and the Windows path by which the programs name it.
QString accessFilePath(const QString &connectionString, const QString &driveFolder);
QString accessFileWindowsPath(const QString &connectionString);

// One connection to the shared database file. Opening creates the file, its folder and any
// missing table; the connection then waits up to busyTimeoutMs for a lock held by another
// program before it gives up with the engine's "database is locked". Every statement passes
// through the observer (if one is set) exactly as it was sent.
class Connection
{
public:
    static constexpr int defaultBusyTimeoutMs = 10000;

    Connection() = default;
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    void open(const QString &connectionString, const QString &driveFolder,
              int busyTimeoutMs = defaultBusyTimeoutMs);
    // The same for a database file given by its path.
    void openPath(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs);
    // Opens the file for reading only: nothing is created (a missing file fails with the
    // engine's "unable to open database file"), no table is added, no write lock is taken.
    void openReadOnly(const QString &connectionString, const QString &driveFolder,
                      int busyTimeoutMs = defaultBusyTimeoutMs);
    void openPathReadOnly(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs);
    // Whether the database has a table of this name, matched without regard to case.
    bool hasTable(const QString &name) const;
    // Writes a consistent copy of the whole database to path with SQLite's online backup,
    // correct while another program writes. The copy is one self-contained file; a file at
    // path is replaced only once the copy is complete.
    void backupTo(const QString &path) const;
    // Whether another connection has the file open (in WAL mode, where open connections show).
    // Switches the file to the rollback journal when none has; a program's next open switches
    // it back.
    bool isSharedWithOthers();
    // Runs one change statement (INSERT, UPDATE, DELETE; "DELETE * FROM" is accepted) and
    // gives the number of rows that it changed.
    qint64 execute(const QString &sql);
    // Runs one statement with parameters (?1, ?2...) once for each row of values, bound in
    // order: a null QVariant as no value, whole numbers as integers, the rest as text. Gives
    // the number of rows changed in all.
    qint64 executeForEach(const QString &sql, const QList<QVariantList> &rows);
    void close();

    sqlite3 *handle() const { return m_db; }

private:
    static sqlite3 *openFile(const QString &path, int flags, int busyTimeoutMs);

    sqlite3 *m_db = nullptr;
};

// The rows of one query, walked forwards: the recordset stands on its first row after
// open(), or at eof() when the result is empty.
class Recordset
{
public:
    Recordset() = default;
    Recordset(Recordset &&other) noexcept;
    Recordset &operator=(Recordset &&other) noexcept;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    ~Recordset();

    void open(const QString &sql, const Connection &connection);
    bool eof() const { return m_eof; }
    // The value of a field of the current row, found by name without regard to case: a null
    // QVariant for a field without a value, a qint64, a double or a QString otherwise. Text
    // that is not UTF-8 is read as Windows-1252.
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const;
    // The name of the result's column at index, or a null string past the last column.
    QString columnName(int index) const { return m_columns.value(index); }
    // The value as text: a whole number as its decimal digits, no value as no characters.
    QString text(const QString &field) const;
    void moveNext();
    void close();

private:
    int columnIndex(const QString &field) const;
    void step();

    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_columns;
    bool m_eof = true;
};

// Replaces the database file at databasePath by a copy of the database file source, once
// source has passed its integrity check and holds the suite's tables with all their columns.
// The replacement is atomic; the replaced file is kept beside it with the date and time in
// its name, and that name is given back (empty when there was no file). Refused while a
// program has the database open.
QString restoreDatabaseFile(const QString &source, const QString &databasePath);

// A window's connection slot and recordset slot. Each database operation of the window puts new
// objects in them; after a failure they keep what they held, until the next operation.
class DatabaseSlots
{
public:
    explicit DatabaseSlots(QString driveFolder) : m_driveFolder(std::move(driveFolder)) {}

    // The folder that stands for drive C:, under which the database lives.
    const QString &driveFolder() const { return m_driveFolder; }

    Connection connection;
    Recordset recordset;

    // Puts a new connection and a new recordset in the slots and opens the connection on the
    // shared database file. The first open also opens a connection that stays open while the
    // window lives, idle, so that a restore can tell that a program uses the file.
    void openNew();
    // Opens the recordset on query over the open connection, gives each row to onRow, then
    // closes the recordset and the connection.
    void forEachRow(const QString &query, const std::function<void(const Recordset &)> &onRow);

private:
    QString m_driveFolder;
    Connection m_presence;
};

// Sees the text of every statement sent to the database while it lives (for tests).
class StatementObserver
{
public:
    explicit StatementObserver(std::function<void(const QString &)> onStatement);
    ~StatementObserver();
    StatementObserver(const StatementObserver &) = delete;
    StatementObserver &operator=(const StatementObserver &) = delete;

private:
    std::function<void(const QString &)> m_previous;
};

} // namespace platform
