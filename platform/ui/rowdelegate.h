#pragma once

#include <QStyledItemDelegate>
#include <QTextOption>

#include <functional>

class QAbstractItemView;

// How the record lists and the pick lists draw their rows: as a Windows list box places them,
// on one line, with its tab stops, never elided; the rows that need attention in a red that
// reads on any background.
namespace platform {

// The item data role (a bool) of a record row that needs attention: the rows' drawing shows
// its text in warningColour().
inline constexpr int attentionRole = Qt::UserRole + 1;

// The colour of the text of rows that need attention: a red that reads well on the list's
// background, light or dark.
QColor warningColour(const QPalette &palette);

// The layout of a row on one line, with tab stops every 8 average character widths of the
// font (the average over the alphabet's letters, as Windows takes it).
QTextOption rowLayout(const QFont &font);

// A row's text as it is drawn: a line break in a value shows as a space, and a control or
// direction character (which could reverse or hide the rest of the row) as its code,
// "[U+202E]".
QString oneLine(QString text);

// The size of a row drawn with rowLayout(), with the style's margins; item holds the row's
// text and font.
QSize rowSize(QStyleOptionViewItem item);

// The row of texts that is drawn widest in the view, tab stops included; -1 when there is
// none.
int widestText(const QAbstractItemView *view, const QStringList &texts);

// Draws the rows of record lists and pick lists with rowLayout(), whole: never elided, the
// text unchanged. Its size hint measures the same layout, so that the scroll range and the
// drawing agree.
class RowDelegate : public QStyledItemDelegate
{
public:
    // marked tells the rows that need attention; by default those whose attentionRole is set.
    explicit RowDelegate(QObject *parent,
                         std::function<bool(const QModelIndex &)> marked = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<bool(const QModelIndex &)> m_marked;
};

} // namespace platform
