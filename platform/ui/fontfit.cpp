#include "platform/ui/fontfit.h"

#include "platform/ui/rowdelegate.h"

#include <QFontInfo>
#include <QListWidget>
#include <QStyle>

#include <cmath>

namespace platform {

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

} // namespace platform
