#include "gear_inventory/icon.h"

#include "platform/drawing.h"

#include <QPainter>

namespace gear_inventory {

static QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(QColor(200, 60, 40));
    painter.drawPath(platform::gearOutline({26, 30}, 24, 14));
    painter.setBrush(QColor(240, 180, 40));
    painter.drawPath(platform::gearOutline({50, 50}, 13, 8));
    return pixmap;
}

QIcon rodavoIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace gear_inventory
