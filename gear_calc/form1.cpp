/*
 * Builds Trimbel's fixed-size window and wires its pickers and buttons to the calculations. The
 * constructor creates the controls, sets the tab order, connects events and seeds the FDR box, in
 * that order, since the later steps use the member pointers that createControls fills. Every
 * handler runs through runStep, which clears the status bar and reports a refusal there. The
 * estimate buttons unlock in a chain: search enables roll-out, roll-out enables speed, and speed
 * enables battery. Changing the required or internal ratio locks all three again and empties their
 * results.
 */
#include "gear_calc/form1.h"

#include "gear_calc/model/calculations.h"
#include "gear_calc/icon.h"
#include "gear_calc/model/stock.h"
#include "gear_calc/model/tables.h"
#include "platform/store/drivepath.h"
#include "platform/text/failure.h"
#include "platform/ui/fields.h"
#include "platform/ui/fontfit.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"
#include "platform/ui/serverdialog.h"
#include "platform/text/numbers.h"
#include "platform/ui/operation.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

using platform::PickComboBox;
using platform::placed;
using platform::plainForm;
using platform::writeText;

namespace gear_calc {

namespace {

// Gives the texts from, from+step and so on up to and including to; wholeNumbers(50, 70) gives the
// 21 wheel diameters 50 to 70. step must be positive, or the loop never ends.
QStringList wholeNumbers(int from, int to, int step = 1)
{
    QStringList numbers;
    for (int n = from; n <= to; n += step)
        numbers << QString::number(n);
    return numbers;
}

// A box with its list and start text, whose caption label stands just above it.
PickComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items,
                       const QString &startText, int x, int y, int width)
{
    // The items go in before the start text, which need not be one of them: Combo6 starts at 8,40,
    // while its list holds 8,4.
    auto *combo = placed(new PickComboBox(parent), name, x, y, width, 24);
    combo->appendItems(items);
    combo->setText(startText);
    return combo;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text, int x, int y, int width)
{
    // The label is 18 high and placed 18 above y, so it ends exactly where the control at the same
    // x and y begins.
    return placed(new QLabel(text, parent), name, x, y - 18, width, 18);
}

} // namespace

// Delegates with the platform's default drive folder, so the stock is read from there.
Form1::Form1(QWidget *parent) : Form1(platform::defaultDriveFolder(), parent) {}

Form1::Form1(const QString &driveFolder, QWidget *parent)
    : QMainWindow(parent), m_driveFolder(driveFolder)
{
    createControls();
    setUpTabOrder();
    connectEvents();
    startUp();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    // The stock search reads the team's server where the computer is set to one.
    setWindowTitle(platform::titleWithDatabase(QStringLiteral("Trimbel V.1.2"), m_driveFolder));
    setWindowIcon(trimbelIcon());

    auto *area = new QWidget(this);
    // The client area keeps one size, so the size grip of the status bar is turned off.
    area->setFixedSize(982, 566);
    area->setAutoFillBackground(true);
    QPalette grey = area->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    area->setPalette(grey);
    setCentralWidget(area);
    statusBar()->setSizeGripEnabled(false);

    // A sunken vertical line at x 490 separates the search on the left from the estimates on the
    // right.
    auto *line = placed(new QFrame(area), "Line1", 490, 8, 2, 550);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);

    // Left half: the search.
    m_requiredFdrCaption = caption(area, "Label1", QStringLiteral("FDR Richiesto"), 10, 30, 110);
    m_requiredFdr = comboBox(area, "Combo2", {"2,5", "4", "4,5", "5", "5,5", "6"},
                             QStringLiteral("4,5"), 10, 30, 110);
    m_internalRatioCaption
        = caption(area, "Label2", QStringLiteral("Rapporto Interno  (DTR)"), 135, 30, 170);
    m_internalRatio = comboBox(
        area, "Combo3",
        {"1",     "1,59",  "1,7",   "1,75", "1,77",  "1,8",   "1,83",  "1,882",  "2",
         "2,1",   "2,12",  "2,125", "2,13", "2,133", "2,135", "2,176", "2,187",  "2,1905",
         "2,2",   "2,25",  "2,294", "2,3",  "2,333", "2,352", "2,353", "2,41",   "2,4375",
         "2,466", "2,5",   "2,56",  "2,6",  "2,61",  "2,71",  "2,72",  "2,81",   "2,92",
         "2,94",  "3,134", "3,327", "3,75", "4,447", "5",     "8,321", "12,7575"},
        QStringLiteral("1,9"), 135, 30, 170);
    caption(area, "Label4", QStringLiteral("Ricerca"), 320, 30, 160);
    m_searchKind = comboBox(area, "Combo1", {"Fine", "Media"}, QStringLiteral("Fine"), 320, 30,
                            160);

    caption(area, "Label24", QStringLiteral("Regolamento"), 10, 80, 230);
    // Built empty so that sorting is switched on before the class table's keys are added; the
    // start text is set after the items.
    m_rules = comboBox(area, "Combo12", {}, QString(), 10, 80, 230);
    m_rules->setSorted(true);
    m_rules->appendItems(keysOf(classTable));
    m_rules->setText(QStringLiteral("RomaShock 17,5 "));
    caption(area, "Label22", QStringLiteral("Modello"), 250, 80, 230);
    m_chassis = comboBox(area, "Combo11", keysOf(chassisTable), QStringLiteral("Xray T4"), 250, 80,
                         230);

    caption(area, "Label3", QStringLiteral("Combinazioni"), 10, 132, 470);
    m_combinations = placed(new QListWidget(area), "List1", 10, 132, 470, 270);
    platform::setUpRecordList(m_combinations);
    // The list is fitted to the sample rows from usualStockRows, which carry the long module
    // suffix.
    platform::fitRowsToWidth(m_combinations, usualStockRows());
    caption(area, "Label5", QStringLiteral("Rapporto Migliore"), 10, 428, 470);
    m_bestRatio = placed(new QLineEdit(area), "Text1", 10, 428, 470, 24);
    caption(area, "Label6", QStringLiteral("Rapporto Esatto"), 10, 476, 470);
    m_exactRatio = placed(new QLineEdit(area), "Text2", 10, 476, 470, 24);
    m_searchButton = placed(new QPushButton(QStringLiteral("Cacolo"), area), "Command1", 10, 516,
                            140, 32);
    m_stockOnly = placed(new QCheckBox(QStringLiteral("Solo ingranaggi a magazzino"), area),
                         "Check1", 170, 522, 300, 20);

    // Right half: roll-out, speed and battery.
    const int x1 = 505, x2 = 600, x3 = 695, x4 = 790, x5 = 885;
    m_fdrCaption = caption(area, "Label8", QStringLiteral("FDR"), x1, 30, 180);
    // Starts with no items; search fills it with the ratio text of each row, and sorting is
    // switched on before that happens.
    m_fdr = comboBox(area, "Combo4", {}, QStringLiteral("1"), x1, 30, 180);
    m_fdr->setSorted(true);
    m_wheelDiameterCaption
        = caption(area, "Label9", QStringLiteral("Diametro Ruota"), x3, 30, 150);
    m_wheelDiameter = comboBox(area, "Combo5", wholeNumbers(50, 70), QStringLiteral("61"), x3, 30,
                               90);
    m_rollOutButton = placed(new QPushButton(QStringLiteral("Calcolo"), area), "Command2", x5, 28,
                             87, 28);
    m_rollOutCaption = caption(area, "Label7", QStringLiteral("Roll Out"), x1, 80, 275);
    m_rollOut = placed(new QLineEdit(area), "Text3", x1, 80, 275, 24);

    m_batteryVoltageCaption = caption(area, "Label10", QStringLiteral("V Batteria"), x1, 150, 87);
    m_batteryVoltage = comboBox(area, "Combo6",
                                {"7,2", "7,3", "7,4", "7,5", "7,6", "7,7", "7,8", "7,9", "8",
                                 "8,1", "8,2", "8,3", "8,4", "8,5", "8,6", "8,7", "8,8"},
                                QStringLiteral("8,40"), x1, 150, 87);
    m_motorKvCaption = caption(area, "Label11", QStringLiteral("KV Motore"), x2, 150, 87);
    // Offers 1400 to 4300 and then 4500 to 4800 in hundreds, so 4400 is not offered.
    m_motorKv = comboBox(area, "Combo7",
                         wholeNumbers(1400, 4300, 100) + wholeNumbers(4500, 4800, 100),
                         QStringLiteral("2200"), x2, 150, 87);
    caption(area, "Label13", QStringLiteral("KM/H"), x3, 150, 87);
    m_speed = placed(new QLineEdit(area), "Text5", x3, 150, 87, 24);
    m_rpmCaption = caption(area, "Label12", QStringLiteral("RPM"), x4, 150, 87);
    m_rpm = placed(new QLineEdit(area), "Text4", x4, 150, 87, 24);
    m_speedButton = placed(new QPushButton(QStringLiteral("Calcolo"), area), "Command3", x5, 148,
                           87, 28);

    m_motorCurrentCaption =
        caption(area, "Label14", QStringLiteral("Assorbimento Motore A/h"), x1, 230, 182);
    // Offers 1 to 30 amps, then 32 to 40 in steps of 2.
    m_motorCurrent = comboBox(area, "Combo8", wholeNumbers(1, 30) + wholeNumbers(32, 40, 2),
                              QStringLiteral("10"), x1, 230, 87);
    m_batteryCapacityCaption = caption(area, "Label15", QStringLiteral("A Batteria"), x3, 230, 87);
    m_batteryCapacity = comboBox(
        area, "Combo9",
        {"0,8",   "1,000", "1,200", "1,400", "1,600", "1,800", "2,000", "2,200", "2,400",
         "2,600", "2,800", "3,000", "3,200", "3,400", "3,600", "3,800", "4,000", "4,200",
         "4,400", "4,500", "4,600", "4,800", "5,000", "5,200", "5,400", "5,600", "5,800",
         "6,000", "6,200", "6,800", "7,000", "7,200", "7,400", "7,600", "8,000", "9,000"},
        QStringLiteral("4,000"), x3, 230, 87);
    caption(area, "Label21", QStringLiteral("Watt Richiesti  Motore"), x4, 230, 182);
    m_motorWatts = placed(new QLineEdit(area), "Text10", x4, 230, 182, 24);

    m_batteryCRatingCaption = caption(area, "Label16", QStringLiteral("C Batteria"), x1, 300, 87);
    m_batteryCRating = comboBox(area, "Combo10",
                                {"10", "20", "25", "30", "35", "40", "45", "50", "55", "60", "70",
                                 "80", "90", "100", "110", "120"},
                                QStringLiteral("25"), x1, 300, 87);
    caption(area, "Label17", QStringLiteral("Watt Batteria  N / C"), x2, 300, 182);
    m_batteryWatts = placed(new QLineEdit(area), "Text6", x2, 300, 182, 24);

    caption(area, "Label18", QStringLiteral("Consumo A  3 m"), x1, 370, 110);
    m_drain3Minutes = placed(new QLineEdit(area), "Text7", x1, 370, 110, 24);
    caption(area, "Label19", QStringLiteral("Consumo A  7 m"), x1 + 122, 370, 110);
    m_drain7Minutes = placed(new QLineEdit(area), "Text8", x1 + 122, 370, 110, 24);
    caption(area, "Label20", QStringLiteral("Consumo A  10 m"), x1 + 244, 370, 120);
    m_drain10Minutes = placed(new QLineEdit(area), "Text9", x1 + 244, 370, 110, 24);
    m_batteryButton = placed(new QPushButton(QStringLiteral("Calcolo"), area), "Command4", x5, 368,
                             87, 28);

    // The three estimate buttons start locked, and the chain unlocks them only from a search
    // onwards.
    for (QPushButton *button : {m_rollOutButton, m_speedButton, m_batteryButton})
        button->setEnabled(false);

    // Pairs each caption with its control by the object name given when the label was made. A name
    // changed in one place must change in both, because findChild finds nothing for a name with no
    // match.
    const std::pair<const char *, QWidget *> captions[] = {
        {"Label1", m_requiredFdr},       {"Label2", m_internalRatio},
        {"Label4", m_searchKind},        {"Label24", m_rules},
        {"Label22", m_chassis},          {"Label3", m_combinations},
        {"Label5", m_bestRatio},         {"Label6", m_exactRatio},
        {"Label8", m_fdr},               {"Label9", m_wheelDiameter},
        {"Label7", m_rollOut},           {"Label10", m_batteryVoltage},
        {"Label11", m_motorKv},          {"Label13", m_speed},
        {"Label12", m_rpm},              {"Label14", m_motorCurrent},
        {"Label15", m_batteryCapacity},  {"Label21", m_motorWatts},
        {"Label16", m_batteryCRating},   {"Label17", m_batteryWatts},
        {"Label18", m_drain3Minutes},    {"Label19", m_drain7Minutes},
        {"Label20", m_drain10Minutes}};
    for (const auto &[name, control] : captions)
        platform::captionFor(area->findChild<QLabel *>(QLatin1String(name)), control);
}

void Form1::setUpTabOrder()
{
    // The search button comes first and takes the focus, so pressing Space at start-up runs a
    // search.
    const QList<QWidget *> order = {m_searchButton,   m_combinations,
                                    m_requiredFdr,    m_internalRatio,
                                    m_searchKind,     m_bestRatio,
                                    m_exactRatio,     m_fdr,
                                    m_wheelDiameter,  m_rollOut,
                                    m_rollOutButton,  m_batteryVoltage,
                                    m_motorKv,        m_rpm,
                                    m_speed,          m_speedButton,
                                    m_motorCurrent,   m_batteryCapacity,
                                    m_batteryCRating, m_batteryWatts,
                                    m_drain3Minutes,  m_drain7Minutes,
                                    m_drain10Minutes, m_batteryButton,
                                    m_motorWatts,     m_chassis,
                                    m_rules,          m_stockOnly};
    platform::setFocusOrder(order);
    m_searchButton->setFocus();
}

void Form1::connectEvents()
{
    // Picks on the chassis and rule boxes fill in a ratio, picks on the two ratio boxes reset the
    // estimates, and the buttons run the calculations.
    connect(m_chassis, &PickComboBox::picked, this, &Form1::chassisLookup);
    connect(m_rules, &PickComboBox::picked, this, &Form1::classLookup);
    connect(m_requiredFdr, &PickComboBox::picked, this, &Form1::resetAfterRequiredRatio);
    connect(m_internalRatio, &PickComboBox::picked, this, &Form1::resetAfterInternalRatio);
    connect(m_searchButton, &QPushButton::clicked, this, &Form1::search);
    connect(m_rollOutButton, &QPushButton::clicked, this, &Form1::computeRollOut);
    connect(m_speedButton, &QPushButton::clicked, this, &Form1::computeSpeed);
    connect(m_batteryButton, &QPushButton::clicked, this, &Form1::computeBattery);
}

void Form1::startUp()
{
    // The FDR box starts with the required ratio's start text, 4,5, so it is not empty before the
    // first search.
    m_fdr->setText(m_requiredFdr->text());
}

void Form1::chassisLookup()
{
    runStep([this] {
        // A chassis that is missing from chassisTable leaves the DTR as it is.
        if (const auto ratio = ratioFor(chassisTable, m_chassis->text()))
            m_internalRatio->setText(*ratio);
    });
}

void Form1::classLookup()
{
    runStep([this] {
        // A rule that is missing from classTable leaves the required FDR as it is.
        if (const auto ratio = ratioFor(classTable, m_rules->text()))
            m_requiredFdr->setText(*ratio);
    });
}

void Form1::resetAfterRequiredRatio()
{
    runStep([this] {
        // A new required ratio makes the last search's FDR stale, so the box is emptied and
        // roll-out, speed and battery must be run again, starting from a fresh search.
        m_fdr->setText(QString());
        disableEstimates();
        emptyEstimates();
    });
}

void Form1::resetAfterInternalRatio()
{
    runStep([this] {
        m_fdr->setText(QString());
        disableEstimates();
        // The chassis is emptied too, because a DTR picked by hand no longer comes from the
        // chassis shown.
        m_chassis->setText(QString());
        emptyEstimates();
    });
}

void Form1::search()
{
    runStep([this] {
        // Old rows, FDR items and results are cleared, and roll-out is unlocked, before any input
        // is read, so if a step below throws, the boxes stay empty and the button stays enabled.
        m_combinations->clear();
        m_fdr->clear();
        m_rollOutButton->setEnabled(true);
        m_bestRatio->clear();
        m_exactRatio->clear();
        m_rollOut->clear();
        const std::optional<double> tolerance = searchTolerance(m_searchKind->text());
        const double required = number(m_requiredFdr, m_requiredFdrCaption);
        const double dtr = number(m_internalRatio, m_internalRatioCaption);
        // The stock is read only when the check box is ticked; a null stock makes searchPairings
        // list every pairing without a module suffix.
        std::optional<Stock> stock;
        if (m_stockOnly->isChecked())
            stock = readStock(m_driveFolder);
        const SearchOutcome outcome = searchPairings(required, m_requiredFdr->text(), dtr,
                                                     tolerance, stock ? &*stock : nullptr);
        platform::appendRows(m_combinations, outcome.rows);
        // The message appears only when the stock filter was on; an empty list without the filter
        // gets no message. runStep already cleared the bar.
        if (stock && outcome.rows.isEmpty())
            statusBar()->showMessage(noStockPairing);
        m_fdr->appendItems(outcome.fdrTexts);
        writeText(m_bestRatio, outcome.best);
        writeText(m_exactRatio, outcome.exact);
        // Set after the items, so the box shows the required text when an exact pairing exists,
        // otherwise the best ratio, or nothing when no row fits.
        m_fdr->setText(outcome.fdrBoxText);
    });
}

void Form1::computeRollOut()
{
    runStep([this] {
        m_rollOut->clear();
        // The speed button unlocks before the inputs are read, so even a zero FDR that is refused
        // below leaves speed enabled.
        m_speedButton->setEnabled(true);
        const double diameter = number(m_wheelDiameter, m_wheelDiameterCaption);
        const double fdr = number(m_fdr, m_fdrCaption);
        // rollOut divides by this ratio. For example, a diameter of 61 and a ratio of 4.5 give 61
        // × 3.14 / 4.5 ≈ 42.56.
        if (fdr == 0) {
            throw platform::Failure(m_fdrCaption->text()
                                        + QStringLiteral(": il rapporto non può essere zero"),
                                    m_fdr);
        }
        writeText(m_rollOut, plainForm(rollOut(diameter, fdr)));
    });
}

void Form1::computeSpeed()
{
    runStep([this] {
        const double volts = number(m_batteryVoltage, m_batteryVoltageCaption);
        const double kv = number(m_motorKv, m_motorKvCaption);
        // The roll-out is read back from its text box, so a value typed there by hand is used. For
        // example, 8.4 V × 2200 KV writes 18480 RPM, and with a roll-out of 42.564 the speed comes
        // to about 47.19 km/h.
        const double rollOutMm = number(m_rollOut, m_rollOutCaption);
        writeText(m_rpm, plainForm(volts * kv));
        // The speed is computed from the motor speed as written, not from volts x kv.
        const double rpm = number(m_rpm, m_rpmCaption);
        writeText(m_speed, plainForm(carSpeed(rpm, rollOutMm)));
        // Reached only when every read above succeeded, so battery unlocks only after a speed has
        // been written.
        m_batteryButton->setEnabled(true);
    });
}

void Form1::computeBattery()
{
    runStep([this] {
        const double amps = number(m_motorCurrent, m_motorCurrentCaption);
        const double volts = number(m_batteryVoltage, m_batteryVoltageCaption);
        const double capacity = number(m_batteryCapacity, m_batteryCapacityCaption);
        const double rating = number(m_batteryCRating, m_batteryCRatingCaption);
        // For example, 10 A gives drains of 0.5, about 1.17 and about 1.67 over 3, 7 and 10
        // minutes. Battery watts show volts × capacity, then that figure times the C rating.
        const BatteryFigures figures = batteryFigures(amps, volts, capacity, rating);
        writeText(m_motorWatts, figures.motorWatts);
        writeText(m_batteryWatts, figures.batteryWatts);
        writeText(m_drain3Minutes, figures.drawn3Minutes);
        writeText(m_drain7Minutes, figures.drawn7Minutes);
        writeText(m_drain10Minutes, figures.drawn10Minutes);
    });
}

void Form1::runStep(const std::function<void()> &steps)
{
    // A refusal stands until the next operation; one that runs without a refusal clears it.
    statusBar()->clearMessage();
    // The lambda receives the reason for a refusal and shows it in the status bar, while steps
    // runs inside runOperation.
    platform::runOperation([this](const QString &why) { statusBar()->showMessage(why); },
                           steps);
}

void Form1::disableEstimates()
{
    // These are the same three buttons that createControls locks at start.
    for (QPushButton *button : {m_rollOutButton, m_speedButton, m_batteryButton})
        button->setEnabled(false);
}

void Form1::emptyEstimates()
{
    // Only the estimate outputs are emptied; the search results on the left are kept.
    for (QLineEdit *box : {m_rollOut, m_rpm, m_speed, m_batteryWatts, m_drain3Minutes,
                           m_drain7Minutes, m_drain10Minutes, m_motorWatts}) {
        box->clear();
    }
}

double Form1::number(PickComboBox *box, const QLabel *caption) const
{
    // Both overloads pass the box, its text and its caption's text, so a refusal can point at the
    // control and name it by its caption.
    return platform::numberIn(box, box->text(), caption->text());
}

double Form1::number(QLineEdit *box, const QLabel *caption) const
{
    return platform::numberIn(box, box->text(), caption->text());
}

} // namespace gear_calc
