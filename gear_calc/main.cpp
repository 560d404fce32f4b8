#include "gear_calc/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trimbel"));
    gear_calc::Form1 window;
    window.show();
    return app.exec();
}
