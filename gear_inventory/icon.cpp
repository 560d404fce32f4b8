#include "gear_inventory/icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace gear_inventory {

namespace {

QPainterPath gearOutline(QPointF centre, qreal radius, int teeth)
{
    QPainterPath path;
    const qreal inner = radius * 0.8;
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const qreal angle = 2 * M_PI * i / points;
        const qreal r = (i % 4 < 2) ? radius : inner;
        const QPointF point = centre + QPointF(r * qCos(angle), r * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    path.addEllipse(centre, radius * 0.25, radius * 0.25);
    return path;
}

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(QColor(200, 60, 40));
    painter.drawPath(gearOutline({26, 30}, 24, 14));
    painter.setBrush(QColor(240, 180, 40));
    painter.drawPath(gearOutline({50, 50}, 13, 8));
    return pixmap;
}

} // namespace

QIcon rodavoIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace gear_inventory
