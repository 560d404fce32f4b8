#pragma once

#include <QIcon>

namespace pack_register {

// Celvane's own picture: a LiPo pack with its discharge curve.
QIcon celvaneIcon();

} // namespace pack_register
