#include "platform/exchange/accessimport.h"

#include "platform/exchange/childprogram.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/drivepath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <optional>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// The import program: beside the running program (Windows, the build tree), in the
// package's libexec folder, or where this build made it.
QString importProgram()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("tkx-access-import.exe");
#else
    const QString name = QStringLiteral("tkx-access-import");
#endif
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + u'/' + name
                   << here + QStringLiteral("/../libexec/tkx-racing-tools/") + name;
    }
#ifdef TKX_ACCESS_IMPORT_BUILD_PATH
    candidates << QStringLiteral(TKX_ACCESS_IMPORT_BUILD_PATH);
#endif
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

AccessImport failed(const QString &reason)
{
    AccessImport result;
    result.reason = reason;
    return result;
}

// Whether the database at path has held a record or been imported into at some time; a
// file that cannot be read counts as used, so that nothing is imported over it.
bool isUsed(const QString &path)
{
    try {
        Connection connection;
        connection.openPathReadOnly(path);
        return !connection.isUnused();
    } catch (const DatabaseError &) {
        return true;
    }
}

// What a database holds of an import: whether one ever filled it, and its records.
struct Holding
{
    bool imported = false;
    qint64 gears = 0;
    qint64 packs = 0;
};

// None when the file is missing or cannot be read.
std::optional<Holding> holding(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        Connection connection;
        connection.openPathReadOnly(path);
        Recordset counts;
        counts.open(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version) AS V, "
                                   "(SELECT COUNT(*) FROM Gears) AS G, "
                                   "(SELECT COUNT(*) FROM Lipo) AS L"),
                    connection);
        return Holding{counts.value(QStringLiteral("V")).toLongLong() != 0,
                       counts.value(QStringLiteral("G")).toLongLong(),
                       counts.value(QStringLiteral("L")).toLongLong()};
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

// After an import program that ended without its answer (killed, crashed, out of time): its
// transaction either committed or left nothing. Committed, the database is marked and holds
// what came; the answer is then what the database holds, and whether the report was written.
AccessImport endedWithoutAnswer(const std::optional<Holding> &before, const QString &database,
                                const QDateTime &started, const QString &reason)
{
    const std::optional<Holding> after = holding(database);
    const bool committed = after && after->imported
                           && (!before || !before->imported
                               || after->gears + after->packs > before->gears + before->packs);
    if (!committed)
        return failed(reason);
    AccessImport result;
    result.outcome = AccessImport::Outcome::Imported;
    result.gears = after->gears;
    result.packs = after->packs;
    const QFileInfo report(QFileInfo(database).absoluteDir().filePath(importReportFileName));
    if (!report.exists() || report.lastModified() < started)
        result.reportProblem = QStringLiteral("il programma di importazione si è interrotto");
    return result;
}

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

} // namespace

int importTimeLimitMs(qint64 fileSize)
{
    constexpr qint64 megabyte = 1024 * 1024;
    return int(std::min<qint64>(30000 + fileSize / megabyte * 1000, INT_MAX));
}

AccessImport runAccessImport(const QString &accessFile, const QString &databaseFile,
                             ImportRule rule, const QString &sourceName, int timeLimitMs,
                             QString program, const QString &server)
{
    if (timeLimitMs <= 0)
        timeLimitMs = importTimeLimitMs(QFileInfo(accessFile).size());
    if (program.isEmpty())
        program = importProgram();
    if (program.isEmpty())
        return failed(QStringLiteral("manca il programma di importazione tkx-access-import"));
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The import program takes the server from its environment, as the programs do.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (server.isEmpty())
        environment.remove(QStringLiteral("TKX_DATABASE"));
    else
        environment.insert(QStringLiteral("TKX_DATABASE"), server);
    process.setProcessEnvironment(environment);
    const QStringList arguments{rule == ImportRule::IntoUnusedDatabase ? QStringLiteral("unused")
                                                                       : QStringLiteral("empty"),
                                accessFile, databaseFile, sourceName};
    // What a program that ended without its answer left is told by the file; on the server
    // such an end is a failure, and its transaction left nothing.
    const QString heldBy = server.isEmpty() ? databaseFile : QString();
    const std::optional<Holding> before = holding(heldBy);
    // A second before the start, for file times kept to the second.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    if (!startChildProgram(process, program, arguments))
        return failed(QStringLiteral("il programma di importazione non parte: ")
                      + process.errorString());
    if (!process.waitForFinished(timeLimitMs)) {
        process.kill();
        process.waitForFinished();
        return endedWithoutAnswer(before, heldBy, started,
                                  QStringLiteral("la lettura non è finita entro %1 secondi: il "
                                                 "file è troppo lento da leggere")
                                      .arg(timeLimitMs / 1000));
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                  .split(u'\n', Qt::SkipEmptyParts);
    // A Windows program's lines end in CR LF.
    const QString answer = lines.isEmpty() ? QString() : lines.last().trimmed();
    // Killed, or stopped by the system for lack of memory: the file is not to blame, and
    // nothing of the import stayed.
    if (process.exitStatus() == QProcess::CrashExit || answer.isEmpty()) {
        return endedWithoutAnswer(before, heldBy, started,
                                  QStringLiteral("il programma di importazione si è fermato "
                                                 "prima di finire: l'importazione si può "
                                                 "riprovare"));
    }

    AccessImport result;
    const QStringList words = answer.split(u' ');
    if (words.first() == QLatin1String("imported") && words.size() >= 3) {
        result.outcome = AccessImport::Outcome::Imported;
        result.gears = words.at(1).toLongLong();
        result.packs = words.at(2).toLongLong();
        result.reportProblem = answer.section(u' ', 3);
    } else if (words.first() == QLatin1String("not-empty")) {
        result.outcome = AccessImport::Outcome::NotEmpty;
    } else {
        result.reason = answer.section(u' ', 1);
    }
    return result;
}

QString importAtStart(const QString &driveFolder)
{
    const QString access = accessFilePath(accessConnectionString, driveFolder);
    const QString database = suiteDatabasePath(driveFolder);
    // The team's server is filled once, from one computer, by --to-server or --import: an old
    // file left on this computer is not its data.
    if (!suiteServer(driveFolder).isEmpty())
        return {};
    if (!QFileInfo(access).isFile() || (QFileInfo::exists(database) && isUsed(database)))
        return {};
    const QString sourceName = accessFileWindowsPath(accessConnectionString);
    const AccessImport import = runAccessImport(access, database,
                                                ImportRule::IntoUnusedDatabase, sourceName);
    switch (import.outcome) {
    case AccessImport::Outcome::Imported:
        return importedMessage(import, sourceName);
    case AccessImport::Outcome::NotEmpty:
        return {};
    case AccessImport::Outcome::Failed:
        break;
    }
    throw Failure(QStringLiteral("Importazione di ") + sourceName
                  + QStringLiteral(" non riuscita: ") + import.reason + QStringLiteral(" (")
                  + QDir::toNativeSeparators(access) + u')');
}

QString importedMessage(const AccessImport &import, const QString &sourceName)
{
    QString message = QStringLiteral("Importati ")
                      + counted(import.gears, "ingranaggio", "ingranaggi") + QStringLiteral(" e ")
                      + counted(import.packs, "pacco", "pacchi") + QStringLiteral(" da ")
                      + sourceName;
    if (!import.reportProblem.isEmpty()) {
        message += QStringLiteral(" (resoconto ") + importReportFileName
                   + QStringLiteral(" non scritto: ") + import.reportProblem + u')';
    }
    return message;
}

} // namespace platform
