#pragma once

#include "gear_inventory/model/toorder.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace gear_inventory {

// The small window "Da ordinare": the gears below their minimum stock with how many
// pieces to buy, which it copies as text or saves as a CSV file.
class ToOrderWindow : public QWidget
{
    Q_OBJECT

public:
    // driveFolder is the folder that stands for drive C:, under which the database lives.
    explicit ToOrderWindow(const QString &driveFolder, QWidget *parent = nullptr);

    // Reads the list again from the database; throws Failure when it cannot.
    void reload();

private:
    void copyText();
    void saveCsv();

    QString m_driveFolder;
    QList<GearToOrder> m_gears;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace gear_inventory
