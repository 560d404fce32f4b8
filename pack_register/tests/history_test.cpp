#include "pack_register/form1.h"
#include "pack_register/historywindow.h"
#include "pack_register/logchart.h"
#include "pack_register/packlog.h"
#include "platform/testkit/testing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace pack_register;
using platform::testkit::itemsOf;
using platform::testkit::pickItem;
using platform::testkit::TempDrive;

namespace {

LogEntry entry(const char *date, const QString &kind, std::optional<qint64> capacity,
               std::optional<double> resistance, qint64 id = 0)
{
    LogEntry made;
    made.id = id;
    made.date = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
    made.kind = kind;
    made.capacity = capacity;
    made.resistance = resistance;
    return made;
}

// Discharges of a 5000 mAh pack whose resistance and capacity move from their first values.
QList<LogEntry> wornBy(double resistanceRise, qint64 latestCapacity)
{
    return {entry("2025-03-01", dischargeKind, 5000, 3.0, 1),
            entry("2025-04-01", dischargeKind, latestCapacity, 3.0 * (1.0 + resistanceRise), 2)};
}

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

TEST(PackHealth, TheVerdictFollowsTheResistanceRiseAndTheCapacityShare)
{
    struct Case {
        double rise;
        qint64 capacity;
        const QString &verdict;
    };
    const Case cases[] = {
        {0.00, 5000, fitVerdict},     {0.249, 4500, fitVerdict},   {0.25, 5000, watchVerdict},
        {0.00, 4499, watchVerdict},   {0.00, 4500, fitVerdict},    {0.499, 4000, watchVerdict},
        {0.50, 5000, replaceVerdict}, {0.00, 3999, replaceVerdict}, {-0.1, 5200, fitVerdict},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("rise %1, capacity %2").arg(c.rise).arg(c.capacity).toStdString());
        EXPECT_EQ(assessHealth(wornBy(c.rise, c.capacity), "5000").verdict, c.verdict);
    }
    // A rated capacity that does not read as a number leaves the capacity out of the verdict.
    EXPECT_EQ(assessHealth(wornBy(0.0, 1000), "5000 mAh").verdict, fitVerdict);
    EXPECT_EQ(assessHealth({}, "5000").verdict, fitVerdict);
}

TEST(PackHealth, TheTrendForecastsTheDischargesLeftAndTheSummarySaysIt)
{
    // The resistance climbs 0,1 mΩ a discharge from 3,0: +50% (4,5) at the 16th discharge,
    // ten after the sixth.
    QList<LogEntry> entries;
    for (int i = 1; i <= 6; ++i) {
        entries << entry(qPrintable(QDate(2025, 1, 1).addDays(7 * i).toString(Qt::ISODate)),
                         dischargeKind, 4800 - 10 * i, 2.9 + 0.1 * i, i);
    }
    entries << entry("2025-02-20", "Carica", 4700, std::nullopt, 7);
    const Health health = assessHealth(entries, "5.000");
    EXPECT_EQ(health.discharges, 6);
    ASSERT_TRUE(health.trend.has_value());
    EXPECT_NEAR(health.trend->second, 0.1, 1e-9);
    EXPECT_EQ(health.dischargesLeft, 10);
    EXPECT_EQ(healthSummary(health),
              "Scariche registrate: 6 · resistenza 3,5 mΩ (+17% dalla prima misura) · capacità "
              "4740 mAh su 5000 (95%) — In forma (da sostituire fra circa 10 scariche, secondo "
              "l'andamento)");
    // A falling or flat trend forecasts nothing; nor does a single measure.
    EXPECT_FALSE(assessHealth(wornBy(-0.1, 5000), "5000").dischargesLeft.has_value());
    EXPECT_FALSE(assessHealth({entries.first()}, "5000").trend.has_value());
    EXPECT_EQ(resistanceField(health), "3,5");
    EXPECT_EQ(dischargeCountField(health, 12), "18");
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

namespace {

// Celvane on two packs, the first with a starting count of 12 discharges.
class PackHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H, NS, P) VALUES ('Orion', '5000', '90C', "
                   "'312', 'HC', '12', '7')");
        drive.exec("INSERT INTO Lipo (M, A, C, GR, H) VALUES ('Zeta', '4600', '60C', '298', "
                   "'ST')");
        window = std::make_unique<Form1>(drive.path());
        window->show();
    }

    template<typename Control>
    Control *in(QWidget *parent, const char *name) const
    {
        return platform::testkit::findControl<Control>(*parent, name);
    }
    QPushButton *storico() const { return in<QPushButton>(window.get(), "Command7"); }
    void pick(const QString &model) const
    {
        auto *picker = in<QComboBox>(window.get(), "Combo1");
        const QStringList items = itemsOf(picker);
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).contains(model))
                return pickItem(picker, row);
        }
        ADD_FAILURE() << "no pack " << model.toStdString();
    }
    HistoryWindow *openHistory(const QString &model) const
    {
        pick(model);
        storico()->click();
        const auto windows = window->findChildren<HistoryWindow *>();
        for (HistoryWindow *history : windows) {
            if (history->windowTitle().endsWith(model))
                return history;
        }
        ADD_FAILURE() << "no history window of " << model.toStdString();
        return nullptr;
    }
    // Types an entry into the window's fields and presses the button.
    void enter(HistoryWindow *history, const char *button, const QString &kind,
               const QString &capacity, const QString &resistance, QDate date = {}) const
    {
        if (date.isValid())
            in<QDateEdit>(history, "Data")->setDate(date);
        in<QComboBox>(history, "Tipo")->setCurrentText(kind);
        in<QLineEdit>(history, "mAh")->setText(capacity);
        in<QLineEdit>(history, "mOhm")->setText(resistance);
        in<QPushButton>(history, button)->click();
    }
    QString status(HistoryWindow *history) const { return in<QLabel>(history, "Stato")->text(); }
    QList<QStringList> log() const
    {
        return drive.rows("SELECT Lipo, Data, Tipo, mAh, mOhm FROM LipoLog ORDER BY ID");
    }

    TempDrive drive;
    std::unique_ptr<Form1> window;
};

} // namespace

TEST_F(PackHistory, TheButtonOpensOneWindowPerPickedPack)
{
    EXPECT_FALSE(storico()->isEnabled());
    pick("Orion");
    EXPECT_TRUE(storico()->isEnabled());
    in<QComboBox>(window.get(), "Combo1")->lineEdit()->setText("1");
    EXPECT_FALSE(storico()->isEnabled());

    HistoryWindow *orion = openHistory("Orion");
    ASSERT_NE(orion, nullptr);
    EXPECT_EQ(orion->windowTitle(), "Storico pacco 7 — Orion");
    EXPECT_FALSE(orion->isModal());
    EXPECT_EQ(openHistory("Orion"), orion);
    openHistory("Zeta");
    EXPECT_EQ(window->findChildren<HistoryWindow *>().size(), 2);
}

TEST_F(PackHistory, EntriesAreAddedChangedAndDeletedThroughTheFields)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(in<QDateEdit>(history, "Data")->date(), QDate::currentDate());
    enter(history, "Aggiungi", "Scarica", "4650", "3,1", QDate(2025, 3, 1));
    enter(history, "Aggiungi", "Misura", "", "3,4", QDate(2025, 4, 1));
    EXPECT_EQ(status(history), "Voce aggiunta");
    EXPECT_EQ(log(), (QList<QStringList>{{"1", "2025-03-01", "Scarica", "4650", "3.1"},
                                         {"1", "2025-04-01", "Misura", "<null>", "3.4"}}));

    // Values that do not read are refused, naming the field, which gets the focus.
    QApplication::setActiveWindow(history);
    enter(history, "Aggiungi", "Scarica", "4650", "3.1");
    EXPECT_EQ(status(history), "Errore: mΩ: \"3.1\" non è un numero (esempio: 4,5)");
    EXPECT_TRUE(in<QLineEdit>(history, "mOhm")->hasFocus());
    enter(history, "Aggiungi", "Scarica", "46a0", "3,1");
    EXPECT_TRUE(status(history).contains("mAh: \"46a0\" non è un numero intero"));
    EXPECT_EQ(log().size(), 2);

    // Newest first; a picked entry fills the fields, and its change is saved.
    auto *table = in<QTableView>(history, "Voci");
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "Misura");
    table->selectRow(1);
    EXPECT_EQ(in<QLineEdit>(history, "mOhm")->text(), "3,1");
    in<QLineEdit>(history, "mAh")->setText("4600");
    in<QPushButton>(history, "Modifica")->click();
    EXPECT_EQ(status(history), "Voce modificata");
    EXPECT_EQ(log().at(0), (QStringList{"1", "2025-03-01", "Scarica", "4600", "3.1"}));
    table->selectRow(0);
    in<QPushButton>(history, "Elimina")->click();
    EXPECT_EQ(log(), (QList<QStringList>{{"1", "2025-03-01", "Scarica", "4600", "3.1"}}));
    EXPECT_TRUE(in<QLabel>(history, "Riepilogo")->text().startsWith("Scariche registrate: 1"));
}

// Another Celvane's entries show at the next refresh; an entry it deleted is reported as
// Celvane's SAVE reports a pack deleted meanwhile.
TEST_F(PackHistory, TwoProgramsOnOneFile)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    drive.exec("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm) VALUES "
               "(1, '2025-01-05', 'Scarica', 4800, 2.9)");
    history->refresh();
    auto *table = in<QTableView>(history, "Voci");
    ASSERT_EQ(table->model()->rowCount(), 1);
    table->selectRow(0);
    drive.exec("DELETE FROM LipoLog");
    in<QPushButton>(history, "Modifica")->click();
    EXPECT_EQ(status(history), "La voce scelta non esiste più: è stata eliminata. Le modifiche "
                               "non sono state salvate");
    EXPECT_EQ(table->model()->rowCount(), 0);
}

// "Aggiorna scheda" saves the latest resistance and the discharges, added to the pack's count
// before its history began, through Celvane's own SAVE; pressed again it counts nothing twice.
TEST_F(PackHistory, TheCardIsUpdatedThroughCelvanesSave)
{
    HistoryWindow *history = openHistory("Orion");
    ASSERT_NE(history, nullptr);
    enter(history, "Aggiungi", "Scarica", "4650", "3,1", QDate(2025, 3, 1));
    enter(history, "Aggiungi", "Scarica", "4600", "3,25", QDate(2025, 3, 8));
    enter(history, "Aggiungi", "Carica", "4600", "", QDate(2025, 3, 9));
    for (int press = 0; press < 2; ++press) {
        in<QPushButton>(history, "AggiornaScheda")->click();
        EXPECT_EQ(drive.rows("SELECT mH, NS, M, A FROM Lipo WHERE ID = 1"),
                  (QList<QStringList>{{"3,25", "14", "Orion", "5000"}}));
    }
    EXPECT_TRUE(status(history).startsWith("Scheda del pacco: ")) << status(history).toStdString();

    // The pack's history goes with the pack.
    pick("Orion");
    in<QPushButton>(window.get(), "Command3")->click();
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM LipoLog"), (QList<QStringList>{{"0"}}));
}
