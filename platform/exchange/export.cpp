#include "platform/exchange/export.h"

#include "platform/exchange/csv.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/files.h"
#include "platform/store/schema.h"

#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

QStringList qualified(const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << table + u'.' + column;
    return names;
}

// The header, then each row of the query as the texts of its fields.
QList<QStringList> records(const Connection &connection, const QString &query,
                           const QStringList &header)
{
    QList<QStringList> records{header};
    Recordset recordset;
    for (recordset.open(query, connection); !recordset.eof(); recordset.moveNext()) {
        QStringList fields;
        for (int i = 0; i < header.size(); ++i)
            fields << recordset.textAt(i);
        records << fields;
    }
    return records;
}

// The suite's database for a task that only reads it. The reading never makes it: a missing
// or empty file (what a failed copy leaves) is no database, and the task stops before it
// touches its own file, which an empty copy would otherwise replace.
Connection openDatabaseToRead(const QString &driveFolder)
{
    if (absentSuiteDatabase(driveFolder) != AbsentDatabase::None)
        throw DatabaseError(QStringLiteral("nessun database: ")
                            + shownPath(suiteDatabasePath(driveFolder)));
    return openSuiteDatabaseReadOnly(driveFolder);
}

} // namespace

void saveCsvFile(const QString &driveFolder, const QList<QStringList> &records,
                 const QString &file)
{
    refuseDatabaseFileAsTarget(file, suiteDatabasePath(driveFolder));
    refuseUnlessFileTarget(file);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure(whyNotWritten(file) + QStringLiteral(": ") + shownPath(file));
    QString text = QStringLiteral("\uFEFF");
    for (const QStringList &record : records)
        text += csvRecord(record) + QStringLiteral("\r\n");
    // A disk that fills up takes only a part of the text: every count is checked, and the file
    // replaces an earlier one only when all of it is on the disk.
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size() || !out.flush() || !out.commit()) {
        const QString reason = whyNotWritten(file);
        out.cancelWriting();
        throw Failure(reason + QStringLiteral(": ") + shownPath(file));
    }
}

qint64 exportCsv(const QString &driveFolder, const QString &table, const QString &file)
{
    const TableLayout *layout = suiteTable(table);
    if (!layout)
        throw DatabaseError(QStringLiteral("No table named %1.").arg(table));
    Connection connection = openDatabaseToRead(driveFolder);
    const QStringList columns = presentColumns(connection, *layout);
    const QList<QStringList> rows =
        columns.isEmpty() ? QList<QStringList>{layout->columns}
                          : records(connection,
                                    QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                        + QStringLiteral(" FROM ") + layout->name
                                        + QStringLiteral(" ORDER BY ID"),
                                    columns);
    connection.close();
    saveCsvFile(driveFolder, rows, file);
    return rows.size() - 1;
}

qint64 exportPackHistory(const QString &driveFolder, const QString &file)
{
    const TableLayout &log = *suiteTable(QStringLiteral("LipoLog"));
    const QStringList packColumns{QStringLiteral("P"), QStringLiteral("M")};
    Connection connection = openDatabaseToRead(driveFolder);
    const QStringList logColumns = presentColumns(connection, log);
    // A file from before the history was kept has none to export.
    const QList<QStringList> rows =
        logColumns.isEmpty()
            ? QList<QStringList>{log.columns + packColumns}
            : records(connection,
                      QStringLiteral("SELECT ")
                          + (qualified(log.name, logColumns)
                             + qualified(QStringLiteral("Lipo"), packColumns))
                                .join(QStringLiteral(", "))
                          + QStringLiteral(" FROM LipoLog LEFT JOIN Lipo ON Lipo.ID = LipoLog.Lipo "
                                           "ORDER BY LipoLog.Lipo, LipoLog.Data, LipoLog.ID"),
                      logColumns + packColumns);
    connection.close();
    saveCsvFile(driveFolder, rows, file);
    return rows.size() - 1;
}

void backupDatabase(const QString &driveFolder, const QString &file)
{
    // The local file is never a backup's target, even while the database is on the server.
    refuseDatabaseFileAsTarget(file, suiteDatabasePath(driveFolder));
    refuseUnlessFileTarget(file);
    Connection connection = openDatabaseToRead(driveFolder);
    connection.backupTo(file);
}

QString exportRecords(const QString &driveFolder, const RecordTable &records,
                      const QString &file)
{
    const qint64 rows = exportCsv(driveFolder, records.table, file);
    return QStringLiteral("Esportati ") + QString::number(rows) + u' '
           + (rows == 1 ? records.one : records.many) + QStringLiteral(" in ")
           + shownPath(file);
}

QString exportHistoryRecords(const QString &driveFolder, const QString &file)
{
    const qint64 rows = exportPackHistory(driveFolder, file);
    return QStringLiteral("Esportate ") + QString::number(rows)
           + (rows == 1 ? QStringLiteral(" voce") : QStringLiteral(" voci"))
           + QStringLiteral(" dello storico dei pacchi in ") + shownPath(file);
}

QString saveBackup(const QString &driveFolder, const QString &file)
{
    backupDatabase(driveFolder, file);
    return QStringLiteral("Copia di sicurezza salvata in ") + shownPath(file);
}

} // namespace platform
