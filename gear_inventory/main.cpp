#include "gear_inventory/form1.h"
#include "platform/drivepath.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rodavo"));
    gear_inventory::Form1 window(platform::defaultDriveFolder());
    window.show();
    return app.exec();
}
