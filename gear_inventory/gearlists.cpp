/*
 * Fills the picker and the list together from one statement and keeps, beside their rows, each
 * row's gear ID and sort value, so that later changes can be applied row by row. fill remembers
 * the Fill it used. follow needs that Fill and rows that still match in number; it reads only the
 * changed IDs, drops their old rows and inserts the current ones where the statement's order puts
 * them. clear undoes a fill. gearsToOrder supplies the marks when a fill's statement does not read
 * the Min column.
 */
#include "gear_inventory/gearlists.h"

#include "gear_inventory/model/gears.h"
#include "gear_inventory/model/toorder.h"
#include "platform/store/windowdatabase.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"

#include <QHash>
#include <QListWidget>

namespace gear_inventory {

GearLists::GearLists(platform::PickComboBox *picker, QListWidget *list)
    : m_picker(picker), m_list(list)
{}

GearLists::Fill GearLists::gearsOf(const QString &module, const QString &type, Layout layout)
{
    // Rows are ordered by the D column, and the module and type are kept so that follow can leave
    // out gears that no longer match them.
    return {statements::gearsOf(module, type), layout, messages::emptyFilteredList(type, module),
            QStringLiteral("D"), std::pair{module, type}};
}

void GearLists::fill(platform::WindowDatabase &database, const Fill &fill)
{
    // The Fill is remembered first, so follow and lastFill can use it once the rows are in.
    m_lastFill = fill;
    m_rowIds.clear();
    m_rowKeys.clear();
    const Layout layout = fill.layout;
    platform::setEmptyListNote(m_list, fill.emptyNote);
    platform::RecordLists lists(m_picker, m_list);
    // A statement that reads every column brings each gear's minimum with it; the others
    // leave the marks to a statement of their own. The place of Min: -1 when it is not read.
    std::optional<int> minimumColumn;
    int sortColumn = -1;
    database.forEachRow(fill.query, [&](const platform::Recordset &row) {
        // The places of Min and of the sort column are looked up once, on the first row, and
        // reused for every later row.
        if (!minimumColumn) {
            minimumColumn = row.fieldIndex(QStringLiteral("Min"));
            sortColumn = row.fieldIndex(fill.sortColumn);
        }
        const GearRow gear = currentGear(row);
        m_rowIds << gear.id.toLongLong();
        // Without a sort column every key is a null QVariant, so follow orders such rows by ID
        // alone.
        m_rowKeys << (sortColumn >= 0 ? row.valueAt(sortColumn) : QVariant());
        const bool toOrder = *minimumColumn >= 0 && !row.isNullAt(*minimumColumn)
                             && piecesToOrder(gear.qty, row.textAt(*minimumColumn));
        if (layout == Layout::FullList)
            lists.append(fullPickerItem(gear), fullListItem(gear), toOrder);
        else
            lists.append(filteredPickerItem(gear), filteredListItem(gear), toOrder);
    });
    // When the statement returns no rows, minimumColumn stays empty, the comparison is false and
    // no second statement is run.
    if (minimumColumn == -1) {
        // Should this statement fail, the rows gathered are still listed, unmarked.
        const QSet<qint64> toOrder = gearsToOrder(database);
        // m_rowIds was filled in the order of the appended rows, so each index is also the row to
        // mark.
        for (qsizetype row = 0; row < m_rowIds.size(); ++row) {
            if (toOrder.contains(m_rowIds.at(row)))
                lists.mark(int(row));
        }
    }
    lists.flush();
}

bool GearLists::follow(platform::WindowDatabase &database, const QSet<qint64> &ids)
{
    // Returns false when there is no fill, or when the picker, the list and the kept IDs no longer
    // have the same count.
    if (!m_lastFill || m_rowIds.size() != m_list->count() || m_picker->count() != m_list->count())
        return false;
    struct Now
    {
        GearRow gear;
        QVariant key;
        bool toOrder = false;
    };
    QHash<qint64, Now> now;
    database.openNew();
    database.forEachRow(statements::gearsWithIds(ids.values()),
                        [&](const platform::Recordset &row) {
                            const GearRow gear = currentGear(row);
                            const int minimum = row.fieldIndex(QStringLiteral("Min"));
                            // A gear that the read does not return is missing from now, so its old
                            // row is only taken out.
                            now.insert(gear.id.toLongLong(),
                                       {gear, row.value(m_lastFill->sortColumn),
                                        !row.isNullAt(minimum)
                                            && piecesToOrder(gear.qty, row.textAt(minimum))
                                                   .has_value()});
                        });
    const auto &filter = m_lastFill->moduleAndType;
    for (const qint64 id : ids) {
        // The old row comes out first whether or not the gear still belongs, so a changed gear is
        // never listed twice.
        if (const qsizetype at = m_rowIds.indexOf(id); at >= 0) {
            platform::removeRecordRow(m_picker, m_list, int(at));
            m_rowIds.removeAt(at);
            m_rowKeys.removeAt(at);
        }
        const auto found = now.constFind(id);
        // Skips gears that are gone and, for fills of one module and type, gears whose module or
        // type now differ.
        if (found == now.cend()
            || (filter && (found->gear.m != filter->first || found->gear.t != filter->second)))
            continue;
        // The place of the row in the statement's order: its sort value, then its ID.
        qsizetype low = 0;
        qsizetype high = m_rowIds.size();
        // A lower-bound search by key, then ID: with keys 10, 12, 12, 20 and IDs 3, 5, 9, 4, a
        // gear of key 12 and ID 7 goes in at index 2, between IDs 5 and 9.
        while (low < high) {
            const qsizetype middle = (low + high) / 2;
            const int order = platform::compareInStoredOrder(m_rowKeys.at(middle), found->key);
            if (order < 0 || (order == 0 && m_rowIds.at(middle) < id))
                low = middle + 1;
            else
                high = middle;
        }
        const bool full = m_lastFill->layout == Layout::FullList;
        platform::insertRecordRow(m_picker, m_list, int(low),
                                  full ? fullPickerItem(found->gear)
                                       : filteredPickerItem(found->gear),
                                  full ? fullListItem(found->gear) : filteredListItem(found->gear),
                                  found->toOrder);
        m_rowIds.insert(low, id);
        m_rowKeys.insert(low, found->key);
    }
    return true;
}

void GearLists::clear()
{
    // Once the fill is forgotten, follow answers false until the next fill.
    m_picker->clear();
    m_list->clear();
    platform::setEmptyListNote(m_list, QString());
    m_lastFill.reset();
    m_rowIds.clear();
    m_rowKeys.clear();
}

QSet<qint64> gearsToOrder(platform::WindowDatabase &database)
{
    QSet<qint64> toOrder;
    database.openNew();
    database.forEachRow(statements::mayNeedOrdering, [&](const platform::Recordset &gear) {
        // A row counts when its second column is 1, or when piecesToOrder answers for its third
        // and fourth columns; the first column is its ID.
        if (gear.valueAt(1).toLongLong() == 1 || piecesToOrder(gear.textAt(2), gear.textAt(3)))
            toOrder.insert(gear.valueAt(0).toLongLong());
    });
    return toOrder;
}

} // namespace gear_inventory
