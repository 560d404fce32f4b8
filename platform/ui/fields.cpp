#include "platform/ui/fields.h"

#include "platform/ui/pickcombobox.h"

#include <QLabel>
#include <QLineEdit>

namespace platform {

QString fieldText(const QWidget *field)
{
    if (auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText();
    return static_cast<const QLineEdit *>(field)->text();
}

void setFieldText(QWidget *field, const QString &text)
{
    if (auto *combo = qobject_cast<PickComboBox *>(field))
        combo->setText(text);
    else if (auto *other = qobject_cast<QComboBox *>(field))
        other->setEditText(text);
    else
        writeText(static_cast<QLineEdit *>(field), text);
}

void captionFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

void setFocusOrder(const QList<QWidget *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void selectAllFromStart(QLineEdit *edit)
{
    const int length = int(edit->text().size());
    edit->setSelection(length, -length);
}

void writeText(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

} // namespace platform
