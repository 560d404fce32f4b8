#include "platform/exchange/servertransfer.h"
#include "platform/store/database.h"
#include "platform/store/pictures.h"
#include "platform/store/statement.h"
#include "platform/testkit/faultproxy.h"
#include "platform/testkit/serverdatabase.h"
#include "platform/testkit/tempdrive.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
using platform::testkit::failureOf;
using platform::testkit::fileContents;
using platform::testkit::ServerDatabase;
using platform::testkit::TempDrive;
using platform::testkit::testServerPort;

namespace {

using Rows = QList<QList<std::optional<QString>>>;

} // namespace

// Every row of the file's tables comes with its ID, minimums and history included; the next
// ID follows the highest; the file is only read; a second move is refused.
TEST(ServerTransfer, EveryRowComesWithItsIdAndTheFileStaysAsItWas)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    TempDrive drive;
    drive.exec("INSERT INTO Gears (ID, D, M, T, QTY, Min) VALUES (1, 19, '48', 'P', 2, 3), "
               "(40000, 87, '0.4''s', 'C', NULL, NULL)");
    drive.exec("INSERT INTO Lipo (ID, M, A) VALUES (7, 'Orion \"Ω\"', '5000')");
    drive.exec("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm) VALUES "
               "(7, '2026-01-02', 'Scarica', 4800, 3.25), (7, '2026-01-03', 'Misura', NULL, 0.1)");
    const QByteArray before = fileContents(drive.databasePath());

    const QString place = database.name() + " su 127.0.0.1:" + testServerPort();
    EXPECT_EQ(transferToServer(drive.path(), database.connectionString()),
              "Trasferiti 2 ingranaggi, 1 pacco e 2 voci dello storico sul database " + place);
    EXPECT_EQ(fileContents(drive.databasePath()), before);

    EXPECT_EQ(database.rows("SELECT ID, D, M, T, QTY, Min FROM Gears ORDER BY ID"),
              (Rows{{"1", "19", "48", "P", "2", "3"},
                    {"40000", "87", "0.4's", "C", std::nullopt, std::nullopt}}));
    EXPECT_EQ(database.rows("SELECT ID, M, A FROM Lipo"), (Rows{{"7", "Orion \"Ω\"", "5000"}}));
    EXPECT_EQ(database.rows("SELECT ID, Lipo, mAh, mOhm FROM LipoLog ORDER BY ID"),
              (Rows{{"1", "7", "4800", "3.25"}, {"2", "7", std::nullopt, "0.1"}}));
    database.exec("INSERT INTO Gears (D) VALUES (22)");
    EXPECT_EQ(database.rows("SELECT MAX(ID) FROM Gears"), (Rows{{"40001"}}));

    EXPECT_EQ(failureOf([&] { transferToServer(drive.path(), database.connectionString()); }),
              "il database " + place + " contiene già dei record: nulla è stato trasferito");
}

// The pictures of the packs' graphs in this computer's folder go to the server with the move,
// so that every computer shows them; names that are no file there are passed over.
TEST(ServerTransfer, ThePacksGraphPicturesComeAlong)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    TempDrive drive;
    drive.exec("INSERT INTO Lipo (M, F) VALUES ('Orion', 'orion'), ('Alpha', 'mancante'), "
               "('Zeta', '..\\DB'), ('Beta', NULL)");
    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX/img"));
    const QByteArray picture("\xff\xd8 not only text \x00\x01", 18);
    QFile file(drive.path() + "/TKX/img/Orion.JPEG");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();

    EXPECT_EQ(transferToServer(drive.path(), database.connectionString()).section(" sul ", 0, 0),
              "Trasferiti 0 ingranaggi, 4 pacchi, 0 voci dello storico e 1 grafico");
    Connection server;
    server.openServer(database.connectionString());
    EXPECT_EQ(storedPicture(server, "ORION.jpeg"), picture);
    EXPECT_EQ(storedPicture(server, "mancante.jpeg"), std::nullopt);
}

// A value that the server's column cannot hold (a text in the history's capacity, as a
// damaged file may have) stops the move before anything stays on the server, naming the
// record. A text in a gear's tooth count is no such value: the server keeps it as the file.
TEST(ServerTransfer, ARefusedRecordIsNamedAndNothingStays)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    TempDrive drive;
    drive.exec("INSERT INTO Gears (ID, D, M, T, QTY) VALUES (1, 19, '48', 'P', 2), "
               "(2, 'diciannove', '48', 'P', 1)");
    drive.exec("INSERT INTO Lipo (ID, M) VALUES (1, 'Orion')");
    drive.exec("INSERT INTO LipoLog (ID, Lipo, Data, Tipo, mAh) VALUES "
               "(1, 1, '2026-01-01', 'Scarica', 4000), (2, 1, '2026-01-02', 'Scarica', 'tanti')");
    const QString failure =
        failureOf([&] { transferToServer(drive.path(), database.connectionString()); });
    EXPECT_TRUE(failure.startsWith("il record 2 di LipoLog non è stato accettato: "))
        << failure.toStdString();
    EXPECT_TRUE(failure.endsWith("nulla è stato trasferito")) << failure.toStdString();
    EXPECT_EQ(database.rows("SELECT COUNT(*) FROM Gears"), (Rows{{"0"}}));
}

// The file is read as one snapshot: a pack and its history that another program writes while
// the move reads come whole or not at all, never a history without its pack.
TEST(ServerTransfer, TheFileIsReadAsOneSnapshotWhileAnotherProgramWrites)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    TempDrive drive;
    drive.exec("INSERT INTO Lipo (ID, M) VALUES (1, 'Orion')");
    bool written = false;
    // Another program adds a pack with its history just before the move reads the history.
    const StatementObserver anotherProgram([&](const QString &sql) {
        if (written || !sql.contains("FROM LipoLog"))
            return;
        written = true;
        Connection other = openSuiteDatabase(drive.path());
        other.execute("INSERT INTO Lipo (ID, M) VALUES (2, 'Zeta')");
        other.execute("INSERT INTO LipoLog (Lipo, Data, Tipo) VALUES (2, '2026-01-02', 'Carica')");
    });
    EXPECT_EQ(transferToServer(drive.path(), database.connectionString()).section(" sul ", 0, 0),
              "Trasferiti 0 ingranaggi, 1 pacco e 0 voci dello storico");
    EXPECT_TRUE(written);
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM LipoLog"), "0");
}

// A move whose commit's answer is lost on the way back says what happened: the server is
// asked again, and the rows that arrived are reported as moved, not as a broken connection.
TEST(ServerTransfer, ACommitWhoseAnswerIsLostIsReportedAsItEnded)
{
    ServerDatabase database;
    SKIP_WITHOUT_SERVER(database);
    TempDrive drive;
    drive.exec("INSERT INTO Gears (ID, D, M, T, QTY) VALUES (1, 19, '48', 'P', 2)");
    database.makeSuiteTables();
    testkit::FaultProxy proxy;
    const QString throughProxy = database.connectionString(proxy.settings());

    proxy.dropAnswer("COMMIT");
    EXPECT_EQ(transferToServer(drive.path(), throughProxy).section(" sul ", 0, 0),
              "Trasferiti 1 ingranaggio, 0 pacchi e 0 voci dello storico");
    EXPECT_EQ(proxy.droppedAnswers(), 1);
    EXPECT_EQ(database.exec("SELECT COUNT(*) FROM Gears"), "1");
}
