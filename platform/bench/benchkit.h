#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QComboBox;
class QListWidget;
struct sqlite3_stmt;

// Helpers of the benchmarks: timing, the floors that the programs' operations are measured
// against, and the report lines.
namespace benchkit {

// The median time of runs calls of work, in milliseconds; prepare runs before each call and
// is not timed.
double medianMs(int runs, const std::function<void()> &work,
                const std::function<void()> &prepare = {});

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

// Prints one figure: its time, the floor's and the ratio between them.
void report(const QString &name, int rows, double ms, double floorMs);

// The peak resident memory of this process so far, in megabytes.
double peakMemoryMb();

} // namespace benchkit
