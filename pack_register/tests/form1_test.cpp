/*
 * Drives the pack window through its controls and checks the status label, the fields, the lists,
 * the SQL statements it sends and the rows in the database file. The PackWindow fixture opens the
 * window on a temporary drive whose table Lipo holds the packs Alpha, Orion (id 1) and Zeta (id
 * 2), and it offers helpers to pick a pack, fill the fields and record statements. The TwoPrograms
 * tests make this window and the gear_inventory window write one database file at once, first in
 * one process with a foreign lock held and then as two concurrent_writer processes. The other
 * tests cover importing an older database and changes made from another computer on the server.
 */
#include "pack_register/tests/packwindow.h"

using namespace packwindow;

TEST_F(PackWindow, OpensWithAllPacksByModel)
{
    // The title names the database only when the tests run against the team's server.
    EXPECT_EQ(window->windowTitle(),
              platform::testkit::testsOnServer()
                  ? "Celvane v2.0 — database " + drive.shownDatabaseName()
                  : QString("Celvane v2.0"));
    EXPECT_FALSE(window->windowIcon().isNull());
    const std::pair<const char *, const char *> captions[] = {
        {"Label2", "Modello"},   {"Label3", "Capacità"},     {"Label4", "Scarica"},
        {"Label5", "Peso"},      {"Label9", "Package"},      {"Label10", "Dimensioni"},
        {"Label8", "Data Acquisto"}, {"Label11", "m Ohm"},   {"Label12", "Numero Scariche"},
        {"Label13", "Tempo Scarica 7.8V"}, {"Label14", "Pacco N°"}, {"Label15", "File Grafico"},
        {"Label6", "Seleziona Elemento"}, {"Label7", "Velto Racing Rodavo V2.0"}};
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(get<QLabel>(name)->text(), QString::fromUtf8(caption)) << name;
    const std::pair<const char *, const char *> buttons[] = {
        {"Command1", "LOAD ALL"}, {"Command2", "SAVE"}, {"Command3", "DELETE"},
        {"Command4", "CLEAR"},    {"Command5", "ESC"},  {"Command6", "Grafico"}};
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(get<QPushButton>(name)->text(), caption) << name;
    platform::testkit::expectCaptions(
        *window, {{"Label2", "Text1"},  {"Label3", "Combo3"},  {"Label4", "Combo2"},
                  {"Label5", "Text4"},  {"Label9", "Combo4"},  {"Label10", "Text3"},
                  {"Label8", "Text2"},  {"Label11", "Text5"},  {"Label12", "Text6"},
                  {"Label13", "Text7"}, {"Label14", "Text8"},  {"Label15", "Text9"},
                  {"Label6", "Combo1"}});
    EXPECT_EQ(get<QGroupBox>("Frame2")->title(), "Info");
    EXPECT_EQ(itemsOf(get<QComboBox>("Combo3")).size(), 27);
    EXPECT_EQ(itemsOf(get<QComboBox>("Combo2")).mid(0, 3), (QStringList{"1C", "5C", "10C"}));
    EXPECT_EQ(itemsOf(get<QComboBox>("Combo2")).size(), 22);
    EXPECT_EQ(itemsOf(get<QComboBox>("Combo4")), (QStringList{"HC", "ST"}));

    // The picture stays hidden until Grafico shows a pack's graph.
    EXPECT_TRUE(picture()->isHidden());
    EXPECT_EQ(models(), (QStringList{"Alpha", "Orion", "Zeta"}));
    EXPECT_EQ(itemsOf(combo1()).size(), 3);
    // Items are ordered by model, so Orion is the second item; its text starts with the id and
    // then the captioned fields.
    EXPECT_TRUE(itemsOf(combo1()).at(1).startsWith("1   -      Modello  Orion\t     Pacco N°  1"));
    EXPECT_EQ(combo1()->currentText(), "");
    // All twelve fields start empty and nothing is picked.
    EXPECT_EQ(fields(), noFields);
    EXPECT_EQ(status(), "Lista Completa");
}

TEST_F(PackWindow, PickLoadsThePackWithDashesForMissingValues)
{
    RecordedStatements statements;
    pickPack("Orion");
    // A pick sends exactly one statement, which selects the pack by its id.
    EXPECT_EQ(statements.texts(), QStringList{"SELECT * FROM Lipo WHERE id = 1"});
    EXPECT_EQ(status(), "");
    // The fields run Modello, Capacità, Scarica, Peso, Package, Dimensioni, Data, m Ohm, Numero
    // Scariche, Tempo, Pacco N° and File Grafico.
    EXPECT_EQ(fields(), (QStringList{"Orion", "5000", "90C", "312", "HC", "139x47x25",
                                     "03/2024", "4", "12", "8'30", "1", "orion"}));
    pickPack("Zeta");
    // Data, resistance, discharges, time and graph show "-"; dimensions and number stay empty.
    EXPECT_EQ(fields(), (QStringList{"Zeta", "4600", "60C", "298", "ST", "", "-", "-", "-", "-",
                                     "", "-"}));
}

TEST_F(PackWindow, SaveRefusesMissingFieldsInOrderWithoutTouchingTheDatabase)
{
    struct Case {
        QStringList fields;
        QString message;
        const char *focus;
    };
    const QStringList complete = {"Nova", "5000", "90C", "312", "HC"};
    const auto with = [&](int index, const QString &text) {
        QStringList f = complete;
        f[index] = text;
        return f;
    };
    // The all-empty case reports Modello, so the checks run in field order and stop at the first
    // failing field. Blanks count as missing, and the weight must read as a number: "3a" and
    // "1,2,3" are refused, while the next test stores " 12,5 ".
    const Case cases[] = {
        {{"", "", "", "", ""}, "Inserire Modello", "Text1"},
        {with(0, "   "), "Inserire Modello", "Text1"},
        {with(1, " "), QString::fromUtf8("Inserire Capacità"), "Combo3"},
        {with(2, ""), "Inserire Scarica", "Combo2"},
        {with(3, ""), "Inserire Peso", "Text4"},
        {with(3, "3a"), "Inserire Peso", "Text4"},
        {with(3, "1,2,3"), "Inserire Peso", "Text4"},
        {with(4, "  "), "Inserire Package", "Combo4"},
    };
    // A graph is drawn for Orion so that Grafico can show the picture before each refused SAVE.
    writeGraph("orion", Qt::red);
    pickPack("Orion");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Each case first shows the picture, so the test can check that a refused SAVE hides it
        // again.
        click("Command6");
        ASSERT_FALSE(picture()->isHidden());
        fill(c.fields);
        get<QWidget>("Command1")->setFocus();
        RecordedStatements statements;
        click("Command2");
        EXPECT_TRUE(statements.texts().isEmpty());
        EXPECT_EQ(status(), c.message);
        QWidget *focus = window->focusWidget();
        // Focus may land on an unnamed child such as a combo box's inner line edit, so the walk
        // climbs to the first named ancestor before comparing.
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        EXPECT_EQ(focus, get<QWidget>(c.focus));
        EXPECT_TRUE(picture()->isHidden());
        // A refused SAVE keeps the picked pack in the picker.
        EXPECT_TRUE(combo1()->currentText().startsWith("1   -"));
        click("Command6"); // the state was still "B": this press only resets it
        EXPECT_TRUE(picture()->isHidden());
    }
}

TEST_F(PackWindow, SaveOfANewPackFillsInEmptyFieldsAndReloads)
{
    struct Case {
        QString package;
        QString dimensions;
    };
    // The package fills in empty dimensions: HC gives 139x47x25 and ST gives 135x48x25, while
    // lowercase hc matches neither and leaves them empty.
    const Case cases[] = {{"HC", "139x47x25"}, {"ST", "135x48x25"}, {"hc", ""}};
    // Each save is expected to take the next id after 3, so the rows are checked at 4, 5 and 6.
    int id = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.package.toStdString());
        fill({"New'pack", "5000", "90C", " 12,5 ", c.package});
        RecordedStatements statements;
        click("Command2");
        ++id;
        ASSERT_EQ(statements.texts().size(), 2);
        // The apostrophe is doubled, the weight is stored with its spaces, and every empty field
        // after the dimensions is written as "-".
        EXPECT_EQ(statements.texts().at(0),
                  "INSERT INTO Lipo (M, A, C, GR, H, D,Data, mh, NS, TS,P, F) VALUES "
                  "('New''pack', '5000', '90C', ' 12,5 ', '" + c.package + "', '" +
                      c.dimensions + "', '-', '-', '-', '-', '-', '-')");
        // After the insert, the list is reloaded with the shorter column set.
        EXPECT_EQ(statements.texts().at(1),
                  "SELECT ID, M, A, C, GR, H, TS , P FROM Lipo ORDER BY M ASC");
        EXPECT_EQ(drive.rows(QString("SELECT M, GR, D, Data, F FROM Lipo WHERE ID = %1").arg(id)),
                  (QList<QStringList>{{"New'pack", " 12,5 ", c.dimensions, "-", "-"}}));
        EXPECT_EQ(status(), "Lista Completa ");
        EXPECT_EQ(fields(), noFields);
        EXPECT_EQ(combo1()->currentText(), "");
    }
    // A second save right away finds the fields empty.
    click("Command2");
    EXPECT_EQ(status(), "Inserire Modello");
}

TEST_F(PackWindow, SaveAfterAPickRewritesThatPack)
{
    pickPack("Zeta");
    editOf("Text1")->setText("Zeta 2");
    editOf("Text3")->clear();
    RecordedStatements statements;
    click("Command2");
    // The update in one transaction with the pack's reading, which finds what the pick showed.
    ASSERT_GE(statements.texts().size(), 4);
    EXPECT_EQ(statements.texts().mid(0, 4),
              (QStringList{"BEGIN IMMEDIATE",
                           "SELECT M, A, C, GR, H, D, Data, mH, NS, TS, P, F FROM Lipo WHERE "
                           "ID = 2",
                           "UPDATE Lipo SET M = 'Zeta 2', A = '4600', C = '60C', GR = '298', "
                           "H = 'ST', D = '135x48x25', DATA = '-', mh = '-', NS = '-', TS = '-', "
                           "P = '-', F = '-' WHERE id = 2",
                           "COMMIT"}));
    EXPECT_EQ(drive.rows("SELECT ID, M FROM Lipo WHERE M LIKE 'Zeta%'"),
              (QList<QStringList>{{"2", "Zeta 2"}}));
    EXPECT_EQ(models(), (QStringList{"Alpha", "Orion", "Zeta 2"}));
    EXPECT_EQ(status(), "Lista Completa ");
}

TEST_F(PackWindow, PacksWithLargeIdsCanBePickedSavedAndDeleted)
{
    // A pack with id 40000 must go through pick, save and delete by that id.
    drive.exec("INSERT INTO Lipo (ID, M, A, C, GR, H) VALUES (40000, 'Big', '1', '1C', '1', "
               "'HC')");
    click("Command1");
    pickPack("Big");
    EXPECT_EQ(fields().first(), "Big");
    editOf("Text4")->setText("2");
    click("Command2");
    EXPECT_EQ(drive.rows("SELECT GR FROM Lipo WHERE ID = 40000"), (QList<QStringList>{{"2"}}));
    pickPack("Big");
    click("Command3");
    EXPECT_TRUE(drive.rows("SELECT * FROM Lipo WHERE ID = 40000").isEmpty());
}

TEST_F(PackWindow, DeleteNeedsAPickedPack)
{
    RecordedStatements statements;
    click("Command3");
    EXPECT_EQ(status(), "Selezionare Elemento");
    EXPECT_TRUE(statements.texts().isEmpty());

    pickPack("Orion");
    click("Command3");
    // The pick's SELECT is recorded first, so the delete is the second statement.
    EXPECT_EQ(statements.texts().at(1), "DELETE * FROM Lipo WHERE id = 1");
    EXPECT_EQ(models(), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(status(), "Lista Completa ");
    EXPECT_EQ(fields(), noFields);
}

TEST_F(PackWindow, ClearEmptiesTheFieldsAndKeepsTheLists)
{
    pickPack("Orion");
    click("Command4");
    EXPECT_EQ(fields(), noFields);
    EXPECT_EQ(combo1()->currentText(), "");
    EXPECT_EQ(combo1()->count(), 3);
    EXPECT_EQ(status(), "Valori Annullati ");
}

TEST_F(PackWindow, AVanishedPackIsReportedAndTheFieldsStay)
{
    fill({"typed"});
    // The pack is deleted behind the window's back, so the pick reads no row.
    drive.exec("DELETE FROM Lipo WHERE ID = 1");
    pickPack("Orion");
    EXPECT_EQ(status(), QString::fromUtf8("Il pacco scelto non esiste più: è stato eliminato"));
    EXPECT_EQ(fields().first(), "typed");
}

// A second window on the same drive deletes Zeta between this window's pick and its SAVE.
TEST_F(PackWindow, ASaveOverAPackThatAnotherWindowDeletedChangesNothing)
{
    pack_register::Form1 other(drive.path());
    pickPack("Zeta");
    editOf("Text1")->setText("Zeta Pro");
    auto *otherPicker = platform::testkit::findControl<QComboBox>(other, "Combo1");
    pickItem(otherPicker, otherPicker->findText("Modello  Zeta\t", Qt::MatchContains));
    platform::testkit::findControl<QPushButton>(other, "Command3")->click();
    ASSERT_TRUE(drive.rows("SELECT * FROM Lipo WHERE ID = 2").isEmpty());

    click("Command2");
    EXPECT_EQ(status(), pack_register::messages::packVanishedOnSave);
    EXPECT_EQ(fields().first(), "Zeta Pro");
    // The refused save leaves the list as it was and writes no row, so only the two other packs
    // remain.
    EXPECT_EQ(models(), (QStringList{"Alpha", "Orion", "Zeta"})); // not reloaded
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo"), (QList<QStringList>{{"2"}}));
}

// Two connections, one pack: another program's change between the pick and the SAVE is
// never written over unseen; the refusal names the fields it changed, the edit stays, and
// the next SAVE writes it.
TEST_F(PackWindow, ASaveOverAPackChangedSinceThePickIsRefusedWithWhatChanged)
{
    // The stored m Ohm changes after the pick while Numero Scariche is edited. The first SAVE
    // names the changed field and writes nothing; the second writes the edit, since the stored
    // values are then what the window has seen.
    pickPack("Zeta");
    editOf("Text6")->setText("40");
    drive.exec("UPDATE Lipo SET mH = '9' WHERE ID = 2");
    click("Command2");
    EXPECT_EQ(status(), "Non salvato: un altro computer ha cambiato questo pacco dopo la scelta; "
                        "ora: m Ohm 9. I campi tengono le modifiche: SAVE di nuovo le scrive al "
                        "suo posto");
    EXPECT_EQ(editOf("Text6")->text(), "40");
    EXPECT_EQ(drive.rows("SELECT mH, NS FROM Lipo WHERE ID = 2"),
              (QList<QStringList>{{"9", "<null>"}}));

    click("Command2");
    EXPECT_EQ(status(), "Lista Completa ");
    EXPECT_EQ(drive.rows("SELECT NS FROM Lipo WHERE ID = 2"), (QList<QStringList>{{"40"}}));
}

// A stored value longer than its field can hold is never cut: the pick says so and loads
// nothing, and no SAVE can write a cut value over the pack.
TEST_F(PackWindow, AValueLongerThanItsFieldIsRefusedNeverCut)
{
    // 40000 characters are more than the 32767 that the field holds, as the error message states.
    const QString model(40000, QLatin1Char('M'));
    drive.exec("INSERT INTO Lipo (M, A, C, GR, H) VALUES ('" + model + "', '1', '1C', '1', "
               "'HC')");
    click("Command1");
    const QStringList items = itemsOf(combo1());
    const auto row = std::find_if(items.begin(), items.end(), [](const QString &item) {
        return item.contains("Modello  MMMM");
    });
    ASSERT_NE(row, items.end());
    pickItem(combo1(), int(row - items.begin()));
    EXPECT_EQ(status(), "Errore: Modello: il valore registrato ha 40000 caratteri, più dei 32767 "
                        "che il campo può tenere; il record non è stato caricato, per non "
                        "salvarlo tagliato");
    EXPECT_EQ(fields().first(), "");
    EXPECT_EQ(get<QComboBox>("Combo1")->currentText(), "");
    // The SAVE after the refused load leaves the stored 40000-character model whole.
    click("Command2");
    EXPECT_EQ(drive.rows("SELECT LENGTH(M) FROM Lipo WHERE M LIKE 'MMMM%'"),
              (QList<QStringList>{{"40000"}}));
}

TEST_F(PackWindow, KeyFiltersGuardTheEntryControls)
{
    // From the keys "1a.,- B2", Capacità, Peso, Numero Scariche and Pacco N° keep only the digits
    // "12". Combo1, Combo2 and Combo4 take no typed characters, and Modello takes them all.
    // Backspace works in every control, turning "48" into "4".
    const std::pair<const char *, const char *> typed[] = {
        {"Combo3", "12"}, {"Text4", "12"}, {"Text6", "12"}, {"Text8", "12"},
        {"Combo1", ""},   {"Combo2", ""},  {"Combo4", ""},  {"Text1", "1a.,- B2"}};
    for (const auto &[name, expected] : typed) {
        SCOPED_TRACE(name);
        QLineEdit *edit = editOf(name);
        edit->clear();
        QTest::keyClicks(get<QWidget>(name), "1a.,- B2");
        EXPECT_EQ(edit->text(), expected);
        edit->setText("48");
        QTest::keyClick(get<QWidget>(name), Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "4");
    }
}

TEST(TwoPrograms, WriteTheSameDatabaseFileAtOnce)
{
    TempDrive drive;
    gear_inventory::Form1 rodavo(drive.path());
    pack_register::Form1 celvane(drive.path());
    // Combo boxes are typed into through their line edit, and the other fields are line edits
    // themselves.
    const auto field = [](const QWidget &window, const char *name) {
        QWidget *control = platform::testkit::findControl<QWidget>(window, name);
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->lineEdit();
        return static_cast<QLineEdit *>(control);
    };

    // Another program holds the file's write lock for a moment while both programs save.
    sqlite3 *other = nullptr;
    // A third connection takes the file's write lock with BEGIN IMMEDIATE and releases it after
    // 300 ms. Saves made in that time must wait for the lock, not fail, since each one expects its
    // success message.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(drive.databasePath()).constData(), &other),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    for (int i = 0; i < 3; ++i) {
        field(celvane, "Text1")->setText(QString("Pack %1").arg(i));
        field(celvane, "Combo3")->setText("5000");
        field(celvane, "Combo2")->setText("90C");
        field(celvane, "Text4")->setText("300");
        field(celvane, "Combo4")->setText("HC");
        platform::testkit::findControl<QPushButton>(celvane, "Command2")->click();
        EXPECT_EQ(platform::testkit::findControl<QLabel>(celvane, "Label1")->text(),
                  "Lista Completa ");
        field(rodavo, "Text1")->setText(QString::number(20 + i));
        field(rodavo, "Combo3")->setText("48");
        field(rodavo, "Combo2")->setText("P");
        field(rodavo, "Text4")->setText("1");
        platform::testkit::findControl<QPushButton>(rodavo, "Command2")->click();
        EXPECT_EQ(platform::testkit::findControl<QLabel>(rodavo, "Label1")->text(),
                  "Inserimento effettuato con successo");
    }
    release.join();
    sqlite3_close(other);
    // All three saves of each program must be stored despite the held lock.
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo"), (QList<QStringList>{{"3"}}));
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"3"}}));
}

TEST(TwoPrograms, RunningAsTwoProcessesLoseNoWrite)
{
    TempDrive drive;
    platform::openSuiteDatabase(drive.path());
    QProcess rodavo;
    QProcess celvane;
    // Each process saves 300 records through its own window, and the counts must match exactly, so
    // no write is lost while the two compete for the file.
    const int writes = 300;
    platform::testkit::startProgram(rodavo, CONCURRENT_WRITER,
                                    {"rodavo", drive.path(), QString::number(writes)});
    platform::testkit::startProgram(celvane, CONCURRENT_WRITER,
                                    {"celvane", drive.path(), QString::number(writes)});
    platform::testkit::finishProgram(rodavo);
    platform::testkit::finishProgram(celvane);
    // On failure, concurrent_writer prints the first error it met, and that output is attached to
    // the failed check.
    EXPECT_EQ(rodavo.exitCode(), 0) << rodavo.readAllStandardOutput().toStdString();
    EXPECT_EQ(celvane.exitCode(), 0) << celvane.readAllStandardOutput().toStdString();
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"),
              (QList<QStringList>{{QString::number(writes)}}));
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo"),
              (QList<QStringList>{{QString::number(writes)}}));
}

TEST(PackImport, TheWindowOpensOnTheOldDatabaseWithItsPacksAndTheirMenu)
{
    // Needs an Access file opened on the local machine, so it is skipped on the server.
    SKIP_ON_SERVER();
    TempDrive drive;
    drive.putAccessFile("team.mdb");
    pack_register::Form1 window(drive.path());
    const auto get = [&](const char *name) { return window.findChild<QWidget *>(name); };
    const auto status = [&] { return static_cast<QLabel *>(get("Label1"))->text(); };

    // Opening on a drive that holds the old team.mdb imports its gears and packs, and the status
    // reports the counts.
    EXPECT_EQ(status(), "Importati 11 ingranaggi e 5 pacchi da C:\\TKX\\DB.mdb");
    auto *list = static_cast<QListWidget *>(get("List1"));
    EXPECT_EQ(list->count(), 5);
    EXPECT_TRUE(itemsOf(list).join('\n').contains("Zeta Ω"));

    const QStringList pack{"Nuovo", "5000", "90C", "312", "HC"};
    for (int i = 0; i < pack.size(); ++i)
        platform::setFieldText(get(packFields[i]), pack.at(i));
    static_cast<QAbstractButton *>(get("Command2"))->click();
    // The new pack is expected to take the id 32769.
    EXPECT_EQ(drive.rows("SELECT ID FROM Lipo WHERE M = 'Nuovo'"),
              (QList<QStringList>{{"32769"}}));

    const QString csv = drive.path() + "/pacchi.csv";
    const platform::SaveFileAnswer dialog([&](const QString &) { return csv; });
    list->findChild<QAction *>("ExportCsv")->trigger();
    // Six packs are exported: the five imported ones and the pack just saved.
    EXPECT_EQ(status(), "Esportati 6 pacchi in " + QDir::toNativeSeparators(csv));
}

// On the team's server, another computer's new pack shows in the open list; what the user
// picked and typed stays.
TEST_F(PackWindow, AnotherComputersChangeShowsInTheList)
{
    // Runs only against the team's server, where another computer's insert can be made.
    if (!platform::testkit::testsOnServer())
        GTEST_SKIP() << "a test of the team's server";
    pickPack("Zeta");
    const QString picked = get<QComboBox>("Combo1")->currentText();
    editOf("Text1")->setText("scritto");
    drive.execFromAnotherComputer("INSERT INTO Lipo (M, A, C, GR, H) VALUES ('Beta', '1', '1C', "
                                  "'1', 'ST')");
    // The list refreshes on its own, so the test polls until Beta appears, while the pick and the
    // typed text stay as they were.
    EXPECT_TRUE(platform::testkit::waitFor([&] { return models().contains("Beta"); }));
    EXPECT_EQ(status(), platform::changedByAnotherComputer);
    EXPECT_EQ(get<QComboBox>("Combo1")->currentText(), picked);
    EXPECT_EQ(editOf("Text1")->text(), "scritto");
}
