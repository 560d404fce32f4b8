// Rodavo on the team's server: chosen, tried and left from the list's menu; a server that is
// away at start-up.

#include "gear_inventory/tests/teamdatabase.h"

using namespace teamdatabase;

namespace {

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
