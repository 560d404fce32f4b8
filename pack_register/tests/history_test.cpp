#include "pack_register/form1.h"
#include "pack_register/historywindow.h"
#include "pack_register/logchart.h"
#include "pack_register/model/packlog.h"
#include "pack_register/model/packs.h"
#include "pack_register/tests/logentries.h"
#include "platform/store/database.h"
#include "platform/testkit/faultproxy.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"
#include "platform/testkit/windowdriver.h"
#include "platform/ui/datefield.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/serverdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace pack_register;
using platform::testkit::itemsOf;
using platform::testkit::pickItem;
using platform::testkit::TempDrive;
using pack_register::testdata::entry;
using pack_register::testdata::wornBy;

namespace {

// Celvane on two packs, the first with a starting count of 12 discharges.
class PackHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H, NS, P) VALUES ('Orion', '5000', '90C', "
                   "'312', 'HC', '12', '7')");
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H) VALUES ('Zeta', '4600', '60C', '298', "
                   "'ST')");
        window = std::make_unique<Form1>(drive.path());
        window->show();
    }

    template<typename Control>
    Control *in(QWidget *parent, const char *name) const
    {
        return platform::testkit::findControl<Control>(*parent, name);
    }
    QPushButton *storico() const { return in<QPushButton>(window.get(), "Command7"); }
    void pick(const QString &model) const
    {
        auto *picker = in<QComboBox>(window.get(), "Combo1");
        const QStringList items = itemsOf(picker);
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).contains(model))
                return pickItem(picker, row);
        }
        ADD_FAILURE() << "no pack " << model.toStdString();
    }
    HistoryWindow *openHistory(const QString &model) const
    {
        pick(model);
        storico()->click();
        const auto windows = window->findChildren<HistoryWindow *>();
        for (HistoryWindow *history : windows) {
            if (history->windowTitle().contains(QStringLiteral(" — ") + model))
                return history;
        }
        ADD_FAILURE() << "no history window of " << model.toStdString();
        return nullptr;
    }
    // Types an entry into the window's fields and presses the button.
    void enter(HistoryWindow *history, const char *button, const QString &kind,
               const QString &capacity, const QString &resistance, QDate date = {}) const
    {
        if (date.isValid())
            in<platform::DateField>(history, "Data")->setDate(date);
        in<QComboBox>(history, "Tipo")->setCurrentText(kind);
        in<QLineEdit>(history, "mAh")->setText(capacity);
        in<QLineEdit>(history, "mOhm")->setText(resistance);
        in<QPushButton>(history, button)->click();
    }
    QString status(HistoryWindow *history) const { return in<QLabel>(history, "Stato")->text(); }
    QList<QStringList> log() const
    {
        return drive.rows("SELECT Lipo, Data, Tipo, mAh, mOhm FROM LipoLog ORDER BY ID");
    }

    TempDrive drive;
    std::unique_ptr<Form1> window;
};

} // namespace

TEST_F(PackHistory, TheButtonOpensOneWindowPerPickedPack)
{
    EXPECT_FALSE(storico()->isEnabled());
    pick("Orion");
    EXPECT_TRUE(storico()->isEnabled());
    in<QComboBox>(window.get(), "Combo1")->lineEdit()->setText("1");
    EXPECT_FALSE(storico()->isEnabled());

    HistoryWindow *orion = openHistory("Orion");
    ASSERT_NE(orion, nullptr);
    EXPECT_EQ(orion->windowTitle(),
              platform::titleWithDatabase("Storico pacco 7 — Orion", drive.path()));
    EXPECT_FALSE(orion->isModal());
    EXPECT_EQ(openHistory("Orion"), orion);
    openHistory("Zeta");
    EXPECT_EQ(window->findChildren<HistoryWindow *>().size(), 2);
}

TEST_F(PackHistory, EntriesAreAddedChangedAndDeletedThroughTheFields)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(in<QLineEdit>(history, "Data")->text(),
              QDate::currentDate().toString("dd/MM/yyyy"));
    enter(history, "Aggiungi", "Scarica", "4650", "3,1", QDate(2025, 3, 1));
    enter(history, "Aggiungi", "Misura", "", "3,4", QDate(2025, 4, 1));
    EXPECT_EQ(status(history), "Voce aggiunta");
    EXPECT_EQ(log(), (QList<QStringList>{{"1", "2025-03-01", "Scarica", "4650", "3.1"},
                                         {"1", "2025-04-01", "Misura", "<null>", "3.4"}}));

    // Values that do not read are refused, naming the field, which gets the focus.
    QApplication::setActiveWindow(history);
    enter(history, "Aggiungi", "Scarica", "4650", "3.1");
    EXPECT_EQ(status(history), "Errore: mΩ: \"3.1\" non è un numero (esempio: 4,5)");
    EXPECT_TRUE(in<QLineEdit>(history, "mOhm")->hasFocus());
    enter(history, "Aggiungi", "Scarica", "46a0", "3,1");
    EXPECT_TRUE(status(history).contains("mAh: \"46a0\" non è un numero intero"));
    EXPECT_EQ(log().size(), 2);

    // Newest first; a picked entry fills the fields, and its change is saved.
    auto *table = in<QTableView>(history, "Voci");
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "Misura");
    table->selectRow(1);
    EXPECT_EQ(in<QLineEdit>(history, "mOhm")->text(), "3,1");
    in<QLineEdit>(history, "mAh")->setText("4600");
    in<QPushButton>(history, "Modifica")->click();
    EXPECT_EQ(status(history), "Voce modificata");
    EXPECT_EQ(log().at(0), (QStringList{"1", "2025-03-01", "Scarica", "4600", "3.1"}));
    table->selectRow(0);
    in<QPushButton>(history, "Elimina")->click();
    EXPECT_EQ(log(), (QList<QStringList>{{"1", "2025-03-01", "Scarica", "4600", "3.1"}}));
    EXPECT_TRUE(in<QLabel>(history, "Riepilogo")->text().startsWith("Scariche registrate: 1"));
}

// An entry measures something, with values that a pack can have; the date is typed after a
// click, as people write it; a long note reads whole on hover.
// On the team's server, a new entry and a new pack whose commit's answer is lost while the
// server cannot be reached: the outcome is said to be unknown, and the same "Aggiungi" or SAVE
// pressed again finds the record there and adds no second one.
TEST_F(PackHistory, ARecordAddedAgainAfterALostAnswerIsNeverAddedTwice)
{
    if (!platform::testkit::testsOnServer())
        GTEST_SKIP() << "a test of the team's server";
    platform::testkit::FaultProxy proxy;
    const QString direct = window->windowTitle();
    platform::chooseSuiteServer(drive.path(),
                                platform::suiteServer(drive.path()) + proxy.settings());
    // The window follows the computer's new choice (the same database, through the relay).
    ASSERT_TRUE(platform::testkit::waitFor([&] { return window->windowTitle() != direct; }));
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);

    proxy.dropAnswer("COMMIT", 1, true);
    enter(history, "Aggiungi", "Scarica", "4650", "3,1", QDate(2025, 3, 1));
    EXPECT_TRUE(status(history).contains("non ha potuto dire se sono state registrate"))
        << status(history).toStdString();
    proxy.setRefusing(false);
    in<QPushButton>(history, "Aggiungi")->click();
    EXPECT_EQ(status(history), "Voce già aggiunta: la conferma del server era andata persa, "
                               "non è stata ripetuta");
    EXPECT_EQ(log().size(), 1);

    in<QComboBox>(window.get(), "Combo1")->lineEdit()->setText("");
    in<QLineEdit>(window.get(), "Text1")->setText("Nuovo");
    proxy.dropAnswer("COMMIT", 1, true);
    in<QPushButton>(window.get(), "Command2")->click();
    const QString unknown = in<QLabel>(window.get(), "Label1")->text();
    EXPECT_TRUE(unknown.contains("non ha potuto dire se sono state registrate"))
        << unknown.toStdString();
    proxy.setRefusing(false);
    in<QPushButton>(window.get(), "Command2")->click();
    EXPECT_EQ(in<QLabel>(window.get(), "Label1")->text(), messages::insertedBefore);
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo WHERE M = 'Nuovo'"),
              (QList<QStringList>{{"1"}}));
}

TEST_F(PackHistory, EntriesMeasureSomethingAndTheDateIsTypedAsWritten)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    QApplication::setActiveWindow(history);
    struct Refusal {
        const char *what;
        QString capacity;
        QString resistance;
        QString note;
        QString status;
        const char *focus;
    };
    const QString empty = "Errore: Voce senza misure: scrivere almeno uno fra mAh, mΩ, celle e "
                          "tempo";
    const Refusal refusals[] = {
        {"nothing", "", "", "", empty, "mAh"},
        {"a note alone", "", "", "gara di Roma", empty, "mAh"},
        {"0 mAh", "0", "3,1", "",
         "Errore: mAh: \"0\" non è una misura: deve essere maggiore di zero", "mAh"},
        {"0 mΩ", "4650", "0", "",
         "Errore: mΩ: \"0\" non è una misura: deve essere maggiore di zero", "mOhm"},
        {"a negative mΩ", "", "-3,1", "",
         "Errore: mΩ: \"-3,1\" non è una misura: deve essere maggiore di zero", "mOhm"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        in<QLineEdit>(history, "Note")->setText(r.note);
        enter(history, "Aggiungi", "Scarica", r.capacity, r.resistance);
        EXPECT_EQ(status(history), r.status);
        EXPECT_TRUE(in<QLineEdit>(history, r.focus)->hasFocus());
    }
    EXPECT_EQ(log().size(), 0);

    // Typed after a single click, in the forms people write a date.
    auto *date = in<platform::DateField>(history, "Data");
    const std::pair<const char *, const char *> dates[] = {
        {"12/05/2026", "2026-05-12"}, {"12.5.26", "2026-05-12"}, {"3-4-2025", "2025-04-03"}};
    for (const auto &[typed, stored] : dates) {
        SCOPED_TRACE(typed);
        in<QLineEdit>(history, "mAh")->setFocus();
        QTest::mouseClick(date, Qt::LeftButton);
        QTest::keyClicks(date, typed);
        enter(history, "Aggiungi", "Scarica", "4650", "");
        EXPECT_EQ(status(history), "Voce aggiunta");
        EXPECT_EQ(log().last().at(1), stored);
    }
    in<QLineEdit>(history, "mAh")->setFocus();
    QTest::mouseClick(date, Qt::LeftButton);
    QTest::keyClicks(date, "31/02/2026");
    enter(history, "Aggiungi", "Scarica", "4650", "");
    EXPECT_EQ(status(history),
              "Errore: Data: \"31/02/2026\" non è una data (esempio: 12/05/2026)");
    EXPECT_TRUE(date->hasFocus());
    EXPECT_EQ(log().size(), 3);

    const QString note = "Bilanciata a 1C dopo la gara di Roma, cella 3 calda: ricontrollare "
                         "prima della prossima uscita";
    date->setDate(QDate(2026, 6, 1));
    in<QLineEdit>(history, "Note")->setText(note);
    enter(history, "Aggiungi", "Carica", "4600", "");
    const QAbstractItemModel *model = in<QTableView>(history, "Voci")->model();
    EXPECT_EQ(model->index(0, 6).data(Qt::ToolTipRole).toString(), note);
}

// Each caption of the fields shows whole: an underlined letter is drawn without the kerning
// that measured it ("Tempo" lost its "o").
TEST_F(PackHistory, TheFieldsCaptionsShowWhole)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the tests' offscreen platform has no Windows dialog font; the Windows "
                    "screenshot of the history shows its captions";
#endif
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    QApplication::processEvents();
    int captions = 0;
    for (QLabel *label : history->findChildren<QLabel *>()) {
        if (!label->buddy())
            continue;
        ++captions;
        const QImage image = label->grab().toImage();
        const QColor background = image.pixelColor(image.width() - 1, 0);
        int inkRight = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y) != background)
                    inkRight = x;
            }
        }
        EXPECT_LT(inkRight, image.width() - 1) << label->text().toStdString();
    }
    EXPECT_EQ(captions, 7);
}

// Another Celvane's entries show at the next refresh; an entry it deleted is reported as
// Celvane's SAVE reports a pack deleted meanwhile.
TEST_F(PackHistory, TwoProgramsOnOneFile)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    drive.exec("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm) VALUES "
               "(1, '2025-01-05', 'Scarica', 4800, 2.9)");
    history->refresh();
    auto *table = in<QTableView>(history, "Voci");
    ASSERT_EQ(table->model()->rowCount(), 1);
    table->selectRow(0);
    drive.exec("DELETE FROM LipoLog");
    in<QPushButton>(history, "Modifica")->click();
    EXPECT_EQ(status(history), "La voce scelta non esiste più: è stata eliminata. Le modifiche "
                               "non sono state salvate");
    EXPECT_EQ(table->model()->rowCount(), 0);
}

// "Aggiorna scheda" saves the latest resistance and the discharges, added to the pack's count
// before its history began, through Celvane's own SAVE; pressed again it counts nothing twice.
TEST_F(PackHistory, TheCardIsUpdatedThroughCelvanesSave)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    enter(history, "Aggiungi", "Scarica", "4650", "3,1", QDate(2025, 3, 1));
    enter(history, "Aggiungi", "Scarica", "4600", "3,25", QDate(2025, 3, 8));
    enter(history, "Aggiungi", "Carica", "4600", "", QDate(2025, 3, 9));
    for (int press = 0; press < 2; ++press) {
        in<QPushButton>(history, "AggiornaScheda")->click();
        EXPECT_EQ(drive.rows("SELECT mH, NS, M, A FROM Lipo WHERE ID = 1"),
                  (QList<QStringList>{{"3,25", "14", "Orion", "5000"}}));
    }
    const QString updated =
        "Scheda del pacco 7 — Orion aggiornata: m Ohm 3,25, Numero Scariche 14";
    EXPECT_EQ(status(history), updated);
    // Celvane shows the pack it saved, with the values written.
    EXPECT_EQ(in<QLabel>(window.get(), "Label1")->text(), updated);
    EXPECT_EQ(in<QLineEdit>(window.get(), "Text1")->text(), "Orion");
    EXPECT_EQ(in<QLineEdit>(window.get(), "Text5")->text(), "3,25");
    EXPECT_EQ(in<QLineEdit>(window.get(), "Text6")->text(), "14");

    // A history without a resistance leaves the card's own.
    drive.exec("UPDATE Lipo SET mH = '2,9' WHERE M = 'Zeta'");
    HistoryWindow *zeta = openHistory("Zeta");
    ASSERT_NE(zeta, nullptr);
    enter(zeta, "Aggiungi", "Scarica", "4500", "", QDate(2025, 3, 1));
    in<QPushButton>(zeta, "AggiornaScheda")->click();
    EXPECT_EQ(drive.rows("SELECT mH, NS FROM Lipo WHERE M = 'Zeta'"),
              (QList<QStringList>{{"2,9", "1"}}));
    EXPECT_EQ(status(zeta), "Scheda del pacco Zeta aggiornata: m Ohm invariato (nessuna misura "
                            "nello storico), Numero Scariche 1");

    // The pack's history goes with the pack.
    pick("Orion");
    in<QPushButton>(window.get(), "Command3")->click();
    EXPECT_EQ(drive.rows("SELECT Lipo FROM LipoLog"), (QList<QStringList>{{"2"}}));
}

// On the team's server, an open history follows another computer's entries and the deletion
// of its pack; the entry picked and the fields typed stay; Celvane's list, whose packs did not
// change, is not read again for an entry.
TEST_F(PackHistory, AnOpenHistoryFollowsAnotherComputersChanges)
{
    if (!platform::testkit::testsOnServer())
        GTEST_SKIP() << "a test of the team's server";
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    enter(history, "Aggiungi", "Scarica", "4650", "3,1", QDate(2025, 3, 1));
    auto *table = in<QTableView>(history, "Voci");
    table->selectRow(0);
    in<QLineEdit>(history, "mAh")->setText("4444");
    const QString celvaneStatus = in<QLabel>(window.get(), "Label1")->text();

    drive.execFromAnotherComputer("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh) VALUES (1, "
                                  "'2025-05-01', 'Scarica', 4600)");
    ASSERT_TRUE(platform::testkit::waitFor([&] { return table->model()->rowCount() == 2; }));
    EXPECT_EQ(status(history), platform::changedByAnotherComputer);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "01/05/2025");
    EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 1); // the one picked
    EXPECT_EQ(in<QLineEdit>(history, "mAh")->text(), "4444");
    EXPECT_EQ(in<QLabel>(window.get(), "Label1")->text(), celvaneStatus);

    drive.execFromAnotherComputer("DELETE FROM Lipo WHERE M = 'Orion'");
    ASSERT_TRUE(platform::testkit::waitFor([&] { return table->model()->rowCount() == 0; }));
    EXPECT_EQ(status(history), "Il pacco non esiste più: è stato eliminato");
    EXPECT_EQ(in<QLabel>(window.get(), "Label1")->text(), platform::changedByAnotherComputer);
}

// Another computer changes the picked pack: the pick keeps the text the user picked, and
// "Storico" stays there for that pack.
TEST_F(PackHistory, StoricoStaysForAPickedPackThatAnotherComputerChanged)
{
    if (!platform::testkit::testsOnServer())
        GTEST_SKIP() << "a test of the team's server";
    pick("Orion");
    const QString picked = in<QComboBox>(window.get(), "Combo1")->currentText();
    drive.execFromAnotherComputer("UPDATE Lipo SET A = '5200' WHERE M = 'Orion'");
    ASSERT_TRUE(platform::testkit::waitFor([&] {
        return in<QLabel>(window.get(), "Label1")->text() == platform::changedByAnotherComputer;
    }));
    EXPECT_EQ(in<QComboBox>(window.get(), "Combo1")->currentText(), picked);
    EXPECT_EQ(in<QComboBox>(window.get(), "Combo1")->findText(picked), -1);
    EXPECT_TRUE(storico()->isEnabled());
    storico()->click();
    EXPECT_EQ(window->findChildren<HistoryWindow *>().size(), 1);
}

// A history's entry names a pack that is there, on either engine: the pack's deletion takes
// its entries, and an entry for a pack that another computer deleted is refused in words.
TEST(PackReferences, AnEntryForADeletedPackIsRefused)
{
    TempDrive drive;
    drive.exec("INSERT INTO Lipo (ID, M) VALUES (1, 'Orion')");
    drive.exec("INSERT INTO LipoLog (Lipo, Data, Tipo) VALUES (1, '2026-01-02', 'Carica')");
    drive.exec("INSERT INTO LipoLogInizio (Lipo, Scariche) VALUES (1, 3)");
    drive.exec("DELETE FROM Lipo WHERE ID = 1");
    EXPECT_EQ(drive.rows("SELECT (SELECT COUNT(*) FROM LipoLog) + (SELECT COUNT(*) FROM "
                         "LipoLogInizio)"),
              (QList<QStringList>{{"0"}}));
    for (const char *entry : {"INSERT INTO LipoLog (Lipo, Data, Tipo) VALUES (1, '2026-01-03', "
                              "'Carica')",
                              "INSERT INTO LipoLogInizio (Lipo, Scariche) VALUES (1, 3)"}) {
        EXPECT_EQ(platform::testkit::failureOf([&] { drive.exec(entry); }),
                  "il pacco della voce non esiste più: è stato eliminato")
            << entry;
    }
}
