#include "platform/ui/rowdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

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

namespace {

// A character that a stored value may hold to disguise a row: a control character other than
// the rows' tab, or one that changes the direction of the text after it or hides between
// letters (right-to-left override, isolates, marks, zero-width spaces and joiners).
bool disguises(char16_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c < 0xa0) || c == 0x061c
           || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e)
           || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

} // namespace

// A row's text as it is drawn: a line break in a stored value shows as a space, so that the
// row stays one line and is never cut. (The item views hand over a line break as Unicode's
// line separator.) Any other character that could disguise the row shows as its code,
// "[U+202E]", so that no value reverses or hides the rest of its row.
QString oneLine(QString text)
{
    for (const QString &windowsBreak : {QStringLiteral("\r\n"), QStringLiteral("\r\u2028")})
        text.replace(windowsBreak, QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator),
                                  QChar(QChar::ParagraphSeparator)})
        text.replace(lineBreak, QLatin1Char(' '));
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return disguises(c.unicode()); }))
        return text;
    QString shown;
    for (const QChar c : std::as_const(text)) {
        if (disguises(c.unicode()))
            shown += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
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

RowDelegate::RowDelegate(QObject *parent, std::function<bool(const QModelIndex &)> marked)
    : QStyledItemDelegate(parent), m_marked(std::move(marked))
{
    if (!m_marked)
        m_marked = [](const QModelIndex &index) { return index.data(attentionRole).toBool(); };
}

void RowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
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

QSize RowDelegate::sizeHint(const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // A size that the list gave a row (the widest row's width on the last) stands.
    if (const QVariant given = index.data(Qt::SizeHintRole); given.isValid())
        return given.toSize();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    return rowSize(std::move(item));
}

namespace {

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

} // namespace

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

} // namespace platform
