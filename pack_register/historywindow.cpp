/*
 * Shows one pack's history in a window of its own. It reads the pack's rated capacity, its
 * discharge count and its log entries from the suite database, and shows the entries in a table
 * through LogModel and their health as a chart and a summary. The fields below the table add,
 * change or delete an entry. Each operation opens its own connection, runs through runOperation
 * with the status label, and ends with refresh, which reads everything again and picks the same
 * entry by its ID. The window reads again whenever it becomes active again and when other
 * computers change the data. "Aggiorna scheda" hands a resistance and a discharge count back
 * through the PackUpdate callback.
 */
#include "pack_register/historywindow.h"

#include "pack_register/logchart.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/text/failure.h"
#include "platform/ui/datefield.h"
#include "platform/text/inputs.h"
#include "platform/text/numbers.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/operation.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

namespace pack_register {

namespace {

// Shown when a change updates no row: the entry was deleted meanwhile.
const QString vanishedEntry =
    QStringLiteral("La voce scelta non esiste più: è stata eliminata. Le modifiche non sono "
                   "state salvate");
// Shown when a change or delete finds no selected row.
const QString pickAnEntry = QStringLiteral("Scegliere una voce dello storico");
// Shown when measuresSomething refuses an entry that has none of these measures.
const QString emptyEntry =
    QStringLiteral("Voce senza misure: scrivere almeno uno fra mAh, mΩ, celle e tempo");

// Quotes the trimmed text. For example, field "mAh" and text " 0 " give: mAh: "0" non è una
// misura...
QString notAMeasure(const QString &field, const QString &text)
{
    return field + QStringLiteral(": \"") + text.trimmed()
           + QStringLiteral("\" non è una misura: deve essere maggiore di zero");
}

// Returns the control it names, so that a control can be made, named and stored in one expression.
template<typename Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

// The entries as the table shows them, newest first: each value's text made when it is asked
// for, so that a long history lists at once.
class LogModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps a pointer, not a copy: the list must outlive the model, and it must be passed again
    // each time it is replaced. A reset also drops the view's selection, which is why readAgain
    // picks the row again.
    void setEntries(const QList<LogEntry> *entries)
    {
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }
    // A flat table: only the invisible root has rows, and there are none before the first
    // setEntries.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_entries ? 0 : int(m_entries->size());
    }
    // Seven columns, one for each header.
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(headers().size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headers().value(section);
        return {};
    }
    // Columns 2 and 3 (mAh and mΩ) are right-aligned like numbers. A capacity or resistance that
    // is absent shows as empty text.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_entries || index.row() >= m_entries->size())
            return {};
        if (role == Qt::TextAlignmentRole && (index.column() == 2 || index.column() == 3))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // A text too long for its column is read whole on hover.
        if (role == Qt::ToolTipRole)
            role = Qt::DisplayRole;
        if (role != Qt::DisplayRole)
            return {};
        const LogEntry &entry = m_entries->at(index.row());
        switch (index.column()) {
        case 0:
            return entry.date.toString(QStringLiteral("dd/MM/yyyy"));
        case 1:
            return entry.kind;
        case 2:
            return entry.capacity ? QString::number(*entry.capacity) : QString();
        case 3:
            return entry.resistance ? platform::plainForm(*entry.resistance) : QString();
        case 4:
            return entry.cells;
        case 5:
            return entry.time;
        // Column 6, the last, is the note.
        default:
            return entry.note;
        }
    }

private:
    // Built once and shared by every model.
    static const QStringList &headers()
    {
        static const QStringList names{QStringLiteral("Data"),  QStringLiteral("Tipo"),
                                       QStringLiteral("mAh"),   QStringLiteral("mΩ"),
                                       QStringLiteral("Celle"), QStringLiteral("Tempo"),
                                       QStringLiteral("Note")};
        return names;
    }

    const QList<LogEntry> *m_entries = nullptr;
};

// With WA_DeleteOnClose, closing the window deletes it, which turns Form1's QPointer for this pack
// to null. The constructor's refresh is the first reading, so changeEvent skips the activation
// that follows it.
HistoryWindow::HistoryWindow(const QString &driveFolder, qint64 pack, const QString &title,
                             PackUpdate updatePack, QWidget *parent)
    : QWidget(parent, Qt::Window), m_driveFolder(driveFolder), m_pack(pack),
      m_updatePack(std::move(updatePack))
{
    setObjectName(QStringLiteral("Storico"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    refresh();
}

void HistoryWindow::createControls()
{
    // The model is parented to the window, so the window's deletion takes it along.
    m_model = new LogModel(this);
    m_table = named(new QTableView(this), "Voci");
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // Rows are as tall as a line of the font plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Columns fit the rows in sight and a few more: a long history is sized in no time.
    m_table->horizontalHeader()->setResizeContentsPrecision(10);

    m_date = named(new platform::DateField(this), "Data");
    // A new entry is dated today until the user changes it.
    m_date->setDate(QDate::currentDate());
    m_kind = named(new QComboBox(this), "Tipo");
    // The kinds come from logKinds; showEntry maps an entry's kind back through the same list.
    m_kind->addItems(logKinds);
    m_capacity = named(new QLineEdit(this), "mAh");
    m_resistance = named(new QLineEdit(this), "mOhm");
    m_cells = named(new QLineEdit(this), "Celle");
    m_time = named(new QLineEdit(this), "Tempo");
    m_note = named(new QLineEdit(this), "Note");
    auto *fields = new QFormLayout;
    // The "&" marks each caption's mnemonic letter; setBuddy then makes Alt plus that letter focus
    // the field.
    const std::pair<QString, QWidget *> rows[] = {
        {QStringLiteral("&Data"), m_date},          {QStringLiteral("T&ipo"), m_kind},
        {QStringLiteral("&mAh"), m_capacity},       {QStringLiteral("m&Ω (pacco)"), m_resistance},
        {QStringLiteral("&Celle (mΩ)"), m_cells},   {QStringLiteral("T&empo"), m_time},
        {QStringLiteral("&Note"), m_note}};
    for (const auto &[caption, field] : rows) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        // The underlined letter is drawn apart from its neighbours, without their kerning,
        // so the caption can come out a little wider than Qt measured it: room for that.
        label->setMinimumWidth(label->sizeHint().width()
                               + label->fontMetrics().horizontalAdvance(u' '));
        fields->addRow(label, field);
    }

    m_add = named(new QPushButton(QStringLiteral("Aggiungi"), this), "Aggiungi");
    m_change = named(new QPushButton(QStringLiteral("Modifica"), this), "Modifica");
    m_delete = named(new QPushButton(QStringLiteral("Elimina"), this), "Elimina");
    m_updateCard = named(new QPushButton(QStringLiteral("Aggiorna scheda"), this),
                         "AggiornaScheda");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_add, m_change, m_delete, m_updateCard})
        buttons->addWidget(button);
    buttons->addStretch();

    m_chart = named(new LogChart(this), "Grafico");
    m_summary = named(new QLabel(this), "Riepilogo");
    m_summary->setWordWrap(true);
    m_status = named(new QLabel(this), "Stato");
    m_status->setWordWrap(true);

    // The table, fields and buttons take 3 parts of the width, the chart and summary 4.
    auto *left = new QVBoxLayout;
    left->addWidget(m_table, 1);
    left->addLayout(fields);
    left->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->addWidget(m_chart, 1);
    right->addWidget(m_summary);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 4);
    auto *window = new QVBoxLayout(this);
    window->addLayout(columns, 1);
    window->addWidget(m_status);
    resize(1100, 560);

    for (QLineEdit *number : {m_capacity, m_resistance})
        number->setAlignment(Qt::AlignRight);
    connect(m_add, &QPushButton::clicked, this, &HistoryWindow::addEntry);
    connect(m_change, &QPushButton::clicked, this, &HistoryWindow::changeEntry);
    connect(m_delete, &QPushButton::clicked, this, &HistoryWindow::deleteEntry);
    connect(m_updateCard, &QPushButton::clicked, this, &HistoryWindow::updatePackCard);
    // Picking a row fills the fields through showEntry.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryWindow::showEntry);
}

void HistoryWindow::refresh()
{
    platform::runOperation(m_status, [this] { readAgain(); });
}

// m_fillFields is false while the lists are read again, so picking the same row again leaves what
// the user is typing in the fields. The rollback restores it even when the reading throws.
void HistoryWindow::showChangesOfOthers()
{
    platform::runOperation(m_status, [this] {
        const QScopedValueRollback keepFields(m_fillFields, false);
        if (readAgain()) // else the status says that the pack is gone
            showStatus(platform::changedByAnotherComputer);
    });
}

// Takes the picked entry's ID before the model is reset, 0 when nothing is picked, and selects the
// row with that ID afterwards. A vanished pack clears the rated capacity but keeps the last
// discharge count, and its entries are still read. Selecting a row calls showEntry, so the fields
// follow unless m_fillFields is false.
bool HistoryWindow::readAgain()
{
    const qint64 picked = pickedEntry() ? pickedEntry()->id : 0;
    platform::Connection connection = platform::openSuiteDatabase(m_driveFolder);
    platform::Recordset pack;
    pack.open(QStringLiteral("SELECT A, NS FROM Lipo WHERE ID = %1").arg(m_pack),
              connection);
    const bool packThere = !pack.eof();
    if (!packThere) {
        m_ratedCapacity.clear();
        showStatus(QStringLiteral("Il pacco non esiste più: è stato eliminato"));
    } else {
        m_ratedCapacity = pack.text(QStringLiteral("A"));
        m_packDischarges = pack.text(QStringLiteral("NS"));
    }
    pack.close();
    m_entries = readLog(connection, m_pack);
    m_health = assessHealth(m_entries, m_ratedCapacity);

    m_model->setEntries(&m_entries);
    m_table->resizeColumnsToContents();
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).id == picked)
            m_table->selectRow(row);
    }
    m_chart->setHealth(m_health);
    m_summary->setText(healthSummary(m_health));
    return packThere;
}

void HistoryWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only gaining activation counts; losing it, and other changes, read nothing.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // The first activation follows the reading that opened the window: nothing new to read.
    if (m_readOnOpen) {
        m_readOnOpen = false;
        return;
    }
    refresh();
}

// Checks the fields in order: capacity, resistance, then that the entry measures something. Each
// Failure names the field at fault. The capacity must be a whole number that is not oversized, and
// it is stored trimmed. For example, "0" passes the whole-number check and is then refused as "not
// a measure".
LogEntry HistoryWindow::entryFromFields() const
{
    LogEntry entry;
    entry.pack = m_pack;
    entry.date = m_date->date(QStringLiteral("Data"));
    entry.kind = m_kind->currentText();
    const QString capacity = m_capacity->text();
    if (!platform::isBlank(capacity)) {
        if (!platform::isWholeNumber(capacity) || platform::isOversizedWholeNumber(capacity)) {
            throw platform::Failure(
                QStringLiteral("mAh: \"%1\" non è un numero intero (esempio: 4650)")
                    .arg(capacity),
                m_capacity);
        }
        entry.capacity = capacity.trimmed().toLongLong();
    }
    if (!platform::isBlank(m_resistance->text()))
        entry.resistance = platform::numberIn(m_resistance, m_resistance->text(),
                                              QStringLiteral("mΩ"));
    entry.cells = m_cells->text();
    entry.time = m_time->text();
    entry.note = m_note->text();
    // A pack moves some charge and has some resistance: zero or less is a slip, not a measure.
    if (entry.capacity && *entry.capacity <= 0)
        throw platform::Failure(notAMeasure(QStringLiteral("mAh"), capacity), m_capacity);
    if (entry.resistance && *entry.resistance <= 0) {
        throw platform::Failure(notAMeasure(QStringLiteral("mΩ"), m_resistance->text()),
                                m_resistance);
    }
    if (!measuresSomething(entry))
        throw platform::Failure(emptyEntry, m_capacity);
    return entry;
}

// Single selection, so the first selected row is the only one. The pointer points into m_entries
// and holds only until the next readAgain replaces the list.
const LogEntry *HistoryWindow::pickedEntry() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= m_entries.size())
        return nullptr;
    return &m_entries.at(rows.first().row());
}

// The fields are checked before any connection is opened. m_newEntry lets insertEntry refuse to
// write again an insert whose confirmation was lost. Clearing the selection keeps refresh from
// picking an old row.
void HistoryWindow::addEntry()
{
    platform::runOperation(m_status, [this] {
        const LogEntry entry = entryFromFields();
        platform::Connection connection = platform::openSuiteDatabase(m_driveFolder);
        // The pack's count before its history began is taken with its first entry.
        startingCount(connection, m_pack, m_packDischarges);
        const bool written = insertEntry(connection, entry, m_newEntry);
        connection.close();
        showStatus(written ? QStringLiteral("Voce aggiunta")
                           : QStringLiteral("Voce già aggiunta: la conferma del server era "
                                            "andata persa, non è stata ripetuta"));
        m_table->clearSelection();
        refresh();
    });
}

// Passing the picked ID into the new entry keeps the selection, so refresh picks the changed entry
// again. If no row was updated, the entry is gone.
void HistoryWindow::changeEntry()
{
    platform::runOperation(m_status, [this] {
        const LogEntry *picked = pickedEntry();
        if (!picked)
            return showStatus(pickAnEntry);
        LogEntry entry = entryFromFields();
        entry.id = picked->id;
        platform::Connection connection = platform::openSuiteDatabase(m_driveFolder);
        const bool saved = updateEntry(connection, entry) > 0;
        connection.close();
        showStatus(saved ? QStringLiteral("Voce modificata") : vanishedEntry);
        refresh();
    });
}

void HistoryWindow::deleteEntry()
{
    platform::runOperation(m_status, [this] {
        const LogEntry *picked = pickedEntry();
        if (!picked)
            return showStatus(pickAnEntry);
        platform::Connection connection = platform::openSuiteDatabase(m_driveFolder);
        // Qualified, so the namespace function runs and not this member function.
        pack_register::deleteEntry(connection, picked->id);
        connection.close();
        showStatus(QStringLiteral("Voce eliminata"));
        m_table->clearSelection();
        refresh();
    });
}

// refresh runs first, as an operation of its own, so that m_health reflects the database now. The
// callback does the pack's save and gives the status text to show.
void HistoryWindow::updatePackCard()
{
    refresh();
    platform::runOperation(m_status, [this] {
        platform::Connection connection = platform::openSuiteDatabase(m_driveFolder);
        const qint64 start = startingCount(connection, m_pack, m_packDischarges);
        connection.close();
        showStatus(m_updatePack(m_pack, resistanceField(m_health),
                                dischargeCountField(m_health, start)));
    });
}

void HistoryWindow::showEntry()
{
    const LogEntry *entry = pickedEntry();
    if (!entry || !m_fillFields)
        return;
    m_date->setDate(entry->date);
    // A kind that is not in logKinds gives index -1, which std::max turns into 0, the first kind.
    m_kind->setCurrentIndex(std::max<qsizetype>(0, logKinds.indexOf(entry->kind)));
    m_capacity->setText(entry->capacity ? QString::number(*entry->capacity) : QString());
    m_resistance->setText(entry->resistance ? platform::plainForm(*entry->resistance)
                                            : QString());
    m_cells->setText(entry->cells);
    m_time->setText(entry->time);
    m_note->setText(entry->note);
}

void HistoryWindow::showStatus(const QString &text)
{
    platform::showStatus(m_status, text);
}

} // namespace pack_register
