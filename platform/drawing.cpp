/*
 * Draws the programs' icons: gearOutline builds a gear shape as one path, and drawnIcon renders a
 * painting callback at seven square sizes into a single QIcon.
 */
#include "platform/drawing.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace platform {

QPainterPath gearOutline(QPointF centre, qreal radius, int teeth)
{
    QPainterPath path;
    const qreal root = radius * 0.8;
    // Each tooth takes four evenly spaced points: i % 4 of 0 and 1 lie on the tip circle, and 2
    // and 3 on the root circle at 0.8 of the radius; 8 teeth give 32 points 11.25° apart.
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const qreal angle = 2 * M_PI * i / points;
        const qreal r = (i % 4 < 2) ? radius : root;
        const QPointF point = centre + QPointF(r * qCos(angle), r * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    // A second subpath, which the path's default odd-even fill leaves hollow, as the bore.
    path.addEllipse(centre, radius * 0.25, radius * 0.25);
    return path;
}

QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The callback always draws on 64 units: 16 pixels scale them by 0.25, and 256 pixels by
        // 4.
        painter.scale(size / 64.0, size / 64.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace platform
