#include "platform/store/recordguard.h"

#include "platform/store/engine_p.h"

namespace platform {

QList<std::optional<QString>> seenValues(const Recordset &row, const QStringList &columns)
{
    QList<std::optional<QString>> values;
    for (const QString &column : columns) {
        if (row.isNull(column))
            values << std::nullopt;
        else
            values << row.text(column);
    }
    return values;
}

GuardedUpdate updateIfUnchanged(Connection &connection, const QString &table,
                                const QStringList &columns, const SeenRecord &seen,
                                const QString &update, SeenRecord *now)
{
    // SQLite's immediate transaction takes the file's write lock at once; on the server the
    // row is locked before it is read, so that a change of another computer either came
    // before the reading or waits for this transaction to end.
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const QString id = QString::number(seen.id);
        // On the server the write carries a key, so that a commit whose answer is lost is
        // found out rather than reported as a broken connection.
        ServerConnection *server = engine::serverOf(connection);
        const QString key = newOperationKey();
        if (server) {
            server->recordOperation(key);
            server->execute(
                QStringLiteral("SELECT 1 FROM %1 WHERE ID = $1 FOR UPDATE").arg(table), {seen.id});
        }
        Recordset row;
        row.open(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3")
                     .arg(columns.join(QLatin1String(", ")), table, id),
                 connection);
        GuardedUpdate outcome = GuardedUpdate::Gone;
        if (!row.eof()) {
            const SeenRecord current{seen.id, seenValues(row, columns)};
            row.close();
            if (current.values == seen.values) {
                connection.execute(update);
                outcome = GuardedUpdate::Written;
            } else {
                outcome = GuardedUpdate::Changed;
                if (now)
                    *now = current;
            }
        }
        row.close();
        if (outcome == GuardedUpdate::Written && server) {
            // The observer sees the same commit as on the file.
            engine::observe(QStringLiteral("COMMIT"));
            server->commitRecorded(key);
        } else {
            connection.execute(outcome == GuardedUpdate::Written ? QStringLiteral("COMMIT")
                                                                 : QStringLiteral("ROLLBACK"));
        }
        return outcome;
    } catch (...) {
        // A lost connection has ended its transaction already; the failure that stopped the
        // update is the one to report.
        try {
            connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const Failure &) {
        }
        throw;
    }
}

GuardedUpdate updateRecord(Connection &connection, const QString &table,
                           const QStringList &columns, const std::optional<SeenRecord> &seen,
                           qint64 id, const QString &update, SeenRecord *now)
{
    if (seen && seen->id == id)
        return updateIfUnchanged(connection, table, columns, *seen, update, now);
    return connection.execute(update) > 0 ? GuardedUpdate::Written : GuardedUpdate::Gone;
}

bool RepeatableInsert::run(Connection &connection, const QString &sql,
                           const QList<QVariantList> &rows)
{
    if (m_key.isEmpty() || sql != m_sql || rows != m_rows) {
        m_key = newOperationKey();
        m_sql = sql;
        m_rows = rows;
    }
    // The key stays while the outcome is in doubt: any failure leaves it, as a failure
    // known to have written nothing lets the repeat write under it all the same.
    const bool written = connection.insertOnce(m_key, sql, rows);
    m_key.clear();
    return written;
}

} // namespace platform
