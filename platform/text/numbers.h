#pragma once

#include <QString>

#include <optional>

class QObject;

namespace platform {

// Number texts as the programs' fixed texts write them: decimal comma, period as digit-group
// separator ("2,92", "1.000"), whatever the system's own locale is.

// Reads a number; ok tells whether the text is one. "4.5" is not: it would be 45 when grouping
// is allowed, so it is refused rather than misread; nor are "nan", "inf" or a text beyond the
// range of a double.
double readNumber(const QString &text, bool *ok);

// Reads the number in a field's text, or throws Failure naming the field by its caption and
// giving it the focus.
double numberIn(QObject *field, const QString &text, const QString &caption);

// Reads a whole number written with digits, a sign allowed, spaces around it ignored: a
// typed quantity, or one stored by any program. None when the text is not one or lies
// beyond the range of a 64-bit integer.
std::optional<qint64> readWholeNumber(const QString &text);

// The value rounded to four decimals, with digit grouping: "4,5125", "1.234,5679".
QString fourDecimalForm(double value);

// The value rounded to 15 significant digits, no grouping, no trailing zeros: "4,5", "18480",
// "42,5644444444444".
QString plainForm(double value);

} // namespace platform
