/*
 * Tests for the rule that picks gears to reorder and for how the window shows that rule.
 * piecesToOrder is checked on its own first; toOrderText and toOrderRecords then turn a list of
 * GearToOrder into the text and CSV forms. The MinimumWindow fixture seeds a temporary database,
 * opens Form1 on it and reads the marks back from the list and the picker. Later tests change
 * stock or minimums through the menu, a stubbed dialog or direct SQL, then check the marks, the
 * stored Min and the "Da ordinare" window.
 */
#include "gear_inventory/form1.h"
#include "gear_inventory/model/gears.h"
#include "gear_inventory/model/toorder.h"
#include "platform/exchange/csv.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"
#include "platform/ui/fields.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/rowdelegate.h"
#include "platform/ui/serverdialog.h"
#include "platform/ui/datamenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace gear_inventory;
using platform::testkit::fileContents;
using platform::testkit::itemsOf;
using platform::testkit::TempDrive;

TEST(Minimums, AGearIsToOrderAtOrBelowItsMinimum)
{
    // Each case pairs QTY and minimum text with the expected pieces; nullopt means nothing to
    // order.
    struct Case {
        const char *what;
        QString qty;
        QString minimum;
        std::optional<qint64> pieces;
    };
    // Traced from the cases, the result is minimum minus stock when stock is lower, e.g. 1 and 4
    // give 3. Equal values give nothing. An empty QTY counts as 0, while an empty or zero minimum
    // gives nothing. Spaces are trimmed, and non-whole text on either side gives nothing. The last
    // case's difference is past qint64, so it is expected to clamp to the largest value.
    const Case cases[] = {
        {"below", "1", "4", 3},
        {"one below", "4", "5", 1},
        {"at: the stock to keep is there", "5", "5", std::nullopt},
        {"above", "5", "2", std::nullopt},
        {"no minimum", "0", "", std::nullopt},
        {"no QTY: none in stock", "", "3", 3},
        {"no QTY with a minimum of 0", "", "0", std::nullopt},
        {"out of stock with a minimum of 0", "0", "0", std::nullopt},
        {"spaces around", " 1 ", " 3 ", 2},
        {"a QTY that is not a whole number", "2,5", "4", std::nullopt},
        {"a minimum that is not a whole number", "1", "tre", std::nullopt},
        {"a negative stock from another program", "-2", "1", 3},
        {"a difference beyond the range", "-9223372036854775807", "9223372036854775807",
         9223372036854775807LL},
    };
    // The streamed `what` names the failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(piecesToOrder(c.qty, c.minimum), c.pieces) << c.what;
}

TEST(Minimums, TheListToOrderAsTextAndAsCsvRecords)
{
    // Each entry is the gear's ID, D, M, T and QTY, then the minimum text and the pieces to order.
    const QList<GearToOrder> gears = {{{"13", "35", "64", "P", "0"}, "1", 1},
                                      {{"2", "90", "48", "C", ""}, "3", 3},
                                      {{"9", "20", "48", "X", "1"}, "2", 1}};
    // The text puts the type word (P Pignone, C Corona, any other "Tipo X") before module and
    // teeth. It uses "pezzo" for one piece and "pezzi" otherwise, and shows an empty QTY as 0 in
    // stock.
    EXPECT_EQ(toOrderText(gears),
              "Pignone modulo 64, 35 denti: 1 pezzo (a magazzino 0, minimo 1)\n"
              "Corona modulo 48, 90 denti: 3 pezzi (a magazzino 0, minimo 3)\n"
              "Tipo X modulo 48, 20 denti: 1 pezzo (a magazzino 1, minimo 2)\n");
    // An empty list still yields one line, so the window never shows blank text.
    EXPECT_EQ(toOrderText({}), "Nessun ingranaggio è sotto la scorta minima.\n");
    // The CSV columns follow ID, T, M, D rather than the struct's order, and an empty QTY stays
    // empty here, unlike in the text.
    EXPECT_EQ(toOrderRecords(gears).mid(0, 3),
              (QList<QStringList>{{"ID", "T", "M", "D", "QTY", "Min", "Da ordinare"},
                                  {"13", "P", "64", "35", "0", "1", "1"},
                                  {"2", "C", "48", "90", "", "3", "3"}}));
}

namespace {

// Rodavo on a stock where gears 2 and 4 are below their minimum and 3 above it.
class MinimumWindow : public ::testing::Test, public platform::testkit::WindowDriver
{
protected:
    // Seeded so that gear 1 has no minimum, gear 2 (1 against 2) and gear 4 (NULL against 1) are
    // to order, and gear 3 (5 against 2) is not.
    void SetUp() override
    {
        // Explicit IDs let the tests name rows by ID; gear 4 is module 64, so a module 48 FIND
        // leaves it out.
        drive.exec("INSERT INTO Gears (ID, D, M, T, QTY, Min) VALUES "
                   "(1, 22, '48', 'C', 3, NULL), (2, 19, '48', 'P', 1, 2), "
                   "(3, 90, '48', 'C', 5, 2), (4, 35, '64', 'P', NULL, 1)");
        window = std::make_unique<Form1>(drive.path());
        window->show();
    }
    const QWidget *drivenWindow() const override { return window.get(); }
    QListWidget *list() const { return get<QListWidget>("List1"); }
    platform::PickComboBox *picker() const { return get<platform::PickComboBox>("Combo1"); }
    // The IDs of the rows marked in the list, after checking that the picker marks the same.
    QStringList markedIds() const
    {
        QStringList ids;
        for (int row = 0; row < list()->count(); ++row) {
            // The list stores the mark as data under attentionRole, and the picker is checked for
            // the same mark row by row.
            const bool marked = list()->item(row)->data(platform::attentionRole).toBool();
            EXPECT_EQ(picker()->isRowMarked(row), marked);
            // A row's text begins with the ID followed by a space, so the first section is the ID.
            if (marked)
                ids << list()->item(row)->text().section(' ', 0, 0);
        }
        return ids;
    }
    void trigger(const char *action) const
    {
        // Menu actions are found by object name among the list's children; a missing name would
        // dereference null.
        list()->findChild<QAction *>(QLatin1String(action))->trigger();
    }
    void selectRowOf(const QString &id) const
    {
        // Only the current row is set, matching the right-click behaviour the menu acts on.
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->text().section(' ', 0, 0) == id)
                list()->setCurrentRow(row);
        }
    }

    TempDrive drive;
    std::unique_ptr<Form1> window;
};

} // namespace

TEST_F(MinimumWindow, EveryListThatRodavoFillsMarksTheGearsToOrder)
{
    // The start-up list is marked as well, not only lists filled by a button.
    EXPECT_EQ(markedIds(), (QStringList{"2", "4"})); // start-up
    get<QPushButton>("Command1")->click();           // LOAD ALL
    EXPECT_EQ(markedIds(), (QStringList{"2", "4"}));
    // Option2 and Option5 select pinions of module 48, so only gear 2 of the two marked gears
    // remains.
    get<QRadioButton>("Option2")->setChecked(true); // FIND: pinions of module 48
    get<QRadioButton>("Option5")->setChecked(true);
    get<QPushButton>("Command6")->click();
    EXPECT_EQ(markedIds(), QStringList{"2"});

    // A SAVE that restocks gear 2 to its minimum lists its kind again, unmarked.
    platform::testkit::pickItem(picker(), 0);
    // Raising gear 2's QTY from 1 to 2 makes it equal to its minimum of 2, which is no longer to
    // order.
    platform::setFieldText(get<QWidget>("Text4"), "2");
    get<QPushButton>("Command2")->click();
    // The refresh after SAVE lists only pinions of module 48, which is gear 2 alone.
    EXPECT_EQ(list()->count(), 1);
    EXPECT_EQ(markedIds(), QStringList{});

    // A marked row is drawn in the warning colour, its text unchanged.
    get<QPushButton>("Command1")->click();
    // Clearing the selection and current row keeps the selection highlight from covering the
    // warning colour.
    list()->clearSelection();
    list()->setCurrentRow(-1);
    // Lets the list repaint before the viewport is grabbed.
    QApplication::processEvents();
    const QImage image = list()->viewport()->grab().toImage();
    const QColor warning = platform::warningColour(list()->palette());
    const auto rowHasWarningPixels = [&](int row) {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            // The x range is bounded by the image width, because a row's rect can reach past the
            // grabbed viewport.
            for (int x = rect.left(); x < std::min(rect.right(), image.width()); ++x) {
                if (image.pixelColor(x, y) == warning)
                    return true;
            }
        }
        return false;
    };
    for (int row = 0; row < list()->count(); ++row) {
        const bool marked = list()->item(row)->data(platform::attentionRole).toBool();
        // Each row must show warning pixels exactly when it is marked.
        EXPECT_EQ(rowHasWarningPixels(row), marked) << list()->item(row)->text().toStdString();
    }
}

// The lists that read every column judge each row as it comes; start-up and LOAD ALL ask the
// database for the gears to mark. Both give the rule's answer for any stored values.
TEST(MinimumMarks, EveryWayOfListingMarksTheGearsTheRuleNames)
{
    // Values are SQL literals, so some are text, some numbers and some NULL, to cover the ways
    // stored values differ from typed ones.
    const char *const stored[][2] = {
        {"1", "4"},     {"2", "2"},   {"5", "2"},    {"NULL", "3"},   {"0", "0"},
        {"'2,5'", "4"}, {"1", "'tre'"}, {"-2", "1"}, {"''", "2"},     {"' 3 '", "3"},
        {"3", "' 3 '"}, {"2.0", "2"}, {"7", "NULL"}, {"'12'", "'12'"}, {"4", "5"},
        {"'1'", "3"}};
    TempDrive drive;
    for (const auto &[qty, minimum] : stored) {
        drive.exec(QString("INSERT INTO Gears (D, M, T, QTY, Min) VALUES (19, '48', 'P', %1, %2)")
                       .arg(qty, minimum));
    }
    QStringList expected;
    // drive.rows reports NULL as "<null>", which is mapped back to empty text before the rule is
    // applied.
    for (const QStringList &gear : drive.rows("SELECT ID, QTY, Min FROM Gears ORDER BY ID")) {
        const auto text = [](const QString &value) { return value == "<null>" ? "" : value; };
        if (piecesToOrder(text(gear.at(1)), text(gear.at(2))))
            expected << gear.at(0);
    }
    // Guards against a seed that would make the comparison trivial.
    ASSERT_GE(expected.size(), 5);
    Form1 window(drive.path());
    auto *list = window.findChild<QListWidget *>("List1");
    const auto marked = [&] {
        QStringList ids;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(platform::attentionRole).toBool())
                ids << list->item(row)->text().section(' ', 0, 0);
        }
        ids.sort();
        return ids;
    };
    expected.sort();
    // The start-up list is checked against the rule's answer.
    EXPECT_EQ(marked(), expected); // start-up
    window.findChild<QRadioButton *>("Option2")->setChecked(true);
    window.findChild<QRadioButton *>("Option5")->setChecked(true);
    window.findChild<QPushButton *>("Command6")->click(); // FIND
    // All rows are pinions of module 48, so FIND must list every stored row, whatever its values.
    EXPECT_EQ(list->count(), int(std::size(stored)));
    EXPECT_EQ(marked(), expected);
}

TEST_F(MinimumWindow, TheMenuSetsAndRemovesAGearsMinimum)
{
    QStringList asked;
    std::optional<QString> answer;
    // The stub records each label it is shown and returns the current `answer`; nullopt acts as a
    // cancel.
    const platform::WholeNumberAnswer dialog([&](const QString &label) {
        asked << label;
        return answer;
    });

    // Without a row, nothing is asked.
    list()->setCurrentRow(-1);
    // With no current row, the dialog is never shown and the status asks for a pick.
    trigger("ScortaMinima");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(status(), messages::pickAnItem);

    // A right click on a row makes it the row whose gear the menu acts on.
    for (int row = 0; row < list()->count(); ++row) {
        if (list()->item(row)->text().startsWith("3 ")) {
            const QRect rect = list()->visualRect(list()->model()->index(row, 0));
            // Press and release go to the viewport at the row's centre, as a real right click
            // would.
            QTest::mousePress(list()->viewport(), Qt::RightButton, {}, rect.center());
            QTest::mouseRelease(list()->viewport(), Qt::RightButton, {}, rect.center());
        }
    }
    answer = "7";
    trigger("ScortaMinima");
    EXPECT_EQ(asked,
              QStringList{"Corona modulo 48, 90 denti\nScorta minima (vuoto per nessuna):"});
    EXPECT_EQ(drive.rows("SELECT Min FROM Gears WHERE ID = 3"), QList<QStringList>{{"7"}});
    EXPECT_EQ(status(), "Scorta minima 7: Corona modulo 48, 90 denti");
    // Gear 3's stock of 5 is now under its minimum of 7, so it joins the marks.
    EXPECT_EQ(markedIds(), (QStringList{"2", "3", "4"}));

    // Refused as SAVE refuses a quantity; a cancel changes nothing.
    for (const QString &refused : {QString("7a"), QString("-1"), QString("1,5"),
                                   QString("99999999999999999999")}) {
        // Letters, negatives, decimals and values past the integer range are each refused, and
        // focus goes back to the list.
        answer = refused;
        trigger("ScortaMinima");
        EXPECT_EQ(status(), messages::minimumInvalid) << refused.toStdString();
        EXPECT_EQ(window->focusWidget(), list());
    }
    answer = std::nullopt;
    trigger("ScortaMinima");
    EXPECT_EQ(drive.rows("SELECT Min FROM Gears WHERE ID = 3"), QList<QStringList>{{"7"}});

    // Blank text (spaces only) removes the minimum and stores NULL.
    answer = " ";
    trigger("ScortaMinima");
    EXPECT_EQ(drive.rows("SELECT Min FROM Gears WHERE ID = 3"), QList<QStringList>{{"<null>"}});
    EXPECT_EQ(status(), "Scorta minima tolta: Corona modulo 48, 90 denti");
    EXPECT_EQ(markedIds(), (QStringList{"2", "4"}));

    // A gear that another program deleted meanwhile.
    drive.exec("DELETE FROM Gears WHERE ID = 2");
    // The row still shows in the list, so the action reaches a gear the database no longer holds.
    selectRowOf("2");
    answer = "1";
    trigger("ScortaMinima");
    EXPECT_EQ(status(), messages::gearVanished);
}

// Two connections, one minimum: one that another computer changed while the dialog stood open
// is not written over, and the refusal says what it is now.
TEST_F(MinimumWindow, AMinimumChangedWhileTheDialogStoodOpenIsNotWrittenOver)
{
    // The callback changes Min from outside while the dialog is answering, which simulates another
    // computer.
    const platform::WholeNumberAnswer dialog([&](const QString &) {
        drive.exec("UPDATE Gears SET Min = 6 WHERE ID = 3");
        return std::optional<QString>("7");
    });
    selectRowOf("3");
    trigger("ScortaMinima");
    EXPECT_EQ(status(), "Scorta minima non salvata: un altro computer l'ha cambiata mentre il "
                        "dialogo era aperto, ora è 6: Corona modulo 48, 90 denti");
    // The stored 6 survives; the answer 7 was not written.
    EXPECT_EQ(drive.rows("SELECT Min FROM Gears WHERE ID = 3"), QList<QStringList>{{"6"}});
}

TEST_F(MinimumWindow, TheGearsToOrderAreShownCopiedAndSavedAsCsv)
{
    // The action opens a child window named "DaOrdinare".
    trigger("DaOrdinare");
    auto *toOrder = window->findChild<QWidget *>("DaOrdinare");
    ASSERT_NE(toOrder, nullptr);
    EXPECT_TRUE(toOrder->isVisible());
    // On the server the title names its database, as the main window's does.
    EXPECT_EQ(toOrder->windowTitle(), platform::titleWithDatabase("Da ordinare", drive.path()));
    // Only gears 2 and 4 qualify, each short by one piece.
    const QString expected = "Pignone modulo 48, 19 denti: 1 pezzo (a magazzino 1, minimo 2)\n"
                             "Pignone modulo 64, 35 denti: 1 pezzo (a magazzino 0, minimo 1)\n";
    EXPECT_EQ(toOrder->findChild<QPlainTextEdit *>("Testo")->toPlainText(), expected);

    toOrder->findChild<QPushButton *>("Copia")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    const QString csv = drive.path() + "/da-ordinare.csv";
    const platform::SaveFileAnswer dialog([&](const QString &) { return csv; });
    toOrder->findChild<QPushButton *>("SalvaCsv")->click();
    EXPECT_EQ(toOrder->findChild<QLabel *>("Stato")->text(),
              "Salvato l'elenco di 2 ingranaggi in " + QDir::toNativeSeparators(csv));
    // The CSV has a header row and rows of ID, T, M, D, QTY, Min and pieces, with CRLF line ends.
    // Gear 4's empty QTY stays empty.
    EXPECT_EQ(fileContents(csv), "\xEF\xBB\xBFID,T,M,D,QTY,Min,Da ordinare\r\n"
                                 "2,P,48,19,1,2,1\r\n4,P,64,35,,1,1\r\n");

    // Open, it follows what the lists show; opened again, it is the same window.
    drive.exec("UPDATE Gears SET Min = 3 WHERE ID = 4");
    get<QPushButton>("Command1")->click();
    EXPECT_EQ(toOrder->findChild<QPlainTextEdit *>("Testo")->toPlainText(),
              "Pignone modulo 48, 19 denti: 1 pezzo (a magazzino 1, minimo 2)\n"
              "Pignone modulo 64, 35 denti: 3 pezzi (a magazzino 0, minimo 3)\n");
    // With every QTY at 9, no gear is at or under its minimum.
    drive.exec("UPDATE Gears SET QTY = 9");
    trigger("DaOrdinare");
    // Triggering again reuses the existing window instead of creating a second one.
    EXPECT_EQ(window->findChildren<QWidget *>("DaOrdinare").size(), 1);
    EXPECT_EQ(toOrder->findChild<QPlainTextEdit *>("Testo")->toPlainText(),
              toOrderText({}));
    // With nothing to order, saving a CSV is disabled.
    EXPECT_FALSE(toOrder->findChild<QPushButton *>("SalvaCsv")->isEnabled());
}
