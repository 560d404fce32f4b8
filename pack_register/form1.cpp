/*
 * The Celvane main window edits one LiPo pack at a time, through its fields, a picker combo and a
 * record list. startUp imports, then lists the packs. Picking one loads its card into the fields
 * and remembers it in m_seen. save checks the fields and then inserts a new pack, or updates the
 * picked one only while it still holds what was seen, and lists everything again. Each operation
 * opens m_database anew and closes the connection when it is done. History windows are kept per
 * pack ID, and they write back through savePackFromHistory. A change by others refreshes the lists
 * and the histories.
 */
#include "pack_register/form1.h"

#include "pack_register/graphpicture.h"
#include "pack_register/historywindow.h"
#include "pack_register/model/packs.h"
#include "platform/exchange/accessimport.h"
#include "platform/store/drivepath.h"
#include "platform/ui/fields.h"
#include "platform/ui/keyfilters.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/recordwindow.h"
#include "platform/ui/serverdialog.h"
#include "platform/text/inputs.h"
#include "platform/ui/operation.h"
#include "platform/store/recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using platform::runOperation;
using platform::showStatus;

namespace pack_register {

namespace {

// Columns whose missing value a picked pack shows as "-", as a save stores it.
const QStringList dashedColumns = {QStringLiteral("Data"), QStringLiteral("mH"),
                                   QStringLiteral("NS"), QStringLiteral("TS"),
                                   QStringLiteral("F")};

} // namespace

// The controls must exist before connectEvents wires them and before startUp fills them.
Form1::Form1(const QString &driveFolder, QWidget *parent)
    : QWidget(parent), m_database(driveFolder), m_driveFolder(driveFolder)
{
    createControls();
    setUpTabOrder();
    connectEvents();
    startUp();
}

Form1::~Form1() = default;

void Form1::connectEvents()
{
    // The three callables close the histories, start the window over with empty lists and picker,
    // and pass on the tables that others changed. The lipo and lipolog tables are the ones named
    // here.
    new platform::RecordWindowDatabase(
        m_database, {this, m_recordList, m_status, platform::packRecords,
                     {QStringLiteral("lipo"), QStringLiteral("lipolog")},
                     [this] { closeHistories(); },
                     [this] {
                         clearRecordLists();
                         m_recordPicker->setText(QString());
                         startUp();
                     },
                     [this](const platform::ChangedRecords &changes) {
                         showChangesOfOthers(changes.tables());
                     }});
    connect(m_recordPicker, &platform::PickComboBox::picked, this, &Form1::selectPack);
    // These fields accept only digit keys.
    for (QWidget *field : QList<QWidget *>{m_capacity, m_weight, m_dischargeCount, m_packNumber})
        platform::installKeyFilter(field, platform::isDigitKey);
    for (QWidget *combo : {m_recordPicker, m_discharge, m_package})
        platform::installKeyFilter(combo, platform::isPickListKey);
    connect(m_loadAllButton, &QPushButton::clicked, this, &Form1::loadAll);
    connect(m_saveButton, &QPushButton::clicked, this, &Form1::save);
    connect(m_deleteButton, &QPushButton::clicked, this, &Form1::deletePack);
    connect(m_clearButton, &QPushButton::clicked, this, &Form1::clearFields);
    connect(m_escButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_graphButton, &QPushButton::clicked, this, &Form1::toggleGraph);
    connect(m_historyButton, &QPushButton::clicked, this, &Form1::openHistory);
    // Every edit of the picker text re-checks whether the history button may be enabled.
    connect(m_recordPicker, &QComboBox::editTextChanged, this, &Form1::historyFollowsPick);
}

void Form1::historyFollowsPick()
{
    // The history is a pack's: it opens while the picker holds one of its items, or the
    // item of a pack that is still listed under its number (another computer may have changed
    // the pack since the pick, whose text then stays as the user picked it).
    const QString text = m_recordPicker->text();
    // The number is the text up to its first space, plus that space. For "12 Nova 5000" it is "12
    // ", which matches an item starting with "12 " but not one starting with "120 ".
    const QString number = text.section(u' ', 0, 0) + u' ';
    m_historyButton->setEnabled(
        !text.isEmpty()
        && (m_recordPicker->findText(text) >= 0
            || (text.contains(u' ')
                && m_recordPicker->findText(number, Qt::MatchStartsWith) >= 0)));
}

void Form1::startUp()
{
    // The title is rebuilt at each start, so it always names the database now in use.
    setWindowTitle(platform::titleWithDatabase(QStringLiteral("Celvane v2.0"),
                                               m_database.driveFolder()));
    runOperation(m_status, [this] {
        emptyFields({m_model, m_capacity, m_discharge, m_weight, m_dimensions, m_package});
        m_graph->showOnNextPress();
        // An empty message means nothing was imported, and the status then says the full list was
        // loaded.
        const QString imported = platform::importAtStart(m_database.driveFolder());
        m_database.openNew();
        m_graph->createFolder();
        listPacks(statements::startUp);
        showStatus(m_status, imported.isEmpty() ? messages::fullListLoaded : imported);
    });
}

void Form1::closeHistories()
{
    // A pack's history belongs to the database it was read from.
    for (HistoryWindow *history : std::as_const(m_histories)) {
        if (history)
            history->close();
    }
    m_histories.clear();
}

void Form1::showChangesOfOthers(const QStringList &tables)
{
    // A history shows its pack's card too: any change may be one of its own.
    for (HistoryWindow *history : std::as_const(m_histories)) {
        if (history)
            history->showChangesOfOthers();
    }
    // Only changes to packs touch the lists; a change to the logs affects only the histories
    // above.
    if (!tables.contains(QStringLiteral("lipo")))
        return;
    platform::showChangesOfOthers(m_recordPicker, m_status, [this] {
        // Copied first because clearRecordLists empties m_lastFill. An empty copy means the lists
        // were not filled, so none is filled again.
        const QString lastFill = m_lastFill;
        clearRecordLists();
        if (!lastFill.isEmpty()) {
            m_database.openNew();
            listPacks(lastFill);
        }
    });
    // The lists may have changed, so the history button is checked again.
    historyFollowsPick();
}

void Form1::selectPack()
{
    runOperation(m_status, [this] {
        if (m_recordPicker->text().isEmpty()) {
            showStatus(m_status, messages::pickAValidItem);
            return;
        }
        showStatus(m_status, QString());
        // Here the picker text is cut on two spaces, where save, delete and history cut on one.
        // idFromParts reads the first piece either way.
        splitPickerText(QStringLiteral("  "));
        m_database.openNew();
        m_database.recordset.open(statements::selectPack(idFromParts()), m_database.connection);
        const platform::Recordset &row = m_database.recordset;
        if (row.eof()) {
            // Another running copy deleted it meanwhile; the fields keep what they hold.
            showStatus(m_status, messages::packVanished);
        } else {
            QStringList texts;
            for (const QString &column : packColumns) {
                // Example: a null mH shows "-", as a save would have stored it, while a null
                // column outside dashedColumns shows the recordset's text.
                const bool dashed = row.isNull(column) && dashedColumns.contains(column);
                texts << (dashed ? QStringLiteral("-") : row.text(column));
            }
            try {
                platform::setRecordFields(packFields(), texts);
            } catch (const platform::Failure &) {
                // A pack that the fields cannot hold whole is not being edited: no SAVE may
                // write cut values over it.
                m_seen.reset();
                m_recordPicker->setText(QString());
                throw;
            }
            // Remembers the pack's ID and values as read, so that a later SAVE can tell whether
            // someone else changed it.
            m_seen = platform::SeenRecord{idFromParts(), platform::seenValues(row, packColumns)};
        }
        m_database.recordset.close();
        m_database.connection.close();
    });
}

void Form1::loadAll()
{
    runOperation(m_status, [this] { reloadAll(); });
}

void Form1::reloadAll()
{
    showStatus(m_status, messages::loadingFullList);
    emptyFields(packFields());
    clearRecordLists();
    m_database.openNew();
    listPacks(statements::reload);
}

void Form1::save()
{
    // The graph is hidden whenever storePack returns, even when it refused to write.
    runOperation(m_status, [this] {
        storePack();
        m_graph->hide();
    });
}

bool Form1::storePack()
{
    const auto refuse = [this](QWidget *field, const QString &message) {
        platform::refuseInput(m_status, field, message);
        return false;
    };
    // The checks run in field order and stop at the first failure, returning false with nothing
    // written.
    if (platform::isBlank(m_model->text()))
        return refuse(m_model, messages::modelMissing);
    if (platform::isBlank(m_capacity->text()))
        return refuse(m_capacity, messages::capacityMissing);
    if (platform::isBlank(m_discharge->text()))
        return refuse(m_discharge, messages::ratingMissing);
    if (!platform::isDecimalNumber(m_weight->text()))
        return refuse(m_weight, messages::weightInvalid);
    if (platform::isBlank(m_package->text()))
        return refuse(m_package, messages::packageMissing);

    splitPickerText(QStringLiteral(" "));
    m_database.openNew();
    // Must run before packValues, so empty fields are stored as "-" and an HC or ST pack gets its
    // default dimensions.
    fillInEmptyFields();
    bool insertedBefore = false;
    // An empty picker means no pack is being edited, so SAVE inserts.
    if (m_recordPicker->text().isEmpty()) {
        // A SAVE repeated after a lost answer never makes a second pack.
        insertedBefore =
            !m_newPack.run(m_database.connection, statements::insertPack(packValues()));
        showStatus(m_status, messages::inserted);
    } else {
        const qint64 id = idFromParts();
        const QString update = statements::updatePack(packValues(), id);
        // A pack picked here is written only while it holds what the pick showed: another
        // computer's change since is never written over unseen.
        platform::SeenRecord now;
        // now receives the row as the database holds it at this moment, whatever the outcome.
        const platform::GuardedUpdate outcome = platform::updateRecord(
            m_database.connection, QStringLiteral("Lipo"), packColumns, m_seen, id, update, &now);
        if (outcome != platform::GuardedUpdate::Written) {
            // The edit stays in the fields; a changed pack's new values are said, and the next
            // SAVE writes over them, now seen.
            m_database.connection.close();
            if (outcome == platform::GuardedUpdate::Gone) {
                showStatus(m_status, messages::packVanishedOnSave);
            } else {
                showStatus(m_status, messages::packChangedOnSave(changedFields(*m_seen, now)));
                // The pack's current values become the seen ones, so repeating SAVE writes over
                // them knowingly.
                m_seen = now;
            }
            return false;
        }
        // Once written, the pick is spent: the reload below empties the fields and the picker.
        m_seen.reset();
        showStatus(m_status, QString());
    }
    m_database.connection.close();
    clearRecordLists();
    reloadAll();
    // The list's own status would hide that the pack was there already.
    if (insertedBefore)
        showStatus(m_status, messages::insertedBefore);
    return true;
}

void Form1::deletePack()
{
    runOperation(m_status, [this] {
        if (m_recordPicker->text().isEmpty()) {
            showStatus(m_status, messages::pickAnItem);
            return;
        }
        splitPickerText(QStringLiteral(" "));
        m_database.openNew();
        m_database.connection.execute(statements::deletePack(idFromParts()));
        m_database.connection.close();
        showStatus(m_status, messages::deleted);
        clearRecordLists();
        emptyFields({m_model, m_capacity, m_discharge, m_package, m_weight});
        reloadAll();
    });
}

void Form1::clearFields()
{
    // Emptying the picker too makes the next SAVE insert a new pack instead of updating one.
    emptyFields({m_model, m_capacity, m_discharge, m_recordPicker, m_purchaseDate, m_dimensions,
                 m_weight, m_resistance, m_dischargeCount, m_dischargeTime, m_packNumber,
                 m_graphFile, m_package});
    showStatus(m_status, messages::cleared);
    m_graph->hide();
}

void Form1::toggleGraph()
{
    runOperation(m_status, [this] {
        // Nothing happens when the pack has no graph file.
        if (!m_graphFile->text().isEmpty())
            m_graph->press(m_graphFile->text());
    });
}

void Form1::fillInEmptyFields()
{
    for (QLineEdit *box : {m_purchaseDate, m_resistance, m_dischargeCount, m_dischargeTime,
                           m_packNumber, m_graphFile}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("-"));
    }
    // Only HC (139x47x25) and ST (135x48x25) get default dimensions; any other package leaves them
    // empty.
    if (m_dimensions->text().isEmpty()) {
        if (m_package->text() == QLatin1String("HC"))
            m_dimensions->setText(QStringLiteral("139x47x25"));
        if (m_package->text() == QLatin1String("ST"))
            m_dimensions->setText(QStringLiteral("135x48x25"));
    }
}

// The order must match packColumns: setRecordFields fills these from values in that order, and
// changedFields pairs them by index with m_seen's values.
QList<QWidget *> Form1::packFields() const
{
    return {m_model,          m_capacity,      m_discharge,    m_weight,
            m_package,        m_dimensions,    m_purchaseDate, m_resistance,
            m_dischargeCount, m_dischargeTime, m_packNumber,   m_graphFile};
}

QStringList Form1::packValues() const
{
    QStringList values;
    for (const QWidget *field : packFields())
        values << platform::fieldText(field);
    return values;
}

void Form1::emptyFields(const QList<QWidget *> &fields)
{
    for (QWidget *field : fields)
        platform::setFieldText(field, QString());
}

void Form1::clearRecordLists()
{
    m_recordPicker->clear();
    m_recordList->clear();
    // An empty m_lastFill marks the lists as not filled, so a change by others does not refill
    // them.
    m_lastFill.clear();
}

void Form1::listPacks(const QString &query)
{
    // Kept so that a change by others can refill the lists with the same statement.
    m_lastFill = query;
    platform::RecordLists lists(m_recordPicker, m_recordList);
    m_database.forEachRow(query, [&](const platform::Recordset &row) {
        const PackRow pack = currentPack(row);
        lists.append(pickerItem(pack), listItem(pack));
    });
}

void Form1::openHistory()
{
    runOperation(m_status, [this] {
        splitPickerText(QStringLiteral(" "));
        const qint64 pack = idFromParts();
        // A pack has at most one history window; asking again brings the open one forward.
        if (HistoryWindow *open = m_histories.value(pack)) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
        QString title;
        m_database.openNew();
        m_database.forEachRow(statements::selectPack(pack), [&](const platform::Recordset &row) {
            title = historyTitle(row.text(QStringLiteral("P")), row.text(QStringLiteral("M")));
        });
        // No row means the pack is gone, and the title stays empty.
        if (title.isEmpty())
            return showStatus(m_status, messages::packVanished);
        // Named with the database, as the main window is, so that no window shows one
        // database's history while the title names another.
        auto *window = new HistoryWindow(
            m_driveFolder, pack, platform::titleWithDatabase(title, m_driveFolder),
            [this](qint64 id, const QString &resistance, const QString &discharges) {
                return savePackFromHistory(id, resistance, discharges);
            },
            this);
        // Keyed by pack ID, so the check above and closeHistories find the window.
        m_histories.insert(pack, window);
        window->show();
    });
}

QString Form1::savePackFromHistory(qint64 pack, const QString &resistance,
                                   const QString &discharges)
{
    // A pack missing from the picker triggers a full reload, once. If it is still missing, it was
    // deleted, and the reply starts with cardNotUpdated.
    if (pickerRowOf(pack) < 0)
        loadAll();
    const int row = pickerRowOf(pack);
    if (row < 0) {
        showStatus(m_status, messages::packVanished);
        return messages::cardNotUpdated + m_status->text();
    }
    // Loads the card and m_seen, so storePack performs the guarded update of this pack.
    pickPack(pack);
    // A history without a resistance keeps the one on the card.
    if (!resistance.isEmpty())
        platform::setFieldText(m_resistance, resistance);
    platform::setFieldText(m_dischargeCount, discharges);
    bool stored = false;
    // stored stays false unless storePack returns true.
    runOperation(m_status, [&] {
        stored = storePack();
        m_graph->hide();
    });
    if (!stored)
        return messages::cardNotUpdated + m_status->text();
    // The save lists every pack afresh with empty fields: the pack is shown again as saved.
    if (pickerRowOf(pack) >= 0)
        pickPack(pack);
    showStatus(m_status, messages::cardUpdated(m_packNumber->text(), m_model->text(), resistance,
                                               discharges));
    return m_status->text();
}

void Form1::pickPack(qint64 pack)
{
    // For a pack that is not listed, the row is -1, itemText gives an empty string, and selectPack
    // then asks for a valid item.
    m_recordPicker->setText(m_recordPicker->itemText(pickerRowOf(pack)));
    selectPack();
}

int Form1::pickerRowOf(qint64 pack) const
{
    for (int row = 0; row < m_recordPicker->count(); ++row) {
        bool ok = false;
        // ok keeps an item whose first piece is not a number from matching, even when pack is 0.
        if (m_recordPicker->itemText(row).section(u' ', 0, 0).toLongLong(&ok) == pack && ok)
            return row;
    }
    return -1;
}

void Form1::splitPickerText(const QString &cut)
{
    m_idParts = m_recordPicker->text().split(cut);
}

qint64 Form1::idFromParts() const
{
    // split always yields at least one piece, even for empty text, so first() has an element to
    // read.
    return platform::recordIdFromItem(m_idParts.first(), QString());
}

QStringList Form1::changedFields(const platform::SeenRecord &seen,
                                 const platform::SeenRecord &now) const
{
    const QList<QWidget *> fields = packFields();
    QStringList changed;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The values are compared by position. A changed field is reported as its accessible name
        // and new value, for example the weight name followed by "320", and a missing new value
        // reads "(vuoto)".
        if (seen.values.value(i) != now.values.value(i)) {
            changed << fields.at(i)->accessibleName() + u' '
                           + now.values.value(i).value_or(QStringLiteral("(vuoto)"));
        }
    }
    return changed;
}

} // namespace pack_register
