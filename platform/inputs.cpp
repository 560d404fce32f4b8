#include "platform/inputs.h"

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
    return QStringView(text).sliced(begin, end - begin);
}

bool isBlank(const QString &text)
{
    return withoutSpaces(text).isEmpty();
}

bool isWholeNumber(const QString &text)
{
    const QStringView number = withoutSpaces(text);
    return !number.isEmpty()
           && std::all_of(number.begin(), number.end(),
                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace platform
