#pragma once

#include "gear_inventory/model/gears.h"
#include "platform/exchange/commandline.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gear_inventory {

// How many pieces of a gear to buy, from the texts of its QTY and its minimum (Min): none
// (nullopt) while it has no minimum or its stock is at or above it (the minimum is the stock
// to keep); below it, as many as bring it back to the minimum. No QTY counts as none in
// stock; a QTY or minimum that is not a whole number is not compared.
std::optional<qint64> piecesToOrder(const QString &qty, const QString &minimum);

// A gear as people name it: "Pignone modulo 48, 19 denti".
QString gearName(const GearRow &gear);

// A gear below its minimum stock, or one with a minimum that cannot be compared: its QTY or
// its minimum is a text that is not a whole number ("tre"), which unread says ("QTY \"tre\"
// non è un numero intero (minimo 4)").
struct GearToOrder
{
    GearRow gear;
    QString minimum;
    qint64 pieces = 0;
    QString unread;
};

// The gears below their minimum, and those whose stock cannot be compared with their minimum,
// by type, module and tooth count, read from the shared database under driveFolder.
QList<GearToOrder> readGearsToOrder(const QString &driveFolder);

// The list as text, a line per gear ("Pignone modulo 48, 19 denti: 3 pezzi (a magazzino 1,
// minimo 4)"; "…: da controllare, QTY \"tre\" non è un numero intero (minimo 4)"), or a
// line saying that nothing is to be bought.
QString toOrderText(const QList<GearToOrder> &gears);

// The list as CSV records: a header, then a record per gear.
QList<QStringList> toOrderRecords(const QList<GearToOrder> &gears);

// Rodavo's command-line task --to-order: prints toOrderText() of the shared database.
QList<platform::CommandLineTask> toOrderTasks(const QString &driveFolder);

} // namespace gear_inventory
