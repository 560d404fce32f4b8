#pragma once

#include "platform/exchange/commandline.h"
#include "platform/store/recordguard.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace platform {
class Connection;
}

namespace pack_register {

// A pack's history: every charge, discharge and measurement with its date, kept in the table
// LipoLog beside the packs, and the verdict on the pack's health that it gives.

// The kinds of an entry, as the list offers them.
inline const QStringList logKinds = {QStringLiteral("Scarica"), QStringLiteral("Carica"),
                                     QStringLiteral("Misura"), QStringLiteral("Storage")};
inline const QString dischargeKind = QStringLiteral("Scarica");

// One entry of the history.
struct LogEntry
{
    qint64 id = 0;
    qint64 pack = 0;
    QDate date;
    QString kind;
    std::optional<qint64> capacity;    // mAh moved
    std::optional<double> resistance;  // the pack's internal resistance, milliohm
    QString cells;                     // the cells' resistances as typed
    QString time;                      // the discharge time as typed
    QString note;
};

// Whether an entry holds a measure: a capacity, a resistance, the cells' resistances or a
// time. A note alone records nothing to judge the pack by.
bool measuresSomething(const LogEntry &entry);

// The entries of a pack, newest first (by date, then by the order of entry).
QList<LogEntry> readLog(const platform::Connection &connection, qint64 pack);
// Stores a new entry (its id is assigned) through insert, which a repeat after a lost answer
// never makes twice: false when an earlier run had stored it.
bool insertEntry(platform::Connection &connection, const LogEntry &entry,
                 platform::RepeatableInsert &insert);
// Changes the entry of its id; gives the number of rows changed, 0 when the entry is gone.
qint64 updateEntry(platform::Connection &connection, const LogEntry &entry);
qint64 deleteEntry(platform::Connection &connection, qint64 id);

// The pack's count of discharges before its history began: the "Numero Scariche" of the pack
// when its first entry was added, kept in LipoLogInizio. A pack that has none yet gets
// currentCount (its field as typed, 0 where that is not a whole number).
qint64 startingCount(platform::Connection &connection, qint64 pack, const QString &currentCount);

// The verdicts, from good to worn out.
inline const QString fitVerdict = QStringLiteral("In forma");
inline const QString watchVerdict = QStringLiteral("Da tenere d'occhio");
inline const QString replaceVerdict = QStringLiteral("Da sostituire");
// No verdict: nothing yet to compare, neither two resistances nor a capacity and the rated one.
inline const QString noVerdict = QStringLiteral(
    "nessun giudizio: servono due misure di resistenza, o una capacità misurata e quella "
    "nominale");

// The trend forecasts the discharges left only once it rests on this many resistances,
// spread over at least this many discharges: fewer or closer measures let a meter's few
// percent of noise pass for wear and the forecast swing by tens of discharges.
inline constexpr int forecastMeasures = 5;
inline constexpr int forecastSpan = 20;

// A point of the chart: the discharges logged up to an entry, and its value.
struct LogPoint
{
    double discharges;
    double value;
};

// What the history says of a pack. Resistance rises and capacity falls as a pack wears:
// "Da tenere d'occhio" from +25% resistance since the first measure or a capacity below 90%
// of the rated one, "Da sostituire" from +50% or below 80%; "In forma" otherwise, and no
// verdict (noVerdict) while there is nothing to compare.
struct Health
{
    int discharges = 0;
    std::optional<double> firstResistance;
    std::optional<double> latestResistance;
    std::optional<qint64> latestCapacity;
    std::optional<double> ratedCapacity;
    QList<LogPoint> resistances;   // every entry with a resistance, oldest first
    QList<LogPoint> capacities;    // every discharge with a capacity, oldest first
    // The straight line through the resistances (least squares): value = a + b × discharges.
    std::optional<std::pair<double, double>> trend;
    QString verdict;
    // More discharges until "Da sostituire" at the resistances' trend, where it rises and
    // rests on enough measures (forecastMeasures over forecastSpan discharges).
    std::optional<int> dischargesLeft;
};

// The health of a pack from its entries (in any order) and its rated capacity as typed in
// "Capacità" (not counted where it does not read as a number).
Health assessHealth(const QList<LogEntry> &entries, const QString &ratedCapacity);

// The summary line under the chart.
QString healthSummary(const Health &health);

// The pack's fields that "Aggiorna scheda" writes: the latest resistance for "m Ohm" and the
// discharges logged plus the pack's starting count for "Numero Scariche".
QString resistanceField(const Health &health);
QString dischargeCountField(const Health &health, qint64 startingCount);

// Celvane's command-line task --export-log: the packs' history as CSV.
QList<platform::CommandLineTask> historyTasks(const QString &driveFolder);

} // namespace pack_register
