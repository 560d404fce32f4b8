/*
 * Maps the suite's Windows paths, all on drive C:, to paths under a local folder that stands for
 * that drive, and finds the files named by a connection string's dbq key. resolveWindowsPath drops
 * the drive and appends each component, reusing an existing entry whose name differs only in case.
 * The three connection-string functions all read dbq first, so each throws DatabaseError when it
 * is missing; the two that resolve a path also throw Failure for another drive or "..".
 */
#include "platform/store/drivepath.h"

#include "platform/store/connection.h"
#include "platform/text/failure.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

QString defaultDriveFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/tkx/c");
#endif
}

static QString matchingEntry(const QDir &dir, const QString &component)
{
    // An exact match is taken without listing the folder; a folder that does not exist lists
    // nothing, so the component keeps its spelling.
    if (dir.exists(component))
        return component;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return component;
}

QString resolveWindowsPath(const QString &driveFolder, const QString &windowsPath)
{
    const QString path = windowsPath.trimmed();
    // "c:" passes through toUpper(); "D:\x", "C" or a path without a drive throws.
    if (path.size() < 2 || path.at(1) != QLatin1Char(':')
        || path.at(0).toUpper() != QLatin1Char('C')) {
        throw Failure(QStringLiteral("Percorso non disponibile: %1").arg(windowsPath));
    }
    QString resolved = QDir::cleanPath(driveFolder);
    const QStringList components = path.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")),
                                                     Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        // Refused rather than resolved, so the result can never leave driveFolder.
        if (component == QLatin1String("..")) {
            throw Failure(QStringLiteral("Percorso non disponibile: %1").arg(windowsPath));
        }
        resolved += QLatin1Char('/') + matchingEntry(QDir(resolved), component);
    }
    return resolved;
}

namespace {

// The value of the connection string's dbq key: the Windows path of its file.
QString dbqOf(const QString &connectionString)
{
    QString dbq;
    // A repeated dbq key keeps its last value; equals > 0 skips a pair with no key before the '='.
    for (const QString &pair : connectionString.split(QLatin1Char(';'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0 && pair.left(equals).trimmed().compare(QLatin1String("dbq"),
                                                              Qt::CaseInsensitive) == 0) {
            dbq = pair.mid(equals + 1).trimmed();
        }
    }
    if (dbq.isEmpty())
        throw DatabaseError(
            QStringLiteral("la stringa di connessione non nomina un file di database"));
    return dbq;
}
} // namespace

QString accessFileWindowsPath(const QString &connectionString)
{
    return dbqOf(connectionString);
}

QString accessFilePath(const QString &connectionString, const QString &driveFolder)
{
    return resolveWindowsPath(driveFolder, dbqOf(connectionString));
}

QString databaseFilePath(const QString &connectionString, const QString &driveFolder)
{
    QString dbq = dbqOf(connectionString);
    // "C:\TKX\DB.MDB" becomes "C:\TKX\DB.sqlite", then driveFolder + "/TKX/DB.sqlite".
    if (dbq.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        dbq = dbq.chopped(4) + QLatin1String(".sqlite");
    return resolveWindowsPath(driveFolder, dbq);
}

} // namespace platform
