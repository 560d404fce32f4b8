/*
 * Connects the shared database to the user in two ways: a context menu on a record list, and
 * command-line tasks. Both paths end in the same functions: exportCsv and backupDatabase each open
 * their own connection on the file under the drive folder, while import and restore go through
 * runAccessImport and restoreDatabaseFile. The menu actions ask for a file through askFileToSave,
 * whose answer a SaveFileAnswer can replace while it lives, and report through runOperation and
 * the status label. The command-line tasks report through runTask, on standard output or standard
 * error.
 */
#include "platform/dataexchange.h"

#include "platform/accessimport.h"
#include "platform/csv.h"
#include "platform/database.h"
#include "platform/operation.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QSaveFile>

namespace platform {

namespace {

// The answer that takes the file dialog's place, empty unless a SaveFileAnswer lives; being a
// single function-local static, it is shared by every SaveFileAnswer and by askFileToSave.
std::function<QString(const QString &)> &saveFileAnswer()
{
    static std::function<QString(const QString &)> answer;
    return answer;
}

// An absolute path with the platform's separators, as messages show it: a relative "out.csv"
// becomes the full path under the working folder.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The count picks the word: 1 gives "Esportati 1 ingranaggio in …", while 0 or 2 take the plural,
// as in "Esportati 0 ingranaggi in …".
QString exportedMessage(const RecordTable &records, qint64 rows, const QString &file)
{
    return QStringLiteral("Esportati ") + QString::number(rows) + u' '
           + (rows == 1 ? records.one : records.many) + QStringLiteral(" in ") + native(file);
}

QString backupMessage(const QString &file)
{
    return QStringLiteral("Copia di sicurezza salvata in ") + native(file);
}

// Runs a command-line task: its message on standard output and 0, or the failure on standard
// error and 1.
int runTask(const std::function<QString()> &task)
{
    // A Failure gives its own description, and any other std::exception its what() text read in
    // the local 8-bit encoding; exceptions of other types are not caught here.
    try {
        printOut(task());
        return 0;
    } catch (const Failure &failure) {
        printError(failure.description());
    } catch (const std::exception &error) {
        printError(QString::fromLocal8Bit(error.what()));
    }
    return 1;
}

QString importFromCommandLine(const QString &driveFolder, const QString &file)
{
    // Checked first, so that a missing or non-regular file gives a plain message with its full
    // path before the import touches the database.
    if (!QFileInfo(file).isFile())
        throw Failure(QStringLiteral("file non trovato: ") + native(file));
    const QString database = databaseFilePath(accessConnectionString, driveFolder);
    // IntoEmptyTables makes the import refuse a database that already holds records; that case
    // comes back as the NotEmpty outcome rather than as a throw.
    const AccessImport import = runAccessImport(QFileInfo(file).absoluteFilePath(), database,
                                                ImportRule::IntoEmptyTables, native(file));
    switch (import.outcome) {
    case AccessImport::Outcome::Imported:
        return importedMessage(import.gears, import.packs, native(file))
               + QStringLiteral(" in ") + QDir::toNativeSeparators(database);
    case AccessImport::Outcome::NotEmpty:
        throw Failure(QStringLiteral("il database contiene già dei record: nulla è stato "
                                     "importato (") + QDir::toNativeSeparators(database) + u')');
    case AccessImport::Outcome::Failed:
    // Both cases leave the switch and reach the throw below, which carries the import's own
    // reason.
    case AccessImport::Outcome::Unavailable:
        break;
    }
    throw Failure(QStringLiteral("importazione di ") + native(file)
                  + QStringLiteral(" non riuscita: ") + import.reason);
}

} // namespace

qint64 exportCsv(const QString &driveFolder, const QString &table, const QString &file)
{
    // Opening read-write creates the file and its tables when they are missing, so an export on a
    // new folder gives a header-only file and 0 rows.
    Connection connection;
    connection.open(accessConnectionString, driveFolder);
    const TableLayout *layout = suiteTable(table);
    // Only the suite's tables can be exported; the name is matched without regard to case, and the
    // query uses the layout's own spelling.
    if (!layout)
        throw DatabaseError(QStringLiteral("No table named %1.").arg(table));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // partway leaves any earlier file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure(out.errorString() + QStringLiteral(": ") + native(file));
    // A byte-order mark comes first, then the header in layout order; every line ends with CRLF.
    QString text = QStringLiteral("\uFEFF") + csvRecord(layout->columns) + QStringLiteral("\r\n");
    qint64 rows = 0;
    Recordset recordset;
    // The columns are selected by name in the layout's order, so each row's fields line up with
    // the header.
    for (recordset.open(QStringLiteral("SELECT ") + layout->columns.join(QStringLiteral(", "))
                            + QStringLiteral(" FROM ") + layout->name
                            + QStringLiteral(" ORDER BY ID"),
                        connection);
         !recordset.eof(); recordset.moveNext()) {
        QStringList fields;
        // text() gives an empty string for a field without a value, so such a field is written as
        // an empty field.
        for (const QString &column : layout->columns)
            fields << recordset.text(column);
        text += csvRecord(fields) + QStringLiteral("\r\n");
        ++rows;
    }
    // The whole file is built in memory and written once; a write error surfaces at commit.
    out.write(text.toUtf8());
    if (!out.commit())
        throw Failure(out.errorString() + QStringLiteral(": ") + native(file));
    return rows;
}

void backupDatabase(const QString &driveFolder, const QString &file)
{
    Connection connection;
    // Opened read-write, as for the export, so a missing database is created before it is copied.
    connection.open(accessConnectionString, driveFolder);
    connection.backupTo(file);
}

QString askFileToSave(QWidget *parent, const QString &caption, const QString &suggestedName,
                      const QString &filter)
{
    // A test's answer receives only the caption; the parent, suggested name and filter go to the
    // dialog alone.
    if (const auto &answer = saveFileAnswer())
        return answer(caption);
    // The dialog starts in the home folder with the suggested name already filled in.
    return QFileDialog::getSaveFileName(parent, caption,
                                        QDir::home().filePath(suggestedName), filter);
}

// Puts this answer in place and keeps the one it replaced, so nested answers are undone in reverse
// order.
SaveFileAnswer::SaveFileAnswer(std::function<QString(const QString &)> answer)
    : m_previous(std::exchange(saveFileAnswer(), std::move(answer)))
{}

SaveFileAnswer::~SaveFileAnswer()
{
    saveFileAnswer() = std::move(m_previous);
}

void addDataMenu(QListWidget *list, QLabel *status, const QString &driveFolder,
                 const RecordTable &records)
{
    // With this policy a right click shows the widget's own actions, which are the two added at
    // the end.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Parented to the list, so the action is deleted with it; the object name lets a test find it.
    auto *exportAction = new QAction(QStringLiteral("Esporta in CSV…"), list);
    exportAction->setObjectName(QStringLiteral("ExportCsv"));
    // [=] copies list, status, driveFolder and records into the slot, so the slot does not rely on
    // the caller's arguments; the inner [&] refers to these copies.
    QObject::connect(exportAction, &QAction::triggered, list, [=] {
        runOperation(status, [&] {
            const QString file = askFileToSave(list->window(), QStringLiteral("Esporta in CSV"),
                                               records.csvFileName,
                                               QStringLiteral("CSV (*.csv)"));
            // An empty name means that the user cancelled: nothing is written and the status is
            // left as it was.
            if (file.isEmpty())
                return;
            const qint64 rows = exportCsv(driveFolder, records.table, file);
            showStatus(status, exportedMessage(records, rows, file));
        });
    });
    auto *backupAction = new QAction(QStringLiteral("Copia di sicurezza…"), list);
    backupAction->setObjectName(QStringLiteral("Backup"));
    QObject::connect(backupAction, &QAction::triggered, list, [=] {
        runOperation(status, [&] {
            // The suggested name carries today's date: DB-copia- followed by yyyy-MM-dd and
            // .sqlite.
            const QString file = askFileToSave(
                list->window(), QStringLiteral("Copia di sicurezza"),
                QStringLiteral("DB-copia-")
                    + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                    + QStringLiteral(".sqlite"),
                QStringLiteral("Database SQLite (*.sqlite)"));
            if (file.isEmpty())
                return;
            backupDatabase(driveFolder, file);
            showStatus(status, backupMessage(file));
        });
    });
    list->addAction(exportAction);
    list->addAction(backupAction);
}

QList<CommandLineTask> dataTasks(const QString &driveFolder, const RecordTable &records)
{
    // Each task takes a FILE argument and returns runTask's exit code, 0 or 1; the lambdas copy
    // driveFolder and records, so the tasks can run after this call returns.
    return {
        {QStringLiteral("import-access"), QStringLiteral("FILE"),
         QStringLiteral("Importa le tabelle Gears e Lipo del file Access FILE in un database "
                        "vuoto."),
         [=](const QString &file) {
             return runTask([&] { return importFromCommandLine(driveFolder, file); });
         }},
        {QStringLiteral("export-csv"), QStringLiteral("FILE"),
         QStringLiteral("Esporta la tabella %1 nel file CSV FILE.").arg(records.table),
         [=](const QString &file) {
             return runTask([&] {
                 // The export runs first, and its row count then feeds the message.
                 return exportedMessage(records, exportCsv(driveFolder, records.table, file),
                                        file);
             });
         }},
        {QStringLiteral("backup"), QStringLiteral("FILE"),
         QStringLiteral("Salva una copia di sicurezza del database nel file FILE."),
         [=](const QString &file) {
             return runTask([&] {
                 backupDatabase(driveFolder, file);
                 return backupMessage(file);
             });
         }},
        {QStringLiteral("restore"), QStringLiteral("FILE"),
         QStringLiteral("Sostituisce il database con la copia FILE (chiudere prima Rodavo e "
                        "Celvane)."),
         [=](const QString &file) {
             return runTask([&]() -> QString {
                 const QString database = databaseFilePath(accessConnectionString, driveFolder);
                 // The source is made absolute before restoreDatabaseFile, which checks it and
                 // refuses while a program has the database open.
                 const QString kept = restoreDatabaseFile(QFileInfo(file).absoluteFilePath(),
                                                          database);
                 // The message names the kept file only when one was replaced; an empty name means
                 // there was no earlier database.
                 return QStringLiteral("Database ripristinato da ") + native(file)
                        + (kept.isEmpty() ? QString()
                                          : QStringLiteral("; il precedente è in ")
                                                + QDir::toNativeSeparators(kept));
             });
         }},
    };
}

} // namespace platform
