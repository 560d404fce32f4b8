/*
 * Draws the program's icon through drawnIcon: two gear outlines of different centres and sizes,
 * each filled with its own brush under one dark pen.
 */
#include "gear_inventory/icon.h"

#include "platform/ui/drawing.h"

#include <QPainter>

namespace gear_inventory {

QIcon rodavoIcon()
{
    return platform::drawnIcon([](QPainter &painter) {
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        painter.setBrush(QColor(200, 60, 40));
        painter.drawPath(platform::gearOutline({26, 30}, 24, 14));
        painter.setBrush(QColor(240, 180, 40));
        painter.drawPath(platform::gearOutline({50, 50}, 13, 8));
    });
}

} // namespace gear_inventory
