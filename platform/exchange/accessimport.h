#pragma once

#include "platform/exchange/accesstransfer.h"

#include <QString>

namespace platform {

// What a run of the import program gave.
struct AccessImport
{
    enum class Outcome { Imported, NotEmpty, Failed };
    Outcome outcome = Outcome::Failed;
    qint64 gears = 0;
    qint64 packs = 0;
    QString reason;        // why it failed
    QString reportProblem; // imported, but the report beside the database could not be written
};

// Imports the Access file into the database file through the import program
// (tkx-access-import), in a process of its own: a second wall behind the reader's own checks,
// so that whatever a damaged file does, the import fails after at most timeLimitMs (0: the
// limit for the file's size, importTimeLimitMs()) and the calling program goes on. A program
// that ends without its answer after its transaction committed gives what the database now
// holds. program: another import program (tests). server: the team's server to import onto
// instead of the file (its report still goes beside databaseFile).
AccessImport runAccessImport(const QString &accessFile, const QString &databaseFile,
                             ImportRule rule, const QString &sourceName, int timeLimitMs = 0,
                             QString program = {}, const QString &server = {});

// The time that the import of an Access file of fileSize bytes is given: the reader's work
// grows with the file's size only, so the limit does too, with room for a slow computer: half
// a minute, and a second more for each megabyte.
int importTimeLimitMs(qint64 fileSize);

// At a program's start: when the Access file of the connection string exists under
// driveFolder and the database has never held a record (or does not exist yet), imports the
// Access file and gives the message that says what came from where; otherwise gives nothing.
// A failed import leaves the database as it was (not created when it was missing), so that
// the next start tries again, and stops with a Failure that names the file and the reason.
QString importAtStart(const QString &driveFolder);

// "Importati 11 ingranaggi e 5 pacchi da C:\TKX\DB.mdb", and what kept the report from being
// written, where something did.
QString importedMessage(const AccessImport &import, const QString &sourceName);

} // namespace platform
