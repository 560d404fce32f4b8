#pragma once

#include <QString>

namespace platform {

// Moves a team in to its database server: copies every row of the suite's tables (gears with
// their minimums, packs, the packs' history) from the database file under driveFolder to the
// server's database that connectionString names (libpq's words), IDs kept, in one
// transaction, and sets each table's next ID after its highest. A server database that
// already holds records is refused, as the Access import refuses a used database; the file
// is only read. Gives the message that says what went where; a failure is a Failure that
// names the record the server refused, and leaves the server as it was.
QString transferToServer(const QString &driveFolder, const QString &connectionString);

} // namespace platform
