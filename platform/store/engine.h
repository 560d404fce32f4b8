#pragma once

// What the store's own files share over the sqlite3 C API. Private to platform/store: the
// other layers reach the database only through Connection and Recordset.

#include "platform/store/connection.h"

#include <sqlite3.h>

namespace platform::engine {

// The engine's description of its last error, naming the database file where the error comes
// from the file; raise() throws it as a DatabaseError.
QString describeError(sqlite3 *db);
[[noreturn]] void raise(sqlite3 *db);

// Prepares the one statement of sql, refusing anything after it; runToEnd() steps a prepared
// change statement to its end and finalizes it.
sqlite3_stmt *prepareSingle(sqlite3 *db, const QString &sql);
void runToEnd(sqlite3 *db, sqlite3_stmt *stmt);

// The names of the columns of a table, or of the tables when table is empty.
QStringList namesIn(sqlite3 *db, const QString &table = {});

enum class JournalMode { WriteAheadLog, Rollback };

// Sets the journal mode and brings the file to the suite's layout: missing tables and columns
// are added in one transaction.
void ensureSchema(sqlite3 *db, JournalMode journal);

// Whether the folder lies on a network file system, where the write-ahead log cannot work.
bool isOnNetworkFileSystem(const QString &folder);

} // namespace platform::engine
