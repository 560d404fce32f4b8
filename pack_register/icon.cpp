/*
 * Draws Celvane's icon with QPainter through platform::drawnIcon: a blue rounded pack body, a red
 * terminal on its right end, and a yellow curve across it.
 */
#include "pack_register/icon.h"

#include "platform/ui/drawing.h"

#include <QPainter>
#include <QPainterPath>

namespace pack_register {

QIcon celvaneIcon()
{
    return platform::drawnIcon([](QPainter &painter) {
        painter.setPen(QPen(QColor(30, 30, 30), 2));
        painter.setBrush(QColor(40, 90, 160));
        painter.drawRoundedRect(QRectF(6, 16, 48, 36), 4, 4);
        painter.setBrush(QColor(200, 50, 50));
        painter.drawRect(QRectF(54, 26, 5, 16));
        QPainterPath curve(QPointF(10, 24));
        curve.cubicTo(QPointF(24, 28), QPointF(36, 30), QPointF(50, 46));
        painter.setPen(QPen(QColor(250, 210, 60), 3));
        // The open curve needs NoBrush, or it would be filled with the terminal's red brush set
        // above.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);
    });
}

} // namespace pack_register
