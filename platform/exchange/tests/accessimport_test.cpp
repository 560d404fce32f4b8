#include "platform/exchange/accessimport.h"
#include "platform/exchange/accesstransfer.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"
#include "platform/testkit/accessfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

using namespace platform;
using platform::testkit::accessTestBytes;
using platform::testkit::failureOf;
using platform::testkit::finishProgram;
using platform::testkit::startProgram;
using platform::testkit::TempDrive;

namespace {

const QString teamMessage =
    QStringLiteral("Importati 11 ingranaggi e 5 pacchi da C:\\TKX\\DB.mdb");

QString reportOf(const TempDrive &drive)
{
    QFile report(drive.path() + QStringLiteral("/TKX/") + importReportFileName);
    // A text file, with the system's line ends.
    return report.open(QIODevice::ReadOnly | QIODevice::Text)
               ? QString::fromUtf8(report.readAll())
               : QString();
}

qint64 countOf(const TempDrive &drive, const char *table)
{
    return drive.rows(QStringLiteral("SELECT COUNT(*) FROM ") + table)
        .value(0)
        .value(0)
        .toLongLong();
}

} // namespace

TEST(AccessImport, TheTeamFileComesWholeWithItsIdsAndTheNextIdFollows)
{
    TempDrive drive;
    const QString access = drive.putAccessFile("team.mdb");
    const QByteArray before = accessTestBytes("team.mdb");

    EXPECT_EQ(importAtStart(drive.path()), teamMessage);

    EXPECT_EQ(drive.rows("SELECT ID, D, typeof(D), M, T, QTY, typeof(QTY) FROM Gears "
                         "WHERE ID IN (1, 8, 13, 40000, 40001) ORDER BY ID"),
              (QList<QStringList>{{"1", "22", "integer", "0.4", "C", "3", "integer"},
                                  {"8", "21", "integer", "48", "P", "<null>", "null"},
                                  {"13", "35", "integer", "64", "P", "0", "integer"},
                                  {"40000", "23", "integer", "48", "P", "2", "integer"},
                                  {"40001", "<null>", "null", "48", "C", "1", "integer"}}));
    EXPECT_EQ(drive.rows("SELECT * FROM Lipo WHERE ID IN (3, 5, 32768) ORDER BY ID"),
              (QList<QStringList>{
                  {"3", "Team Corally 'Rossa'", "4200", "50C", "280,5", "HC", "139x47x25",
                   "11/2023", "<null>", "40", "<null>", "3", "rossa"},
                  {"5", "Capacità Più", "5200", "100C", "318", "HC", "139x47x25", "01/2025", "3",
                   "0", "-", "4", "più"},
                  {"32768", "Zeta Ω", "4000", "25C", "300", "ST", "135x48x25", "<null>",
                   "<null>", "<null>", "<null>", "<null>", "<null>"}}));
    EXPECT_EQ(countOf(drive, "Gears"), 11);
    EXPECT_EQ(countOf(drive, "Lipo"), 5);

    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (30, '48', 'P', 1)");
    drive.exec("INSERT INTO Lipo (M) VALUES ('nuovo')");
    EXPECT_EQ(drive.rows("SELECT MAX(ID) FROM Gears").value(0).value(0), "40002");
    EXPECT_EQ(drive.rows("SELECT MAX(ID) FROM Lipo").value(0).value(0), "32769");

    const QString report = reportOf(drive);
    EXPECT_TRUE(report.contains("Ingranaggi importati: 11 (tabella Gears)"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Pacchi importati: 5 (tabella Lipo)"));
    EXPECT_TRUE(report.contains(QDir::toNativeSeparators(access)));
    // The minimums are the suite's own: the old file never had them, and none is missing.
    EXPECT_TRUE(report.contains("Colonne mancanti, lasciate vuote: nessuna\n"))
        << report.toStdString();
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears WHERE Min IS NOT NULL"),
              (QList<QStringList>{{"0"}}));

    // The Access file is only read; the next start imports nothing more.
    QFile file(access);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(importAtStart(drive.path()), "");
    EXPECT_EQ(countOf(drive, "Gears"), 12);
}

// A file with one of the two tables is the team's, the other one missing; a file with neither
// is refused below.
TEST(AccessImport, OddShapesImportWhatTheSuiteKeepsAndNameTheRest)
{
    struct Case {
        const char *file;
        const char *message;
        QList<QStringList> gears; // ID, D, typeof(D), QTY
        QStringList reportLines;
    };
    const Case cases[] = {
        {"other-shapes.mdb", "Importati 4 ingranaggi e 1 pacco da C:\\TKX\\DB.mdb",
         // D is a text column: "007" and " 22 " are stored as Rodavo stores them typed.
         {{"1", "22", "integer", "<null>"}, {"2", "7", "integer", "<null>"},
          {"3", "22", "integer", "<null>"}, {"4", "9", "integer", "<null>"}},
         {"Ingranaggi importati: 4 (tabella GEARS)", "Pacchi importati: 1 (tabella lipo)",
          "Colonne non importate: GEARS.Note", "Colonne mancanti, lasciate vuote: GEARS.QTY"}},
        {"gears-only.mdb", "Importati 2 ingranaggi e 0 pacchi da C:\\TKX\\DB.mdb",
         {{"1", "22", "integer", "3"}, {"2", "9", "integer", "2"}},
         {"Pacchi importati: 0 (tabella mancante)",
          "Tabelle mancanti, importate vuote: Lipo"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempDrive drive;
        // Found as Windows finds it, whatever the case of its name.
        QFile::rename(drive.putAccessFile(c.file), drive.path() + "/TKX/db.MDB");
        EXPECT_EQ(importAtStart(drive.path()), c.message);
        EXPECT_EQ(drive.rows("SELECT ID, D, typeof(D), QTY FROM Gears ORDER BY ID"), c.gears);
        const QString report = reportOf(drive);
        for (const QString &line : c.reportLines)
            EXPECT_TRUE(report.contains(line + u'\n')) << report.toStdString();
        // Imported once, even when nothing came.
        EXPECT_EQ(importAtStart(drive.path()), "");
    }
    TempDrive drive;
    drive.putAccessFile("other-shapes.mdb");
    importAtStart(drive.path());
    EXPECT_EQ(drive.rows("SELECT * FROM Lipo"),
              (QList<QStringList>{{"10", "x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8",
                                   "x9", "x10", "x11"}}));
}

TEST(AccessImport, AFileThatCannotBeReadCreatesNothingAndTheNextStartTriesAgain)
{
    const QByteArray team = accessTestBytes("team.mdb");
    QByteArray crashing = team;
    crashing[16439] = char(146); // made libmdb crash while it read the tables
    QByteArray overwritten = team;
    for (int at = 20480; at < 24576; ++at)
        overwritten[at] = char(at * 7);
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"truncated to one page", team.left(4096), ""},
        {"truncated in the middle", team.left(20000), ""},
        {"a byte that crashed libmdb", crashing, "il file è danneggiato"},
        {"a page overwritten", overwritten, ""},
        {"not an Access file", QByteArray("ID;D;M;T;QTY\n1;22;0.4;C;3\n"), "non è un file Access"},
        {"a password", accessTestBytes("password.mdb"),
         "il database è protetto da una password: toglierla in Access e riprovare"},
        {"Gears linked to another file", accessTestBytes("other-types.mdb"),
         "la tabella Gears è collegata a un altro file (C:\\TKX\\Archivio.mdb): importare "
         "quel file"},
        {"empty", QByteArray(), ""},
        {"another database", accessTestBytes("unrelated.mdb"),
         "il file non è il database della squadra: non ha né Gears né Lipo (le sue tabelle: "
         "Clienti)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive drive;
        const QString access = drive.putAccessBytes(c.bytes);
        const QString failure = failureOf([&] { importAtStart(drive.path()); });
        EXPECT_TRUE(failure.startsWith("Importazione di C:\\TKX\\DB.mdb non riuscita: "))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
        EXPECT_TRUE(failure.endsWith(u'(' + QDir::toNativeSeparators(access) + u')'))
            << failure.toStdString();
        EXPECT_EQ(drive.entries(), (QStringList{"TKX", "TKX/DB.mdb"}));

        drive.putAccessFile("team.mdb");
        EXPECT_EQ(importAtStart(drive.path()), teamMessage);
    }
}

TEST(AccessImport, AnotherDatabaseIsNamedByItsTables)
{
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("T%1").arg(i);
    const std::pair<QStringList, const char *> cases[] = {
        {{}, "(non ha tabelle)"},
        {{"Clienti", "Fatture"}, "(le sue tabelle: Clienti, Fatture)"},
        {many, "(le sue tabelle: T1, T2, T3, T4, T5, T6, T7, T8, T9, T10 e altre 2)"},
    };
    for (const auto &[tables, named] : cases)
        EXPECT_TRUE(platform::notTheTeamsDatabase(tables).endsWith(QLatin1String(named)))
            << platform::notTheTeamsDatabase(tables).toStdString();
}

TEST(AccessImport, NeverOverRecordsAndOnceWhenTwoProgramsStartTogether)
{
    // A database that held a record, even one deleted since, is never imported into.
    TempDrive used;
    used.putAccessFile("team.mdb");
    used.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (30, '48', 'P', 1)");
    used.exec("DELETE FROM Gears");
    EXPECT_EQ(importAtStart(used.path()), "");
    EXPECT_EQ(countOf(used, "Gears"), 0);

    // Two programs started at the same moment, as two processes: one imports, the other
    // finds it done.
    TempDrive drive;
    drive.putAccessFile("team.mdb");
    QProcess programs[2];
    for (QProcess &program : programs)
        startProgram(program, QStringLiteral(TKX_IMPORT_AT_START), {drive.path()});
    QStringList messages;
    for (QProcess &program : programs) {
        finishProgram(program);
        EXPECT_EQ(program.exitCode(), 0);
        messages << QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    }
    messages.sort();
    EXPECT_EQ(messages, (QStringList{"message:", "message: " + teamMessage}));
    EXPECT_EQ(countOf(drive, "Gears"), 11);
}

TEST(AccessImport, AKilledImportLeavesAllOrNothingAndTheNextStartImportsFully)
{
    TempDrive drive;
    const QString access = drive.putAccessFile("large.mdb");
    const QString database = suiteDatabasePath(drive.path());
    std::mt19937 random(20261212);
    for (int kill = 0; kill < 12; ++kill) {
        SCOPED_TRACE(kill);
        QProcess import;
        startProgram(import, QStringLiteral(TKX_ACCESS_IMPORT_PROGRAM),
                     {"unused", access, database, "C:\\TKX\\DB.mdb"});
        QThread::usleep(std::uniform_int_distribution<int>(0, 150000)(random));
        import.kill();
        finishProgram(import);
        if (!QFile::exists(database))
            continue;
        const qint64 gears = countOf(drive, "Gears");
        EXPECT_TRUE(gears == 0 || gears == 10000) << gears;
        EXPECT_EQ(countOf(drive, "Lipo"), gears == 0 ? 0 : 2000);
        EXPECT_EQ(drive.rows("PRAGMA integrity_check").value(0).value(0), "ok");
        // A complete import is undone, so that the next kill meets an import again.
        for (const char *undo : {"DELETE FROM Gears", "DELETE FROM Lipo",
                                 "DELETE FROM sqlite_sequence", "PRAGMA user_version = 0"}) {
            drive.exec(undo);
        }
    }
    EXPECT_EQ(importAtStart(drive.path()),
              "Importati 10000 ingranaggi e 2000 pacchi da C:\\TKX\\DB.mdb");
    EXPECT_EQ(countOf(drive, "Gears"), 10000);
}

// An import program that ends without its answer, before its transaction or after it:
// either nothing came, said as the program's stop (never blamed on the file) or as a file too
// slow to read, or the caller says what the database now holds and that the report may be
// missing, never that the import failed.
TEST(AccessImport, AProgramEndedAfterItsCommitGivesWhatTheDatabaseHolds)
{
    struct Case {
        const char *end;
        // The import's own limit. The hung program is killed at it, which must come after its
        // commit: the limit is many times the moment that the import of a small file takes,
        // under Wine and the sanitizers on a busy machine too, and the case waits it whole.
        int timeLimitMs;
        AccessImport::Outcome outcome;
        qint64 gears;
    };
    const Case cases[] = {{"before", 300000, AccessImport::Outcome::Failed, 0},
                          {"hang-before", 2000, AccessImport::Outcome::Failed, 0},
                          {"after", 300000, AccessImport::Outcome::Imported, 11},
                          {"hang", 20000, AccessImport::Outcome::Imported, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        TempDrive drive;
        const QString access = drive.putAccessFile("team.mdb");
        const QString database = suiteDatabasePath(drive.path());
        qputenv("TKX_IMPORT_END", c.end);
        const AccessImport import =
            runAccessImport(access, database, ImportRule::IntoUnusedDatabase, "C:\\TKX\\DB.mdb",
                            c.timeLimitMs, QStringLiteral(TKX_IMPORT_THEN_DIE));
        qunsetenv("TKX_IMPORT_END");
        EXPECT_EQ(import.outcome, c.outcome);
        EXPECT_EQ(import.gears, c.gears);
        EXPECT_EQ(import.packs, c.gears ? 5 : 0);
        if (c.outcome == AccessImport::Outcome::Imported) {
            EXPECT_EQ(importedMessage(import, "C:\\TKX\\DB.mdb"),
                      teamMessage + " (resoconto importazione-access.txt non scritto: il "
                                    "programma di importazione si è interrotto)");
        } else {
            EXPECT_EQ(import.reason,
                      QLatin1String(c.end) == QLatin1String("before")
                          ? "il programma di importazione si è fermato prima di finire: "
                            "l'importazione si può riprovare"
                          : "la lettura non è finita entro 2 secondi: il file è troppo lento da "
                            "leggere");
        }
    }
}

// A link standing at the report's name is replaced by the report, never written through.
TEST(AccessImport, TheReportReplacesALinkAtItsName)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links to files need an administrator on Windows";
#endif
    TempDrive drive;
    drive.putAccessFile("team.mdb");
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + "/importante.txt";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("da non toccare");
    }
    const QString report = drive.path() + "/TKX/" + importReportFileName;
    ASSERT_TRUE(QFile::link(outside, report));

    EXPECT_EQ(importAtStart(drive.path()), teamMessage);

    EXPECT_FALSE(QFileInfo(report).isSymLink());
    EXPECT_TRUE(reportOf(drive).contains("11")) << reportOf(drive).toStdString();
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "da non toccare");
}

// A text where the programs count (a quantity "tre", a tooth count "2.5") comes in as it is,
// and the import's report names each with its record, so that no count passes it over
// unseen.
TEST(AccessImport, TextsInWholeNumberColumnsComeAsTheyAreAndAreNamed)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    AccessContents contents;
    contents.tableNames = {"Gears", "Lipo"};
    contents.tables = {{"Gears",
                        {"ID", "D", "M", "T", "QTY"},
                        {false, false, false, false, false},
                        {{1, 19, "48", "P", "tre"}, {2, "2.5", "48", "P", 3}, {3, 20, "48", "P",
                                                                                 " 4 "}}},
                       {"Lipo", {"ID", "M"}, {false, false}, {}}};

    const ImportSummary summary = importAccessContents(
        contents, suiteDatabasePath(drive.path()), ImportRule::IntoEmptyTables);
    EXPECT_EQ(summary.textsForNumbers,
              (QStringList{"Gears.QTY \"tre\" (ID 1)", "Gears.D \"2.5\" (ID 2)"}));
    EXPECT_TRUE(importReport(summary, "C:\\TKX\\DB.mdb", "DB.mdb", "DB.sqlite")
                    .endsWith("Testi al posto di numeri interi, importati come sono: Gears.QTY "
                              "\"tre\" (ID 1), Gears.D \"2.5\" (ID 2)\n"));
    EXPECT_EQ(drive.rows("SELECT QTY FROM Gears ORDER BY ID"),
              (QList<QStringList>{{"tre"}, {"3"}, {"4"}}));
}
