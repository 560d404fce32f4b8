#pragma once

#include <QString>

namespace platform {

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
