#pragma once

// What the store's own files share, as one private header (the build refuses it anywhere
// outside platform/store): the engine under a Connection, one implementation for the SQLite
// file and one for the team's server, and the helpers over the sqlite3 C API. The other
// layers reach the database only through Connection and Recordset, and never learn which
// engine they have. Each group names the file that implements it.

#include "platform/store/connection.h"
#include "platform/store/serverconnection_p.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace platform::engine {

// ---- the engines: fileengine.cpp, serverengine.cpp

// One query's rows as an engine reads them, walked forwards (Recordset stands on it).
class Cursor
{
public:
    virtual ~Cursor() = default;
    virtual const QStringList &columns() const = 0;
    // Moves to the next row, the first at the first call; false past the last. A failure of
    // the engine on the way is a DatabaseError.
    virtual bool next() = 0;
    // The current row's field as Recordset gives it: qint64, double or QString; no value as
    // a null QVariant. text(): a whole number as its digits, a real one to 15 digits.
    virtual QVariant value(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual QString text(int column) const = 0;
};

// The database under a Connection: what the store asks of it, whichever engine holds it.
// The statements come in the file's dialect; the server's engine turns each into its own.
class Engine
{
public:
    virtual ~Engine() = default;

    // "database su server:porta" for the server; nothing for a file.
    virtual QString place() const = 0;
    virtual QStringList columnsOf(const QString &table) = 0;
    virtual bool hasTable(const QString &name) = 0;
    virtual qint64 execute(const QString &sql) = 0;
    virtual qint64 executeForEach(const QString &sql, const QList<QVariantList> &rows) = 0;
    virtual bool insertOnce(const QString &key, const QString &sql,
                            const QList<QVariantList> &rows) = 0;
    virtual std::unique_ptr<Cursor> query(const QString &sql) = 0;
    // Begins a write transaction in which no other program writes the suite's tables.
    virtual void beginWithSuiteTablesLocked() = 0;
    // No record was ever written, none deleted, and no import marked it.
    virtual bool isUnused() = 0;
    // Marks the database as filled by an import, even with nothing (the file's
    // user_version; on the server the IDs given mark it already).
    virtual void markImported() = 0;
    // Makes the next ID of table follow the highest one it holds, after rows that came with
    // their IDs (the file does so by itself).
    virtual void continueIdsAfterHighest(const QString &table) = 0;
    // Writes the whole database, as one self-contained SQLite file, into the file at path
    // (new, or reserved empty); failures name shownName, the file the user knows.
    virtual void copyTo(const QString &path, const QString &shownName) = 0;
    // Whether this connection is the database's only user (on the file, as WAL mode shows
    // open connections, or on a network folder by the programs' presence marks; on the server,
    // no other connection to the same database). A file is then switched to the rollback
    // journal, so that a restore may replace it; a program's next open switches it back.
    virtual bool takeSoleUse() = 0;

    // For the store's files that do what only one engine can: the file's handle, or
    // nullptr on the server; the server's connection, or nullptr on the file.
    virtual sqlite3 *file() const { return nullptr; }
    virtual ServerConnection *server() const { return nullptr; }
};

// The engine of an open connection; a DatabaseError that says the connection is closed
// otherwise.
Engine &engineOf(const Connection &connection);
// The open connection's file, or server connection; nullptr when it is closed or on the
// other engine.
sqlite3 *fileOf(const Connection &connection);
ServerConnection *serverOf(const Connection &connection);

// The engine on the database file at path, made with its folder and tables when missing;
// or, for reading only, on a file that must exist, where nothing is made (Connection's
// openPath() and openPathReadOnly()).
std::unique_ptr<Engine> openFileEngine(const QString &path, int busyTimeoutMs);
std::unique_ptr<Engine> openFileEngineReadOnly(const QString &path, int busyTimeoutMs);
// The engine on the team's server: the program's kept connection to the same database when
// it still answers, or a new one.
std::unique_ptr<Engine> serverEngine(const QString &connectionString, int busyTimeoutMs);
// Lets the kept connection to the server go.
void dropKeptServer();
// A field of a row from the server as the file's engine gives it: whole numbers (and truth
// values, which SQLite keeps as 1 and 0) as qint64, real numbers as double, the rest as text;
// no value as a null QVariant.
QVariant serverValue(const ServerRows &rows, qsizetype row, int column);

// ---- fileengine.cpp

// The engine's description of its last error, naming the database file where the error comes
// from the file; raise() throws it as a DatabaseError.
QString describeError(sqlite3 *db);
[[noreturn]] void raise(sqlite3 *db);

// ---- statement.cpp

// Shows the statement to the statement observer, if one is set.
void observe(const QString &sql);

// The statement with "DELETE * FROM", which Access accepts, as "DELETE FROM".
QString withoutDeleteStar(const QString &sql);
// The statement with the insides of its quoted texts, quoted names and comments replaced by
// spaces, at the same places: the statement's own words, which a change may look at
// without touching a value.
QString ownWords(const QString &sql);
// Replaces each match of pattern in the statement's own words by what `with` makes of it.
QString replacedInOwnWords(
    const QString &sql, const QRegularExpression &pattern,
    const std::function<QString(const QRegularExpressionMatch &, const QString &sql)> &with);

// A statement whose quoted texts travel as values: each becomes a parameter numbered after the
// statement's own (?N, its own bare ? numbered too), its text (quotes made single again) in
// texts, in order, from the number firstText. The engines then never read a value as part of
// a statement, whatever their settings make of a backslash. Only statements that carry values
// (SELECT, INSERT, UPDATE, DELETE, WITH) change; the observer still sees the text as sent.
struct BoundStatement
{
    QString sql;
    QStringList texts;
    int firstText;
};
BoundStatement withTextsBound(const QString &sql);

// Prepares the one statement of sql with its quoted texts bound (withTextsBound()), refusing
// anything after it; runToEnd() steps a prepared change statement to its end and finalizes it.
sqlite3_stmt *prepareSingle(sqlite3 *db, const QString &sql);
void runToEnd(sqlite3 *db, sqlite3_stmt *stmt);

// ---- dialect.cpp

// The statement in the server's dialect: parameters as $1, no "DELETE *", plain BEGIN, LIKE as
// SQLite compares, and rows that sort alike in the order of their IDs (see
// docs/architecture.md, "The two engines").
QString toServerDialect(const QString &sql);

// The statement as the server takes it: in its dialect, with the values of its own parameters
// (values) and then its quoted texts as values (withTextsBound()).
struct ServerStatement
{
    QString sql;
    QVariantList values;
};
ServerStatement toServerStatement(const QString &sql, const QVariantList &values = {});

// ---- schema.cpp

// The names of the columns of a table, or of the tables when table is empty.
QStringList namesIn(sqlite3 *db, const QString &table = {});
QStringList namesOfTriggers(sqlite3 *db);

enum class JournalMode { WriteAheadLog, Rollback };

// Sets the journal mode and brings the file to the suite's layout: missing tables and columns
// are added in one transaction.
void ensureSchema(sqlite3 *db, JournalMode journal);

// ---- presence.cpp

// Whether the folder lies on a network file system, where the write-ahead log cannot work.
bool isOnNetworkFileSystem(const QString &folder);

// The presence mark of a database is its name with this suffix (see PresenceMark); whether a
// program holds the mark of the database at databasePath.
inline const QString presenceSuffix = QStringLiteral("-in-uso");
bool isMarkedPresent(const QString &databasePath);

// A restore holds the lock file named after the database with this suffix while it runs.
inline const QString restoreLockSuffix = QStringLiteral("-ripristino.lock");

// The names of the copies that restores keep beside the database: DB-sostituito-<date and
// time>[-n].sqlite, and the files of their own that SQLite may leave beside them.
inline const QString keptCopyPrefix = QStringLiteral("DB-sostituito-");
inline const QString keptCopyPattern = QStringLiteral("^DB-sostituito-.*\\.sqlite");

// ---- enginewords.cpp

// The user's words for a result code of the engine, with the engine's own message for the
// details it names (the column of a constraint, a missing column).
QString failureText(int code, const QString &engineMessage = {});

// ---- filecopy.cpp

// Runs a check pragma ("PRAGMA quick_check", "PRAGMA integrity_check") on db: the engine's
// result code of its first step, and whether the check found the database sound.
int checkDatabase(sqlite3 *db, const char *pragma, bool *sound);

// The refusal to copy a damaged database: what is wrong, that nothing was replaced and what
// to do, naming the database.
QString damagedDatabase(const QString &databasePath);

// Copies the whole database of db into the file at path (new, or reserved empty), as one
// self-contained file, and checks the copy whole: a damaged database is refused with
// damagedDatabase(); another failure names shownName, the file that the user knows.
void copyDatabase(sqlite3 *db, const QString &path, const QString &shownName);

// ---- servercopy.cpp

// Copies one snapshot of the suite's tables on the server into the file at path (new, or
// reserved empty) as a database file of the suite's layout, IDs and the next IDs kept;
// failures name shownName.
void copyServerDatabase(ServerConnection &server, const QString &path, const QString &shownName);

} // namespace platform::engine
