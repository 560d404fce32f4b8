#include "platform/exchange/servertransfer.h"

#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/schema.h"
#include "platform/store/serverconnection.h"

namespace platform {

namespace {

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

} // namespace

QString transferToServer(const QString &driveFolder, const QString &connectionString)
{
    // Always the local file, whatever this computer is set to use.
    Connection file;
    file.openPathReadOnly(suiteDatabasePath(driveFolder));
    ServerConnection server;
    server.open(connectionString);
    // No other program writes the tables while they fill; one that has written first is seen.
    beginWithSuiteTablesLocked(server, QStringLiteral("EXCLUSIVE"));
    QStringList counts;
    for (const TableLayout &table : suiteTables())
        counts << QStringLiteral("(SELECT COUNT(*) FROM ") + table.name + u')';
    if (server.rows(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")))
            .value(0).value(0).value_or(QString()) != QLatin1String("0")) {
        server.execute(QStringLiteral("ROLLBACK"));
        throw Failure(QStringLiteral("il database %1 contiene già dei record: nulla è stato "
                                     "trasferito").arg(server.place()));
    }

    const QString key = newOperationKey();
    server.recordOperation(key);
    QList<qint64> moved;
    try {
        moved = copyRowsToServer(file, server);
    } catch (const Failure &failure) {
        server.close(); // the transaction goes with the connection
        throw Failure(failure.description() + QStringLiteral("; nulla è stato trasferito"));
    }
    // An answer lost on the way back is asked for again: the transfer's result is the truth.
    server.commitRecorded(key);
    return QStringLiteral("Trasferiti %1, %2 e %3 dello storico sul database %4")
        .arg(counted(moved.value(0), "ingranaggio", "ingranaggi"),
             counted(moved.value(1), "pacco", "pacchi"), counted(moved.value(2), "voce", "voci"),
             server.place());
}

} // namespace platform
