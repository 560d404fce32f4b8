/*
 * Reads the gears that have a minimum stock from the shared database, works out how many pieces
 * each one lacks, and renders that list as command-line text or as CSV records. readGearsToOrder
 * asks piecesToOrder for a count on each row. Where no count comes back, it keeps the row only if
 * its minimum or its QTY is a text that is not a whole number, and puts the reason in unread.
 * toOrderText and toOrderRecords show each item either as its count or as "da controllare".
 */
#include "gear_inventory/model/toorder.h"

#include "platform/exchange/datatasks.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/text/numbers.h"

#include <limits>

namespace gear_inventory {

namespace {

// Any code other than "P" or "C" keeps its own text, for example "X" gives "Tipo X".
QString typeName(const QString &type)
{
    if (type == QLatin1String("P"))
        return QStringLiteral("Pignone");
    if (type == QLatin1String("C"))
        return QStringLiteral("Corona");
    return QStringLiteral("Tipo ") + type;
}

// Only exactly 1 takes the singular, so 0 gives "0 pezzi".
QString pieces(qint64 count)
{
    return QString::number(count)
           + (count == 1 ? QStringLiteral(" pezzo") : QStringLiteral(" pezzi"));
}

} // namespace

QString gearName(const GearRow &gear)
{
    return typeName(gear.t) + QStringLiteral(" modulo ") + gear.m + QStringLiteral(", ") + gear.d
           + QStringLiteral(" denti");
}

// Worked cases: QTY "1" with Min "4" gives 3. A blank QTY with Min "2" gives 2. QTY "5" with Min
// "2", or QTY "3" with Min "3", gives nullopt.
std::optional<qint64> piecesToOrder(const QString &qty, const QString &minimum)
{
    const std::optional<qint64> least = platform::readWholeNumber(minimum);
    if (!least)
        return std::nullopt;
    const std::optional<qint64> inStock =
        qty.trimmed().isEmpty() ? std::optional<qint64>(0) : platform::readWholeNumber(qty);
    if (!inStock || *inStock >= *least)
        return std::nullopt;
    qint64 missing = 0;
    // Stored values come from any program: a difference beyond the range is as many as can be
    // counted.
    if (__builtin_sub_overflow(*least, *inStock, &missing))
        missing = std::numeric_limits<qint64>::max();
    return missing;
}

QList<GearToOrder> readGearsToOrder(const QString &driveFolder)
{
    platform::Connection connection = platform::openSuiteDatabase(driveFolder);
    platform::Recordset recordset;
    QList<GearToOrder> gears;
    // Rows come ordered by T, M, D and then ID from withMinimum, and the returned list keeps that
    // order.
    for (recordset.open(statements::withMinimum, connection); !recordset.eof();
         recordset.moveNext()) {
        const QString minimum = recordset.text(QStringLiteral("Min"));
        const GearRow gear = currentGear(recordset);
        if (const std::optional<qint64> count = piecesToOrder(gear.qty, minimum)) {
            gears.append({gear, minimum, *count, {}});
            continue;
        }
        // A value that no count can be made of is shown, never passed over in silence.
        if (minimum.trimmed().isEmpty())
            continue;
        // A bad minimum is reported before a bad QTY. A whole minimum with a blank or whole QTY
        // reaches here only when stock is at or above it, so the row is dropped.
        if (!platform::readWholeNumber(minimum)) {
            gears.append({gear, minimum, 0,
                          QStringLiteral("minimo \"%1\" non è un numero intero").arg(minimum)});
        } else if (!gear.qty.trimmed().isEmpty() && !platform::readWholeNumber(gear.qty)) {
            gears.append({gear, minimum, 0,
                          QStringLiteral("QTY \"%1\" non è un numero intero (minimo %2)")
                              .arg(gear.qty, minimum)});
        }
    }
    return gears;
}

QString toOrderText(const QList<GearToOrder> &gears)
{
    if (gears.isEmpty())
        return QStringLiteral("Nessun ingranaggio è sotto la scorta minima.\n");
    QString text;
    for (const GearToOrder &item : gears) {
        const GearRow &gear = item.gear;
        // An item with a reason has no usable pieces count (it is 0), so only the reason is
        // printed.
        if (!item.unread.isEmpty()) {
            text += gearName(gear) + QStringLiteral(": da controllare, ") + item.unread + u'\n';
            continue;
        }
        // A blank QTY prints as 0, which matches how piecesToOrder counted it.
        text += gearName(gear) + QStringLiteral(": ") + pieces(item.pieces)
                + QStringLiteral(" (a magazzino ")
                + (gear.qty.trimmed().isEmpty() ? QStringLiteral("0") : gear.qty)
                + QStringLiteral(", minimo ") + item.minimum + QStringLiteral(")\n");
    }
    return text;
}

QList<QStringList> toOrderRecords(const QList<GearToOrder> &gears)
{
    // The header puts T, M, D in that order, not the order of GearRow's fields, and each record
    // below follows it.
    QList<QStringList> records{{QStringLiteral("ID"), QStringLiteral("T"), QStringLiteral("M"),
                                QStringLiteral("D"), QStringLiteral("QTY"), QStringLiteral("Min"),
                                QStringLiteral("Da ordinare")}};
    for (const GearToOrder &item : gears) {
        const GearRow &gear = item.gear;
        const QString toOrder = item.unread.isEmpty()
                                    ? QString::number(item.pieces)
                                    : QStringLiteral("da controllare");
        // QTY goes out as stored, so a blank stays blank here, unlike the "0" in toOrderText.
        records << QStringList{gear.id, gear.t, gear.m, gear.d, gear.qty, item.minimum, toOrder};
    }
    return records;
}

QList<platform::CommandLineTask> toOrderTasks(const QString &driveFolder)
{
    return {{QStringLiteral("to-order"), QString(),
             QStringLiteral("Elenca gli ingranaggi sotto la scorta minima, con quanti "
                            "pezzi ordinare."),
             [=](const QString &, const QStringList &) {
                 return platform::runTask([&] {
                     // Every toOrderText result ends in a line end, so chopped(1) always removes
                     // exactly that final newline and never a visible character.
                     return toOrderText(readGearsToOrder(driveFolder)).chopped(1);
                 });
             }}};
}

} // namespace gear_inventory
