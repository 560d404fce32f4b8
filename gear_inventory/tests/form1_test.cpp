/*
 * Builds the gear window on a fresh temporary drive in each test and checks what it shows from the
 * start. The checks cover captions, group titles, combo items, the two separate option groups and
 * the tab order. Others cover the rows listed from a seeded Gears table, the status label after an
 * empty table or an unreadable database file, and whether a row of large values fits the list
 * without scrolling. Each test seeds its data before it constructs the window, because the window
 * reads the table while it is being built.
 */
#include "gear_inventory/form1.h"
#include "gear_inventory/model/gears.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

using platform::testkit::RecordedStatements;
using platform::testkit::TempDrive;
using platform::testkit::itemsOf;

namespace {
// Looks up a control of the given type by object name, so each check can name controls exactly as
// the form does.
template<typename Control>
Control *control(const QWidget &window, const char *name)
{
    return platform::testkit::findControl<Control>(window, name);
}
} // namespace

namespace {

// Each string is spliced as-is into a VALUES list, so it must already hold four quoted or NULL SQL
// values in the order D, M, T, QTY. IDs come from the table itself, and the listing test below
// expects the first seeded string to get ID 1, the second ID 2, and so on.
void seed(const TempDrive &drive, const QStringList &gears)
{
    for (const QString &values : gears)
        drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (" + values + ")");
}

} // namespace

TEST(GearWindow, ControlsCaptionsAndItems)
{
    TempDrive drive;
    gear_inventory::Form1 window(drive.path());
    EXPECT_EQ(window.objectName(), "Form1");
    // On the team's server the title names it.
    EXPECT_EQ(window.windowTitle(),
              platform::testkit::testsOnServer()
                  ? "Rodavo v1.1 — database " + drive.shownDatabaseName()
                  : QString("Rodavo v1.1"));
    EXPECT_FALSE(window.windowIcon().isNull());

    // The label's name is streamed into each failure, so a wrong caption says which label it was.
    const std::pair<const char *, const char *> labels[] = {
        {"Label2", "Denti"}, {"Label3", "Modulo"}, {"Label4", "Tipo"}, {"Label5", "QTY"},
        {"Label6", "Seleziona Elemento"}, {"Label7", "Velto Racing Rodavo V1.0"},
        {"Label8", "Ricerca"}};
    for (const auto &[name, caption] : labels)
        EXPECT_EQ(control<QLabel>(window, name)->text(), caption) << name;
    // Push buttons and option buttons are mixed here, so all of them are read through
    // QAbstractButton, their common base.
    const std::pair<const char *, const char *> buttons[] = {
        {"Command1", "LOAD ALL"}, {"Command2", "SAVE"}, {"Command3", "DELETE"},
        {"Command4", "CLEAR"}, {"Command5", "ESC"}, {"Command6", "FIND"},
        {"Command7", "Command7"}, {"Option1", "Corona"}, {"Option2", "Pignone"},
        {"Option3", "Modulo 0.4"}, {"Option4", "Modulo 0.6"}, {"Option5", "Modulo 48"},
        {"Option6", "Modulo 64"}};
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(control<QAbstractButton>(window, name)->text(), caption) << name;
    platform::testkit::expectCaptions(window, {{"Label2", "Text1"}, {"Label3", "Combo3"},
                                               {"Label4", "Combo2"}, {"Label5", "Text4"},
                                               {"Label6", "Combo1"}});
    EXPECT_EQ(control<QGroupBox>(window, "Frame1")->title(), "Tipo");
    EXPECT_EQ(control<QGroupBox>(window, "Frame2")->title(), "Info");
    // Label1, the status line that later tests read, sits inside the Info frame.
    EXPECT_EQ(control<QLabel>(window, "Label1")->parent(), control<QGroupBox>(window, "Frame2"));

    auto *command7 = control<QPushButton>(window, "Command7");
    EXPECT_TRUE(command7->isHidden());
    EXPECT_FALSE(command7->isEnabled());

    EXPECT_EQ(itemsOf(control<QComboBox>(window, "Combo3")),
              (QStringList{"0.4", "0.6", "48", "64"}));
    EXPECT_EQ(itemsOf(control<QComboBox>(window, "Combo2")), (QStringList{"C", "P"}));
    EXPECT_TRUE(itemsOf(control<QComboBox>(window, "Combo1")).isEmpty());
    // Text1 and Text4 are line edits and the rest are combo boxes, so the text is read through
    // whichever type the control casts to.
    for (const char *name : {"Text1", "Combo3", "Combo2", "Text4", "Combo1"}) {
        auto *field = window.findChild<QWidget *>(QLatin1String(name));
        const QString text = qobject_cast<QComboBox *>(field)
                                 ? static_cast<QComboBox *>(field)->currentText()
                                 : static_cast<QLineEdit *>(field)->text();
        EXPECT_EQ(text, "") << name;
    }
}

// Each set starts with one button checked. A click in each set leaves both clicked buttons
// checked, which shows the two sets are separate exclusive groups: a single group would keep only
// the last click.
TEST(GearWindow, OptionGroupsAreIndependent)
{
    TempDrive drive;
    gear_inventory::Form1 window(drive.path());
    auto *corona = control<QRadioButton>(window, "Option1");
    auto *pignone = control<QRadioButton>(window, "Option2");
    auto *modulo04 = control<QRadioButton>(window, "Option3");
    auto *modulo48 = control<QRadioButton>(window, "Option5");
    EXPECT_TRUE(corona->isChecked());
    EXPECT_TRUE(modulo04->isChecked());

    window.show();
    pignone->click();
    modulo48->click();
    EXPECT_TRUE(pignone->isChecked());
    EXPECT_FALSE(corona->isChecked());
    EXPECT_TRUE(modulo48->isChecked());
    EXPECT_FALSE(modulo04->isChecked());
}

// The walk records exactly as many names as expected, so any controls that come after the last
// expected one are not checked.
TEST(GearWindow, FocusOrderStartsAtTheRecordPicker)
{
    TempDrive drive;
    gear_inventory::Form1 window(drive.path());
    const QStringList expected = {"Combo1",   "List1",    "Text1",    "Text4",    "Command1",
                                  "Command2", "Command3", "Command4", "Command5", "Command6",
                                  "Option3",  "Option4",  "Option5",  "Option6",  "Option1",
                                  "Option2",  "Combo2",   "Combo3"};
    QWidget *widget = control<QWidget>(window, "Combo1");
    EXPECT_EQ(window.focusWidget(), widget);
    QStringList order;
    for (int i = 0; i < expected.size(); ++i) {
        order << widget->objectName();
        // Unnamed widgets and widgets with no focus policy are stepped over, so the recorded order
        // holds only named controls that take focus.
        do
            widget = widget->nextInFocusChain();
        while (widget->objectName().isEmpty() || widget->focusPolicy() == Qt::NoFocus);
    }
    EXPECT_EQ(order, expected);
}

TEST(GearWindow, StartUpListsAllGearsByModuleText)
{
    TempDrive drive;
    seed(drive, {"'22', '64', 'C', '3'", "'9', '0.4', 'P', NULL", "'30', '48', 'C', '1'",
                 "'11', '0.4', 'C', '2'", "'15', '0.6', 'P', '5'"});
    // Record 5's module is set through a direct update with a doubled apostrophe inside the SQL
    // literal, so the stored value is It's, with a single apostrophe.
    drive.exec("UPDATE Gears SET M = 'It''s' WHERE ID = 5");
    // Recording starts before the window is built, so the statements issued during start-up are
    // captured.
    RecordedStatements statements;
    gear_inventory::Form1 window(drive.path());

    // The list's statement, then the gears to mark.
    EXPECT_EQ(statements.texts(), (QStringList{"SELECT ID, D, M, T, QTY FROM Gears ORDER BY M ASC",
                                               gear_inventory::statements::mayNeedOrdering}));
    // Modules sort as text; records of one module keep the database's order.
    EXPECT_EQ(itemsOf(control<QComboBox>(window, "Combo1")),
              (QStringList{
                  "2   -      Denti  9\t         Modulo    0.4\t      Tipo    P\t    QTY   ",
                  "4   -      Denti  11\t         Modulo    0.4\t      Tipo    C\t    QTY   2",
                  "3   -      Denti  30\t         Modulo    48\t      Tipo    C\t    QTY   1",
                  "1   -      Denti  22\t         Modulo    64\t      Tipo    C\t    QTY   3",
                  "5   -      Denti  15\t         Modulo    It's\t      Tipo    P\t    QTY   5",
              }));
    // The list holds the same rows in the same order as the picker, with narrower spacing. Record
    // 2 has a NULL quantity, so nothing follows QTY in its row.
    EXPECT_EQ(itemsOf(control<QListWidget>(window, "List1")),
              (QStringList{
                  "2   -      Denti  9\t     Modulo  0.4\tTipo  P\t   QTY   ",
                  "4   -      Denti  11\t     Modulo  0.4\tTipo  C\t   QTY   2",
                  "3   -      Denti  30\t     Modulo  48\tTipo  C\t   QTY   1",
                  "1   -      Denti  22\t     Modulo  64\tTipo  C\t   QTY   3",
                  "5   -      Denti  15\t     Modulo  It's\tTipo  P\t   QTY   5",
              }));
    // Nothing is picked at start, and the status line names the full list.
    EXPECT_EQ(control<QComboBox>(window, "Combo1")->currentText(), "");
    EXPECT_EQ(control<QLabel>(window, "Label1")->text(), "Lista Completa");
}

TEST(GearWindow, StartUpWithAnEmptyTableStillReportsTheFullList)
{
    TempDrive drive;
    gear_inventory::Form1 window(drive.path());
    EXPECT_EQ(control<QComboBox>(window, "Combo1")->count(), 0);
    EXPECT_EQ(control<QListWidget>(window, "List1")->count(), 0);
    EXPECT_EQ(control<QLabel>(window, "Label1")->text(), "Lista Completa");
    // Building the window creates the database file on the drive. When the tests run on the team's
    // server, the file is not expected at that path.
    EXPECT_EQ(QFile::exists(drive.databasePath()), !platform::testkit::testsOnServer());
}

TEST(GearWindow, StartUpFailureIsShownAndTheWindowGoesOn)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    // The file holds 2048 'z' bytes and no database header, so opening it at TKX/DB.sqlite fails.
    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX"));
    QFile file(drive.path() + "/TKX/DB.sqlite");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'z'));
    file.close();

    // Construction does not throw even though the database cannot be read.
    gear_inventory::Form1 window(drive.path());
    // The message names the file, which the user can then find.
    EXPECT_EQ(control<QLabel>(window, "Label1")->text(),
              "Errore: il file non è un database: " + drive.nativeDatabasePath());
    EXPECT_EQ(control<QLabel>(window, "Label1")->toolTip(),
              control<QLabel>(window, "Label1")->text());
    // The steps before the failure were done: fields emptied, options set.
    EXPECT_EQ(control<QComboBox>(window, "Combo3")->currentText(), "");
    EXPECT_EQ(control<QComboBox>(window, "Combo2")->currentText(), "");
    EXPECT_TRUE(control<QRadioButton>(window, "Option3")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "Option1")->isChecked());
    // Nothing is listed because the read failed.
    EXPECT_EQ(control<QListWidget>(window, "List1")->count(), 0);
}

// A row of the team's usual values (a 5-digit ID, a 3-digit tooth count, any module, a
// 4-digit quantity) shows whole in the list at the window's fixed size: the scroll bar stays
// at its start and the row's last characters, the quantity's digits, are drawn inside.
TEST(GearWindow, ARowOfUsualValuesShowsWholeWithoutScrolling)
{
#ifdef Q_OS_WIN
    // The installer check's screenshot shows the row with Windows' own dialog font.
    GTEST_SKIP() << "under Wine the tests' offscreen platform has no Windows dialog font (its "
                    "fallback draws the row twice as wide)";
#endif
    for (const char *module : {"0.4", "0.6", "48", "64"}) {
        SCOPED_TRACE(module);
        TempDrive drive;
        // ID 99999, 123 teeth and quantity 9999 give the widest row of the usual values for each
        // module.
        drive.exec(QString("INSERT INTO Gears (ID, D, M, T, QTY) VALUES (99999, 123, '%1', "
                           "'C', 9999)")
                       .arg(module));
        gear_inventory::Form1 window(drive.path());
        window.show();
        auto *list = window.findChild<QListWidget *>("List1");
        ASSERT_EQ(list->count(), 1);
        // Processing events lets the list lay out its rows and size its scroll bar before anything
        // is measured.
        QApplication::processEvents();
        // A maximum of 0 means the list has no horizontal scroll range at all.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        const int rowWidth = list->sizeHintForIndex(list->model()->index(0, 0)).width();
        EXPECT_LE(rowWidth, list->viewport()->width());
        // The rightmost drawn pixel of the row lies near the end of its text.
        const QImage image = list->viewport()->grab().toImage();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        // The background is sampled at the viewport's right edge on the row's middle line, where
        // nothing is drawn when the row fits.
        const QColor background = image.pixelColor(image.width() - 1, row.center().y());
        int rightmost = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                // A pixel more than 80 gray levels darker than the background counts as drawn
                // text. The last such column across the row's height becomes the right end of the
                // row.
                if (qGray(image.pixel(x, y)) < qGray(background.rgb()) - 80)
                    rightmost = x;
            }
        }
        // The drawn text ends within 12 pixels of the row's size hint, so the hint is not much
        // wider than the text. It also ends inside the viewport, so the quantity's digits are not
        // cut off.
        EXPECT_GT(rightmost, rowWidth - 12);
        EXPECT_LT(rightmost, list->viewport()->width());
    }
}
