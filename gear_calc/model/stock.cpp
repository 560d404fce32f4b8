#include "gear_calc/model/stock.h"

#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/drivepath.h"
#include "platform/text/numbers.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace gear_calc {

namespace {

const QString noStock = QStringLiteral("Nessun ingranaggio a magazzino");

// A stored number as a whole number: gears written by another tool may hold reals or texts.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return qint64(number);
        return std::nullopt;
    }
    case QMetaType::QString:
        return platform::readWholeNumber(value.toString());
    default:
        return std::nullopt;
    }
}

// A stock that could not be read: said as such, never as an empty stock (a server that does
// not answer is no sign that the team has no gears).
[[noreturn]] void noStockBecause(const QString &reason)
{
    throw platform::Failure(QStringLiteral("Magazzino non letto: ") + reason);
}

} // namespace

void Stock::add(const QVariant &teeth, const QString &module, const QString &type,
                const QVariant &quantity)
{
    const auto count = wholeNumber(teeth);
    const auto pieces = wholeNumber(quantity);
    if (!count || !pieces || *pieces < 1 || *count < 1 || *count > 1000)
        return;
    if (type == QLatin1String("P"))
        m_modules[module].pinions.insert(int(*count));
    else if (type == QLatin1String("C"))
        m_modules[module].spurs.insert(int(*count));
}

Stock readStock(const QString &driveFolder)
{
    const QString path = platform::suiteDatabaseShownName(driveFolder);
    // Opening a missing file read-only fails anyway; this says it in the user's words.
    if (platform::absentSuiteDatabase(driveFolder) == platform::AbsentDatabase::Missing)
        noStockBecause(QStringLiteral("file non trovato ") + path);
    Stock stock;
    try {
        platform::Connection connection = platform::openSuiteDatabaseReadOnly(driveFolder);
        if (!connection.hasTable(QStringLiteral("Gears")))
            noStockBecause(QStringLiteral("nessuna tabella Gears in ") + path);
        platform::Recordset gears;
        for (gears.open(QStringLiteral("SELECT D, M, T, QTY FROM Gears"), connection);
             !gears.eof(); gears.moveNext()) {
            stock.add(gears.value(QStringLiteral("D")), gears.text(QStringLiteral("M")),
                      gears.text(QStringLiteral("T")), gears.value(QStringLiteral("QTY")));
        }
    } catch (const platform::DatabaseError &error) {
        const QString &reason = error.description();
        noStockBecause(reason.contains(path) ? reason
                                             : reason + QStringLiteral(" (") + path + u')');
    }
    if (stock.isEmpty())
        throw platform::Failure(noStock + QStringLiteral(" in ") + path);
    return stock;
}

} // namespace gear_calc
