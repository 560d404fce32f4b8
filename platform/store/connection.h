#pragma once

#include "platform/text/failure.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform {

class Connection;

namespace engine {
class Engine;
Engine &engineOf(const Connection &connection);
} // namespace engine

// A failure of the database: the file cannot be opened or is not a database, a statement is
// rejected, the file stays locked past the busy timeout. The description is the engine's own,
// followed by the file's path where the failure comes from the file.
class DatabaseError : public Failure
{
public:
    using Failure::Failure;
};

// The connection to the server broke while a statement ran: from this connection alone, it
// is not known whether the statement took effect.
class ConnectionLost : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// A write whose commit was sent but whose answer never came back, and the server could not
// be asked afterwards: it may or may not be in the database.
class OutcomeUnknown : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// A new key for one write (Connection::insertOnce()), unlike any other.
QString newOperationKey();

// One connection to the shared database: the file, or the team's server. Opening creates the
// file, its folder and any missing table (on the server, any missing table); the connection
// then waits up to busyTimeoutMs for a lock held by another program before it gives up with
// the engine's "database is locked". Every statement passes through the statement observer
// (statement.h), if one is set, exactly as it was sent; on the server the store turns it into
// the server's dialect, so that each statement gives the same rows and changes on either
// engine (docs/architecture.md, "The two engines").
class Connection
{
public:
    static constexpr int defaultBusyTimeoutMs = 10000;

    Connection();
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
    // Opens the team's server that connectionString names in libpq's words, where the suite's
    // tables are made or brought up to date.
    void openServer(const QString &connectionString, int busyTimeoutMs = defaultBusyTimeoutMs);
    bool isOpen() const;
    // Closes the connection to the server that the program keeps for its next operation
    // (when the computer leaves that server).
    static void dropKeptServerConnection();
    // The server and database as the user knows them ("database su server:porta"), or
    // nothing for a file.
    QString serverPlace() const;
    // The names of the columns of a table in the database (none without the table).
    QStringList columnsOf(const QString &table) const;
    // Whether the database has a table of this name, matched without regard to case.
    bool hasTable(const QString &name) const;
    // Writes a consistent copy of the whole database to path with SQLite's online backup (from
    // the server, a copy of one snapshot of its tables), correct while another program writes.
    // The copy is one self-contained SQLite file; a file at path is replaced only once the
    // copy is complete.
    void backupTo(const QString &path) const;
    // Runs one change statement (INSERT, UPDATE, DELETE; "DELETE * FROM" is accepted) and
    // gives the number of rows that it changed.
    qint64 execute(const QString &sql);
    // Runs one statement with parameters (?1, ?2...) once for each row of values, bound in
    // order: a null QVariant as no value, whole numbers as integers, the rest as text. Gives
    // the number of rows changed in all.
    qint64 executeForEach(const QString &sql, const QList<QVariantList> &rows);
    // Runs one INSERT (sql, with each of rows bound as executeForEach() binds them) as a
    // write made at most once for key (newOperationKey()): it gives false, writing nothing,
    // when a write under the same key committed before. On the server, when the connection
    // breaks before the commit's answer, the server is asked over a new connection whether
    // the write committed; a file always answers.
    bool insertOnce(const QString &key, const QString &sql, const QList<QVariantList> &rows);

    // Begins the transaction of a write that fills the suite's tables: no other program
    // writes any of them until it ends, and programs that wrote before are seen. Ended with
    // execute("COMMIT") or execute("ROLLBACK").
    void beginWithSuiteTablesLocked();
    // Whether the database never held a record (none written, none deleted) nor was filled by
    // an import: the only database that the import at a program's first start may fill.
    bool isUnused() const;
    // Marks the database as filled by an import, even one that brought nothing, in the open
    // transaction: isUnused() is false from its commit.
    void markImported();
    // Makes the next record of table take the ID after the highest that it holds, once rows
    // came with their own IDs.
    void continueIdsAfterHighest(const QString &table);
    void close();

private:
    friend engine::Engine &engine::engineOf(const Connection &connection);

    std::unique_ptr<engine::Engine> m_engine;
};

} // namespace platform
