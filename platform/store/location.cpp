/*
 * Finds the file named by the dbq key of an ODBC-style connection string and gives it three ways:
 * as written, resolved under the folder standing for drive C:, or renamed from .mdb to .sqlite and
 * then resolved. All three start from dbqOf(), so each throws DatabaseError when the string names
 * no file.
 */
#include "platform/store/location.h"

#include "platform/store/connection.h"
#include "platform/store/drivepath.h"

namespace platform {

namespace {

// The value of the connection string's dbq key: the Windows path of its file.
QString dbqOf(const QString &connectionString)
{
    QString dbq;
    // Every pair is read, so a later dbq pair overrides an earlier one.
    for (const QString &pair : connectionString.split(QLatin1Char(';'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // A pair with no '=' or with nothing before it (equals is -1 or 0) is skipped.
        if (equals > 0 && pair.left(equals).trimmed().compare(QLatin1String("dbq"),
                                                              Qt::CaseInsensitive) == 0) {
            dbq = pair.mid(equals + 1).trimmed();
        }
    }
    if (dbq.isEmpty())
        throw DatabaseError(
            QStringLiteral("la stringa di connessione non nomina un file di database"));
    return dbq;
}
} // namespace

QString accessFileWindowsPath(const QString &connectionString)
{
    return dbqOf(connectionString);
}

QString accessFilePath(const QString &connectionString, const QString &driveFolder)
{
    return resolveWindowsPath(driveFolder, dbqOf(connectionString));
}

QString databaseFilePath(const QString &connectionString, const QString &driveFolder)
{
    QString dbq = dbqOf(connectionString);
    // The suffix is matched without regard to case: "C:\TKX\DB.MDB" becomes "C:\TKX\DB.sqlite",
    // while a name with another suffix is kept as it stands.
    if (dbq.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        dbq = dbq.chopped(4) + QLatin1String(".sqlite");
    return resolveWindowsPath(driveFolder, dbq);
}

} // namespace platform
