/*
 * Checks that numbers are read and written with a decimal comma and period grouping even under a
 * US English default locale. It also checks that one whole-number reading agrees with the
 * typed-field checks on signs, separators and the 64-bit limit.
 */
#include "platform/text/inputs.h"
#include "platform/text/numbers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

TEST(Numbers, DecimalCommaWhateverTheSystemLocale)
{
    // In this locale the decimal point is a period, so results that followed the default locale
    // would not match the comma forms expected below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"4,5", true, 4.5},   {"8,40", true, 8.4}, {"4,000", true, 4.0},
                          {" 61 ", true, 61},   {"1.000", true, 1000}, {"4.5", false, 0},
                          {"", false, 0},       {"abc", false, 0},     {"nan", false, 0},
                          {"inf", false, 0},    {"-inf", false, 0},    {"1e999", false, 0}};
    for (const Case &c : cases) {
        bool ok = false;
        const double value = platform::readNumber(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The value is compared only where the text is accepted; a refused text's value is left
        // unchecked.
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(platform::fourDecimalForm(1234.56789), "1.234,5679");
    EXPECT_EQ(platform::fourDecimalForm(0.96376), "0,9638");
    EXPECT_EQ(platform::plainForm(18480), "18480");
    EXPECT_EQ(platform::plainForm(0.5), "0,5");
    // Restored so that later tests in the process see the system locale; EXPECT failures are not
    // fatal, so this line is reached.
    QLocale::setDefault(QLocale::system());
}

// One reading of whole numbers serves typed quantities and stored ones: digits, a sign,
// spaces around; nothing past the range of a 64-bit integer. The input checks of typed fields
// take digits alone.
TEST(Numbers, WholeNumbersAreReadOnceForEveryUse)
{
    struct Case {
        const char *text;
        std::optional<qint64> value;
        bool typedWhole; // passes the check of a typed whole-number field
        // Digits alone, but past the range of a 64-bit integer.
        bool oversized;
    };
    const Case cases[] = {
        {"12", 12, true, false},
        {" 7 ", 7, true, false},
        {"-3", -3, false, false},
        {"+4", 4, false, false},
        {"", std::nullopt, false, false},
        {"2,5", std::nullopt, false, false},
        {"1.000", std::nullopt, false, false},
        {"9223372036854775807", 9223372036854775807, true, false},
        {"9223372036854775808", std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        // Adds the case's text to the message of every failing expectation below.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::readWholeNumber(c.text), c.value);
        EXPECT_EQ(platform::isWholeNumber(c.text), c.typedWhole);
        EXPECT_EQ(platform::isOversizedWholeNumber(c.text), c.oversized);
    }
}
