#pragma once

#include "platform/store/connection.h"

#include <QString>

namespace platform {

// The one way in to the suite's database: the SQLite file that the programs' connection
// string names (C:\TKX\DB.mdb, kept as TKX/DB.sqlite) under the folder that stands for
// drive C:, or the team's database server where this computer is set to one. Every program,
// window and task opens it here.

// The database file's path under driveFolder.
QString suiteDatabasePath(const QString &driveFolder);

// The team's server that this computer uses, as a libpq connection string (no password: libpq
// finds it in its password file), or nothing for the local file. TKX_DATABASE, when set,
// comes first (for scripts and tests); then the setting kept in TKX/server.ini under
// driveFolder, which Rodavo, Celvane and Trimbel share. A setting that cannot be read (damaged,
// empty values, other keys) is a Failure that says so, never the local file.
QString suiteServer(const QString &driveFolder);
// Sets this computer to the server that connectionString names (the setting readable by its
// owner alone), or back to the local file when it is empty (no setting; the server that was
// set is kept as the previous one).
void chooseSuiteServer(const QString &driveFolder, const QString &connectionString);
// The setting's file under driveFolder.
QString suiteServerSettingPath(const QString &driveFolder);
// The server that this computer used before it went back to its local file (kept beside the
// setting, in TKX/server-precedente.ini), for the dialog to offer again; nothing when there
// is none or it cannot be read.
QString previousSuiteServer(const QString &driveFolder);

// What is known of the suite's database before a connection: this computer uses its local
// file and the file is missing, or empty (what a failed copy leaves); None for a file that is
// there, and for the team's server, whose connection tells.
enum class AbsentDatabase { None, Missing, Empty };
AbsentDatabase absentSuiteDatabase(const QString &driveFolder);

// Where the suite's database is, as the messages name it: the file's path with the system's
// separators, or the server's "database su server:porta".
QString suiteDatabaseShownName(const QString &driveFolder);

// A connection ready for reading and writing: the file, its folder and any missing table or
// column are made first (on the server, any missing table or column).
Connection openSuiteDatabase(const QString &driveFolder,
                             int busyTimeoutMs = Connection::defaultBusyTimeoutMs);

// A connection for reading only: nothing is made, and a missing file fails. (On the server,
// where other computers write, a connection is opened as for writing.)
Connection openSuiteDatabaseReadOnly(const QString &driveFolder,
                                     int busyTimeoutMs = Connection::defaultBusyTimeoutMs);

// The same on the database of a choice read before (server, as suiteServer() gave it; the
// local file when empty), for a window that keeps working where its title says until it
// follows a new choice.
Connection openSuiteDatabaseOn(const QString &driveFolder, const QString &server,
                               int busyTimeoutMs = Connection::defaultBusyTimeoutMs);
Connection openSuiteDatabaseReadOnlyOn(const QString &driveFolder, const QString &server,
                                       int busyTimeoutMs = Connection::defaultBusyTimeoutMs);

} // namespace platform
