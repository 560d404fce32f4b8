/*
 * Checks the texts the pack model builds. One test seeds two Lipo rows and reads them back through
 * both the start-up and the reload query, comparing every row's picker item and list item
 * character for character. The other test checks the insert, update, select and delete statements
 * built from a list of twelve values.
 */
#include "pack_register/model/packs.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/testkit/tempdrive.h"

#include <gtest/gtest.h>

using namespace pack_register;
using platform::testkit::TempDrive;

namespace {

// The picker and list items of every row of a listing, as "picker|list".
QStringList itemsOfListing(const TempDrive &drive, const QString &query)
{
    platform::Connection connection = platform::openSuiteDatabase(drive.path());
    platform::Recordset row;
    row.open(query, connection);
    QStringList items;
    for (; !row.eof(); row.moveNext())
        items << pickerItem(currentPack(row)) + "|" + listItem(currentPack(row));
    return items;
}

} // namespace

TEST(PackItems, ToTheCharacterFromBothListings)
{
    TempDrive drive;
    // The first row fills every column, and its TS value carries an apostrophe written as a
    // doubled quote. The second row leaves TS and P NULL, and its expected items show them as
    // nothing after their labels.
    drive.exec("INSERT INTO Lipo (M, A, C, GR, H, D, Data, mH, NS, TS, P, F) VALUES "
               "('Orion', '5000', '90C', '312', 'HC', 'd', 'x', 'x', 'x', '8''30', '7', 'f')");
    drive.exec("INSERT INTO Lipo (M, A, C, GR, H, TS, P) VALUES "
               "('Zeta', '4600', '60C', '298', 'ST', NULL, NULL)");
    // The picker and list texts of a row carry the same values and differ only in the padding
    // before each label.
    const QStringList expected = {
        "1   -      Modello  Orion\t     Pacco N°  7\t     Capacità  5000\t      Scarica  90C"
        "\t      Peso  312\t      Package  HC\t      Tempo Sc.  8'30"
        "|1   -      Modello  Orion\t   Pacco N°  7\t   Capacità  5000\t    Scarica  90C"
        "\t   Peso  312\tPackage  HC\tTempo Sc.  8'30",
        "2   -      Modello  Zeta\t     Pacco N°  \t     Capacità  4600\t      Scarica  60C"
        "\t      Peso  298\t      Package  ST\t      Tempo Sc.  "
        "|2   -      Modello  Zeta\t   Pacco N°  \t   Capacità  4600\t    Scarica  60C"
        "\t   Peso  298\tPackage  ST\tTempo Sc.  ",
    };
    EXPECT_EQ(itemsOfListing(drive, statements::startUp), expected);
    // Both listings must produce identical items for the same rows.
    EXPECT_EQ(itemsOfListing(drive, statements::reload), expected);
}

TEST(PackStatements, TextsToTheCharacter)
{
    // The values include apostrophes ("O'Brien", "8'30") and a leading space (" 1"). The expected
    // texts double each apostrophe and keep the space.
    const QStringList values = {"O'Brien", "5000", "90C", "312", "HC", "139x47x25",
                                "-",       "4",    "12",  "8'30", " 1", "-"};
    EXPECT_EQ(statements::insertPack(values),
              "INSERT INTO Lipo (M, A, C, GR, H, D,Data, mh, NS, TS,P, F) VALUES ('O''Brien', "
              "'5000', '90C', '312', 'HC', '139x47x25', '-', '4', '12', '8''30', ' 1', '-')");
    // The id goes in unquoted, after every one of the twelve columns has been set.
    EXPECT_EQ(statements::updatePack(values, 40000),
              "UPDATE Lipo SET M = 'O''Brien', A = '5000', C = '90C', GR = '312', H = 'HC', "
              "D = '139x47x25', DATA = '-', mh = '4', NS = '12', TS = '8''30', P = ' 1', "
              "F = '-' WHERE id = 40000");
    EXPECT_EQ(statements::selectPack(7), "SELECT * FROM Lipo WHERE id = 7");
    EXPECT_EQ(statements::deletePack(7), "DELETE * FROM Lipo WHERE id = 7");
}
