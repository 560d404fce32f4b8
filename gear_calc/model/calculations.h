#pragma once

#include "gear_calc/model/stock.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace gear_calc {

// The band of final drive ratios that a search mode accepts above the required ratio:
// 0.02 for "Fine", 0.04 for "Media", and no upper bound for any other mode text.
std::optional<double> searchTolerance(const QString &mode);

// What a search of every pinion (10 to 60 teeth) and spur (10 to 110 teeth) finds.
struct SearchOutcome
{
    QStringList rows;      // the combination list, in search order
    QStringList fdrTexts;  // the FDR text of each row, for the FDR box's list
    QString best;          // the best pairing above the required ratio, or empty
    QString exact;         // the last pairing that meets the required ratio, or empty
    QString fdrBoxText;    // the FDR box's text afterwards
};

// Searches the pairings whose final drive ratio (spur / pinion x dtr) lies at or above the
// required ratio and below required + tolerance. requiredText is the required ratio as typed,
// which the FDR box takes over when a pairing meets it exactly. With a stock, only the
// pairings that it can build are found, once per module in which it can (module order), and
// each row, the best and the exact pairing end with "   Modulo " and the module.
SearchOutcome searchPairings(double required, const QString &requiredText, double dtr,
                             std::optional<double> tolerance, const Stock *stock = nullptr);

// Rows of a stock search with the team's usual values (two-digit pinion, three-digit spur, a
// ratio below 10, each module), exact and not, which the list shows whole.
QStringList usualStockRows();

// The distance travelled per motor revolution, with pi taken as 3.14.
double rollOut(double wheelDiameter, double fdr);

// Car speed in km/h from the motor speed (rpm) and the roll-out (mm per revolution).
double carSpeed(double rpm, double rollOutMm);

// The battery figures of the battery button, as their texts.
struct BatteryFigures
{
    QString motorWatts;
    QString batteryWatts; // energy "  /  " power at the discharge rating
    QString drawn3Minutes;
    QString drawn7Minutes;
    QString drawn10Minutes;
};
BatteryFigures batteryFigures(double amps, double volts, double capacityAh, double rating);

} // namespace gear_calc
