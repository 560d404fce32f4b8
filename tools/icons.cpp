// Writes the programs' icons as PNG files into an icon theme folder (hicolor/<size>/apps/),
// and as one Windows icon file each (<name>.ico, every size), drawn by the same code that gives
// each window its icon.

#include "gear_calc/icon.h"
#include "gear_inventory/icon.h"
#include "pack_register/icon.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// A Windows icon file: a directory of images, each stored as PNG (which Windows reads for
// every size since Vista).
bool writeIco(const QString &file, const QIcon &icon)
{
    QList<QByteArray> images;
    QList<QSize> sizes;
    for (const QSize &size : icon.availableSizes()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!icon.pixmap(size).save(&buffer, "PNG"))
            return false;
        images << png;
        sizes << size;
    }
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A side of 256 is written as 0.
        out << quint8(sizes.at(i).width() & 0xff) << quint8(sizes.at(i).height() & 0xff)
            << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(images.at(i).size()) << offset;
        offset += quint32(images.at(i).size());
    }
    for (const QByteArray &image : images)
        out.writeRawData(image.constData(), int(image.size()));
    QFile target(file);
    return target.open(QIODevice::WriteOnly) && target.write(ico) == ico.size();
}

} // namespace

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
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    for (const auto &[name, icon] : icons) {
        const QString ico = QString::fromLocal8Bit(argv[1]) + u'/' + QLatin1String(name)
                            + QStringLiteral(".ico");
        if (!writeIco(ico, icon)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(ico));
            return 1;
        }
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
