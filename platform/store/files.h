#pragma once

#include <QString>

namespace platform {

// Replaces the database file at databasePath by a copy of the database file source, once
// source has passed its integrity check and holds the suite's tables with all their columns.
// The replacement is atomic; the replaced file is kept beside it with the date and time in
// its name, and that name is given back (empty when there was no file). Refused while a
// program has the database open.
QString restoreDatabaseFile(const QString &source, const QString &databasePath);

} // namespace platform
