#pragma once

#include <QIcon>

namespace gear_calc {

// Trimbel's own picture: a pinion driving a spur gear over a ratio scale.
QIcon trimbelIcon();

} // namespace gear_calc
