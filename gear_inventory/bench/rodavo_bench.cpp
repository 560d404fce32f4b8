// Times Rodavo's operations on 1,000 and 10,000 gears against their floors: the same SELECT
// through the sqlite3 C API into string lists plus the fastest fill of the two lists. Also
// compares the peak memory of the window with 10,000 gears listed and with none.

#include "gear_inventory/form1.h"
#include "gear_inventory/model/gears.h"
#include "platform/bench/benchkit.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace gear_inventory;

namespace {

const char *const kinds[][2] = {{"P", "48"}, {"C", "0.4"}, {"C", "48"}, {"P", "64"}};

// A drive folder whose table holds count gears; a quarter of them are pinions of module 48.
// One gear in ten has a minimum stock (TKX_BENCH_MINIMUMS=all: every gear), and four in ten
// of those are at or below it, so that the lists mark rows.
void seedGears(const QString &drive, int count)
{
    platform::Connection connection = platform::openSuiteDatabase(drive);
    const bool everyGear = qEnvironmentVariable("TKX_BENCH_MINIMUMS") == QLatin1String("all");
    QStringList inserts;
    for (int i = 0; i < count; ++i) {
        inserts << QStringLiteral("INSERT INTO Gears (D, M, T, QTY, Min) "
                                  "VALUES (%1, '%2', '%3', %4, %5)")
                       .arg(10 + i % 100)
                       .arg(QLatin1String(kinds[i % 4][1]), QLatin1String(kinds[i % 4][0]))
                       .arg(i % 7)
                       .arg(everyGear || i % 10 == 0 ? QString::number(i % 5)
                                                     : QStringLiteral("NULL"));
    }
    benchkit::execute(platform::suiteDatabasePath(drive),
                      inserts);
}

GearRow rowOf(sqlite3_stmt *row)
{
    return {benchkit::columnText(row, 0), benchkit::columnText(row, 1),
            benchkit::columnText(row, 2), benchkit::columnText(row, 3),
            benchkit::columnText(row, 4)};
}

std::pair<QString, QString> fullItems(sqlite3_stmt *row)
{
    const GearRow gear = rowOf(row);
    return {fullPickerItem(gear), fullListItem(gear)};
}

std::pair<QString, QString> filteredItems(sqlite3_stmt *row)
{
    const GearRow gear = rowOf(row);
    return {filteredPickerItem(gear), filteredListItem(gear)};
}

// The floor's fill as one run, for a figure measured in pairs with it.
std::function<void()> floorFill(const QString &database, const QString &query,
                                std::pair<QString, QString> (*items)(sqlite3_stmt *))
{
    auto combo = std::make_shared<QComboBox>();
    combo->setEditable(true);
    auto list = std::make_shared<QListWidget>();
    return [=] {
        benchkit::fastestFill(combo.get(), list.get(),
                              benchkit::selectTexts(database, query, items));
    };
}

template<typename Control>
Control *control(QWidget &window, const char *name)
{
    return window.findChild<Control *>(QLatin1String(name));
}

void measure(int count)
{
    QTemporaryDir drive;
    seedGears(drive.path(), count);
    const QString database =
        platform::suiteDatabasePath(drive.path());

    // Each figure runs in turns with its floor: its ratio is steady from one run of the
    // benchmark to the next.
    std::optional<Form1> opened;
    benchkit::report(QStringLiteral("start-up (all gears by module)"), count,
                     benchkit::pairedMedians(
                         9, [&] { opened.emplace(drive.path()); },
                         floorFill(database, statements::allByModule, fullItems),
                         [&] { opened.reset(); }));
    opened.reset();

    Form1 window(drive.path());
    benchkit::report(QStringLiteral("LOAD ALL (all gears by tooth count)"), count,
                     benchkit::pairedMedians(
                         31, [&] { control<QPushButton>(window, "Command1")->click(); },
                         floorFill(database, statements::allByTeeth, fullItems)));

    control<QRadioButton>(window, "Option2")->click();
    control<QRadioButton>(window, "Option5")->click();
    const QString pinions48 = statements::gearsOf(QStringLiteral("48"), QStringLiteral("P"));
    const int found = int(benchkit::selectTexts(database, pinions48, filteredItems).list.size());
    benchkit::report(QStringLiteral("FIND (pinions, module 48)"), found,
                     benchkit::pairedMedians(
                         31, [&] { control<QPushButton>(window, "Command6")->click(); },
                         floorFill(database, pinions48, filteredItems)));

    const auto fillFields = [&] {
        control<QLineEdit>(window, "Text1")->setText(QStringLiteral("25"));
        control<QComboBox>(window, "Combo3")->setEditText(QStringLiteral("48"));
        control<QComboBox>(window, "Combo2")->setEditText(QStringLiteral("P"));
        control<QLineEdit>(window, "Text4")->setText(QStringLiteral("1"));
    };
    QComboBox combo;
    combo.setEditable(true);
    QListWidget list;
    benchkit::report(QStringLiteral("SAVE of a new gear (insert and refresh)"), found,
                     benchkit::pairedMedians(
                         15, [&] { control<QPushButton>(window, "Command2")->click(); },
                         [&] {
                             benchkit::execute(database,
                                               {statements::insertGear("25", "48", "P", "1")});
                             benchkit::fastestFill(
                                 &combo, &list,
                                 benchkit::selectTexts(database, pinions48, filteredItems));
                         },
                         fillFields));
}

} // namespace

int main(int argc, char *argv[])
{
    return benchkit::recordProgramMain(argc, argv, "Rodavo", measure, seedGears,
                                       [](const QString &drive) -> std::unique_ptr<QWidget> {
                                           return std::make_unique<Form1>(drive);
                                       });
}
