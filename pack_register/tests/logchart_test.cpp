// The chart of a pack's history: its axes, both series and the trend, drawn with QPainter.

#include "pack_register/logchart.h"
#include "pack_register/model/packlog.h"
#include "pack_register/tests/logentries.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace pack_register;
using pack_register::testdata::entry;
using pack_register::testdata::wornBy;

namespace {

// How many pixels of the image show this colour on the white background: the colour itself
// or, at the edges of lines and letters, a blend of it with white.
int pixelsOf(const QImage &image, const QColor &colour, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The share of the colour in the blend, from the channel that differs most.
            const double share = (255.0 - pixel.red() + 255.0 - pixel.green() + 255.0
                                  - pixel.blue())
                                 / (765.0 - colour.red() - colour.green() - colour.blue());
            const auto blended = [&](int channel) { return 255.0 + share * (channel - 255.0); };
            count += share > 0.4 && std::abs(pixel.red() - blended(colour.red())) < 20
                     && std::abs(pixel.green() - blended(colour.green())) < 20
                     && std::abs(pixel.blue() - blended(colour.blue())) < 20;
        }
    }
    return count;
}

} // namespace

TEST(PackHistoryChart, AxesStartAtZeroAndReachTheReference)
{
    struct Case {
        const char *what;
        QList<double> values;
        double reference;
        double low;
        double high;
    };
    const Case cases[] = {
        {"resistances close together, replaced at 3,9", {2.6, 2.7, 2.65, 2.9}, 3.9, 0, 4},
        {"capacities up to the rated", {4400, 4700, 4650}, 5000, 0, 5000},
        {"a value above the reference", {4.2, 5.3}, 4.5, 0, 6},
        {"no reference", {3.0}, 0, 0, 3},
        {"a stored negative value", {-1.0, 2.0}, 0, -1, 2},
        {"nothing logged yet: the pack's rated capacity", {}, 5000, 0, 5000},
        {"nothing logged and no reference", {}, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<LogPoint> points;
        for (const double value : c.values)
            points << LogPoint{double(points.size()), value};
        const ChartAxis axis = valueAxis(points, c.reference);
        EXPECT_DOUBLE_EQ(axis.low, c.low);
        EXPECT_DOUBLE_EQ(axis.high, c.high);
        EXPECT_GT(axis.step, 0);
        EXPECT_LE((axis.high - axis.low) / axis.step, 10.0 + 1e-9);
    }
}

// The chart draws each axis' labels in its series' colour, the two series and the trend: a
// missing axis or series leaves its colour out of its part of the picture.
TEST(PackHistoryChart, DrawsBothAxesBothSeriesAndTheTrend)
{
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        LogChart chart;
        chart.resize(560, 260);
        chart.setHealth(assessHealth(wornBy(0.3, 4400) << entry("2025-05-01", dischargeKind,
                                                               4300, 4.2, 3),
                                     "5000"));
        QImage image(chart.size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        chart.render(&image);
        const QRect all(QPoint(0, 0), image.size());
        const int leftLabels = int(40 * scale);
        const QRect leftAxis(0, 0, leftLabels, image.height());
        const QRect rightAxis(image.width() - leftLabels, 0, leftLabels, image.height());
        const QRect plot = all.adjusted(leftLabels + 10, 0, -(leftLabels + 10), 0);
        EXPECT_GT(pixelsOf(image, LogChart::resistanceColor(), leftAxis), 10);
        EXPECT_GT(pixelsOf(image, LogChart::capacityColor(), rightAxis), 10);
        EXPECT_GT(pixelsOf(image, LogChart::resistanceColor(), plot), 50 * scale);
        EXPECT_GT(pixelsOf(image, LogChart::capacityColor(), plot), 50 * scale);
        EXPECT_GT(pixelsOf(image, LogChart::trendColor(), plot), 20 * scale);
    }
    // With no history there is no series in the plot.
    LogChart empty;
    empty.resize(560, 260);
    QImage image(empty.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    empty.render(&image);
    const QRect plot = image.rect().adjusted(80, 30, -80, -50);
    EXPECT_EQ(pixelsOf(image, LogChart::resistanceColor(), plot), 0);
    EXPECT_EQ(pixelsOf(image, LogChart::capacityColor(), plot), 0);
}
