// The import of an old Access database at a program's first start, against its floor: libmdb
// reading the same rows in this process, and one SQLite transaction inserting them; and the
// suite's own reader against libmdb reading the same file.

#include "platform/bench/benchkit.h"
#include "platform/exchange/accessfile.h"
#include "platform/exchange/accessimport.h"
#include "platform/exchange/accesstransfer.h"
#include "platform/exchange/tests/mdb_oracle.h"
#include "platform/store/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <memory>

namespace {

const QString largeFile = QStringLiteral(TKX_ACCESS_TEST_FILES "/large.mdb");

// The floor: the rows as libmdb gives them, inserted with prepared statements in one
// transaction into a new file with the suite's tables.
void floorImport(const QString &databasePath)
{
    const platform::AccessContents contents =
        platform::readWithLibmdb(largeFile, &platform::isImportedTable);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(databasePath).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE Gears (ID INTEGER PRIMARY KEY AUTOINCREMENT, D INTEGER, M TEXT, "
                 "T TEXT, QTY INTEGER);"
                 "CREATE TABLE Lipo (ID INTEGER PRIMARY KEY AUTOINCREMENT, M TEXT, A TEXT, "
                 "C TEXT, GR TEXT, H TEXT, D TEXT, Data TEXT, mH TEXT, NS TEXT, TS TEXT, P TEXT, "
                 "F TEXT);"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    for (const platform::AccessTable &table : contents.tables) {
        QStringList parameters;
        for (int i = 1; i <= table.columns.size(); ++i)
            parameters << QStringLiteral("?%1").arg(i);
        const QByteArray sql = (QStringLiteral("INSERT INTO ") + table.name + QStringLiteral(" (")
                                + table.columns.join(u',') + QStringLiteral(") VALUES (")
                                + parameters.join(u',') + u')')
                                   .toUtf8();
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        for (const QVariantList &row : table.rows) {
            for (int i = 0; i < row.size(); ++i) {
                const QByteArray text = row.at(i).toString().toUtf8();
                if (row.at(i).isNull())
                    sqlite3_bind_null(insert, i + 1);
                else
                    sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()),
                                      SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The peak memory of a running process so far (VmHWM), in kilobytes; 0 once it has gone.
qint64 peakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// A team's file of about that many megabytes, written by bigteam.py, imported by the import
// program into a new database: the time, and the program's peak memory (read while it runs:
// the peak so far only grows).
void measureLargeFile(int megabytes)
{
    QTemporaryDir drive;
    const QString file = drive.path() + QStringLiteral("/team.mdb");
    QProcess writer;
    writer.start(QStringLiteral("python3"),
                 {QStringLiteral(TKX_ACCESS_TEST_FILES "/bigteam.py"), QString::number(megabytes),
                  file});
    if (!writer.waitForFinished(-1) || writer.exitCode() != 0) {
        std::fprintf(stderr, "bigteam.py failed: %s\n", writer.readAllStandardError().data());
        return;
    }
    QProcess import;
    QElapsedTimer timer;
    timer.start();
    import.start(QStringLiteral(TKX_ACCESS_IMPORT_PROGRAM),
                 {QStringLiteral("empty"), file, drive.path() + QStringLiteral("/DB.sqlite"),
                  QStringLiteral("C:\\TKX\\DB.mdb")});
    qint64 peak = 0;
    while (!import.waitForFinished(5))
        peak = std::max(peak, peakKb(import.processId()));
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double peakMb = peak / 1024.0;
    const double fileMb = QFileInfo(file).size() / 1048576.0;
    std::printf("import of a %.0f MB team file: %.1f s, the import program's peak memory %.0f MB "
                "(%.1f times the file): %s\n",
                fileMb, seconds, peakMb, peakMb / fileMb,
                import.readAllStandardOutput().trimmed().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("Access import (Rodavo and Celvane at their first start)\n");
    std::unique_ptr<QTemporaryDir> drive;
    const auto freshDrive = [&] {
        drive = std::make_unique<QTemporaryDir>();
        QDir(drive->path()).mkpath(QStringLiteral("TKX"));
        QFile::copy(largeFile, drive->path() + QStringLiteral("/TKX/DB.mdb"));
    };
    QString message;
    const benchkit::Paired import = benchkit::pairedMedians(
        7, [&] { message = platform::importAtStart(drive->path()); },
        [&] { floorImport(drive->path() + QStringLiteral("/floor.sqlite")); }, freshDrive,
        freshDrive);
    if (!message.startsWith(QStringLiteral("Importati 10000 ingranaggi e 2000 pacchi"))) {
        std::fprintf(stderr, "the import did not run: %s\n", qPrintable(message));
        return 1;
    }
    benchkit::report(QStringLiteral("import of 10,000 gears and 2,000 packs"), 12000, import);
    // Reading alone: the suite's reader against libmdb, the same tables of the same file.
    const auto all = [](const QString &) { return true; };
    benchkit::report(QStringLiteral("reading large.mdb (the reader against libmdb)"), 12000,
                     benchkit::pairedMedians(
                         15, [&] { platform::readAccessFile(largeFile, all); },
                         [&] { platform::readWithLibmdb(largeFile, all); }));
    // Large files: the 250 MB one takes minutes to write, so only when asked for.
    measureLargeFile(32);
    if (qEnvironmentVariableIsSet("TKX_BENCH_LARGE"))
        measureLargeFile(250);
    return 0;
}
