#pragma once

// Paths under the folder that stands for drive C:, and the programs' connection string's
// files there.

#include <QString>

namespace platform {

// The folder that stands for drive C: when no other is given: C:\ itself on Windows, and
// a folder in the user's data location elsewhere (~/.local/share/tkx/c on Linux).
QString defaultDriveFolder();

// Maps a Windows path such as "C:\TKX\DB.mdb" to a path under driveFolder. Each component
// is matched without regard to case against what already exists, as Windows would; a
// component that does not exist yet keeps its spelling. Throws Failure for a path on another
// drive or without a drive.
QString resolveWindowsPath(const QString &driveFolder, const QString &windowsPath);

// The connection string with which both record-keeping programs reach their shared file.
inline const QString accessConnectionString = QStringLiteral(
    "driver={Microsoft Access Driver (*.mdb)};dbq=C:\\TKX\\DB.mdb");

// Where the connection string's file lives under the folder that stands for drive C:.
// An Access file name (".mdb") is mapped to the SQLite file beside it (".sqlite").
QString databaseFilePath(const QString &connectionString, const QString &driveFolder);
// The connection string's file itself (the Access file "C:\TKX\DB.mdb"), under the folder
// that stands for drive C:, and the Windows path by which the programs name it.
QString accessFilePath(const QString &connectionString, const QString &driveFolder);
QString accessFileWindowsPath(const QString &connectionString);

} // namespace platform
