/*
 * A gear-stock window: the constructor builds the controls, wires them and runs startUp, which
 * imports, opens a connection and lists every gear by module. Each button and menu action runs its
 * work through runOperation with the status label, most after opening a fresh connection with
 * m_database.openNew. Lists are filled and cleared only through m_lists, and every fill goes
 * through listGears so that an open to-order window is reloaded afterwards. A picked gear's edited
 * columns are kept in m_seen, and SAVE writes over the gear only while the stored values still
 * match them. Changes made by other copies arrive through the RecordWindowDatabase callbacks set
 * up in connectEvents.
 */
#include "gear_inventory/form1.h"

#include "gear_inventory/model/gears.h"
#include "gear_inventory/model/toorder.h"
#include "gear_inventory/toorderwindow.h"
#include "platform/exchange/accessimport.h"
#include "platform/ui/fields.h"
#include "platform/ui/keyfilters.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/recordwindow.h"
#include "platform/ui/serverdialog.h"
#include "platform/text/inputs.h"
#include "platform/ui/operation.h"
#include "platform/store/recordset.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using platform::runOperation;
using platform::showStatus;

namespace gear_inventory {

Form1::Form1(const QString &driveFolder, QWidget *parent)
    : QWidget(parent), m_database(driveFolder)
{
    // createControls must run first: the tab order, the connections and startUp all use the
    // control pointers it sets.
    createControls();
    setUpTabOrder();
    connectEvents();
    startUp();
}

Form1::~Form1() = default;

void Form1::connectEvents()
{
    // The list's menu: the gears' own actions, then those of the data.
    const auto addMenuAction = [this](const QString &text, const char *name,
                                      void (Form1::*slot)()) {
        // Each action is parented to m_recordList, so it lives as long as the list and is found by
        // its object name.
        auto *action = new QAction(text, m_recordList);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        m_recordList->addAction(action);
    };
    addMenuAction(QStringLiteral("Scorta minima…"), "ScortaMinima", &Form1::setMinimum);
    addMenuAction(QStringLiteral("Da ordinare…"), "DaOrdinare", &Form1::showGearsToOrder);
    // The separator is added before RecordWindowDatabase is made, so any action added to the list
    // after this point comes after it.
    auto *separator = new QAction(m_recordList);
    separator->setSeparator(true);
    m_recordList->addAction(separator);
    // The first callback starts the window over as if it had just opened: lists and picker are
    // emptied and startUp imports and lists again. The second passes other copies' changed records
    // to showChangesOfOthers.
    new platform::RecordWindowDatabase(
        m_database, {this, m_recordList, m_status, platform::gearRecords,
                     {QStringLiteral("gears")}, {},
                     [this] {
                         clearRecordLists();
                         m_recordPicker->setText(QString());
                         startUp();
                     },
                     [this](const platform::ChangedRecords &changes) {
                         showChangesOfOthers(changes);
                     }});
    // Picking a type or module in its combo moves the matching option, so a later FIND or relist
    // uses what the field shows.
    connect(m_recordPicker, &platform::PickComboBox::picked, this, &Form1::selectRecord);
    connect(m_type, &platform::PickComboBox::picked, this, &Form1::typeOptionFollowsField);
    connect(m_module, &platform::PickComboBox::picked, this, &Form1::moduleOptionFollowsField);
    // The key filters only limit typing; save still checks the texts itself before writing.
    for (QWidget *combo : {m_recordPicker, m_type, m_module})
        platform::installKeyFilter(combo, platform::isPickListKey);
    for (QWidget *field : {m_teeth, m_quantity})
        platform::installKeyFilter(field, platform::isDigitKey);
    connect(m_loadAllButton, &QPushButton::clicked, this, &Form1::loadAll);
    connect(m_saveButton, &QPushButton::clicked, this, &Form1::save);
    connect(m_deleteButton, &QPushButton::clicked, this, &Form1::deleteRecord);
    connect(m_clearButton, &QPushButton::clicked, this, &Form1::clearFields);
    connect(m_escButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_findButton, &QPushButton::clicked, this, &Form1::find);
    // refresh is not wrapped itself because deleteRecord calls it from inside its own operation;
    // this button gives it one.
    connect(m_spareButton, &QPushButton::clicked, this,
            [this] { runOperation(m_status, [this] { refresh(); }); });
}

void Form1::startUp()
{
    setWindowTitle(platform::titleWithDatabase(QStringLiteral("Rodavo v1.1"),
                                               m_database.driveFolder()));
    runOperation(m_status, [this] {
        // The options are reset to module 0.4 and spur, so a FIND right after start-up lists spur
        // gears of module 0.4.
        emptyEditFields();
        m_module04Option->setChecked(true);
        m_spurOption->setChecked(true);
        // When the import returns a text, that text replaces the full-list message in the status.
        const QString imported = platform::importAtStart(m_database.driveFolder());
        m_database.openNew();
        // All gears in the full-list layout, ordered by the "M" column of the module query.
        listGears({statements::allByModule, Layout::FullList, {}, QStringLiteral("M"), {}});
        showStatus(m_status, imported.isEmpty() ? messages::fullListLoaded : imported);
    });
}

void Form1::showChangesOfOthers(const platform::ChangedRecords &changes)
{
    platform::showChangesOfOthers(m_recordPicker, m_status, [&] {
        // A few gears changed: their rows alone, so that a list of many thousands never
        // stops the window for the time of reading it whole.
        if (const auto ids = changes.records(QStringLiteral("gears"));
            ids && m_lists->follow(m_database, *ids)) {
            followStock();
            return;
        }
        // The last fill is copied before the lists are cleared and then run again on a new
        // connection; if nothing was listed yet, the lists stay empty.
        const auto lastFill = m_lists->lastFill();
        clearRecordLists();
        if (lastFill) {
            m_database.openNew();
            listGears(*lastFill);
        }
        // Reached after a full relist as well, so the to-order window follows either path.
        followStock();
    });
}

void Form1::selectRecord()
{
    runOperation(m_status, [this] {
        const QString picked = m_recordPicker->text();
        if (picked.isEmpty()) {
            showStatus(m_status, messages::pickAValidItem);
            return;
        }
        showStatus(m_status, QString());
        m_database.openNew();
        // The picker item is split at two spaces here, but at one space in save, deleteRecord and
        // setMinimum.
        const qint64 id = platform::recordIdFromItem(picked, QStringLiteral("  "));
        m_database.recordset.open(statements::selectGear(id), m_database.connection);
        // eof means the query for this id returned no row.
        if (m_database.recordset.eof()) {
            // Another running copy deleted it meanwhile; the fields keep what they hold.
            showStatus(m_status, messages::gearVanished);
        } else {
            const GearRow gear = currentGear(m_database.recordset);
            try {
                platform::setRecordFields({m_teeth, m_module, m_type, m_quantity},
                                          {gear.d, gear.m, gear.t, gear.qty});
            } catch (const platform::Failure &) {
                // A gear that the fields cannot hold whole is not being edited: no SAVE may
                // write cut values over it.
                m_seen.reset();
                m_recordPicker->setText(QString());
                throw;
            }
            // These are the edited columns as read now; save hands them to updateRecord as the
            // values the user has seen.
            m_seen = platform::SeenRecord{
                id, platform::seenValues(m_database.recordset, statements::editedColumns)};
        }
        // Both branches end here, so a pick leaves no recordset or connection open.
        m_database.recordset.close();
        m_database.connection.close();
    });
}

void Form1::typeOptionFollowsField()
{
    const QString type = m_type->text();
    // Any other text leaves both options as they are.
    if (type == QLatin1String("C"))
        m_spurOption->setChecked(true);
    if (type == QLatin1String("P"))
        m_pinionOption->setChecked(true);
}

void Form1::moduleOptionFollowsField()
{
    const QString module = m_module->text();
    for (const auto &[option, optionModule] : moduleOptions()) {
        // The four option modules differ, so at most one option matches; a module outside them
        // changes nothing.
        if (module == optionModule)
            option->setChecked(true);
    }
}

void Form1::loadAll()
{
    runOperation(m_status, [this] {
        showStatus(m_status, messages::loadingFullList);
        emptyEditFields();
        m_module04Option->setChecked(true);
        m_spurOption->setChecked(true);
        clearRecordLists();
        m_database.openNew();
        // Unlike startUp there is no import, and the gears are ordered by the "D" column instead.
        listGears({statements::allByTeeth, Layout::FullList, {}, QStringLiteral("D"), {}});
    });
}

void Form1::save()
{
    runOperation(m_status, [this] {
        // Tooth count and quantity go into whole-number columns, which must hold them exactly.
        if (platform::isBlank(m_teeth->text())
            || platform::isOversizedWholeNumber(m_teeth->text()))
            return platform::refuseInput(m_status, m_teeth, messages::teethMissing);
        if (platform::isBlank(m_module->text()))
            return platform::refuseInput(m_status, m_module, messages::moduleMissing);
        if (platform::isBlank(m_type->text()))
            return platform::refuseInput(m_status, m_type, messages::typeMissing);
        if (!platform::isWholeNumber(m_quantity->text())
            || platform::isOversizedWholeNumber(m_quantity->text())) {
            return platform::refuseInput(m_status, m_quantity, messages::quantityInvalid);
        }

        // An empty picker means a new gear; otherwise the picked gear is updated by its id.
        const QString picked = m_recordPicker->text();
        m_database.openNew();
        const QString d = m_teeth->text();
        const QString m = m_module->text();
        const QString t = m_type->text();
        const QString qty = m_quantity->text();
        if (picked.isEmpty()) {
            // A SAVE repeated after a lost answer never makes a second gear.
            const bool written =
                m_newGear.run(m_database.connection, statements::insertGear(d, m, t, qty));
            showStatus(m_status, written ? messages::inserted : messages::insertedBefore);
        } else {
            const qint64 id = platform::recordIdFromItem(picked, QStringLiteral(" "));
            const QString update = statements::updateGear(d, m, t, qty, id);
            // A gear picked here is written only while it holds what the pick showed: another
            // computer's change since is never written over unseen.
            platform::SeenRecord now;
            const platform::GuardedUpdate outcome =
                platform::updateRecord(m_database.connection, QStringLiteral("Gears"),
                                       statements::editedColumns, m_seen, id, update, &now);
            if (outcome != platform::GuardedUpdate::Written) {
                // The edit stays in the fields; a changed gear's new values are said, and the
                // next SAVE writes over them, now seen.
                m_database.connection.close();
                // A Gone outcome leaves m_seen as it was; only a Changed one takes the values now
                // found.
                if (outcome == platform::GuardedUpdate::Gone)
                    return showStatus(m_status, messages::gearVanishedOnSave);
                m_seen = now;
                return showStatus(m_status, messages::gearChangedOnSave(now.values));
            }
            // After a write m_seen is emptied.
            m_seen.reset();
            showStatus(m_status, QString());
        }
        // The lists are read again over the connection of the write.
        relist();
    });
}

void Form1::deleteRecord()
{
    runOperation(m_status, [this] {
        const QString picked = m_recordPicker->text();
        if (picked.isEmpty()) {
            showStatus(m_status, messages::pickAnItem);
            return;
        }
        m_database.openNew();
        const qint64 id = platform::recordIdFromItem(picked, QStringLiteral(" "));
        // The connection is closed right after the delete; refresh opens a new one.
        m_database.connection.execute(statements::deleteGear(id));
        m_database.connection.close();
        showStatus(m_status, messages::deleted);
        clearRecordLists();
        // Module and type stay in their fields, so the options follow them and refresh lists the
        // deleted gear's type and module again.
        m_teeth->clear();
        m_quantity->clear();
        typeOptionFollowsField();
        moduleOptionFollowsField();
        refresh();
    });
}

void Form1::clearFields()
{
    // Emptying the picker as well makes the next SAVE insert a new gear.
    m_teeth->clear();
    m_module->setText(QString());
    m_type->setText(QString());
    m_recordPicker->setText(QString());
    m_quantity->clear();
    showStatus(m_status, messages::cleared);
}

void Form1::find()
{
    runOperation(m_status, [this] {
        // The lists are cleared before the module check, so with no module option checked they
        // stay empty.
        clearRecordLists();
        m_database.openNew();
        const QString module = checkedModule();
        if (module.isEmpty())
            return;
        const std::pair<QRadioButton *, QString> types[] = {
            {m_spurOption, QStringLiteral("C")}, {m_pinionOption, QStringLiteral("P")}};
        for (const auto &[option, type] : types) {
            if (!option->isChecked())
                continue;
            // Spur gears of module 0.4 have always been listed in the full-list layout.
            const bool fullList = type == QLatin1String("C") && module == QLatin1String("0.4");
            listGears(GearLists::gearsOf(module, type,
                                         fullList ? Layout::FullList : Layout::Filtered));
            showStatus(m_status, listTitle(type, module));
        }
    });
}

void Form1::refresh()
{
    // A fresh connection, then the same relisting that save uses over its write connection.
    clearRecordLists();
    m_database.openNew();
    relist();
}

void Form1::relist()
{
    clearRecordLists();
    for (const QString type : {QStringLiteral("C"), QStringLiteral("P")}) {
        // Emptying the fields empties the type too, so at most one type is listed.
        if (m_type->text() != type)
            continue;
        emptyEditFields();
        const QString module = checkedModule();
        if (!module.isEmpty())
            listGears(GearLists::gearsOf(module, type, Layout::Filtered));
    }
}

void Form1::setMinimum()
{
    runOperation(m_status, [this] {
        const QListWidgetItem *row = m_recordList->currentItem();
        if (!row)
            return showStatus(m_status, messages::pickAnItem);
        // The selected list row, not the picker, names the gear; its id is split at one space.
        const qint64 id = platform::recordIdFromItem(row->text(), QStringLiteral(" "));
        m_database.openNew();
        const QStringList minimumColumn{QStringLiteral("Min")};
        std::optional<std::pair<GearRow, QString>> found;
        platform::SeenRecord seen{id, {}};
        // seen takes the Min column as read now, which updateIfUnchanged later compares against.
        m_database.forEachRow(statements::minimumOf(id), [&](const platform::Recordset &gear) {
            found = {currentGear(gear), gear.text(QStringLiteral("Min"))};
            seen.values = platform::seenValues(gear, minimumColumn);
        });
        if (!found)
            return showStatus(m_status, messages::gearVanished);
        const auto &[gear, minimum] = *found;
        // A blank text removes the minimum; otherwise it must be a whole number that is not
        // oversized.
        const auto refusal = [](const QString &text) {
            const bool whole = platform::isBlank(text)
                               || (platform::isWholeNumber(text)
                                   && !platform::isOversizedWholeNumber(text));
            return whole ? QString() : messages::minimumInvalid;
        };
        const std::optional<QString> answer = platform::askWholeNumber(
            this, QStringLiteral("Scorta minima"),
            gearName(gear) + QStringLiteral("\nScorta minima (vuoto per nessuna):"), minimum,
            refusal);
        if (!answer)
            return;
        // The answer is checked again after the dialog returns, with the same rule it was given.
        if (const QString reason = refusal(*answer); !reason.isEmpty())
            return platform::refuseInput(m_status, m_recordList, reason);
        const bool removed = platform::isBlank(*answer);

        // The minimum that the dialog showed is written over only while it is still so: the
        // dialog may have stood open while another computer changed it.
        m_database.openNew();
        platform::SeenRecord now;
        const platform::GuardedUpdate outcome = platform::updateIfUnchanged(
            m_database.connection, QStringLiteral("Gears"), minimumColumn, seen,
            statements::setMinimum(id, *answer), &now);
        m_database.connection.close();
        if (outcome == platform::GuardedUpdate::Gone)
            return showStatus(m_status, messages::gearVanished);
        if (outcome == platform::GuardedUpdate::Changed) {
            // The first seen value is the minimum now in the table, shown with the gear's name.
            return showStatus(m_status, messages::minimumChangedMeanwhile(now.values.value(0))
                                            + gearName(gear));
        }
        showStatus(m_status, (removed ? messages::minimumRemoved
                                      : messages::minimumSet.arg(answer->trimmed().toLongLong()))
                                 + gearName(gear));
        // The listed rows are marked again against the gears to order, read after the write.
        platform::markRecordRows(m_recordPicker, m_recordList,
                                 platform::recordIds(m_recordList, QStringLiteral(" ")),
                                 gearsToOrder(m_database));
        followStock();
    });
}

void Form1::showGearsToOrder()
{
    runOperation(m_status, [this] {
        // The to-order window is made once, parented to this window, and reused; it is reloaded on
        // every show.
        if (!m_toOrder)
            m_toOrder = new ToOrderWindow(m_database.driveFolder(), this);
        m_toOrder->reload();
        m_toOrder->show();
        m_toOrder->raise();
        m_toOrder->activateWindow();
    });
}

void Form1::emptyEditFields()
{
    // Unlike clearFields, this leaves the picker and the status as they are.
    m_teeth->clear();
    m_module->setText(QString());
    m_type->setText(QString());
    m_quantity->clear();
}

std::array<std::pair<QRadioButton *, QString>, 4> Form1::moduleOptions() const
{
    // checkedModule returns the first checked option in this order.
    return {{{m_module04Option, QStringLiteral("0.4")},
             {m_module06Option, QStringLiteral("0.6")},
             {m_module48Option, QStringLiteral("48")},
             {m_module64Option, QStringLiteral("64")}}};
}

QString Form1::checkedModule() const
{
    for (const auto &[option, module] : moduleOptions()) {
        if (option->isChecked())
            return module;
    }
    // An empty module makes both find and relist list nothing.
    return {};
}

void Form1::listGears(const ListFill &fill)
{
    m_lists->fill(m_database, fill);
    // Every fill passes here, so the to-order window follows each listing.
    followStock();
}

void Form1::clearRecordLists()
{
    m_lists->clear();
}

void Form1::followStock()
{
    // A hidden to-order window is not reloaded here; showGearsToOrder reloads it when it is shown.
    if (m_toOrder && m_toOrder->isVisible())
        m_toOrder->reload();
}

} // namespace gear_inventory
