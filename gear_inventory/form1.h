#pragma once

#include "gear_inventory/gearlists.h"
#include "platform/store/changedrecords.h"
#include "platform/store/windowdatabase.h"
#include "platform/store/recordguard.h"
#include "platform/ui/serverdialog.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

#include <array>
#include <utility>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace platform {
class PickComboBox;
}

namespace gear_inventory {

class ToOrderWindow;

// Rodavo's window: the team's stock of gears, the edit fields of one gear record, and the
// lists of all gears or of one type and module. Constructing it runs its start-up, which
// lists all gears ordered by module.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    // driveFolder is the folder that stands for drive C:, under which the database lives.
    explicit Form1(const QString &driveFolder, QWidget *parent = nullptr);
    ~Form1() override;

private:
    using Layout = GearLists::Layout;
    using ListFill = GearLists::Fill;

    void createControls();
    void setUpTabOrder();
    void connectEvents();

    // The operations of the window's events.
    void startUp();
    // Another computer changed the gears on the team's server: the rows of the gears that the
    // notices name are put right in the lists, or, where they name none, the lists are read
    // again as the window last filled them; the fields and the pick are left as they are.
    void showChangesOfOthers(const platform::ChangedRecords &changes);
    void selectRecord();
    // The type and module options follow the texts of the type and module fields; run on a
    // pick from those fields, and by DELETE.
    void typeOptionFollowsField();
    void moduleOptionFollowsField();
    void loadAll();
    void save();
    void deleteRecord();
    void clearFields();
    void find();
    // Lists the gears of the type in the type field and of the checked module, and empties
    // the edit fields; the last step of SAVE and DELETE, which the user cannot start.
    void refresh();
    // The same over the connection that the operation has open (SAVE's write and its lists
    // share one open of the database).
    void relist();
    // From the list's menu: asks for the minimum stock of the gear of the list's current row;
    // shows the window of the gears to order.
    void setMinimum();
    void showGearsToOrder();

    void emptyEditFields();
    void clearRecordLists();
    // The module options with the module that each stands for.
    std::array<std::pair<QRadioButton *, QString>, 4> moduleOptions() const;
    QString checkedModule() const;
    // Fills the emptied lists and follows the stock in the window of the gears to order.
    void listGears(const ListFill &fill);
    // Reads the window of the gears to order again if it is open, as the lists change.
    void followStock();

    platform::WindowDatabase m_database;
    // The gear as the last selection read it: a SAVE over it writes only while it is so.
    std::optional<platform::SeenRecord> m_seen;
    platform::RepeatableInsert m_newGear;
    std::unique_ptr<GearLists> m_lists;

    QListWidget *m_recordList = nullptr;
    QGroupBox *m_infoFrame = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_teeth = nullptr;
    platform::PickComboBox *m_module = nullptr;
    platform::PickComboBox *m_type = nullptr;
    QLineEdit *m_quantity = nullptr;
    QPushButton *m_loadAllButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_escButton = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_spareButton = nullptr;
    platform::PickComboBox *m_recordPicker = nullptr;
    QGroupBox *m_typeFrame = nullptr;
    QRadioButton *m_spurOption = nullptr;
    QRadioButton *m_pinionOption = nullptr;
    QRadioButton *m_module04Option = nullptr;
    QRadioButton *m_module06Option = nullptr;
    QRadioButton *m_module48Option = nullptr;
    QRadioButton *m_module64Option = nullptr;
    QButtonGroup *m_typeOptions = nullptr;
    QButtonGroup *m_moduleOptions = nullptr;
    QPointer<ToOrderWindow> m_toOrder;
};

} // namespace gear_inventory
