#pragma once

#include "platform/store/connection.h"

#include <QString>

namespace platform {

// The one way in to the suite's database: the SQLite file that the programs' connection
// string names (C:\TKX\DB.mdb, kept as TKX/DB.sqlite) under the folder that stands for
// drive C:. Every program, window and task opens it here.

// The database file's path under driveFolder.
QString suiteDatabasePath(const QString &driveFolder);

// A connection ready for reading and writing: the file, its folder and any missing table or
// column are made first.
Connection openSuiteDatabase(const QString &driveFolder,
                             int busyTimeoutMs = Connection::defaultBusyTimeoutMs);

// A connection for reading only: nothing is made, and a missing file fails.
Connection openSuiteDatabaseReadOnly(const QString &driveFolder,
                                     int busyTimeoutMs = Connection::defaultBusyTimeoutMs);

} // namespace platform
