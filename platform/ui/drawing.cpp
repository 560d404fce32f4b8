/*
 * Draws the programs' icons: gearOutline() traces a gear from points on two circles, and
 * drawnIcon() wraps a painting function in an icon engine that paints on a 64 x 64 canvas scaled
 * to each rectangle or pixmap asked for.
 */
#include "platform/ui/drawing.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace platform {

QPainterPath gearOutline(QPointF centre, qreal radius, int teeth)
{
    QPainterPath path;
    const qreal root = radius * 0.8;
    // Four points per tooth, the first two at the tip radius and the next two at the root; 8 teeth
    // give 32 points, 11.25 degrees apart.
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const qreal angle = 2 * M_PI * i / points;
        const qreal r = (i % 4 < 2) ? radius : root;
        const QPointF point = centre + QPointF(r * qCos(angle), r * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    // The bore is a separate circle; with QPainterPath's default odd-even fill it shows as a hole.
    path.addEllipse(centre, radius * 0.25, radius * 0.25);
    return path;
}

namespace {

// Paints the icon at the size asked for, when it is asked for: a window needs one or two
// sizes, and drawing all of them up front would slow every start.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(std::function<void(QPainter &)> draw) : m_draw(std::move(draw)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Maps the 64-unit canvas onto rect; a 32 x 32 rect scales by 0.5 on each axis.
        painter->scale(rect.width() / 64.0, rect.height() / 64.0);
        m_draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // Transparent fill leaves everything outside the drawing see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            sizes << QSize(size, size);
        return sizes;
    }

    // The copy shares the same drawing function, so copied icons paint alike.
    QIconEngine *clone() const override { return new DrawnIconEngine(m_draw); }

private:
    std::function<void(QPainter &)> m_draw;
};

} // namespace

QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    return QIcon(new DrawnIconEngine(draw));
}

} // namespace platform
