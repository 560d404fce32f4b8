#pragma once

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

} // namespace platform
