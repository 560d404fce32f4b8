/*
 * Draws Trimbel's window icon in code: a blue arc above a large blue gear and a small green gear.
 */
#include "gear_calc/icon.h"

#include "platform/ui/drawing.h"

#include <QPainter>

namespace gear_calc {

QIcon trimbelIcon()
{
    return platform::drawnIcon([](QPainter &painter) {
        painter.setPen(QPen(QColor(30, 60, 110), 3));
        // Qt takes arc angles in sixteenths of a degree, so this is a 120° arc starting at 30°.
        painter.drawArc(QRectF(6, 6, 52, 52), 30 * 16, 120 * 16);
        painter.setPen(QPen(QColor(30, 30, 30), 1.5));
        painter.setBrush(QColor(60, 120, 200));
        painter.drawPath(platform::gearOutline({38, 40}, 20, 12));
        painter.setBrush(QColor(150, 200, 90));
        painter.drawPath(platform::gearOutline({13, 48}, 10, 7));
    });
}

} // namespace gear_calc
