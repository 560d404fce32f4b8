#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QWidget;

// The windows' entry fields and their placing: reading and writing a field's text as the
// windows show it, design names and places, captions and the focus order.
namespace platform {

// The text of an edit field: a text box's text, or the edit text of a combo box.
QString fieldText(const QWidget *field);
// Writes an edit field's text, shown from its start; on a combo box this is not a pick.
void setFieldText(QWidget *field, const QString &text);
// Writes the values of a record into its edit fields, all or none: a value longer than its
// field can hold (Qt's edit boxes hold 32,767 characters) is refused with a Failure that
// names the field, before any field changes, so that no field ever holds a cut value that a
// SAVE would write back.
void setRecordFields(const QList<QWidget *> &fields, const QStringList &texts);
// Writes a text box's text with the view at its start, so a long text shows its beginning.
void writeText(QLineEdit *box, const QString &text);
// Selects the whole text of an edit field with the view at its start, as a native drop-down
// box does after a pick: typing replaces it, one Backspace erases it.
void selectAllFromStart(QLineEdit *edit);

// Gives a control its design name (its objectName) and its place in the window, in pixels.
template<typename Control>
Control *placed(Control *control, const char *designName, int x, int y, int width, int height)
{
    control->setObjectName(QLatin1String(designName));
    control->setGeometry(x, y, width, height);
    return control;
}

// Makes label the caption of control: screen readers announce the control by the label's
// text, and the label's mnemonic (if any) moves the focus to it.
void captionFor(QLabel *label, QWidget *control);

// Makes the focus pass through the controls in the order given.
void setFocusOrder(const QList<QWidget *> &order);

// A path as a word-wrapped label shows it: with the system's separators, and a line broken
// only right after a separator, never in the middle of a folder's name (not at its spaces or
// hyphens either). Invisible characters mark where it may break and where not.
QString pathBreakableAtFolders(const QString &path);

} // namespace platform
