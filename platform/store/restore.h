#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What a restore did: where the replaced database is kept (empty when there was none), and
// what the restored file held besides the suite's tables and columns, which a restore never
// brings in ("trigger Pulisci", "vista Elenco", "tabella Note", "colonna Gears.Nota").
struct RestoreOutcome
{
    QString kept;
    QStringList leftOut;
};

// Replaces the database file at databasePath (or the file it links to) by the rows of the
// database file source: source must pass its integrity check and hold the Gears and Lipo
// tables, in today's layout or an older one. The new file is built with the suite's own
// layout and the rows of those tables copied into it, IDs kept, in one transaction; it then
// takes the database's place in one step. The replaced file (also a damaged one) is kept
// beside it under a name of its own, never an existing one. Refused while a program has the
// database open, and when source is the database itself.
RestoreOutcome restoreDatabaseFile(const QString &source, const QString &databasePath);

// Replaces every row of the suite's tables on the team's server that connectionString names
// by the rows of the database file source (checked as above), IDs kept and the next IDs after
// the highest, in one transaction. The rows that it replaces are kept first as a backup file
// in keptFolder. Refused while another program is connected to that database.
RestoreOutcome restoreServerDatabase(const QString &source, const QString &connectionString,
                                     const QString &keptFolder);

// Restores the database that this computer uses (suiteServer()) from the file source: the
// local file as restoreDatabaseFile() does, or the team's server as restoreServerDatabase()
// does, the rows that it replaces kept beside the local file.
RestoreOutcome restoreSuiteDatabase(const QString &driveFolder, const QString &source);

} // namespace platform
