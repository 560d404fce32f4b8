// The record picker and record list: rows drawn and scrolled as on Windows, the font that
// shows the usual rows whole, the marks, and rows kept after a failure.

#include "platform/text/failure.h"
#include "platform/ui/fontfit.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"
#include "platform/ui/rowdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;

TEST(RecordLists, TheListScrollsToTheEndOfItsWidestRow)
{
    // Rows of uniform size take the size of the last row; the widest need not be last.
    QListWidget list;
    list.resize(200, 150);
    setUpRecordList(&list);
    const QString wide = "3   -      Denti  22\t     Modulo  0.4\tTipo  C\t   QTY   12";
    appendRows(&list, {"1   -      Denti  9\t     Modulo  0.4\tTipo  P\t   QTY   2", wide});
    appendRows(&list, {"4   -      Denti  9\t     Modulo  48\tTipo  P\t   QTY   1"});
    list.show();
    QApplication::processEvents();
    QListWidget alone;
    setUpRecordList(&alone);
    alone.addItem(wide);
    const int wideWidth = alone.sizeHintForIndex(alone.model()->index(0, 0)).width();
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), wideWidth);
    for (int row = 0; row < list.count(); ++row)
        EXPECT_EQ(list.visualRect(list.model()->index(row, 0)).height(),
                  alone.sizeHintForIndex(alone.model()->index(0, 0)).height());
}

// Rows are drawn as a Windows list box places them: tab stops every 8 average character
// widths, one line, never elided. A line break in a value shows as a space.
TEST(RecordLists, RowsKeepWindowsTabStopsAndAreNeverElided)
{
    const auto drawn = [](const QString &row) {
        QListWidget list;
        list.resize(400, 60);
        setUpRecordList(&list);
        appendRows(&list, {row});
        list.show();
        QApplication::processEvents();
        return std::make_pair(list.viewport()->grab().toImage(),
                              list.sizeHintForIndex(list.model()->index(0, 0)).width());
    };
    // 8 average character widths, the average taken as Windows takes it: over the alphabet.
    const QFontMetrics metrics(QListWidget().font());
    const int average =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26
         + 1)
        / 2;
    const qreal stop = 8 * average;
    // Each tab moves the next text to the next stop.
    const int oneTab = drawn("a\tb").second;
    const int twoTabs = drawn("a\t\tb").second;
    EXPECT_NEAR(twoTabs - oneTab, stop, 1.0);
    EXPECT_NEAR(oneTab - drawn("b").second, stop, 1.0);
    // A value with a line break is one line, drawn as with a space, whole.
    EXPECT_EQ(drawn("Orion\nPro\tQTY 12").first, drawn("Orion Pro\tQTY 12").first);
    EXPECT_EQ(drawn("Orion\r\nPro\tQTY 12").first, drawn("Orion Pro\tQTY 12").first);
}

// A list whose usual rows do not fit gets a narrower and smaller font in which they do, within
// limits; a list whose rows fit keeps its font. The list's width is set from the
// row's own width, whatever font the system gives.
TEST(RecordLists, UsualRowsGetAFontInWhichTheyShowWhole)
{
    const QString row = "99999   -      Denti  123\t     Modulo  0.6\tTipo  C\t   QTY   9999";
    QListWidget probe;
    setUpRecordList(&probe);
    probe.addItem(row);
    const int rowWidth = probe.sizeHintForIndex(probe.model()->index(0, 0)).width();
    // The frame and the vertical scroll bar, which a list of many rows shows.
    const int around = 2 * probe.frameWidth()
                       + probe.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &probe);
    struct Case {
        const char *name;
        double widthOfRow; // the room for the text, as a share of the row's width
        bool shrinks;
        bool fits;
    };
    const Case cases[] = {
        {"fits as it is", 1.05, false, true},
        {"fits in a smaller font", 0.85, true, true},
        {"too wide at any readable size", 0.5, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget list;
        const QFont font = list.font();
        list.resize(int(c.widthOfRow * rowWidth) + around, 270);
        setUpRecordList(&list);
        fitRowsToWidth(&list, {row.left(10), row});
        // Many rows, so that the vertical scroll bar takes its room.
        appendRows(&list, QStringList(40, row));
        list.show();
        QApplication::processEvents();
        // Smaller, in whole pixels, to seven tenths of its height; never squeezed narrower.
        EXPECT_GE(QFontMetrics(list.font()).height(), 0.7 * QFontMetrics(font).height() - 1);
        EXPECT_EQ(list.font().stretch(), font.stretch());
        if (c.shrinks)
            EXPECT_NE(list.font(), font);
        else
            EXPECT_EQ(list.font(), font);
        const int shownWidth = list.sizeHintForIndex(list.model()->index(0, 0)).width();
        if (c.fits) {
            EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
            EXPECT_LE(shownWidth, list.viewport()->width());
        } else {
            EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
        }
    }
}

TEST(RecordLists, RowsGatheredBeforeAFailureStayListed)
{
    PickComboBox picker;
    QListWidget list;
    picker.appendItem("old");
    list.addItem("old");
    try {
        picker.clear();
        list.clear();
        RecordLists lists(&picker, &list);
        lists.append("1 picker", "1 list");
        lists.append("2 picker", "2 list");
        throw Failure("row 3 unreadable");
    } catch (const Failure &) {
    }
    ASSERT_EQ(picker.count(), 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(picker.itemText(1), "2 picker");
    EXPECT_EQ(list.item(1)->text(), "2 list");
    EXPECT_EQ(picker.text(), "");
}

// The warning colour keeps a contrast of at least 4.5:1 (the usual rule for text) with the
// list's background on light and dark palettes.
// A stored value cannot disguise its row: a line break shows as a space, and a control or
// direction character (a right-to-left override reverses the rest of the row on screen) as
// its code; the rows' tabs and letters of any script stay as they are.
TEST(RecordLists, ControlAndDirectionCharactersShowAsTheirCodes)
{
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("12\tOrion\u202E04\tQTY 1"), "12\tOrion[U+202E]04\tQTY 1"},
        {QString::fromUtf8("a\u2067b\u2069\u200Bc\u200F"),
         "a[U+2067]b[U+2069][U+200B]c[U+200F]"},
        {QString::fromUtf8("x\u0007y\u0085z\r\nw"), "x[U+0007]y[U+0085]z w"},
        {QString::fromUtf8("שלום Ω più"), QString::fromUtf8("שלום Ω più")},
    };
    for (const auto &[stored, shown] : cases)
        EXPECT_EQ(platform::oneLine(stored), shown);
}

TEST(RecordLists, TheWarningColourReadsOnLightAndDarkPalettes)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](qreal c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
               + 0.0722 * channel(colour.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const qreal la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const QColor base : {QColor(Qt::white), QColor(0xf0, 0xf0, 0xf0),
                              QColor(0x1e, 0x1e, 0x1e), QColor(0x2d, 0x2d, 0x2d),
                              QColor(0x42, 0x42, 0x42)}) {
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        EXPECT_GE(contrast(warningColour(palette), base), 4.5) << base.name().toStdString();
    }
}
