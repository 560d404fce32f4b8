#pragma once

#include <QPainterPath>

namespace platform {

// The outline of a toothed gear with a bore, for the programs' icons.
QPainterPath gearOutline(QPointF centre, qreal radius, int teeth);

} // namespace platform
