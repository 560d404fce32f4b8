// Times Trimbel's pairing search, the whole click of the search button, against its floor: the
// same loop computing the rows without widgets, plus one bulk fill of the combination list and
// of the FDR box with its texts sorted once.

#include "gear_calc/model/calculations.h"
#include "gear_calc/form1.h"
#include "platform/bench/benchkit.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

void searchCase(const QString &name, const QString &mode, const QString &required,
                double requiredValue)
{
    gear_calc::Form1 window;
    window.findChild<QComboBox *>(QStringLiteral("Combo1"))->setEditText(mode);
    window.findChild<QComboBox *>(QStringLiteral("Combo2"))->setEditText(required);
    auto *search = window.findChild<QPushButton *>(QStringLiteral("Command1"));
    QComboBox combo;
    combo.setEditable(true);
    QListWidget list;
    int rows = 0;
    const auto floor = [&] {
        const gear_calc::SearchOutcome outcome = gear_calc::searchPairings(
            requiredValue, required, 1.9, gear_calc::searchTolerance(mode));
        benchkit::ItemTexts texts{outcome.fdrTexts, outcome.rows};
        std::sort(texts.picker.begin(), texts.picker.end());
        benchkit::fastestFill(&combo, &list, texts);
        rows = int(outcome.rows.size());
    };
    const benchkit::Paired paired =
        benchkit::pairedMedians(15, [&] { search->click(); }, floor);
    benchkit::report(name, rows, paired);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("Trimbel\n");
    searchCase(QStringLiteral("search, start values (Fine, 4,5)"), QStringLiteral("Fine"),
               QStringLiteral("4,5"), 4.5);
    searchCase(QStringLiteral("search, every pairing (mode \"x\", 0)"), QStringLiteral("x"),
               QStringLiteral("0"), 0);
    return 0;
}
