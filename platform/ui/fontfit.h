#pragma once

#include <QStringList>

class QListWidget;

namespace platform {

// Gives a record list a font in which its usual rows show whole, without scrolling sideways
// and with room for the vertical scroll bar: the list's own font when they fit in it, else
// the same font smaller step by step (to seven tenths of its size), never squeezed narrower.
// Longer rows still scroll. Call it once the list has its size.
void fitRowsToWidth(QListWidget *list, const QStringList &usualRows);

} // namespace platform
