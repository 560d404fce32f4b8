#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

// What a program says of itself on its command line.
struct ProgramInfo
{
    QString name;        // "Rodavo"
    QString description; // one line of what the program is for
};

// A task that a program runs from its command line instead of opening its window: an option
// with a value ("--export-csv FILE"), and the task, which prints what it did or why it failed
// and gives the exit code. A task may take further words after its value
// ("--access-csv FILE TABLE"): as many as argumentNames names, no more, no fewer.
struct CommandLineTask
{
    QString option;      // without the dashes
    QString valueName;   // "FILE"
    QString description;
    std::function<int(const QString &value, const QStringList &arguments)> run;
    QStringList argumentNames = {};  // "TABLE"
};

// Answers the command line before the window opens: --help and --version are printed, a task
// is run, an unknown option is refused; each gives the exit code. No answer (nullopt) means
// that the window is to open. Options of the window system (-platform, -style...) are left
// for it. Needs no display.
std::optional<int> answerCommandLine(int &argc, char **argv, const ProgramInfo &info,
                                     const QList<CommandLineTask> &tasks = {});

// Print a line for the user of a command-line task: its result, or why it failed. A result
// that standard output does not take whole (a full disk, a closed pipe) is a Failure.
void printOut(const QString &line);
void printError(const QString &line);
// Writes bytes to standard output as they are (a file's contents: no conversion of line ends
// or characters); a Failure when they do not all arrive.
void writeOut(const QByteArray &bytes);

// The suite's version, as the programs report it.
QString suiteVersion();

} // namespace platform
