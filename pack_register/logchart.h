#pragma once

#include "pack_register/model/packlog.h"

#include <QWidget>

namespace pack_register {

// The span of a value axis of the chart: from zero (or a lower stored value) up to round steps
// past the highest value and the reference (for the resistance, the level at which a pack is
// to be replaced; for the capacity, the rated one), so that a change shows in proportion to
// the value and a meter's noise does not pass for a collapse.
struct ChartAxis
{
    double low = 0;
    double high = 1;
    double step = 1;
};
ChartAxis valueAxis(const QList<LogPoint> &points, double reference);

// The chart of a pack's history: its resistance (left axis, milliohm) and its capacity (right
// axis, mAh) over the discharges logged, each series' points joined, and the straight trend
// line through the resistances. Drawn with QPainter in logical pixels, so that it reads the
// same at any screen scale; axis labels with the decimal comma.
class LogChart : public QWidget
{
    Q_OBJECT

public:
    explicit LogChart(QWidget *parent = nullptr);

    void setHealth(const Health &health);

    // The colours of the two series and of the trend line, for the window's legend and tests.
    static QColor resistanceColor();
    static QColor capacityColor();
    static QColor trendColor();

    QSize sizeHint() const override { return {560, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Health m_health;
};

} // namespace pack_register
