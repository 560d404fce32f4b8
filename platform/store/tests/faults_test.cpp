/*
 * Drives the store through faults on a real database file: a folder that cannot be written, a full
 * disk, an older table layout, writers killed at random moments, and another program holding the
 * write lock. Each test writes rows through a TempDrive or an open connection, brings on the
 * fault, then reads back through a fresh open to see what survived. The faults come from outside
 * the store: chattr, a small mounted file system, a filler file, and the kill-writer program run
 * as a child process.
 */
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/restore.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <random>


using namespace platform;
using platform::testkit::failureOf;
using platform::testkit::TempDrive;

namespace {

// Each call opens its own connection, so rows are read as a new program would find them; only the
// first column is kept, one-element row per record, and an empty result gives an empty list.
QList<QStringList> rowsOf(const QString &drive, const QString &sql)
{
    Connection connection = openSuiteDatabase(drive);
    Recordset rows;
    QList<QStringList> found;
    for (rows.open(sql, connection); !rows.eof(); rows.moveNext())
        found << QStringList{rows.text(rows.columnName(0))};
    return found;
}

// Sets or clears the immutable flag of a folder: nothing can be created or deleted in it,
// even by root. False where the file system does not allow it.
bool setImmutable(const QString &path, bool immutable)
{
    // QProcess::execute returns a negative code when chattr cannot be started, so a missing chattr
    // also gives false.
    return QProcess::execute("chattr", {immutable ? "+i" : "-i", path}) == 0;
}

} // namespace

TEST(Faults, AFolderThatCannotBeWrittenIsReadAndRefusesWritesUntilItCanAgain)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1), (22, '48', 'C', 2)");
    const QString folder = drive.path() + "/TKX";
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows keeps a folder from being written only by its access rights, "
                    "which Wine does not enforce";
#endif
    if (!setImmutable(folder, true))
        GTEST_SKIP() << "the file system does not allow an immutable folder here";

    // Read while the folder is still immutable, where no journal or log file can be created beside
    // the database.
    const QList<QStringList> listed = rowsOf(drive.path(), "SELECT D FROM Gears ORDER BY ID");
    const QString refused = failureOf(
        [&] { drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (30, '48', 'P', 1)"); });
    // Cleared before any check, so the write below and the rest of the test find a writable folder
    // again.
    setImmutable(folder, false);

    EXPECT_EQ(listed, (QList<QStringList>{{"19"}, {"22"}}));
    EXPECT_EQ(refused, "database in sola lettura: "
                           + QDir::toNativeSeparators(drive.databasePath()));
    // The same insert now succeeds: two earlier rows plus this one give a count of 3.
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (30, '48', 'P', 1)");
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"3"}}));
}

TEST(Faults, AFullDiskLeavesTheDataReadable)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a small file system is mounted with Linux's mount";
#endif
    const testkit::SmallDisk mountPoint("512k");
    if (!mountPoint.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString drive = mountPoint.path();
    {
        Connection connection = openSuiteDatabase(drive);
        connection.execute("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    }
    // The disk filled by something else while no program runs.
    QFile filler(drive + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Appends 4096-byte blocks until a write comes up short or a flush fails, which marks the disk
    // as full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    EXPECT_EQ(rowsOf(drive, "SELECT D FROM Gears"), (QList<QStringList>{{"19"}}));
    const QString refused = failureOf([&] {
        Connection connection = openSuiteDatabase(drive);
        connection.execute("INSERT INTO Gears (D, M, T, QTY) VALUES (20, '48', 'P', 1)");
    });
    // failureOf gives "<no failure>" when its call throws nothing.
    EXPECT_NE(refused, "<no failure>");
    EXPECT_TRUE(refused.endsWith(QDir::toNativeSeparators(drive + "/TKX/DB.sqlite")))
        << refused.toStdString();

    // With the filler gone, a new connection must write again.
    QFile::remove(drive + "/filler");
    EXPECT_EQ(failureOf([&] {
                  Connection connection = openSuiteDatabase(drive);
                  connection.execute("INSERT INTO Gears (D, M, T, QTY) VALUES (20, '48', 'P', 1)");
              }),
              "<no failure>");
}

TEST(Faults, AnOldTableLayoutGetsTheMissingColumnsOnOpen)
{
    TempDrive drive;
    // The TKX folder is made first so sqlite3_open can create the file inside it.
    QDir(drive.path()).mkpath("TKX");
    // Tables as an older program made them: Gears without QTY, Lipo without mH and F.
    const QString path = drive.databasePath();
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // The Lipo table is created as "lipo"; SQLite table names ignore case, so the opens below
        // find it as Lipo.
        sqlite3_exec(db,
                     "CREATE TABLE Gears (ID INTEGER PRIMARY KEY AUTOINCREMENT, D INTEGER, M TEXT, "
                     "T TEXT); INSERT INTO Gears (D, M, T) VALUES (19, '48', 'P');"
                     "CREATE TABLE lipo (ID INTEGER PRIMARY KEY AUTOINCREMENT, M TEXT, A TEXT, "
                     "C TEXT, GR TEXT, H TEXT, D TEXT, Data TEXT, NS TEXT, TS TEXT, P TEXT);"
                     "INSERT INTO lipo (M) VALUES ('Orion');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Opening through the drive adds the missing columns, and existing rows hold NULL in them.
    EXPECT_EQ(drive.rows("SELECT D, QTY FROM Gears"), (QList<QStringList>{{"19", "<null>"}}));
    EXPECT_EQ(drive.rows("SELECT M, mH, F FROM Lipo"),
              (QList<QStringList>{{"Orion", "<null>", "<null>"}}));
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (22, '48', 'C', 3)");
    EXPECT_EQ(drive.rows("SELECT typeof(QTY) FROM Gears WHERE D = 22"),
              (QList<QStringList>{{"integer"}}));
}

TEST(Faults, KilledWritersLoseNoSavedRowAndLeaveASoundFile)
{
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 random(1212);
    // One drive is shared by four rounds in a row; each round's own tag keeps its rows apart in
    // the shared file.
    std::optional<TempDrive> drive;
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        // Every fourth kill meets the first open of an empty folder.
        if (kill % 4 == 0)
            drive.emplace();
        QProcess writer;
        const QString tag = QStringLiteral("kill%1").arg(kill);
        platform::testkit::startProgram(writer, QStringLiteral(TKX_KILL_WRITER),
                                        {drive->path(), tag});
        // The wait before the kill is at most 5000 microseconds on a fresh folder, so that the
        // kill lands during the first open; otherwise it is at most 60000.
        const int upTo = kill % 4 == 0 ? 5000 : 60000;
        QThread::usleep(std::uniform_int_distribution<int>(0, upTo)(random));
        writer.kill(); // SIGKILL, or TerminateProcess on Windows
        platform::testkit::finishProgram(writer);
        qint64 lastSaved = 0;
        // lastSaved ends as the highest number the writer reported after its insert returned, or 0
        // if it reported none.
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
            if (line.startsWith("saved "))
                lastSaved = line.mid(6).toLongLong();
        }
        // Killed before the file existed, the round has nothing to check.
        if (!QFile::exists(drive->databasePath()))
            continue;
        EXPECT_EQ(drive->rows("PRAGMA integrity_check"), (QList<QStringList>{{"ok"}}));
        const QString saved = QString::number(lastSaved);
        // Every reported row must be there: with lastSaved 37, rows with A from 1 to 37 number 37.
        // Rows written but not yet reported have A above 37 and are not counted; with 0, the count
        // is 0.
        EXPECT_EQ(drive->rows("SELECT COUNT(*) FROM Lipo WHERE M = '" + tag
                              + "' AND CAST(A AS INTEGER) BETWEEN 1 AND " + saved),
                  (QList<QStringList>{{saved}}));
    }
}

// Another program holds the file's write lock in the rollback journal, some of its unfinished
// rows already in the file: an open never reads through the lock, and a restore never
// replaces the file under it; each says that the database is busy. The other program's
// rollback then leaves the file as it was.
TEST(Faults, AHeldWriteLockIsWaitedForAndNeverReadThrough)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D) VALUES ('19')");
    // The backup holds a different Gears row, 77, so a restore that went through would show.
    const QString backup = platform::testkit::databaseFileWith(
        drive.path() + "/copia.sqlite", {"INSERT INTO Gears (D) VALUES ('77')"});
    QProcess holder;
    platform::testkit::startProgram(holder, QStringLiteral(TKX_KILL_WRITER),
                                    {drive.path(), "tenuto", "hold"});
    // The holder either prints a line once it holds the lock or exits; any other first line fails
    // with its error output shown.
    ASSERT_TRUE(platform::testkit::waitFor(
        [&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }));
    ASSERT_EQ(holder.readLine().trimmed(), "holding")
        << holder.readAllStandardError().toStdString();
    const QString busy = "il database è occupato da un altro programma";

    Connection reader;
    // Neither a read-write open nor a read-only open followed by a query may get past the lock;
    // both must report the database as busy.
    EXPECT_TRUE(failureOf([&] { reader.openPath(drive.databasePath(), 200); }).startsWith(busy));
    EXPECT_TRUE(failureOf([&] {
                    reader.openPathReadOnly(drive.databasePath(), 200);
                    Recordset packs;
                    packs.open("SELECT COUNT(*) FROM Lipo", reader);
                }).startsWith(busy));
    EXPECT_EQ(failureOf([&] { restoreDatabaseFile(backup, drive.databasePath()); }),
              busy + " e non è stato sostituito: " + drive.nativeDatabasePath());

    // Closing its standard input gives the holder end of file, so it rolls back and exits.
    holder.closeWriteChannel();
    platform::testkit::finishProgram(holder);
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
    // None of the thousand uncommitted Lipo rows remain, and Gears still holds only 19, not the
    // backup's 77.
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo"), (QList<QStringList>{{"0"}}));
    EXPECT_EQ(drive.rows("SELECT D FROM Gears"), (QList<QStringList>{{"19"}}));
}
