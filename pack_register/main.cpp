#include "pack_register/form1.h"
#include "platform/drivepath.h"
#include "platform/commandline.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::ProgramInfo info{
        QStringLiteral("Celvane"),
        QStringLiteral(
            "Registro dei pacchi LiPo della squadra, con il grafico di scarica di ogni pacco.")};
    if (const auto exitCode = platform::answerCommandLine(argc, argv, info))
        return *exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(info.name);
    QApplication::setApplicationVersion(platform::suiteVersion());
    pack_register::Form1 window(platform::defaultDriveFolder());
    window.show();
    return app.exec();
}
