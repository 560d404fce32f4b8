// Saves new records through one program's window, as fast as it can, into the database under
// a drive folder: `concurrent_writer rodavo|celvane DRIVE COUNT`. Exits with 1 at the first
// error shown in the window, printing it.

#include "gear_inventory/form1.h"
#include "pack_register/form1.h"
#include "platform/ui/fields.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const bool rodavo = QByteArray(argv[1]) == "rodavo";
    const QString drive = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    std::unique_ptr<QWidget> window;
    QStringList fields;
    QStringList values;
    if (rodavo) {
        window = std::make_unique<gear_inventory::Form1>(drive);
        fields = {"Text1", "Combo3", "Combo2", "Text4"};
        values = {"22", "48", "P", "1"};
    } else {
        window = std::make_unique<pack_register::Form1>(drive);
        fields = {"Text1", "Combo3", "Combo2", "Text4", "Combo4"};
        values = {"Pack", "5000", "90C", "312", "HC"};
    }
    for (int i = 0; i < count; ++i) {
        for (int f = 0; f < fields.size(); ++f)
            platform::setFieldText(window->findChild<QWidget *>(fields.at(f)), values.at(f));
        window->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        const QString status = window->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        if (status.startsWith(QLatin1String("Errore"))) {
            std::printf("write %d: %s\n", i, qPrintable(status));
            return 1;
        }
    }
    return 0;
}
