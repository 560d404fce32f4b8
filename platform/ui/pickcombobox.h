#pragma once

#include <QComboBox>
#include <QSet>
#include <QStringList>

namespace platform {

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
    // One row put in at row, or taken out, in a box that is not sorted; the text stays as it
    // was, and the marks of the other rows move with them.
    void insertItemAt(int row, const QString &item, bool marked);
    void removeItemAt(int row);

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
    // Set while a row is put in or taken out here, which moves the marks itself.
    bool m_movingMarks = false;
    QSet<int> m_markedRows;
};

} // namespace platform
