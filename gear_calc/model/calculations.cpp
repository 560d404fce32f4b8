#include "gear_calc/model/calculations.h"

#include "platform/text/numbers.h"

#include <charconv>
#include <cmath>

using platform::fourDecimalForm;
using platform::plainForm;

namespace gear_calc {

std::optional<double> searchTolerance(const QString &mode)
{
    if (mode == QLatin1String("Fine"))
        return 1.0 / 50;
    if (mode == QLatin1String("Media"))
        return 1.0 / 25;
    return std::nullopt;
}

namespace {

using Wide = __int128;

// A number as the decimal that its shortest text stands for: mantissa x 10^exponent. 1.9 is
// 19 x 10^-1 here, not the binary double nearest to it.
struct Decimal
{
    Wide mantissa = 0;
    int exponent = 0;
};

Decimal decimalOf(double value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value,
                                       std::chars_format::scientific);
    Decimal decimal;
    bool negative = false;
    int fractionDigits = 0;
    bool inFraction = false;
    const char *p = text;
    for (; p != written.ptr && *p != 'e'; ++p) {
        if (*p == '-') {
            negative = true;
        } else if (*p == '.') {
            inFraction = true;
        } else {
            decimal.mantissa = decimal.mantissa * 10 + (*p - '0');
            fractionDigits += inFraction ? 1 : 0;
        }
    }
    int exponent = 0;
    if (p != written.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
    decimal.exponent = exponent - fractionDigits;
    if (negative)
        decimal.mantissa = -decimal.mantissa;
    return decimal;
}

int signOf(Wide value)
{
    return (value > 0) - (value < 0);
}

Wide magnitude(Wide value)
{
    return value < 0 ? -value : value;
}

// Compares a x 10^ea with b x 10^eb exactly; the mantissas stay far below the range of Wide.
int compare(Wide a, int ea, Wide b, int eb)
{
    if (signOf(a) != signOf(b) || a == 0)
        return signOf(a - b);
    // Scale the side with the larger exponent down to the other's; once it is already the
    // larger in magnitude, scaling further cannot change the answer.
    while (ea > eb) {
        if (magnitude(a) > magnitude(b))
            return signOf(a);
        a *= 10;
        --ea;
    }
    while (eb > ea) {
        if (magnitude(b) > magnitude(a))
            return -signOf(b);
        b *= 10;
        --eb;
    }
    return signOf(a - b);
}

// The band of a search, with its bounds as exact decimals: the ratio of a pairing is
// spur / pinion x dtr, compared without the rounding of binary arithmetic, so that 45 / 19 x
// 1,9 is exactly 4,5.
class Band
{
public:
    Band(double required, double dtr, std::optional<double> tolerance)
        : m_required(decimalOf(required)), m_dtr(decimalOf(dtr))
    {
        if (!tolerance)
            return;
        m_upper = decimalOf(*tolerance);
        // Bring the required ratio and the tolerance to one exponent to add them.
        Decimal base = m_required;
        while (base.exponent > m_upper->exponent && magnitude(base.mantissa) < limit) {
            base.mantissa *= 10;
            --base.exponent;
        }
        while (m_upper->exponent > base.exponent && magnitude(m_upper->mantissa) < limit) {
            m_upper->mantissa *= 10;
            --m_upper->exponent;
        }
        if (base.exponent != m_upper->exponent) {
            // Out of any sensible range: the bound is left to binary arithmetic.
            m_upper.reset();
            m_binaryUpper = required + *tolerance;
            return;
        }
        m_upper->mantissa += base.mantissa;
    }

    // Compares the ratio of a pairing with the required ratio.
    int compareWithRequired(int pinion, int spur) const
    {
        return compare(m_dtr.mantissa * spur, m_dtr.exponent, m_required.mantissa * pinion,
                       m_required.exponent);
    }

    bool belowUpper(int pinion, int spur, double fdr) const
    {
        if (m_upper) {
            return compare(m_dtr.mantissa * spur, m_dtr.exponent, m_upper->mantissa * pinion,
                           m_upper->exponent) < 0;
        }
        return !m_binaryUpper || fdr < *m_binaryUpper;
    }

private:
    static constexpr Wide limit = Wide(1) << 100;

    Decimal m_required;
    Decimal m_dtr;
    std::optional<Decimal> m_upper;
    std::optional<double> m_binaryUpper;
};

} // namespace

static QString resultText(int pinion, int spur, const QString &fdr)
{
    return QStringLiteral("Pignone  ") + QString::number(pinion) + QStringLiteral("     Corona  ")
           + QString::number(spur) + QStringLiteral("    Rapporto Finale (FDR) ") + fdr;
}

namespace {

// The modules in which a stock can build a pairing; without a stock, the one pairing itself,
// with no module.
QStringList buildableModules(const Stock *stock, int pinion, int spur)
{
    if (!stock)
        return {QString()};
    QStringList modules;
    for (const auto &[module, teeth] : stock->modules()) {
        if (teeth.pinions.contains(pinion) && teeth.spurs.contains(spur))
            modules << module;
    }
    return modules;
}

QString moduleSuffix(const QString &module, const Stock *stock)
{
    return stock ? QStringLiteral("   Modulo ") + module : QString();
}

// A row of the combination list, without the module.
QString combinationRow(int pinion, int spur, const QString &fdrText, bool exact, double r)
{
    return QStringLiteral("Pignone     ") + QString::number(pinion)
           + QStringLiteral("     Corona     ") + QString::number(spur)
           + QStringLiteral("\tRapporto Finale (FDR)   ") + fdrText
           + (exact ? QStringLiteral("\t    --**--    R  ") : QStringLiteral("\t  R  "))
           + fourDecimalForm(r);
}

} // namespace

SearchOutcome searchPairings(double required, const QString &requiredText, double dtr,
                             std::optional<double> tolerance, const Stock *stock)
{
    SearchOutcome outcome;
    if (!std::isfinite(required) || !std::isfinite(dtr))
        return outcome;
    const Band band(required, dtr, tolerance);
    double bestRatio = 50;
    for (int pinion = 10; pinion <= 60; ++pinion) {
        for (int spur = 10; spur <= 110; ++spur) {
            const double fdr = (double(spur) / pinion) * dtr;
            const int againstRequired = band.compareWithRequired(pinion, spur);
            if (againstRequired < 0 || !band.belowUpper(pinion, spur, fdr))
                continue;
            const double r = (1 - 1.0 / pinion) + 1.0 / spur;
            const bool exact = againstRequired == 0;
            const QString fdrText = exact ? plainForm(fdr) : fourDecimalForm(fdr);
            for (const QString &module : buildableModules(stock, pinion, spur)) {
                const QString suffix = moduleSuffix(module, stock);
                outcome.rows << combinationRow(pinion, spur, fdrText, exact, r) + suffix;
                outcome.fdrTexts << fdrText;
                if (!exact && fdr < bestRatio) {
                    outcome.best = resultText(pinion, spur, fourDecimalForm(fdr)) + suffix;
                    outcome.fdrBoxText = fourDecimalForm(fdr);
                    bestRatio = fdr;
                }
                if (exact) {
                    outcome.exact = resultText(pinion, spur, plainForm(fdr)) + suffix;
                    outcome.fdrBoxText = plainForm(fdr);
                }
            }
        }
        if (!outcome.exact.isEmpty())
            outcome.fdrBoxText = requiredText;
    }
    return outcome;
}

QStringList usualStockRows()
{
    QStringList rows;
    for (const QString module : {QStringLiteral("0.4"), QStringLiteral("0.6"),
                                 QStringLiteral("48"), QStringLiteral("64")}) {
        const QString suffix = QStringLiteral("   Modulo ") + module;
        rows << combinationRow(48, 108, QStringLiteral("8,8888"), false, 0.9889) + suffix
             << combinationRow(48, 108, QStringLiteral("8,8"), true, 0.9889) + suffix;
    }
    return rows;
}

double rollOut(double wheelDiameter, double fdr)
{
    return (wheelDiameter * 3.14) / fdr;
}

double carSpeed(double rpm, double rollOutMm)
{
    return ((rpm * rollOutMm) / 1000 * 60) / 1000;
}

BatteryFigures batteryFigures(double amps, double volts, double capacityAh, double rating)
{
    const double perMinute = amps / 60;
    return {plainForm(volts * amps),
            plainForm(volts * capacityAh) + QStringLiteral("  /  ")
                + plainForm((capacityAh * rating) * volts),
            plainForm(perMinute * 3), plainForm(perMinute * 7), plainForm(perMinute * 10)};
}

} // namespace gear_calc
