#pragma once

#include "platform/text/failure.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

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

    // Opens the database file at path, made with its folder and tables when missing (the
    // suite's own file: openSuiteDatabase()).
    void openPath(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs);
    // Opens the file for reading only: nothing is created (a missing file fails with the
    // engine's "unable to open database file"), no table is added, no write lock is taken.
    void openPathReadOnly(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs);
    // Whether the database has a table of this name, matched without regard to case.
    bool hasTable(const QString &name) const;
    // Writes a consistent copy of the whole database to path with SQLite's online backup,
    // correct while another program writes. The copy is one self-contained file; a file at
    // path is replaced only once the copy is complete.
    void backupTo(const QString &path) const;
    // Whether another connection has the file open (in WAL mode, where open connections show;
    // on a network folder, by the programs' presence marks). Switches the file to the rollback
    // journal when none has; a program's next open switches it back.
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

} // namespace platform
