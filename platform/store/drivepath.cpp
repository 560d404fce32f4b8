#include "platform/store/drivepath.h"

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
        if (component == QLatin1String("..")) {
            throw Failure(QStringLiteral("Percorso non disponibile: %1").arg(windowsPath));
        }
        resolved += QLatin1Char('/') + matchingEntry(QDir(resolved), component);
    }
    return resolved;
}

} // namespace platform
