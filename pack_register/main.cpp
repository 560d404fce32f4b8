/*
 * Starts Celvane. It first builds the command-line tasks, which are the platform's data tasks for
 * pack records plus the history export. It answers them before any window exists; otherwise it
 * opens Form1 on the default drive folder.
 */
#include "pack_register/form1.h"
#include "pack_register/model/packlog.h"
#include "platform/exchange/commandline.h"
#include "platform/exchange/datatasks.h"
#include "platform/store/drivepath.h"
#include "platform/text/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::ProgramInfo info{
        QStringLiteral("Celvane"),
        QStringLiteral(
            "Registro dei pacchi LiPo della squadra, con il grafico di scarica di ogni pacco.")};
    const QString driveFolder = platform::defaultDriveFolder();
    const auto tasks = platform::dataTasks(driveFolder, platform::packRecords)
                       + pack_register::historyTasks(driveFolder);
    // When the command line asks for a task, its exit code ends the program here, so no
    // QApplication or window is ever created.
    if (const auto exitCode = platform::answerCommandLine(argc, argv, info, tasks))
        return *exitCode;

    QApplication app(argc, argv);
    platform::installQtTranslation(app);
    QApplication::setApplicationName(info.name);
    QApplication::setApplicationVersion(platform::suiteVersion());
    pack_register::Form1 window(driveFolder);
    window.show();
    return app.exec();
}
