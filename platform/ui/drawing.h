#pragma once

#include <QIcon>
#include <QPainterPath>

#include <functional>

class QPainter;

namespace platform {

// The outline of a toothed gear with a bore, for the programs' icons.
QPainterPath gearOutline(QPointF centre, qreal radius, int teeth);

// A program's icon, drawn at any size when it is needed (16 to 256 pixels are listed as its
// sizes). draw paints on a 64 x 64 canvas, scaled to the size asked for.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw);

} // namespace platform
