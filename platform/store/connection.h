#pragma once

#include "platform/text/failure.h"

#include <QString>
#include <QStringList>
#include <QVariant>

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

// One connection to the shared database file. Opening creates the file, its folder and any
// missing table; the connection then waits up to busyTimeoutMs for a lock held by another
// program before it gives up with the engine's "database is locked". Every statement passes
// through the statement observer (statement.h), if one is set, exactly as it was sent.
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
    // path is replaced only once the copy is complete. (With the other file work, files.cpp.)
    void backupTo(const QString &path) const;
    // Whether another connection has the file open (in WAL mode, where open connections show).
    // Switches the file to the rollback journal when none has; a program's next open switches
    // it back. (files.cpp)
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
    // is read as storedText() reads it.
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const;
    // The name of the result's column at index, or a null string past the last column.
    QString columnName(int index) const { return m_columns.value(index); }
    // The place of a field in the result (matched without regard to case), or -1 when the
    // statement does not read it.
    int fieldIndex(const QString &field) const;
    // The value as text: a whole number as its decimal digits, no value as no characters.
    QString text(const QString &field) const;
    // The same by the field's place in the result (from 0), for rows read in bulk.
    QVariant valueAt(int column) const;
    bool isNullAt(int column) const;
    QString textAt(int column) const;
    void moveNext();
    void close();

private:
    int columnIndex(const QString &field) const;
    void checkColumn(int column) const;
    void step();

    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_columns;
    bool m_eof = true;
};

} // namespace platform
