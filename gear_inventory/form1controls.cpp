/*
 * Builds every control of Form1 at fixed pixel places on a window of fixed size, giving each its
 * designed object name, caption and combo items, and creates the GearLists that joins the record
 * picker and the list. The member pointers stay null until createControls has run, so
 * setUpTabOrder and any other use of them must come after it. The type and the module options each
 * get their own QButtonGroup, so each choice is exclusive only within its group. setUpTabOrder
 * then chains the controls in a set order and puts the first focus on the picker.
 */
#include "gear_inventory/form1.h"

#include "gear_inventory/icon.h"
#include "gear_inventory/model/gears.h"
#include "platform/ui/fields.h"
#include "platform/ui/fontfit.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

// The window's controls as designed: their places and sizes, captions, items and the order
// of the Tab key. What the controls do is in form1.cpp.

using platform::placed;

namespace gear_inventory {

void Form1::createControls()
{
    // The object names given here and through placed are the designed names of the controls, so
    // each can be found by the name it had in the design.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Rodavo v1.1"));
    setWindowIcon(rodavoIcon());
    // The window keeps the size of its design: 13275 x 7785 twips.
    setFixedSize(885, 519);

    // placed hands back the widget it is given, so each control is created, named and placed in
    // one expression and its typed pointer is kept.
    m_recordList = placed(new QListWidget(this), "List1", 8, 8, 470, 503);
    platform::setUpRecordList(m_recordList);
    // The record list's rows are fitted against the sample rows of usualListRows, which cover both
    // layouts and all four modules.
    platform::fitRowsToWidth(m_recordList, usualListRows());

    m_infoFrame = placed(new QGroupBox(QStringLiteral("Info"), this), "Frame2", 490, 4, 387, 52);
    // The status label is a child of the Info frame, so its place is counted from the frame's
    // corner, not the window's.
    m_status = placed(new QLabel(m_infoFrame), "Label1", 10, 20, 367, 24);

    // Each edit field has its caption to its right.
    const auto caption = [this](const char *name, const QString &text, int y, QWidget *field) {
        // Every field starts at x 490 and is 120 wide, ending at 610, so each caption at x 620 on
        // the field's own y sits just to its right; captionFor ties the label to its field.
        platform::captionFor(placed(new QLabel(text, this), name, 620, y, 120, 24), field);
    };
    m_teeth = placed(new QLineEdit(this), "Text1", 490, 70, 120, 24);
    caption("Label2", QStringLiteral("Denti"), 70, m_teeth);
    m_module = placed(new platform::PickComboBox(this), "Combo3", 490, 102, 120, 24);
    // The module items follow the same order as the four module options further down.
    m_module->addItems({QStringLiteral("0.4"), QStringLiteral("0.6"), QStringLiteral("48"),
                        QStringLiteral("64")});
    caption("Label3", QStringLiteral("Modulo"), 102, m_module);
    m_type = placed(new platform::PickComboBox(this), "Combo2", 490, 134, 120, 24);
    m_type->addItems({QStringLiteral("C"), QStringLiteral("P")});
    caption("Label4", QStringLiteral("Tipo"), 134, m_type);
    m_quantity = placed(new QLineEdit(this), "Text4", 490, 166, 120, 24);
    caption("Label5", QStringLiteral("QTY"), 166, m_quantity);

    // The buttons' column ends at 777 + 100 = 877, the same right edge as the Info frame (490 +
    // 387) and the picker.
    const int buttonX = 777;
    m_saveButton = placed(new QPushButton(QStringLiteral("SAVE"), this), "Command2", buttonX, 68,
                          100, 28);
    m_deleteButton = placed(new QPushButton(QStringLiteral("DELETE"), this), "Command3", buttonX,
                            100, 100, 28);
    m_clearButton = placed(new QPushButton(QStringLiteral("CLEAR"), this), "Command4", buttonX,
                           132, 100, 28);
    m_loadAllButton = placed(new QPushButton(QStringLiteral("LOAD ALL"), this), "Command1",
                             buttonX, 164, 100, 28);

    m_recordPicker = placed(new platform::PickComboBox(this), "Combo1", 490, 228, 387, 26);
    // GearLists needs both widgets, so it is built only once the picker exists, after the list.
    m_lists = std::make_unique<GearLists>(m_recordPicker, m_recordList);
    platform::captionFor(placed(new QLabel(QStringLiteral("Seleziona Elemento"), this), "Label6",
                                490, 206, 387, 20),
                         m_recordPicker);

    placed(new QLabel(QStringLiteral("Ricerca"), this), "Label8", 490, 268, 200, 20);
    m_typeFrame = placed(new QGroupBox(QStringLiteral("Tipo"), this), "Frame1", 490, 290, 150, 82);
    // The type options are children of the Tipo frame, so their places are counted within it.
    m_spurOption = placed(new QRadioButton(QStringLiteral("Corona"), m_typeFrame), "Option1", 12,
                          24, 130, 22);
    m_pinionOption = placed(new QRadioButton(QStringLiteral("Pignone"), m_typeFrame), "Option2",
                            12, 50, 130, 22);
    // The button is created but disabled and hidden, so it takes no clicks, and it is left out of
    // the Tab order below.
    m_spareButton = placed(new QPushButton(QStringLiteral("Command7"), this), "Command7", 660, 384,
                           100, 28);
    m_spareButton->setEnabled(false);
    m_spareButton->hide();

    const int moduleX = 660;
    // The module options are children of the window, not of a frame, at x 660, which is 20 to the
    // right of the Tipo frame's edge (490 + 150).
    m_module04Option = placed(new QRadioButton(QStringLiteral("Modulo 0.4"), this), "Option3",
                              moduleX, 292, 150, 22);
    m_module06Option = placed(new QRadioButton(QStringLiteral("Modulo 0.6"), this), "Option4",
                              moduleX, 314, 150, 22);
    m_module48Option = placed(new QRadioButton(QStringLiteral("Modulo 48"), this), "Option5",
                              moduleX, 336, 150, 22);
    m_module64Option = placed(new QRadioButton(QStringLiteral("Modulo 64"), this), "Option6",
                              moduleX, 358, 150, 22);
    m_findButton = placed(new QPushButton(QStringLiteral("FIND"), this), "Command6", 490, 384, 150,
                          28);

    // Each option group gets its own button group: Qt's automatic exclusivity would join the
    // framed type options with the module options on the window.
    m_typeOptions = new QButtonGroup(this);
    m_typeOptions->addButton(m_spurOption);
    m_typeOptions->addButton(m_pinionOption);
    m_moduleOptions = new QButtonGroup(this);
    for (QRadioButton *option :
         {m_module04Option, m_module06Option, m_module48Option, m_module64Option})
        m_moduleOptions->addButton(option);

    placed(new QLabel(QStringLiteral("Velto Racing Rodavo V1.0"), this), "Label7",
           490, 484, 270, 24);
    m_escButton = placed(new QPushButton(QStringLiteral("ESC"), this), "Command5", buttonX, 480,
                         100, 30);
}

void Form1::setUpTabOrder()
{
    // Tab goes from the picker and the list to the teeth and quantity fields, then through the
    // buttons and the options, and reaches the type and module combos last.
    const QList<QWidget *> order
        = {m_recordPicker,   m_recordList,     m_teeth,          m_quantity,       m_loadAllButton,
           m_saveButton,     m_deleteButton,   m_clearButton,    m_escButton,      m_findButton,
           m_module04Option, m_module06Option, m_module48Option, m_module64Option, m_spurOption,
           m_pinionOption,   m_type,           m_module};
    platform::setFocusOrder(order);
    // The window opens with the focus on the picker.
    m_recordPicker->setFocus();
}

} // namespace gear_inventory
