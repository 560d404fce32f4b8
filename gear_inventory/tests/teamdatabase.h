#pragma once

// What the tests of Rodavo on the team's server share: the test server's database with a
// drive set to the file, and the steps of a user in the window and its server dialogs.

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

// Named, so that every test file of the suites TeamDatabase and ServerFaults shares one
// fixture class, as GoogleTest requires.
namespace teamdatabase {

inline QString status(const gear_inventory::Form1 &window)
{
    return window.findChild<QLabel *>("Label1")->text();
}

// Opens the menu's "Database della squadra…" (or another of its server dialogs) and fills its
// fields.
inline platform::ServerDialog *openDialog(gear_inventory::Form1 &window, const QStringList &fields,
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
inline void save(gear_inventory::Form1 &window, const QStringList &fields)
{
    window.findChild<QLineEdit *>("Text1")->setText(fields.value(0));
    window.findChild<platform::PickComboBox *>("Combo3")->setText(fields.value(1));
    window.findChild<platform::PickComboBox *>("Combo2")->setText(fields.value(2));
    window.findChild<QLineEdit *>("Text4")->setText(fields.value(3));
    window.findChild<QPushButton *>("Command2")->click();
}

inline void click(QWidget *dialog, const char *button)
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

} // namespace teamdatabase
