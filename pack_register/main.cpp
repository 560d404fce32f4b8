#include "pack_register/form1.h"
#include "platform/drivepath.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Celvane"));
    pack_register::Form1 window(platform::defaultDriveFolder());
    window.show();
    return app.exec();
}
