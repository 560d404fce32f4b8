#include "platform/ui/operation.h"

#include "platform/store/waiting.h"
#include "platform/text/failure.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QToolTip>

namespace platform {

namespace {

constexpr char selectOnNextClick[] = "tkxSelectOnNextClick";
constexpr char wholeMessageOnClick[] = "tkxWholeMessageOnClick";

// Selects a refused field's whole text at the next click into it, as the click that enters a
// field does: the field keeps the focus after a refusal, so the click would only place the
// cursor and what is typed next would run on after the refused text. Goes with the click, or
// when the field loses the focus first.
class SelectOnNextClick : public QObject
{
public:
    explicit SelectOnNextClick(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
        edit->setProperty(selectOnNextClick, true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_edit->selectAll();
            done();
        } else if (event->type() == QEvent::FocusOut) {
            done();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void done()
    {
        m_edit->removeEventFilter(this);
        m_edit->setProperty(selectOnNextClick, false);
        deleteLater();
    }

    QLineEdit *m_edit;
};

// Gives a refused field the focus with its text selected, so that what is typed next
// replaces it, also after a click into it.
void focusRefused(QWidget *field)
{
    field->setFocus();
    QLineEdit *edit = qobject_cast<QLineEdit *>(field);
    if (auto *combo = qobject_cast<QComboBox *>(field))
        edit = combo->lineEdit();
    if (!edit)
        return;
    edit->selectAll();
    // One at a time: a field refused twice before a click selects once.
    if (!edit->property(selectOnNextClick).toBool())
        new SelectOnNextClick(edit);
}

// The operation that runs now (the innermost, when one runs another), and whether it has
// said in its status label that it is still working.
struct RunningOperation
{
    QPointer<QLabel> status;
    // The working message last shown, and what the status said before it.
    QString toldWorking;
    QString beforeWorking;
};
int operationDepth = 0;
RunningOperation *runningOperation = nullptr;

// After a moment of waiting for the server: said in the operation's status.
constexpr int sayWorkingAfterMs = 500;

// While a statement waits for the server, the windows keep painting: the event loop runs
// everything but the user's input and the sockets' notices (no second operation starts, no
// other computer's change is shown in the middle of this one), and the operation says that
// it is working, with the time waited.
void keepWindowsPainting(int waitedMs)
{
    static bool inside = false;
    if (inside || !qApp || QThread::currentThread() != qApp->thread())
        return;
    const QScopedValueRollback once(inside, true);
    if (runningOperation && runningOperation->status && waitedMs >= sayWorkingAfterMs) {
        if (runningOperation->toldWorking.isEmpty())
            runningOperation->beforeWorking = runningOperation->status->text();
        runningOperation->toldWorking = workingMessage(waitedMs);
        showStatus(runningOperation->status, runningOperation->toldWorking);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                    | QEventLoop::ExcludeSocketNotifiers);
}

} // namespace

QString workingMessage(int waitedMs)
{
    return QStringLiteral("Attendere: il server non ha ancora risposto (%1 s)…")
        .arg(waitedMs / 1000);
}

bool operationInProgress()
{
    return operationDepth > 0;
}

void runOperation(const std::function<void(const QString &)> &onFailure,
                  const std::function<void()> &steps)
{
    static const bool hooked = [] {
        setWaitingHook(keepWindowsPainting);
        return true;
    }();
    Q_UNUSED(hooked);
    const QScopedValueRollback depth(operationDepth, operationDepth + 1);
    try {
        steps();
    } catch (const Failure &failure) {
        if (auto *field = qobject_cast<QWidget *>(failure.field()))
            focusRefused(field);
        onFailure(failure.description());
    } catch (const std::exception &error) {
        onFailure(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        onFailure(QStringLiteral("errore sconosciuto"));
    }
}

void runOperation(QLabel *status, const std::function<void()> &steps)
{
    RunningOperation running{status, {}, {}};
    const QScopedValueRollback current(runningOperation, &running);
    runOperation([status](const QString &description) { showFailure(status, description); },
                 [&] {
                     steps();
                     // An operation that said nothing of its own leaves the status as it was.
                     if (!running.toldWorking.isEmpty() && status->text() == running.toldWorking)
                         showStatus(status, running.beforeWorking);
                 });
}

namespace {

// Writes a message; one wider than the label also becomes its tooltip, so it reads whole.
// A click on a status line whose message is wider than the line shows the whole message at
// once, where the tooltip would need the pointer to rest: the part that matters is often the
// end ("… Le modifiche non sono state salvate").
class WholeMessageOnClick : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *status = static_cast<QLabel *>(watched);
        if (event->type() == QEvent::MouseButtonRelease && !status->toolTip().isEmpty()) {
            const auto *click = static_cast<QMouseEvent *>(event);
            QToolTip::showText(click->globalPosition().toPoint(), status->toolTip(), status);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void writeStatus(QLabel *status, const QString &text)
{
    status->setText(text);
    const int width = status->fontMetrics().horizontalAdvance(text);
    status->setToolTip(width > status->contentsRect().width() ? text : QString());
    if (!status->property(wholeMessageOnClick).toBool()) {
        status->installEventFilter(new WholeMessageOnClick(status));
        status->setProperty(wholeMessageOnClick, true);
    }
}

} // namespace

void showStatus(QLabel *status, const QString &text)
{
    status->setPalette(QPalette());
    writeStatus(status, text);
}


void refuseInput(QLabel *status, QWidget *field, const QString &message)
{
    showStatus(status, message);
    focusRefused(field);
}

void showFailure(QLabel *status, const QString &description)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::red);
    status->setPalette(palette);
    writeStatus(status, QStringLiteral("Errore: ") + description);
}

} // namespace platform
