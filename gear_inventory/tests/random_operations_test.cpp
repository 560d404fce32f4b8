/*
 * Drives the gear window through a long random run of user events and, after each one, compares
 * the Gears table and the window's record lists with a model the test keeps by itself.
 * GearSequence::step picks one of thirteen event kinds and performs it on the window's controls.
 * For saves and deletes it also applies the expected effect to m_model and sets m_expectError,
 * which says whether the status label should now show an error. check then reports the first
 * disagreement, so each step must update the model in the same call as its click.
 */
#include "gear_inventory/form1.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"
#include "platform/testkit/randominput.h"
#include "platform/ui/fields.h"
#include "platform/text/inputs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using platform::fieldText;
using platform::testkit::itemsOf;
using platform::testkit::RandomInput;
using platform::testkit::TempDrive;

namespace {

// A value as the whole-number columns D and QTY keep it: a text that reads as a number is
// stored as that number; anything else stays text.
QString storedNumber(const QString &text)
{
    // Whole-number texts go through toLongLong; if that overflows, they fall back to a double with
    // 15 significant digits. Leading zeros drop, so "022" becomes "22", and " 3 " is trimmed to
    // "3".
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+\\.[0-9]*|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (whole.match(trimmed).hasMatch()) {
        const qint64 value = trimmed.toLongLong(&ok);
        return ok ? QString::number(value) : QString::number(trimmed.toDouble(), 'g', 15);
    }
    if (decimal.match(trimmed).hasMatch()) {
        const double value = trimmed.toDouble();
        // A decimal with no fraction is stored as a whole number: "12." or "12.0" gives "12",
        // while "0.4" stays "0.4" and ".5" gives "0.5".
        return value == std::floor(value) ? QString::number(qint64(value))
                                          : QString::number(value, 'g', 15);
    }
    // Non-numeric text comes back exactly as given, untrimmed.
    return text;
}

class GearSequence : public platform::testkit::WindowDriver
{
public:
    // m_drive is only a reference, so the TempDrive must outlive this object; the test declares
    // the drive first for that reason.
    explicit GearSequence(const TempDrive &drive) : m_drive(drive), m_window(drive.path())
    {
        m_window.show();
    }

    const QWidget *drivenWindow() const override { return &m_window; }


    // Runs one random event; returns what it did, for the failure message.
    QString step(RandomInput &input)
    {
        static const char *const fields[] = {"Text1", "Text4", "Combo1", "Combo2", "Combo3"};
        // Events that write no message leave m_expectError as it was, like the status label.
        switch (input.below(13)) {
        case 0: {
            auto *picker = get<QComboBox>("Combo1");
            if (picker->count() == 0)
                return QStringLiteral("no record to pick");
            // Picking a record writes a non-error status, so any earlier error expectation is
            // cleared.
            m_expectError = false;
            return QStringLiteral("pick record row %1").arg(input.pick(picker));
        }
        case 1:
        case 2: {
            // Combo2 and Combo3 are equally likely; a pick there writes no message, so
            // m_expectError is left alone.
            auto *combo = get<QComboBox>(input.below(2) ? "Combo2" : "Combo3");
            const int row = input.pick(combo);
            return QStringLiteral("pick %1 in %2").arg(combo->itemText(row), combo->objectName());
        }
        case 3: {
            QWidget *field = get<QWidget>(fields[input.below(5)]);
            input.typeKeys(field);
            return QStringLiteral("type into %1").arg(field->objectName());
        }
        case 4: {
            QWidget *field = get<QWidget>(fields[input.below(5)]);
            const QString text = input.pasteText();
            platform::setFieldText(field, text);
            return QStringLiteral("paste \"%1\" into %2").arg(text.left(40), field->objectName());
        }
        case 5: {
            const int n = 1 + input.below(6);
            // Clicks one of the radio buttons Option1 to Option6.
            get<QRadioButton>(QStringLiteral("Option%1").arg(n).toLatin1().constData())->click();
            return QStringLiteral("click Option%1").arg(n);
        }
        case 6:
        case 7:
            return save();
        case 8:
            return deleteRecord();
        case 12:
            fillAGear(input);
            return QStringLiteral("fill the four fields: ") + fieldTexts().mid(0, 4).join('|');
        case 9:
            m_expectError = false;
            get<QPushButton>("Command4")->click();
            return QStringLiteral("CLEAR");
        case 10:
            m_expectError = false;
            get<QPushButton>("Command1")->click();
            return QStringLiteral("LOAD ALL");
        default:
            m_expectError = false;
            get<QPushButton>("Command6")->click();
            return QStringLiteral("FIND");
        }
    }

    // What is wrong after the step, or nothing. An error in the status label is wrong unless
    // the last operation that wrote the label was foreseen to fail.
    QString check() const
    {
        // The table is read in the model's column order. The lists are checked only when the table
        // matches, so only the first problem is reported.
        QString problem = platform::testkit::tableDifference(
            m_drive.rows("SELECT ID, D, M, T, QTY FROM Gears"), m_model);
        if (problem.isEmpty()) {
            problem = platform::testkit::recordListsProblem(
                get<QComboBox>("Combo1"), get<QListWidget>("List1"), m_model);
        }
        if (!problem.isEmpty())
            return problem;
        // This holds both ways: an error that was not expected fails, and so does an expected
        // error that did not appear.
        if (status().startsWith(QLatin1String("Errore")) != m_expectError)
            return QStringLiteral("unexpected status: ") + status();
        return {};
    }

private:
    // Fills the four edit fields as for a new gear, mostly with plausible values.
    void fillAGear(RandomInput &input)
    {
        static const QStringList teeth = {"9", "22", "87", "110", "022"};
        static const QStringList modules = {"0.4", "0.6", "48", "64"};
        static const QStringList types = {"C", "P"};
        static const QStringList quantities = {"0", "1", "12", " 3 "};
        const std::pair<const char *, const QStringList *> fields[] = {
            {"Text1", &teeth}, {"Combo3", &modules}, {"Combo2", &types}, {"Text4", &quantities}};
        for (const auto &[name, values] : fields) {
            // Three times in four the field gets a plausible value such as "022" or " 3 ";
            // otherwise it gets arbitrary pasted text.
            const QString text = input.chance(75) ? values->at(input.below(int(values->size())))
                                                  : input.pasteText();
            platform::setFieldText(get<QWidget>(name), text);
        }
    }

    QString save()
    {
        const QStringList before = fieldTexts();
        const QString &d = before.at(0);
        const QString &m = before.at(1);
        const QString &t = before.at(2);
        const QString &qty = before.at(3);
        const QString picked = before.at(4);
        QString refusal;
        // The first failing check decides the expected message. For example, a blank D together
        // with QTY "x" expects "Denti".
        if (platform::isBlank(d))
            refusal = QStringLiteral("Denti");
        else if (platform::isBlank(m))
            refusal = QStringLiteral("Inserire Modulo");
        else if (platform::isBlank(t))
            refusal = QStringLiteral("Tipo");
        else if (!platform::isWholeNumber(qty))
            refusal = QStringLiteral("QTY");
        // Captured before the click so that a refused save can be shown to leave the list
        // untouched.
        const QStringList listBefore = itemsOf(get<QListWidget>("List1"));

        get<QPushButton>("Command2")->click();

        if (!refusal.isEmpty()) {
            // A refused save changes nothing at all.
            m_expectError = false;
            if (status() != refusal || fieldTexts() != before
                || itemsOf(get<QListWidget>("List1")) != listBefore) {
                m_expectError = true; // reported by check() as a status mismatch
                return QStringLiteral("SAVE refused with \"%1\" but changed something (status "
                                      "\"%2\")").arg(refusal, status());
            }
            return QStringLiteral("SAVE refused: ") + refusal;
        }
        // A NUL character in any of the four texts is expected to fail the save with an error and
        // change nothing.
        const bool nul = QString(d + m + t + qty).contains(QChar(0));
        // D and QTY are kept as numbers while M and T stay as typed; D "022" with QTY " 3 " is
        // stored as {"22", M, T, "3"}.
        const QStringList stored = {storedNumber(d), m, t, storedNumber(qty)};
        if (picked.isEmpty()) {
            m_expectError = nul;
            if (!nul)
                m_model.insert(m_nextId++, stored);
            return QStringLiteral("SAVE new");
        }
        const std::optional<qint64> id = platform::testkit::idInPickerText(picked);
        // Picker text with no readable id is expected to fail. An id that is no longer in the
        // model leaves the model unchanged.
        m_expectError = nul || !id;
        if (!m_expectError && m_model.contains(*id))
            m_model[*id] = stored;
        return QStringLiteral("SAVE over \"%1\"").arg(picked.left(30));
    }

    QString deleteRecord()
    {
        // Read before the click, since deleting changes what Combo1 shows.
        const QString picked = get<QComboBox>("Combo1")->currentText();
        get<QPushButton>("Command3")->click();
        m_expectError = false;
        // Deleting with nothing picked is expected to write no error and change nothing.
        if (picked.isEmpty())
            return QStringLiteral("DELETE with nothing picked");
        const std::optional<qint64> id = platform::testkit::idInPickerText(picked);
        m_expectError = !id;
        if (id)
            m_model.remove(*id);
        return QStringLiteral("DELETE \"%1\"").arg(picked.left(30));
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        // save reads this list by position: D, M, T and QTY come first, then the picked record
        // text.
        for (const char *name : {"Text1", "Combo3", "Combo2", "Text4", "Combo1"})
            texts << fieldText(get<QWidget>(name));
        return texts;
    }

    const TempDrive &m_drive;
    gear_inventory::Form1 m_window;
    platform::testkit::TableModel m_model;
    qint64 m_nextId = 1;
    // Tells check whether the status label should begin with "Errore" after the step.
    bool m_expectError = false;
};

} // namespace

TEST(GearOperationSequences, KeepTheTableTheListsAndTheModelInStep)
{
    TempDrive drive;
    GearSequence sequence(drive);
    // Runs 1500 steps, calling step and then check after each one.
    platform::testkit::runRandomSequence(
        20261212, 1500, [&](RandomInput &input) { return sequence.step(input); },
        [&] { return sequence.check(); });
}
