#include "platform/exchange/servertransfer.h"

#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/schema.h"
#include "platform/store/serverconnection.h"

namespace platform {

namespace {

// The rows of a table of the file, in ID order, as the columns of today's layout that it has
// (a file of an older layout lacks some; a file from before the packs' history has no
// LipoLog).
QList<QVariantList> rowsOf(const Connection &file, const TableLayout &table,
                           const QStringList &columns)
{
    QList<QVariantList> rows;
    if (columns.isEmpty())
        return rows;
    Recordset recordset;
    for (recordset.open(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                            + QStringLiteral(" FROM ") + table.name
                            + QStringLiteral(" ORDER BY ID"),
                        file);
         !recordset.eof(); recordset.moveNext()) {
        QVariantList values;
        for (int column = 0; column < columns.size(); ++column)
            values << recordset.valueAt(column);
        rows << values;
    }
    return rows;
}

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
    server.execute(QStringLiteral("BEGIN"));
    // No other program writes the tables while they fill; one that has written first is seen.
    QStringList names;
    for (const TableLayout &table : suiteTables())
        names << table.name;
    server.execute(QStringLiteral("LOCK TABLE ") + names.join(QStringLiteral(", "))
                   + QStringLiteral(" IN EXCLUSIVE MODE"));
    QStringList counts;
    for (const QString &name : names)
        counts << QStringLiteral("(SELECT COUNT(*) FROM ") + name + u')';
    if (server.rows(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")))
            .value(0).value(0).value_or(QString()) != QLatin1String("0")) {
        server.execute(QStringLiteral("ROLLBACK"));
        throw Failure(QStringLiteral("il database %1 contiene già dei record: nulla è stato "
                                     "trasferito").arg(server.place()));
    }

    QList<qint64> moved;
    for (const TableLayout &table : suiteTables()) {
        const QStringList columns = presentColumns(file, table);
        const QList<QVariantList> rows = rowsOf(file, table, columns);
        QStringList parameters;
        for (qsizetype i = 1; i <= columns.size(); ++i)
            parameters << u'$' + QString::number(i);
        const QString insert = QStringLiteral("INSERT INTO ") + table.name + QStringLiteral(" (")
                               + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                               + parameters.join(QStringLiteral(", ")) + u')';
        for (const QVariantList &row : rows) {
            try {
                server.execute(insert, row);
            } catch (const Failure &failure) {
                server.close(); // the transaction goes with the connection
                throw Failure(QStringLiteral("il record %1 di %2 non è stato accettato: %3; "
                                             "nulla è stato trasferito")
                                  .arg(row.value(0).toString(), table.name,
                                       failure.description()));
            }
        }
        // The next ID that the server gives follows the highest one brought.
        if (!rows.isEmpty()) {
            server.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                          "(SELECT MAX(ID) FROM %1))")
                               .arg(table.name.toLower()));
        }
        moved << rows.size();
    }
    server.execute(QStringLiteral("COMMIT"));
    return QStringLiteral("Trasferiti %1, %2 e %3 dello storico sul database %4")
        .arg(counted(moved.value(0), "ingranaggio", "ingranaggi"),
             counted(moved.value(1), "pacco", "pacchi"), counted(moved.value(2), "voce", "voci"),
             server.place());
}

} // namespace platform
