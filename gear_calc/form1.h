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

    platform::PickComboBox *m_combo1 = nullptr;
    platform::PickComboBox *m_combo2 = nullptr;
    platform::PickComboBox *m_combo3 = nullptr;
    platform::PickComboBox *m_combo4 = nullptr;
    platform::PickComboBox *m_combo5 = nullptr;
    platform::PickComboBox *m_combo6 = nullptr;
    platform::PickComboBox *m_combo7 = nullptr;
    platform::PickComboBox *m_combo8 = nullptr;
    platform::PickComboBox *m_combo9 = nullptr;
    platform::PickComboBox *m_combo10 = nullptr;
    platform::PickComboBox *m_combo11 = nullptr;
    platform::PickComboBox *m_combo12 = nullptr;
    QListWidget *m_list1 = nullptr;
    QCheckBox *m_check1 = nullptr; // Solo ingranaggi a magazzino
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QLineEdit *m_text3 = nullptr;
    QLineEdit *m_text4 = nullptr;
    QLineEdit *m_text5 = nullptr;
    QLineEdit *m_text6 = nullptr;
    QLineEdit *m_text7 = nullptr;
    QLineEdit *m_text8 = nullptr;
    QLineEdit *m_text9 = nullptr;
    QLineEdit *m_text10 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    // The caption labels, by which refused inputs are named.
    QLabel *m_label1 = nullptr;  // FDR Richiesto
    QLabel *m_label2 = nullptr;  // Rapporto Interno  (DTR)
    QLabel *m_label7 = nullptr;  // Roll Out
    QLabel *m_label8 = nullptr;  // FDR
    QLabel *m_label9 = nullptr;  // Diametro Ruota
    QLabel *m_label10 = nullptr; // V Batteria
    QLabel *m_label11 = nullptr; // KV Motore
    QLabel *m_label12 = nullptr; // RPM
    QLabel *m_label14 = nullptr; // Assorbimento Motore A/h
    QLabel *m_label15 = nullptr; // A Batteria
    QLabel *m_label16 = nullptr; // C Batteria

    const QString m_driveFolder; // where the gear stock is read from
};

} // namespace gear_calc
