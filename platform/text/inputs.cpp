/*
 * Checks the texts typed in fields. Each check first drops the leading and trailing space
 * characters, then looks at what is left digit by digit. The oversized check relies on
 * readWholeNumber to tell when the digits exceed a 64-bit integer.
 */
#include "platform/text/inputs.h"

#include "platform/text/numbers.h"

#include <algorithm>

namespace platform {

static QStringView withoutSpaces(const QString &text)
{
    // Only spaces count, as the input checks have always done; a tab is a character.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // A text of spaces only leaves begin equal to end, so the view is empty.
    return QStringView(text).sliced(begin, end - begin);
}

bool isBlank(const QString &text)
{
    return withoutSpaces(text).isEmpty();
}

static bool allDigits(QStringView text)
{
    // An empty text is not a number, so a blank field never passes as whole or decimal; only ASCII
    // 0-9 count as digits.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

bool isWholeNumber(const QString &text)
{
    return allDigits(withoutSpaces(text));
}

bool isOversizedWholeNumber(const QString &text)
{
    // Digits that readWholeNumber cannot turn into a qint64 are too large: "9223372036854775808"
    // passes allDigits but fails the read.
    return allDigits(withoutSpaces(text)) && !readWholeNumber(text);
}

bool isDecimalNumber(const QString &text)
{
    const QStringView number = withoutSpaces(text);
    // The separator is the later of the first comma and the first point, and both sides must be
    // digits. So "1.2,3" splits at the comma and fails on "1.2", and "12," fails on its empty
    // right side.
    const qsizetype separator = std::max(number.indexOf(QLatin1Char(',')),
                                         number.indexOf(QLatin1Char('.')));
    if (separator < 0)
        return allDigits(number);
    return allDigits(number.first(separator)) && allDigits(number.sliced(separator + 1));
}

} // namespace platform
