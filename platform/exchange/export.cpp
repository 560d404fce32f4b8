#include "platform/exchange/export.h"

#include "platform/exchange/csv.h"
#include "platform/store/connection.h"
#include "platform/store/files.h"
#include "platform/store/location.h"
#include "platform/store/schema.h"

#include <QSaveFile>

namespace platform {

namespace {

// Writes the rows of a query as CSV: the header, then each row's fields as text.
qint64 writeCsv(const QString &driveFolder, const QString &query, const QStringList &columns,
                const QString &file)
{
    Connection connection;
    connection.open(accessConnectionString, driveFolder);
    QList<QStringList> records{columns};
    Recordset recordset;
    for (recordset.open(query, connection); !recordset.eof(); recordset.moveNext()) {
        QStringList fields;
        for (int i = 0; i < columns.size(); ++i)
            fields << recordset.textAt(i);
        records << fields;
    }
    recordset.close();
    connection.close();
    saveCsvFile(driveFolder, records, file);
    return records.size() - 1;
}

} // namespace

void saveCsvFile(const QString &driveFolder, const QList<QStringList> &records,
                 const QString &file)
{
    refuseDatabaseFileAsTarget(file, databaseFilePath(accessConnectionString, driveFolder));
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
    return writeCsv(driveFolder,
                    QStringLiteral("SELECT ") + layout->columns.join(QStringLiteral(", "))
                        + QStringLiteral(" FROM ") + layout->name + QStringLiteral(" ORDER BY ID"),
                    layout->columns, file);
}

qint64 exportPackHistory(const QString &driveFolder, const QString &file)
{
    QStringList columns = suiteTable(QStringLiteral("LipoLog"))->columns;
    QStringList selected;
    for (const QString &column : columns)
        selected << QStringLiteral("LipoLog.") + column;
    columns << QStringLiteral("P") << QStringLiteral("M");
    selected << QStringLiteral("Lipo.P") << QStringLiteral("Lipo.M");
    return writeCsv(driveFolder,
                    QStringLiteral("SELECT ") + selected.join(QStringLiteral(", "))
                        + QStringLiteral(" FROM LipoLog LEFT JOIN Lipo ON Lipo.ID = LipoLog.Lipo "
                                         "ORDER BY LipoLog.Lipo, LipoLog.Data, LipoLog.ID"),
                    columns, file);
}

void backupDatabase(const QString &driveFolder, const QString &file)
{
    const QString database = databaseFilePath(accessConnectionString, driveFolder);
    refuseDatabaseFileAsTarget(file, database);
    Connection connection;
    connection.openPath(database);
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
