#pragma once

// What the store's own files share over the sqlite3 C API, as one private header (the build
// refuses it anywhere outside platform/store): the other layers reach the database only
// through Connection and Recordset. Each group names the file that implements it.

#include "platform/store/connection.h"
#include "platform/store/serverconnection.h"

#include <sqlite3.h>

namespace platform::engine {

// ---- connection.cpp

// The engine's description of its last error, naming the database file where the error comes
// from the file; raise() throws it as a DatabaseError.
QString describeError(sqlite3 *db);
[[noreturn]] void raise(sqlite3 *db);

// ---- statement.cpp

// Shows the statement to the statement observer, if one is set.
void observe(const QString &sql);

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

// Prepares the one statement of sql with its quoted texts bound (withTextsBound()), refusing
// anything after it; runToEnd() steps a prepared change statement to its end and finalizes it.
sqlite3_stmt *prepareSingle(sqlite3 *db, const QString &sql);
void runToEnd(sqlite3 *db, sqlite3_stmt *stmt);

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

// ---- files.cpp

// The user's words for a result code of the engine, with the engine's own message for the
// details it names (the column of a constraint, a missing column).
QString failureText(int code, const QString &engineMessage = {});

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

// ---- recordset.cpp

// A field of a row from the server as the file's engine gives it: whole numbers (and truth
// values, which SQLite keeps as 1 and 0) as qint64, real numbers as double, the rest as text;
// no value as a null QVariant.
QVariant serverValue(const ServerRows &rows, qsizetype row, int column);

// ---- servercopy.cpp

// Copies one snapshot of the suite's tables on the server into the file at path (new, or
// reserved empty) as a database file of the suite's layout, IDs and the next IDs kept;
// failures name shownName.
void copyServerDatabase(ServerConnection &server, const QString &path, const QString &shownName);

} // namespace platform::engine
