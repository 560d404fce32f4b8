/*
 * Reads and writes numbers with the Italian locale's decimal comma. readNumber accepts a text only
 * when it gives a finite double, and numberIn turns a rejection into a Failure naming the field.
 * readWholeNumber reads a qint64, and the two form functions write a double with four decimals or
 * with up to 15 significant digits.
 */
#include "platform/text/numbers.h"

#include "platform/text/failure.h"

#include <QLocale>

#include <cmath>

namespace platform {

static const QLocale &decimalComma()
{
    // One locale, built on first use and shared by readNumber and both writers.
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

double readNumber(const QString &text, bool *ok)
{
    bool read = false;
    const double value = decimalComma().toDouble(text.trimmed(), &read);
    // "nan", "inf" and texts beyond the range of a double are not numbers one can reckon with.
    *ok = read && std::isfinite(value);
    // ok must point to a bool, since it is always written; a rejected text gives 0.0.
    return *ok ? value : 0.0;
}

double numberIn(QObject *field, const QString &text, const QString &caption)
{
    bool ok = false;
    const double value = readNumber(text, &ok);
    if (!ok) {
        // An empty or all-space text is reported as a missing value; anything else is quoted as it
        // was typed.
        const QString why =
            text.trimmed().isEmpty()
                ? QStringLiteral("manca il valore")
                : QStringLiteral("\"%1\" non è un numero (esempio: 4,5)").arg(text);
        throw Failure(QStringLiteral("%1: %2").arg(caption, why), field);
    }
    return value;
}

std::optional<qint64> readWholeNumber(const QString &text)
{
    bool ok = false;
    // A value beyond the qint64 range or any stray character gives nullopt, never a clipped
    // number.
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

QString fourDecimalForm(double value)
{
    // Always four decimals with a comma, so 2.5 gives "2,5000"; this form keeps the locale's
    // grouping, which plainForm omits.
    return decimalComma().toString(value, 'f', 4);
}

QString plainForm(double value)
{
    static const QLocale plain = [] {
        QLocale locale = decimalComma();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    // Format 'g' with 15 significant digits drops trailing zeros, so 0.1 gives "0,1"; very large
    // or very small values switch to exponent form.
    return plain.toString(value, 'g', 15);
}

} // namespace platform
