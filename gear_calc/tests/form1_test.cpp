/*
 * Drives the calculator window through its widgets, found by object name. The tests check the
 * start values, the buttons that each enable the next, the resets that list picks cause, the
 * refusal messages in the status bar, and the stock search against a database in a temporary drive
 * folder. CalculatorWindow builds a fresh Form1 for each test. StockSearchWindow builds it on a
 * TempDrive, so that each test can seed, break or lock the Gears table there and check that the
 * window writes nothing. The expected figures match those of the model tests, read through the
 * boxes.
 */
#include "gear_calc/form1.h"
#include "gear_calc/model/stock.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::testkit::itemsOf;
using platform::testkit::pickItem;

namespace {

// Each test gets its own shown window, so no test sees the boxes or enabled buttons that another
// left behind.
class CalculatorWindow : public ::testing::Test, public platform::testkit::WindowDriver
{
protected:
    void SetUp() override
    {
        window = std::make_unique<gear_calc::Form1>();
        window->show();
    }

    const QWidget *drivenWindow() const override { return window.get(); }

    QComboBox *combo(const char *name) const { return get<QComboBox>(name); }
    // Reads a combo's current text when the name belongs to a combo, and otherwise the line edit's
    // text, so a test can name either kind of box.
    QString text(const char *name) const
    {
        if (auto *box = window->findChild<QComboBox *>(QLatin1String(name)))
            return box->currentText();
        return get<QLineEdit>(name)->text();
    }
    bool enabled(const char *button) const { return get<QPushButton>(button)->isEnabled(); }
    // Picks through the list rather than setting the text, because only a pick resets the
    // estimates. The ASSERT ends the helper when the item is missing.
    void pick(const char *name, const QString &item) const
    {
        const int row = combo(name)->findText(item);
        ASSERT_GE(row, 0) << item.toStdString();
        pickItem(combo(name), row);
    }
    QString status() const { return window->statusBar()->currentMessage(); }

    std::unique_ptr<gear_calc::Form1> window;
};

} // namespace

TEST_F(CalculatorWindow, OpensWithItsStartValues)
{
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "Trimbel V.1.2");
    const std::pair<const char *, const char *> starts[] = {
        {"Combo2", "4,5"}, {"Combo3", "1,9"},   {"Combo1", "Fine"}, {"Combo12", "RomaShock 17,5 "},
        {"Combo11", "Xray T4"}, {"Combo4", "4,5"}, {"Combo5", "61"}, {"Combo6", "8,40"},
        {"Combo7", "2200"}, {"Combo8", "10"},  {"Combo9", "4,000"}, {"Combo10", "25"}};
    for (const auto &[name, start] : starts)
        EXPECT_EQ(text(name), start) << name;
    EXPECT_EQ(get<QLabel>("Label2")->text(), "Rapporto Interno  (DTR)");
    platform::testkit::expectCaptions(
        *window, {{"Label1", "Combo2"},   {"Label2", "Combo3"},  {"Label4", "Combo1"},
                  {"Label24", "Combo12"}, {"Label22", "Combo11"}, {"Label3", "List1"},
                  {"Label5", "Text1"},    {"Label6", "Text2"},    {"Label8", "Combo4"},
                  {"Label9", "Combo5"},   {"Label7", "Text3"},    {"Label10", "Combo6"},
                  {"Label11", "Combo7"},  {"Label13", "Text5"},   {"Label12", "Text4"},
                  {"Label14", "Combo8"},  {"Label15", "Combo9"},  {"Label21", "Text10"},
                  {"Label16", "Combo10"}, {"Label17", "Text6"},   {"Label18", "Text7"},
                  {"Label19", "Text8"},   {"Label20", "Text9"}});
    EXPECT_EQ(get<QPushButton>("Command1")->text(), "Cacolo");
    for (const char *button : {"Command2", "Command3", "Command4"}) {
        EXPECT_EQ(get<QPushButton>(button)->text(), "Calcolo");
        EXPECT_FALSE(enabled(button)) << button;
    }
    EXPECT_EQ(combo("Combo4")->count(), 0);
    EXPECT_EQ(combo("Combo3")->count(), 44);
    EXPECT_EQ(combo("Combo7")->count(), 34);
    EXPECT_EQ(combo("Combo7")->findText("4400"), -1);
    EXPECT_EQ(combo("Combo8")->count(), 35);
    EXPECT_EQ(combo("Combo9")->count(), 36);
    EXPECT_EQ(itemsOf(combo("Combo12")),
              (QStringList{"RCeRoma Ferrari Stock Challenge", "RCeRoma Mini", "RCeRoma Truck",
                           "RomaShock 17,5 ", "RomaShock F1", "XRS 13,5", "XRS 17,5", "XRS F1"}));
    // The twelfth model item is the twelfth chassis table entry, because keysOf keeps the table
    // order.
    EXPECT_EQ(combo("Combo11")->itemText(11), "Formula");
    EXPECT_EQ(window->focusWidget(), get<QWidget>("Command1"));
}

// Each button enables only the next one: Command1 enables Command2, Command2 enables Command3, and
// Command3 enables Command4. With the start values (61, 8,40, 2200, 10, 4,000, 25), the figures
// are those of the Estimates test.
TEST_F(CalculatorWindow, SearchRollOutSpeedAndBatteryThroughTheButtons)
{
    click("Command1");
    EXPECT_EQ(get<QListWidget>("List1")->count(), 12);
    EXPECT_EQ(text("Text1"), "Pignone  46     Corona  109    Rapporto Finale (FDR) 4,5022");
    EXPECT_EQ(text("Text2"), "Pignone  38     Corona  90    Rapporto Finale (FDR) 4,5");
    EXPECT_EQ(text("Combo4"), "4,5");
    // Unlike fdrTexts, which follow the search order, the FDR box lists the ratios sorted as text.
    EXPECT_EQ(itemsOf(combo("Combo4")),
              (QStringList{"4,5", "4,5", "4,5022", "4,5037", "4,5057", "4,5070", "4,5125",
                           "4,5125", "4,5125", "4,5125", "4,5178", "4,5189"}));
    EXPECT_TRUE(enabled("Command2"));
    EXPECT_FALSE(enabled("Command3"));

    click("Command2");
    EXPECT_EQ(text("Text3"), "42,5644444444444");
    EXPECT_TRUE(enabled("Command3"));
    EXPECT_FALSE(enabled("Command4"));

    click("Command3");
    EXPECT_EQ(text("Text4"), "18480");
    EXPECT_EQ(text("Text5"), "47,1954559999999");
    EXPECT_TRUE(enabled("Command4"));

    click("Command4");
    EXPECT_EQ(text("Text10"), "84");
    EXPECT_EQ(text("Text6"), "33,6  /  840");
    EXPECT_EQ(text("Text7"), "0,5");
    EXPECT_EQ(text("Text8"), "1,16666666666667");
    EXPECT_EQ(text("Text9"), "1,66666666666667");

    // A new search empties only the roll-out.
    click("Command1");
    EXPECT_EQ(text("Text3"), "");
    EXPECT_EQ(text("Text4"), "18480");
    // The speed and the battery button survive the new search; only the FDR chain's first step is
    // undone.
    EXPECT_TRUE(enabled("Command4"));
}

TEST_F(CalculatorWindow, PicksOfARatioResetTheEstimates)
{
    click("Command1");
    click("Command2");
    click("Command3");
    const QStringList rows = itemsOf(get<QListWidget>("List1"));
    // Picking a required ratio empties the FDR box but keeps its 12 items. It also empties the
    // later results and disables Command2 to Command4. The list, the best and the model box stay.
    pick("Combo2", "5");
    EXPECT_EQ(text("Combo4"), "");
    EXPECT_EQ(combo("Combo4")->count(), 12);
    for (const char *box : {"Text3", "Text4", "Text5", "Text6", "Text10"})
        EXPECT_EQ(text(box), "") << box;
    for (const char *button : {"Command2", "Command3", "Command4"})
        EXPECT_FALSE(enabled(button)) << button;
    EXPECT_EQ(itemsOf(get<QListWidget>("List1")), rows);
    EXPECT_FALSE(text("Text1").isEmpty());
    EXPECT_EQ(text("Combo11"), "Xray T4");

    // A pick of the DTR empties the model box.
    pick("Combo3", "2,6");
    EXPECT_EQ(text("Combo11"), "");

    // Typing a ratio and leaving the box is not a pick: nothing is reset.
    click("Command1");
    combo("Combo2")->setFocus();
    combo("Combo2")->lineEdit()->selectAll();
    QTest::keyClicks(combo("Combo2"), "4");
    QTest::keyClick(combo("Combo2"), Qt::Key_Return);
    get<QWidget>("Command1")->setFocus();
    EXPECT_TRUE(enabled("Command2"));
}

TEST_F(CalculatorWindow, LookupsWriteTheRatioWithoutAReset)
{
    click("Command1");
    // Setting the edit text is not a pick; the model pick below overwrites it.
    combo("Combo3")->setEditText("1,75");
    pick("Combo11", "Tamiya TRF 415");
    EXPECT_EQ(text("Combo3"), "2,25");
    pick("Combo11", "Yokomo BD7");
    EXPECT_EQ(text("Combo3"), "2,0");
    pick("Combo12", "XRS F1");
    EXPECT_EQ(text("Combo2"), "3,0");
    EXPECT_TRUE(enabled("Command2"));
    EXPECT_EQ(get<QListWidget>("List1")->count(), 12);
    // A lookup only writes its ratio, so the list, the FDR box and the enabled Command2 survive
    // it.
    EXPECT_EQ(text("Combo4"), "4,5");
}

TEST_F(CalculatorWindow, RefusedNumbersAreNamedAndTheWindowGoesOn)
{
    struct Case {
        const char *box;
        QString typed;
        const char *button;
        QString message;
    };
    // The messages name the box by its label's text. A decimal point is refused, since numbers
    // take a comma. "nan", "inf" and the overflowing "1e999" are all refused as not a number. An
    // FDR of zero is refused on its own, since the roll-out divides by it.
    const Case cases[] = {
        {"Combo2", "", "Command1", "FDR Richiesto: manca il valore"},
        {"Combo2", "nan", "Command1", "FDR Richiesto: \"nan\" non è un numero (esempio: 4,5)"},
        {"Combo3", "4.5", "Command1",
         "Rapporto Interno  (DTR): \"4.5\" non è un numero (esempio: 4,5)"},
        {"Combo4", "0", "Command2", "FDR: il rapporto non può essere zero"},
        {"Combo5", "abc", "Command2", "Diametro Ruota: \"abc\" non è un numero (esempio: 4,5)"},
        {"Text3", "", "Command3", "Roll Out: manca il valore"},
        {"Combo9", "x", "Command4", "A Batteria: \"x\" non è un numero (esempio: 4,5)"},
        {"Combo7", "inf", "Command3", "KV Motore: \"inf\" non è un numero (esempio: 4,5)"},
        {"Combo8", "1e999", "Command4",
         "Assorbimento Motore A/h: \"1e999\" non è un numero (esempio: 4,5)"},
    };
    // Running the chain once enables Command2 to Command4, so each case's button can be clicked.
    click("Command1");
    click("Command2");
    click("Command3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        QWidget *box = get<QWidget>(c.box);
        auto *edit = qobject_cast<QLineEdit *>(box);
        // A combo's typed text lives in its line edit, so the test writes there.
        if (!edit)
            edit = static_cast<QComboBox *>(box)->lineEdit();
        const QString before = edit->text();
        edit->setText(c.typed);
        click(c.button);
        EXPECT_EQ(status(), c.message);
        // A refusal moves focus to the box at fault, or to the line edit inside it.
        EXPECT_TRUE(window->focusWidget() == box || window->focusWidget() == edit);
        edit->setText(before);
        click(c.button);
        // Restoring the old text and running again clears the message, so each case starts with an
        // empty status.
        EXPECT_EQ(status(), "") << status().toStdString();
    }
}

TEST_F(CalculatorWindow, ARefusalIsClearedByTheNextOperation)
{
    // A pick runs an operation too: once the box is corrected, the refusal goes.
    combo("Combo3")->setEditText("x");
    click("Command1");
    EXPECT_FALSE(status().isEmpty());
    pick("Combo3", "2,6");
    EXPECT_EQ(status(), "");
    // The list stays as the failed search left it: the pick clears the message but does not
    // search.
    EXPECT_EQ(get<QListWidget>("List1")->count(), 0);
}

TEST_F(CalculatorWindow, WrittenTextsShowFromTheirStart)
{
    // Long numbers must show their first digits, not their last.
    combo("Combo6")->setEditText("8,41234567");
    click("Command1");
    click("Command2");
    click("Command3");
    click("Command4");
    for (const char *name : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7",
                             "Text8", "Text9", "Text10"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(text(name).isEmpty());
        EXPECT_EQ(get<QLineEdit>(name)->cursorPosition(), 0);
    }
    // The lookups write Combo2 and Combo3, whose cursors must also start at 0.
    pick("Combo11", "Xray T4");
    pick("Combo12", "RomaShock 17,5 ");
    for (const char *name : {"Combo2", "Combo3", "Combo4"})
        EXPECT_EQ(combo(name)->lineEdit()->cursorPosition(), 0) << name;
}

namespace {

// Trimbel on a drive folder of its own, where a test puts (or leaves out) Rodavo's database.
class StockSearchWindow : public CalculatorWindow
{
protected:
    void SetUp() override
    {
        // The window reads its stock from the temporary drive folder, not from a shared one.
        window = std::make_unique<gear_calc::Form1>(drive.path());
        window->show();
    }
    void searchStock(bool checked) const
    {
        // The checkbox decides whether the next Command1 reads the stock.
        get<QCheckBox>("Check1")->setChecked(checked);
        click("Command1");
    }
    // Every file and folder under the drive folder, files with their content and time of
    // change. SQLite's shared-memory index and log beside a database in WAL mode are left out:
    // any reader of such a database makes them, and they hold no data of their own.
    QStringList driveContents() const
    {
        QStringList contents;
        // Hidden entries are listed too, so a file that the search creates cannot escape the
        // comparison.
        QDirIterator files(drive.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            if (file.isDir()) {
                contents << file.filePath();
            } else if (!file.fileName().endsWith("-shm") && !file.fileName().endsWith("-wal")) {
                QFile data(file.filePath());
                EXPECT_TRUE(data.open(QIODevice::ReadOnly));
                // The content and a time of change with milliseconds both enter each entry, so any
                // write or touch changes the snapshot.
                contents << file.filePath() + " " + data.readAll().toBase64() + " "
                                + file.lastModified().toString(Qt::ISODateWithMs);
            }
        }
        // Sorting makes the snapshot independent of the order in which the iterator walks the
        // folder.
        contents.sort();
        return contents;
    }

    platform::testkit::TempDrive drive;
};

// Module 48 holds three pinions and three spurs. Module 64 holds 19/45 and spur 90, but its pinion
// 38 has zero pieces, so 38/90 is not built there.
const char *const seededStock =
    "INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 2), (38, '48', 'P', 1), "
    "(46, '48', 'P', 1), (45, '48', 'C', 1), (90, '48', 'C', 1), (109, '48', 'C', 4), "
    "(19, '64', 'P', 1), (45, '64', 'C', 1), (38, '64', 'P', 0), (90, '64', 'C', 2)";

} // namespace

TEST_F(StockSearchWindow, CheckedTheSearchListsThePairingsOfTheStockWithTheirModule)
{
    EXPECT_FALSE(get<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(get<QCheckBox>("Check1")->text(), "Solo ingranaggi a magazzino");
    drive.exec(seededStock);

    searchStock(true);
    EXPECT_EQ(status(), "");
    const QStringList rows = itemsOf(get<QListWidget>("List1"));
    ASSERT_EQ(rows.size(), 4);
    // Rows follow the pinion order, and within 19/45 the module order "48" then "64".
    EXPECT_TRUE(rows.at(0).startsWith("Pignone     19     Corona     45\t"));
    EXPECT_TRUE(rows.at(0).endsWith("   Modulo 48"));
    EXPECT_TRUE(rows.at(1).endsWith("   Modulo 64"));
    EXPECT_TRUE(rows.at(2).startsWith("Pignone     38     Corona     90\t"));
    EXPECT_EQ(text("Text1"),
              "Pignone  46     Corona  109    Rapporto Finale (FDR) 4,5022   Modulo 48");
    EXPECT_EQ(text("Text2"), "Pignone  38     Corona  90    Rapporto Finale (FDR) 4,5   Modulo 48");
    EXPECT_EQ(text("Combo4"), "4,5");
    EXPECT_EQ(itemsOf(combo("Combo4")), (QStringList{"4,5", "4,5", "4,5", "4,5022"}));

    // Unchecked, the same window searches every pairing again, as it always did.
    searchStock(false);
    EXPECT_EQ(get<QListWidget>("List1")->count(), 12);
    EXPECT_EQ(text("Text2"), "Pignone  38     Corona  90    Rapporto Finale (FDR) 4,5");
    EXPECT_EQ(status(), "");

    // A ratio that no pairing of the stock reaches says so; the next search clears it.
    combo("Combo2")->setEditText("2,5");
    searchStock(true);
    EXPECT_EQ(get<QListWidget>("List1")->count(), 0);
    EXPECT_EQ(status(), gear_calc::noStockPairing);
    combo("Combo2")->setEditText("4,5");
    searchStock(true);
    EXPECT_EQ(get<QListWidget>("List1")->count(), 4);
    EXPECT_EQ(status(), "");
}

TEST_F(StockSearchWindow, RowsWithTheirModuleShowWholeWithoutScrolling)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "under Wine the tests' offscreen platform has no Windows dialog font (its "
                    "fallback draws the rows twice as wide)";
#endif
    drive.exec(seededStock);
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '0.6', 'P', 1), "
               "(45, '0.6', 'C', 1), (19, '0.4', 'P', 1), (45, '0.4', 'C', 1)");
    searchStock(true);
    auto *list = get<QListWidget>("List1");
    ASSERT_EQ(list->count(), 6);
    // Processing the events lets the list lay out its rows before the scroll bar range is read.
    QApplication::processEvents();
    // A maximum of 0 means that the widest row fits without horizontal scrolling.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_LE(list->sizeHintForIndex(list->model()->index(row, 0)).width(),
                  list->viewport()->width())
            << list->item(row)->text().toStdString();
    }
}

TEST_F(StockSearchWindow, WithoutAStockTheListStaysEmptyAndNothingIsCreatedOrWritten)
{
    SKIP_ON_SERVER();
    const QString path = drive.nativeDatabasePath();
    struct Case {
        const char *what;
        std::function<void()> prepare;
        QString status;
    };
    // All cases share one drive and run in order, so each prepare step acts on what the previous
    // case left behind.
    const Case cases[] = {
        {"no database", [] {},
         "Magazzino non letto: file non trovato " + path},
        {"no gear with a quantity", [&] { drive.exec("INSERT INTO Gears (D, M, T, QTY) "
                                                     "VALUES (19, '48', 'P', 0)"); },
         "Nessun ingranaggio a magazzino in " + path},
        {"no Gears table", [&] { drive.exec("DROP TABLE Gears"); },
         "Magazzino non letto: nessuna tabella Gears in " + path},
        {"not a database", [&] {
             QFile file(drive.databasePath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, 'x'));
         },
         "Magazzino non letto: il file non è un database: " + path},
        // Read from the team's server, which does not answer: never called an empty stock.
        {"a server that does not answer",
         [&] { platform::chooseSuiteServer(drive.path(), "host=127.0.0.1 port=1 dbname=tkx"); },
         "Magazzino non letto: il server del database non risponde: tkx su 127.0.0.1:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // The snapshot is taken after prepare, so only the search itself is checked for changes.
        const QStringList before = driveContents();
        searchStock(true);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(get<QListWidget>("List1")->count(), 0);
        EXPECT_EQ(text("Text1"), "");
        // The snapshots are joined into one string, so a failure prints both listings in full.
        EXPECT_EQ(driveContents().join("\n").toStdString(), before.join("\n").toStdString());
        // The window goes on: the next search without the box lists every pairing.
        searchStock(false);
        EXPECT_EQ(status(), "");
        EXPECT_EQ(get<QListWidget>("List1")->count(), 12);
    }
}

TEST_F(StockSearchWindow, ASaveInProgressNeitherBlocksNorIsBlocked)
{
    drive.exec(seededStock);
    // Rodavo in the middle of a save: its transaction holds the write lock.
    platform::Connection rodavo = platform::openSuiteDatabase(drive.path(), 0);
    // BEGIN IMMEDIATE takes the write lock before the inserts, as a save in progress would.
    rodavo.execute("BEGIN IMMEDIATE");
    rodavo.execute("INSERT INTO Gears (D, M, T, QTY) VALUES (16, '48', 'P', 1)");
    rodavo.execute("INSERT INTO Gears (D, M, T, QTY) VALUES (38, '48', 'C', 1)");

    // Trimbel reads what was saved before; with no busy wait on Rodavo's side, a lock that
    // Trimbel kept would make the commit fail.
    searchStock(true);
    EXPECT_EQ(status(), "");
    // Only the 4 committed pairings are seen; the two uncommitted gears stay invisible to the
    // read.
    EXPECT_EQ(get<QListWidget>("List1")->count(), 4);
    // The commit succeeds only if the search left no lock behind on the database.
    EXPECT_NO_THROW(rodavo.execute("COMMIT"));

    searchStock(true);
    // 38 / 16 x 1,9 = 4,5125 lies in the Fine band, so the committed pinion 16 and spur 38 add one
    // row in module 48.
    EXPECT_EQ(get<QListWidget>("List1")->count(), 5); // 16/38 now built as well
}
