#include "platform/exchange/servertransfer.h"

#include "platform/store/database.h"
#include "platform/store/drivepath.h"
#include "platform/store/pictures.h"
#include "platform/store/recordset.h"
#include "platform/store/schema.h"
#include "platform/store/serverconnection.h"

namespace platform {

namespace {

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

// Puts the pictures of this computer's folder that the file's packs name into the server's
// table of pictures, in place of a different copy that came with the file; how many. A name
// that is no file of the folder, or not a path under it, is passed over: the pack keeps its
// name, and the window says what it cannot show.
qint64 copyPictureFiles(const Connection &file, ServerConnection &server,
                        const QString &driveFolder)
{
    if (!file.columnsOf(QStringLiteral("Lipo")).contains(QStringLiteral("F"), Qt::CaseInsensitive))
        return 0;
    QStringList names;
    Recordset packs;
    for (packs.open(QStringLiteral("SELECT DISTINCT F FROM Lipo WHERE F IS NOT NULL"), file);
         !packs.eof(); packs.moveNext()) {
        names << packs.textAt(0);
    }
    qint64 copied = 0;
    for (const QString &name : std::as_const(names)) {
        const QString fileName = name + pictureExtension;
        QString localPath;
        try {
            localPath = resolveWindowsPath(driveFolder, picturesFolder + fileName);
        } catch (const Failure &) {
            continue;
        }
        QString reason;
        const std::optional<QByteArray> bytes = readPictureFile(localPath, &reason);
        if (!bytes)
            continue;
        const QString encoded = QString::fromLatin1(bytes->toBase64());
        const ServerRows same = server.query(QStringLiteral("SELECT 1 FROM Grafici WHERE "
                                                            "lower(Nome) = lower($1) AND "
                                                            "Immagine = $2"),
                                             {fileName, encoded});
        if (!same.rows.isEmpty())
            continue;
        server.execute(QStringLiteral("DELETE FROM Grafici WHERE lower(Nome) = lower($1)"),
                       {fileName});
        server.execute(QStringLiteral("INSERT INTO Grafici (Nome, Immagine) VALUES ($1, $2)"),
                       {fileName, encoded});
        ++copied;
    }
    return copied;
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
        pictures = copyPictureFiles(file, server, driveFolder);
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
