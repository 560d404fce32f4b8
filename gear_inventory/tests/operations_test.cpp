/*
 * GUI tests for Form1's main operations against the GearOperations fixture, which holds eight
 * seeded gears. Each test drives buttons and options, and uses RecordedStatements to capture the
 * SQL each click sends. It then checks the picker (Combo1), the list (List1), the four entry
 * fields, the status text and the stored rows. Together the tests cover FIND, SAVE as insert or
 * update, DELETE, LOAD ALL and CLEAR. They also cover the key filters on the entry controls and
 * how the picker text decides between updating and inserting.
 */
#include "gear_inventory/tests/gearoperations.h"

using namespace gearoperations;

TEST_F(GearOperations, FindListsOneTypeAndModuleByToothCount)
{
    // typeOption and moduleOption are option numbers: 1 and 2 are the C and P types, and 3 to 6
    // are modules 0.4, 0.6, 48 and 64. statement is the exact SQL FIND must send, and title is the
    // status text.
    struct Case {
        int typeOption;
        int moduleOption;
        QString statement;
        QString title;
        QList<GearRow> rows;
        // Picks the formatter that builds the expected items: full layout for the first case,
        // filtered layout for the rest.
        bool fullListLayout;
    };
    const Case cases[] = {
        {1, 3, "SELECT * FROM Gears where M= '0.4' AND T='C' order by d",
         "Lista Corone Modulo 0.4",
         {row("2", "9", "0.4", "C", "1"), row("1", "22", "0.4", "C", "3"),
          row("3", "110", "0.4", "C", "2")},
         true},
        {1, 4, "SELECT * FROM Gears where M= '0.6' AND T='C' order by d",
         "Lista Corone Modulo 0.6", {}, false},
        {1, 5, "SELECT * FROM Gears where M= '48' AND T='C' order by d",
         "Lista Corone Modulo 48", {row("6", "87", "48", "C", "1")}, false},
        {1, 6, "SELECT * FROM Gears where M= '64' AND T='C' order by d",
         "Lista Corone Modulo 64", {}, false},
        {2, 3, "SELECT * FROM Gears where M= '0.4' AND T='P' order by d",
         "Lista Pignioni Modulo 0.4", {}, false},
        {2, 4, "SELECT * FROM Gears where M= '0.6' AND T='P' order by d",
         "Lista Pignioni Modulo 0.6", {row("8", "14", "0.6", "P", "2")}, false},
        {2, 5, "SELECT * FROM Gears where M= '48' AND T='P' order by d",
         "Lista Pignioni Modulo 48",
         {row("5", "16", "48", "P", ""), row("4", "18", "48", "P", "4")}, false},
        {2, 6, "SELECT * FROM Gears where M= '64' AND T='P' order by d",
         "Lista Pignioni Modulo 64", {}, false},
    };
    // The fields are filled first so that each case can check that FIND leaves them unchanged.
    fill("5", "48", "P", "7");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        option(c.typeOption)->click();
        option(c.moduleOption)->click();
        QStringList pickerItems;
        QStringList listItems;
        for (const GearRow &gear : c.rows) {
            pickerItems << (c.fullListLayout ? fullPickerItem(gear) : filteredPickerItem(gear));
            listItems << (c.fullListLayout ? fullListItem(gear) : filteredListItem(gear));
        }
        // Pressing twice checks that FIND gives the same SQL and lists each time, not just on the
        // first run.
        for (int press = 0; press < 2; ++press) { // a second press gives the same lists
            // Scoped per press, so it holds only the statements from this click.
            RecordedStatements statements;
            click("Command6");
            EXPECT_EQ(statements.texts(), QStringList{c.statement});
            EXPECT_EQ(itemsOf(combo1()), pickerItems);
            EXPECT_EQ(itemsOf(list1()), listItems);
            EXPECT_EQ(status(), c.title);
            // An empty list says which filter emptied it; a list with rows says nothing.
            EXPECT_EQ(emptyListNote(list1()),
                      c.rows.isEmpty() ? c.title + ": nessun ingranaggio.\nL'elenco mostra solo "
                                                   "questo tipo e modulo:\nLOAD ALL mostra tutto "
                                                   "il magazzino."
                                       : QString());
        }
        // FIND clears the picker text but keeps the typed fields and the checked options.
        EXPECT_EQ(combo1()->currentText(), "");
        EXPECT_EQ(fields(), (QStringList{"5", "48", "P", "7"}));
        EXPECT_TRUE(option(c.typeOption)->isChecked());
        EXPECT_TRUE(option(c.moduleOption)->isChecked());
    }
}

TEST_F(GearOperations, SaveRefusesBlankOrNonNumericFieldsInOrder)
{
    struct Case {
        // The order of the fields checked in the cases below.
        QStringList fields; // teeth, module, type, quantity
        QString message;
        const char *focus;
    };
    // Checks run in field order and stop at the first bad field. Denti comes before Modulo, then
    // Tipo, then QTY, so all-blank input reports Denti. Each failure moves focus to that field's
    // control.
    const Case cases[] = {
        {{"", "", "", ""}, "Denti", "Text1"},
        {{"   ", "48", "P", "2"}, "Denti", "Text1"},
        {{"18", " ", "P", "2"}, "Inserire Modulo", "Combo3"},
        {{"18", "48", "", ""}, "Tipo", "Combo2"},
        {{"18", "48", "P", ""}, "QTY", "Text4"},
        {{"18", "48", "P", "  "}, "QTY", "Text4"},
        {{"18", "48", "P", "2a"}, "QTY", "Text4"},
        {{"18", "48", "P", "1.5"}, "QTY", "Text4"},
        {{"18", "48", "P", "-3"}, "QTY", "Text4"},
        // Beyond what the whole-number columns hold exactly (stored rounded as 1e+20).
        {{"99999999999999999999", "48", "P", "2"}, "Denti", "Text1"},
        {{"18", "48", "P", "9223372036854775808"}, "QTY", "Text4"},
    };
    // A record is picked first, so a refusal can be shown not to disturb the pick or the list.
    pickRecord(4);
    const QString picked = combo1()->currentText();
    const QStringList rowsBefore = itemsOf(list1());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.join('|').toStdString());
        fill(c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
        // Focus is moved away before each SAVE, so the focus check proves SAVE itself moved it.
        get<QWidget>("Command1")->setFocus();
        RecordedStatements statements;
        click("Command2");
        // A refused SAVE sends no SQL at all.
        EXPECT_TRUE(statements.texts().isEmpty());
        EXPECT_EQ(status(), c.message);
        QWidget *focus = window->focusWidget();
        // The focused widget can be a combo box's unnamed line edit, so the loop walks up to the
        // first named ancestor.
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget(); // a combo box's edit field
        EXPECT_EQ(focus, get<QWidget>(c.focus));
        EXPECT_EQ(fields(), c.fields);
        EXPECT_EQ(combo1()->currentText(), picked);
        EXPECT_EQ(itemsOf(list1()), rowsBefore);
    }
    // After all refusals, record 4 still holds its seeded values.
    EXPECT_EQ(drive.rows("SELECT D, M, T, QTY FROM Gears WHERE ID = 4"),
              (QList<QStringList>{{"18", "48", "P", "4"}}));
}

TEST_F(GearOperations, SaveWithoutAPickedRecordInsertsValuesExactlyAsTyped)
{
    // Quotes can only be pasted; spaces around the module and type are kept.
    fill("2'1", " 0'6", "P' ", " 0 ");
    option(4)->click();
    RecordedStatements statements;
    click("Command2");
    ASSERT_GE(statements.texts().size(), 1);
    EXPECT_EQ(statements.texts().first(),
              "INSERT INTO Gears (D, M, T, QTY) VALUES ('2''1', ' 0''6', 'P'' ', ' 0 ')");
    // With eight seeded gears, the new one is ID 9.
    EXPECT_EQ(drive.rows("SELECT D, M, T FROM Gears WHERE ID = 9"),
              (QList<QStringList>{{"2'1", " 0'6", "P' "}}));
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
    // The type "P' " is neither "C" nor "P": the refresh lists nothing and keeps the fields.
    EXPECT_EQ(combo1()->count(), 0);
    EXPECT_EQ(fields(), (QStringList{"2'1", " 0'6", "P' ", " 0 "}));
}

TEST_F(GearOperations, SelectionLoadsTheRecordAndSaveUpdatesIt)
{
    option(2)->click();
    option(6)->click();
    // Picking a record fills the four fields from it but leaves the options alone.
    pickRecord(5);
    EXPECT_EQ(status(), "");
    // A field without a value loads as an empty text; the options stay as they were.
    EXPECT_EQ(fields(), (QStringList{"16", "48", "P", ""}));
    EXPECT_TRUE(option(2)->isChecked());
    EXPECT_TRUE(option(6)->isChecked());

    text4()->setText("6");
    // Option 5 is module 48, so the refresh after SAVE uses 48 rather than the 64 checked at pick
    // time.
    option(5)->click();
    RecordedStatements statements;
    click("Command2");
    // The update in one transaction with the record's reading, which finds what the pick
    // showed; then the refresh.
    EXPECT_EQ(statements.texts(),
              (QStringList{"BEGIN IMMEDIATE", "SELECT D, M, T, QTY FROM Gears WHERE ID = 5",
                           "UPDATE Gears SET D = '16', M = '48', T = 'P', QTY = '6' WHERE id = 5",
                           "COMMIT", "SELECT * FROM Gears where M= '48' AND T='P' order by d"}));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(drive.rows("SELECT D, M, T, QTY FROM Gears WHERE ID = 5"),
              (QList<QStringList>{{"16", "48", "P", "6"}}));
    // The refresh lists pinions of module 48 in the filtered layout and empties the fields.
    EXPECT_EQ(itemsOf(list1()), (QStringList{filteredListItem(row("5", "16", "48", "P", "6")),
                                             filteredListItem(row("4", "18", "48", "P", "4"))}));
    // The filtered list is ordered by tooth count, so gear 5 with 16 teeth comes before gear 4
    // with 18.
    EXPECT_EQ(pickerIds(), (QStringList{"5", "4"}));
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(combo1()->currentText(), "");
}

TEST_F(GearOperations, PickerTextDecidesBetweenUpdateAndInsert)
{
    // Shortened with Backspace, the text still begins with the ID and its spaces.
    pickRecord(6);
    combo1()->lineEdit()->end(false);
    // The text is cut back to 20 characters, which still keeps the leading ID, so SAVE updates
    // gear 6 and the count stays 8.
    while (combo1()->currentText().size() > 20)
        QTest::keyClick(combo1(), Qt::Key_Backspace);
    EXPECT_EQ(combo1()->currentText(), "6   -      Denti  87");
    click("Command2");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"8"}}));

    // Erased completely, the same values are saved as a copy.
    click("Command1");
    pickRecord(6);
    combo1()->lineEdit()->selectAll();
    // Ctrl+X with all text selected leaves the picker empty, so SAVE inserts a copy as ID 9.
    QTest::keyClick(combo1()->lineEdit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(combo1()->currentText(), "");
    click("Command2");
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
    EXPECT_EQ(drive.rows("SELECT ID, D, M, T, QTY FROM Gears WHERE D = 87"),
              (QList<QStringList>{{"6", "87", "48", "C", "1"}, {"9", "87", "48", "C", "1"}}));
}

TEST_F(GearOperations, RefreshListsTheTypeFieldAndTheCheckedModule)
{
    struct Case {
        QString type;
        int moduleOption;
        QStringList ids; // of the listed rows
        bool fieldsEmptied;
    };
    // The type field alone, C or P, decides what the refresh lists. Lowercase c or p lists nothing
    // and leaves the fields as typed. A type that lists rows clears the fields, even when the list
    // is empty, as in C with module 64.
    const Case cases[] = {
        {"C", 3, {"2", "1", "3"}, true},
        {"P", 5, {"5", "4"}, true},
        {"C", 6, {}, true},
        {"c", 3, {}, false},
        {"p", 5, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // Removes the gear each earlier case inserted, so every case starts from the eight seeded
        // gears.
        drive.exec("DELETE FROM Gears WHERE ID > 8");
        // Option 2 (P) is checked even for type C, to show the refresh ignores the type options.
        option(2)->click(); // the type options play no part
        option(c.moduleOption)->click();
        fill("99", "0.6", c.type, "1");
        click("Command2");
        // The new gear is of module 0.6, but the checked module is listed.
        EXPECT_EQ(pickerIds(), c.ids);
        for (const QString &item : itemsOf(list1()))
            EXPECT_TRUE(item.contains("    -    Denti \t")) << item.toStdString();
        const QStringList kept = {"99", "0.6", c.type, "1"};
        const QStringList emptied = {"", "", "", ""};
        EXPECT_EQ(fields(), c.fieldsEmptied ? emptied : kept);
        EXPECT_EQ(status(), "Inserimento effettuato con successo");
        EXPECT_TRUE(option(2)->isChecked());
        EXPECT_TRUE(option(c.moduleOption)->isChecked());
    }
}

TEST_F(GearOperations, DeleteRemovesThePickedRecordAndListsWhatIsLeftOfItsKind)
{
    RecordedStatements statements;
    // DELETE without a pick only sets the status, sends no SQL and leaves the eight items.
    click("Command3");
    EXPECT_EQ(status(), "Selezionare Elemento");
    EXPECT_TRUE(statements.texts().isEmpty());
    EXPECT_EQ(combo1()->count(), 8);

    pickRecord(4);
    statements.clear();
    click("Command3");
    // DELETE is followed by a FIND-style refresh for the deleted record's module and type.
    EXPECT_EQ(statements.texts(),
              (QStringList{"DELETE * FROM Gears WHERE id = 4",
                           "SELECT * FROM Gears where M= '48' AND T='P' order by d"}));
    EXPECT_EQ(status(), "Record Eliminato");
    EXPECT_TRUE(drive.rows("SELECT * FROM Gears WHERE ID = 4").isEmpty());
    // The options follow the deleted record's type and module.
    EXPECT_TRUE(option(2)->isChecked());
    EXPECT_TRUE(option(5)->isChecked());
    EXPECT_EQ(pickerIds(), QStringList{"5"});
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));

    // The last pinion of module 48: the lists end up empty, the message stays.
    pickItem(combo1(), 0);
    click("Command3");
    EXPECT_EQ(combo1()->count(), 0);
    EXPECT_EQ(list1()->count(), 0);
    EXPECT_EQ(status(), "Record Eliminato");
    EXPECT_TRUE(emptyListNote(list1()).startsWith("Lista Pignioni Modulo 48: nessun ingranaggio"));
    // A full list says nothing of a filter, whatever it holds.
    click("Command1");
    EXPECT_GT(list1()->count(), 0);
    EXPECT_EQ(emptyListNote(list1()), "");
    drive.exec("DELETE FROM Gears");
    click("Command1");
    EXPECT_EQ(list1()->count(), 0);
    EXPECT_EQ(emptyListNote(list1()), "");
}

TEST_F(GearOperations, RecordsWithLargeIdsCanBePickedSavedAndDeleted)
{
    // An ID well above the seeded ones checks that picking, updating and deleting are not limited
    // to small IDs.
    drive.exec("INSERT INTO Gears (ID, D, M, T, QTY) VALUES (40000, '33', '64', 'P', '1')");
    click("Command1");
    pickRecord(40000);
    EXPECT_EQ(fields(), (QStringList{"33", "64", "P", "1"}));
    text4()->setText("2");
    click("Command2");
    EXPECT_EQ(drive.rows("SELECT QTY FROM Gears WHERE ID = 40000"), (QList<QStringList>{{"2"}}));

    click("Command1");
    pickRecord(40000);
    click("Command3");
    EXPECT_TRUE(drive.rows("SELECT * FROM Gears WHERE ID = 40000").isEmpty());
}

TEST_F(GearOperations, AVanishedRecordIsReportedAndTheFieldsStay)
{
    // The fields are filled before the pick, so the check can show a failed pick leaves them
    // alone.
    fill("1", "0.6", "C", "9");
    // Gear 6 is deleted behind the window's back while it still shows in the picker.
    drive.exec("DELETE FROM Gears WHERE ID = 6");
    pickRecord(6);
    EXPECT_EQ(status(), messages::gearVanished);
    EXPECT_EQ(fields(), (QStringList{"1", "0.6", "C", "9"}));
}

TEST_F(GearOperations, PicksInTypeAndModuleFieldsSetTheirOptions)
{
    // Picking "P" in the type combo checks option 2. Picking "48" in the module combo checks
    // option 5 and leaves option 2 checked.
    pickItem(combo2(), 1);
    EXPECT_EQ(combo2()->currentText(), "P");
    EXPECT_TRUE(option(2)->isChecked());
    pickItem(combo3(), 2);
    EXPECT_EQ(combo3()->currentText(), "48");
    EXPECT_TRUE(option(5)->isChecked());
    EXPECT_TRUE(option(2)->isChecked());
}

TEST_F(GearOperations, KeyFiltersGuardEachEntryControl)
{
    // Each entry gives a control's name and what typing "1a.,- B2" leaves in it: the two line
    // edits keep only the digits, and the three combos keep none of those characters.
    const std::pair<const char *, QString> typed[] = {
        {"Text1", "12"}, {"Text4", "12"}, {"Combo1", ""}, {"Combo2", ""}, {"Combo3", ""}};
    for (const auto &[name, expected] : typed) {
        SCOPED_TRACE(name);
        QWidget *control = get<QWidget>(name);
        auto *edit = qobject_cast<QLineEdit *>(control);
        if (!edit)
            edit = static_cast<QComboBox *>(control)->lineEdit();
        edit->clear();
        control->setFocus();
        QTest::keyClicks(control, "1a.,- B2");
        EXPECT_EQ(edit->text(), expected);
        edit->setText("48");
        edit->end(false);
        // Backspace at the end removes the last character.
        QTest::keyClick(control, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "4");
        // Delete works wherever Backspace does; under X11 it carries the DEL character.
        edit->setText("48");
        edit->home(false);
        // The key event carries character 127, so the filter must let it through as an editing
        // key, not treat it as typed text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        QApplication::sendEvent(control, &press);
        EXPECT_EQ(edit->text(), "8");
    }
}

TEST_F(GearOperations, APickThenOneBackspaceLeavesNoRecordChosenAndSaveInserts)
{
    // Makes the window active, so the Backspace below reaches the focused picker.
    QApplication::setActiveWindow(window.get());
    combo1()->setFocus();
    pickRecord(4);
    EXPECT_EQ(fields(), (QStringList{"18", "48", "P", "4"}));
    // A single Backspace after a pick empties the picker's text, so no record counts as chosen and
    // SAVE inserts ID 9 instead of updating gear 4.
    QTest::keyClick(combo1(), Qt::Key_Backspace);
    EXPECT_EQ(combo1()->currentText(), "");
    click("Command2");
    EXPECT_EQ(status(), messages::inserted);
    EXPECT_EQ(drive.rows("SELECT ID, D, M, T, QTY FROM Gears WHERE D = 18"),
              (QList<QStringList>{{"4", "18", "48", "P", "4"}, {"9", "18", "48", "P", "4"}}));
}

TEST_F(GearOperations, LoadAllListsByToothCountAndResetsTheWindow)
{
    option(2)->click();
    option(6)->click();
    fill("5", "48", "P", "7");
    pickRecord(1);
    RecordedStatements statements;
    click("Command1");
    // LOAD ALL sends its ordered SELECT and then the statement named statements::mayNeedOrdering.
    EXPECT_EQ(statements.texts(), (QStringList{"SELECT ID, D, M, T, QTY FROM Gears ORDER BY D ASC",
                                               statements::mayNeedOrdering}));
    // Picker order follows tooth count ascending across all eight gears.
    EXPECT_EQ(pickerIds(), (QStringList{"2", "8", "5", "4", "1", "7", "6", "3"}));
    EXPECT_EQ(itemsOf(list1()).first(), fullListItem(row("2", "9", "0.4", "C", "1")));
    EXPECT_EQ(status(), "Lista Completa ");
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(combo1()->currentText(), "");
    // LOAD ALL resets the options to the first type and first module and clears the fields and
    // picker text.
    EXPECT_TRUE(option(1)->isChecked());
    EXPECT_TRUE(option(3)->isChecked());
}

TEST_F(GearOperations, ClearEmptiesTheFieldsAndTheNextSaveInserts)
{
    pickRecord(1);
    // CLEAR empties the fields and the picker text, but keeps the picker's items.
    click("Command4");
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(combo1()->currentText(), "");
    EXPECT_EQ(combo1()->count(), 8);
    EXPECT_EQ(status(), "Valori Annullati ");
    fill("40", "64", "C", "1");
    // With no record chosen after CLEAR, SAVE inserts, so there are nine rows.
    click("Command2");
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"9"}}));
}

TEST_F(GearOperations, ClickingARowOfTheListDoesNothing)
{
    const QRect rect = list1()->visualItemRect(list1()->item(2));
    // A left click on a list row does not load the record into the fields.
    QTest::mouseClick(list1()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(status(), "Lista Completa");
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(combo1()->currentText(), "");
}

TEST_F(GearOperations, EscClosesTheWindow)
{
    EXPECT_TRUE(window->isVisible());
    // Command5 hides the window rather than leaving it visible.
    click("Command5");
    EXPECT_FALSE(window->isVisible());
}
