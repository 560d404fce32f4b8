/*
 * Reads and writes the windows' edit fields whether they are combo boxes or text boxes, and sets
 * up captions, tab order and selections. setRecordFields() checks every value against its field's
 * length limit before writing any, so an over-long record leaves the fields untouched.
 * pathBreakableAtFolders() prepares a path for wrapped display.
 */
#include "platform/ui/fields.h"

#include "platform/ui/pickcombobox.h"
#include "platform/text/failure.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace platform {

QString fieldText(const QWidget *field)
{
    // Any QComboBox gives its current text; every other field is taken to be a QLineEdit.
    if (auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText();
    return static_cast<const QLineEdit *>(field)->text();
}

void setFieldText(QWidget *field, const QString &text)
{
    // PickComboBox is tested first so that its setText() is used, which is not a pick.
    if (auto *combo = qobject_cast<PickComboBox *>(field))
        combo->setText(text);
    else if (auto *other = qobject_cast<QComboBox *>(field))
        other->setEditText(text);
    else
        writeText(static_cast<QLineEdit *>(field), text);
}

void setRecordFields(const QList<QWidget *> &fields, const QStringList &texts)
{
    // The loop stops at the shorter list; fields beyond the texts keep their text.
    for (qsizetype i = 0; i < fields.size() && i < texts.size(); ++i) {
        const auto *combo = qobject_cast<const QComboBox *>(fields.at(i));
        const QLineEdit *edit = combo ? combo->lineEdit()
                                      : qobject_cast<const QLineEdit *>(fields.at(i));
        // A combo box without an edit part has no lineEdit() and is not checked; with maxLength
        // 30, a 31-character value throws and names the field.
        if (edit && texts.at(i).size() > edit->maxLength()) {
            throw Failure(QStringLiteral("%1: il valore registrato ha %2 caratteri, più dei %3 "
                                         "che il campo può tenere; il record non è stato "
                                         "caricato, per non salvarlo tagliato")
                              .arg(fields.at(i)->accessibleName())
                              .arg(texts.at(i).size())
                              .arg(edit->maxLength()),
                          fields.at(i));
        }
    }
    // Writing starts only once every value has passed the check.
    for (qsizetype i = 0; i < fields.size() && i < texts.size(); ++i)
        setFieldText(fields.at(i), texts.at(i));
}

void captionFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

void setFocusOrder(const QList<QWidget *> &order)
{
    // Chains neighbours: [a, b, c] sets a then b, and b then c.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void selectAllFromStart(QLineEdit *edit)
{
    const int length = int(edit->text().size());
    // The selection runs backwards from the end, so the cursor ends at 0 and the start is shown;
    // "Roma" gives setSelection(4, -4).
    edit->setSelection(length, -length);
}

void writeText(QLineEdit *box, const QString &text)
{
    box->setText(text);
    // Cursor position 0 scrolls the view back to the text's start.
    box->setCursorPosition(0);
}

QString pathBreakableAtFolders(const QString &path)
{
    // A zero-width space after each separator is where a line may break; a space in a name
    // becomes a no-break space and a hyphen is joined to what follows (a word joiner), so
    // that no name breaks where the text layout would otherwise break words.
    QString shown;
    for (const QChar c : QDir::toNativeSeparators(path)) {
        // No-break spaces and word joiners stop a name from breaking inside itself, while the
        // zero-width space added after each separator leaves a break point there.
        shown += c == u' ' ? QChar(0x00A0) : c;
        if (c == QDir::separator())
            shown += QChar(0x200B);
        else if (c == u'-')
            shown += QChar(0x2060);
    }
    return shown;
}

} // namespace platform
