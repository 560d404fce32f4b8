/*
 * Gear-ratio arithmetic behind the window: it maps a search mode to a tolerance, scans pinion and
 * spur teeth for pairings at or above a required final drive ratio, and derives roll-out, speed
 * and battery figures as text.
 */
#include "gear_calc/calculations.h"

#include "platform/numbers.h"

using platform::fourDecimalForm;
using platform::plainForm;

namespace gear_calc {

// Fine allows 0.02 above the required ratio and Media 0.04; any other text gives no upper bound,
// so every pairing at or above the required ratio is listed.
std::optional<double> searchTolerance(const QString &mode)
{
    if (mode == QLatin1String("Fine"))
        return 1.0 / 50;
    if (mode == QLatin1String("Media"))
        return 1.0 / 25;
    return std::nullopt;
}

static QString resultText(int pinion, int spur, const QString &fdr)
{
    return QStringLiteral("Pignone  ") + QString::number(pinion) + QStringLiteral("     Corona  ")
           + QString::number(spur) + QStringLiteral("    Rapporto Finale (FDR) ") + fdr;
}

SearchOutcome searchPairings(double required, const QString &requiredText, double dtr,
                             std::optional<double> tolerance)
{
    SearchOutcome outcome;
    // Without a tolerance the 0.0 is never read, because the test below checks tolerance first.
    // With Fine and 4.5 the band runs from 4.5 up to, but not including, 4.52.
    const double upperBound = tolerance ? required + *tolerance : 0.0;
    double bestRatio = 50;
    for (int pinion = 10; pinion <= 60; ++pinion) {
        for (int spur = 10; spur <= 110; ++spur) {
            const double fdr = (double(spur) / pinion) * dtr;
            if (fdr < required || (tolerance && fdr >= upperBound))
                continue;
            const double r = (1 - 1.0 / pinion) + 1.0 / spur;
            // Exact only when the computed double equals required; such rows show the plain form
            // and the --**-- mark.
            const bool exact = fdr == required;
            const QString fdrText = exact ? plainForm(fdr) : fourDecimalForm(fdr);
            outcome.rows << QStringLiteral("Pignone     ") + QString::number(pinion)
                                + QStringLiteral("     Corona     ") + QString::number(spur)
                                + QStringLiteral("\tRapporto Finale (FDR)   ") + fdrText
                                + (exact ? QStringLiteral("\t    --**--    R  ")
                                         : QStringLiteral("\t  R  "))
                                + fourDecimalForm(r);
            outcome.fdrTexts << fdrText;
            // Best is the smallest ratio that is not exact; because it starts at 50, a pairing at
            // 50 or above never becomes best.
            if (!exact && fdr < bestRatio) {
                outcome.best = resultText(pinion, spur, fourDecimalForm(fdr));
                outcome.fdrBoxText = fourDecimalForm(fdr);
                bestRatio = fdr;
            }
            if (exact) {
                outcome.exact = resultText(pinion, spur, plainForm(fdr));
                outcome.fdrBoxText = plainForm(fdr);
            }
        }
        // After each pinion, an exact pairing found so far puts the required text back in the FDR
        // box, undoing any best ratio written there later in the loop.
        if (!outcome.exact.isEmpty())
            outcome.fdrBoxText = requiredText;
    }
    return outcome;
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
