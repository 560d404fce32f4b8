#pragma once

// Seeded random input for operations driven through the real widgets, and the checks of
// what they leave.

#include "platform/testkit/printers.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>
#include <random>

class QComboBox;
class QListWidget;
class QWidget;

namespace platform::testkit {

// Texts that could break a statement built by concatenation: quotes in every position,
// backslashes, percent signs and underscores, a second statement after a semicolon, a
// comment, non-ASCII letters, emoji and a long text. None holds a NUL character.
QStringList hostileTexts();

// Seeded random input for sequences of operations driven through the real widgets.
class RandomInput
{
public:
    explicit RandomInput(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // A text a user might paste: numbers, module and type texts, quotes in every position,
    // statement fragments, backslashes, percent signs, a NUL, non-ASCII, emoji, a long text.
    QString pasteText();
    // Types one to three keys into widget: letters, digits, punctuation, quotes, accented
    // letters, Backspace or Ctrl+X.
    void typeKeys(QWidget *widget);
    // Picks a random item of a combo box that has items, now and then with a click in its
    // drop-down list, else as that click reports it; gives the row.
    int pick(QComboBox *combo);

private:
    std::mt19937 m_random;
};

// Runs a sequence of random events: step() runs one and says what it did, check() says what
// is wrong afterwards (or nothing). The first problem fails the test with the seed that
// replays it (TKX_SEED, when set, replaces the given seed) and the last events. TKX_STEPS,
// when set, replaces the number of steps, for longer runs.
void runRandomSequence(quint32 seed, int steps,
                       const std::function<QString(RandomInput &)> &step,
                       const std::function<QString()> &check);

// A table as a sequence of operations should have left it: record ID -> its other fields.
using TableModel = QMap<qint64, QStringList>;

// What differs between the rows of a query (ID first, then the fields) and the model, or
// nothing.
QString tableDifference(const QList<QStringList> &rows, const TableModel &model);

// What is wrong with a record picker and a record list, which must hold the same records in
// the same order, all of them stored in the model; or nothing.
QString recordListsProblem(const QComboBox *picker, const QListWidget *list,
                           const TableModel &model);

// The record ID that SAVE and DELETE read from a record picker's text, if it holds one.
std::optional<qint64> idInPickerText(const QString &pickerText);

} // namespace platform::testkit
