#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QComboBox;
class QListWidget;
class QWidget;
struct sqlite3_stmt;

// Helpers of the benchmarks: timing, the floors that the programs' operations are measured
// against, and the report lines.
namespace benchkit {

// The times of work and of its floor, in milliseconds, run in turns, pair after pair, so that
// the machine's slow and quick moments fall on both: the median times of each and the median
// of the pairs' ratios, which moves far less from one run to the next than a ratio of
// separate medians. Every figure of the benchmarks is measured so. prepareWork and
// prepareFloor run before each call of work and of floor, untimed.
struct Paired
{
    double ms;
    double floorMs;
    double ratio;
};
Paired pairedMedians(int pairs, const std::function<void()> &work,
                     const std::function<void()> &floor,
                     const std::function<void()> &prepareWork = {},
                     const std::function<void()> &prepareFloor = {});

// Runs statements on the database file in one transaction, through the sqlite3 C API.
void execute(const QString &databasePath, const QStringList &statements);

// The two item texts of every row of query, read through the sqlite3 C API.
struct ItemTexts
{
    QStringList picker;
    QStringList list;
};
ItemTexts selectTexts(const QString &databasePath, const QString &query,
                      const std::function<std::pair<QString, QString>(sqlite3_stmt *)> &items);

// The text of a column of the current row.
QString columnText(sqlite3_stmt *row, int column);

// The fastest fill that the toolkit offers: both widgets emptied, then filled in one go with
// uniform item sizes.
void fastestFill(QComboBox *combo, QListWidget *list, const ItemTexts &texts);

// Prints one figure: its time, the floor's and the median ratio of their pairs.
void report(const QString &name, int rows, const Paired &paired);

// The main function of a record-keeping program's benchmark: measure() with 1,000 and 10,000
// records, then the peak memory of a process that opens the window on 10,000 seeded records
// against one on an empty table. Such a process is this program run with
// `--peak-memory DRIVE`: it opens the window with open() and prints its peak.
int recordProgramMain(int argc, char *argv[], const char *title,
                      const std::function<void(int count)> &measure,
                      const std::function<void(const QString &drive, int count)> &seed,
                      const std::function<std::unique_ptr<QWidget>(const QString &drive)> &open);

} // namespace benchkit
