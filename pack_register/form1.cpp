#include "pack_register/form1.h"

#include "pack_register/icon.h"
#include "pack_register/historywindow.h"
#include "pack_register/model/packs.h"
#include "platform/exchange/accessimport.h"
#include "platform/store/drivepath.h"
#include "platform/store/pictures.h"
#include "platform/ui/fields.h"
#include "platform/ui/keyfilters.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/serverdialog.h"
#include "platform/text/inputs.h"
#include "platform/ui/operation.h"
#include "platform/store/recordset.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using platform::placed;
using platform::runOperation;
using platform::showStatus;

namespace pack_register {

namespace {

// The folder of the discharge-graph pictures, as the window names it, and as it is made
// where there is none: with the spelling of the database's folder, TKX.
const QString &graphFolder = platform::picturesFolder;
const QString graphFolderMade = QStringLiteral("C:\\TKX\\img\\");

// The size of a discharge-graph picture, which the picture box shows whole.
const QSize graphSize(939, 364);

// Columns whose missing value a picked pack shows as "-", as a save stores it.
const QStringList dashedColumns = {QStringLiteral("Data"), QStringLiteral("mH"),
                                   QStringLiteral("NS"), QStringLiteral("TS"),
                                   QStringLiteral("F")};

} // namespace

Form1::Form1(const QString &driveFolder, QWidget *parent)
    : QWidget(parent), m_database(driveFolder), m_driveFolder(driveFolder)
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
    setWindowTitle(QStringLiteral("Celvane v2.0"));
    setWindowIcon(celvaneIcon());
    setFixedSize(960, 610);

    m_recordList = placed(new QListWidget(this), "List1", 10, 10, 940, 240);
    platform::setUpRecordList(m_recordList);

    m_recordPicker = placed(new platform::PickComboBox(this), "Combo1", 10, 276, 940, 26);
    auto *pickerCaption = placed(new QLabel(QStringLiteral("Seleziona Elemento"), this),
                                 "Label6", 800, 256, 150, 18);
    pickerCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::captionFor(pickerCaption, m_recordPicker);

    m_infoFrame = placed(new QGroupBox(QStringLiteral("Info"), this), "Frame2", 10, 308, 480, 56);
    m_status = placed(new QLabel(m_infoFrame), "Label1", 10, 22, 460, 24);

    // Four columns below the frame, rows 32 pixels apart.
    const auto row = [](int n) { return 384 + 32 * n; };
    const auto field = [this, &row](auto *control, const char *name, const char *labelName,
                                    const QString &caption, int x, int n) {
        placed(control, name, x, row(n), 140, 24);
        auto *label = placed(new QLabel(caption, this), labelName, x + 146, row(n), 120, 24);
        platform::captionFor(label, control);
        return control;
    };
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

    const int buttonX = 280;
    m_saveButton = placed(new QPushButton(QStringLiteral("SAVE"), this), "Command2",
                        buttonX, row(0) - 2, 100, 28);
    m_deleteButton = placed(new QPushButton(QStringLiteral("DELETE"), this), "Command3",
                        buttonX, row(1) - 2, 100, 28);
    m_clearButton = placed(new QPushButton(QStringLiteral("CLEAR"), this), "Command4",
                        buttonX, row(2) - 2, 100, 28);
    m_loadAllButton = placed(new QPushButton(QStringLiteral("LOAD ALL"), this), "Command1",
                        buttonX, row(3) - 2, 100, 28);
    m_escButton = placed(new QPushButton(QStringLiteral("ESC"), this), "Command5",
                        buttonX, row(4) - 2, 100, 28);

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
    m_graphButton = placed(new QPushButton(QStringLiteral("Grafico"), this), "Command6",
                        680, row(3) - 2, 140, 28);
    m_historyButton = placed(new QPushButton(QStringLiteral("Storico"), this), "Command7",
                        680, row(4) - 2, 140, 28);
    m_historyButton->setEnabled(false);

    placed(new QLabel(QStringLiteral("Velto Racing Rodavo V2.0"), this), "Label7",
           700, 580, 250, 20)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_capacity->appendItems({"1000", "1500", "2000", "2200", "2500", "2800", "3000",
                           "3200", "3400", "3600", "3800", "4000", "4200", "4400",
                           "4500", "4800", "5000", "5200", "5400", "5500", "5800",
                           "6000", "6200", "6400", "6800", "7000", "7200"});
    m_discharge->appendItems({"1C",  "5C",  "10C",  "15C",  "20C",  "25C",  "30C",  "35C",
                           "40C", "45C", "50C",  "55C",  "60C",  "70C",  "80C",  "90C",
                           "100C", "110C", "120C", "130C", "140C", "150C"});
    m_package->appendItems({"HC", "ST"});

    // The graph lies over the list, the picker and the frame "Info" while it is shown.
    m_graph = placed(new QLabel(this), "Picture1", 10, 10, graphSize.width(),
                        graphSize.height());
    m_graph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_graph->setAutoFillBackground(true);
    m_graph->hide();
}

void Form1::setUpTabOrder()
{
    const QList<QWidget *> order
        = {m_recordPicker,   m_recordList,    m_model,       m_weight,       m_loadAllButton,
           m_saveButton,     m_deleteButton,  m_clearButton, m_escButton,    m_discharge,
           m_capacity,       m_dimensions,    m_package,     m_purchaseDate, m_resistance,
           m_dischargeCount, m_dischargeTime, m_packNumber,  m_graphButton,  m_graphFile,
           m_historyButton};
    platform::setFocusOrder(order);
    m_recordPicker->setFocus();
}

void Form1::connectEvents()
{
    platform::addDataMenu(m_recordList, m_status, m_database.driveFolder(), platform::packRecords);
    platform::addServerMenu(m_recordList, m_status, m_database.driveFolder(),
                            [this] { databaseChanged(); });
    m_choiceWatch = new platform::ChoiceWatch(m_database.driveFolder(),
                                              [this] { choiceChangedElsewhere(); }, this);
    new platform::ChangeWatch(m_database, {QStringLiteral("lipo"), QStringLiteral("lipolog")},
                              [this](const platform::ChangedRecords &changes) {
                                  showChangesOfOthers(changes.tables());
                              },
                              m_status, this);
    connect(m_recordPicker, &platform::PickComboBox::picked, this, &Form1::selectPack);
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
    connect(m_recordPicker, &QComboBox::editTextChanged, this, &Form1::historyFollowsPick);
}

void Form1::historyFollowsPick()
{
    // The history is a pack's: it opens while the picker holds one of its items, or the
    // item of a pack that is still listed under its number (another computer may have changed
    // the pack since the pick, whose text then stays as the user picked it).
    const QString text = m_recordPicker->text();
    const QString number = text.section(u' ', 0, 0) + u' ';
    m_historyButton->setEnabled(
        !text.isEmpty()
        && (m_recordPicker->findText(text) >= 0
            || (text.contains(u' ')
                && m_recordPicker->findText(number, Qt::MatchStartsWith) >= 0)));
}

void Form1::startUp()
{
    setWindowTitle(platform::titleWithDatabase(QStringLiteral("Celvane v2.0"),
                                               m_database.driveFolder()));
    runOperation(m_status, [this] {
        emptyFields({m_model, m_capacity, m_discharge, m_weight, m_dimensions, m_package});
        m_nextGraphPress = GraphPress::Show;
        const QString imported = platform::importAtStart(m_database.driveFolder());
        m_database.openNew();
        createGraphFolder();
        listPacks(statements::startUp);
        showStatus(m_status, imported.isEmpty() ? messages::fullListLoaded : imported);
    });
}

void Form1::databaseChanged()
{
    if (m_choiceWatch)
        m_choiceWatch->followed();
    // A pack's history belongs to the database it was read from.
    for (HistoryWindow *history : std::as_const(m_histories)) {
        if (history)
            history->close();
    }
    m_histories.clear();
    m_database.databaseChanged();
    clearRecordLists();
    m_recordPicker->setText(QString());
    startUp();
}

void Form1::choiceChangedElsewhere()
{
    databaseChanged();
    showStatus(m_status, platform::choiceChangedElsewhere(m_database.driveFolder()));
}

void Form1::showChangesOfOthers(const QStringList &tables)
{
    // A history shows its pack's card too: any change may be one of its own.
    for (HistoryWindow *history : std::as_const(m_histories)) {
        if (history)
            history->showChangesOfOthers();
    }
    if (!tables.contains(QStringLiteral("lipo")))
        return;
    platform::showChangesOfOthers(m_recordPicker, m_status, [this] {
        const QString lastFill = m_lastFill;
        clearRecordLists();
        if (!lastFill.isEmpty()) {
            m_database.openNew();
            listPacks(lastFill);
        }
    });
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
    fillInEmptyFields();
    bool insertedBefore = false;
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
                m_seen = now;
            }
            return false;
        }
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
    emptyFields({m_model, m_capacity, m_discharge, m_recordPicker, m_purchaseDate, m_dimensions,
                 m_weight, m_resistance, m_dischargeCount, m_dischargeTime, m_packNumber,
                 m_graphFile, m_package});
    showStatus(m_status, messages::cleared);
    m_graph->hide();
}

void Form1::toggleGraph()
{
    runOperation(m_status, [this] {
        if (m_graphFile->text().isEmpty())
            return;
        m_graphFolder = graphFolder;
        m_graphFileName = m_graphFile->text();
        m_graphExtension = platform::pictureExtension;
        if (m_nextGraphPress == GraphPress::Hide) {
            m_graph->hide();
            m_nextGraphPress = GraphPress::Show;
            return;
        }
        const QString windowsPath = m_graphFolder + m_graphFileName + m_graphExtension;
        const QString localPath = platform::resolveWindowsPath(m_driveFolder, windowsPath);
        std::optional<QByteArray> fromThisComputer;
        const QImage graph = readGraph(windowsPath, localPath, &fromThisComputer);
        m_graph->setPixmap(QPixmap::fromImage(
            graph.scaled(graphSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_graph->show();
        m_graph->raise();
        m_nextGraphPress = GraphPress::Hide;
        // The picture shown from this computer's folder becomes the database's copy, so
        // that the other computers of the team's server show it and a backup carries it.
        if (fromThisComputer) {
            m_database.openNew();
            platform::keepPicture(m_database.connection, m_graphFileName + m_graphExtension,
                                  *fromThisComputer);
            m_database.connection.close();
        }
    });
}

void Form1::createGraphFolder() const
{
    // Made beside the database on first start, so that the user finds where pictures go; a
    // folder that cannot be made only means that no graph can be shown.
    QDir().mkpath(platform::resolveWindowsPath(m_driveFolder, graphFolderMade));
}

QImage Form1::readGraph(const QString &windowsPath, const QString &localPath,
                        std::optional<QByteArray> *fromThisComputer)
{
    // This computer's file first: it is where the user puts a picture. Without one, the
    // database's copy, which another computer of the team may have kept there.
    QString reason;
    std::optional<QByteArray> bytes = platform::readPictureFile(localPath, &reason);
    if (bytes) {
        *fromThisComputer = bytes;
    } else if (!QFileInfo::exists(localPath)) {
        m_database.openNew();
        bytes = platform::storedPicture(m_database.connection, m_graphFileName + m_graphExtension);
        m_database.connection.close();
        if (!bytes)
            reason = QStringLiteral("file non trovato, né nel database");
    }
    QImage graph;
    if (bytes) {
        QBuffer buffer(&*bytes);
        QImageReader reader(&buffer);
        graph = reader.read();
        reason = reader.errorString();
    }
    if (graph.isNull()) {
        fromThisComputer->reset();
        throw platform::Failure(QStringLiteral("impossibile mostrare il grafico %1 (%2: %3)")
                                    .arg(windowsPath, QDir::toNativeSeparators(localPath),
                                         reason));
    }
    return graph;
}

void Form1::fillInEmptyFields()
{
    for (QLineEdit *box : {m_purchaseDate, m_resistance, m_dischargeCount, m_dischargeTime,
                           m_packNumber, m_graphFile}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("-"));
    }
    if (m_dimensions->text().isEmpty()) {
        if (m_package->text() == QLatin1String("HC"))
            m_dimensions->setText(QStringLiteral("139x47x25"));
        if (m_package->text() == QLatin1String("ST"))
            m_dimensions->setText(QStringLiteral("135x48x25"));
    }
}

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
    m_lastFill.clear();
}

void Form1::listPacks(const QString &query)
{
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
        m_histories.insert(pack, window);
        window->show();
    });
}

QString Form1::savePackFromHistory(qint64 pack, const QString &resistance,
                                   const QString &discharges)
{
    if (pickerRowOf(pack) < 0)
        loadAll();
    const int row = pickerRowOf(pack);
    if (row < 0) {
        showStatus(m_status, messages::packVanished);
        return messages::cardNotUpdated + m_status->text();
    }
    pickPack(pack);
    // A history without a resistance keeps the one on the card.
    if (!resistance.isEmpty())
        platform::setFieldText(m_resistance, resistance);
    platform::setFieldText(m_dischargeCount, discharges);
    bool stored = false;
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
    m_recordPicker->setText(m_recordPicker->itemText(pickerRowOf(pack)));
    selectPack();
}

int Form1::pickerRowOf(qint64 pack) const
{
    for (int row = 0; row < m_recordPicker->count(); ++row) {
        bool ok = false;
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
    return platform::recordIdFromItem(m_idParts.first(), QString());
}

QStringList Form1::changedFields(const platform::SeenRecord &seen,
                                 const platform::SeenRecord &now) const
{
    const QList<QWidget *> fields = packFields();
    QStringList changed;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (seen.values.value(i) != now.values.value(i)) {
            changed << fields.at(i)->accessibleName() + u' '
                           + now.values.value(i).value_or(QStringLiteral("(vuoto)"));
        }
    }
    return changed;
}

} // namespace pack_register
