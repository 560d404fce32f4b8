// Runs one data task on the shared database under a drive folder, as a program's command line
// does: `data_task backup DRIVE FILE` or `data_task restore DRIVE FILE`. Prints "ok", or
// "failure: " and the failure with exit code 1. The tests of two tasks at once run two of these
// together.

#include "platform/exchange/export.h"
#include "platform/store/database.h"
#include "platform/text/failure.h"
#include "platform/store/files.h"
#include "platform/store/restore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QString &task = arguments.at(1);
    const QString &drive = arguments.at(2);
    const QString file = QFileInfo(arguments.at(3)).absoluteFilePath();
    try {
        if (task == QLatin1String("backup")) {
            platform::backupDatabase(drive, file);
        } else if (task == QLatin1String("restore")) {
            platform::restoreDatabaseFile(
                file, platform::suiteDatabasePath(drive));
        } else {
            return 2;
        }
        std::printf("ok\n");
        return 0;
    } catch (const platform::Failure &failure) {
        std::printf("failure: %s\n", failure.description().toUtf8().constData());
        return 1;
    }
}
