#include "platform/ui/recordlists.h"

#include "platform/text/failure.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/rowdelegate.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace platform {

namespace {

// Writes a row's mark into the list and the picker, whose rows are the list's. Callers block
// the list's signals while they mark many rows and redraw the lists once at the end: rows
// keep no data while they are not marked, so that a list of thousands stays light.
void setRowMark(PickComboBox *picker, QListWidget *list, int row, bool marked)
{
    const QVariant mark = marked ? QVariant(true) : QVariant();
    list->item(row)->setData(attentionRole, mark);
    if (row < picker->count())
        picker->setRowMarked(row, marked);
}

void redrawRows(PickComboBox *picker, QListWidget *list)
{
    list->viewport()->update();
    picker->view()->viewport()->update();
}

} // namespace

QList<qint64> recordIds(const QListWidget *list, const QString &cut)
{
    QList<qint64> ids;
    ids.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        ids << recordIdFromItem(list->item(row)->text(), cut);
    return ids;
}

void markRecordRows(PickComboBox *picker, QListWidget *list, const QList<qint64> &rowIds,
                    const QSet<qint64> &ids)
{
    {
        const QSignalBlocker listSignals(list->model());
        const int rows = std::min(list->count(), int(rowIds.size()));
        for (int row = 0; row < rows; ++row) {
            const bool marked = ids.contains(rowIds.at(row));
            if (list->item(row)->data(attentionRole).toBool() != marked)
                setRowMark(picker, list, row, marked);
        }
    }
    redrawRows(picker, list);
}

RecordLists::RecordLists(PickComboBox *picker, QListWidget *list)
    : m_picker(picker), m_list(list)
{}

RecordLists::~RecordLists()
{
    flush();
}

void RecordLists::append(const QString &pickerItem, const QString &listItem, bool marked)
{
    if (marked)
        m_marked << int(m_listItems.size());
    m_pickerItems << pickerItem;
    m_listItems << listItem;
}

void RecordLists::mark(int appended)
{
    if (appended >= 0 && appended < m_listItems.size())
        m_marked << appended;
}

void RecordLists::flush()
{
    const int first = m_list->count();
    m_picker->appendItems(m_pickerItems);
    appendRows(m_list, m_listItems);
    if (!m_marked.isEmpty()) {
        {
            const QSignalBlocker listSignals(m_list->model());
            for (const int row : std::as_const(m_marked))
                setRowMark(m_picker, m_list, first + row, true);
        }
        redrawRows(m_picker, m_list);
    }
    m_pickerItems.clear();
    m_listItems.clear();
    m_marked.clear();
}

namespace {

// The width that the last row carries for the widest row (appendRows), taken off it.
int takeWidestWidth(QListWidget *list)
{
    if (list->count() == 0)
        return 0;
    QListWidgetItem *last = list->item(list->count() - 1);
    const int width = last->sizeHint().width();
    last->setSizeHint(QSize());
    return width;
}

// Gives the last row the widest width again, at least its own.
void putWidestWidth(QListWidget *list, int width)
{
    if (list->count() == 0)
        return;
    const int lastRow = list->count() - 1;
    const QSize own = list->sizeHintForIndex(list->model()->index(lastRow, 0));
    list->item(lastRow)->setSizeHint(QSize(std::max(own.width(), width), own.height()));
}

} // namespace

void insertRecordRow(PickComboBox *picker, QListWidget *list, int row, const QString &pickerItem,
                     const QString &listItem, bool marked)
{
    int widest = takeWidestWidth(list);
    list->insertItem(row, listItem);
    widest = std::max(widest, list->sizeHintForIndex(list->model()->index(row, 0)).width());
    if (marked)
        list->item(row)->setData(attentionRole, true);
    putWidestWidth(list, widest);
    picker->insertItemAt(row, pickerItem, marked);
}

void removeRecordRow(PickComboBox *picker, QListWidget *list, int row)
{
    // A removed row's width stays counted: the list may scroll a little further than needed,
    // never too little.
    const int widest = takeWidestWidth(list);
    delete list->takeItem(row);
    putWidestWidth(list, widest);
    picker->removeItemAt(row);
}

void setUpRecordList(QListWidget *list)
{
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setItemDelegate(new RowDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void setEmptyListNote(QListWidget *list, const QString &note)
{
    const QString name = QStringLiteral("EmptyListNote");
    auto *label = list->viewport()->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
    if (!label) {
        // A label in the viewport's own layout follows the list's size; the model's signals
        // show or hide it as rows come and go, whichever code fills or empties the list.
        label = new QLabel(list->viewport());
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setForegroundRole(QPalette::PlaceholderText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QVBoxLayout(list->viewport());
        layout->setContentsMargins(12, 24, 12, 12);
        layout->addWidget(label);
        layout->addStretch();
        const auto follow = [list, label] {
            label->setVisible(list->count() == 0 && !label->text().isEmpty());
        };
        QAbstractItemModel *model = list->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, label, follow);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, follow);
        QObject::connect(model, &QAbstractItemModel::modelReset, label, follow);
    }
    label->setText(note);
    label->setVisible(list->count() == 0 && !note.isEmpty());
}

void appendRows(QListWidget *list, const QStringList &rows)
{
    if (rows.isEmpty())
        return;
    const int firstAdded = list->count();
    int widestWidth = 0;
    if (firstAdded > 0) {
        // The row that was last until now carries the width of the rows before it.
        QListWidgetItem *previousLast = list->item(firstAdded - 1);
        widestWidth = previousLast->sizeHint().width();
        previousLast->setSizeHint(QSize());
    }
    list->addItems(rows);
    // Rows of uniform size all take the size of the last row, which need not be the widest:
    // the last row is given the width of the widest, so that the view scrolls to every row's
    // end.
    const int widest = firstAdded + widestText(list, rows);
    widestWidth = std::max(widestWidth,
                           list->sizeHintForIndex(list->model()->index(widest, 0)).width());
    QListWidgetItem *last = list->item(list->count() - 1);
    const QSize lastSize = list->sizeHintForIndex(list->model()->index(list->count() - 1, 0));
    last->setSizeHint(QSize(std::max(lastSize.width(), widestWidth), lastSize.height()));
}

qint64 recordIdFromItem(const QString &itemText, const QString &cut)
{
    const qsizetype at = cut.isEmpty() ? -1 : itemText.indexOf(cut);
    const QString piece = at < 0 ? itemText : itemText.left(at);
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 id = wholeNumber.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
    if (!ok)
        throw Failure(QStringLiteral("ID del record non valido: \"%1\"").arg(piece));
    return id;
}

} // namespace platform
