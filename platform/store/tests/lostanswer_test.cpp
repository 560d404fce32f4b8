// The store when the team's server fails under a write: an answer lost on the way back, a
// server that goes silent.

#include "platform/store/database.h"
#include "platform/store/windowdatabase.h"
#include "platform/store/recordguard.h"
#include "platform/store/recordset.h"
#include "platform/store/restore.h"
#include "platform/store/serverconnection_p.h"
#include "platform/store/statement.h"
#include "platform/testkit/faultproxy.h"
#include "platform/testkit/serverdatabase.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"

#include <QDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace platform;
using platform::testkit::failureOf;
using platform::testkit::ServerDatabase;
using platform::testkit::testServerPort;

// A new record whose answer is lost on the way back: the truth is found out after the
// connection breaks, and a repeat of the same insert never makes a second record, whether
// the first run was lost before its commit, found committed, or left in doubt because the
// server could not be asked again.
TEST(LostAnswer, AnInsertIsFoundOutAndItsRepeatNeverWritesTwice)
{
    struct Case
    {
        const char *lost;
        bool thenUnreachable;
        const char *outcome;
        const char *gears;
        bool repeatWrites;
    };
    const Case cases[] = {
        {"INSERT INTO Gears", false, "la connessione al database %1 si è interrotta", "0", true},
        {"COMMIT", false, "scritto", "1", true},
        {"COMMIT", true, "non si sa", "1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lost) + (c.thenUnreachable ? ", then unreachable" : ""));
        ServerDatabase database;
        SKIP_WITHOUT_SERVER(database);
        testkit::FaultProxy proxy;
        const QString throughProxy = database.connectionString(proxy.settings());
        Connection connection;
        connection.openServer(throughProxy);
        const QString place = connection.serverPlace();
        const QString insert = "INSERT INTO Gears (D, M, T, QTY) VALUES ('19', '48', 'P', '1')";
        RepeatableInsert save;

        proxy.dropAnswer(c.lost, 1, c.thenUnreachable);
        QString outcome;
        try {
            outcome = save.run(connection, insert) ? "scritto" : "già scritto";
        } catch (const OutcomeUnknown &) {
            outcome = "non si sa";
        } catch (const DatabaseError &failure) {
            outcome = failure.description();
        }
        EXPECT_EQ(outcome, QString(c.outcome).replace("%1", place));
        EXPECT_EQ(proxy.droppedAnswers(), 1);
        EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), c.gears);
        if (QLatin1String(c.outcome) == QLatin1String("scritto")) {
            // The connection that found it out took the broken one's place.
            EXPECT_EQ(connection.execute("UPDATE Gears SET QTY = '2'"), 1);
            continue;
        }

        proxy.setRefusing(false);
        connection.close();
        connection.openServer(throughProxy);
        EXPECT_EQ(save.run(connection, insert), c.repeatWrites);
        EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "1");
    }
}

// A guarded update whose commit's answer is lost is found written: the next SAVE then knows
// the record as it is, instead of taking its own change for another computer's.
TEST(LostAnswer, AGuardedUpdateIsFoundWritten)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    testkit::FaultProxy proxy;
    Connection connection;
    connection.openServer(database.connectionString(proxy.settings()));
    connection.execute("INSERT INTO Gears (D, M, T, QTY) VALUES ('19', '48', 'P', '1')");
    const QStringList columns = {"D", "QTY"};
    const SeenRecord seen{1, {"19", "1"}};

    proxy.dropAnswer("COMMIT");
    EXPECT_EQ(updateIfUnchanged(connection, "Gears", columns, seen,
                                "UPDATE Gears SET QTY = '5' WHERE ID = 1", nullptr),
              GuardedUpdate::Written);
    EXPECT_EQ(proxy.droppedAnswers(), 1);
    EXPECT_EQ(database.exec("SELECT QTY FROM Gears"), "5");
}

// A restore whose commit's answer is lost: found committed, it is a restore like any other;
// when the server cannot be asked, the copy of what the database held before stays, and the
// message names it. Only a restore known not to have happened lets that copy go.
TEST(LostAnswer, ARestoreKeepsTheCopyOfWhatItReplacedUnlessKnownNotDone)
{
    for (const bool unreachable : {false, true}) {
        SCOPED_TRACE(unreachable ? "unreachable afterwards" : "asked again");
        ServerDatabase database;
        SKIP_WITHOUT_SERVER(database);
        testkit::FaultProxy proxy;
        testkit::TempDrive drive;
        const QString backup = testkit::databaseFileWith(
            drive.path() + "/backup.sqlite",
            {"INSERT INTO Gears (ID, D, M, T, QTY) VALUES (5, '25', '48', 'P', 2)"});
        {
            Connection server;
            server.openServer(database.connectionString());
            server.execute("INSERT INTO Gears (D, M, T, QTY) VALUES ('19', '48', 'P', '1')");
        }
        Connection::dropKeptServerConnection();
        const QString kept = drive.path() + "/kept";

        // The restore's first commit ends its read of what it keeps; the second is its own.
        proxy.dropAnswer("COMMIT", 2, unreachable);
        const QString failure = testkit::failureOf([&] {
            restoreServerDatabase(backup, database.connectionString(proxy.settings()), kept);
        });
        EXPECT_EQ(proxy.droppedAnswers(), 1);
        EXPECT_EQ(database.exec("SELECT string_agg(ID || ' ' || D, ',') FROM Gears"), "5 25");
        const QStringList copies = QDir(kept).entryList({"DB-sostituito-*.sqlite"});
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(failure == "<no failure>", !unreachable) << failure.toStdString();
        if (unreachable) {
            EXPECT_TRUE(failure.contains("non ha potuto dire se sono state registrate"));
            EXPECT_TRUE(failure.endsWith(QDir::toNativeSeparators(kept + '/' + copies.first())))
                << failure.toStdString();
        }
        Connection replaced;
        replaced.openPathReadOnly(kept + '/' + copies.first());
        Recordset gears;
        gears.open("SELECT D FROM Gears", replaced);
        EXPECT_EQ(gears.text("D"), "19");
    }
}

// A server that stops answering without closing the connection (a network path that dropped,
// a laptop that left the Wi-Fi): the statement fails after a bounded wait with a message that
// says so, the connection is not used again, and once the server answers again the next
// connection works.
TEST(SilentServer, AStatementFailsAfterABoundedWaitAndTheNextConnectionWorks)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    testkit::FaultProxy proxy;
    const QString throughProxy = database.connectionString(proxy.settings());
    ServerConnection connection;
    connection.open(throughProxy);
    const QString place = connection.place();

    proxy.setSilent(true);
    EXPECT_EQ(failureOf([&] { connection.execute("UPDATE Gears SET QTY = '1'"); }),
              "il server del database " + place + " non risponde (nessuna risposta in 10 "
                                                  "secondi)");
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(connection.isAlive());

    proxy.setSilent(false);
    connection.open(throughProxy);
    EXPECT_EQ(connection.execute("UPDATE Gears SET QTY = '1'"), 0);
}
