/*
 * Saves every hostile text in all twelve pack fields as a new pack, then checks that the stored
 * row and the fields shown after picking that pack again hold the same values. The loop counts
 * saves so that each pack's ID can be found, and at the end the table must hold exactly that many
 * rows.
 */
#include "pack_register/form1.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/randominput.h"
#include "platform/ui/fields.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::testkit::TempDrive;

TEST(HostilePackValues, AreStoredAndReadBackExactlyInEveryField)
{
    const char *const fields[] = {"Text1", "Combo3", "Combo2", "Text4", "Combo4", "Text3",
                                  "Text2", "Text5",  "Text6",  "Text7", "Text8",  "Text9"};
    TempDrive drive;
    pack_register::Form1 window(drive.path());
    int stored = 0;
    for (const QString &text : platform::testkit::hostileTexts()) {
        SCOPED_TRACE(text.left(40).toStdString());
        QStringList values(12, text);
        values[3] = QStringLiteral("12,5"); // the weight must be a number
        window.findChild<QPushButton *>("Command4")->click(); // a new pack, not the picked one
        for (int i = 0; i < 12; ++i)
            platform::setFieldText(window.findChild<QWidget *>(fields[i]), values.at(i));
        window.findChild<QPushButton *>("Command2")->click();
        ASSERT_EQ(window.findChild<QLabel *>("Label1")->text(), "Lista Completa ");
        // The query takes the count as the ID, so the saves must get IDs 1, 2, 3 in order; the
        // columns follow the order of fields.
        ++stored;
        EXPECT_EQ(drive.rows(QString("SELECT M, A, C, GR, H, D, Data, mH, NS, TS, P, F FROM Lipo "
                                     "WHERE ID = %1").arg(stored)),
                  QList<QStringList>{values});

        auto *picker = window.findChild<QComboBox *>("Combo1");
        const int row = picker->findText(QString::number(stored) + "   -", Qt::MatchStartsWith);
        ASSERT_GE(row, 0);
        picker->setCurrentIndex(row);
        // setCurrentIndex alone does not emit activated, which is what fills the fields.
        emit picker->activated(row);
        QStringList shown;
        for (const char *name : fields)
            shown << platform::fieldText(window.findChild<QWidget *>(name));
        EXPECT_EQ(shown, values);
    }
    if (!platform::testkit::testsOnServer())
        EXPECT_EQ(drive.rows("PRAGMA integrity_check"), (QList<QStringList>{{"ok"}}));
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo"),
              (QList<QStringList>{{QString::number(stored)}}));
}
