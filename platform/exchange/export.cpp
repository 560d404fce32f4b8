#include "platform/exchange/export.h"

#include "platform/exchange/csv.h"
#include "platform/store/connection.h"
#include "platform/store/location.h"
#include "platform/store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

qint64 exportCsv(const QString &driveFolder, const QString &table, const QString &file)
{
    Connection connection;
    connection.open(accessConnectionString, driveFolder);
    const TableLayout *layout = suiteTable(table);
    if (!layout)
        throw DatabaseError(QStringLiteral("No table named %1.").arg(table));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure(out.errorString() + QStringLiteral(": ") + nativePath(file));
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
    out.write(text.toUtf8());
    if (!out.commit())
        throw Failure(out.errorString() + QStringLiteral(": ") + nativePath(file));
    return rows;
}

void backupDatabase(const QString &driveFolder, const QString &file)
{
    Connection connection;
    connection.open(accessConnectionString, driveFolder);
    connection.backupTo(file);
}

QString exportRecords(const QString &driveFolder, const RecordTable &records,
                      const QString &file)
{
    const qint64 rows = exportCsv(driveFolder, records.table, file);
    return QStringLiteral("Esportati ") + QString::number(rows) + u' '
           + (rows == 1 ? records.one : records.many) + QStringLiteral(" in ")
           + nativePath(file);
}

QString saveBackup(const QString &driveFolder, const QString &file)
{
    backupDatabase(driveFolder, file);
    return QStringLiteral("Copia di sicurezza salvata in ") + nativePath(file);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace platform
