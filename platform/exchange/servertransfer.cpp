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
    qint64 pictures = 0;
    try {
        moved = copyRowsToServer(file, server);
        pictures = copyPictureFilesToServer(file, server, driveFolder);
    } catch (const Failure &failure) {
        server.close(); // the transaction goes with the connection
        throw Failure(failure.description() + QStringLiteral("; nulla è stato trasferito"));
    }
    // An answer lost on the way back is asked for again: the transfer's result is the truth.
    server.commitRecorded(key);
    // The pictures that came with the file or from this computer's folder; a move without
    // pictures is said as it always was.
    pictures += moved.value(4);
    const QString history = counted(moved.value(2), "voce", "voci") + QStringLiteral(" dello "
                                                                                      "storico");
    return QStringLiteral("Trasferiti %1, %2%3 sul database %4")
        .arg(counted(moved.value(0), "ingranaggio", "ingranaggi"),
             counted(moved.value(1), "pacco", "pacchi"),
             pictures == 0 ? QString(QStringLiteral(" e ") + history)
                           : QString(QStringLiteral(", ") + history + QStringLiteral(" e ")
                                     + counted(pictures, "grafico", "grafici")),
             server.place());
}

} // namespace platform
