#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

#include <map>

namespace gear_calc {

// The gears that the team can fit: for each module (its text, as stored), the tooth counts of
// the pinions and of the spur gears that are in stock.
class Stock
{
public:
    struct Teeth
    {
        QSet<int> pinions;
        QSet<int> spurs;
    };

    // Takes in one gear as stored: a pinion (type "P") or spur gear (type "C") with a whole
    // tooth count and a quantity of at least one; any other gear is left out.
    void add(const QVariant &teeth, const QString &module, const QString &type,
             const QVariant &quantity);

    bool isEmpty() const { return m_modules.empty(); }
    // The modules in text order.
    const std::map<QString, Teeth> &modules() const { return m_modules; }

private:
    std::map<QString, Teeth> m_modules;
};

// The status of a search of the stock that finds no pairing: the list stays empty for that
// reason, not because something failed.
inline const QString noStockPairing = QStringLiteral(
    "Nessuna coppia di pignone e corona a magazzino dà un rapporto in questo intervallo");

// Reads the stock from the Gears table of the database that Rodavo keeps under driveFolder,
// without creating or changing anything there. A missing file or table, an empty stock or a
// failure of the database stops with a Failure that says so and names the file.
Stock readStock(const QString &driveFolder);

} // namespace gear_calc
