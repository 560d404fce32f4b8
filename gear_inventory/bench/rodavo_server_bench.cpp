// Times Rodavo's LOAD ALL, FIND and SAVE with 10,000 gears on the team's server against their
// floors: the same statements through libpq's C API into the same row texts, and the fastest
// fill of the two lists. Then the time from a save on another connection to the window's list
// showing it, over 100 saves, and the same with 100,000 gears in the window's full list, with
// the longest time that the window could not answer meanwhile. Needs a server: `./tkx bench`
// starts a private one
// (TKX_TEST_POSTGRES, the connection string of its administration database).

#include "gear_inventory/form1.h"
#include "gear_inventory/model/gears.h"
#include "platform/bench/benchkit.h"
#include "platform/store/database.h"
#include "platform/store/engine_p.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace gear_inventory;

namespace {

// One libpq connection, as the floor and the other computer use it.
class Link
{
public:
    explicit Link(const QString &connection)
        : m_conn(PQconnectdb(connection.toUtf8().constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            std::fprintf(stderr, "%s", PQerrorMessage(m_conn));
    }
    ~Link() { PQfinish(m_conn); }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    void run(const QString &sql) const { PQclear(PQexec(m_conn, sql.toUtf8().constData())); }

    // The two item texts of each row of query, as the window builds them.
    benchkit::ItemTexts texts(const QString &query,
                              std::pair<QString, QString> (*items)(const GearRow &)) const
    {
        PGresult *result = PQexec(m_conn, query.toUtf8().constData());
        benchkit::ItemTexts texts;
        const int rows = PQntuples(result);
        texts.picker.reserve(rows);
        texts.list.reserve(rows);
        const auto field = [result](int row, int column) {
            return QString::fromUtf8(PQgetvalue(result, row, column),
                                     PQgetlength(result, row, column));
        };
        for (int row = 0; row < rows; ++row) {
            const auto [picker, list] = items({field(row, 0), field(row, 1), field(row, 2),
                                               field(row, 3), field(row, 4)});
            texts.picker << picker;
            texts.list << list;
        }
        PQclear(result);
        return texts;
    }

private:
    PGconn *m_conn;
};

std::pair<QString, QString> fullItems(const GearRow &gear)
{
    return {fullPickerItem(gear), fullListItem(gear)};
}

std::pair<QString, QString> filteredItems(const GearRow &gear)
{
    return {filteredPickerItem(gear), filteredListItem(gear)};
}

template<typename Control>
Control *control(QWidget &window, const char *name)
{
    return window.findChild<Control *>(QLatin1String(name));
}

void measure(const QString &connection, int count)
{
    QTemporaryDir drive;
    platform::chooseSuiteServer(drive.path(), connection);
    // The suite's tables first, then the gears as the file's benchmark seeds them.
    platform::openSuiteDatabase(drive.path());
    Link link(connection);
    link.run(QStringLiteral(
                 "INSERT INTO Gears (D, M, T, QTY, Min) SELECT 10 + i % 100, "
                 "(ARRAY['48', '0.4', '48', '64'])[i % 4 + 1], (ARRAY['P', 'C', 'C', 'P'])[i % 4 "
                 "+ 1], i % 7, CASE WHEN i % 10 = 0 THEN i % 5 END "
                 "FROM generate_series(0, %1) AS i")
                 .arg(count - 1));

    Form1 window(drive.path());
    auto combo = std::make_shared<QComboBox>();
    combo->setEditable(true);
    auto list = std::make_shared<QListWidget>();
    const auto floor = [&](const QString &query,
                           std::pair<QString, QString> (*items)(const GearRow &)) {
        const QString sent = platform::engine::toServerDialect(query);
        return [&link, combo, list, sent, items] {
            benchkit::fastestFill(combo.get(), list.get(), link.texts(sent, items));
        };
    };
    benchkit::report(QStringLiteral("server: LOAD ALL (all gears by tooth count)"), count,
                     benchkit::pairedMedians(
                         21, [&] { control<QPushButton>(window, "Command1")->click(); },
                         floor(statements::allByTeeth, fullItems)));

    control<QRadioButton>(window, "Option2")->click();
    control<QRadioButton>(window, "Option5")->click();
    const QString pinions48 = statements::gearsOf(QStringLiteral("48"), QStringLiteral("P"));
    control<QPushButton>(window, "Command6")->click();
    const int found = control<QListWidget>(window, "List1")->count();
    benchkit::report(QStringLiteral("server: FIND (pinions, module 48)"), found,
                     benchkit::pairedMedians(
                         21, [&] { control<QPushButton>(window, "Command6")->click(); },
                         floor(pinions48, filteredItems)));

    const auto save = [&] {
        control<QLineEdit>(window, "Text1")->setText(QStringLiteral("25"));
        control<QComboBox>(window, "Combo3")->setEditText(QStringLiteral("48"));
        control<QComboBox>(window, "Combo2")->setEditText(QStringLiteral("P"));
        control<QLineEdit>(window, "Text4")->setText(QStringLiteral("1"));
        control<QPushButton>(window, "Command2")->click();
    };
    const auto findFloor = floor(pinions48, filteredItems);
    const QString insert = statements::insertGear(QStringLiteral("25"), QStringLiteral("48"),
                                                  QStringLiteral("P"), QStringLiteral("1"));
    benchkit::report(QStringLiteral("server: SAVE of a new gear (insert and refresh)"), found,
                     benchkit::pairedMedians(21, save, [&] {
                         link.run(insert);
                         findFloor();
                     }));

    // Another computer saves; the window's list shows it once the notice has come.
    control<QPushButton>(window, "Command6")->click();
    QList<double> latencies;
    for (int i = 0; i < 100; ++i) {
        const int before = control<QListWidget>(window, "List1")->count();
        QElapsedTimer timer;
        timer.start();
        link.run(insert);
        while (control<QListWidget>(window, "List1")->count() == before
               && timer.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        latencies << timer.nsecsElapsed() / 1e6;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("server: another computer's save shown in the list (%d rows): median %.1f ms, "
                "worst %.1f ms over %d saves\n",
                found, latencies.at(latencies.size() / 2), latencies.last(),
                int(latencies.size()));
}

// With a large stock in the open window's full list: the time from another computer's save to
// the list showing it, and the longest time for which the window's event loop could not run
// (a timer that ticks every millisecond, measured between its ticks).
void measureLargeList(const QString &connection, int count)
{
    QTemporaryDir drive;
    platform::chooseSuiteServer(drive.path(), connection);
    platform::openSuiteDatabase(drive.path());
    Link link(connection);
    link.run(QStringLiteral("INSERT INTO Gears (D, M, T, QTY) SELECT 10 + i % 100, "
                            "(ARRAY['48', '0.4', '48', '64'])[i % 4 + 1], (ARRAY['P', 'C', 'C', "
                            "'P'])[i % 4 + 1], i % 7 FROM generate_series(0, %1) AS i")
                 .arg(count - 1));
    Form1 window(drive.path());
    control<QPushButton>(window, "Command1")->click();
    auto *list = control<QListWidget>(window, "List1");

    QElapsedTimer sinceTick;
    qint64 longestBlockNs = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestBlockNs = std::max(longestBlockNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QList<double> latencies;
    for (int i = 0; i < 100; ++i) {
        const int before = list->count();
        QElapsedTimer timer;
        timer.start();
        // Each save lands somewhere else in the list's order.
        link.run(QStringLiteral("INSERT INTO Gears (D, M, T, QTY) VALUES ('%1', '48', 'P', 1)")
                     .arg(10 + (i * 37) % 100));
        if (i == 0) {
            sinceTick.start();
            heartbeat.start();
        }
        while (list->count() == before && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        latencies << timer.nsecsElapsed() / 1e6;
    }
    heartbeat.stop();
    std::sort(latencies.begin(), latencies.end());
    std::printf("server: another computer's save shown in the full list (%d rows): median "
                "%.1f ms, worst %.1f ms over %d saves; the window's longest blocked interval "
                "%.1f ms\n",
                list->count(), latencies.at(latencies.size() / 2), latencies.last(),
                int(latencies.size()), longestBlockNs / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString admin = qEnvironmentVariable("TKX_TEST_POSTGRES");
    if (admin.isEmpty()) {
        std::printf("Rodavo on the team's server: no server (TKX_TEST_POSTGRES); "
                    "./tkx bench starts one\n");
        return 0;
    }
    const QString name =
        QStringLiteral("tkx_bench_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    Link(admin).run(QStringLiteral("CREATE DATABASE ") + name);
    std::printf("Rodavo on the team's server (times in ms; ratio = time / floor)\n");
    measure(admin + QStringLiteral(" dbname=") + name, 10000);
    Link(admin).run(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    Link(admin).run(QStringLiteral("CREATE DATABASE ") + name);
    measureLargeList(admin + QStringLiteral(" dbname=") + name, 100000);
    Link(admin).run(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    return 0;
}
