// Rodavo on the team's server: chosen, tried and left from the list's menu; a server that is
// away at start-up.

#include "gear_inventory/form1.h"
#include "gear_inventory/model/gears.h"
#include "platform/store/database.h"
#include "platform/store/restore.h"
#include "platform/store/serverlogin.h"
#include "platform/testkit/faultproxy.h"
#include "platform/testkit/serverdatabase.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"
#include "platform/testkit/windowdriver.h"
#include "platform/ui/fields.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/operation.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/rowdelegate.h"
#include "platform/ui/serverdialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using platform::testkit::itemsOf;
using platform::testkit::RecordedStatements;
using platform::testkit::ServerDatabase;
using platform::testkit::TempDrive;
using platform::testkit::waitFor;
using platform::testkit::testServerPort;
using platform::testkit::testServerSetting;

namespace {

QString status(const gear_inventory::Form1 &window)
{
    return window.findChild<QLabel *>("Label1")->text();
}

// Opens the menu's "Database della squadra…" (or another of its server dialogs) and fills its
// fields.
platform::ServerDialog *openDialog(gear_inventory::Form1 &window, const QStringList &fields,
                                   const char *name = "DatabaseSquadra")
{
    // A closed dialog goes at the next turn of the event loop: never find that one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.findChild<QListWidget *>("List1")->findChild<QAction *>(name)->trigger();
    auto *dialog = window.findChild<platform::ServerDialog *>(name);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return nullptr;
    const char *names[] = {"Server", "Porta", "Database", "Utente", "Password"};
    for (int i = 0; i < fields.size(); ++i)
        dialog->findChild<QLineEdit *>(names[i])->setText(fields.at(i));
    return dialog;
}

// Types a gear's tooth count, module, type and quantity and clicks SAVE.
void save(gear_inventory::Form1 &window, const QStringList &fields)
{
    window.findChild<QLineEdit *>("Text1")->setText(fields.value(0));
    window.findChild<platform::PickComboBox *>("Combo3")->setText(fields.value(1));
    window.findChild<platform::PickComboBox *>("Combo2")->setText(fields.value(2));
    window.findChild<QLineEdit *>("Text4")->setText(fields.value(3));
    window.findChild<QPushButton *>("Command2")->click();
}

void click(QWidget *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(button)->click();
}

class TeamDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!database.exists())
            GTEST_SKIP() << "no test server (TKX_TEST_POSTGRES): ./tkx test starts one";
        // Switching is from the file to the server and back.
        SKIP_ON_SERVER();
        qputenv("PGPASSFILE", passwords.filePath("pgpass").toUtf8());
    }
    void TearDown() override { qunsetenv("PGPASSFILE"); }

    ServerDatabase database;
    TempDrive drive;
    QTemporaryDir passwords;
};

TEST_F(TeamDatabase, IsTriedChosenAndLeftFromTheListsMenu)
{
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
    gear_inventory::Form1 window(drive.path());
    EXPECT_EQ(window.windowTitle(), "Rodavo v1.1");
    EXPECT_EQ(itemsOf(window.findChild<QListWidget *>("List1")).size(), 1);
    const QString password = testServerSetting("password");
    const QString place = database.name() + " su 127.0.0.1:" + testServerPort();

    // A password kept for another server is not this one's: the hint offers none.
    platform::keepPassword({"altro", "5432", "*", "tkx"}, "di-altro");
    auto *dialog = openDialog(window, {"127.0.0.1", testServerPort(), database.name(), "tkx"});
    ASSERT_NE(dialog, nullptr);
    auto *passwordField = dialog->findChild<QLineEdit *>("Password");
    EXPECT_EQ(passwordField->placeholderText(), "");
    // The password file's path breaks only after a separator.
    const QString where = dialog->findChild<QLabel *>("FilePassword")->text();
    EXPECT_TRUE(where.endsWith(":\n" + platform::pathBreakableAtFolders(passwords.filePath(
                                            "pgpass"))))
        << where.toStdString();

    // A wrong password is said, never shown.
    passwordField->setText("sbagliata-77");
    click(dialog, "Prova");
    const QString refused = dialog->findChild<QLabel *>("Esito")->text();
    EXPECT_EQ(refused, "Connessione non riuscita: password errata o mancante per l'utente tkx "
                       "del database " + place);
    dialog->findChild<QLineEdit *>("Password")->setText(password);
    click(dialog, "Prova");
    EXPECT_EQ(dialog->findChild<QLabel *>("Esito")->text(),
              "Connessione riuscita: database " + place + ", con 0 ingranaggi e 0 pacchi");

    // Chosen: the password goes to libpq's file, private to its owner, never to the setting.
    click(dialog, "UsaServer");
    EXPECT_EQ(window.windowTitle(), "Rodavo v1.1 — database " + place);
    EXPECT_EQ(status(window), "Lista Completa");
    EXPECT_EQ(window.findChild<QListWidget *>("List1")->count(), 0);
    const QString passwordFile = passwords.filePath("pgpass");
    EXPECT_EQ(platform::testkit::fileContents(passwordFile),
              QStringLiteral("127.0.0.1:%1:%2:tkx:%3\naltro:5432:*:tkx:di-altro\n")
                  .arg(testServerPort(), database.name(), password)
                  .toUtf8());
#ifndef Q_OS_WIN // Windows keeps the file private by its folder in the user's profile
    EXPECT_EQ(QFile::permissions(passwordFile) & 0x0077, QFileDevice::Permissions());
#endif
    EXPECT_FALSE(platform::testkit::fileContents(platform::suiteServerSettingPath(drive.path()))
                     .contains(password.toUtf8()));

    // The window works on the server, with the password from the file.
    save(window, {"19", "48", "P", "2"});
    EXPECT_EQ(status(window), "Inserimento effettuato con successo");
    EXPECT_EQ(database.exec("SELECT D || ' ' || M || ' ' || T || ' ' || QTY FROM Gears"),
              "19 48 P 2");

    // Back to the local file, which kept its gear.
    dialog = openDialog(window, {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit *>("Database")->text(), database.name());
    EXPECT_EQ(dialog->findChild<QLineEdit *>("Password")->placeholderText(),
              "quella già salvata");
    click(dialog, "UsaFile");
    EXPECT_EQ(window.windowTitle(), "Rodavo v1.1");
    EXPECT_EQ(window.findChild<QListWidget *>("List1")->count(), 1);

    // The server stays offered for the next time, its password still kept.
    dialog = openDialog(window, {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit *>("Server")->text(), "127.0.0.1");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("Database")->text(), database.name());
    EXPECT_EQ(dialog->findChild<QLineEdit *>("Password")->placeholderText(),
              "quella già salvata");
    click(dialog, "Annulla");
    EXPECT_EQ(window.windowTitle(), "Rodavo v1.1");
}

// A whole connection string typed in the Server field, its password with it: the string says
// where to go (the Porta filled in by default never sends it elsewhere), "Usa il server"
// tries it before it keeps it, the password goes to libpq's file only and as the line that
// libpq takes first, and the setting, readable by its owner alone, never holds it.
TEST_F(TeamDatabase, APasswordTypedInTheServerFieldGoesToThePasswordFileOnly)
{
    const QString password = testServerSetting("password");
    const QString passwordFile = passwords.filePath("pgpass");
    {
        QFile earlier(passwordFile);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("*:*:*:tkx:sbagliata-77\n");
        earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    gear_inventory::Form1 window(drive.path());
    const QString place = database.name() + " su 127.0.0.1:" + testServerPort();
    const QString typed = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=tkx password=%3")
                              .arg(testServerPort(), database.name(), password);
    auto *dialog = openDialog(window, {typed, "5432", "", "", ""});
    ASSERT_NE(dialog, nullptr);
    click(dialog, "UsaServer");
    ASSERT_EQ(window.windowTitle(), "Rodavo v1.1 — database " + place)
        << dialog->findChild<QLabel *>("Esito")->text().toStdString();
    EXPECT_EQ(status(window), "Lista Completa");
    EXPECT_TRUE(platform::testkit::fileContents(passwordFile)
                    .startsWith(QStringLiteral("127.0.0.1:%1:%2:tkx:%3\n")
                                    .arg(testServerPort(), database.name(), password)
                                    .toUtf8()));
    const QString setting = platform::suiteServerSettingPath(drive.path());
    EXPECT_FALSE(platform::testkit::fileContents(setting).contains(password.toUtf8()));
#ifndef Q_OS_WIN
    EXPECT_EQ(QFile::permissions(setting) & 0x0077, QFileDevice::Permissions());
#endif
    save(window, {"19", "48", "P", "2"});
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "1");

    dialog = openDialog(window, {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QLineEdit *>("Server")->text().contains(password));
}

// A try only looks: on an empty database it makes no table and leaves no connection open,
// so that nothing stands in the way of a restore after "Annulla".
TEST_F(TeamDatabase, ATryWritesNothingAndLeavesNothingOpen)
{
    gear_inventory::Form1 window(drive.path());
    auto *dialog = openDialog(window, {"127.0.0.1", testServerPort(), database.name(), "tkx",
                                       testServerSetting("password")});
    ASSERT_NE(dialog, nullptr);
    click(dialog, "Prova");
    EXPECT_EQ(dialog->findChild<QLabel *>("Esito")->text(),
              "Connessione riuscita: database " + database.name() + " su 127.0.0.1:"
                  + testServerPort() + ", con 0 ingranaggi e 0 pacchi");
    click(dialog, "Annulla");
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM pg_class WHERE relnamespace = "
                            "'public'::regnamespace"),
              "0");
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                            "current_database() AND pid <> pg_backend_pid()"),
              "0");
}

// A setting that cannot be read is said at start, and the local file's records are not
// taken for the team's.
TEST_F(TeamDatabase, ADamagedSettingIsSaidAndTheLocalFileIsNotUsed)
{
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
    const QString setting = platform::suiteServerSettingPath(drive.path());
    for (const QByteArray &damaged : {QByteArray("\x01\x02 non è un ini"),
                                      QByteArray("[server]\nconnessione=\n"),
                                      QByteArray("[Server]\nConnessione=host=x\n")}) {
        SCOPED_TRACE(damaged.toStdString());
        QFile file(setting);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        gear_inventory::Form1 window(drive.path());
        EXPECT_TRUE(status(window).startsWith("Errore: l'impostazione del database della "
                                              "squadra non si legge"))
            << status(window).toStdString();
        EXPECT_EQ(window.findChild<QListWidget *>("List1")->count(), 0);
    }
}

// "Trasferisci sul server…" brings the local file's records to the empty server database and
// leaves the window working there; a database that holds records already is refused in the
// dialog, and the file stays as it was.
TEST_F(TeamDatabase, TheLocalRecordsAreTransferredFromTheListsMenu)
{
    drive.exec("INSERT INTO Gears (D, M, T, QTY, Min) VALUES ('22', '48', 'P', '3', 2)");
    gear_inventory::Form1 window(drive.path());
    const QString place = database.name() + " su 127.0.0.1:" + testServerPort();
    const QStringList fields{"127.0.0.1", testServerPort(), database.name(), "tkx",
                             testServerSetting("password")};

    auto *dialog = openDialog(window, fields, "TrasferisciServer");
    ASSERT_NE(dialog, nullptr);
    click(dialog, "Trasferisci");
    EXPECT_EQ(status(window),
              "Trasferiti 1 ingranaggio, 0 pacchi e 0 voci dello storico sul database " + place);
    EXPECT_EQ(window.windowTitle(), "Rodavo v1.1 — database " + place);
    EXPECT_EQ(database.exec("SELECT ID || ' ' || D || ' ' || QTY || ' ' || Min FROM Gears"),
              "1 22 3 2");
    EXPECT_EQ(window.findChild<QListWidget *>("List1")->count(), 1);

    // Once more: the server's database holds records now.
    dialog = openDialog(window, fields, "TrasferisciServer");
    ASSERT_NE(dialog, nullptr);
    click(dialog, "Trasferisci");
    EXPECT_EQ(dialog->findChild<QLabel *>("Esito")->text(),
              "Trasferimento non riuscito: il database " + place
                  + " contiene già dei record: nulla è stato trasferito");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "1");
    dialog->reject();
}

// Away at start-up, the server is named (never the password) and the window opens empty: it
// never falls back to the local file, whose copy would be stale.
TEST_F(TeamDatabase, AServerThatIsAwayIsSaidAndTheLocalFileIsNotUsed)
{
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
    const struct {
        QString connection;
        QString status;
    } cases[] = {
        {platform::ServerLogin{"127.0.0.1", "1", database.name(), "tkx"}.connectionString(),
         "Errore: il server del database non risponde: " + database.name()
             + " su 127.0.0.1:1"},
        {platform::ServerLogin{"127.0.0.1", testServerPort(), "nessuno", "tkx"}
                 .connectionString()
             + " password=" + testServerSetting("password"),
         "Errore: il database nessuno su 127.0.0.1:" + testServerPort() + " non c'è"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connection.toStdString());
        platform::chooseSuiteServer(drive.path(), c.connection);
        gear_inventory::Form1 window(drive.path());
        EXPECT_EQ(status(window), c.status);
        EXPECT_TRUE(window.windowTitle().startsWith("Rodavo v1.1 — database "));
        EXPECT_EQ(window.findChild<QListWidget *>("List1")->count(), 0);
    }
}

} // namespace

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

namespace {

// A gear on the server, picked in an open window.
class ServerFaults : public TeamDatabase
{
protected:
    void SetUp() override
    {
        TeamDatabase::SetUp();
        if (IsSkipped())
            return;
        // Locks are waited for briefly here, so that a test of a lock takes moments.
        platform::chooseSuiteServer(drive.path(),
                                    database.connectionString("options='-c lock_timeout=300'"));
        drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '3')");
        window.emplace(drive.path());
        auto *picker = window->findChild<platform::PickComboBox *>("Combo1");
        picker->setText(platform::testkit::itemsOf(picker).value(0));
        window->findChild<QLineEdit *>("Text4")->setText("5");
        window->findChild<QLineEdit *>("Text1")->setText("22");
        window->findChild<platform::PickComboBox *>("Combo3")->setText("48");
        window->findChild<platform::PickComboBox *>("Combo2")->setText("P");
    }

    QString stored() const { return database.exec("SELECT QTY FROM Gears WHERE ID = 1"); }
    // Ends every connection of the test's database but the caller's, as a server that
    // restarts does.
    void dropConnections() const
    {
        // pg_terminate_backend() only asks: the connections are gone once the server lists
        // them no more (for the test's own connection, which is the asking one, as well).
        const QString others = "FROM pg_stat_activity WHERE datname = current_database() "
                               "AND pid <> pg_backend_pid()";
        database.exec("SELECT pg_terminate_backend(pid) " + others);
        // No events meanwhile: the window would listen again at once.
        QDeadlineTimer deadline(platform::testkit::hangLimitSeconds * 1000);
        while (database.exec("SELECT COUNT(*) " + others) != "0") {
            ASSERT_FALSE(deadline.hasExpired()) << "the server's connections did not end";
        }
    }

    std::optional<gear_inventory::Form1> window;
};

// Connections lost between two operations: the next operation reconnects by itself, and the
// window's lists follow other computers again.
TEST_F(ServerFaults, TheNextOperationAfterALostConnectionReconnects)
{
    dropConnections();
    window->findChild<QPushButton *>("Command2")->click();
    EXPECT_EQ(status(*window), "");
    EXPECT_EQ(stored(), "5");
    window->findChild<QPushButton *>("Command1")->click(); // LOAD ALL
    auto *list = window->findChild<QListWidget *>("List1");
    ASSERT_EQ(list->count(), 1);
    database.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('30', '48', 'P', '1')");
    EXPECT_TRUE(waitFor([&] { return list->count() == 2; }));
}

// A row that another computer holds locked: the save waits moments, then fails with a
// message; nothing is written and the window goes on.
TEST_F(ServerFaults, ALockedRowFailsTheSaveWithAMessage)
{
    platform::testkit::HeldConnection holder(database);
    holder.exec("BEGIN");
    holder.exec("SELECT * FROM Gears WHERE ID = 1 FOR UPDATE");
    window->findChild<QPushButton *>("Command2")->click();
    EXPECT_EQ(status(*window), "Errore: il database " + database.name() + " su 127.0.0.1:"
                                   + testServerPort() + " è occupato da un altro programma");
    holder.exec("ROLLBACK");
    EXPECT_EQ(stored(), "3");
    window->findChild<QPushButton *>("Command2")->click();
    EXPECT_EQ(stored(), "5");
}

// The connection lost during an operation (its statement waiting on a lock): the operation
// fails at its step, nothing half-written, and the next one works.
TEST_F(ServerFaults, AConnectionLostDuringASaveFailsItAndWritesNothing)
{
    platform::chooseSuiteServer(drive.path(), database.connectionString());
    platform::testkit::HeldConnection holder(database);
    holder.exec("BEGIN");
    holder.exec("SELECT * FROM Gears WHERE ID = 1 FOR UPDATE");
    // Another thread ends the save's connection once it waits for the lock.
    std::thread dropper([this] {
        QDeadlineTimer deadline(platform::testkit::hangLimitSeconds * 1000);
        while (!deadline.hasExpired()
               && database.exec("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                "WHERE datname = current_database() "
                                "AND wait_event_type = 'Lock'")
                      == "0") {
        }
    });
    window->findChild<QPushButton *>("Command2")->click();
    dropper.join();
    EXPECT_EQ(status(*window), "Errore: la connessione al database " + database.name()
                                   + " su 127.0.0.1:" + testServerPort() + " si è interrotta");
    holder.exec("ROLLBACK");
    EXPECT_EQ(stored(), "3");
    window->findChild<QPushButton *>("Command2")->click();
    EXPECT_EQ(stored(), "5");
}

} // namespace
