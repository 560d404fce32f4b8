#include "platform/exchange/commandline.h"

#include "platform/text/failure.h"
#include "platform/text/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace platform {

namespace {

// Options that QApplication takes for itself; they reach the window, not the parser. Those
// with a value take the next word ("-style fusion").
const QStringList &windowSystemOptionsWithValue()
{
    static const QStringList names = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("geometry"),
        QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("visual"),
        QStringLiteral("ncols"), QStringLiteral("im"), QStringLiteral("fn"),
        QStringLiteral("font"), QStringLiteral("bg"), QStringLiteral("background"),
        QStringLiteral("fg"), QStringLiteral("foreground"), QStringLiteral("btn"),
        QStringLiteral("button")};
    return names;
}

// An option's name as written, without its leading dashes ("--to-order" -> "to-order").
QString withoutDashes(QString word)
{
    while (word.startsWith(u'-'))
        word.remove(0, 1);
    return word;
}

// Whether a word names one of the program's options ("--to-order", "-h"), so that it cannot
// stand as the value of another.
bool namesAnOption(const QString &word, const QList<CommandLineTask> &tasks)
{
    if (!word.startsWith(u'-'))
        return false;
    const QString name = withoutDashes(word);
    static const QStringList own = {QStringLiteral("help"), QStringLiteral("help-all"),
                                    QStringLiteral("version"), QStringLiteral("h"),
                                    QStringLiteral("v"), QStringLiteral("?")};
    return own.contains(name)
           || std::any_of(tasks.begin(), tasks.end(),
                          [&](const CommandLineTask &task) { return task.option == name; });
}

bool isWindowSystemOptionWithValue(const QString &name)
{
    return windowSystemOptionsWithValue().contains(name);
}

bool isWindowSystemOption(const QString &name)
{
    static const QStringList flags = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
        QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("cmap"),
        QStringLiteral("qmljsdebugger")};
    return isWindowSystemOptionWithValue(name) || flags.contains(name);
}

#ifdef Q_OS_WIN
// A Windows GUI program has no console of its own: the answers go to the console that it was
// started from, unless its output is already redirected (to a file or a pipe).
void useStartingConsole()
{
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}
#endif

// Writes text to stream; false when it did not all arrive (a full disk, a closed pipe).
bool print(FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    // A console shows its own code page, not the program's: text goes to it as UTF-16, so
    // that "velocità" reads the same in any console. Files and pipes get the local 8-bit
    // text that Windows programs write.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const std::wstring wide = text.toStdWString();
        DWORD written = 0;
        return WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
    }
#endif
    const bool put = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && put && !std::ferror(stream);
}

// A task's answer that did not reach its file is no success: the task fails with this.
[[noreturn]] void outputLost()
{
    throw Failure(QStringLiteral("l'uscita standard non ha accettato tutti i dati (disco pieno "
                                 "o file chiuso?): il risultato è incompleto"));
}

} // namespace

void printOut(const QString &line)
{
    if (!print(stdout, line + u'\n'))
        outputLost();
}

void printError(const QString &line)
{
    print(stderr, line + u'\n');
}

void writeOut(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    // Windows would turn each line end into CR CR LF on its way out.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const bool put =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) != 0 || !put || std::ferror(stdout))
        outputLost();
}

QString suiteVersion()
{
    return QStringLiteral(TKX_VERSION);
}

std::optional<int> answerCommandLine(int &argc, char **argv, const ProgramInfo &info,
                                     const QList<CommandLineTask> &tasks)
{
#ifdef Q_OS_WIN
    if (argc > 1)
        useStartingConsole();
#endif
    // A plain core application: the command line is answered without a display.
    QCoreApplication app(argc, argv);
    // The help speaks Italian, Qt's own lines ("Uso:", "Opzioni:") included.
    installQtTranslation(app);
    QCoreApplication::setApplicationName(info.name);
    QCoreApplication::setApplicationVersion(suiteVersion());

    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-style fusion", "-platform offscreen"): read
    // as whole names they are recognised and let through, where as letters they were not.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(info.description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QList<QCommandLineOption> taskOptions;
    for (const CommandLineTask &task : tasks) {
        taskOptions << QCommandLineOption(task.option, task.description, task.valueName);
        parser.addOption(taskOptions.last());
    }
    const auto taskAsked = [&]() -> const CommandLineTask * {
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (parser.isSet(taskOptions.at(i)))
                return &tasks.at(i);
        }
        return nullptr;
    };

    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(app); // prints the help with Qt's own options and exits
    const auto refuse = [&](const QString &reason) {
        print(stderr, info.name.toLower() + QStringLiteral(": ") + reason
                          + QStringLiteral("\n(--help elenca le opzioni)\n"));
        return 2;
    };
    if (!parsed) {
        QStringList unknown = parser.unknownOptionNames();
        unknown.removeIf(isWindowSystemOption);
        if (!unknown.isEmpty()) {
            for (QString &name : unknown)
                name.prepend(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"));
            return refuse(QStringLiteral("opzione sconosciuta: ")
                          + unknown.join(QStringLiteral(", ")));
        }
        // Otherwise an option that takes a value stands last, without it.
        const QString last = QCoreApplication::arguments().constLast();
        for (const CommandLineTask &task : tasks) {
            if (!task.valueName.isEmpty()
                && (last == QStringLiteral("--") + task.option || last == u'-' + task.option)) {
                return refuse(QStringLiteral("manca ") + task.valueName
                              + QStringLiteral(" dopo ") + last);
            }
        }
    }
    // A task runs alone: two tasks, one task twice, a task beside --help or --version, or
    // words that no option takes would leave the user guessing what ran, so nothing runs.
    const QStringList found = parser.optionNames();
    const auto isTask = [&](const QString &name) {
        return std::any_of(taskOptions.begin(), taskOptions.end(),
                           [&](const QCommandLineOption &option) {
                               return option.names().contains(name);
                           });
    };
    const qsizetype taskCount = std::count_if(found.begin(), found.end(), isTask);
    // Words that are no option's: past the values of the window system's options, those that
    // the task takes after its value, and nothing else.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype windowValues =
        std::count_if(arguments.begin() + 1, arguments.end(), [](const QString &argument) {
            return argument.startsWith(u'-') && !argument.contains(u'=')
                   && isWindowSystemOptionWithValue(withoutDashes(argument));
        });
    const qsizetype words = parser.positionalArguments().size() - windowValues;
    const CommandLineTask *task = taskAsked();
    const qsizetype taskWords = task ? task->argumentNames.size() : 0;
    if (task && taskCount == 1 && words < taskWords) {
        return refuse(QStringLiteral("manca ") + task->argumentNames.mid(words).join(u' ')
                      + QStringLiteral(" dopo --") + task->option + u' ' + task->valueName);
    }
    const qsizetype strayWords = words - taskWords;
    if ((taskCount > 0 && found.size() > 1) || strayWords > 0) {
        QStringList allowed;
        for (const CommandLineTask &task : tasks) {
            QStringList words = QStringList{QStringLiteral("--") + task.option, task.valueName}
                                + task.argumentNames;
            words.removeAll(QString());
            allowed << words.join(u' ');
        }
        return refuse(allowed.isEmpty()
                          ? QStringLiteral("nessun argomento previsto oltre a --help e --version")
                          : QStringLiteral("una sola operazione per volta, senza altri "
                                           "argomenti: ")
                                + allowed.join(QStringLiteral(", ")));
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, info.name + QLatin1Char(' ') + suiteVersion() + QLatin1Char('\n'));
        return 0;
    }
    if (task) {
        const QString option = taskOptions.at(task - tasks.data()).names().constFirst();
        // "--export-csv --to-order": the parser takes the second option as the file's name,
        // where the user forgot the file.
        const QString value = parser.value(option);
        if (!task->valueName.isEmpty() && namesAnOption(value, tasks))
            return refuse(QStringLiteral("manca ") + task->valueName + QStringLiteral(" dopo --")
                          + task->option);
        const QStringList positional = parser.positionalArguments();
        return task->run(value, positional.mid(positional.size() - taskWords));
    }
    return std::nullopt;
}

} // namespace platform
