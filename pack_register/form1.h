#pragma once

#include "platform/store/databaseslots.h"
#include "platform/store/recordguard.h"
#include "platform/ui/serverdialog.h"

#include <optional>

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QImage>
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
    // Whether the next press of "Grafico" shows a picture ("A") or hides the one shown ("B").
    enum class GraphState { A, B };

    void createControls();
    void setUpTabOrder();
    void connectEvents();

    // The operations of the window's events.
    void startUp();
    // The computer now uses another database ("Database della squadra…"): the window starts
    // on it as it does when it opens.
    void databaseChanged();
    // The choice of database changed in another program: the window follows it and says so.
    void choiceChangedElsewhere();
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
    void createGraphFolder() const;
    // The graph picture at localPath (which windowsPath names), or, without such a file, the
    // database's copy of it; a Failure naming both paths when there is neither. The bytes of
    // a picture read from this computer's file come in fromThisComputer.
    QImage readGraph(const QString &windowsPath, const QString &localPath,
                     std::optional<QByteArray> *fromThisComputer);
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

    platform::DatabaseSlots m_database;
    // The pack as the last selection read it: a SAVE over it writes only while it is so.
    std::optional<platform::SeenRecord> m_seen;
    platform::RepeatableInsert m_newPack;
    platform::ChoiceWatch *m_choiceWatch = nullptr;
    // The statement with which the lists were last filled, if they were.
    QString m_lastFill;
    QString m_driveFolder;
    QStringList m_idParts;
    GraphState m_graphState = GraphState::A;
    QString m_graphFolder;
    QString m_graphFileName;
    QString m_graphExtension;
    QHash<qint64, QPointer<HistoryWindow>> m_histories;

    QListWidget *m_list1 = nullptr;
    QLabel *m_picture1 = nullptr;
    platform::PickComboBox *m_combo1 = nullptr;
    QGroupBox *m_frame2 = nullptr;
    QLabel *m_label1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    platform::PickComboBox *m_combo3 = nullptr;
    platform::PickComboBox *m_combo2 = nullptr;
    QLineEdit *m_text4 = nullptr;
    platform::PickComboBox *m_combo4 = nullptr;
    QLineEdit *m_text3 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QLineEdit *m_text5 = nullptr;
    QLineEdit *m_text6 = nullptr;
    QLineEdit *m_text7 = nullptr;
    QLineEdit *m_text8 = nullptr;
    QLineEdit *m_text9 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QPushButton *m_command5 = nullptr;
    QPushButton *m_command6 = nullptr;
    QPushButton *m_command7 = nullptr;
};

} // namespace pack_register
