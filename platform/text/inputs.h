#pragma once

#include <QString>

namespace platform {

// Whether a field's text is blank: empty once its leading and trailing spaces are removed.
bool isBlank(const QString &text);

// Whether a field's text is a whole number: one or more digits, spaces around allowed.
bool isWholeNumber(const QString &text);

// Whether a field's text is a whole number too large for a whole-number column (above
// 9223372036854775807), which would store it rounded.
bool isOversizedWholeNumber(const QString &text);

// Whether a field's text is a number written with digits: a whole number or one with a
// decimal comma or point ("12", "12,5", "12.5"), spaces around allowed.
bool isDecimalNumber(const QString &text);

} // namespace platform
