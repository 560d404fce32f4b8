/*
 * Builds Form1's fixed-size window of 960 by 610 pixels. createControls places each control at set
 * coordinates under its object name, ties each field to its caption label, fills the three
 * pickers' item lists and makes the graph picture last. setUpTabOrder then chains the focus
 * through the controls, so it must run after createControls, whose member pointers it reads.
 * GraphPicture gets its own copy of m_driveFolder as it stands here, so that folder must already
 * be set when createControls runs.
 */
#include "pack_register/form1.h"

#include "pack_register/graphpicture.h"
#include "pack_register/icon.h"
#include "platform/ui/fields.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The window's controls as designed: their places and sizes, captions, items and the order
// of the Tab key. What the controls do is in form1.cpp.

using platform::placed;

namespace pack_register {

void Form1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Celvane v2.0"));
    setWindowIcon(celvaneIcon());
    setFixedSize(960, 610);

    // The graph picture is later placed at the same origin, 939 by 364 pixels, so it covers this
    // list (y 10 to 250), the picker (276 to 302) and the frame "Info" (308 to 364), since 10 +
    // 364 = 374.
    m_recordList = placed(new QListWidget(this), "List1", 10, 10, 940, 240);
    platform::setUpRecordList(m_recordList);

    // The caption sits above the picker, right-aligned, and ends at x 950, the picker's right edge
    // (800 + 150, 10 + 940).
    m_recordPicker = placed(new platform::PickComboBox(this), "Combo1", 10, 276, 940, 26);
    auto *pickerCaption = placed(new QLabel(QStringLiteral("Seleziona Elemento"), this),
                                 "Label6", 800, 256, 150, 18);
    pickerCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::captionFor(pickerCaption, m_recordPicker);

    m_infoFrame = placed(new QGroupBox(QStringLiteral("Info"), this), "Frame2", 10, 308, 480, 56);
    // Its coordinates are relative to the frame, because the frame is its parent.
    m_status = placed(new QLabel(m_infoFrame), "Label1", 10, 22, 460, 24);

    // Four columns below the frame, rows 32 pixels apart.
    const auto row = [](int n) { return 384 + 32 * n; };
    // Places a control 140 by 24 at column x and row n, and its caption 146 pixels to the right.
    // It returns the control with its own type, so each member keeps its class. For example, n = 2
    // gives y 448.
    const auto field = [this, &row](auto *control, const char *name, const char *labelName,
                                    const QString &caption, int x, int n) {
        placed(control, name, x, row(n), 140, 24);
        auto *label = placed(new QLabel(caption, this), labelName, x + 146, row(n), 120, 24);
        platform::captionFor(label, control);
        return control;
    };
    // The left column runs from row 0 to row 5, y 384 to 568. Its captions end at x 276 (10 + 146
    // + 120).
    m_model = field(new QLineEdit(this), "Text1", "Label2", QStringLiteral("Modello"), 10, 0);
    m_capacity = field(new platform::PickComboBox(this), "Combo3", "Label3",
                       QStringLiteral("Capacità"), 10, 1);
    m_discharge = field(new platform::PickComboBox(this), "Combo2", "Label4",
                        QStringLiteral("Scarica"), 10, 2);
    m_weight = field(new QLineEdit(this), "Text4", "Label5", QStringLiteral("Peso"), 10, 3);
    m_package = field(new platform::PickComboBox(this), "Combo4", "Label9",
                      QStringLiteral("Package"), 10, 4);
    m_dimensions
        = field(new QLineEdit(this), "Text3", "Label10", QStringLiteral("Dimensioni"), 10, 5);

    // The buttons sit at x 280, between the left column's captions and the middle column at 400.
    // At 28 pixels high and 2 above their row, each is centred on a 24-pixel field.
    const int buttonX = 280;
    m_saveButton = placed(new QPushButton(QStringLiteral("SAVE"), this), "Command2", buttonX,
                          row(0) - 2, 100, 28);
    m_deleteButton = placed(new QPushButton(QStringLiteral("DELETE"), this), "Command3", buttonX,
                            row(1) - 2, 100, 28);
    m_clearButton = placed(new QPushButton(QStringLiteral("CLEAR"), this), "Command4", buttonX,
                           row(2) - 2, 100, 28);
    m_loadAllButton = placed(new QPushButton(QStringLiteral("LOAD ALL"), this), "Command1",
                             buttonX, row(3) - 2, 100, 28);
    m_escButton = placed(new QPushButton(QStringLiteral("ESC"), this), "Command5", buttonX,
                         row(4) - 2, 100, 28);

    // The middle column's captions end at x 666, just before the right column at 680.
    m_purchaseDate = field(new QLineEdit(this), "Text2", "Label8", QStringLiteral("Data Acquisto"),
                           400, 0);
    m_resistance = field(new QLineEdit(this), "Text5", "Label11", QStringLiteral("m Ohm"), 400, 1);
    m_dischargeCount = field(new QLineEdit(this), "Text6", "Label12",
                             QStringLiteral("Numero Scariche"), 400, 2);
    m_dischargeTime = field(new QLineEdit(this), "Text7", "Label13",
                            QStringLiteral("Tempo Scarica 7.8V"), 680, 0);
    m_packNumber
        = field(new QLineEdit(this), "Text8", "Label14", QStringLiteral("Pacco N°"), 680, 1);
    m_graphFile = field(new QLineEdit(this), "Text9", "Label15", QStringLiteral("File Grafico"),
                        680, 2);
    // "Grafico" and "Storico" continue the right column at rows 3 and 4, as wide as its fields.
    m_graphButton = placed(new QPushButton(QStringLiteral("Grafico"), this), "Command6", 680,
                           row(3) - 2, 140, 28);
    m_historyButton = placed(new QPushButton(QStringLiteral("Storico"), this), "Command7", 680,
                             row(4) - 2, 140, 28);
    // It starts disabled, since no pack is picked yet.
    m_historyButton->setEnabled(false);

    // It lies in the bottom right corner: 700 + 250 = 950 and 580 + 20 = 600, inside the window's
    // 610.
    placed(new QLabel(QStringLiteral("Velto Racing Rodavo V2.0"), this), "Label7",
           700, 580, 250, 20)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The items are texts in ascending order; the picker shows them as given.
    m_capacity->appendItems({"1000", "1500", "2000", "2200", "2500", "2800", "3000",
                           "3200", "3400", "3600", "3800", "4000", "4200", "4400",
                           "4500", "4800", "5000", "5200", "5400", "5500", "5800",
                           "6000", "6200", "6400", "6800", "7000", "7200"});
    m_discharge->appendItems({"1C",  "5C",  "10C",  "15C",  "20C",  "25C",  "30C",  "35C",
                           "40C", "45C", "50C",  "55C",  "60C",  "70C",  "80C",  "90C",
                           "100C", "110C", "120C", "130C", "140C", "150C"});
    m_package->appendItems({"HC", "ST"});

    // The graph lies over the list, the picker and the frame "Info" while it is shown.
    m_graph = std::make_unique<GraphPicture>(this, m_database, m_driveFolder);
}

void Form1::setUpTabOrder()
{
    // The Tab order is not the order on screen: picker, list, two left fields, the buttons, then
    // the remaining fields in pairs.
    const QList<QWidget *> order
        = {m_recordPicker,   m_recordList,    m_model,       m_weight,       m_loadAllButton,
           m_saveButton,     m_deleteButton,  m_clearButton, m_escButton,    m_discharge,
           m_capacity,       m_dimensions,    m_package,     m_purchaseDate, m_resistance,
           m_dischargeCount, m_dischargeTime, m_packNumber,  m_graphButton,  m_graphFile,
           m_historyButton};
    platform::setFocusOrder(order);
    // Focus starts on the picker, the first stop of the order.
    m_recordPicker->setFocus();
}

} // namespace pack_register
