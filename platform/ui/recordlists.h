#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

class QListWidget;

// The windows' record picker and record list: filled together, rows marked together, record
// IDs read back from the rows.
namespace platform {

class PickComboBox;

// Marks the rows of a record list (attentionRole), and the same rows of its record picker
// (the two hold the same records in the same order), whose record ID is one of ids as needing
// attention, and unmarks the others. rowIds holds the record ID of each row, in order.
void markRecordRows(PickComboBox *picker, QListWidget *list, const QList<qint64> &rowIds,
                    const QSet<qint64> &ids);

// The record IDs of a record list's rows, each read as recordIdFromItem() reads it.
QList<qint64> recordIds(const QListWidget *list, const QString &cut);

// The windows' record picker and record list, which always hold the same records in the same
// order. Rows are gathered and added in one go when flush() runs or the object goes away, so
// an operation that fails half-way still leaves the rows gathered before the failure.
class RecordLists
{
public:
    RecordLists(PickComboBox *picker, QListWidget *list);
    ~RecordLists();
    RecordLists(const RecordLists &) = delete;
    RecordLists &operator=(const RecordLists &) = delete;

    // A marked row needs attention (see attentionRole); marks need a picker that is not
    // sorted, whose rows stay in the list's order.
    void append(const QString &pickerItem, const QString &listItem, bool marked = false);
    // Marks a row appended since the last flush, by its place among those rows.
    void mark(int appended);
    void flush();

private:
    PickComboBox *m_picker;
    QListWidget *m_list;
    QStringList m_pickerItems;
    QStringList m_listItems;
    QList<int> m_marked;
};

// One record's row put into the record picker and the record list at row (both not sorted),
// or taken out of both, as another computer's change comes, without reading the lists again;
// the list still scrolls sideways to the end of its widest row.
void insertRecordRow(PickComboBox *picker, QListWidget *list, int row, const QString &pickerItem,
                     const QString &listItem, bool marked);
void removeRecordRow(PickComboBox *picker, QListWidget *list, int row);

// Prepares a list box for record rows: tab characters stop every 8 average character widths
// of the list's font (the average of the alphabet's letters), as in a Windows list box; a
// row is drawn on one line (a line break in a value shows as a space) and never elided; every
// row has the same height so that long lists fill quickly. The record pickers' drop-down
// lists (PickComboBox) draw rows the same way.
void setUpRecordList(QListWidget *list);
// Appends rows to a list box prepared by setUpRecordList, keeping every row readable whole:
// the list scrolls sideways to the end of its widest row.
void appendRows(QListWidget *list, const QStringList &rows);

// Says in an empty record list why it is empty (the filter that it shows, say), in the list's
// own area: note shows while the list holds no row, and an empty note says nothing. The list
// keeps its rows and count; the note is a label over its viewport ("EmptyListNote").
void setEmptyListNote(QListWidget *list, const QString &note);

// The record ID that begins an item text: the characters before the first occurrence of cut
// (all of them when cut is empty), read as a whole number. Throws Failure when they are not
// one.
qint64 recordIdFromItem(const QString &itemText, const QString &cut);

} // namespace platform
