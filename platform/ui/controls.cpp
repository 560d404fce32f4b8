#include "platform/ui/controls.h"

#include "platform/text/failure.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace platform {

int typedCharacterCode(const QKeyEvent *event)
{
    const int key = event->key();
    // Delete types nothing, though under X11 its event carries the DEL character (127).
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete)
        return 0;
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    const QString text = event->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

namespace {

class KeyFilter : public QObject
{
public:
    KeyFilter(std::function<bool(int)> accepts, QObject *parent)
        : QObject(parent), m_accepts(std::move(accepts))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int code = typedCharacterCode(static_cast<QKeyEvent *>(event));
            if (code != 0 && !m_accepts(code))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> m_accepts;
};

bool textLess(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The layout of a row as a Windows list box places it, on one line: tab stops every 32 dialog
// units, which are 8 average character widths of the font. Windows takes that average over
// the 52 letters of the alphabet, rounded as its dialogs round it; a font's own declared
// average can be far from it.
QTextOption rowLayout(const QFont &font)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int average = (QFontMetrics(font).horizontalAdvance(letters) / 26 + 1) / 2;
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setTabStopDistance(8 * average);
    layout.setWrapMode(QTextOption::NoWrap);
    return layout;
}

// A row's text as it is drawn: a line break in a stored value shows as a space, so that the
// row stays one line and is never cut. (The item views hand over a line break as Unicode's
// line separator.)
QString oneLine(QString text)
{
    for (const QString &windowsBreak : {QStringLiteral("\r\n"), QStringLiteral("\r\u2028")})
        text.replace(windowsBreak, QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator),
                                  QChar(QChar::ParagraphSeparator)})
        text.replace(lineBreak, QLatin1Char(' '));
    return text;
}

// The size of a row drawn with rowLayout(): the style's margins around the text as for a
// text without tabs, then the text with the row's tab stops. item holds the row's text and
// font.
QSize rowSize(QStyleOptionViewItem item)
{
    const QString text = oneLine(item.text);
    QString plain = text;
    plain.remove(QLatin1Char('\t'));
    item.text = plain;
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QSize around = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget);
    const QFontMetricsF metrics(item.font);
    const qreal margins = around.width() - metrics.horizontalAdvance(plain);
    const qreal width = metrics.horizontalAdvance(text, rowLayout(item.font));
    return {int(std::ceil(margins + width)), around.height()};
}

// Draws the rows of record lists and pick lists with rowLayout(), whole: never elided, the
// text unchanged. Its size hint measures the same layout, so that the scroll range and the
// drawing agree.
class RowDelegate : public QStyledItemDelegate
{
public:
    // marked tells the rows that need attention; by default those whose attentionRole is set.
    explicit RowDelegate(QObject *parent,
                         std::function<bool(const QModelIndex &)> marked = nullptr)
        : QStyledItemDelegate(parent), m_marked(std::move(marked))
    {
        if (!m_marked)
            m_marked = [](const QModelIndex &index) { return index.data(attentionRole).toBool(); };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = oneLine(item.text);
        item.text.clear();
        const QWidget *widget = item.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // Background, selection and focus as the style draws them; the text on top.
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled)
                                               ? QPalette::Disabled
                                               : (item.state & QStyle::State_Active)
                                                   ? QPalette::Normal
                                                   : QPalette::Inactive;
        const bool selected = item.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(selected ? item.palette.color(group, QPalette::HighlightedText)
                        : m_marked(index) ? warningColour(item.palette)
                            : item.palette.color(group, QPalette::Text));
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        painter->drawText(QRectF(area.adjusted(margin, 0, 0, 0)), text, rowLayout(item.font));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A size that the list gave a row (the widest row's width on the last) stands.
        if (const QVariant given = index.data(Qt::SizeHintRole); given.isValid())
            return given.toSize();
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        return rowSize(std::move(item));
    }

private:
    std::function<bool(const QModelIndex &)> m_marked;
};

// Ranks rows by width quickly: the sum of their characters' advances, tabs to the next stop.
// Shaping and kerning are left out, so the ranking is close but not exact; laying out every
// row exactly would cost more than filling the list.
class RowWidthEstimate
{
public:
    explicit RowWidthEstimate(const QFont &font)
        : m_metrics(font), m_tabStop(rowLayout(font).tabStopDistance())
    {
        m_latin1.fill(-1);
    }

    qreal operator()(const QString &row)
    {
        qreal x = 0;
        for (const QChar c : row) {
            if (c == QLatin1Char('\t'))
                x = (std::floor(x / m_tabStop) + 1) * m_tabStop;
            else
                x += advance(c);
        }
        return x;
    }

private:
    qreal advance(QChar c)
    {
        if (c.unicode() >= m_latin1.size())
            return m_metrics.horizontalAdvance(c);
        qreal &known = m_latin1[c.unicode()];
        if (known < 0)
            known = m_metrics.horizontalAdvance(c);
        return known;
    }

    QFontMetricsF m_metrics;
    qreal m_tabStop;
    std::array<qreal, 256> m_latin1;
};

// The row of texts that is drawn widest in the view, tab stops included as the view's items
// lay them out; -1 when there is none. The rows that rank widest by the estimate are laid out
// exactly to choose among them.
int widestText(const QAbstractItemView *view, const QStringList &texts)
{
    if (texts.isEmpty())
        return -1;
    RowWidthEstimate estimate(view->font());
    QList<std::pair<qreal, int>> ranked;
    ranked.reserve(texts.size());
    for (int row = 0; row < texts.size(); ++row)
        ranked.append({estimate(texts.at(row)), row});
    // Kerning moves a row by a pixel or two: rows that close to the widest estimate are laid out.
    constexpr qsizetype maxCandidates = 4;
    constexpr qreal kerningTolerance = 3;
    const qsizetype candidates = std::min(ranked.size(), maxCandidates);
    std::partial_sort(ranked.begin(), ranked.begin() + candidates, ranked.end(),
                      std::greater<>());
    const QFontMetrics metrics(view->font());
    const QTextOption layout = rowLayout(view->font()); // the rows' tab stops
    int widest = -1;
    int widestWidth = -1;
    for (qsizetype i = 0; i < candidates; ++i) {
        if (ranked.at(i).first < ranked.first().first - kerningTolerance)
            break;
        const int row = ranked.at(i).second;
        const int width = metrics.horizontalAdvance(oneLine(texts.at(row)), layout);
        if (width > widestWidth) {
            widest = row;
            widestWidth = width;
        }
    }
    return widest;
}

} // namespace

void installKeyFilter(QWidget *widget, std::function<bool(int code)> accepts)
{
    auto *filter = new KeyFilter(std::move(accepts), widget);
    widget->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

bool isDigitKey(int code)
{
    return (code >= '0' && code <= '9') || code == 8 || code == 24;
}

bool isPickListKey(int code)
{
    const bool letterTest = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')
                            || code == 8 || code == 24;
    return letterTest && isDigitKey(code);
}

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
    const auto forgetMarks = [this] { m_markedRows.clear(); };
    connect(model(), &QAbstractItemModel::modelReset, this, forgetMarks);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, forgetMarks);
    // Rows added at the end leave the marked rows where they are; any other change moves them.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) {
                if (last + 1 < count())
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

QString fieldText(const QWidget *field)
{
    if (auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText();
    return static_cast<const QLineEdit *>(field)->text();
}

void setFieldText(QWidget *field, const QString &text)
{
    if (auto *combo = qobject_cast<PickComboBox *>(field))
        combo->setText(text);
    else if (auto *other = qobject_cast<QComboBox *>(field))
        other->setEditText(text);
    else
        writeText(static_cast<QLineEdit *>(field), text);
}

QColor warningColour(const QPalette &palette)
{
    // A dark red for light backgrounds and a light one for dark backgrounds: whichever stands
    // out more from the list's background, by the relative luminance of sRGB colours.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](qreal c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
               + 0.0722 * linear(colour.blueF());
    };
    const qreal base = luminance(palette.color(QPalette::Base));
    const QColor darkRed(0xb0, 0x00, 0x20);
    const QColor lightRed(0xff, 0x9e, 0x96);
    // Contrast grows with the distance of the two luminances on this scale.
    const qreal againstDark = (base + 0.05) / (luminance(darkRed) + 0.05);
    const qreal againstLight = (luminance(lightRed) + 0.05) / (base + 0.05);
    return againstDark >= againstLight ? darkRed : lightRed;
}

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

void captionFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

void setFocusOrder(const QList<QWidget *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void setUpRecordList(QListWidget *list)
{
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setItemDelegate(new RowDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void fitRowsToWidth(QListWidget *list, const QStringList &usualRows)
{
    // Rows of usual values may need the vertical scroll bar's room too.
    const int room = list->contentsRect().width()
                     - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Whether the usual rows fit the room in a font, with a space at least before each tab
    // stop: text that ends right at a stop would run into the next column.
    const auto fits = [&](const QFont &font) {
        QStyleOptionViewItem item;
        item.initFrom(list);
        item.widget = list;
        item.font = font;
        item.fontMetrics = QFontMetrics(font);
        item.features = QStyleOptionViewItem::HasDisplay;
        item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QFontMetricsF metrics(font);
        const qreal stop = rowLayout(font).tabStopDistance();
        const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
        for (const QString &row : usualRows) {
            item.text = row;
            if (rowSize(item).width() > room)
                return false;
            const QStringList columns = oneLine(row).split(QLatin1Char('\t'));
            qreal x = 0;
            for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
                x += metrics.horizontalAdvance(columns.at(i));
                const qreal next = (std::floor(x / stop) + 1) * stop;
                if (next - x < space / 2)
                    return false;
                x = next;
            }
        }
        return true;
    };
    // The list's own font while the rows fit. Otherwise the same font smaller, down to seven
    // tenths of its size, below which it would no longer read easily. Never narrower: where
    // the system has no narrow face of the font, a narrower one is the regular face squeezed,
    // and on Windows such squeezed letters blur into others ("o" reads as "a").
    // Whole pixels: at a fraction of a pixel the rasterizer spreads a thin stem over two
    // columns of faint grey, and under Windows' grey smoothing an "i" or an "l" fades away.
    const QFont own = list->font();
    int size = QFontInfo(own).pixelSize();
    // A platform without the font's own metrics (tests' offscreen platform on Windows) gives
    // none: the size in points at the list's resolution.
    if (size <= 0)
        size = qRound(own.pointSizeF() * list->logicalDpiY() / 72.0);
    QFont font = own;
    for (int smaller = size - 1; !fits(font) && smaller >= std::ceil(0.7 * size); --smaller)
        font.setPixelSize(smaller);
    if (font != own)
        list->setFont(font);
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

void selectAllFromStart(QLineEdit *edit)
{
    const int length = int(edit->text().size());
    edit->setSelection(length, -length);
}

void writeText(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setCursorPosition(0);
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
