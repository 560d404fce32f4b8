#pragma once

#include <QMainWindow>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {
class PickComboBox;
}

namespace gear_calc {

// Trimbel's window: the pinion/spur search for a required final drive ratio on the left, the
// roll-out, speed and battery estimates on the right. Refused inputs are reported in the
// status bar. Constructing it runs its start-up.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // Reads the gear stock, when asked to, from the database where the programs keep it.
    explicit Form1(QWidget *parent = nullptr);
    // Reads the gear stock from the database under driveFolder, the folder that stands for
    // drive C:.
    explicit Form1(const QString &driveFolder, QWidget *parent = nullptr);
    ~Form1() override;

private:
    void createControls();
    void setUpTabOrder();
    void connectEvents();

    // The operations of the window's events.
    void startUp();
    void chassisLookup();
    void classLookup();
    void resetAfterRequiredRatio();
    void resetAfterInternalRatio();
    void search();
    void computeRollOut();
    void computeSpeed();
    void computeBattery();

    void runStep(const std::function<void()> &steps);
    void disableEstimates();
    void emptyEstimates();
    double number(platform::PickComboBox *box, const QLabel *caption) const;
    double number(QLineEdit *box, const QLabel *caption) const;

    platform::PickComboBox *m_searchKind = nullptr;
    platform::PickComboBox *m_requiredFdr = nullptr;
    platform::PickComboBox *m_internalRatio = nullptr;
    platform::PickComboBox *m_fdr = nullptr;
    platform::PickComboBox *m_wheelDiameter = nullptr;
    platform::PickComboBox *m_batteryVoltage = nullptr;
    platform::PickComboBox *m_motorKv = nullptr;
    platform::PickComboBox *m_motorCurrent = nullptr;
    platform::PickComboBox *m_batteryCapacity = nullptr;
    platform::PickComboBox *m_batteryCRating = nullptr;
    platform::PickComboBox *m_chassis = nullptr;
    platform::PickComboBox *m_rules = nullptr;
    QListWidget *m_combinations = nullptr;
    QCheckBox *m_stockOnly = nullptr;
    QLineEdit *m_bestRatio = nullptr;
    QLineEdit *m_exactRatio = nullptr;
    QLineEdit *m_rollOut = nullptr;
    QLineEdit *m_rpm = nullptr;
    QLineEdit *m_speed = nullptr;
    QLineEdit *m_batteryWatts = nullptr;
    QLineEdit *m_drain3Minutes = nullptr;
    QLineEdit *m_drain7Minutes = nullptr;
    QLineEdit *m_drain10Minutes = nullptr;
    QLineEdit *m_motorWatts = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_rollOutButton = nullptr;
    QPushButton *m_speedButton = nullptr;
    QPushButton *m_batteryButton = nullptr;
    // The caption labels, by which refused inputs are named.
    QLabel *m_requiredFdrCaption = nullptr;
    QLabel *m_internalRatioCaption = nullptr;
    QLabel *m_rollOutCaption = nullptr;
    QLabel *m_fdrCaption = nullptr;
    QLabel *m_wheelDiameterCaption = nullptr;
    QLabel *m_batteryVoltageCaption = nullptr;
    QLabel *m_motorKvCaption = nullptr;
    QLabel *m_rpmCaption = nullptr;
    QLabel *m_motorCurrentCaption = nullptr;
    QLabel *m_batteryCapacityCaption = nullptr;
    QLabel *m_batteryCRatingCaption = nullptr;

    const QString m_driveFolder; // where the gear stock is read from
};

} // namespace gear_calc
