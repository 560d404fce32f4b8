#include "platform/exchange/export.h"

#include "platform/exchange/csv.h"
#include "platform/store/connection.h"
#include "platform/store/files.h"
#include "platform/store/location.h"
#include "platform/store/schema.h"

#include <QSaveFile>

namespace platform {

qint64 exportCsv(const QString &driveFolder, const QString &table, const QString &file)
{
    Connection connection;
    connection.open(accessConnectionString, driveFolder);
    const TableLayout *layout = suiteTable(table);
    if (!layout)
        throw DatabaseError(QStringLiteral("No table named %1.").arg(table));
    refuseDatabaseFileAsTarget(file, databaseFilePath(accessConnectionString, driveFolder));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure(whyNotWritten(file) + QStringLiteral(": ") + shownPath(file));
    QString text = QStringLiteral("\uFEFF") + csvRecord(layout->columns) + QStringLiteral("\r\n");
    qint64 rows = 0;
    Recordset recordset;
    for (recordset.open(QStringLiteral("SELECT ") + layout->columns.join(QStringLiteral(", "))
                            + QStringLiteral(" FROM ") + layout->name
                            + QStringLiteral(" ORDER BY ID"),
                        connection);
         !recordset.eof(); recordset.moveNext()) {
        QStringList fields;
        for (const QString &column : layout->columns)
            fields << recordset.text(column);
        text += csvRecord(fields) + QStringLiteral("\r\n");
        ++rows;
    }
    // A disk that fills up takes only a part of the text: every count is checked, and the file
    // replaces an earlier one only when all of it is on the disk.
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size() || !out.flush() || !out.commit()) {
        const QString reason = whyNotWritten(file);
        out.cancelWriting();
        throw Failure(reason + QStringLiteral(": ") + shownPath(file));
    }
    return rows;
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

QString saveBackup(const QString &driveFolder, const QString &file)
{
    backupDatabase(driveFolder, file);
    return QStringLiteral("Copia di sicurezza salvata in ") + shownPath(file);
}

} // namespace platform
