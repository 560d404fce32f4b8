#pragma once

#include <QComboBox>
#include <QSet>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;

namespace platform {

// The character code that a key press types, as the windows' key filters see it: the first
// character of its text, or the control code of Ctrl+letter (Ctrl+X is 24). Keys that type
// no character (arrows, Delete, Tab, function keys) give 0, also where the event carries a
// text (X11 sends Delete with the DEL character).
int typedCharacterCode(const QKeyEvent *event);

// Drops every typed character whose code accepts() refuses, before the widget sees it. On a
// combo box the filter also guards its edit field, which gets the keys sent to the box.
void installKeyFilter(QWidget *widget, std::function<bool(int code)> accepts);

// Digits, Backspace (8) and Ctrl+X (24): the number fields' filter.
bool isDigitKey(int code);
// The pick-list filter: a letter test and then a digit test, so only Backspace and Ctrl+X
// pass; the edit part of such a box can be shortened or cut but not typed into.
bool isPickListKey(int code);

// A drop-down combo box with an edit part that behaves as the windows expect:
// - picked() is raised only by a choice from the drop-down list or an arrow key on the box;
//   Return, losing the focus and code that writes the text never raise it;
// - the mouse wheel does not change the item;
// - typing never completes the text or adds items to the list;
// - adding items keeps the text as it was (an empty text stays empty);
// - a sorted box keeps its list in ascending text order, equal texts in the order added;
// - a pick selects the whole text, shown from its start, so one Backspace erases it;
// - text written by setText() shows from its start;
// - the drop-down list opens as wide as its widest item, so every item reads whole.
class PickComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PickComboBox(QWidget *parent = nullptr);

    QString text() const { return currentText(); }
    void setText(const QString &text);

    void setSorted(bool sorted) { m_sorted = sorted; }

    void appendItem(const QString &item);
    void appendItems(const QStringList &items);

    void showPopup() override;

    // Rows that need attention, drawn in warningColour() in the drop-down list. The marks are
    // kept beside the items (Qt finds an item of a long combo box slowly when its data is
    // written) and are forgotten when rows are removed or inserted before the last.
    void setRowMarked(int row, bool marked);
    bool isRowMarked(int row) const { return m_markedRows.contains(row); }

signals:
    void picked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class PickLineEdit;
    void keepText(const QString &text, int index);

    bool m_sorted = false;
    bool m_notAPick = false;
    QSet<int> m_markedRows;
};

// The item data role (a bool) of a record row that needs attention: the rows' drawing shows
// its text in warningColour().
inline constexpr int attentionRole = Qt::UserRole + 1;

// The colour of the text of rows that need attention: a red that reads well on the list's
// background, light or dark.
QColor warningColour(const QPalette &palette);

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

// The text of an edit field: a text box's text, or the edit text of a combo box.
QString fieldText(const QWidget *field);
// Writes an edit field's text, shown from its start; on a combo box this is not a pick.
void setFieldText(QWidget *field, const QString &text);
// Writes a text box's text with the view at its start, so a long text shows its beginning.
void writeText(QLineEdit *box, const QString &text);
// Selects the whole text of an edit field with the view at its start, as a native drop-down
// box does after a pick: typing replaces it, one Backspace erases it.
void selectAllFromStart(QLineEdit *edit);

// Gives a control its design name (its objectName) and its place in the window, in pixels.
template<typename Control>
Control *placed(Control *control, const char *designName, int x, int y, int width, int height)
{
    control->setObjectName(QLatin1String(designName));
    control->setGeometry(x, y, width, height);
    return control;
}

// Makes label the caption of control: screen readers announce the control by the label's
// text, and the label's mnemonic (if any) moves the focus to it.
void captionFor(QLabel *label, QWidget *control);

// Makes the focus pass through the controls in the order given.
void setFocusOrder(const QList<QWidget *> &order);

// Prepares a list box for record rows: tab characters stop every 8 average character widths
// of the list's font (the average of the alphabet's letters), as in a Windows list box; a
// row is drawn on one line (a line break in a value shows as a space) and never elided; every
// row has the same height so that long lists fill quickly. The record pickers' drop-down
// lists (PickComboBox) draw rows the same way.
void setUpRecordList(QListWidget *list);
// Gives a record list a font in which its usual rows show whole, without scrolling sideways
// and with room for the vertical scroll bar: the list's own font when they fit in it, else
// the same font smaller step by step (to seven tenths of its size), never squeezed narrower.
// Longer rows still scroll. Call it once the list has its size.
void fitRowsToWidth(QListWidget *list, const QStringList &usualRows);
// Appends rows to a list box prepared by setUpRecordList, keeping every row readable whole:
// the list scrolls sideways to the end of its widest row.
void appendRows(QListWidget *list, const QStringList &rows);

// The record ID that begins an item text: the characters before the first occurrence of cut
// (all of them when cut is empty), read as a whole number. Throws Failure when they are not
// one.
qint64 recordIdFromItem(const QString &itemText, const QString &cut);

} // namespace platform
