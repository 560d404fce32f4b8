#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

class QListWidget;

namespace platform {
class WindowDatabase;
class PickComboBox;
} // namespace platform

namespace gear_inventory {

// Rodavo's two record lists, the picker and the list, as one list of gears: filled by a
// statement in its row layout and order, the gears below their minimum stock marked, and
// then followed row by row when another computer changes a few gears, so that a list of many
// thousands is never read whole for them.
class GearLists
{
public:
    // The two layouts of the rows: every field, or those of a list of one module and type.
    enum class Layout { FullList, Filtered };
    // How the lists are filled: the statement, the layout of the rows, what the list says
    // when the statement finds no gear (the filter that it applies; none for a list of every
    // gear), the column that orders the rows (then the ID), and the module and type that the
    // rows have, where the statement reads only those.
    struct Fill
    {
        QString query;
        Layout layout;
        QString emptyNote;
        QString sortColumn;
        std::optional<std::pair<QString, QString>> moduleAndType;
    };

    GearLists(platform::PickComboBox *picker, QListWidget *list);

    // The gears of one module and type, by tooth count.
    static Fill gearsOf(const QString &module, const QString &type, Layout layout);
    // Fills the emptied lists with fill's rows over the database's open connection.
    void fill(platform::WindowDatabase &database, const Fill &fill);
    // Puts the rows of the gears ids, as they are now, into the lists in their order and
    // filter, and takes out the rows of those gone or filtered out; false (nothing done) when
    // the lists do not hold a fill that can be followed row by row.
    bool follow(platform::WindowDatabase &database, const QSet<qint64> &ids);
    // Empties both lists and forgets their fill.
    void clear();
    // How the lists were last filled, if they were.
    const std::optional<Fill> &lastFill() const { return m_lastFill; }

private:
    platform::PickComboBox *m_picker;
    QListWidget *m_list;
    std::optional<Fill> m_lastFill;
    // The ID and the sort column's value of each row.
    QList<qint64> m_rowIds;
    QList<QVariant> m_rowKeys;
};

// The IDs of the gears below their minimum stock, over a new open of the database.
QSet<qint64> gearsToOrder(platform::WindowDatabase &database);

} // namespace gear_inventory
