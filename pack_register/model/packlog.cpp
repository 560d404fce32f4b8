/*
 * Stores a pack's log in the LipoLog table and its starting discharge count in LipoLogInizio. It
 * derives a Health from the entries: the discharges counted, the capacity and resistance series, a
 * least-squares resistance trend, a verdict and a forecast. It then turns that Health into the
 * summary text and the texts of the pack card's fields. It also offers the log's CSV export as a
 * command-line task.
 */
#include "pack_register/model/packlog.h"

#include "platform/exchange/datatasks.h"
#include "platform/exchange/export.h"
#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/text/inputs.h"
#include "platform/text/numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace pack_register {

namespace {

// An empty optional gives a null QVariant rather than zero, which readLog reads back as no value.
QVariant optionalValue(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// The order matches the placeholders ?1 to ?8 of insertEntry and updateEntry; updateEntry appends
// the id as ?9.
QVariantList fieldsOf(const LogEntry &entry)
{
    return {entry.pack,
            entry.date.toString(Qt::ISODate),
            entry.kind,
            optionalValue(entry.capacity),
            optionalValue(entry.resistance),
            entry.cells,
            entry.time,
            entry.note};
}

// A date as the table keeps it (YYYY-MM-DD); anything else is no date.
QDate isoDate(const QString &text)
{
    // Text of the exact YYYY-MM-DD shape is split by position; digits that do not read give 0, and
    // QDate then is invalid. Any other shape goes to Qt's ISO parser.
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return QDate::fromString(text, Qt::ISODate);
    return QDate(QStringView(text).left(4).toInt(), QStringView(text).mid(5, 2).toInt(),
                 QStringView(text).mid(8, 2).toInt());
}

// Oldest first: by date, then by the order of entry.
bool isOlder(const LogEntry &a, const LogEntry &b)
{
    // Equal dates fall back to the id, so the order is strict and std::sort places entries of one
    // day consistently.
    return a.date != b.date ? a.date < b.date : a.id < b.id;
}

QString percent(double fraction)
{
    // Rounds to whole percent, and only a positive result gets a '+'. For example, 0.254 gives
    // "+25%" and -0.004 gives "0%".
    const long rounded = std::lround(fraction * 100.0);
    return (rounded > 0 ? QStringLiteral("+") : QString()) + QString::number(rounded) + u'%';
}

} // namespace

bool measuresSomething(const LogEntry &entry)
{
    // An entry holding only a date, kind and note measures nothing; cells or time made of blanks
    // do not count.
    return entry.capacity || entry.resistance || !entry.cells.trimmed().isEmpty()
           || !entry.time.trimmed().isEmpty();
}

QList<LogEntry> readLog(const platform::Connection &connection, qint64 pack)
{
    platform::Recordset rows;
    QList<LogEntry> entries;
    // Fields by their place: ID, Data, Tipo, mAh, mOhm, Celle, Tempo, Note.
    for (rows.open(QStringLiteral("SELECT ID, Data, Tipo, mAh, mOhm, Celle, Tempo, Note "
                                  "FROM LipoLog WHERE Lipo = %1 ORDER BY Data DESC, ID DESC")
                       .arg(pack),
                   connection);
         !rows.eof(); rows.moveNext()) {
        LogEntry entry;
        entry.id = rows.valueAt(0).toLongLong();
        entry.pack = pack;
        entry.date = isoDate(rows.textAt(1));
        entry.kind = rows.textAt(2);
        // A null column leaves the optional empty, so a missing measure stays distinct from zero.
        if (const QVariant capacity = rows.valueAt(3); !capacity.isNull())
            entry.capacity = capacity.toLongLong();
        if (const QVariant resistance = rows.valueAt(4); !resistance.isNull())
            entry.resistance = resistance.toDouble();
        entry.cells = rows.textAt(5);
        entry.time = rows.textAt(6);
        entry.note = rows.textAt(7);
        entries.append(std::move(entry));
    }
    return entries;
}

bool insertEntry(platform::Connection &connection, const LogEntry &entry,
                 platform::RepeatableInsert &insert)
{
    return insert.run(
        connection,
        QStringLiteral("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm, Celle, Tempo, Note) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
        {fieldsOf(entry)});
}

qint64 updateEntry(platform::Connection &connection, const LogEntry &entry)
{
    // Every column, Lipo included, is rewritten from the entry, so the entry's pack is also what
    // gets stored.
    return connection.executeForEach(
        QStringLiteral("UPDATE LipoLog SET Lipo = ?1, Data = ?2, Tipo = ?3, mAh = ?4, mOhm = ?5, "
                       "Celle = ?6, Tempo = ?7, Note = ?8 WHERE ID = ?9"),
        {fieldsOf(entry) << entry.id});
}

qint64 deleteEntry(platform::Connection &connection, qint64 id)
{
    return connection.execute(QStringLiteral("DELETE FROM LipoLog WHERE ID = %1").arg(id));
}

// The first call for a pack stores currentCount as its starting count, or 0 when it is not a whole
// number that fits. Every later call returns that stored value. For example, " 12 " stores 12 and
// "abc" stores 0.
qint64 startingCount(platform::Connection &connection, qint64 pack, const QString &currentCount)
{
    platform::Recordset row;
    row.open(QStringLiteral("SELECT Scariche FROM LipoLogInizio WHERE Lipo = %1").arg(pack),
             connection);
    if (!row.eof())
        return row.value(QStringLiteral("Scariche")).toLongLong();
    // The reading is closed before the same connection runs the insert.
    row.close();
    const qint64 count = platform::isWholeNumber(currentCount)
                                 && !platform::isOversizedWholeNumber(currentCount)
                             ? currentCount.trimmed().toLongLong()
                             : 0;
    connection.executeForEach(
        QStringLiteral("INSERT INTO LipoLogInizio (Lipo, Scariche) VALUES (?1, ?2)"),
        {{pack, count}});
    return count;
}

Health assessHealth(const QList<LogEntry> &entries, const QString &ratedCapacity)
{
    // Sorted by reference: a long history is not copied.
    QList<const LogEntry *> oldestFirst;
    oldestFirst.reserve(entries.size());
    for (const LogEntry &entry : entries)
        oldestFirst << &entry;
    std::sort(oldestFirst.begin(), oldestFirst.end(),
              [](const LogEntry *a, const LogEntry *b) { return isOlder(*a, *b); });
    Health health;
    for (const LogEntry *oldest : oldestFirst) {
        const LogEntry &entry = *oldest;
        // Only discharges advance the count, and each resistance is plotted at the count reached
        // so far. A resistance logged before any discharge therefore sits at 0.
        if (entry.kind == dischargeKind) {
            ++health.discharges;
            if (entry.capacity) {
                health.latestCapacity = entry.capacity;
                health.capacities << LogPoint{double(health.discharges), double(*entry.capacity)};
            }
        }
        if (entry.resistance) {
            if (!health.firstResistance)
                health.firstResistance = entry.resistance;
            health.latestResistance = entry.resistance;
            health.resistances << LogPoint{double(health.discharges), *entry.resistance};
        }
    }
    bool ok = false;
    const double rated = platform::readNumber(ratedCapacity, &ok);
    // A rated capacity that does not read as a positive number stays empty, and the capacity then
    // plays no part in the verdict.
    if (ok && rated > 0)
        health.ratedCapacity = rated;

    // Least squares through the resistances, where they stand at two discharge counts or more.
    const qsizetype n = health.resistances.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const LogPoint &point : health.resistances) {
        sx += point.discharges;
        sy += point.value;
        sxx += point.discharges * point.discharges;
        sxy += point.discharges * point.value;
    }
    // Spread is zero when all resistances share one discharge count, and then no trend is set. For
    // example, (1, 10) and (3, 14) give spread 2·10−16 = 4, slope (2·52−4·24)/4 = 2 and intercept
    // (24−2·4)/2 = 8.
    const double spread = double(n) * sxx - sx * sx;
    if (n >= 2 && spread > 0) {
        const double slope = (double(n) * sxy - sx * sy) / spread;
        health.trend = std::make_pair((sy - slope * sx) / double(n), slope);
    }

    // Rise is relative to the first reading: first 10 and latest 13 give 0.3. Share is 1.0 unless
    // both capacities exist.
    const double rise = health.firstResistance && *health.firstResistance > 0
                            ? *health.latestResistance / *health.firstResistance - 1.0
                            : 0.0;
    const double share = health.ratedCapacity && health.latestCapacity
                             ? double(*health.latestCapacity) / *health.ratedCapacity
                             : 1.0;
    // A tiny margin keeps exact edges (+25,0%) on the side the rule states despite rounding.
    constexpr double margin = 1e-9;
    const bool comparable = health.resistances.size() >= 2
                            || (health.ratedCapacity && health.latestCapacity);
    // Replace when the rise is at least 50% or the share is below 80%; watch at 25% or below 90%.
    // For example, rise 0.3 with share 0.95 gives the watch verdict.
    if (!comparable)
        health.verdict = noVerdict;
    else if (rise >= 0.50 - margin || share < 0.80 - margin)
        health.verdict = replaceVerdict;
    else if (rise >= 0.25 - margin || share < 0.90 - margin)
        health.verdict = watchVerdict;
    else
        health.verdict = fitVerdict;

    const bool enoughMeasures =
        n >= forecastMeasures
        && health.resistances.last().discharges - health.resistances.first().discharges
               >= forecastSpan;
    // A forecast needs a rising trend and a pack not already judged for replacement.
    if (health.trend && enoughMeasures && health.trend->second > 0 && health.firstResistance
        && health.verdict != replaceVerdict) {
        const auto [intercept, slope] = *health.trend;
        const double worn = 1.5 * *health.firstResistance;
        // These are the discharges until the trend line reaches 1.5 times the first resistance.
        // With the trend above, first 10 gives worn 15 and (15−8)/2 = 3.5; with 3 discharges
        // logged, 0.5 is left and rounds up to 1.
        const double left = (worn - intercept) / slope - health.discharges;
        // The margin keeps a whole count from rounding up to the next one.
        if (left > 0 && left < 1e6)
            health.dischargesLeft = int(std::ceil(left - 1e-9));
    }
    return health;
}

QString healthSummary(const Health &health)
{
    QStringList parts{QStringLiteral("Scariche registrate: ")
                      + QString::number(health.discharges)};
    if (health.latestResistance) {
        const double latest = *health.latestResistance;
        // The resistance is shown to two decimals, while resistanceField keeps full precision.
        QString part = QStringLiteral("resistenza ")
                       + platform::plainForm(std::round(latest * 100) / 100)
                       + QStringLiteral(" mΩ");
        if (health.firstResistance && *health.firstResistance > 0) {
            part += QStringLiteral(" (") + percent(latest / *health.firstResistance - 1.0)
                    + QStringLiteral(" dalla prima misura)");
        }
        parts << part;
    }
    if (health.latestCapacity) {
        const auto latest = double(*health.latestCapacity);
        QString part = QStringLiteral("capacità ") + platform::plainForm(latest)
                       + QStringLiteral(" mAh");
        if (health.ratedCapacity) {
            part += QStringLiteral(" su ") + platform::plainForm(*health.ratedCapacity)
                    + QStringLiteral(" (")
                    + QString::number(std::lround(latest / *health.ratedCapacity * 100.0))
                    + QStringLiteral("%)");
        }
        parts << part;
    }
    // The measured parts are joined by " · ", and the verdict follows after " — ".
    QString summary = parts.join(QStringLiteral(" · ")) + QStringLiteral(" — ") + health.verdict;
    if (health.dischargesLeft) {
        const int left = *health.dischargesLeft;
        summary += QStringLiteral(" (da sostituire fra circa ") + QString::number(left)
                   + (left == 1 ? QStringLiteral(" scarica") : QStringLiteral(" scariche"))
                   + QStringLiteral(", secondo l'andamento)");
    }
    return summary;
}

QString resistanceField(const Health &health)
{
    return health.latestResistance ? platform::plainForm(*health.latestResistance) : QString();
}

QString dischargeCountField(const Health &health, qint64 startingCount)
{
    // The card's count is the starting count plus the discharges logged: 12 and 5 give 17.
    return QString::number(startingCount + health.discharges);
}

QList<platform::CommandLineTask> historyTasks(const QString &driveFolder)
{
    return {{QStringLiteral("export-log"), QStringLiteral("FILE"),
             QStringLiteral("Esporta lo storico dei pacchi (LipoLog) nel file CSV FILE."),
             [=](const QString &file, const QStringList &) {
                 return platform::runTask(
                     [&] { return platform::exportHistoryRecords(driveFolder, file); });
             }}};
}

} // namespace pack_register
