// Writes the programs' icons as PNG files into an icon theme folder (hicolor/<size>/apps/),
// drawn by the same code that gives each window its icon.

#include "gear_calc/icon.h"
#include "gear_inventory/icon.h"
#include "pack_register/icon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tkx-icons FOLDER\n");
        return 2;
    }
    const std::pair<const char *, QIcon> icons[] = {{"rodavo", gear_inventory::rodavoIcon()},
                                                    {"celvane", pack_register::celvaneIcon()},
                                                    {"trimbel", gear_calc::trimbelIcon()}};
    for (const auto &[name, icon] : icons) {
        for (const QSize &size : icon.availableSizes()) {
            const QString folder = QStringLiteral("%1/hicolor/%2x%3/apps")
                                       .arg(QString::fromLocal8Bit(argv[1]))
                                       .arg(size.width())
                                       .arg(size.height());
            const QString file = folder + QLatin1Char('/') + QLatin1String(name) + ".png";
            if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
