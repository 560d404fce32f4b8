#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

// The key filters of the entry fields: which typed characters a field takes.
namespace platform {

// The character code that a key press types, as the windows' key filters see it: the first
// character of its text, or the control code of Ctrl+letter (Ctrl+X is 24). Keys that type
// no character (arrows, Delete, Tab, function keys) give 0, also where the event carries a
// text (X11 sends Delete with the DEL character).
int typedCharacterCode(const QKeyEvent *event);

// Drops every typed character whose code accepts() refuses, before the widget sees it. On a
// combo box the filter also guards its edit field, which gets the keys sent to the box. The
// editing keys (select all, copy, cut, undo, redo) always work; a paste only of a text whose
// every character accepts() takes.
void installKeyFilter(QWidget *widget, std::function<bool(int code)> accepts);

// Digits, Backspace (8) and Ctrl+X (24): the number fields' filter.
bool isDigitKey(int code);
// The pick-list filter: a letter test and then a digit test, so only Backspace and Ctrl+X
// pass; the edit part of such a box can be shortened or cut but not typed into.
bool isPickListKey(int code);

} // namespace platform
