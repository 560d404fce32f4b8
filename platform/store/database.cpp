#include "platform/store/database.h"

#include "platform/store/drivepath.h"
#include "platform/store/teamserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace platform {

namespace {

const QString serverKey = QStringLiteral("server/connessione");

QString previousSettingPath(const QString &driveFolder)
{
    return QFileInfo(suiteServerSettingPath(driveFolder)).absolutePath()
           + QStringLiteral("/server-precedente.ini");
}

// Writes a setting file that holds one server, readable by this computer's user alone (the
// string may name a user and a server); false when it could not be written whole.
bool writeServerSetting(const QString &path, const QString &connectionString)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.clear();
        settings.setValue(serverKey, connectionString.trimmed());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The server that a setting file names: nothing for an empty file (what earlier versions
// left when the computer went back to its file); a Failure for one that cannot be read.
QString serverOfSetting(const QString &setting)
{
    const auto unreadable = [&](const QString &why) {
        return Failure(QStringLiteral("l'impostazione del database della squadra non si legge (")
                       + why
                       + QStringLiteral("): correggerla o sceglierla di nuovo da \"Database "
                                        "della squadra…\": ")
                       + QDir::toNativeSeparators(setting));
    };
    QFile raw(setting);
    if (!QFileInfo(setting).isFile() || !raw.open(QIODevice::ReadOnly))
        throw unreadable(QStringLiteral("non è un file leggibile"));
    if (raw.readAll().trimmed().isEmpty())
        return {};
    QSettings settings(setting, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError || settings.allKeys() != QStringList{serverKey})
        throw unreadable(QStringLiteral("deve contenere solo ") + serverKey);
    const QString server = settings.value(serverKey).toString().trimmed();
    if (server.isEmpty())
        throw unreadable(serverKey + QStringLiteral(" è vuoto"));
    return server;
}

} // namespace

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
    // A setting that is there names a server: one that cannot be read is said, never taken
    // for the local file, whose records are not the team's.
    if (!QFileInfo::exists(setting))
        return {};
    return serverOfSetting(setting);
}

AbsentDatabase absentSuiteDatabase(const QString &driveFolder)
{
    if (!suiteServer(driveFolder).isEmpty())
        return AbsentDatabase::None;
    const QFileInfo file(suiteDatabasePath(driveFolder));
    if (!file.isFile())
        return AbsentDatabase::Missing;
    return file.size() == 0 ? AbsentDatabase::Empty : AbsentDatabase::None;
}

QString previousSuiteServer(const QString &driveFolder)
{
    const QString previous = previousSettingPath(driveFolder);
    try {
        return QFileInfo::exists(previous) ? serverOfSetting(previous) : QString();
    } catch (const Failure &) {
        return {};
    }
}

void chooseSuiteServer(const QString &driveFolder, const QString &connectionString)
{
    const QString setting = suiteServerSettingPath(driveFolder);
    const auto notWritten = [&] {
        return Failure(QStringLiteral("impossibile scrivere l'impostazione: ")
                       + QDir::toNativeSeparators(setting));
    };
    // Back to the local file: no setting at all. The server stays offered for the next
    // time; a memory that cannot be written costs only the typing, never the choice.
    if (connectionString.trimmed().isEmpty()) {
        if (!QFileInfo::exists(setting))
            return;
        try {
            if (const QString server = serverOfSetting(setting); !server.isEmpty())
                writeServerSetting(previousSettingPath(driveFolder), server);
        } catch (const Failure &) {
        }
        if (!QFile::remove(setting))
            throw notWritten();
        return;
    }
    if (!QDir().mkpath(QFileInfo(setting).absolutePath()))
        throw Failure(QStringLiteral("impossibile creare la cartella: ")
                      + QDir::toNativeSeparators(QFileInfo(setting).absolutePath()));
    if (!writeServerSetting(setting, connectionString))
        throw notWritten();
}

QString suiteDatabaseShownName(const QString &driveFolder)
{
    const QString server = suiteServer(driveFolder);
    return server.isEmpty() ? QDir::toNativeSeparators(suiteDatabasePath(driveFolder))
                            : serverPlace(server);
}

Connection openSuiteDatabase(const QString &driveFolder, int busyTimeoutMs)
{
    return openSuiteDatabaseOn(driveFolder, suiteServer(driveFolder), busyTimeoutMs);
}

Connection openSuiteDatabaseReadOnly(const QString &driveFolder, int busyTimeoutMs)
{
    return openSuiteDatabaseReadOnlyOn(driveFolder, suiteServer(driveFolder), busyTimeoutMs);
}

Connection openSuiteDatabaseOn(const QString &driveFolder, const QString &server,
                               int busyTimeoutMs)
{
    Connection connection;
    if (!server.isEmpty())
        connection.openServer(server, busyTimeoutMs);
    else
        connection.openPath(suiteDatabasePath(driveFolder), busyTimeoutMs);
    return connection;
}

Connection openSuiteDatabaseReadOnlyOn(const QString &driveFolder, const QString &server,
                                       int busyTimeoutMs)
{
    Connection connection;
    if (!server.isEmpty())
        connection.openServer(server, busyTimeoutMs);
    else
        connection.openPathReadOnly(suiteDatabasePath(driveFolder), busyTimeoutMs);
    return connection;
}

} // namespace platform
