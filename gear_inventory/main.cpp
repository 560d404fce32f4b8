/*
 * Starts Rodavo. It first offers the command-line data tasks for the gear records and the to-order
 * list under the default drive folder, and returns their exit code if the command line was
 * answered that way. Otherwise it sets up the Qt application with its translation, name and
 * version, and shows Form1 until the event loop ends.
 */
#include "gear_inventory/form1.h"
#include "gear_inventory/model/toorder.h"
#include "platform/exchange/commandline.h"
#include "platform/exchange/datatasks.h"
#include "platform/store/drivepath.h"
#include "platform/text/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::ProgramInfo info{
        QStringLiteral("Rodavo"),
        QStringLiteral(
            "Magazzino ingranaggi della squadra (pignoni e corone): elenchi, ricerca, "
            "inserimento, modifica.")};
    const QString driveFolder = platform::defaultDriveFolder();
    const auto tasks = platform::dataTasks(driveFolder, platform::gearRecords)
                       + gear_inventory::toOrderTasks(driveFolder);
    if (const auto exitCode = platform::answerCommandLine(argc, argv, info, tasks))
        return *exitCode;

    QApplication app(argc, argv);
    platform::installQtTranslation(app);
    QApplication::setApplicationName(info.name);
    QApplication::setApplicationVersion(platform::suiteVersion());
    gear_inventory::Form1 window(driveFolder);
    window.show();
    return app.exec();
}
