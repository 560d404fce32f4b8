#pragma once

#include "platform/store/connection.h"
#include "platform/store/recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A record as a window last read it: the id and the values of the columns the window shows
// (no value as nullopt), so that its SAVE writes only over what the user saw.
struct SeenRecord
{
    qint64 id = 0;
    QList<std::optional<QString>> values;
};

// The values of the given columns of the recordset's current row, as SeenRecord keeps them.
QList<std::optional<QString>> seenValues(const Recordset &row, const QStringList &columns);

// How a guarded update ended: written; refused because another program changed the record
// since it was seen (now then holds the record as it is); or the record is gone.
enum class GuardedUpdate { Written, Changed, Gone };

// Runs update (one statement that changes the record seen.id of table, in the given columns)
// only while the record still holds the values seen: one transaction holds the record while
// it is compared and written (the file's write lock; on the server a lock on the row), so
// that no other program's change can come in between and be lost.
GuardedUpdate updateIfUnchanged(Connection &connection, const QString &table,
                                const QStringList &columns, const SeenRecord &seen,
                                const QString &update, SeenRecord *now);

// The update of record id of a window: guarded by seen when seen is that record as the window
// read it (updateIfUnchanged), else run as it stands, Gone when it changed no row.
GuardedUpdate updateRecord(Connection &connection, const QString &table,
                           const QStringList &columns, const std::optional<SeenRecord> &seen,
                           qint64 id, const QString &update, SeenRecord *now);

// A window's insert of a new record, which a repeat never makes twice: while the outcome of
// a run is not known (the server's answer to its commit was lost), a repeat of the same
// insert runs under the same key (Connection::insertOnce()), and writes nothing when the
// first run arrived after all. Another insert, or one whose outcome is known, gets a new key.
class RepeatableInsert
{
public:
    // Runs the insert sql with each of rows bound (one row of no values for a statement
    // without parameters): true when it wrote the record now, false when an earlier run of the
    // same insert had.
    bool run(Connection &connection, const QString &sql,
             const QList<QVariantList> &rows = {QVariantList()});

private:
    QString m_key;
    QString m_sql;
    QList<QVariantList> m_rows;
};

} // namespace platform
