#pragma once

#include "platform/commandline.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QWidget;

namespace platform {

// The records that a program keeps: their table and how the program calls them.
struct RecordTable
{
    QString table;         // "Gears"
    QString one;           // "ingranaggio"
    QString many;          // "ingranaggi"
    QString csvFileName;   // the name a file dialog suggests
};

inline const RecordTable gearRecords{QStringLiteral("Gears"), QStringLiteral("ingranaggio"),
                                     QStringLiteral("ingranaggi"),
                                     QStringLiteral("ingranaggi.csv")};
inline const RecordTable packRecords{QStringLiteral("Lipo"), QStringLiteral("pacco"),
                                     QStringLiteral("pacchi"), QStringLiteral("pacchi.csv")};

// Writes every row of the table, in ID order, as a CSV file that a spreadsheet opens as it is:
// UTF-8 with a byte-order mark, a header with the column names, RFC 4180 quoting, CRLF line
// ends; no value is an empty field. The file is replaced only once complete. Gives the number
// of rows written.
qint64 exportCsv(const QString &driveFolder, const QString &table, const QString &file);

// Writes a consistent copy of the shared database to file.
void backupDatabase(const QString &driveFolder, const QString &file);

// Asks where to save a file; an empty answer means that the user cancelled. The question is
// the system's file dialog unless a test has put an answer in its place.
QString askFileToSave(QWidget *parent, const QString &caption, const QString &suggestedName,
                      const QString &filter);

// Answers askFileToSave() in place of the dialog while it lives (a modal dialog would block a
// test).
class SaveFileAnswer
{
public:
    explicit SaveFileAnswer(std::function<QString(const QString &caption)> answer);
    ~SaveFileAnswer();
    SaveFileAnswer(const SaveFileAnswer &) = delete;
    SaveFileAnswer &operator=(const SaveFileAnswer &) = delete;

private:
    std::function<QString(const QString &)> m_previous;
};

// Gives the list a context menu (right click) with "Esporta in CSV…" (objectName
// "ExportCsv") and "Copia di sicurezza…" ("Backup"); each asks for a file, does its work and
// writes the result, or the failure, into the status label.
void addDataMenu(QListWidget *list, QLabel *status, const QString &driveFolder,
                 const RecordTable &records);

// The command-line tasks of a record-keeping program: --import-access, --export-csv, --backup
// and --restore, each on the database under driveFolder.
QList<CommandLineTask> dataTasks(const QString &driveFolder, const RecordTable &records);

} // namespace platform
