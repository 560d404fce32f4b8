/*
 * Drives the gear window through its SAVE button with awkward texts. It checks that they reach the
 * Gears table and come back unchanged, and that a text holding a NUL character is refused without
 * writing anything. Fields are filled by object name through the platform's field setter, and the
 * status label is read after each save.
 */
#include "gear_inventory/form1.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/randominput.h"
#include "platform/ui/fields.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::testkit::TempDrive;

namespace {

// Fills tooth count, module, type and quantity in that order, so values must hold at least four
// entries, then presses SAVE.
void save(gear_inventory::Form1 &window, const QStringList &values)
{
    const char *const fields[] = {"Text1", "Combo3", "Combo2", "Text4"};
    for (int i = 0; i < 4; ++i)
        platform::setFieldText(window.findChild<QWidget *>(fields[i]), values.at(i));
    window.findChild<QPushButton *>("Command2")->click();
}

QString status(const gear_inventory::Form1 &window)
{
    return window.findChild<QLabel *>("Label1")->text();
}

} // namespace

TEST(HostileValues, AreStoredAndReadBackExactly)
{
    TempDrive drive;
    gear_inventory::Form1 window(drive.path());
    int stored = 0;
    for (const QString &text : platform::testkit::hostileTexts()) {
        SCOPED_TRACE(text.left(40).toStdString());
        // Tooth count, module and type take any pasted text; the quantity must be a number.
        window.findChild<QPushButton *>("Command4")->click(); // a new record, not the picked one
        save(window, {text, text, text, "1"});
        ASSERT_EQ(status(window), "Inserimento effettuato con successo");
        // The table starts empty and each save inserts one row, so the n-th saved text is expected
        // under ID n.
        ++stored;
        EXPECT_EQ(drive.rows(QString("SELECT D, M, T FROM Gears WHERE ID = %1").arg(stored)),
                  (QList<QStringList>{{text, text, text}}));

        // Picked again, the record shows the same texts.
        window.findChild<QPushButton *>("Command1")->click();
        auto *picker = window.findChild<QComboBox *>("Combo1");
        const int row = picker->findText(QString::number(stored) + "   -", Qt::MatchStartsWith);
        ASSERT_GE(row, 0);
        picker->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, the signal a user's pick sends, so it is
        // emitted here to load the record into the fields.
        emit picker->activated(row);
        EXPECT_EQ(platform::fieldText(window.findChild<QWidget *>("Combo3")), text);
    }
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"),
              (QList<QStringList>{{QString::number(stored)}}));
    if (!platform::testkit::testsOnServer())
        EXPECT_EQ(drive.rows("PRAGMA integrity_check"), (QList<QStringList>{{"ok"}}));
}

TEST(HostileValues, ANulCharacterIsRefusedWithAClearMessage)
{
    TempDrive drive;
    gear_inventory::Form1 window(drive.path());
    // The NUL sits in the middle of the module, followed by text shaped like the end of a SQL
    // statement.
    const QString withNul = QStringLiteral("4") + QChar(0) + QStringLiteral("8'); DELETE");
    save(window, {"22", withNul, "P", "1"});
    EXPECT_EQ(status(window),
              "Errore: un testo contiene il carattere NUL (codice 0), che non si può "
              "registrare");
    // The refused save wrote nothing, so the table is still empty.
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"0"}}));
    // The same window then saves ordinary values, which shows the refusal leaves it usable.
    save(window, {"22", "48", "P", "1"});
    EXPECT_EQ(status(window), "Inserimento effettuato con successo");
}
