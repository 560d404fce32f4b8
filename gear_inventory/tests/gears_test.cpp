/*
 * Checks the gear model's functions to the exact character: the four row layouts (picker and list,
 * each full and filtered) and the SQL texts for inserting, updating, selecting, deleting and
 * filtering gears. Values holding apostrophes show that layouts keep them unchanged, while
 * statements double them inside quoted literals.
 */
#include "gear_inventory/model/gears.h"

#include <gtest/gtest.h>

using namespace gear_inventory;

namespace {

// Expected layouts are written with '|' in place of each tab so the columns stay readable. This
// turns them back into tabs before comparing.
QString tabs(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char('\t'));
}

} // namespace

TEST(GearItems, LayoutsToTheCharacter)
{
    // '|' stands for a tab character.
    struct Case {
        GearRow gear;
        QString fullPicker;
        QString fullList;
        QString filteredPicker;
        QString filteredList;
    };
    // The second case has an empty quantity, so each layout ends right after QTY and its spaces.
    // The third case puts apostrophes in every field, and they appear unchanged.
    const Case cases[] = {
        {{"7", "22", "0.4", "C", "3"},
         "7   -      Denti  22|         Modulo    0.4|      Tipo    C|    QTY   3",
         "7   -      Denti  22|     Modulo  0.4|Tipo  C|   QTY   3",
         "7    -    Denti   |22|      Modulo    0.4|      Tipo    C|    QTY   3",
         "7    -    Denti |22| Modulo 0.4|Tipo  C|   QTY   3"},
        {{"12", "9", "48", "P", ""},
         "12   -      Denti  9|         Modulo    48|      Tipo    P|    QTY   ",
         "12   -      Denti  9|     Modulo  48|Tipo  P|   QTY   ",
         "12    -    Denti   |9|      Modulo    48|      Tipo    P|    QTY   ",
         "12    -    Denti |9| Modulo 48|Tipo  P|   QTY   "},
        {{"3", "1'0", "6'4", "P'", "2"},
         "3   -      Denti  1'0|         Modulo    6'4|      Tipo    P'|    QTY   2",
         "3   -      Denti  1'0|     Modulo  6'4|Tipo  P'|   QTY   2",
         "3    -    Denti   |1'0|      Modulo    6'4|      Tipo    P'|    QTY   2",
         "3    -    Denti |1'0| Modulo 6'4|Tipo  P'|   QTY   2"},
    };
    for (const Case &c : cases) {
        // The gear's ID tells which case failed.
        SCOPED_TRACE(c.gear.id.toStdString());
        EXPECT_EQ(fullPickerItem(c.gear), tabs(c.fullPicker));
        EXPECT_EQ(fullListItem(c.gear), tabs(c.fullList));
        EXPECT_EQ(filteredPickerItem(c.gear), tabs(c.filteredPicker));
        EXPECT_EQ(filteredListItem(c.gear), tabs(c.filteredList));
    }
}

TEST(GearStatements, TextsToTheCharacter)
{
    using namespace statements;
    EXPECT_EQ(insertGear("22", "0.4", "C", "3"),
              "INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '0.4', 'C', '3')");
    EXPECT_EQ(updateGear("22", "0.4", "C", "3", 7),
              "UPDATE Gears SET D = '22', M = '0.4', T = 'C', QTY = '3' WHERE id = 7");
    // Each apostrophe is doubled, so O'B' becomes O''B'' and a lone ' becomes four quotes,
    // counting the enclosing pair. Leading and trailing spaces are kept.
    EXPECT_EQ(insertGear(" 1'", "O'B'", "'", "3 "),
              "INSERT INTO Gears (D, M, T, QTY) VALUES (' 1''', 'O''B''', '''', '3 ')");
    // Two apostrophes become four inside the pair, six quotes in all, while the ID stays an
    // unquoted integer.
    EXPECT_EQ(updateGear("1", "''", "P", "0", 40000),
              "UPDATE Gears SET D = '1', M = '''''', T = 'P', QTY = '0' WHERE id = 40000");
    EXPECT_EQ(selectGear(7), "SELECT * FROM Gears WHERE id = 7");
    EXPECT_EQ(deleteGear(-3), "DELETE * FROM Gears WHERE id = -3");
    EXPECT_EQ(gearsOf("0.4", "C"), "SELECT * FROM Gears where M= '0.4' AND T='C' order by d");
}
