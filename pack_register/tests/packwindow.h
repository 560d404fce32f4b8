/*
 * Shared fixture for the pack window tests. SetUp inserts three Lipo rows: one with every column
 * filled, one with only the first five, and one that also sets F to "-". It then opens a
 * pack_register::Form1 on the temporary drive and shows it. The helpers read and write the twelve
 * pack fields in column order, pick a pack in Combo1 by its model, read the model names out of
 * List1, and write a one-colour graph image where the window looks for graphs.
 */
#pragma once

// What the tests of Celvane's window share: a pack window on a small seeded table, with its
// controls at hand.

#include "gear_inventory/form1.h"
#include "pack_register/form1.h"
#include "pack_register/model/packs.h"
#include "platform/store/database.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"
#include "platform/testkit/windowdriver.h"
#include "platform/ui/fields.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/changewatch.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using platform::testkit::itemsOf;
using platform::testkit::pickItem;
using platform::testkit::RecordedStatements;
using platform::testkit::TempDrive;

// Named, so that every test file of the suite PackWindow shares one fixture class, as
// GoogleTest requires.
namespace packwindow {


// The twelve fields in the order of the Lipo columns M, A, C, GR, H, D, Data, mH, NS, TS, P, F, so
// index i of fields() and fill() is column i.
inline const char *const packFields[] = {"Text1", "Combo3", "Combo2", "Text4", "Combo4", "Text3",
                                  "Text2", "Text5",  "Text6",  "Text7", "Text8",  "Text9"};

// A pack window on a small seeded table, with its controls at hand.
class PackWindow : public ::testing::Test, public platform::testkit::WindowDriver
{
protected:
    void SetUp() override
    {
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H, D, Data, mH, NS, TS, P, F) VALUES "
                   "('Orion', '5000', '90C', '312', 'HC', '139x47x25', '03/2024', '4', '12', "
                   "'8''30', '1', 'orion')");
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H) VALUES ('Zeta', '4600', '60C', '298', "
                   "'ST')");
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H, F) VALUES ('Alpha', '3000', '30C', "
                   "'200', 'ST', '-')");
        // The rows are inserted before the window is built on the drive, so a window that reads
        // the table when it opens finds all three.
        window = std::make_unique<pack_register::Form1>(drive.path());
        window->show();
    }

    const QWidget *drivenWindow() const override { return window.get(); }

    QComboBox *combo1() const { return get<QComboBox>("Combo1"); }
    QLabel *picture() const { return get<QLabel>("Picture1"); }

    // A combo box name resolves to the combo's line edit. That way the editable combos and the
    // plain line edits are read and written the same way.
    QLineEdit *editOf(const char *name) const
    {
        if (auto *combo = window->findChild<QComboBox *>(QLatin1String(name)))
            return combo->lineEdit();
        return get<QLineEdit>(name);
    }
    QStringList fields() const
    {
        QStringList texts;
        for (const char *name : packFields)
            texts << editOf(name)->text();
        return texts;
    }
    // Fields are set from the first one onward, so a shorter list leaves the later fields as they
    // were.
    void fill(const QStringList &texts) const
    {
        for (int i = 0; i < texts.size(); ++i)
            editOf(packFields[i])->setText(texts.at(i));
    }
    // The trailing tab in the match means "Zeta" does not pick a "Zeta 2" row. The first matching
    // row is picked; if none matches, the test is marked failed but keeps running.
    void pickPack(const QString &model) const
    {
        const QStringList items = itemsOf(combo1());
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).contains("Modello  " + model + "\t")) {
                pickItem(combo1(), row);
                return;
            }
        }
        ADD_FAILURE() << "no pack " << model.toStdString();
    }
    // Each name is the text between "Modello  " and the next tab, e.g. "1   -      Modello
    // Orion\t..." gives "Orion".
    QStringList models() const
    {
        QStringList names;
        for (const QString &item : itemsOf(get<QListWidget>("List1")))
            names << item.section("Modello  ", 1).section('\t', 0, 0);
        return names;
    }
    // ASSERT_TRUE here returns only from this helper, so the calling test carries on after a
    // failed write unless it checks for failures itself.
    void writeGraph(const QString &name, QColor colour) const
    {
        ASSERT_TRUE(QDir(drive.path()).mkpath("TKX/img"));
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(drive.path() + "/TKX/img/" + name + ".jpeg", "JPEG"));
    }

    // Declared before window, so the window is destroyed before the temporary drive it uses.
    TempDrive drive;
    std::unique_ptr<pack_register::Form1> window;
};

// What fields() returns when every pack field is empty.
inline const QStringList noFields(12, QString());


} // namespace packwindow
