#include "platform/ui/operation.h"

#include "platform/text/failure.h"

#include <QLabel>

namespace platform {

void runOperation(const std::function<void(const QString &)> &onFailure,
                  const std::function<void()> &steps)
{
    try {
        steps();
    } catch (const Failure &failure) {
        if (auto *field = qobject_cast<QWidget *>(failure.field()))
            field->setFocus();
        onFailure(failure.description());
    } catch (const std::exception &error) {
        onFailure(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        onFailure(QStringLiteral("errore sconosciuto"));
    }
}

void runOperation(QLabel *status, const std::function<void()> &steps)
{
    runOperation([status](const QString &description) { showFailure(status, description); },
                 steps);
}

namespace {

// Writes a message; one wider than the label also becomes its tooltip, so it reads whole.
void writeStatus(QLabel *status, const QString &text)
{
    status->setText(text);
    const int width = status->fontMetrics().horizontalAdvance(text);
    status->setToolTip(width > status->contentsRect().width() ? text : QString());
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
    field->setFocus();
}

void showFailure(QLabel *status, const QString &description)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::red);
    status->setPalette(palette);
    writeStatus(status, QStringLiteral("Errore: ") + description);
}

} // namespace platform
