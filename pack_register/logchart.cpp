#include "pack_register/logchart.h"

#include "platform/text/numbers.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace pack_register {

namespace {

QString label(double value)
{
    return platform::plainForm(std::round(value * 1000.0) / 1000.0);
}

} // namespace

ChartAxis valueAxis(const QList<LogPoint> &points, double reference)
{
    // A history with nothing to draw yet still has the pack's own scale (its rated
    // capacity, its resistance to replace at), not a bare 0 to 1; without one either, the
    // bare axis stays, with no steps to draw.
    if (points.isEmpty() && reference <= 0)
        return {};
    double low = 0.0;
    double high = std::max(reference, 0.0);
    if (!points.isEmpty()) {
        auto [lowest, highest] = std::minmax_element(
            points.begin(), points.end(),
            [](const LogPoint &a, const LogPoint &b) { return a.value < b.value; });
        low = std::min(low, lowest->value);
        high = std::max(high, highest->value);
    }
    if (high - low < 1e-9)
        high = low + 1.0;
    // Steps of 1, 2 or 5 times a power of ten, about five of them.
    const double raw = (high - low) / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw)
            break;
    }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

LogChart::LogChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(320, 180);
    setAutoFillBackground(true);
}

QColor LogChart::resistanceColor()
{
    return QColor(0xC0, 0x39, 0x2B);
}

QColor LogChart::capacityColor()
{
    return QColor(0x1F, 0x6F, 0xB2);
}

QColor LogChart::trendColor()
{
    return QColor(0x80, 0x80, 0x80);
}

void LogChart::setHealth(const Health &health)
{
    m_health = health;
    update();
}

void LogChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    const QRect plot = rect().adjusted(metrics.horizontalAdvance(QStringLiteral("00000,0")) + 8,
                                       lineHeight + 6,
                                       -(metrics.horizontalAdvance(QStringLiteral("000000")) + 8),
                                       -(2 * lineHeight + 8));
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    painter.drawRect(plot);

    const int discharges = std::max(1, m_health.discharges);
    // The resistance up to the level at which the pack is to be replaced, the capacity up to
    // the rated one: both from zero, so that a change shows in proportion.
    const ChartAxis resistance = valueAxis(
        m_health.resistances, m_health.firstResistance ? 1.5 * *m_health.firstResistance : 0.0);
    const ChartAxis capacity = valueAxis(m_health.capacities, m_health.ratedCapacity.value_or(0));
    const auto x = [&](double count) {
        return plot.left() + plot.width() * count / discharges;
    };
    const auto y = [&](const ChartAxis &axis, double value) {
        return plot.bottom() - plot.height() * (value - axis.low) / (axis.high - axis.low);
    };

    // The axes' labels: discharges below, resistance at the left, capacity at the right.
    const int xStep = std::max(1, int(std::ceil(discharges / 8.0)));
    for (int count = 0; count <= discharges; count += xStep) {
        const QString number = QString::number(count);
        painter.drawLine(QPointF(x(count), plot.bottom()), QPointF(x(count), plot.bottom() + 4));
        painter.drawText(QPointF(x(count) - metrics.horizontalAdvance(number) / 2.0,
                                 plot.bottom() + 4 + metrics.ascent()),
                         number);
    }
    const QString xTitle = QStringLiteral("scariche");
    painter.drawText(QPointF(plot.center().x() - metrics.horizontalAdvance(xTitle) / 2.0,
                             height() - metrics.descent() - 2),
                     xTitle);
    const auto drawAxis = [&](const ChartAxis &axis, const QColor &color, bool left,
                              const QString &unit) {
        painter.setPen(color);
        for (double value = axis.low; value <= axis.high + axis.step / 2; value += axis.step) {
            const QString number = label(value);
            const double at = y(axis, value);
            const double labelX = left ? plot.left() - 6 - metrics.horizontalAdvance(number)
                                       : plot.right() + 6;
            painter.drawLine(QPointF(left ? plot.left() - 4 : plot.right(), at),
                             QPointF(left ? plot.left() : plot.right() + 4, at));
            painter.drawText(QPointF(labelX, at + metrics.ascent() / 2.0 - 1), number);
        }
        painter.drawText(QPointF(left ? 2 : width() - metrics.horizontalAdvance(unit) - 2,
                                 metrics.ascent() + 2),
                         unit);
    };
    drawAxis(resistance, resistanceColor(), true, QStringLiteral("mΩ"));
    drawAxis(capacity, capacityColor(), false, QStringLiteral("mAh"));

    painter.setClipRect(plot.adjusted(-3, -3, 3, 3));
    const auto drawSeries = [&](const QList<LogPoint> &points, const ChartAxis &axis,
                                const QColor &color) {
        // Points that fall on one pixel column are drawn as that column's lowest and highest:
        // the same picture, however long the history.
        QPolygonF line;
        line.reserve(std::min<qsizetype>(points.size(), 2 * plot.width() + 2));
        for (qsizetype i = 0; i < points.size();) {
            const double column = std::floor(x(points.at(i).discharges));
            QPointF first(x(points.at(i).discharges), y(axis, points.at(i).value));
            QPointF low = first, high = first, last = first;
            for (++i; i < points.size() && std::floor(x(points.at(i).discharges)) == column;
                 ++i) {
                last = QPointF(x(points.at(i).discharges), y(axis, points.at(i).value));
                low = last.y() > low.y() ? last : low;
                high = last.y() < high.y() ? last : high;
            }
            line << first;
            if (low != first && low != last)
                line << low;
            if (high != first && high != last && high != low)
                line << high;
            if (last != first)
                line << last;
        }
        // A dense series is drawn with a thin line, which is also the quicker one.
        painter.setPen(QPen(color, points.size() > plot.width() / 2 ? 1.0 : 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        // Each point is marked while the marks stand apart; a long history is one line.
        if (points.size() > plot.width() / 8)
            return;
        painter.setBrush(color);
        for (const LogPoint &point : points)
            painter.drawEllipse(QPointF(x(point.discharges), y(axis, point.value)), 3, 3);
    };
    if (m_health.trend) {
        const auto [intercept, slope] = *m_health.trend;
        painter.setPen(QPen(trendColor(), 1.5, Qt::DashLine));
        painter.drawLine(QPointF(x(0), y(resistance, intercept)),
                         QPointF(x(discharges), y(resistance, intercept + slope * discharges)));
    }
    drawSeries(m_health.capacities, capacity, capacityColor());
    drawSeries(m_health.resistances, resistance, resistanceColor());
}

} // namespace pack_register
