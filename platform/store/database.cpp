#include "platform/store/database.h"

#include "platform/store/location.h"

namespace platform {

QString suiteDatabasePath(const QString &driveFolder)
{
    return databaseFilePath(accessConnectionString, driveFolder);
}

Connection openSuiteDatabase(const QString &driveFolder, int busyTimeoutMs)
{
    Connection connection;
    connection.openPath(suiteDatabasePath(driveFolder), busyTimeoutMs);
    return connection;
}

Connection openSuiteDatabaseReadOnly(const QString &driveFolder, int busyTimeoutMs)
{
    Connection connection;
    connection.openPathReadOnly(suiteDatabasePath(driveFolder), busyTimeoutMs);
    return connection;
}

} // namespace platform
