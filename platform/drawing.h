#pragma once

#include <QIcon>
#include <QPainterPath>

#include <functional>

class QPainter;

namespace platform {

// The outline of a toothed gear with a bore, for the programs' icons.
QPainterPath gearOutline(QPointF centre, qreal radius, int teeth);

// A program's icon at the usual sizes. draw paints on a 64 x 64 canvas, scaled to each size.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw);

} // namespace platform
