/*
 * Checks the model functions against fixed figures: searchPairings over every pinion and spur and
 * over a Stock, the bands of searchTolerance, the values that Stock::add accepts, the roll-out,
 * speed and battery formulas, and the exact-text table lookups. Expected rows are built by the
 * local row helper, so their spaces and tabs match the search output character for character.
 * Ratios go in as doubles and come back as the comma-decimal texts that the window shows.
 */
#include "gear_calc/model/calculations.h"
#include "gear_calc/model/tables.h"
#include "platform/text/numbers.h"


#include <algorithm>

#include <gtest/gtest.h>

using namespace gear_calc;

namespace {

// Builds a row in the layout of the search list: pinion, spur and FDR text, then the "--**--"
// marker for an exact pairing or plain spacing, then the r text; stock tests append the module
// suffix themselves.
QString row(int pinion, int spur, const char *fdr, const char *r, bool exact = false)
{
    return QStringLiteral("Pignone     %1     Corona     %2\tRapporto Finale (FDR)   %3")
               .arg(pinion).arg(spur).arg(QLatin1String(fdr))
           + (exact ? "\t    --**--    R  " : "\t  R  ") + QLatin1String(r);
}

} // namespace

// With 4,5, DTR 1,9 and the Fine band [4,5; 4,52), each FDR is spur / pinion x 1,9, for example 38
// / 16 x 1,9 = 4,5125. Rows come in ascending pinion order. The best is the lowest FDR above 4,5
// (46/109, 4,5022), and exact is the later of the two exact pairings, 38/90.
TEST(Search, StartValuesGiveTwelveRowsWithTheExactPairingsAndTheBest)
{
    // 45 / 19 x 1,9 is exactly 4,5, though 4.499999999999999 in binary arithmetic: the
    // ratios are compared as the decimals that the texts stand for.
    const SearchOutcome outcome = searchPairings(4.5, "4,5", 1.9, searchTolerance("Fine"));
    EXPECT_EQ(outcome.rows, (QStringList{
                                row(16, 38, "4,5125", "0,9638"), row(19, 45, "4,5", "0,9696", true),
                                row(24, 57, "4,5125", "0,9759"), row(27, 64, "4,5037", "0,9786"),
                                row(32, 76, "4,5125", "0,9819"), row(35, 83, "4,5057", "0,9835"),
                                row(37, 88, "4,5189", "0,9843"), row(38, 90, "4,5", "0,9848", true),
                                row(40, 95, "4,5125", "0,9855"), row(43, 102, "4,5070", "0,9865"),
                                row(45, 107, "4,5178", "0,9871"), row(46, 109, "4,5022", "0,9874"),
                            }));
    EXPECT_EQ(outcome.fdrTexts.size(), 12);
    EXPECT_EQ(outcome.fdrTexts.at(1), "4,5");
    EXPECT_EQ(outcome.best, "Pignone  46     Corona  109    Rapporto Finale (FDR) 4,5022");
    EXPECT_EQ(outcome.exact, "Pignone  38     Corona  90    Rapporto Finale (FDR) 4,5");
    // A pairing meets the ratio exactly, so the FDR box takes the required text "4,5" as typed.
    EXPECT_EQ(outcome.fdrBoxText, "4,5");
}

TEST(Search, RatiosAreComparedAsDecimals)
{
    // Each case would come out otherwise in binary arithmetic.
    enum Listed { Exact, InBand, Outside };
    struct Case {
        double required;
        double dtr;
        const char *mode;
        int pinion;
        int spur;
        Listed listed;
    };
    // For 4,48 the Fine band is [4,48; 4,50), so 19/45 at exactly 4,5 sits on the open upper end
    // and is left out. For 4,49 the band [4,49; 4,51) holds it without the exact marker.
    const Case cases[] = {
        {4.5, 1.9, "Fine", 19, 45, Exact},
        {0.3, 0.1, "Fine", 10, 30, Exact},     // 3 x 0,1 is 0.30000000000000004 in binary
        {2.1, 0.7, "Media", 10, 30, Exact},    // 3 x 0,7 is 2.0999999999999996 in binary
        {4.48, 1.9, "Fine", 19, 45, Outside},  // equal to the upper bound 4,48 + 0,02
        {4.46, 1.9, "Media", 19, 45, Outside}, // equal to the upper bound 4,46 + 0,04
        {4.49, 1.9, "Fine", 19, 45, InBand},
        {4.5, 1.9, "", 19, 45, Exact},         // no upper bound
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.required << " " << c.dtr << " " << c.mode << " "
                                        << c.pinion << "/" << c.spur);
        const SearchOutcome outcome =
            searchPairings(c.required, "r", c.dtr, searchTolerance(c.mode));
        const QString start = QStringLiteral("Pignone     %1     Corona     %2\t")
                                  .arg(c.pinion).arg(c.spur);
        // The prefix ends at the tab, so spur 10 could not match a row with spur 100 to 110.
        const auto found = std::find_if(outcome.rows.begin(), outcome.rows.end(),
                                        [&](const QString &r) { return r.startsWith(start); });
        const Listed listed = found == outcome.rows.end() ? Outside
                              : found->contains("--**--") ? Exact
                                                          : InBand;
        EXPECT_EQ(listed, c.listed);
    }
}

// With DTR 2 a pairing is exact when spur / pinion is 9/4. Only pinions that are multiples of 4
// give a whole spur, so 12/27 to 48/108 make 10 exact rows, and 6 rows lie in the band. The best
// is 106 / 47 x 2 ≈ 4,5106, the lowest ratio above 4,5.
TEST(Search, ExactPairingsAreMarkedAndTheFdrBoxTakesTheRequiredText)
{
    const SearchOutcome outcome = searchPairings(4.5, "4,5", 2, searchTolerance("Fine"));
    ASSERT_EQ(outcome.rows.size(), 16);
    QStringList exact;
    for (const QString &r : outcome.rows) {
        // The text before the first separator is "Pignone" followed by five spaces, 12 characters,
        // so mid(12) leaves the pinion; the spur runs from that separator up to the tab.
        if (r.contains("--**--"))
            exact << r.section("     Corona     ", 0, 0).mid(12) + "/"
                         + r.section("     Corona     ", 1).section('\t', 0, 0);
    }
    EXPECT_EQ(exact, (QStringList{"12/27", "16/36", "20/45", "24/54", "28/63", "32/72",
                                  "36/81", "40/90", "44/99", "48/108"}));
    EXPECT_EQ(outcome.rows.first(), row(12, 27, "4,5", "0,9537", true));
    EXPECT_EQ(outcome.exact, "Pignone  48     Corona  108    Rapporto Finale (FDR) 4,5");
    EXPECT_EQ(outcome.best, "Pignone  47     Corona  106    Rapporto Finale (FDR) 4,5106");
    EXPECT_EQ(outcome.fdrBoxText, "4,5");
}

TEST(Search, BandsOfTheSearchModes)
{
    struct Case {
        const char *mode;
        double required;
        double dtr;
        int rows;
        bool best;
    };
    // "fine" matches no mode, so there is no upper bound, and required 0 admits all 51 x 101 =
    // 5151 pairings. At 20 with DTR 1,9 the spur must be at least 10,53 times the pinion. At 50
    // with DTR 5 it must be at least 10 times: pinion 10 with spurs 100 to 110, plus 11/110, makes
    // 12. Media keeps only the two exact ones below 50,04. At 200 even 110 / 10 x 1,9 = 20,9 falls
    // short.
    const Case cases[] = {
        {"Fine", 4.5, 1.9, 12, true},
        {"fine", 0, 1.9, 5151, true}, // an unknown mode lists every pairing at or above
        {"", 20, 1.9, 5, true},       // pinion 10 with spurs 106 to 110
        {"Media", 50, 5, 2, false},   // only 100/10 and 110/11, which are exact
        {"", 50, 5, 12, false},       // ratios of 50 and more are never the best
        {"Fine", 200, 1.9, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.required));
        const SearchOutcome outcome =
            searchPairings(c.required, "x", c.dtr, searchTolerance(c.mode));
        EXPECT_EQ(outcome.rows.size(), c.rows);
        EXPECT_EQ(outcome.fdrTexts.size(), outcome.rows.size());
        EXPECT_EQ(!outcome.best.isEmpty(), c.best);
    }
    // "Media" lists every "Fine" row and more, up to 4.54 exclusive.
    const SearchOutcome media = searchPairings(4.5, "4,5", 1.9, searchTolerance("Media"));
    const SearchOutcome fine = searchPairings(4.5, "4,5", 1.9, searchTolerance("Fine"));
    EXPECT_GT(media.rows.size(), fine.rows.size());
    for (const QString &r : fine.rows)
        EXPECT_TRUE(media.rows.contains(r));
    for (const QString &fdr : media.fdrTexts) {
        bool ok = false;
        // The FDR texts use a decimal comma, so they are read back with readNumber and not with a
        // plain conversion to double.
        const double value = platform::readNumber(fdr, &ok);
        EXPECT_TRUE(ok && value >= 4.5 && value < 4.54) << fdr.toStdString();
    }
}

TEST(StockSearch, OnlyPairingsTheStockBuildsAreListedOncePerModule)
{
    Stock stock;
    for (int teeth : {19, 38, 46})
        stock.add(qint64(teeth), "48", "P", qint64(2));
    for (int teeth : {45, 90, 109})
        stock.add(qint64(teeth), "48", "C", qint64(1));
    stock.add(qint64(19), "64", "P", qint64(1));
    stock.add(qint64(45), "64", "C", qint64(3));
    stock.add(qint64(38), "64", "P", qint64(0)); // none left: 38/90 is not built in 64
    stock.add(qint64(90), "64", "C", qint64(1));
    stock.add(qint64(9), "0.4", "P", qint64(5)); // outside the pinions searched
    stock.add(qint64(111), "0.4", "C", qint64(5));

    // In module 48 the stock builds 19/45, 38/90 and 46/109. Module 64 builds only 19/45, because
    // the pinion with 38 teeth there has no pieces. The gears of module 0.4 lie outside 10–60 and
    // 10–110. Rows are ordered by pinion, then by module in text order.
    const SearchOutcome outcome =
        searchPairings(4.5, "4,5", 1.9, searchTolerance("Fine"), &stock);
    EXPECT_EQ(outcome.rows, (QStringList{row(19, 45, "4,5", "0,9696", true) + "   Modulo 48",
                                         row(19, 45, "4,5", "0,9696", true) + "   Modulo 64",
                                         row(38, 90, "4,5", "0,9848", true) + "   Modulo 48",
                                         row(46, 109, "4,5022", "0,9874") + "   Modulo 48"}));
    EXPECT_EQ(outcome.fdrTexts, (QStringList{"4,5", "4,5", "4,5", "4,5022"}));
    EXPECT_EQ(outcome.best,
              "Pignone  46     Corona  109    Rapporto Finale (FDR) 4,5022   Modulo 48");
    EXPECT_EQ(outcome.exact,
              "Pignone  38     Corona  90    Rapporto Finale (FDR) 4,5   Modulo 48");
    EXPECT_EQ(outcome.fdrBoxText, "4,5");
}

TEST(StockSearch, TheBestAndTheFdrBoxComeFromTheStockAlone)
{
    struct Case {
        QList<std::pair<int, int>> pairs; // pinion, spur in module 48
        int rows;
        const char *best;
        const char *fdrBoxText;
    };
    // In the first case 88 / 37 x 1,9 ≈ 4,5189, while 16/88 and 37/38 fall outside the band. With
    // no exact pairing, the FDR box takes the best's FDR. In the second case 40 / 20 x 1,9 = 3,8,
    // so nothing is listed and the box stays empty.
    const Case cases[] = {
        // Not the best of all pairings (46/109), the best that the stock builds.
        {{{16, 38}, {37, 88}}, 2,
         "Pignone  16     Corona  38    Rapporto Finale (FDR) 4,5125   Modulo 48", "4,5125"},
        // Gears in stock, none of their pairings in the band.
        {{{20, 40}}, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        Stock stock;
        for (const auto &[pinion, spur] : c.pairs) {
            stock.add(qint64(pinion), "48", "P", qint64(1));
            stock.add(qint64(spur), "48", "C", qint64(1));
        }
        const SearchOutcome outcome =
            searchPairings(4.5, "4,5", 1.9, searchTolerance("Fine"), &stock);
        EXPECT_EQ(outcome.rows.size(), c.rows);
        EXPECT_EQ(outcome.best, c.best);
        EXPECT_EQ(outcome.exact, "");
        EXPECT_EQ(outcome.fdrBoxText, c.fdrBoxText);
    }
}

TEST(StockSearch, OnlyWholeToothCountsOfPinionsAndSpursWithAQuantityCount)
{
    // Gears as another tool may have stored them.
    struct Case {
        QVariant teeth;
        const char *type;
        QVariant quantity;
        bool inStock;
    };
    // A double counts only when it is whole (19.0 yes, 19.5 no), and a text only when it reads as
    // a whole number. An empty QVariant is refused, and the type letter must match in case.
    const Case cases[] = {
        {qint64(19), "P", qint64(1), true},
        {qint64(45), "C", qint64(12), true},
        {19.0, "P", 1.0, true},
        {QString("19"), "P", QString("3"), true},
        {qint64(19), "P", qint64(0), false},
        {qint64(19), "P", qint64(-2), false},
        {qint64(19), "P", QVariant(), false},
        {QVariant(), "P", qint64(1), false},
        {19.5, "P", qint64(1), false},
        {QString("abc"), "P", qint64(1), false},
        {qint64(19), "p", qint64(1), false},
        {qint64(19), "", qint64(1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.teeth.toString().toStdString() + " " + c.type + " "
                     + c.quantity.toString().toStdString());
        Stock stock;
        stock.add(c.teeth, "48", c.type, c.quantity);
        EXPECT_EQ(!stock.isEmpty(), c.inStock);
    }
}

// 61 x 3,14 / 4,5 = 42,5644… mm per revolution. 8,4 V x 2200 gives 18480 rpm, and 18480 x 42,5644…
// x 60 / 1 000 000 ≈ 47,1955 km/h. The battery figures are 10 A x 8,4 V = 84 W; 4,0 Ah x 8,4 V =
// 33,6, times rating 25 = 840; and 10 A over 3, 7 and 10 minutes draws 10 x minutes / 60 Ah.
TEST(Estimates, StartValueFiguresToTheCharacter)
{
    using platform::plainForm;
    EXPECT_EQ(plainForm(rollOut(61, 4.5)), "42,5644444444444");
    EXPECT_EQ(plainForm(8.4 * 2200), "18480");
    EXPECT_EQ(plainForm(carSpeed(18480, 42.5644444444444)), "47,1954559999999");
    const BatteryFigures figures = batteryFigures(10, 8.4, 4.0, 25);
    EXPECT_EQ(figures.motorWatts, "84");
    EXPECT_EQ(figures.batteryWatts, "33,6  /  840");
    EXPECT_EQ(figures.drawn3Minutes, "0,5");
    EXPECT_EQ(figures.drawn7Minutes, "1,16666666666667");
    EXPECT_EQ(figures.drawn10Minutes, "1,66666666666667");
}

// Keys must match in case and in spaces. The class key that ends in a space is found only with
// that space, and a chassis key with an added space is not found.
TEST(Tables, LookupsAreExactAndValuesCopiedAsWritten)
{
    struct Case {
        const char *key;
        std::optional<QString> ratio;
    };
    const Case chassis[] = {{"Formula", "1"},        {"Yokomo BD7", "2,0"},
                            {"Capricorn Lab", "2,0"}, {"Xray Tx 38/20", "1,9"},
                            {"xray t4", std::nullopt}, {"Xray T4 ", std::nullopt}};
    for (const Case &c : chassis)
        EXPECT_EQ(ratioFor(chassisTable, c.key), c.ratio) << c.key;
    const Case classes[] = {{"RomaShock 17,5 ", "4,5"},  {"RomaShock 17,5", std::nullopt},
                            {"XRS F1", "3,0"},            {"RCeRoma Mini", "5,77"}};
    for (const Case &c : classes)
        EXPECT_EQ(ratioFor(classTable, c.key), c.ratio) << c.key;
}
