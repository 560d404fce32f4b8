/*
 * RandomInput draws every choice from one seeded Mersenne Twister, so the same seed replays the
 * same pastes, keystrokes and combo picks. runRandomSequence hands it to a test's step callback
 * and runs the check callback after each step. The checks report problems by comparing what the
 * widgets show and what a query returns with a TableModel that the test keeps in step with its own
 * operations.
 */
#include "platform/testkit/randominput.h"

#include "platform/testkit/windowdriver.h"
#include "platform/text/failure.h"
#include "platform/ui/recordlists.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

namespace platform::testkit {

QStringList hostileTexts()
{
    return {QStringLiteral("'"),
            QStringLiteral("'start"),
            QStringLiteral("end'"),
            QStringLiteral("mid'dle"),
            QStringLiteral("''two''"),
            QStringLiteral("x'); DROP TABLE Gears; --"),
            QStringLiteral("x', '1'); DELETE FROM Lipo; --"),
            QStringLiteral("1; DELETE FROM Gears"),
            QStringLiteral("a\\b\\'"),
            QStringLiteral("100% _x_ %"),
            QStringLiteral("/* comment */ --"),
            QString::fromUtf8("àèìòù °€ ß"),
            QString::fromUtf8("\U0001F600 \U0001F3C1"),
            QString(5000, QLatin1Char('W'))};
}

QString RandomInput::pasteText()
{
    static const QStringList texts = {
        "12", " 7 ", "0", "007", "48", "64", "0.4", "0.6", "C", "P", "c", "HC", "ST", "5000",
        "90C", "12,5", "", "  ", "1'2", "'", "''", "O'Brien's", "x'); DROP TABLE Gears; --",
        "1; DELETE FROM Lipo", "a\\b\\", "100%_", QString::fromUtf8("à°€"),
        QString::fromUtf8("\U0001F600\U0001F3C1"), QString(3000, QLatin1Char('L')),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    // The list is built once, on the first call. The seeded draw chooses one of its entries, so a
    // given seed always pastes the same texts in the same order.
    return texts.at(below(int(texts.size())));
}

void RandomInput::typeKeys(QWidget *widget)
{
    static const QString characters = QString::fromUtf8("aZ09.,- '\";%à°");
    // below(3) gives 0 to 2, so count is 1, 2 or 3.
    const int count = 1 + below(3);
    for (int i = 0; i < count; ++i) {
        // The text has 14 characters, each accented letter being one QChar, so this draws from 16
        // choices: 0 to 13 type a character, 14 is Backspace and 15 is Ctrl+X.
        const int choice = below(int(characters.size()) + 2);
        if (choice == characters.size()) {
            QTest::keyClick(widget, Qt::Key_Backspace);
        } else if (choice == characters.size() + 1) {
            QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier);
        } else {
            const QString text(characters.at(choice));
            // The character goes as a press and release that carry only its text (Key_unknown),
            // sent straight to widget, so accented letters need no key code.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(widget, &release);
        }
    }
}

int RandomInput::pick(QComboBox *combo)
{
    const int row = below(combo->count());
    // About one pick in five (below(100) < 20) goes through the drop-down with a real click. The
    // rest set the index directly, which is quicker.
    if (chance(20)) {
        pickItem(combo, row);
    } else {
        combo->setCurrentIndex(row);
        // setCurrentIndex alone does not emit activated, so it is emitted by hand, as a user's
        // choice would emit it.
        emit combo->activated(row);
    }
    return row;
}

void runRandomSequence(quint32 seed, int steps,
                       const std::function<QString(RandomInput &)> &step,
                       const std::function<QString()> &check)
{
    bool ok = false;
    // An unset or non-numeric TKX_SEED fails toUInt and leaves the given seed. The seed in the
    // failure message is always the one actually used.
    const quint32 replayed = qEnvironmentVariable("TKX_SEED").toUInt(&ok);
    if (ok)
        seed = replayed;
    // A TKX_STEPS that is zero, negative or not a number keeps the given count.
    if (const int asked = qEnvironmentVariable("TKX_STEPS").toInt(&ok); ok && asked > 0)
        steps = asked;
    RandomInput input(seed);
    QStringList recent;
    for (int i = 0; i < steps; ++i) {
        recent << step(input);
        // Only the last six step descriptions are kept. For example, when step 9 fails, recent
        // holds steps 4 to 9.
        if (recent.size() > 6)
            recent.removeFirst();
        // check runs after every step, so the failure names the first step that left something
        // wrong.
        const QString problem = check();
        if (!problem.isEmpty()) {
            // FAIL returns from this function, so the sequence stops at the first problem.
            FAIL() << "replay with TKX_SEED=" << seed << ": step " << i << ": "
                   << problem.toStdString() << "\n  last events: "
                   << recent.join(QStringLiteral("; ")).toStdString();
        }
    }
}

QString tableDifference(const QList<QStringList> &rows, const TableModel &model)
{
    for (const QStringList &row : rows) {
        // The first field is the ID and the rest are the record's fields. An ID that the model
        // lacks reads as an empty list from QMap::value.
        const qint64 id = row.first().toLongLong();
        if (model.value(id) != row.mid(1)) {
            return QStringLiteral("record %1 is %2 in the table, %3 in the model")
                .arg(id)
                .arg(row.mid(1).join('|').left(80), model.value(id).join('|').left(80));
        }
    }
    // The count is compared only after every row has matched, so a field difference is reported
    // before a count difference.
    if (rows.size() != model.size()) {
        return QStringLiteral("the table holds %1 records, the model %2")
            .arg(rows.size())
            .arg(model.size());
    }
    return {};
}

QString recordListsProblem(const QComboBox *picker, const QListWidget *list,
                           const TableModel &model)
{
    const QStringList pickerItems = itemsOf(picker);
    const QStringList listItems = itemsOf(list);
    // The sizes are compared first, so the loop can index listItems by the picker's rows.
    if (pickerItems.size() != listItems.size())
        return QStringLiteral("the picker and the list hold different numbers of records");
    for (int i = 0; i < pickerItems.size(); ++i) {
        // An item's ID is its text up to the first space; for example, "12 abc" gives "12".
        const QString id = pickerItems.at(i).section(QLatin1Char(' '), 0, 0);
        if (id != listItems.at(i).section(QLatin1Char(' '), 0, 0))
            return QStringLiteral("row %1 of the picker and of the list differ").arg(i);
        // A text that is not a number reads as 0 through toLongLong and is looked up as ID 0.
        if (!model.contains(id.toLongLong()))
            return QStringLiteral("record %1 is listed but not stored").arg(id);
    }
    return {};
}

std::optional<qint64> idInPickerText(const QString &pickerText)
{
    try {
        // A text without an ID makes recordIdFromItem throw Failure. That becomes nullopt, so the
        // caller tests for absence instead of the exception ending its step.
        return recordIdFromItem(pickerText, QStringLiteral(" "));
    } catch (const Failure &) {
        return std::nullopt;
    }
}

} // namespace platform::testkit
