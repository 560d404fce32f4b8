#pragma once

#include "platform/exchange/accessfile.h"

#include <QString>
#include <QStringList>

namespace platform {

// When an import may fill the database.
enum class ImportRule {
    // Only a database that has never held a record: the automatic import at a program's first
    // start, which must never run twice, nor over records saved since.
    IntoUnusedDatabase,
    // A database whose tables are empty: the import that the user asks for.
    IntoEmptyTables,
};

// What an import did, for the user and for the report beside the database.
struct ImportSummary
{
    bool imported = false;   // false: the database already held records; nothing changed
    qint64 gears = 0;
    qint64 packs = 0;
    QString gearsTable;      // the Access table's name as found, or empty when missing
    QString packsTable;
    QStringList skippedColumns;   // "GEARS.Note": columns the suite does not keep
    QStringList missingColumns;   // "GEARS.QTY": columns the Access table lacks, left empty
    QStringList missingTables;    // "Lipo": tables the Access file lacks, imported empty
    QStringList otherTables;      // tables of the Access file that are not the suite's
    qint64 emptyRows = 0;         // rows with no value in the suite's columns, left out
    // Texts in a column of whole numbers ("Gears.QTY \"tre\" (ID 5)"), imported as they are:
    // a program that counts with them cannot, and the report names them.
    QStringList textsForNumbers;
};

// The tables of an Access file that an import reads: the suite's own.
bool isImportedTable(const QString &accessTable);
// Why an Access file with neither Gears nor Lipo is refused, naming the tables it holds (the
// first ten of many).
QString notTheTeamsDatabase(const QStringList &tables);

// Puts the Gears and Lipo rows of an Access file into the database file at databasePath
// (created with its tables when missing), or onto the team's server that server names,
// keeping each record's ID (the next IDs after the highest), in one transaction: all rows or
// none. Texts are stored as they are; a text in a whole-number column is stored as
// the column stores that text typed in a window. When the rule does not allow the import,
// nothing changes and the summary says so. A file with neither table is a Failure
// (notTheTeamsDatabase), before the database is touched. A failure of the database is a
// DatabaseError.
ImportSummary importAccessContents(const AccessContents &contents, const QString &databasePath,
                                   ImportRule rule, const QString &server = {});
// The same straight from the Access file at path: its rows are read twice, once to check that
// the whole file reads (a failure leaves the database untouched) and once into the database
// in batches, so that memory holds a batch of rows and the file's pages, never a table. A
// file that does not read is a Failure that says why.
ImportSummary importAccessFile(const QString &path, const QString &databasePath,
                               ImportRule rule, const QString &server = {});

// The plain-text report of an import from sourceName (as the user knows the file) found at
// sourcePath into databasePath.
QString importReport(const ImportSummary &summary, const QString &sourceName,
                     const QString &sourcePath, const QString &databasePath);

// The name of the report file, beside the database.
inline const QString importReportFileName = QStringLiteral("importazione-access.txt");

} // namespace platform
