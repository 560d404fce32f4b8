#pragma once

#include "pack_register/model/packlog.h"

#include <optional>

// Pack-log entries for the tests of the verdict and of the chart.
namespace pack_register::testdata {

inline LogEntry entry(const char *date, const QString &kind, std::optional<qint64> capacity,
                      std::optional<double> resistance, qint64 id = 0)
{
    LogEntry made;
    made.id = id;
    made.date = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
    made.kind = kind;
    made.capacity = capacity;
    made.resistance = resistance;
    return made;
}

// Discharges of a 5000 mAh pack whose resistance and capacity move from their first values.
inline QList<LogEntry> wornBy(double resistanceRise, qint64 latestCapacity)
{
    return {entry("2025-03-01", dischargeKind, 5000, 3.0, 1),
            entry("2025-04-01", dischargeKind, latestCapacity, 3.0 * (1.0 + resistanceRise), 2)};
}

} // namespace pack_register::testdata
