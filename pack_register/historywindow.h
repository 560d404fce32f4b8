#pragma once

#include "pack_register/model/packlog.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace platform {
class DateField;
}

namespace pack_register {

class LogChart;
class LogModel;

// The history of one pack, in a window of its own beside Celvane's: its entries newest first,
// the fields to add, change or delete one, the chart of its resistance and capacity, the
// verdict on its health, and "Aggiorna scheda", which hands the latest resistance and the
// count of discharges to Celvane's own SAVE. It reads the shared file afresh after each
// operation and whenever it becomes the active window, so that what another Celvane saved
// shows.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    // Celvane's SAVE of the pack's "m Ohm" and "Numero Scariche" fields; gives what Celvane
    // then shows in its status.
    using PackUpdate = std::function<QString(qint64 pack, const QString &resistance,
                                             const QString &discharges)>;

    HistoryWindow(const QString &driveFolder, qint64 pack, const QString &title,
                  PackUpdate updatePack, QWidget *parent = nullptr);

    qint64 pack() const { return m_pack; }
    // Reads the pack and its entries afresh.
    void refresh();
    // The same after another computer's change: the entry picked stays picked and the fields
    // keep what the user typed; the status says what happened.
    void showChangesOfOthers();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    // Reads the pack and its entries, the entry picked picked again; false when the pack is
    // gone.
    bool readAgain();
    void addEntry();
    void changeEntry();
    void deleteEntry();
    void updatePackCard();
    void showEntry();
    // The entry that the fields describe, or a Failure naming the field that does not read.
    LogEntry entryFromFields() const;
    // The entry picked in the table, or nothing.
    const LogEntry *pickedEntry() const;
    void showStatus(const QString &text);

    QString m_driveFolder;
    qint64 m_pack;
    platform::RepeatableInsert m_newEntry;
    PackUpdate m_updatePack;
    QList<LogEntry> m_entries;
    QString m_ratedCapacity;
    QString m_packDischarges;
    Health m_health;
    bool m_readOnOpen = true;
    // False while the entry picked is picked again after a reading: the fields stay.
    bool m_fillFields = true;

    QTableView *m_table = nullptr;
    LogModel *m_model = nullptr;
    platform::DateField *m_date = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_capacity = nullptr;
    QLineEdit *m_resistance = nullptr;
    QLineEdit *m_cells = nullptr;
    QLineEdit *m_time = nullptr;
    QLineEdit *m_note = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_updateCard = nullptr;
    LogChart *m_chart = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace pack_register
