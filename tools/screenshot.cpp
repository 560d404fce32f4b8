// Saves a PNG of what stands on the X display, cropped to the drawn part of the screen. It
// waits until a window has been drawn and stays unchanged, so it can run right after a
// program has been started on an empty virtual display.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

static QRect drawnArea(const QImage &image)
{
    // Without a window manager windows open at the top left; the far corner is the screen.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tkx-screenshot FILE.png [SECONDS]\n");
        return 2;
    }
    // Only a hang detector: the picture is taken as soon as the window stands still, however
    // long a busy machine (or Wine) takes to show it.
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 180;
    QImage previous;
    for (int tries = 0; tries < seconds * 4; ++tries) {
        QThread::msleep(250);
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QRect area = drawnArea(image);
        if (area.isValid() && image == previous) {
            if (!image.copy(area).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", argv[1]);
                return 1;
            }
            return 0;
        }
        previous = image;
    }
    std::fprintf(stderr, "no window appeared on the display\n");
    return 1;
}
