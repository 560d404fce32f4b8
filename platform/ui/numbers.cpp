/*
 * Numbers as the windows read and write them, with a decimal comma. readNumber() takes only finite
 * values, numberIn() turns a refusal into a Failure that names the field and its caption, and the
 * two forms write values back: fourDecimalForm(1234.5) gives "1.234,5000", with grouping, and
 * plainForm(1234.5) gives "1234,5".
 */
#include "platform/ui/numbers.h"

#include "platform/store/failure.h"

#include <QWidget>

#include <QLocale>

#include <cmath>

namespace platform {

static const QLocale &decimalComma()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

double readNumber(const QString &text, bool *ok)
{
    bool read = false;
    const double value = decimalComma().toDouble(text.trimmed(), &read);
    // "nan", "inf" and texts beyond the range of a double are not numbers one can reckon with.
    *ok = read && std::isfinite(value);
    return *ok ? value : 0.0;
}

double numberIn(QWidget *field, const QString &text, const QString &caption)
{
    bool ok = false;
    const double value = readNumber(text, &ok);
    if (!ok) {
        // Blank text says that the value is missing; any other text is quoted as typed, before
        // trimming.
        const QString why =
            text.trimmed().isEmpty()
                ? QStringLiteral("manca il valore")
                : QStringLiteral("\"%1\" non è un numero (esempio: 4,5)").arg(text);
        throw Failure(QStringLiteral("%1: %2").arg(caption, why), field);
    }
    return value;
}

QString fourDecimalForm(double value)
{
    return decimalComma().toString(value, 'f', 4);
}

QString plainForm(double value)
{
    static const QLocale plain = [] {
        QLocale locale = decimalComma();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    return plain.toString(value, 'g', 15);
}

} // namespace platform
