/*
 * Shared helpers for the benchmark programs. pairedMedians times a piece of work against a floor
 * doing the same job, in alternating order, and keeps the median time of each and the median
 * ratio. The SQLite helpers open a file, run statements in one transaction, and read row texts for
 * a picker and a list, which fastestFill puts into the widgets. recordProgramMain runs a program's
 * measurements and then relaunches the same program with --peak-memory to read the peak memory of
 * opening its window on an empty and on a 10,000-row drive.
 */
#include "platform/bench/benchkit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace benchkit {

Paired pairedMedians(int pairs, const std::function<void()> &work,
                     const std::function<void()> &floor, const std::function<void()> &prepareWork,
                     const std::function<void()> &prepareFloor)
{
    // The prepare step runs before the timer starts, so it is never counted. An empty prepare
    // function is skipped. Times are returned in milliseconds.
    const auto timed = [](const std::function<void()> &prepare, const std::function<void()> &run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    std::vector<double> times, floors, ratios;
    for (int i = 0; i < pairs; ++i) {
        // Which of the two goes first alternates, so that neither always finds warm caches.
        const double first = i % 2 ? timed(prepareFloor, floor) : timed(prepareWork, work);
        const double second = i % 2 ? timed(prepareWork, work) : timed(prepareFloor, floor);
        times.push_back(i % 2 ? second : first);
        floors.push_back(i % 2 ? first : second);
        // The ratio is taken within each pair and its median reported separately, which is not the
        // same as dividing the two median times.
        ratios.push_back(times.back() / floors.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        // For an even count this takes the upper of the two middle values. With 7 pairs it takes
        // index 3, the fourth smallest.
        return values[values.size() / 2];
    };
    return {median(times), median(floors), median(ratios)};
}

static sqlite3 *openFile(const QString &databasePath)
{
    sqlite3 *db = nullptr;
    // On failure this throws with SQLite's message for the handle.
    if (sqlite3_open(QFile::encodeName(databasePath).constData(), &db) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return db;
}

void execute(const QString &databasePath, const QStringList &statements)
{
    sqlite3 *db = openFile(databasePath);
    // All statements go in one transaction. At the first failing statement it throws with SQLite's
    // message, and the statements after it do not run.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString &sql : statements) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QString columnText(sqlite3_stmt *row, int column)
{
    // The text is read with its byte length. A NULL column gives a null pointer and 0 bytes, which
    // becomes an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

ItemTexts selectTexts(const QString &databasePath, const QString &query,
                      const std::function<std::pair<QString, QString>(sqlite3_stmt *)> &items)
{
    sqlite3 *db = openFile(databasePath);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &stmt, nullptr);
    ItemTexts texts;
    // The callback turns each row into its picker text and its list text, appended in row order.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto [picker, list] = items(stmt);
        texts.picker << picker;
        texts.list << list;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return texts;
}

void fastestFill(QComboBox *combo, QListWidget *list, const ItemTexts &texts)
{
    // Uniform item sizes let the views skip measuring every item. The cast relies on the combo's
    // view being a QListView, which is Qt's default.
    static_cast<QListView *>(combo->view())->setUniformItemSizes(true);
    list->setUniformItemSizes(true);
    combo->clear();
    list->clear();
    combo->addItems(texts.picker);
    list->addItems(texts.list);
}

void report(const QString &name, int rows, const Paired &paired)
{
    // Fixed field widths line up the rows of a report, and the flush makes each line appear at
    // once, even when output is piped.
    std::printf("%-44s %6d rows %9.2f ms   floor %9.2f ms   ratio %5.2f   (median of pairs)\n",
                qPrintable(name), rows, paired.ms, paired.floorMs, paired.ratio);
    std::fflush(stdout);
}

static double peakMemoryMb()
{
    // VmHWM is given in kB, so dividing by 1024 gives MB. It is 0 when the file cannot be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

int recordProgramMain(int argc, char *argv[], const char *title,
                      const std::function<void(int count)> &measure,
                      const std::function<void(const QString &drive, int count)> &seed,
                      const std::function<std::unique_ptr<QWidget>(const QString &drive)> &open)
{
    // The offscreen platform is set before QApplication is constructed, because that is when the
    // platform is chosen. A value the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Child mode: open and show the window on the given drive, process the pending events, print
    // the peak memory, and exit.
    if (argc == 3 && QByteArray(argv[1]) == "--peak-memory") {
        const std::unique_ptr<QWidget> window = open(QString::fromLocal8Bit(argv[2]));
        window->show();
        QApplication::processEvents();
        std::printf("%.1f\n", peakMemoryMb());
        return 0;
    }
    std::printf("%s\n", title);
    for (int count : {1000, 10000})
        measure(count);
    const auto peakWith = [&](int count) {
        // Each count gets a fresh drive seeded with that many rows, and the same executable runs
        // as the child. Output that does not parse as a number reads as 0.
        QTemporaryDir drive;
        seed(drive.path(), count);
        QProcess child;
        child.start(QApplication::applicationFilePath(),
                    {QStringLiteral("--peak-memory"), drive.path()});
        child.waitForFinished(120000);
        return child.readAllStandardOutput().trimmed().toDouble();
    };
    const double empty = peakWith(0);
    // The difference credits the memory used beyond an empty window to the 10,000 rows.
    const double full = peakWith(10000);
    std::printf("%-44s %6d rows %9.1f MB   empty %9.1f MB   more  %5.1f MB\n", "peak memory",
                10000, full, empty, full - empty);
    return 0;
}

} // namespace benchkit
