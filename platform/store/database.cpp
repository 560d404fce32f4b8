#include "platform/store/database.h"

#include "platform/store/location.h"
#include "platform/store/serverconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace platform {

namespace {
const QString serverKey = QStringLiteral("server/connessione");
}

QString suiteDatabasePath(const QString &driveFolder)
{
    return databaseFilePath(accessConnectionString, driveFolder);
}

QString suiteServerSettingPath(const QString &driveFolder)
{
    return QFileInfo(suiteDatabasePath(driveFolder)).absolutePath()
           + QStringLiteral("/server.ini");
}

QString suiteServer(const QString &driveFolder)
{
    const QString fromEnvironment = qEnvironmentVariable("TKX_DATABASE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString setting = suiteServerSettingPath(driveFolder);
    if (!QFileInfo(setting).isFile())
        return {};
    return QSettings(setting, QSettings::IniFormat).value(serverKey).toString().trimmed();
}

void chooseSuiteServer(const QString &driveFolder, const QString &connectionString)
{
    const QString setting = suiteServerSettingPath(driveFolder);
    if (!QDir().mkpath(QFileInfo(setting).absolutePath()))
        throw Failure(QStringLiteral("impossibile creare la cartella: ")
                      + QDir::toNativeSeparators(QFileInfo(setting).absolutePath()));
    QSettings settings(setting, QSettings::IniFormat);
    if (connectionString.trimmed().isEmpty())
        settings.remove(serverKey);
    else
        settings.setValue(serverKey, connectionString.trimmed());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Failure(QStringLiteral("impossibile scrivere l'impostazione: ")
                      + QDir::toNativeSeparators(setting));
}

QString suiteDatabaseShownName(const QString &driveFolder)
{
    const QString server = suiteServer(driveFolder);
    return server.isEmpty() ? QDir::toNativeSeparators(suiteDatabasePath(driveFolder))
                            : serverPlace(server);
}

Connection openSuiteDatabase(const QString &driveFolder, int busyTimeoutMs)
{
    Connection connection;
    if (const QString server = suiteServer(driveFolder); !server.isEmpty())
        connection.openServer(server, busyTimeoutMs);
    else
        connection.openPath(suiteDatabasePath(driveFolder), busyTimeoutMs);
    return connection;
}

Connection openSuiteDatabaseReadOnly(const QString &driveFolder, int busyTimeoutMs)
{
    Connection connection;
    if (const QString server = suiteServer(driveFolder); !server.isEmpty())
        connection.openServer(server, busyTimeoutMs);
    else
        connection.openPathReadOnly(suiteDatabasePath(driveFolder), busyTimeoutMs);
    return connection;
}

} // namespace platform
