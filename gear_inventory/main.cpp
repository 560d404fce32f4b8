#include "gear_inventory/form1.h"
#include "platform/drivepath.h"
#include "platform/commandline.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::ProgramInfo info{
        QStringLiteral("Rodavo"),
        QStringLiteral(
            "Magazzino ingranaggi della squadra (pignoni e corone): elenchi, ricerca, "
            "inserimento, modifica.")};
    if (const auto exitCode = platform::answerCommandLine(argc, argv, info))
        return *exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(info.name);
    QApplication::setApplicationVersion(platform::suiteVersion());
    gear_inventory::Form1 window(platform::defaultDriveFolder());
    window.show();
    return app.exec();
}
