/*
 * Random test of the pack window. It runs 1500 steps from a fixed seed, each one a click, pick,
 * typed key or pasted text. PackSequence keeps m_model, the rows the Lipo table should hold keyed
 * by id, along with whether an error status and a shown graph are expected. Each step acts on the
 * window and updates those expectations. check() then compares the table, the picker and list, the
 * status line and the picture against them, so a mismatch is caught at the step that caused it.
 */
#include "pack_register/form1.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"
#include "platform/testkit/randominput.h"
#include "platform/ui/fields.h"
#include "platform/text/inputs.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::fieldText;
using platform::testkit::RandomInput;
using platform::testkit::TempDrive;

namespace {

// The pack fields in the order of the table's columns.
const char *const packFields[] = {"Text1", "Combo3", "Combo2", "Text4", "Combo4", "Text3",
                                  "Text2", "Text5",  "Text6",  "Text7", "Text8",  "Text9"};

class PackSequence : public platform::testkit::WindowDriver
{
public:
    // The drive is held by reference, so it must outlive the sequence. The window opens on the
    // drive's path.
    explicit PackSequence(const TempDrive &drive) : m_drive(drive), m_window(drive.path())
    {
        m_window.show();
    }

    const QWidget *drivenWindow() const override { return &m_window; }


    QString step(RandomInput &input)
    {
        // below(12) gives 0 to 11, so save (5 and 6) and the graph toggle (10 and 11) each come up
        // twice as often as the other actions.
        switch (input.below(12)) {
        case 0: {
            // Picking a pack is expected to leave no error status. The graph expectation is left
            // as it is.
            auto *picker = get<QComboBox>("Combo1");
            if (picker->count() == 0)
                return QStringLiteral("no pack to pick");
            m_expectError = false;
            return QStringLiteral("pick pack row %1").arg(input.pick(picker));
        }
        case 1: {
            // Picking inside one of these three field combos changes no expectation.
            const char *const names[] = {"Combo3", "Combo2", "Combo4"};
            auto *combo = get<QComboBox>(names[input.below(3)]);
            const int row = input.pick(combo);
            return QStringLiteral("pick %1 in %2").arg(combo->itemText(row), combo->objectName());
        }
        case 2: {
            QWidget *field = randomField(input);
            input.typeKeys(field);
            return QStringLiteral("type into %1").arg(field->objectName());
        }
        case 3: {
            QWidget *field = randomField(input);
            // The pasted text is sometimes "g1", the name of the only graph image the test writes,
            // so that a later graph toggle can show a picture.
            const QString text = input.chance(10) ? QStringLiteral("g1") : input.pasteText();
            platform::setFieldText(field, text);
            return QStringLiteral("paste \"%1\" into %2").arg(text.left(40), field->objectName());
        }
        case 4:
            fillAPack(input);
            return QStringLiteral("fill a pack");
        case 5:
        case 6:
            return save();
        case 7:
            return deletePack();
        case 8:
            m_expectError = false;
            m_pictureShown = false;
            get<QPushButton>("Command4")->click();
            return QStringLiteral("CLEAR");
        case 9:
            m_expectError = false;
            get<QPushButton>("Command1")->click();
            return QStringLiteral("LOAD ALL");
        default:
            return toggleGraph();
        }
    }

    QString check() const
    {
        // The table comes first, then the two lists, then the status line, then the picture. The
        // first difference found is returned, and an empty string means everything agrees.
        QString problem = platform::testkit::tableDifference(m_drive.rows(
            "SELECT ID, M, A, C, GR, H, D, Data, mH, NS, TS, P, F FROM Lipo"), m_model);
        if (problem.isEmpty()) {
            problem = platform::testkit::recordListsProblem(
                get<QComboBox>("Combo1"), get<QListWidget>("List1"), m_model);
        }
        if (!problem.isEmpty())
            return problem;
        // A status starting with "Errore" must appear exactly when an error is expected.
        if (status().startsWith(QLatin1String("Errore")) != m_expectError)
            return QStringLiteral("unexpected status: ") + status().left(120);
        if (get<QLabel>("Picture1")->isHidden() == m_pictureShown)
            return QStringLiteral("the graph is %1").arg(m_pictureShown ? "hidden" : "shown");
        return {};
    }

private:
    QWidget *randomField(RandomInput &input) const
    {
        // n == 12 targets the picker itself, so typing and pasting also reach Combo1.
        const int n = input.below(13);
        return get<QWidget>(n == 12 ? "Combo1" : packFields[n]);
    }

    void fillAPack(RandomInput &input)
    {
        // The plausible values per column include quotes ("O'Brien", "8'30"), a comma decimal
        // ("12,5"), a package with no default size ("XX"), empty optional fields, and graph names
        // that exist ("g1") or do not ("nowhere").
        static const QStringList plausible[] = {
            {"Orion", "Zeta 2", "O'Brien"}, {"5000", "4600"}, {"90C", "60C"}, {"312", "12,5"},
            {"HC", "ST", "XX"}, {"", "140x47x25"}, {"", "03/2024"}, {"", "4"}, {"", "12"},
            {"", "8'30"}, {"", "2"}, {"", "g1", "nowhere"}};
        for (int i = 0; i < 12; ++i) {
            const QString text = input.chance(80)
                                     ? plausible[i].at(input.below(int(plausible[i].size())))
                                     : input.pasteText();
            platform::setFieldText(get<QWidget>(packFields[i]), text);
        }
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (const char *name : packFields)
            texts << fieldText(get<QWidget>(name));
        return texts;
    }

    QString save()
    {
        QStringList values = fieldTexts();
        const QString picked = get<QComboBox>("Combo1")->currentText();
        QString refusal;
        // These checks run in the same order as the window's refusals, so only the first empty
        // required field, or a Peso that is not a decimal number, decides the expected message.
        if (platform::isBlank(values.at(0)))
            refusal = QStringLiteral("Inserire Modello");
        else if (platform::isBlank(values.at(1)))
            refusal = QString::fromUtf8("Inserire Capacità");
        else if (platform::isBlank(values.at(2)))
            refusal = QStringLiteral("Inserire Scarica");
        else if (!platform::isDecimalNumber(values.at(3)))
            refusal = QStringLiteral("Inserire Peso");
        else if (platform::isBlank(values.at(4)))
            refusal = QStringLiteral("Inserire Package");
        const QStringList before = values;

        get<QPushButton>("Command2")->click();

        // A refused save must show exactly that message and leave every field as it was, and the
        // picture is expected hidden.
        if (!refusal.isEmpty()) {
            m_expectError = false;
            m_pictureShown = false;
            if (status() != refusal || fieldTexts() != before)
                return QStringLiteral("SAVE refused with \"%1\" changed something").arg(refusal);
            return QStringLiteral("SAVE refused: ") + refusal;
        }
        // On an accepted save, an empty field from Data (index 6) to F (index 11) is stored as
        // "-". An empty D gets the default size for HC or ST; for any other package D stays empty.
        for (int i = 6; i < 12; ++i) {
            if (values.at(i).isEmpty())
                values[i] = QStringLiteral("-");
        }
        if (values.at(5).isEmpty() && values.at(4) == QLatin1String("HC"))
            values[5] = QStringLiteral("139x47x25");
        if (values.at(5).isEmpty() && values.at(4) == QLatin1String("ST"))
            values[5] = QStringLiteral("135x48x25");
        // A NUL character anywhere in the values is expected to fail the save with an error status
        // and leave the table unchanged.
        const bool nul = values.join(QString()).contains(QChar(0));
        // With nothing picked, the save is an insert that takes the next id. Otherwise it updates
        // the id read from the picker text. An unreadable id is expected to give an error, and an
        // id missing from the model changes nothing.
        if (picked.isEmpty()) {
            m_expectError = nul;
            if (!nul)
                m_model.insert(m_nextId++, values);
        } else {
            const std::optional<qint64> id = platform::testkit::idInPickerText(picked);
            m_expectError = nul || !id;
            if (!m_expectError && m_model.contains(*id))
                m_model[*id] = values;
        }
        if (!m_expectError)
            m_pictureShown = false;
        return QStringLiteral("SAVE over \"%1\"").arg(picked.left(30));
    }

    QString deletePack()
    {
        const QString picked = get<QComboBox>("Combo1")->currentText();
        get<QPushButton>("Command3")->click();
        m_expectError = false;
        // Deleting with nothing picked is expected to change nothing and show no error.
        if (picked.isEmpty())
            return QStringLiteral("DELETE with nothing picked");
        const std::optional<qint64> id = platform::testkit::idInPickerText(picked);
        m_expectError = !id;
        // A readable id leaves the model; an unreadable one is expected to give an error status.
        if (id)
            m_model.remove(*id);
        return QStringLiteral("DELETE \"%1\"").arg(picked.left(30));
    }

    // Command6 alternates between showing and hiding the graph, and m_graphShowsNext tracks which
    // the next click does. An empty file name changes no expectation at all. A show click with
    // "g1" shows the picture and makes the next click hide it. Any other name expects an error and
    // leaves the next click still trying to show. A hide click hides the picture and makes the
    // next click show.
    QString toggleGraph()
    {
        const QString name = fieldText(get<QWidget>("Text9"));
        get<QPushButton>("Command6")->click();
        if (name.isEmpty())
            return QStringLiteral("Grafico with no file name");
        if (m_graphShowsNext) {
            // Only the graph written for this test exists; a shown graph writes no message.
            const bool shown = name == QLatin1String("g1");
            m_pictureShown = shown;
            m_graphShowsNext = !shown;
            if (!shown)
                m_expectError = true;
        } else {
            m_pictureShown = false;
            m_graphShowsNext = true;
        }
        return QStringLiteral("Grafico \"%1\"").arg(name.left(30));
    }

    const TempDrive &m_drive;
    pack_register::Form1 m_window;
    platform::testkit::TableModel m_model;
    // The test seeds no packs, so the first insert is expected to get id 1, and each later insert
    // the next id.
    qint64 m_nextId = 1;
    bool m_expectError = false;
    bool m_pictureShown = false;
    bool m_graphShowsNext = true;
};

} // namespace

TEST(PackOperationSequences, KeepTheTableTheListsTheGraphAndTheModelInStep)
{
    TempDrive drive;
    // The graph image is written before the sequence opens the window.
    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX/img"));
    QImage graph(60, 30, QImage::Format_RGB32);
    graph.fill(Qt::darkGreen);
    ASSERT_TRUE(graph.save(drive.path() + "/TKX/img/g1.jpeg", "JPEG"));
    PackSequence sequence(drive);
    platform::testkit::runRandomSequence(
        20261213, 1500, [&](RandomInput &input) { return sequence.step(input); },
        [&] { return sequence.check(); });
}
