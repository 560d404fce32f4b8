// Rodavo when the team's server fails under an operation: a lost connection, a row that
// another computer holds locked.

#include "gear_inventory/tests/teamdatabase.h"

using namespace teamdatabase;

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
