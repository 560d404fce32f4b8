/*
 * Builds the command-line tasks that both record-keeping programs share, plus the runner that
 * turns each task's message or failure into output and an exit code. Each task is a name, an
 * argument placeholder, an Italian help text and a handler, and every handler wraps its work in
 * runTask, so it reports on standard output or error and gives 0 or 1. Import and restore get
 * local helpers that turn their outcomes into a user message or a Failure; the other tasks call
 * functions from the export, transfer and Access-listing modules.
 */
#include "platform/exchange/datatasks.h"

#include "platform/exchange/accessimport.h"
#include "platform/exchange/accesslisting.h"
#include "platform/store/database.h"
#include "platform/store/files.h"
#include "platform/store/restore.h"
#include "platform/text/failure.h"
#include "platform/exchange/servertransfer.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// The path is checked as a file before any database work, so a wrong path fails with whyNotAFile's
// reason and the shown path, and nothing is opened.
QString importFromCommandLine(const QString &driveFolder, const QString &file)
{
    if (const QString why = whyNotAFile(file); !why.isEmpty())
        throw Failure(why + QStringLiteral(": ") + shownPath(file));
    const QString database = suiteDatabasePath(driveFolder);
    const QString shownDatabase = suiteDatabaseShownName(driveFolder);
    // The import gets the absolute path, while the messages keep shownPath(file); the
    // IntoEmptyTables rule makes a database with records come back as NotEmpty.
    const AccessImport import =
        runAccessImport(QFileInfo(file).absoluteFilePath(), database,
                        ImportRule::IntoEmptyTables, shownPath(file), 0, QString(),
                        suiteServer(driveFolder));
    // Only Imported returns. NotEmpty throws its own message, and Failed leaves the switch for the
    // failure below, carrying import.reason; so does any outcome not listed.
    switch (import.outcome) {
    case AccessImport::Outcome::Imported:
        return importedMessage(import, shownPath(file)) + QStringLiteral(" in ") + shownDatabase;
    case AccessImport::Outcome::NotEmpty:
        throw Failure(QStringLiteral("il database contiene già dei record: nulla è stato "
                                     "importato (") + shownDatabase + u')');
    case AccessImport::Outcome::Failed:
        break;
    }
    throw Failure(QStringLiteral("importazione di ") + shownPath(file)
                  + QStringLiteral(" non riuscita: ") + import.reason);
}

// Failures of restoreSuiteDatabase propagate to runTask. The message grows with what the outcome
// holds: with kept K and leftOut {"Foto"} it reads "Database ripristinato da F; il precedente è in
// K; non ripresi dal file: Foto".
QString restoreFromCommandLine(const QString &driveFolder, const QString &file)
{
    const RestoreOutcome restored =
        restoreSuiteDatabase(driveFolder, QFileInfo(file).absoluteFilePath());
    QString message = QStringLiteral("Database ripristinato da ") + shownPath(file);
    if (!restored.kept.isEmpty())
        message += QStringLiteral("; il precedente è in ") + shownPath(restored.kept);
    if (!restored.leftOut.isEmpty()) {
        message += QStringLiteral("; non ripresi dal file: ")
                   + restored.leftOut.join(QStringLiteral(", "));
    }
    return message;
}

} // namespace

int runTask(const std::function<QString()> &task, bool resultToError)
{
    try {
        const QString result = task();
        // With resultToError the result is a diagnostic, so standard output carries only the
        // task's data, and an empty result prints nothing; without it, even an empty message is
        // printed.
        if (!resultToError)
            printOut(result);
        else if (!result.isEmpty())
            printError(result);
        return 0;
    } catch (const Failure &failure) {
        // A Failure gives its description; any other std::exception gives its what() text, read in
        // the local 8-bit encoding.
        printError(failure.description());
    } catch (const std::exception &error) {
        printError(QString::fromLocal8Bit(error.what()));
    }
    return 1;
}

QList<CommandLineTask> dataTasks(const QString &driveFolder, const RecordTable &records)
{
    // [=] copies driveFolder and records into each handler, so the list stays usable after
    // dataTasks returns. The inner [&] lambdas refer to those copies only while runTask runs them.
    return {
        {QStringLiteral("import-access"), QStringLiteral("FILE"),
         QStringLiteral("Importa le tabelle Gears e Lipo del file Access FILE in un database "
                        "vuoto."),
         [=](const QString &file, const QStringList &) {
             return runTask([&] { return importFromCommandLine(driveFolder, file); });
         }},
        {QStringLiteral("export-csv"), QStringLiteral("FILE"),
         QStringLiteral("Esporta la tabella %1 nel file CSV FILE.").arg(records.table),
         [=](const QString &file, const QStringList &) {
             return runTask([&] { return exportRecords(driveFolder, records, file); });
         }},
        {QStringLiteral("backup"), QStringLiteral("FILE"),
         QStringLiteral("Salva una copia di sicurezza del database nel file FILE."),
         [=](const QString &file, const QStringList &) {
             return runTask([&] { return saveBackup(driveFolder, file); });
         }},
        {QStringLiteral("restore"), QStringLiteral("FILE"),
         QStringLiteral("Sostituisce il database con la copia FILE (chiudere prima Rodavo e "
                        "Celvane)."),
         [=](const QString &file, const QStringList &) {
             return runTask([&] { return restoreFromCommandLine(driveFolder, file); });
         }},
        {QStringLiteral("to-server"), QStringLiteral("CONNECTION"),
         QStringLiteral("Trasferisce ingranaggi, pacchi e storico del database locale sul "
                        "database del server della squadra, descritto da CONNECTION (per "
                        "esempio \"host=server dbname=squadra user=box\"; la password nel file "
                        "delle password di PostgreSQL): il database del server deve essere "
                        "vuoto, il file locale resta com'è."),
         [=](const QString &connection, const QStringList &) {
             return runTask([&] { return transferToServer(driveFolder, connection); });
         }},
        {QStringLiteral("access-tables"), QStringLiteral("FILE"),
         QStringLiteral("Elenca le tabelle del file Access FILE con il numero delle righe."),
         [](const QString &file, const QStringList &) {
             return runTask([&] { return accessTablesListing(file).chopped(1); });
         }},
        {QStringLiteral("access-csv"), QStringLiteral("FILE"),
         QStringLiteral("Scrive la tabella TABLE del file Access FILE in CSV sull'uscita "
                        "(uso: --access-csv FILE TABLE)."),
         [](const QString &file, const QStringList &arguments) {
             // constFirst needs at least one extra argument, the TABLE named after this task. The
             // CSV goes to standard output, and a list of skipped columns such as {"Foto", "Note"}
             // goes to standard error as "colonne non lette, lasciate fuori: Foto, Note".
             return runTask([&] {
                 QStringList leftOut;
                 writeOut(accessTableCsv(file, arguments.constFirst(), &leftOut));
                 return leftOut.isEmpty() ? QString()
                                          : QStringLiteral("colonne non lette, lasciate fuori: ")
                                                + leftOut.join(QStringLiteral(", "));
             }, /*resultToError=*/true);
         },
         {QStringLiteral("TABLE")}},
    };
}

} // namespace platform
