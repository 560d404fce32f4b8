#pragma once

#include "platform/store/connection.h"
#include "platform/store/statement.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>

#include <QWidget>

#include <gtest/gtest.h>

class QComboBox;
class QProcess;
class QListWidget;

namespace platform::testkit {

class ServerDatabase;

// Whether this run of the tests keeps each drive's database on the private test server
// (TKX_TEST_ENGINE=server): the window tests run once on each engine.
bool testsOnServer();

// A temporary folder that stands for drive C: in one test, with the shared database in it: the
// file, or, when the tests run on the server, a database of its own on the test server that
// the drive's setting names (dropped at the end).
class TempDrive
{
public:
    TempDrive();
    ~TempDrive();
    TempDrive(const TempDrive &) = delete;
    TempDrive &operator=(const TempDrive &) = delete;

    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    // The same path as the programs' messages show it (with the system's separators).
    QString nativeDatabasePath() const;
    // Where the programs' messages say the database is: the file's path, or the server's
    // "database su server:porta".
    QString shownDatabaseName() const;
    // Runs statements straight on the database, to seed it or to damage it.
    void exec(const QString &sql) const;
    // On the server: runs statements as another computer would, on a connection that is not
    // this program's, so that the open windows are told of the change.
    void execFromAnotherComputer(const QString &sql) const;
    // The rows of a query, each as the texts of its fields ("<null>" for no value).
    QList<QStringList> rows(const QString &sql) const;
    // Puts an Access file as the old programs' database, TKX/DB.mdb: a test file of the suite
    // (accessTestFile) or the given bytes. Gives its path.
    QString putAccessFile(const QString &testFileName) const;
    QString putAccessBytes(const QByteArray &bytes) const;
    // The paths of every file and folder under the drive folder, sorted.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};

// Skips a test of what only the database file has (its path, its journal, its damage).
#define SKIP_ON_SERVER()                                                                     \
    if (::platform::testkit::testsOnServer())                                                \
        GTEST_SKIP() << "a test of the database file";

// How the system compares file names: Windows finds a file whatever the case of its name.
#ifdef Q_OS_WIN
inline constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif

// The path of an Access test file of the suite: team.mdb (the team's tables), other-shapes.mdb
// (other names and cases, a text D, no QTY, an extra column), gears-only.mdb, unrelated.mdb
// (none of the suite's tables), large.mdb (10,000 gears and 2,000 packs).
QString accessTestFile(const QString &name);
// The bytes of an Access test file.
QByteArray accessTestBytes(const QString &name);
// The path of a hostile Access file that the build writes: shared-map.mdb (3,000 tables on
// the usage map of one table of 1,000 pages, 17 MB) or many-rows.mdb (a Gears of 120 columns
// and 510,000 rows with no value, 8 MB), each count divided by hostileAccessScale().
QString hostileAccessFile(const QString &name);
// What the counts of the hostile files are divided by: 10 under the sanitizers, else 1.
int hostileAccessScale();

// The bytes of a file (none when it cannot be read).
QByteArray fileContents(const QString &path);

// A database file at path (created with the suite's tables when missing), then changed by
// the statements, one per call.
QString databaseFileWith(const QString &path, const QStringList &statements);

// A small file system of its own (tmpfs), mounted while the object lives, for tests of a
// full disk. Mounting needs Linux and the right to mount: isMounted() says whether it worked.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

// How long a test waits for what takes moments on any machine (a program it started to end,
// another computer's notice to arrive) before it calls it hung: minutes, far past what a
// machine busy with other work and the sanitizers need, so that the wait only detects a hang
// and never depends on the machine's speed. A test's own limit (ctest's) is longer still.
inline constexpr int hangLimitSeconds = 180;

// Thrown when a program that a test started has not ended within the hang limit: the test
// ends there, failed with the program's name and "did not end within 180 s", and compares
// nothing after it.
class ProgramHung : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Starts a program of the suite's for a test, as the suite starts its own (startChildProgram);
// the test fails when it does not run.
void startProgram(QProcess &process, const QString &program, const QStringList &arguments);

// Waits for a program that the test started to end. One still running after the hang limit is
// killed, and ProgramHung thrown.
void finishProgram(QProcess &process);

// Lets the event loop run until done() holds, as long as the hang limit allows (or ms, for a
// wait that must end sooner); whether it holds.
bool waitFor(const std::function<bool()> &done, int ms = hangLimitSeconds * 1000);

// The description of the Failure that step throws, or "<no failure>".
QString failureOf(const std::function<void()> &step);

// Collects the text of every statement sent while it lives.
class RecordedStatements
{
public:
    RecordedStatements();
    const QStringList &texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
    std::unique_ptr<StatementObserver> m_observer;
};

// Picks an item as a user does: opens the drop-down list and clicks the item.
void pickItem(QComboBox *combo, int row);

// The item texts of a combo box or a list box, in their order.
QStringList itemsOf(const QComboBox *combo);
QStringList itemsOf(const QListWidget *list);
// What an empty record list says in its own area (setEmptyListNote); empty while it says
// nothing, or while it holds rows.
QString emptyListNote(const QListWidget *list);

// The window's control with that design name; the test fails if there is none.
template<typename Control>
Control *findControl(const QWidget &window, const char *designName)
{
    auto *found = window.findChild<Control *>(QLatin1String(designName));
    EXPECT_NE(found, nullptr) << designName;
    return found;
}

// Checks that each control is announced by the caption of its label.
void expectCaptions(const QWidget &window,
                    const std::initializer_list<std::pair<const char *, const char *>> &pairs);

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

// Readable values in the messages of failed expectations.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (const QString &text : texts) {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}
inline void PrintTo(const QList<QStringList> &rows, std::ostream *out)
{
    for (const QStringList &row : rows)
        PrintTo(row, out);
}
