// Rodavo on the team's server with other computers: their changes in the open window, a
// server that goes silent or restarts, a restore and a choice made elsewhere.

#include "gear_inventory/tests/teamdatabase.h"

using namespace teamdatabase;

namespace {

// Another computer's change shows in the open window at once, in the list as the window last
// filled it; what the user typed and picked stays; the window's own changes are not
// announced as another's. Every computer of the team may give its connections one name.
TEST_F(TeamDatabase, AnotherComputersChangeShowsInTheListAsItWasFilled)
{
    platform::chooseSuiteServer(drive.path(), database.connectionString("application_name=box"));
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3'), "
               "('87', '48', 'C', '1')");
    gear_inventory::Form1 window(drive.path());
    auto *list = window.findChild<QListWidget *>("List1");
    window.findChild<QRadioButton *>("Option5")->setChecked(true); // module 48
    window.findChild<QRadioButton *>("Option2")->setChecked(true); // pinions
    window.findChild<QPushButton *>("Command6")->click();          // FIND
    ASSERT_EQ(list->count(), 1);
    auto *picker = window.findChild<platform::PickComboBox *>("Combo1");
    picker->setText(platform::testkit::itemsOf(picker).value(0));
    const QString picked = picker->text();
    window.findChild<QLineEdit *>("Text1")->setText("77");

    const QString anotherComputer = "SET application_name = 'box'; ";
    database.exec(anotherComputer
                  + "INSERT INTO Gears (D, M, T, QTY) VALUES ('18', '48', 'P', '2')");
    ASSERT_TRUE(waitFor([&] { return list->count() == 2; }));
    EXPECT_TRUE(list->item(0)->text().contains("Denti \t18\t"))
        << list->item(0)->text().toStdString();
    EXPECT_EQ(status(window), platform::changedByAnotherComputer);
    EXPECT_EQ(window.findChild<QLineEdit *>("Text1")->text(), "77");
    EXPECT_EQ(picker->text(), picked);

    // A spur gear is no pinion: the filtered list reads the same. One transaction, so that
    // one notice comes: a second one, late, would be announced over the save below.
    database.exec(anotherComputer + "INSERT INTO Gears (D, M, T, QTY) VALUES ('90', '48', 'C', "
                                    "'2'); DELETE FROM Gears WHERE D = '22'");
    ASSERT_TRUE(waitFor([&] { return list->count() == 1; }));

    // Its last pinion of module 48 gone, the list says which filter leaves it empty.
    database.exec(anotherComputer + "DELETE FROM Gears WHERE T = 'P'");
    ASSERT_TRUE(waitFor([&] { return list->count() == 0; }));
    EXPECT_TRUE(platform::testkit::emptyListNote(list).startsWith(
        "Lista Pignioni Modulo 48: nessun ingranaggio."));

    // The window's own save is not another computer's (the notices' own test shows, in the
    // order of the server's commits, that its notice is never taken for another's).
    window.findChild<QPushButton *>("Command4")->click(); // CLEAR
    save(window, {"40", "48", "P", "1"});
    EXPECT_EQ(status(window), "Inserimento effettuato con successo");
}

} // namespace

namespace {

// A window's lists as a user sees them: each row of the list and of the picker, with "!" for
// a row marked as below its minimum.
QStringList shownRows(gear_inventory::Form1 &window)
{
    auto *list = window.findChild<QListWidget *>("List1");
    auto *picker = window.findChild<platform::PickComboBox *>("Combo1");
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        rows << (list->item(row)->data(platform::attentionRole).toBool() ? "! " : "  ")
                    + list->item(row)->text();
    }
    for (int row = 0; row < picker->count(); ++row)
        rows << (picker->isRowMarked(row) ? "! " : "  ") + picker->itemText(row);
    return rows;
}

} // namespace

// Another computer's change of a few gears puts their rows right in the open lists, in the
// lists' order and filter and with their marks, without reading the lists again: the window
// then shows what a new LOAD ALL or FIND shows.
TEST_F(TeamDatabase, AnotherComputersChangeOfAFewGearsMovesOnlyTheirRows)
{
    platform::chooseSuiteServer(drive.path(), database.connectionString());
    drive.exec("INSERT INTO Gears (D, M, T, QTY, Min) VALUES ('22', '48', 'P', '3', NULL), "
               "('87', '48', 'C', '1', 2), ('x', '48', 'P', '2', NULL), (NULL, '64', 'P', '1', "
               "NULL), ('9', '48', 'P', '4', NULL), ('22', '0.4', 'C', '5', NULL)");
    gear_inventory::Form1 window(drive.path());
    gear_inventory::Form1 fresh(drive.path());
    const auto click = [](gear_inventory::Form1 &form, const char *button) {
        form.findChild<QPushButton *>(button)->click();
    };
    const QString anotherComputer = "SET application_name = 'box'; ";
    struct Case {
        const char *list;
        std::function<void(gear_inventory::Form1 &)> fill;
        const char *change;
    };
    const auto findPinions48 = [&](gear_inventory::Form1 &form) {
        form.findChild<QRadioButton *>("Option5")->setChecked(true);
        form.findChild<QRadioButton *>("Option2")->setChecked(true);
        click(form, "Command6");
    };
    const Case cases[] = {
        {"LOAD ALL", [&](gear_inventory::Form1 &form) { click(form, "Command1"); },
         // One in the middle, one moved past the others, one gone, one now below its minimum.
         "INSERT INTO Gears (D, M, T, QTY) VALUES ('15', '64', 'C', '1'); "
         "UPDATE Gears SET D = '99' WHERE ID = 5; DELETE FROM Gears WHERE ID = 1; "
         "UPDATE Gears SET QTY = '0', Min = 1 WHERE ID = 6"},
        {"FIND", findPinions48,
         // One out of the filter, one into it, one that stays with another tooth count.
         "UPDATE Gears SET M = '64' WHERE ID = 3; UPDATE Gears SET T = 'P' WHERE ID = 2; "
         "UPDATE Gears SET D = '1' WHERE ID = 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        c.fill(window);
        ASSERT_NE(status(window), platform::changedByAnotherComputer);
        {
            RecordedStatements statements;
            database.exec(anotherComputer + c.change);
            ASSERT_TRUE(waitFor(
                [&] { return status(window) == platform::changedByAnotherComputer; }));
            ASSERT_FALSE(statements.texts().isEmpty());
            for (const QString &statement : statements.texts())
                EXPECT_TRUE(statement.contains(" WHERE ID IN (")) << statement.toStdString();
        }
        c.fill(fresh);
        const QStringList expected = shownRows(fresh);
        EXPECT_TRUE(waitFor([&] { return shownRows(window) == expected; }))
            << shownRows(window).join('\n').toStdString() << "\n---\n"
            << expected.join('\n').toStdString();
    }
}

// A server that stops answering without closing the connection (a laptop that left the
// Wi-Fi): the window's event loop keeps turning and its status says that it waits, until the
// operation fails saying that the server does not answer; once the server is back, the next
// operation works.
TEST_F(TeamDatabase, ASilentServerNeverFreezesTheWindow)
{
    platform::testkit::FaultProxy proxy;
    platform::chooseSuiteServer(drive.path(), database.connectionString(proxy.settings()));
    gear_inventory::Form1 window(drive.path());
    window.show();
    QStringList statuses;
    int turns = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++turns;
        if (statuses.isEmpty() || statuses.last() != status(window))
            statuses << status(window);
    });
    watch.start();
    proxy.setSilent(true);
    window.findChild<QPushButton *>("Command1")->click(); // LOAD ALL
    watch.stop();
    EXPECT_GT(turns, 10);
    EXPECT_TRUE(statuses.contains(platform::workingMessage(1000)))
        << statuses.join('|').toStdString();
    EXPECT_TRUE(status(window).startsWith("Errore: il server del database "));
    EXPECT_TRUE(status(window).contains(" non risponde")) << status(window).toStdString();

    proxy.setSilent(false);
    window.findChild<QPushButton *>("Command1")->click();
    EXPECT_EQ(status(window), "Lista Completa ");
}

// A SAVE of a new gear whose commit's answer is lost and the server unreachable a moment: the
// window says that the outcome is not known; the SAVE pressed again finds the gear there and
// makes no second one.
TEST_F(TeamDatabase, ASaveRepeatedAfterALostAnswerNeverMakesASecondGear)
{
    platform::testkit::FaultProxy proxy;
    platform::chooseSuiteServer(drive.path(), database.connectionString(proxy.settings()));
    gear_inventory::Form1 window(drive.path());

    proxy.dropAnswer("COMMIT", 1, true);
    save(window, {"22", "48", "P", "3"});
    EXPECT_TRUE(status(window).contains("non ha potuto dire se sono state registrate"))
        << status(window).toStdString();
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "1");

    proxy.setRefusing(false);
    window.findChild<QPushButton *>("Command2")->click();
    EXPECT_EQ(status(window), gear_inventory::messages::insertedBefore);
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "1");
}

// The server restarts: the window's listening connection goes, and the server refuses it a
// moment. The window says that it does not follow the other computers (status and title);
// once the server is back, the listener comes back by itself, the list shows what another
// computer saved meanwhile, and the status says so.
TEST_F(TeamDatabase, AfterTheServerRestartsTheListFollowsAgainByItself)
{
    platform::testkit::FaultProxy proxy;
    platform::chooseSuiteServer(drive.path(), database.connectionString(proxy.settings()));
    database.makeSuiteTables();
    database.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
    gear_inventory::Form1 window(drive.path());
    auto *list = window.findChild<QListWidget *>("List1");
    ASSERT_EQ(list->count(), 1);
    const QString title = window.windowTitle();

    proxy.setRefusing(true);
    proxy.cutAll();
    EXPECT_TRUE(
        waitFor([&] { return window.windowTitle() == title + platform::notFollowingTitle; }));
    EXPECT_EQ(status(window), platform::notFollowingOthers);
    database.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('30', '48', 'P', '1')");

    proxy.setRefusing(false);
    EXPECT_TRUE(waitFor([&] { return list->count() == 2; }));
    EXPECT_EQ(status(window), platform::followingAgain);
    EXPECT_EQ(window.windowTitle(), title);
}

// A window that lost the server while a restore replaced its records (the restore may run
// once no program is connected): when the server is back, the SAVE of the pick made before is
// refused, saying what the record holds now, and never written over the restored record.
TEST_F(TeamDatabase, AStaleWindowNeverSavesOverARestoreMadeMeanwhile)
{
    platform::testkit::FaultProxy proxy;
    platform::chooseSuiteServer(drive.path(), database.connectionString(proxy.settings()));
    database.makeSuiteTables();
    database.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
    const QString backup = platform::testkit::databaseFileWith(
        drive.path() + "/copia.sqlite",
        {"INSERT INTO Gears (ID, D, M, T, QTY) VALUES (1, '22', '48', 'P', '7')"});
    gear_inventory::Form1 window(drive.path());
    platform::testkit::pickItem(window.findChild<platform::PickComboBox *>("Combo1"), 0);
    ASSERT_EQ(window.findChild<QLineEdit *>("Text4")->text(), "3");
    window.findChild<QLineEdit *>("Text4")->setText("5");

    proxy.setRefusing(true);
    proxy.cutAll();
    EXPECT_TRUE(
        waitFor([&] { return window.windowTitle().endsWith(platform::notFollowingTitle); }));
    platform::Connection::dropKeptServerConnection();
    platform::restoreServerDatabase(backup, database.connectionString(), drive.path() + "/tenute");
    proxy.setRefusing(false);

    window.findChild<QPushButton *>("Command2")->click();
    EXPECT_TRUE(status(window).startsWith("Non salvato: un altro computer ha cambiato"))
        << status(window).toStdString();
    EXPECT_EQ(database.exec("SELECT QTY FROM Gears WHERE ID = 1"), "7");
}

// Another program (Celvane's dialog, a transfer) changes the computer's choice while this
// window is open: the window follows it by itself, title and list together, and says so; and
// back to the local file the same way.
TEST_F(TeamDatabase, AChoiceMadeInAnotherProgramIsFollowed)
{
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
    gear_inventory::Form1 window(drive.path());
    auto *list = window.findChild<QListWidget *>("List1");
    ASSERT_EQ(list->count(), 1);
    const QString place = database.name() + " su 127.0.0.1:" + testServerPort();

    platform::chooseSuiteServer(drive.path(), database.connectionString());
    // Until the window has followed the new choice, it writes where its title says.
    save(window, {"19", "48", "P", "2"});
    EXPECT_EQ(status(window), "Inserimento effettuato con successo");
    EXPECT_EQ(window.windowTitle(), "Rodavo v1.1");
    EXPECT_TRUE(
        waitFor([&] { return window.windowTitle() == "Rodavo v1.1 — database " + place; }));
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "0");
    EXPECT_EQ(status(window), "Un altro programma ha cambiato il database di questo computer: "
                              "ora si usa " + place);

    platform::chooseSuiteServer(drive.path(), QString());
    EXPECT_TRUE(waitFor([&] { return window.windowTitle() == "Rodavo v1.1"; }));
    EXPECT_EQ(list->count(), 2);
}

