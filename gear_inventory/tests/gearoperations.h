#pragma once

// What the tests of Rodavo's operations share: a gear window on a small seeded table, with its
// controls at hand.

#include "gear_inventory/form1.h"
#include "gear_inventory/model/gears.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace gear_inventory;
using platform::testkit::emptyListNote;
using platform::testkit::itemsOf;
using platform::testkit::pickItem;
using platform::testkit::RecordedStatements;
using platform::testkit::TempDrive;

// Named, so that every test file of the suite GearOperations shares one fixture class, as
// GoogleTest requires.
namespace gearoperations {


// A gear window on a small seeded table, with its controls at hand.
class GearOperations : public ::testing::Test, public platform::testkit::WindowDriver
{
protected:
    void SetUp() override
    {
        // ID: D, M, T, QTY
        for (const char *values : {"'22', '0.4', 'C', '3'", "'9', '0.4', 'C', '1'",
                                   "'110', '0.4', 'C', '2'", "'18', '48', 'P', '4'",
                                   "'16', '48', 'P', NULL", "'87', '48', 'C', '1'",
                                   "'60', '0,4', 'C', '1'", "'14', '0.6', 'P', '2'"}) {
            drive.exec(QStringLiteral("INSERT INTO Gears (D, M, T, QTY) VALUES (%1)").arg(values));
        }
        window = std::make_unique<Form1>(drive.path());
        window->show();
    }

    const QWidget *drivenWindow() const override { return window.get(); }

    QLineEdit *text1() const { return get<QLineEdit>("Text1"); }
    QLineEdit *text4() const { return get<QLineEdit>("Text4"); }
    QComboBox *combo1() const { return get<QComboBox>("Combo1"); }
    QComboBox *combo2() const { return get<QComboBox>("Combo2"); }
    QComboBox *combo3() const { return get<QComboBox>("Combo3"); }
    QListWidget *list1() const { return get<QListWidget>("List1"); }
    QRadioButton *option(int n) const
    {
        return get<QRadioButton>(QStringLiteral("Option%1").arg(n).toLatin1().constData());
    }

    // Picks the record whose ID begins a row of the record picker.
    void pickRecord(int id) const
    {
        const QStringList items = itemsOf(combo1());
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).startsWith(QString::number(id) + "   ")) {
                pickItem(combo1(), row);
                return;
            }
        }
        ADD_FAILURE() << "no row for record " << id;
    }

    void fill(const QString &teeth, const QString &module, const QString &type,
              const QString &quantity) const
    {
        text1()->setText(teeth);
        combo3()->setEditText(module);
        combo2()->setEditText(type);
        text4()->setText(quantity);
    }

    QStringList fields() const
    {
        return {text1()->text(), combo3()->currentText(), combo2()->currentText(),
                text4()->text()};
    }

    QStringList pickerIds() const
    {
        QStringList ids;
        for (const QString &item : itemsOf(combo1()))
            ids << item.section(' ', 0, 0);
        return ids;
    }

    TempDrive drive;
    std::unique_ptr<Form1> window;
};

inline GearRow row(const char *id, const char *d, const char *m, const char *t, const char *qty)
{
    return {id, d, m, t, qty};
}

} // namespace gearoperations
