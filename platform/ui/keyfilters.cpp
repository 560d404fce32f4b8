#include "platform/ui/keyfilters.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

int typedCharacterCode(const QKeyEvent *event)
{
    const int key = event->key();
    // Delete types nothing, though under X11 its event carries the DEL character (127).
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete)
        return 0;
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    const QString text = event->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

namespace {

class KeyFilter : public QObject
{
public:
    KeyFilter(std::function<bool(int)> accepts, QObject *parent)
        : QObject(parent), m_accepts(std::move(accepts))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The editing keys type nothing: select all, copy, cut, undo and redo work in
            // every field (a Ctrl+A that did nothing let "7" join the "2" it was meant to
            // replace). A paste types its text, which must pass as each typed key would.
            for (const auto shortcut : {QKeySequence::SelectAll, QKeySequence::Copy,
                                        QKeySequence::Cut, QKeySequence::Undo,
                                        QKeySequence::Redo}) {
                if (key->matches(shortcut))
                    return QObject::eventFilter(watched, event);
            }
            if (key->matches(QKeySequence::Paste))
                return !accepted(QGuiApplication::clipboard()->text());
            const int code = typedCharacterCode(key);
            if (code != 0 && !m_accepts(code))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool accepted(const QString &text) const
    {
        if (text.isEmpty())
            return false;
        for (const QChar character : text) {
            if (!m_accepts(character.unicode()))
                return false;
        }
        return true;
    }

    std::function<bool(int)> m_accepts;
};

} // namespace

void installKeyFilter(QWidget *widget, std::function<bool(int code)> accepts)
{
    auto *filter = new KeyFilter(std::move(accepts), widget);
    widget->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

bool isDigitKey(int code)
{
    return (code >= '0' && code <= '9') || code == 8 || code == 24;
}

bool isPickListKey(int code)
{
    const bool letterTest = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')
                            || code == 8 || code == 24;
    return letterTest && isDigitKey(code);
}

} // namespace platform
