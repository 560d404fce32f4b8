/*
 * Gathers the test kit's helpers in one unit: TempDrive and its files, starting and awaiting
 * programs within the hang limit, and the Access test files, whose folders and scale come from
 * build-time macros. It also drives and reads combo boxes and lists the way a user does, and
 * supplies the seeded random input with the checks that compare widgets and query rows with a
 * TableModel. pickItem and itemsOf are what RandomInput::pick and recordListsProblem build on.
 */
#include "platform/testkit/testing.h"

#include "platform/exchange/childprogram.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/text/failure.h"
#include "platform/ui/recordlists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "platform/testkit/serverdatabase.h"

namespace platform::testkit {

bool testsOnServer()
{
    // Only the exact value server selects the server engine; anything else, or no variable, means
    // the file.
    return qEnvironmentVariable("TKX_TEST_ENGINE") == QLatin1String("server");
}

TempDrive::TempDrive()
{
    // With the file engine m_server stays null, and execFromAnotherComputer then fails its
    // assertion.
    if (!testsOnServer())
        return;
    m_server = std::make_unique<ServerDatabase>();
    if (!m_server->exists()) {
        // The test is marked failed but not stopped, and no server is chosen for the drive.
        ADD_FAILURE() << "TKX_TEST_ENGINE=server without a test server (TKX_TEST_POSTGRES)";
        return;
    }
    // Names this drive's server database through the folder, so later suite opens of path() reach
    // it.
    chooseSuiteServer(path(), m_server->connectionString());
}

TempDrive::~TempDrive() = default;

QString TempDrive::shownDatabaseName() const
{
    return suiteDatabaseShownName(path());
}

QString TempDrive::databasePath() const
{
    return suiteDatabasePath(path());
}

QString TempDrive::nativeDatabasePath() const
{
    return QDir::toNativeSeparators(databasePath());
}

void TempDrive::exec(const QString &sql) const
{
    // Each call opens a fresh connection, closed when it leaves scope at return.
    Connection connection = openSuiteDatabase(path());
    connection.execute(sql);
}

void TempDrive::execFromAnotherComputer(const QString &sql) const
{
    // ASSERT_TRUE returns from this void function on a file drive, so exec is never reached.
    ASSERT_TRUE(m_server) << "a drive whose database is on the test server";
    // ServerDatabase::exec connects through libpq on its own, not through this program's
    // connection.
    m_server->exec(sql);
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // No file, or one that cannot be read, gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString databaseFileWith(const QString &path, const QStringList &statements)
{
    Connection connection;
    // Statements run in order on the one connection, and the same path comes back for use inline.
    connection.openPath(path);
    for (const QString &sql : statements)
        connection.execute(sql);
    return path;
}

SmallDisk::SmallDisk(const QString &size)
{
#ifndef Q_OS_WIN
    // Only exit code 0 counts as mounted. A mount that cannot start, crashes or is refused leaves
    // m_mounted false, which isMounted reports.
    m_mounted = QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                   QStringLiteral("-o"), QStringLiteral("size=") + size,
                                   QStringLiteral("tmpfs"), m_mountPoint.path()})
                == 0;
#else
    // Windows never mounts, so the disk always reports not mounted there.
    Q_UNUSED(size);
#endif
}

SmallDisk::~SmallDisk()
{
    // Skipped when the mount failed, so umount is never run on a plain temporary folder.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_mountPoint.path()});
}

QString TempDrive::putAccessFile(const QString &testFileName) const
{
    return putAccessBytes(accessTestBytes(testFileName));
}

QString TempDrive::putAccessBytes(const QByteArray &bytes) const
{
    // The file is truncated on open, so its bytes are exactly the given ones even if an older file
    // was longer.
    QDir(path()).mkpath(QStringLiteral("TKX"));
    const QString file = path() + QStringLiteral("/TKX/DB.mdb");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << file.toStdString();
    return file;
}

QStringList TempDrive::entries() const
{
    QStringList found;
    // Hidden entries and subfolders are included, each as a path relative to the drive folder.
    QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(path()).relativeFilePath(it.next());
    found.sort();
    return found;
}

void startProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    // EXPECT_TRUE records a failure, with the program and QProcess's error text, but lets the test
    // go on.
    EXPECT_TRUE(startChildProgram(process, program, arguments))
        << program.toStdString() << ": " << process.errorString().toStdString();
}

void finishProgram(QProcess &process)
{
    // A program that has already ended has nothing to wait for (waitForFinished says false).
    if (process.state() == QProcess::NotRunning
        || process.waitForFinished(hangLimitSeconds * 1000)) {
        return;
    }
    // A killed program ends at once; the wait after the kill is a hang detector all the same.
    process.kill();
    process.waitForFinished(hangLimitSeconds * 1000);
    // The test fails even though the kill worked. The message names only the file name: a program
    // at /x/bin/tool gives "tool did not end within 180 s".
    throw ProgramHung(QStringLiteral("%1 did not end within %2 s")
                          .arg(QFileInfo(process.program()).fileName())
                          .arg(hangLimitSeconds)
                          .toStdString());
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    // The deadline starts before the first check. For example, with ms 500 the loop ends once 500
    // ms have passed, even if done never holds.
    QDeadlineTimer deadline(ms);
    // Events are let through in slices of at most 50 ms between checks, so the signals that done
    // depends on get delivered.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // done is asked once more, so a condition that came true as the deadline passed still counts.
    return done();
}

QString failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return QStringLiteral("<no failure>");
}

QString accessTestFile(const QString &name)
{
    // TKX_ACCESS_TEST_FILES is a string-literal macro joined with "/" at compile time; the name
    // a.mdb gives that folder followed by /a.mdb.
    return QStringLiteral(TKX_ACCESS_TEST_FILES "/") + name;
}

QString hostileAccessFile(const QString &name)
{
    return QStringLiteral(TKX_HOSTILE_ACCESS_FILES "/") + name;
}

int hostileAccessScale()
{
    // A number fixed when the suite is built, not read at run time.
    return TKX_HOSTILE_ACCESS_SCALE;
}

QByteArray accessTestBytes(const QString &name)
{
    QFile file(accessTestFile(name));
    // A missing file fails the test but still returns; readAll on the unopened file gives an empty
    // array.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no Access test file " << name.toStdString();
    return file.readAll();
}

QList<QStringList> TempDrive::rows(const QString &sql) const
{
    Connection connection = openSuiteDatabase(path());
    Recordset recordset;
    recordset.open(sql, connection);
    QList<QStringList> result;
    for (; !recordset.eof(); recordset.moveNext()) {
        QStringList row;
        // Stops at the first index whose columnName is null, taken as past the last column.
        for (int i = 0;; ++i) {
            const QString name = recordset.columnName(i);
            if (name.isNull())
                break;
            // A missing value shows as "<null>", so it differs from an empty text.
            row << (recordset.isNull(name) ? QStringLiteral("<null>") : recordset.text(name));
        }
        result << row;
    }
    return result;
}

// m_observer is declared after m_texts, so it is destroyed first and the list it appends to
// outlives it.
RecordedStatements::RecordedStatements()
    : m_observer(std::make_unique<StatementObserver>(
          [this](const QString &sql) { m_texts << sql; }))
{}

void pickItem(QComboBox *combo, int row)
{
    // The popup is opened first, so the view is shown and its items have places to click.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // The index is taken in the combo's model column, the column its items show.
    const QModelIndex index = view->model()->index(row, combo->modelColumn());
    // Scrolling brings the row into view, so visualRect gives a spot on the viewport.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // Two quick clicks at one spot make a double click, which the list does not take as a
    // choice: successive picks click near either end of the item in turn.
    static bool leftEnd = false;
    // The flag is static, so it alternates across every call in the process, not per combo: the
    // first click lands near the left end, the next near the right.
    leftEnd = !leftEnd;
    // 3 pixels in from the item's edge, at mid height, keeps the click inside the item.
    const QPoint spot(leftEnd ? rect.left() + 3 : rect.right() - 3, rect.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot);
    // The list may take a click that comes quicker than a double click after it opened as
    // the end of the click that opened it, and stay open; the user then chooses the item
    // under the mouse with Return.
    if (view->isVisible()) {
        // Makes the wanted row current, so Return chooses it rather than whatever lies under the
        // mouse.
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
    }
}

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    // Texts in row order, as the combo box shows them.
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QString emptyListNote(const QListWidget *list)
{
    // findChild searches all of the viewport's descendants by object name.
    const auto *note = list->viewport()->findChild<QLabel *>(QStringLiteral("EmptyListNote"));
    // isVisibleTo(list) is true when the note would show with the list, whether or not the window
    // is shown. A hidden or absent note gives a null string.
    return note && note->isVisibleTo(list) ? note->text() : QString();
}

void expectCaptions(const QWidget &window,
                    const std::initializer_list<std::pair<const char *, const char *>> &pairs)
{
    for (const auto &[labelName, controlName] : pairs) {
        const QLabel *label = findControl<QLabel>(window, labelName);
        QWidget *control = findControl<QWidget>(window, controlName);
        // A pair whose label or control the window lacks is skipped without a failure.
        if (!label || !control)
            continue;
        // The control's accessible name must equal the label's text exactly, and the label's buddy
        // must be that control.
        EXPECT_EQ(control->accessibleName(), label->text()) << controlName;
        EXPECT_EQ(label->buddy(), control) << labelName;
    }
}

QStringList hostileTexts()
{
    // Built anew on each call in a fixed order, so a test may change its copy.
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
    // One seeded draw picks the entry, so the same seed pastes the same texts.
    return texts.at(below(int(texts.size())));
}

void RandomInput::typeKeys(QWidget *widget)
{
    static const QString characters = QString::fromUtf8("aZ09.,- '\";%à°");
    // One to three keys per call, since below(3) gives 0 to 2.
    const int count = 1 + below(3);
    for (int i = 0; i < count; ++i) {
        // 14 characters plus two extra choices: 14 is Backspace and 15 is Ctrl+X.
        const int choice = below(int(characters.size()) + 2);
        if (choice == characters.size()) {
            QTest::keyClick(widget, Qt::Key_Backspace);
        } else if (choice == characters.size() + 1) {
            QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier);
        } else {
            const QString text(characters.at(choice));
            // Only the text is carried (Key_unknown), delivered straight to widget with sendEvent.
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
    // Roughly one pick in five clicks in the drop-down.
    if (chance(20)) {
        pickItem(combo, row);
    } else {
        combo->setCurrentIndex(row);
        // Emitted by hand because setCurrentIndex emits only currentIndexChanged, not the signal
        // of a user's choice.
        emit combo->activated(row);
    }
    return row;
}

void runRandomSequence(quint32 seed, int steps,
                       const std::function<QString(RandomInput &)> &step,
                       const std::function<QString()> &check)
{
    bool ok = false;
    // If TKX_SEED is not a valid unsigned number, the given seed stays.
    const quint32 replayed = qEnvironmentVariable("TKX_SEED").toUInt(&ok);
    if (ok)
        seed = replayed;
    // The count is replaced only by a positive number.
    if (const int asked = qEnvironmentVariable("TKX_STEPS").toInt(&ok); ok && asked > 0)
        steps = asked;
    RandomInput input(seed);
    QStringList recent;
    for (int i = 0; i < steps; ++i) {
        recent << step(input);
        // At most six recent events are kept for the message.
        if (recent.size() > 6)
            recent.removeFirst();
        // Checked after each step, so the first failing step is the one named.
        const QString problem = check();
        if (!problem.isEmpty()) {
            // FAIL returns, ending the sequence at this step.
            FAIL() << "replay with TKX_SEED=" << seed << ": step " << i << ": "
                   << problem.toStdString() << "\n  last events: "
                   << recent.join(QStringLiteral("; ")).toStdString();
        }
    }
}

QString tableDifference(const QList<QStringList> &rows, const TableModel &model)
{
    for (const QStringList &row : rows) {
        const qint64 id = row.first().toLongLong();
        // A model without the ID gives an empty list, which differs from any row that has fields.
        if (model.value(id) != row.mid(1)) {
            return QStringLiteral("record %1 is %2 in the table, %3 in the model")
                .arg(id)
                .arg(row.mid(1).join('|').left(80), model.value(id).join('|').left(80));
        }
    }
    // Reached only when every row matched, so field differences are reported first.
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
    // Equal sizes let the loop index both lists by the same row.
    if (pickerItems.size() != listItems.size())
        return QStringLiteral("the picker and the list hold different numbers of records");
    for (int i = 0; i < pickerItems.size(); ++i) {
        // The ID is the text before the first space.
        const QString id = pickerItems.at(i).section(QLatin1Char(' '), 0, 0);
        if (id != listItems.at(i).section(QLatin1Char(' '), 0, 0))
            return QStringLiteral("row %1 of the picker and of the list differ").arg(i);
        // A non-numeric ID converts to 0 before the lookup.
        if (!model.contains(id.toLongLong()))
            return QStringLiteral("record %1 is listed but not stored").arg(id);
    }
    return {};
}

std::optional<qint64> idInPickerText(const QString &pickerText)
{
    try {
        // A Failure, thrown when the text holds no ID, becomes nullopt.
        return recordIdFromItem(pickerText, QStringLiteral(" "));
    } catch (const Failure &) {
        return std::nullopt;
    }
}

} // namespace platform::testkit
