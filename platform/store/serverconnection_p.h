#pragma once

#include "platform/store/changedrecords.h"
#include "platform/store/connection.h"
#include "platform/store/teamserver.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct pg_conn;
struct pg_result;

namespace platform {

// The channel on which the server tells the connections that listen of every change to the
// suite's tables; the notice's text names the table, the changed records' IDs when they are
// few ("gears #12,40 <program>") and the program that changed them.
inline const QString serverChangeChannel = QStringLiteral("tkx_changes");

// The result of one query on the server: its columns, what kind of value each holds, and
// the rows as the server writes their fields (no value: nullopt).
struct ServerRows
{
    // TypedText: a column that keeps a typed text as the file does (keepsTypedText()), which
    // holds whole numbers, real numbers and texts.
    enum class Kind { Text, Whole, Real, Truth, TypedText };

    QStringList columns;
    QList<Kind> kinds;
    QList<QList<std::optional<QString>>> rows;
};

// A connection to the team's database server (PostgreSQL, through libpq's C API), the shared
// store of a team with several computers, private to the store: the other layers reach the
// server through Connection, which holds one in its server's engine. Opening makes the
// suite's tables on the server, or brings an older layout of them up to date, and refuses a
// database whose tables of the same names have another layout. Every statement is sent
// alone: the server itself refuses a second statement in the text. Failures are
// DatabaseErrors in the user's words, naming the server and the database, never the
// password.
class ServerConnection
{
public:
    ServerConnection() = default;
    ServerConnection(ServerConnection &&other) noexcept;
    ServerConnection &operator=(ServerConnection &&other) noexcept;
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;
    ~ServerConnection();

    // Opens the connection that connectionString describes, in libpq's words
    // ("host=… port=… dbname=… user=…", a URI, or "service=…"; the password from libpq's
    // password file), then makes or updates the suite's tables. A row or table that another
    // connection holds locked is waited for at most lockTimeoutMs (five seconds at most).
    void open(const QString &connectionString,
              int lockTimeoutMs = Connection::defaultBusyTimeoutMs);
    // Opens the connection as open() does, only to look: nothing is made or changed, and
    // every transaction of the connection is read-only.
    void openToLook(const QString &connectionString);
    // Runs one statement and gives the number of rows that it changed. Its parameters ($1,
    // $2...) are bound in order as text (a null QVariant as no value, a real number to its
    // last digit), which the server reads as its columns' types.
    qint64 execute(const QString &sql, const QVariantList &values = {});
    // The rows of one query, each as the texts of its fields (no value: nullopt).
    QList<QList<std::optional<QString>>> rows(const QString &sql);
    // The rows of one query with its columns and their kinds; parameters as execute() binds
    // them.
    ServerRows query(const QString &sql, const QVariantList &values = {});
    // In the open transaction, records key (newOperationKey()), so that another connection
    // can find out whether the transaction committed (commitRecorded()). Gives false when the
    // key is there already, from a transaction that committed before; one of the same key
    // that is still running is waited for.
    bool recordOperation(const QString &key);
    // Commits the open transaction that recorded key. When the connection breaks before the
    // server's answer, a new connection to the same database finds out whether it committed:
    // the new connection takes this one's place, and the commit returns when it did, or fails
    // with a DatabaseError that says it did not; OutcomeUnknown when the server cannot be
    // asked.
    void commitRecorded(const QString &key);
    // Listens for the notices of changes to the suite's tables (serverChangeChannel).
    void listen();
    // The connection's socket, on which the notices arrive, or -1.
    int socket() const;
    // The tables (in lower case) that other programs changed since the last call, from what
    // has arrived on the socket, without waiting; nullopt when the connection is lost. The
    // changes of this running program are left out.
    std::optional<ChangedRecords> takeChangesOfOthers();
    // Whether the connection is open and still reaches the server.
    bool isOpen() const;
    // Whether the server still answers it (a statement's round trip); a ConnectionLost when
    // the server stays silent past the wait of a statement.
    bool isAlive();
    // Whether another operation may use it: open, outside a transaction, not listening.
    bool isReusable() const;
    // Where the connection goes, as the user knows it: "database su server:porta".
    QString place() const;
    void close();

private:
    void connect(const QString &connectionString, int lockTimeoutMs, const QByteArray &more);
    // Sends one statement; a connection lost on the way is closed.
    pg_result *send(const QString &sql, const QVariantList &values);
    void ensureSchema();

    pg_conn *m_conn = nullptr;
    bool m_listening = false;
    // How the connection was opened, to open another one to the same database.
    QString m_connectionString;
    int m_lockTimeoutMs = Connection::defaultBusyTimeoutMs;
    // The columns that keep typed text, by table and column number as the results name them.
    QSet<quint64> m_typedTextColumns;
};

// Begins a transaction that holds the suite's tables locked in the lock mode named ("EXCLUSIVE":
// others may read but not write; "ACCESS EXCLUSIVE": nor read).
void beginWithSuiteTablesLocked(ServerConnection &server, const QString &mode);

// Makes the next ID that the server gives for table follow the highest one it holds, after
// rows that came with their IDs.
void followHighestId(ServerConnection &server, const QString &table);

// Copies every row of the suite's tables from the database file of `file` onto the server, in
// the server's open transaction, IDs kept and the next IDs after the highest; gives how many
// rows of each table came, in the order of suiteTables(). The file is read as one snapshot,
// whatever another program writes meanwhile. A row that the server refuses stops the copy
// with a Failure that names the record.
QList<qint64> copyRowsToServer(Connection &file, ServerConnection &server);
// Puts the pictures of this computer's folder (drive C: at driveFolder) that the file's packs
// name into the server's table of pictures, in its open transaction, in place of a different
// copy that came with the file; how many. A name that is no file of the folder, or no path
// under it, is passed over: the pack keeps its name, and the window says what it cannot show.
qint64 copyPictureFilesToServer(const Connection &file, ServerConnection &server,
                                const QString &driveFolder);

} // namespace platform
