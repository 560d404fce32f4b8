#pragma once

#include <QIcon>

namespace gear_inventory {

// Rodavo's own picture: a spur gear meshing with a pinion, drawn at the usual icon sizes.
QIcon rodavoIcon();

} // namespace gear_inventory
