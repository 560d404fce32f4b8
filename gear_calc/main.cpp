/*
 * Answers command-line requests first, then starts the Qt application with its translation, name
 * and version and shows the main window.
 */
#include "gear_calc/form1.h"
#include "platform/exchange/commandline.h"
#include "platform/text/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::ProgramInfo info{
        QStringLiteral("Trimbel"),
        QStringLiteral(
            "Calcolo dei rapporti: pignone e corona per un rapporto finale, roll-out, "
            "velocità, batteria.")};
    // A returned exit code ends the program before any QApplication or window exists.
    if (const auto exitCode = platform::answerCommandLine(argc, argv, info))
        return *exitCode;

    QApplication app(argc, argv);
    platform::installQtTranslation(app);
    QApplication::setApplicationName(info.name);
    QApplication::setApplicationVersion(platform::suiteVersion());
    gear_calc::Form1 window;
    window.show();
    return app.exec();
}
