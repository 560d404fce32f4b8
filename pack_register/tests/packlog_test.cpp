#include "pack_register/model/packlog.h"
#include "pack_register/tests/logentries.h"

#include <gtest/gtest.h>

using namespace pack_register;
using pack_register::testdata::entry;
using pack_register::testdata::wornBy;

TEST(PackHealth, TheVerdictFollowsTheResistanceRiseAndTheCapacityShare)
{
    struct Case {
        double rise;
        qint64 capacity;
        const QString &verdict;
    };
    const Case cases[] = {
        {0.00, 5000, fitVerdict},     {0.249, 4500, fitVerdict},   {0.25, 5000, watchVerdict},
        {0.00, 4499, watchVerdict},   {0.00, 4500, fitVerdict},    {0.499, 4000, watchVerdict},
        {0.50, 5000, replaceVerdict}, {0.00, 3999, replaceVerdict}, {-0.1, 5200, fitVerdict},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("rise %1, capacity %2").arg(c.rise).arg(c.capacity).toStdString());
        EXPECT_EQ(assessHealth(wornBy(c.rise, c.capacity), "5000").verdict, c.verdict);
    }
    // A rated capacity that does not read as a number leaves the capacity out of the verdict.
    EXPECT_EQ(assessHealth(wornBy(0.0, 1000), "5000 mAh").verdict, fitVerdict);

    // No verdict without something to compare: two resistances, or a capacity and the rated.
    const LogEntry bare = entry("2025-03-01", dischargeKind, std::nullopt, std::nullopt);
    const LogEntry resistanceOnly = entry("2025-03-02", "Misura", std::nullopt, 3.0);
    const LogEntry capacityOnly = entry("2025-03-03", dischargeKind, 3900, std::nullopt);
    EXPECT_EQ(assessHealth({}, "5000").verdict, noVerdict);
    EXPECT_EQ(assessHealth({bare, bare}, "5000").verdict, noVerdict);
    EXPECT_EQ(assessHealth({resistanceOnly}, "5000").verdict, noVerdict);
    EXPECT_EQ(assessHealth({capacityOnly}, "").verdict, noVerdict);
    EXPECT_EQ(assessHealth({capacityOnly}, "5000").verdict, replaceVerdict);
    EXPECT_EQ(healthSummary(assessHealth({}, "5000")), "Scariche registrate: 0 — " + noVerdict);
}

TEST(PackHealth, TheTrendForecastsTheDischargesLeftAndTheSummarySaysIt)
{
    // 24 discharges, each with its capacity, the resistance measured every fourth: it climbs
    // 0,05 mΩ a discharge from 3,1 at the 4th, +50% (4,65) at the 35th, 11 after the last.
    QList<LogEntry> entries;
    for (int i = 1; i <= 24; ++i) {
        entries << entry(qPrintable(QDate(2025, 1, 1).addDays(3 * i).toString(Qt::ISODate)),
                         dischargeKind, 4800 - 10 * i,
                         i % 4 == 0 ? std::optional(2.9 + 0.05 * i) : std::nullopt, i);
    }
    entries << entry("2025-04-20", "Carica", 4700, std::nullopt, 25);
    const Health health = assessHealth(entries, "5.000");
    EXPECT_EQ(health.discharges, 24);
    ASSERT_TRUE(health.trend.has_value());
    EXPECT_NEAR(health.trend->second, 0.05, 1e-9);
    EXPECT_EQ(health.dischargesLeft, 11);
    EXPECT_EQ(healthSummary(health),
              "Scariche registrate: 24 · resistenza 4,1 mΩ (+32% dalla prima misura) · capacità "
              "4560 mAh su 5000 (91%) — Da tenere d'occhio (da sostituire fra circa 11 scariche, "
              "secondo l'andamento)");
    EXPECT_EQ(resistanceField(health), "4,1");
    EXPECT_EQ(dischargeCountField(health, 12), "36");

    // A forecast needs five resistances over twenty discharges or more; a falling or flat
    // trend forecasts nothing.
    struct Case {
        const char *what;
        int measures;
        int every; // discharges between two measures
        double rise; // mΩ a discharge
        bool forecast;
    };
    const Case cases[] = {
        {"five over twenty", 5, 5, 0.05, true},
        {"four over thirty", 4, 10, 0.05, false},
        {"five over sixteen", 5, 4, 0.05, false},
        {"eight close together", 8, 2, 0.05, false},
        {"falling", 6, 5, -0.02, false},
        {"flat", 6, 5, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<LogEntry> measured;
        for (int d = 1; d <= c.measures * c.every; ++d) {
            const bool measure = d % c.every == 0;
            measured << entry(qPrintable(QDate(2025, 1, 1).addDays(d).toString(Qt::ISODate)),
                              dischargeKind, std::nullopt,
                              measure ? std::optional(3.0 + c.rise * d) : std::nullopt, d);
        }
        EXPECT_EQ(assessHealth(measured, "5000").dischargesLeft.has_value(), c.forecast);
    }
}
