// tkx-access-import: reads an Access file and imports its Gears and Lipo tables into the
// suite's database, in a process of its own, so that nothing a damaged file does can stop the
// window. The programs run it with a time limit and read its answer from standard output:
//   imported <gears> <packs>      the import is done; the report is beside the database
//   imported <gears> <packs> <why>  the import is done, but the report could not be written
//   not-empty                     the database already held records: nothing changed
//   failed <reason>               nothing changed
// Usage: tkx-access-import unused|empty ACCESS-FILE DATABASE-FILE SOURCE-NAME

#include "platform/exchange/accessfile.h"
#include "platform/exchange/accesstransfer.h"
#include "platform/store/teamserver.h"
#include "platform/text/failure.h"
#include "platform/store/files.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>

#include <cstdio>

namespace {

void answer(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Writes the report whole under a name of its own, then gives it the report's name; a failure
// (a full disk) leaves neither a part nor a cut report.
void writeReport(const QString &reportFile, const QString &text)
{
    platform::PartFile part(reportFile);
    QFile report(part.name());
    const QByteArray bytes = text.toUtf8();
    const bool written = report.open(QIODevice::WriteOnly | QIODevice::Text)
                         && report.write(bytes) == bytes.size() && report.flush();
    report.close();
    if (!written || report.error() != QFileDevice::NoError)
        throw platform::Failure(platform::whyNotWritten(part.name()));
    part.moveOver(reportFile);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QStringList rules{QStringLiteral("unused"), QStringLiteral("empty")};
    if (arguments.size() != 5 || !rules.contains(arguments.at(1))) {
        answer(QStringLiteral("failed uso: tkx-access-import unused|empty FILE-ACCESS "
                              "FILE-DATABASE NOME"));
        return 2;
    }
    const auto rule = arguments.at(1) == QLatin1String("unused")
                          ? platform::ImportRule::IntoUnusedDatabase
                          : platform::ImportRule::IntoEmptyTables;
    const QString accessFile = arguments.at(2);
    const QString databaseFile = arguments.at(3);
    // The team's server, when the import goes there (the report still goes beside the file).
    const QString server = qEnvironmentVariable("TKX_DATABASE");
    try {
        // The whole file is read before the database is touched (a file that fails to read
        // leaves nothing behind), then read again into it in batches.
        const platform::ImportSummary summary =
            platform::importAccessFile(accessFile, databaseFile, rule, server);
        if (!summary.imported) {
            answer(QStringLiteral("not-empty"));
            return 0;
        }
        // The report is a note for the user: it never fails the import, which is done by now,
        // but a report that cannot be written whole is said, never left empty or cut. It is
        // written as a new file that then takes the name, so that a link standing at the name
        // is replaced, never written through.
        const QString reportFile = QFileInfo(databaseFile).absoluteDir().filePath(
            platform::importReportFileName);
        QString reportProblem;
        try {
            const QString sourcePath = QFileInfo(accessFile).absoluteFilePath();
            const QString database =
                server.isEmpty() ? databaseFile : platform::serverPlace(server);
            writeReport(reportFile,
                        platform::importReport(summary, arguments.at(4), sourcePath, database));
        } catch (const platform::Failure &failure) {
            reportProblem = u' ' + failure.description().simplified();
        }
        answer(QStringLiteral("imported %1 %2").arg(summary.gears).arg(summary.packs)
               + reportProblem);
        return 0;
    } catch (const platform::Failure &failure) {
        answer(QStringLiteral("failed ") + failure.description().simplified());
    } catch (const std::exception &error) {
        answer(QStringLiteral("failed ") + QString::fromLocal8Bit(error.what()).simplified());
    }
    return 1;
}
