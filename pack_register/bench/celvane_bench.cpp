// Times Celvane's operations on 1,000 and 10,000 packs against their floors: the same SELECT
// through the sqlite3 C API into string lists plus the fastest fill of the two lists. Also
// compares the peak memory of the window with 10,000 packs listed and with none.

#include "pack_register/form1.h"
#include "pack_register/historywindow.h"
#include "pack_register/logchart.h"
#include "pack_register/model/packs.h"
#include "platform/bench/benchkit.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace pack_register;

namespace {

// Adds count packs in one batch. Model names repeat every 997 packs, so 10,000 packs share names,
// while P and F are unique to each pack.
void seedPacks(const QString &drive, int count)
{
    platform::Connection connection = platform::openSuiteDatabase(drive);
    QStringList inserts;
    for (int i = 0; i < count; ++i) {
        inserts << QStringLiteral("INSERT INTO Lipo (M, A, C, GR, H, D, Data, mH, NS, TS, P, F) "
                                  "VALUES ('Pack %1', '5000', '90C', '312', 'HC', '139x47x25', "
                                  "'03/2024', '4', '12', '8''30', '%2', 'graph%2')")
                       .arg(i % 997)
                       .arg(i);
    }
    benchkit::execute(platform::suiteDatabasePath(drive),
                      inserts);
}

// Column positions of ID, M, P, A, C, GR, H and TS in the start-up and reload statements.
const int startUpColumns[] = {0, 1, 11, 2, 3, 4, 5, 10};
// The reload statement has P at position 7 and TS at 6, where the start-up statement has them at
// 11 and 10.
const int reloadColumns[] = {0, 1, 7, 2, 3, 4, 5, 6};

// Reorders a row's columns into PackRow's order, so the floor builds the same picker and list
// texts that Form1 shows.
template<const int *columns>
std::pair<QString, QString> items(sqlite3_stmt *row)
{
    const auto text = [row](int i) { return benchkit::columnText(row, columns[i]); };
    const PackRow pack{text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7)};
    return {pickerItem(pack), listItem(pack)};
}

// The floor's fill as one run (after the insert, when one is given), for a figure measured in
// pairs with it.
std::function<void()> floorFill(const QString &database, const QString &query,
                                std::pair<QString, QString> (*rowItems)(sqlite3_stmt *),
                                const QString &insert = QString())
{
    // The combo and the list are shared pointers, so every copy of the returned lambda fills the
    // same two widgets across runs.
    auto combo = std::make_shared<QComboBox>();
    combo->setEditable(true);
    auto list = std::make_shared<QListWidget>();
    return [=] {
        // The insert runs inside the timed fill, so SAVE's floor pays for the same insert that
        // SAVE does.
        if (!insert.isEmpty())
            benchkit::execute(database, {insert});
        benchkit::fastestFill(combo.get(), list.get(),
                              benchkit::selectTexts(database, query, rowItems));
    };
}

// Declared ahead because measure calls it before its definition.
void measureHistory();

template<typename Control>
Control *control(QWidget &window, const char *name)
{
    return window.findChild<Control *>(QLatin1String(name));
}

void measure(int count)
{
    // The history figure does not depend on the pack count, so it is taken only once, in the
    // 1,000-pack run.
    if (count == 1000)
        measureHistory();
    QTemporaryDir drive;
    seedPacks(drive.path(), count);
    const QString database =
        platform::suiteDatabasePath(drive.path());

    // Each figure runs in turns with its floor: its ratio is steady from one run to the next.
    std::optional<Form1> opened;
    // The last callable runs between the timed turns. Here it destroys the window, so each turn
    // opens a new one.
    benchkit::report(QStringLiteral("start-up (all packs by model)"), count,
                     benchkit::pairedMedians(
                         9, [&] { opened.emplace(drive.path()); },
                         floorFill(database, statements::startUp, items<startUpColumns>),
                         [&] { opened.reset(); }));
    // The last window is destroyed before another Form1 opens on the same drive.
    opened.reset();

    // One window serves both the LOAD ALL and the SAVE figures.
    Form1 window(drive.path());
    benchkit::report(QStringLiteral("LOAD ALL (all packs by model)"), count,
                     benchkit::pairedMedians(
                         31, [&] { control<QPushButton>(window, "Command1")->click(); },
                         floorFill(database, statements::reload, items<reloadColumns>)));

    // The twelve values follow the window's field order. Dimensions are given as 139x47x25, which
    // is what a save stores for an HC pack left without dimensions, so the floor's insert matches.
    const QStringList values = {"Nova", "5000", "90C", "312", "HC", "139x47x25",
                                "-",    "-",    "-",   "-",   "-",  "-"};
    const auto fillFields = [&] {
        const char *const names[] = {"Text1", "Combo3", "Combo2", "Text4", "Combo4"};
        for (int i = 0; i < 5; ++i) {
            // Each named control is either a combo or a line edit; the combo is tried first.
            if (auto *combo = control<QComboBox>(window, names[i]))
                combo->setEditText(values.at(i));
            else
                control<QLineEdit>(window, names[i])->setText(values.at(i));
        }
    };
    // Each turn's save and its floor insert both add a pack, so the list grows during the
    // measurement; the figure is reported at count + 15.
    benchkit::report(QStringLiteral("SAVE of a new pack (insert and reload)"), count + 15,
                     benchkit::pairedMedians(
                         15, [&] { control<QPushButton>(window, "Command2")->click(); },
                         floorFill(database, statements::reload, items<reloadColumns>,
                                   statements::insertPack(values)),
                         fillFields));
}

// The history of a pack with 2,000 entries: the window opened on it and its chart drawn,
// against reading the same rows through the sqlite3 C API and painting the same points once.
void measureHistory()
{
    // The 2,000 entries fall two per day from 2020-01-01. They alternate Carica and Scarica, mAh
    // drops by one every four entries (from 5000 down to 4501), and mOhm rises by 0.0005 from 2.5
    // to 3.4995.
    constexpr int entries = 2000;
    QTemporaryDir drive;
    // A new database with a single pack gives that pack ID 1, the pack both the log entries and
    // the history window name.
    seedPacks(drive.path(), 1);
    const QString database =
        platform::suiteDatabasePath(drive.path());
    QStringList inserts;
    for (int i = 0; i < entries; ++i) {
        inserts << QStringLiteral("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm, Celle, "
                                  "Tempo, Note) VALUES (1, '%1', '%2', %3, %4, '1,5 1,6', "
                                  "'8''30', 'nota')")
                       .arg(QDate(2020, 1, 1).addDays(i / 2).toString(Qt::ISODate))
                       .arg(i % 2 ? QStringLiteral("Carica") : QStringLiteral("Scarica"))
                       .arg(5000 - i / 4)
                       .arg(2.5 + i * 0.0005);
    }
    benchkit::execute(database, inserts);
    // Both sides paint into this one image, so they draw on a target of the same size.
    QImage image(560, 260, QImage::Format_RGB32);

    const auto open = [&] {
        // The window is never shown: its chart is rendered straight into the image.
        HistoryWindow window(drive.path(), 1, QStringLiteral("Storico"), {});
        window.findChild<LogChart *>()->render(&image);
    };
    const auto floor = [&] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt *rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, Data, Tipo, mAh, mOhm, Celle, Tempo, Note "
                               "FROM LipoLog WHERE Lipo = 1 ORDER BY Data DESC, ID DESC",
                           -1, &rows, nullptr);
        QList<QStringList> texts;
        QPolygonF resistances, capacities;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < 8; ++column)
                row << benchkit::columnText(rows, column);
            texts << row;
            // The x value is the row's position; the y values are columns 4 (mOhm) and 3 (mAh)
            // read as doubles.
            resistances << QPointF(texts.size(), sqlite3_column_double(rows, 4));
            capacities << QPointF(texts.size(), sqlite3_column_double(rows, 3));
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPolyline(resistances);
        painter.drawPolyline(capacities);
    };
    benchkit::report(QStringLiteral("history of a pack: window opened and chart drawn"),
                     entries, benchkit::pairedMedians(41, open, floor));
}

} // namespace

int main(int argc, char *argv[])
{
    return benchkit::recordProgramMain(argc, argv, "Celvane", measure, seedPacks,
                                       [](const QString &drive) -> std::unique_ptr<QWidget> {
                                           return std::make_unique<Form1>(drive);
                                       });
}
