#include "gear_inventory/form1.h"
#include "platform/exchange/csv.h"
#include "platform/exchange/export.h"
#include "platform/store/connection.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"
#include "platform/testkit/accessfiles.h"
#include "platform/testkit/windowdriver.h"
#include "platform/ui/fields.h"
#include "platform/ui/datamenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>


#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

using platform::testkit::TempDrive;
using platform::testkit::itemsOf;

namespace {

QString status(const QWidget &window)
{
    return window.findChild<QLabel *>("Label1")->text();
}

void saveAGear(QWidget &window)
{
    const std::pair<const char *, const char *> values[] = {
        {"Text1", "19"}, {"Combo3", "48"}, {"Combo2", "P"}, {"Text4", "3"}};
    for (const auto &[name, value] : values)
        platform::setFieldText(window.findChild<QWidget *>(name), value);
    window.findChild<QPushButton *>("Command2")->click();
}

// Runs Rodavo from the command line on the drive folder's database (its standard output into
// outputFile where one is given).
struct ProgramRun
{
    int exitCode;
    QString out;
    QString err;
};
ProgramRun rodavo(const TempDrive &drive, const QStringList &arguments,
                  qint64 addressSpaceLimit = 0, const QString &outputFile = {})
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
    // The limit of `ulimit -v`: an allocation past it fails as it would on a smaller machine.
    // The sanitizers reserve far more address space than any limit a test could set.
    if (addressSpaceLimit > 0) {
        process.setChildProcessModifier([addressSpaceLimit] {
            const rlimit limit{rlim_t(addressSpaceLimit), rlim_t(addressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        });
    }
#else
    Q_UNUSED(addressSpaceLimit);
#endif
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The programs keep drive C: under $XDG_DATA_HOME/tkx/c.
    QDir(drive.path()).mkpath("data/tkx");
    QFile::link(drive.path(), drive.path() + "/data/tkx/c");
    environment.insert("XDG_DATA_HOME", drive.path() + "/data");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    platform::testkit::startProgram(process, QStringLiteral(TKX_RODAVO_PROGRAM), arguments);
    platform::testkit::finishProgram(process);
    // Lines as the program wrote them, with the line ends of Linux (Windows writes CR LF).
    const auto lines = [](const QByteArray &bytes) {
        return QString::fromLocal8Bit(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .trimmed();
    };
    return {process.exitCode(), lines(process.readAllStandardOutput()),
            lines(process.readAllStandardError())};
}

} // namespace

TEST(GearImport, TheWindowOpensOnTheOldDatabaseWithItsGearsAndIds)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    drive.putAccessFile("team.mdb");
    gear_inventory::Form1 window(drive.path());

    EXPECT_EQ(status(window), "Importati 11 ingranaggi e 5 pacchi da C:\\TKX\\DB.mdb");
    const QStringList rows = itemsOf(window.findChild<QListWidget *>("List1"));
    ASSERT_EQ(rows.size(), 11);
    EXPECT_TRUE(rows.first().startsWith("1   -      Denti  22\t")) << rows.first().toStdString();
    EXPECT_TRUE(rows.contains("40000   -      Denti  23\t     Modulo  48\tTipo  P\t   QTY   2"));
    EXPECT_TRUE(QFile::exists(drive.path() + "/TKX/importazione-access.txt"));

    saveAGear(window);
    EXPECT_EQ(status(window), "Inserimento effettuato con successo");
    EXPECT_EQ(drive.rows("SELECT ID FROM Gears WHERE D = 19 AND QTY = 3"),
              (QList<QStringList>{{"40002"}}));
    // Started again, the window finds its own records: no second import.
    gear_inventory::Form1 again(drive.path());
    EXPECT_EQ(status(again), "Lista Completa");
}

TEST(GearImport, AnUnreadableFileIsReportedAndTheWindowGoesOn)
{
    SKIP_ON_SERVER();
    TempDrive drive;
    const QString access = drive.putAccessBytes(
        platform::testkit::accessTestBytes("team.mdb").left(20000));
    gear_inventory::Form1 window(drive.path());

    EXPECT_EQ(status(window),
              "Errore: Importazione di C:\\TKX\\DB.mdb non riuscita: il file è troncato (20000 "
              "byte, non un numero intero di pagine da 4096) ("
                  + QDir::toNativeSeparators(access) + ")");
    EXPECT_EQ(window.findChild<QListWidget *>("List1")->count(), 0);
    EXPECT_EQ(drive.entries(), (QStringList{"TKX", "TKX/DB.mdb"}));
    saveAGear(window);
    EXPECT_EQ(status(window), "Inserimento effettuato con successo");
}

TEST(GearDataMenu, ExportAndBackupFromTheListsMenu)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY, Min) VALUES (22, '48', 'C', 1, NULL), "
               "(19, '0.4', 'P', 2, 3)");
    gear_inventory::Form1 window(drive.path());
    auto *list = window.findChild<QListWidget *>("List1");
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList texts;
    for (const QAction *action : list->actions())
        texts << action->text();
    QStringList expected{"Scorta minima…", "Da ordinare…", "", "Esporta in CSV…",
                         "Copia di sicurezza…", "Database della squadra…"};
    expected << "Trasferisci sul server…";
    EXPECT_EQ(texts, expected);

    const QString csv = drive.path() + "/ingranaggi.csv";
    const QString copy = drive.path() + "/copia.sqlite";
    QStringList asked;
    QString answer;
    const platform::SaveFileAnswer dialog([&](const QString &caption) {
        asked << caption;
        return answer;
    });
    answer = csv;
    list->findChild<QAction *>("ExportCsv")->trigger();
    EXPECT_EQ(status(window), "Esportati 2 ingranaggi in " + QDir::toNativeSeparators(csv));
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::parseCsv(QString::fromUtf8(exported.readAll())),
              (QList<QStringList>{{"ID", "D", "M", "T", "QTY", "Min"},
                                  {"1", "22", "48", "C", "1", ""},
                                  {"2", "19", "0.4", "P", "2", "3"}}));

    answer = copy;
    list->findChild<QAction *>("Backup")->trigger();
    EXPECT_EQ(status(window), "Copia di sicurezza salvata in " + QDir::toNativeSeparators(copy));
    EXPECT_TRUE(QFile::exists(copy));

    // Cancelled: nothing is written and the status stays.
    answer.clear();
    list->findChild<QAction *>("ExportCsv")->trigger();
    EXPECT_EQ(status(window), "Copia di sicurezza salvata in " + QDir::toNativeSeparators(copy));
    EXPECT_EQ(asked, (QStringList{"Esporta in CSV", "Copia di sicurezza", "Esporta in CSV"}));
    // A file that cannot be written is a failure in the status.
    answer = drive.path() + "/no/such/folder/x.csv";
    list->findChild<QAction *>("ExportCsv")->trigger();
    EXPECT_TRUE(status(window).startsWith("Errore: ")) << status(window).toStdString();
}

// Qt's own single-dash options reach the window system; anything else is refused.
TEST(GearCommandLine, QtsOwnOptionsPassAndUnknownOnesAreRefused)
{
    TempDrive drive;
    const QString csv = drive.path() + "/g.csv";
    ProgramRun run = rodavo(drive, {"-platform", "offscreen", "-style", "fusion", "-reverse",
                                    "--access-tables",
                                    platform::testkit::accessTestFile("team.mdb")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Gears\t")) << run.out.toStdString();
    for (const QStringList &refused : {QStringList{"-bogus"}, QStringList{"--bogus"},
                                       QStringList{"-x", "--export-csv", csv}}) {
        run = rodavo(drive, refused);
        EXPECT_EQ(run.exitCode, 2) << refused.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("opzione sconosciuta")) << run.err.toStdString();
    }
}

// The help speaks Italian, Qt's own lines included, whatever the system's language.
TEST(GearCommandLine, TheHelpSpeaksItalian)
{
    TempDrive drive;
    const ProgramRun run = rodavo(drive, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char *line : {"Utilizzo: ", "Opzioni:",
                             "Mostra l'aiuto sulle opzioni della riga di comando.",
                             "Mostra le informazioni sulla versione."}) {
        EXPECT_TRUE(run.out.contains(line)) << line;
    }
    EXPECT_FALSE(run.out.contains("Displays")) << run.out.toStdString();
}

// A task runs alone: any other combination runs nothing and says what is allowed.
TEST(GearCommandLine, OneTaskAtATimeOrNothingRuns)
{
    TempDrive drive;
    const QString a = drive.path() + "/a.sqlite";
    const QString b = drive.path() + "/b.csv";
    const QStringList refused[] = {
        {"--backup", a, "--export-csv", b}, {"--backup", a, "--backup", b},
        {"--backup", a, "altro"}, {"--version", "--backup", a}, {"--help", "--export-csv", b},
        {"altro"}};
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = rodavo(drive, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.startsWith("rodavo: una sola operazione per volta, senza altri "
                                       "argomenti: --import-access FILE, --export-csv FILE, "
                                       "--backup FILE, --restore FILE"))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(a));
        EXPECT_FALSE(QFile::exists(b));
    }
    // A missing value, also where the next word is another option's.
    const std::pair<QStringList, const char *> missing[] = {
        {{"--backup"}, "rodavo: manca FILE dopo --backup"},
        {{"--export-csv", "--to-order"}, "rodavo: manca FILE dopo --export-csv"},
        {{"--backup", "--help"}, "rodavo: manca FILE dopo --backup"},
        {{"--restore", "-v"}, "rodavo: manca FILE dopo --restore"}};
    for (const auto &[arguments, message] : missing) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // The option that stands where the file should is no file's name: none is made.
        QFile::remove(arguments.constLast());
        const ProgramRun run = rodavo(drive, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(message)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(arguments.constLast()));
    }

    // A backup onto a folder is refused as such, and leaves nothing behind.
    drive.exec("DELETE FROM Gears");
    const ProgramRun run = rodavo(drive, {"--backup", drive.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "è una cartella: " + QDir::toNativeSeparators(drive.path()));
    EXPECT_EQ(QDir(drive.path()).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << drive.entries().join(' ').toStdString();
}

// The tables of an Access file and one of them as CSV, for a user whose file the import
// refuses or who wants other data out of it.
TEST(GearCommandLine, ToOrderPrintsWhatTheWindowShows)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the Windows programs keep their data on drive C: itself, which a test "
                    "cannot move to a folder of its own";
#endif
    TempDrive drive;
    ProgramRun run = rodavo(drive, {"--to-order"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Nessun ingranaggio è sotto la scorta minima.");

    drive.exec("INSERT INTO Gears (D, M, T, QTY, Min) VALUES (19, '48', 'P', 1, 4), "
               "(90, '48', 'C', 5, 2), (35, '64', 'P', 0, 1), (36, '64', 'P', 3, 3), "
               "(88, '0.6', 'C', NULL, 2), (21, '48', 'P', 'tre', 4), "
               "(22, '48', 'P', 1, 'quattro')");
    run = rodavo(drive, {"--to-order"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A text where a count should be is named, never passed over.
    EXPECT_EQ(run.out, "Corona modulo 0.6, 88 denti: 2 pezzi (a magazzino 0, minimo 2)\n"
                       "Pignone modulo 48, 19 denti: 3 pezzi (a magazzino 1, minimo 4)\n"
                       "Pignone modulo 48, 21 denti: da controllare, QTY \"tre\" non è un "
                       "numero intero (minimo 4)\n"
                       "Pignone modulo 48, 22 denti: da controllare, minimo \"quattro\" non è "
                       "un numero intero\n"
                       "Pignone modulo 64, 35 denti: 1 pezzo (a magazzino 0, minimo 1)");
    EXPECT_EQ(run.err, "");

    // It takes no value, and runs alone.
    run = rodavo(drive, {"--to-order", "altro"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(", --to-order\n")) << run.err.toStdString();

    // A database that cannot be read is reported.
    if (platform::testkit::testsOnServer())
        return;
    QFile database(drive.path() + "/TKX/DB.sqlite");
    ASSERT_TRUE(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write(QByteArray(4096, 'x'));
    database.close();
    run = rodavo(drive, {"--to-order"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.isEmpty());
}

TEST(GearCommandLine, AccessTablesAndOneOfThemAsCsv)
{
    TempDrive drive;
    const QString file = platform::testkit::accessTestFile("other-types.mdb");
    ProgramRun run = rodavo(drive, {"--access-tables", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Misure\t2\tnon lette: Foto (oggetto OLE)\n"
                       "Gears\t-\tcollegata a C:\\TKX\\Archivio.mdb");
    run = rodavo(drive, {"--access-csv", file, "MISURE"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(platform::parseCsv(run.out).value(1),
              (QStringList{"1", "1", "6", "-1200", "12.3456", "0.1", "4.5125",
                           "2024-03-01 18:30:05", "Orion", "ok"}));
    EXPECT_EQ(run.err, "colonne non lette, lasciate fuori: Foto (oggetto OLE)");
    run = rodavo(drive, {"--access-csv", file, "Gears"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("la tabella Gears è collegata")) << run.err.toStdString();
    // Nothing is written: no database, no folder (but the setting of the tests' server).
    EXPECT_EQ(QFileInfo::exists(drive.path() + "/TKX"), platform::testkit::testsOnServer());
}

#ifdef Q_OS_LINUX
// A task whose standard output does not take its answer (a full disk: /dev/full) fails with a
// message, never reports success with a cut result.
TEST(GearCommandLine, AnAnswerThatStandardOutputRefusesFailsTheTask)
{
    TempDrive drive;
    const QString file = platform::testkit::accessTestFile("other-types.mdb");
    const QList<QStringList> tasks = {{"--access-tables", file},
                                      {"--access-csv", file, "MISURE"},
                                      {"--to-order"}};
    for (const QStringList &task : tasks) {
        SCOPED_TRACE(task.first().toStdString());
        const ProgramRun run = rodavo(drive, task, 0, "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("l'uscita standard non ha accettato tutti i dati"))
            << run.err.toStdString();
    }
}
#endif

#ifndef Q_OS_WIN
// A folder, a pipe or a device given as the Access file is named as what it is, never as a
// missing file; nothing is read from it and nothing waits on it.
TEST(GearCommandLine, AnAccessFileThatIsNoFileIsNamedAsWhatItIs)
{
    TempDrive drive;
    const QString pipe = drive.path() + "/tubo.mdb";
    ASSERT_EQ(QProcess::execute("mkfifo", {pipe}), 0);
    const QString special = "non è un file normale (una pipe, un dispositivo o un collegamento "
                            "interrotto)";
    const struct
    {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{"--access-tables", pipe}, special},
        {{"--import-access", pipe}, special + ": " + pipe},
        {{"--access-tables", drive.path()}, "è una cartella"},
        {{"--import-access", "/dev/zero"}, special + ": /dev/zero"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = rodavo(drive, c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
}
#endif

// Files shaped to make a reader work or hold far more than their size: each task ends in
// time (the test's own limit) and within a gigabyte of address space, with what the file
// really holds or a refusal naming the damage.
TEST(GearCommandLine, HostileAccessFilesAreReadOrRefusedWithinTheirSize)
{
    // Reading the files is the same whatever the database: the file run covers it, and its
    // import into the database is the file's.
    SKIP_ON_SERVER();
    TempDrive drive;
    // The work is bounded by what the files hold, not by time: the address space is limited,
    // and the counts below follow the files' scale (a tenth under the sanitizers).
    const int scale = platform::testkit::hostileAccessScale();
    const qint64 gigabyte = 1'000'000'000;
    const QString sharedMap = platform::testkit::hostileAccessFile("shared-map.mdb");
    ProgramRun run = rodavo(drive, {"--access-tables", sharedMap}, gigabyte);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n');
    const int smallTables = 3000 / scale;
    ASSERT_EQ(lines.size(), 1 + smallTables);
    EXPECT_EQ(lines.first(), "Big\t" + QString::number(1000 / scale));
    // Each small table looks at the shared map's pages, which hold none of its rows, at the
    // cost of their headers: every one is read, the last as the first, with no rows.
    EXPECT_EQ(lines.at(1), "T0000\t0");
    EXPECT_EQ(lines.last(), QString("T%1\t0").arg(smallTables - 1, 4, 10, QChar('0')));

    const QString manyRows = platform::testkit::hostileAccessFile("many-rows.mdb");
    const int rows = 510000 / scale;
    run = rodavo(drive, {"--access-tables", manyRows}, gigabyte);
    EXPECT_EQ(run.out, "Gears\t" + QString::number(rows));
    run = rodavo(drive, {"--access-csv", manyRows, "Gears"}, gigabyte);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), rows);
    EXPECT_EQ(run.out.section('\n', -1), QString(119, ','));
#ifndef Q_OS_WIN // the Windows program imports into drive C: itself
    // Rows without a value are no records: none becomes an empty gear, and the report counts
    // them.
    run = rodavo(drive, {"--import-access", manyRows}, gigabyte);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Importati 0 ingranaggi e 0 pacchi")) << run.out.toStdString();
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"0"}}));
    const QByteArray counted = "Righe vuote, non importate: " + QByteArray::number(rows) + '\n';
    EXPECT_TRUE(platform::testkit::fileContents(drive.path() + "/TKX/importazione-access.txt")
                    .contains(counted));
#endif
}

TEST(GearCommandLine, ImportExportBackupAndRestoreWhileAnotherProgramWrites)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the Windows programs keep their data on drive C: itself, which a test "
                    "cannot move to a folder of its own";
#endif
    TempDrive drive;
    // Another database is refused with its tables named, and leaves the tables empty.
    ProgramRun run =
        rodavo(drive, {"--import-access", platform::testkit::accessTestFile("unrelated.mdb")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("il file non è il database della squadra: non ha né Gears né "
                                 "Lipo (le sue tabelle: Clienti)"))
        << run.err.toStdString();
    const QString access = platform::testkit::accessTestFile("other-shapes.mdb");
    run = rodavo(drive, {"--import-access", access});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Importati 4 ingranaggi e 1 pacco da "))
        << run.out.toStdString();
    // Tables that hold records are never imported into.
    run = rodavo(drive, {"--import-access", access});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("il database contiene già dei record"))
        << run.err.toStdString();
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"4"}}));

    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (12, 'a,\"b\"\r\npiù Ω', 'P', 1)");
    const QString csv = drive.path() + "/g.csv";
    run = rodavo(drive, {"--export-csv", csv});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Esportati 5 ingranaggi in " + QDir::toNativeSeparators(csv));
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    QList<QStringList> table =
        drive.rows("SELECT ID, D, M, T, QTY, Min FROM Gears ORDER BY ID");
    for (QStringList &row : table)
        row.replaceInStrings("<null>", "");
    table.prepend({"ID", "D", "M", "T", "QTY", "Min"});
    EXPECT_EQ(platform::parseCsv(QString::fromUtf8(exported.readAll())), table);

    // A backup while another program saves packs, then a restore of it.
    QProcess writer;
    platform::testkit::startProgram(writer, QStringLiteral(TKX_KILL_WRITER), {drive.path(), "w"});
    ASSERT_TRUE(platform::testkit::waitFor([&] { return writer.canReadLine(); }));
    const QString copy = drive.path() + "/copia.sqlite";
    run = rodavo(drive, {"--backup", copy});
    writer.kill();
    platform::testkit::finishProgram(writer);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    drive.exec("DELETE FROM Gears WHERE ID < 3");
    // This process has done its writing: on the server, the connection that it keeps for its
    // next operation would count as a program still connected.
    platform::Connection::dropKeptServerConnection();
    run = rodavo(drive, {"--restore", copy});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("il precedente è in ")) << run.out.toStdString();
    EXPECT_EQ(drive.rows("SELECT ID, D FROM Gears WHERE ID <= 5"),
              (QList<QStringList>{{"1", "22"}, {"2", "7"}, {"3", "22"}, {"4", "9"}, {"5", "12"}}));

    run = rodavo(drive, {"--restore", csv});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("il file non è un database")) << run.err.toStdString();
}
