#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The most record IDs that one change notice of the team's server names; a statement that
// changes more names its table alone.
constexpr int changeNoticeIds = 100;

// What other programs changed in the suite's tables since a window last looked, by table
// (its name in lower case): the IDs of the records that changed (added, changed or deleted),
// or none when any record of the table may have changed (many at once, a TRUNCATE, a notice
// of an older version, or notices that may have been lost).
class ChangedRecords
{
public:
    // Adds a notice of table: the IDs that it names, or none for the whole table. A table
    // that grows past changeNoticeIds IDs counts as changed whole.
    void add(const QString &table, const std::optional<QList<qint64>> &ids)
    {
        auto found = m_tables.find(table);
        if (found == m_tables.end()) {
            found = m_tables.insert(table, QSet<qint64>());
        } else if (!found.value()) {
            return;
        }
        if (!ids) {
            found.value().reset();
            return;
        }
        for (const qint64 id : *ids)
            found.value()->insert(id);
        if (found.value()->size() > changeNoticeIds)
            found.value().reset();
    }
    // Every one of tables changed whole.
    static ChangedRecords whole(const QStringList &tables)
    {
        ChangedRecords changes;
        for (const QString &table : tables)
            changes.add(table, std::nullopt);
        return changes;
    }

    bool isEmpty() const { return m_tables.isEmpty(); }
    bool contains(const QString &table) const { return m_tables.contains(table); }
    QStringList tables() const { return m_tables.keys(); }
    // The IDs of table's changed records; none when it changed whole (or not at all).
    std::optional<QSet<qint64>> records(const QString &table) const
    {
        return m_tables.value(table, std::nullopt);
    }
    // Only the changes of tables.
    ChangedRecords of(const QStringList &tables) const
    {
        ChangedRecords kept;
        for (const QString &table : tables) {
            if (m_tables.contains(table))
                kept.m_tables.insert(table, m_tables.value(table));
        }
        return kept;
    }

private:
    QMap<QString, std::optional<QSet<qint64>>> m_tables;
};

} // namespace platform
