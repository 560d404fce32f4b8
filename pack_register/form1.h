#pragma once

#include "platform/store/windowdatabase.h"
#include "platform/store/recordguard.h"
#include "platform/ui/serverdialog.h"

#include <memory>
#include <optional>

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {
class PickComboBox;
}

namespace pack_register {

class GraphPicture;
class HistoryWindow;

// Celvane's window: the register of LiPo packs, the fields of one pack, and the picture of a
// pack's discharge graph. Constructing it runs its start-up, which lists all packs by model.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    // driveFolder is the folder that stands for drive C:, under which the database and the
    // graph pictures live.
    explicit Form1(const QString &driveFolder, QWidget *parent = nullptr);
    ~Form1() override;

private:
    void createControls();
    void setUpTabOrder();
    void connectEvents();

    // The operations of the window's events.
    void startUp();
    // Closes the open histories: they belong to the database that the window leaves.
    void closeHistories();
    // "Storico" is there for the pack that the picker holds.
    void historyFollowsPick();
    // Another computer changed the packs or their histories (tables) on the team's server:
    // the lists are read again as the window last filled them, the open histories afresh,
    // the fields and the picks left as they are.
    void showChangesOfOthers(const QStringList &tables);
    void selectPack();
    void loadAll();
    void save();
    void deletePack();
    void clearFields();
    void toggleGraph();
    // Opens the history of the picked pack in a window of its own (one per pack).
    void openHistory();
    // Celvane's SAVE of a pack's resistance and discharge count, asked for by its history:
    // the pack picked and loaded, the two fields written (the resistance only where the
    // history has one), saved by the usual rules, then the pack shown again as saved. Gives
    // the status that the history window then shows: which pack got which values, or why
    // nothing was saved.
    QString savePackFromHistory(qint64 pack, const QString &resistance,
                                const QString &discharges);
    // Picks the pack in the record picker and loads its fields; the pack must be listed.
    void pickPack(qint64 pack);

    // Lists all packs afresh and empties the pack fields: LOAD ALL, and the end of SAVE and
    // DELETE.
    void reloadAll();
    // The steps of a save up to the reload; returns early when a check refuses the fields.
    // Gives whether the pack was stored.
    bool storePack();
    void fillInEmptyFields();
    // The twelve pack fields, in the order of the table's columns.
    QList<QWidget *> packFields() const;
    QStringList packValues() const;
    void emptyFields(const QList<QWidget *> &fields);
    void clearRecordLists();
    void listPacks(const QString &query);
    // Keeps the pieces of the picker text cut at every occurrence of cut as the ID parts.
    void splitPickerText(const QString &cut);
    // The record ID that the first of the ID parts holds.
    qint64 idFromParts() const;
    // The fields whose values differ between two readings of a pack, each as its caption and
    // its value now.
    QStringList changedFields(const platform::SeenRecord &seen,
                              const platform::SeenRecord &now) const;
    // The picker's row of the pack with that ID, or -1.
    int pickerRowOf(qint64 pack) const;

    platform::WindowDatabase m_database;
    // The pack as the last selection read it: a SAVE over it writes only while it is so.
    std::optional<platform::SeenRecord> m_seen;
    platform::RepeatableInsert m_newPack;
    // The statement with which the lists were last filled, if they were.
    QString m_lastFill;
    QString m_driveFolder;
    QStringList m_idParts;
    QHash<qint64, QPointer<HistoryWindow>> m_histories;

    QListWidget *m_recordList = nullptr;
    std::unique_ptr<GraphPicture> m_graph;
    platform::PickComboBox *m_recordPicker = nullptr;
    QGroupBox *m_infoFrame = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_model = nullptr;
    platform::PickComboBox *m_capacity = nullptr;
    platform::PickComboBox *m_discharge = nullptr;
    QLineEdit *m_weight = nullptr;
    platform::PickComboBox *m_package = nullptr;
    QLineEdit *m_dimensions = nullptr;
    QLineEdit *m_purchaseDate = nullptr;
    QLineEdit *m_resistance = nullptr;
    QLineEdit *m_dischargeCount = nullptr;
    QLineEdit *m_dischargeTime = nullptr;
    QLineEdit *m_packNumber = nullptr;
    QLineEdit *m_graphFile = nullptr;
    QPushButton *m_loadAllButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_escButton = nullptr;
    QPushButton *m_graphButton = nullptr;
    QPushButton *m_historyButton = nullptr;
};

} // namespace pack_register
