#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/windowdatabase.h"
#include "platform/store/files.h"
#include "platform/testkit/tempdrive.h"
#include "platform/store/restore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using namespace platform;
using platform::testkit::databaseFileWith;
using platform::testkit::failureOf;
using platform::testkit::fileContents;
using platform::testkit::TempDrive;

namespace {

QList<QStringList> rowsIn(const QString &path, const QString &sql)
{
    Connection connection;
    connection.openPathReadOnly(path);
    Recordset rows;
    QList<QStringList> found;
    for (rows.open(sql, connection); !rows.eof(); rows.moveNext()) {
        QStringList row;
        for (int i = 0; !rows.columnName(i).isNull(); ++i)
            row << (rows.isNull(rows.columnName(i)) ? "<null>" : rows.text(rows.columnName(i)));
        found << row;
    }
    return found;
}

QStringList keptCopies(const TempDrive &drive)
{
    return QDir(drive.path() + "/TKX").entryList({"DB-sostituito-*"}, QDir::Files, QDir::Name);
}

} // namespace

// A restore takes the rows of the suite's two tables and nothing of the file's own schema:
// an older layout comes in whole, and triggers, views, other tables, other columns and other
// column types stay out, named in the outcome.
TEST(Restore, BringsInTheRowsOnlyInTheSuitesLayout)
{
    TempDrive drive;
    drive.exec("INSERT INTO Lipo (M) VALUES ('prima')");
    const QString source = databaseFileWith(
        drive.path() + "/estraneo.sqlite",
        {"DROP TABLE Gears", "DROP TABLE Lipo",
         // An untyped ID, no QTY, a column of its own; Lipo without mH and F.
         "CREATE TABLE Gears (ID, D, M, T, Nota)",
         "CREATE TABLE Lipo (ID INTEGER PRIMARY KEY, M, A, C, GR, H, D, Data, NS, TS, P)",
         "INSERT INTO Gears VALUES (5, '19', '48', 'P', 'x'), (9, 22, '0.4', 'C', NULL)",
         "INSERT INTO Lipo (ID, M, NS) VALUES (3, 'Orion', '12')",
         "CREATE TRIGGER Pulisci AFTER INSERT ON Gears BEGIN DELETE FROM Lipo; END",
         "CREATE VIEW Elenco AS SELECT * FROM Gears", "CREATE TABLE Altro (X)",
         "CREATE INDEX PerModulo ON Gears (M)"});

    const RestoreOutcome outcome = restoreDatabaseFile(source, drive.databasePath());

    EXPECT_EQ(outcome.leftOut, (QStringList{"tabella Altro", "colonna Gears.Nota", "vista Elenco",
                                            "trigger Pulisci", "indice PerModulo"}));
    EXPECT_EQ(drive.rows("SELECT ID, typeof(ID), D, typeof(D), M, T, QTY FROM Gears ORDER BY ID"),
              (QList<QStringList>{{"5", "integer", "19", "integer", "48", "P", "<null>"},
                                  {"9", "integer", "22", "integer", "0.4", "C", "<null>"}}));
    EXPECT_EQ(drive.rows("SELECT ID, M, NS, mH, F FROM Lipo"),
              (QList<QStringList>{{"3", "Orion", "12", "<null>", "<null>"}}));
    // The schema is the suite's own, as a new database has it.
    const QString schema = "SELECT type, name, sql FROM sqlite_master ORDER BY name";
    EXPECT_EQ(drive.rows(schema), TempDrive().rows(schema));
    // A new gear takes the next ID after the highest, and the packs stay.
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (30, '48', 'P', 1)");
    EXPECT_EQ(drive.rows("SELECT MAX(ID) FROM Gears"), (QList<QStringList>{{"10"}}));
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo"), (QList<QStringList>{{"1"}}));
}

// A copy whose history holds entries of a deleted pack (older programs let them stay) comes
// without them, and no ID is given twice: a new pack follows the highest that the copy ever
// gave, the deleted one's included. An older file of the same kind loses such entries when a
// program first opens it, as the pack's deletion would have taken them.
TEST(Restore, EntriesWithoutTheirPackStayOutAndNoIdIsGivenTwice)
{
    TempDrive drive;
    const QStringList olderProgram = {
        "INSERT INTO Lipo (ID, M) VALUES (1, 'Orion'), (6, 'Zeta')",
        "DELETE FROM Lipo WHERE ID = 6", "DROP TRIGGER LipoLogSenzaPacco",
        "INSERT INTO LipoLog (Lipo, Data, Tipo) VALUES (1, '2026-01-02', 'Carica'), "
        "(6, '2026-01-03', 'Carica')"};
    const QString source = databaseFileWith(drive.path() + "/copia.sqlite", olderProgram);

    restoreDatabaseFile(source, drive.databasePath());
    EXPECT_EQ(drive.rows("SELECT Lipo FROM LipoLog"), (QList<QStringList>{{"1"}}));
    drive.exec("INSERT INTO Lipo (M) VALUES ('Nuovo')");
    EXPECT_EQ(drive.rows("SELECT MAX(ID) FROM Lipo"), (QList<QStringList>{{"7"}}));

    Connection older;
    older.openPath(source);
    Recordset entries;
    entries.open("SELECT Lipo FROM LipoLog", older);
    EXPECT_EQ(entries.text("Lipo"), "1");
    entries.moveNext();
    EXPECT_TRUE(entries.eof());
}

// What stands at a backup's name is named as what it is: a folder is not "not found".
TEST(Restore, AFolderGivenAsTheBackupIsNamedAsAFolder)
{
    TempDrive drive;
    QDir(drive.path()).mkpath("copie");
    const QString folder = drive.path() + "/copie";
    EXPECT_TRUE(failureOf([&] { restoreDatabaseFile(folder, drive.databasePath()); })
                    .startsWith("è una cartella, non un file di backup"));
    EXPECT_TRUE(failureOf([&] { restoreDatabaseFile(folder + "x", drive.databasePath()); })
                    .startsWith("file non trovato"));
}

TEST(Restore, RefusesTheDatabaseItselfWhateverItsSpelling)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    const QString database = drive.databasePath();
    const QByteArray before = fileContents(database);
    QStringList spellings{database, drive.path() + "/TKX/../TKX/DB.sqlite"};
#ifndef Q_OS_WIN
    QFile::link(database, drive.path() + "/link.sqlite");
    spellings << drive.path() + "/link.sqlite";
#endif
    for (const QString &source : spellings) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(failureOf([&] { restoreDatabaseFile(source, database); }),
                  "il file da ripristinare è il database stesso: "
                      + QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath()));
    }
    EXPECT_EQ(fileContents(database), before);
    EXPECT_EQ(keptCopies(drive), QStringList());
}

// The copy that the guides tell the user to restore when the database is damaged goes in; the
// damaged file is kept aside, with its log, which must never be applied to the new file.
TEST(Restore, ADamagedDatabaseIsSetAsideAndReplaced)
{
    TempDrive drive;
    const QString good = databaseFileWith(drive.path() + "/buona.sqlite",
                                      {"INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)"});
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (77, '48', 'P', 1)");
    QByteArray damaged = fileContents(drive.databasePath());
    damaged.replace(0, 100, QByteArray(100, '#'));
    {
        QFile file(drive.databasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        QFile log(drive.databasePath() + "-wal");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(QByteArray(4096, '#'));
    }

    const RestoreOutcome outcome = restoreDatabaseFile(good, drive.databasePath());

    EXPECT_EQ(fileContents(outcome.kept), damaged);
    EXPECT_TRUE(QFile::exists(outcome.kept + "-wal"));
    EXPECT_FALSE(QFile::exists(drive.databasePath() + "-wal"));
    EXPECT_EQ(drive.rows("SELECT D FROM Gears"), (QList<QStringList>{{"19"}}));
}

TEST(Restore, OnAFreshComputerMakesTheFolder)
{
    TempDrive source;
    source.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    TempDrive fresh;
    ASSERT_FALSE(QFileInfo::exists(fresh.path() + "/TKX"));

    const RestoreOutcome outcome = restoreDatabaseFile(source.databasePath(),
                                                       fresh.databasePath());

    EXPECT_EQ(outcome.kept, QString());
    EXPECT_EQ(fresh.rows("SELECT D FROM Gears"), (QList<QStringList>{{"19"}}));
}

// Restores in the same second never write over a kept copy: each one keeps a file of its own.
TEST(Restore, AKeptCopyIsNeverOverwritten)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (1, '48', 'P', 1)");
    const QString good = databaseFileWith(drive.path() + "/buona.sqlite",
                                      {"INSERT INTO Gears (D, M, T, QTY) VALUES (2, '48', 'P', 1)"});
    // The names that this second and the next ones would give are taken already.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int seconds = 0; seconds < 3; ++seconds) {
        taken << drive.path() + "/TKX/DB-sostituito-"
                     + now.addSecs(seconds).toString("yyyy-MM-dd-HHmmss") + ".sqlite";
        QFile file(taken.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier copy");
    }

    const QString first = restoreDatabaseFile(good, drive.databasePath()).kept;
    const QString second = restoreDatabaseFile(good, drive.databasePath()).kept;

    EXPECT_FALSE(taken.contains(first));
    EXPECT_FALSE(taken.contains(second));
    EXPECT_NE(first, second);
    for (const QString &file : taken)
        EXPECT_EQ(fileContents(file), "earlier copy");
    EXPECT_EQ(rowsIn(first, "SELECT D FROM Gears"), (QList<QStringList>{{"1"}}));
    EXPECT_EQ(rowsIn(second, "SELECT D FROM Gears"), (QList<QStringList>{{"2"}}));
}

// A database that is a link to a file kept elsewhere stays a link: the file it points to
// gets the restored rows, and the kept copy lies beside that file.
TEST(Restore, ALinkedDatabaseKeepsItsLink)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links to files need an administrator on Windows";
#endif
    TempDrive drive;
    QTemporaryDir shared;
    const QString real = databaseFileWith(shared.path() + "/comune.sqlite",
                                      {"INSERT INTO Gears (D, M, T, QTY) VALUES (1, '48', 'P', 1)"});
    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX"));
    ASSERT_TRUE(QFile::link(real, drive.databasePath()));
    const QString good = databaseFileWith(drive.path() + "/buona.sqlite",
                                      {"INSERT INTO Gears (D, M, T, QTY) VALUES (2, '48', 'P', 1)"});

    const RestoreOutcome outcome = restoreDatabaseFile(good, drive.databasePath());

    EXPECT_TRUE(QFileInfo(drive.databasePath()).isSymLink());
    EXPECT_EQ(rowsIn(real, "SELECT D FROM Gears"), (QList<QStringList>{{"2"}}));
    EXPECT_EQ(QFileInfo(outcome.kept).absolutePath(), QFileInfo(real).absolutePath());
    EXPECT_EQ(rowsIn(outcome.kept, "SELECT D FROM Gears"), (QList<QStringList>{{"1"}}));
}

// On a network folder the database keeps the rollback journal, where an idle program leaves
// no trace in the file: its presence mark still keeps a restore out. A folder mounted through
// FUSE stands for the network folder.
TEST(Restore, OnANetworkFolderAProgramThatHasTheDatabaseOpenIsSeen)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a network folder is made with Linux's FUSE";
#endif
    if (QStandardPaths::findExecutable("bindfs").isEmpty())
        GTEST_SKIP() << "bindfs is not installed";
    QTemporaryDir real;
    QTemporaryDir mountPoint;
    if (QProcess::execute("bindfs", {real.path(), mountPoint.path()}) != 0)
        GTEST_SKIP() << "no FUSE folder can be mounted here";
    const auto unmount = qScopeGuard([&] {
        if (QProcess::execute("fusermount", {"-u", mountPoint.path()}) != 0)
            QProcess::execute("umount", {mountPoint.path()});
    });
    const QString drive = mountPoint.path();
    const QString database = suiteDatabasePath(drive);
    const QString good = databaseFileWith(real.path() + "/buona.sqlite",
                                      {"INSERT INTO Gears (D, M, T, QTY) VALUES (2, '48', 'P', 1)"});
    std::optional<WindowDatabase> window(drive);
    window->openNew();
    window->connection.close();
    EXPECT_FALSE(QFile::exists(database + "-wal"));

    EXPECT_EQ(failureOf([&] { restoreDatabaseFile(good, database); }),
              "il database è in uso: chiudere Rodavo e Celvane e riprovare: "
                  + QDir::toNativeSeparators(database));
    window.reset();
    EXPECT_EQ(failureOf([&] { restoreDatabaseFile(good, database); }), "<no failure>");
    EXPECT_EQ(rowsIn(database, "SELECT D FROM Gears"), (QList<QStringList>{{"2"}}));
}

#ifndef Q_OS_WIN
// A restored database, the copy that the restore keeps and a backup have the database's own
// permissions, never those of a private part file: another account that could read and write
// the database still can.
TEST(Restore, TheDatabasesPermissionsStayWithItAndGoToItsCopies)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (77, '48', 'P', 1)");
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                      | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Owner, group and others, as a mode shows them (the user's own flags follow the owner's).
    const auto mode = [](const QString &file) {
        return QFile::permissions(file) & QFile::Permissions(0x7077);
    };
    ASSERT_TRUE(QFile::setPermissions(drive.databasePath(), shared));
    const QString good =
        databaseFileWith(drive.path() + "/buona.sqlite",
                         {"INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)"});

    const RestoreOutcome outcome = restoreDatabaseFile(good, drive.databasePath());
    EXPECT_EQ(mode(drive.databasePath()), shared);
    EXPECT_EQ(mode(outcome.kept), shared);
    Connection database;
    database.openPath(drive.databasePath());
    database.backupTo(drive.path() + "/copia.sqlite");
    EXPECT_EQ(mode(drive.path() + "/copia.sqlite"), shared);
}
#endif

// A copy whose text is kept in UTF-16 (a database file made by another tool) is restored as
// one in UTF-8 is, its texts whole.
TEST(Restore, ACopyInUtf16IsRestored)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    const QString copy = drive.path() + "/utf16.sqlite";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA encoding = 'UTF-16le'; "
                           "CREATE TABLE Gears (ID INTEGER PRIMARY KEY AUTOINCREMENT, D, M, T, "
                           "QTY); CREATE TABLE Lipo (ID INTEGER PRIMARY KEY AUTOINCREMENT, M); "
                           "INSERT INTO Gears (D, M, T, QTY) VALUES (19, '0,8 Ω', 'P', 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    restoreDatabaseFile(copy, drive.databasePath());
    EXPECT_EQ(drive.rows("SELECT D, M FROM Gears"), (QList<QStringList>{{"19", "0,8 Ω"}}));
}
