// The data tasks when things go wrong around them: two tasks at once, a damaged or missing
// database, a pipe as target, what killed runs left.

#include "platform/exchange/tests/datafiles.h"

using namespace datafiles;

// Two restores started together, many times: one completes and says so; the other is refused
// in Italian or, started after the first ended, completes after it. The database then holds
// the rows of one that reported success, whole, and no temporary file is left.
TEST(TwoTasksAtOnce, RestoresRunOneAtATime)
{
    TempDrive drive;
    QTemporaryDir sources;
    const QString big = databaseWithGears(sources.filePath("big.sqlite"), 300);
    const QString small = databaseWithGears(sources.filePath("small.sqlite"), 2);
    std::mt19937 random(261);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const auto outcomes =
            runTogether("restore", {drive.path(), big}, {drive.path(), small}, 60, random);
        QList<qint64> restored;
        for (int task = 0; task < 2; ++task) {
            if (outcomes[task] == "ok")
                restored << (task == 0 ? 300 : 2);
            else
                EXPECT_TRUE(outcomes[task].startsWith("failure: un altro ripristino è in corso"))
                    << outcomes[task].toStdString();
        }
        ASSERT_FALSE(restored.isEmpty());
        EXPECT_TRUE(restored.contains(gearsIn(drive.databasePath())));
        EXPECT_EQ(drive.rows("PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
        EXPECT_EQ(partsIn(drive.path() + "/TKX"), QStringList{});
    }
}

// Two backups of two databases to one file, started together, many times: the file is always
// a whole copy that a task reporting success made, or the file of the round before.
TEST(TwoTasksAtOnce, BackupsToOneFileLeaveAWholeCopy)
{
    TempDrive bigDrive;
    TempDrive smallDrive;
    bigDrive.exec(QStringLiteral("INSERT INTO Gears (D, M, T, QTY) SELECT 19, '48', 'P', 1 "
                                 "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                 "FROM n WHERE i < 300) SELECT i FROM n)"));
    smallDrive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    QTemporaryDir folder;
    const QString copy = folder.filePath("copia.sqlite");
    std::mt19937 random(262);
    QByteArray before;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const auto outcomes =
            runTogether("backup", {bigDrive.path(), copy}, {smallDrive.path(), copy}, 20, random);
        QList<qint64> copied;
        for (int task = 0; task < 2; ++task) {
            if (outcomes[task] == "ok")
                copied << (task == 0 ? 300 : 1);
            else
                ADD_FAILURE() << outcomes[task].toStdString();
        }
        if (copied.isEmpty()) {
            EXPECT_EQ(fileContents(copy), before);
        } else {
            EXPECT_TRUE(copied.contains(gearsIn(copy)));
            EXPECT_EQ(integrityOf(copy), "ok");
        }
        EXPECT_EQ(partsIn(folder.path()), QStringList{});
        before = fileContents(copy);
    }
}

// A damaged database is not copied: the refusal says so and what to do, and the earlier copy
// at the name stays as it was.
TEST(Backup, ADamagedDatabaseIsRefusedAndTheEarlierCopyKept)
{
    TempDrive drive;
    drive.exec(QStringLiteral("INSERT INTO Gears (D, M, T, QTY) SELECT 19, '48', 'P', 1 "
                              "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                              "FROM n WHERE i < 2000) SELECT i FROM n)"));
    const QString copy = drive.path() + "/copia.sqlite";
    backupDatabase(drive.path(), copy);
    const QByteArray earlier = fileContents(copy);
    {
        // A page in the middle of the gears' table, overwritten: the engine still opens the
        // file, and only reading every page shows the damage.
        QFile database(drive.databasePath());
        ASSERT_TRUE(database.open(QIODevice::ReadWrite));
        ASSERT_GT(database.size(), 8 * 4096);
        database.seek(database.size() / 4096 / 2 * 4096 + 100);
        database.write(QByteArray(1000, '\x55'));
    }
    const QString failure = failureOf([&] { backupDatabase(drive.path(), copy); });
    EXPECT_TRUE(failure.startsWith("il database è danneggiato e non se ne fa una copia"))
        << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(": " + drive.nativeDatabasePath())) << failure.toStdString();
    EXPECT_EQ(fileContents(copy), earlier);
    EXPECT_EQ(partsIn(drive.path()), QStringList{});
}

// A missing database, or an empty file where it should be (what a failed copy or sync
// leaves), is no database to copy or export: the task says so, makes no database, and
// leaves the earlier copy and the earlier export as they were.
TEST(Backup, AMissingOrEmptyDatabaseLeavesTheEarlierCopiesAsTheyWere)
{
    SKIP_ON_SERVER();
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty file" : "no file");
        TempDrive drive;
        QFile::remove(drive.databasePath());
        if (empty) {
            QDir().mkpath(QFileInfo(drive.databasePath()).path());
            QFile file(drive.databasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString copy = drive.path() + "/copia.sqlite";
        const QString csv = drive.path() + "/ingranaggi.csv";
        for (const QString &earlier : {copy, csv}) {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("la copia di ieri");
        }
        const QString noDatabase = "nessun database: " + drive.nativeDatabasePath();
        EXPECT_EQ(failureOf([&] { saveBackup(drive.path(), copy); }), noDatabase);
        EXPECT_EQ(failureOf([&] { exportCsv(drive.path(), "Gears", csv); }), noDatabase);
        EXPECT_EQ(failureOf([&] { exportPackHistory(drive.path(), csv); }), noDatabase);
        EXPECT_EQ(fileContents(copy), "la copia di ieri");
        EXPECT_EQ(fileContents(csv), "la copia di ieri");
        EXPECT_EQ(QFileInfo(drive.databasePath()).exists(), empty);
        EXPECT_EQ(QFileInfo(drive.databasePath()).size(), 0);
    }
}

#ifndef Q_OS_WIN
// A pipe or a device given as the target of an export or a backup is named as such and stays
// what it is: never replaced by a file, never reported as written.
TEST(DataFiles, APipeAsTargetIsRefusedAndStaysAPipe)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    const QString pipe = drive.path() + "/tubo";
    ASSERT_EQ(QProcess::execute("mkfifo", {pipe}), 0);
    const QString refused = "non è un file normale (una pipe, un dispositivo o un file speciale): "
                            "non viene sostituito: " + pipe;
    EXPECT_EQ(failureOf([&] { saveBackup(drive.path(), pipe); }), refused);
    EXPECT_EQ(failureOf([&] { exportCsv(drive.path(), "Gears", pipe); }), refused);
    EXPECT_EQ(failureOf([&] { exportPackHistory(drive.path(), pipe); }), refused);
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    EXPECT_TRUE(QFileInfo::exists(pipe));
    EXPECT_EQ(partsIn(drive.path()), QStringList{});
}
#endif

// What runs that were killed left behind (parts with their journals and logs, a stale or a
// missing lock, an empty kept copy) goes with the next run of the same task; a part that a
// running program holds stays.
TEST(DataFiles, TheNextRunRemovesWhatKilledRunsLeftAndNothingInUse)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    const QString tkx = drive.path() + "/TKX/";
    const QString copy = drive.path() + "/copia.sqlite";
    const auto leave = [](const QString &file, const QByteArray &bytes = "resto") {
        QFile left(file);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(bytes);
    };
    leave(tkx + "DB.sqlite.AbC123.part");
    leave(tkx + "DB.sqlite.AbC123.part-journal");
    leave(tkx + "DB-sostituito-2026-01-01-000000.sqlite", "");
    leave(copy + ".XyZ789.part");
    leave(copy + ".XyZ789.part-wal");
#ifndef Q_OS_WIN
    // A lock of a program that is no longer running on this computer, as Qt writes it on
    // Linux (Windows keeps more in it).
    leave(copy + ".XyZ789.part.lock",
          "999999999\ntkx\n" + QSysInfo::machineHostName().toUtf8() + "\n");
#endif
    const PartFile running(copy);

    backupDatabase(drive.path(), copy);
    restoreDatabaseFile(copy, drive.databasePath());

    EXPECT_EQ(QDir(drive.path()).entryList({"copia.sqlite*"}, QDir::Files | QDir::Hidden),
              (QStringList{"copia.sqlite", QFileInfo(running.name()).fileName(),
                           QFileInfo(running.name()).fileName() + ".lock"}));
    EXPECT_EQ(partsIn(tkx), QStringList{});
    const QStringList kept = QDir(tkx).entryList({"DB-sostituito-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_GT(QFileInfo(tkx + kept.first()).size(), 0);
}
