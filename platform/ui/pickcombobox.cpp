#include "platform/ui/pickcombobox.h"

#include "platform/ui/fields.h"
#include "platform/ui/rowdelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScopedValueRollback>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

bool textLess(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

// The edit part of a PickComboBox. Qt treats Return and the loss of focus in an editable
// combo box as a choice of the item whose text stands there; this tells the box that
// whatever it raises meanwhile is not a pick.
class PickLineEdit : public QLineEdit
{
public:
    explicit PickLineEdit(PickComboBox *combo) : QLineEdit(combo), m_combo(combo) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QScopedValueRollback guard(m_combo->m_notAPick, true);
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QScopedValueRollback guard(m_combo->m_notAPick, true);
        QLineEdit::focusOutEvent(event);
    }

private:
    PickComboBox *m_combo;
};

PickComboBox::PickComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new PickLineEdit(this));
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    if (auto *listView = qobject_cast<QListView *>(view()))
        listView->setUniformItemSizes(true);
    // The drop-down list is made as wide as its widest item when it opens; nothing is elided,
    // and rows with tabs are laid out as the record lists lay them out.
    view()->setTextElideMode(Qt::ElideNone);
    view()->setItemDelegate(new RowDelegate(
        view(), [this](const QModelIndex &index) { return isRowMarked(index.row()); }));
    const auto forgetMarks = [this] {
        if (!m_movingMarks)
            m_markedRows.clear();
    };
    connect(model(), &QAbstractItemModel::modelReset, this, forgetMarks);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, forgetMarks);
    // Rows added at the end leave the marked rows where they are; any other change moves them.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) {
                if (last + 1 < count() && !m_movingMarks)
                    m_markedRows.clear();
            });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_notAPick)
            return;
        // Choosing the current item again leaves an edited text as it was in Qt; a pick must
        // stand for the item chosen, so its text is written back.
        if (index >= 0 && currentText() != itemText(index))
            setEditText(itemText(index));
        selectAllFromStart(lineEdit());
        emit picked();
    });
}

void PickComboBox::setText(const QString &text)
{
    setEditText(text);
    lineEdit()->setCursorPosition(0);
}

void PickComboBox::showPopup()
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    if (const int widest = widestText(view(), texts); widest >= 0) {
        const int itemWidth = view()->sizeHintForIndex(model()->index(widest, 0)).width();
        const int frame = 2 * view()->frameWidth();
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
        view()->setMinimumWidth(itemWidth + frame + scrollBar);
    }
    QComboBox::showPopup();
}

void PickComboBox::setRowMarked(int row, bool marked)
{
    if (marked)
        m_markedRows.insert(row);
    else
        m_markedRows.remove(row);
}

void PickComboBox::appendItem(const QString &item)
{
    appendItems(QStringList{item});
}

void PickComboBox::appendItems(const QStringList &items)
{
    if (items.isEmpty())
        return;
    const QString text = currentText();
    const int index = currentIndex();
    if (!m_sorted) {
        addItems(items);
    } else if (items.size() == 1) {
        // Equal texts go after the ones already there.
        int low = 0;
        int high = count();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (textLess(items.first(), itemText(mid)))
                high = mid;
            else
                low = mid + 1;
        }
        insertItem(low, items.first());
    } else {
        // Many items at once: merge with the list instead of inserting one by one, which
        // would move the rest of the list for every item.
        QStringList existing;
        existing.reserve(count());
        for (int i = 0; i < count(); ++i)
            existing << itemText(i);
        QStringList added = items;
        std::stable_sort(added.begin(), added.end(), textLess);
        QStringList merged;
        merged.reserve(existing.size() + added.size());
        std::merge(existing.begin(), existing.end(), added.begin(), added.end(),
                   std::back_inserter(merged), textLess);
        clear();
        addItems(merged);
    }
    keepText(text, index);
}

void PickComboBox::insertItemAt(int row, const QString &item, bool marked)
{
    const QString text = currentText();
    const int index = currentIndex();
    QSet<int> moved;
    for (const int markedRow : std::as_const(m_markedRows))
        moved.insert(markedRow >= row ? markedRow + 1 : markedRow);
    if (marked)
        moved.insert(row);
    {
        QScopedValueRollback moving(m_movingMarks, true);
        insertItem(row, item);
    }
    m_markedRows = moved;
    keepText(text, index >= row ? index + 1 : index);
}

void PickComboBox::removeItemAt(int row)
{
    const QString text = currentText();
    const int index = currentIndex();
    QSet<int> moved;
    for (const int markedRow : std::as_const(m_markedRows)) {
        if (markedRow != row)
            moved.insert(markedRow > row ? markedRow - 1 : markedRow);
    }
    {
        QScopedValueRollback moving(m_movingMarks, true);
        removeItem(row);
    }
    m_markedRows = moved;
    keepText(text, index > row ? index - 1 : (index == row ? -1 : index));
}

void PickComboBox::keepText(const QString &text, int index)
{
    // Qt makes the first item current when it adds to an empty list; an empty text must stay
    // empty, since it tells the windows that no record is chosen.
    if (index < 0 && currentIndex() >= 0)
        setCurrentIndex(-1);
    if (currentText() != text)
        setEditText(text);
}

void PickComboBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QScopedValueRollback guard(m_notAPick, m_notAPick || enter);
    QComboBox::keyPressEvent(event);
}

void PickComboBox::focusOutEvent(QFocusEvent *event)
{
    QScopedValueRollback guard(m_notAPick, true);
    QComboBox::focusOutEvent(event);
}

void PickComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace platform
