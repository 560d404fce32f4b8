// Times Trimbel's pairing search: the calculation alone and the whole click of the search
// button, which also fills the combination list and the sorted FDR box.

#include "gear_calc/calculations.h"
#include "gear_calc/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

static double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

static void searchCase(const char *name, const QString &mode, const QString &required)
{
    gear_calc::Form1 window;
    window.findChild<QComboBox *>(QStringLiteral("Combo1"))->setEditText(mode);
    window.findChild<QComboBox *>(QStringLiteral("Combo2"))->setEditText(required);
    auto *search = window.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    bool ok = false;
    const double requiredValue = QLocale(QLocale::Italian).toDouble(required, &ok);
    const double calculation = medianMs(20, [&] {
        gear_calc::searchPairings(requiredValue, required, 1.9, gear_calc::searchTolerance(mode));
    });
    const double click = medianMs(20, [&] { search->click(); });
    std::printf("%-28s %5d rows   calculation %8.2f ms   whole click %8.2f ms   ratio %.2f\n",
                name, int(list->count()), calculation, click, click / calculation);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    searchCase("start values (Fine, 4,5)", QStringLiteral("Fine"), QStringLiteral("4,5"));
    searchCase("every pairing (mode \"x\", 0)", QStringLiteral("x"), QStringLiteral("0"));
    return 0;
}
