#include "platform/ui/changewatch.h"

#include "platform/store/waiting.h"
#include "platform/ui/operation.h"
#include "platform/ui/pickcombobox.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {

void showChangesOfOthers(PickComboBox *picker, QLabel *status,
                         const std::function<void()> &relist)
{
    runOperation(status, [&] {
        const QString picked = picker->text();
        relist();
        picker->setText(picked);
        showStatus(status, changedByAnotherComputer);
    });
}

namespace {

constexpr int firstPauseMs = 1000;
constexpr int longestPauseMs = 30000;

} // namespace

ChangeWatch::ChangeWatch(WindowDatabase &database, QStringList tables,
                         std::function<void(const ChangedRecords &)> changed, QLabel *status,
                         QWidget *parent)
    : QObject(parent), m_database(database), m_tables(std::move(tables)),
      m_changed(std::move(changed)), m_status(status), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &ChangeWatch::tryAgain);
    m_database.listener().setOpened([this] { follow(); });
    // Another database: the old listener's socket is watched no more, and no wait for it
    // goes on.
    m_database.listener().setClosing([this] {
        stop();
        m_retry->stop();
        m_pauseMs = 0;
    });
}

void ChangeWatch::stop()
{
    // The notifier may be the sender of the signal being handled.
    if (QSocketNotifier *notifier = std::exchange(m_notifier, nullptr)) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
}

void ChangeWatch::follow()
{
    stop();
    // A listener opened by the window's own next operation ends the waiting too.
    if (m_retry->isActive() || m_pauseMs > 0) {
        m_retry->stop();
        m_pauseMs = 0;
        QWidget *window = static_cast<QWidget *>(parent())->window();
        window->setWindowTitle(window->windowTitle().remove(notFollowingTitle));
    }
    const int socket = m_database.listener().socket();
    if (socket < 0)
        return;
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatch::arrived);
}

void ChangeWatch::arrived()
{
    // A lost connection leaves the socket readable: the watch stops until the next open.
    const ChangedRecords changed = m_database.listener().takeChangesOfOthers(m_tables);
    if (m_database.listener().socket() < 0) {
        stop();
        lost();
        return;
    }
    if (!changed.isEmpty())
        m_changed(changed);
}

void ChangeWatch::lost()
{
    // Said where the user looks: the status now, the title for as long as it lasts.
    QWidget *window = static_cast<QWidget *>(parent())->window();
    if (!window->windowTitle().endsWith(notFollowingTitle))
        window->setWindowTitle(window->windowTitle() + notFollowingTitle);
    showStatus(m_status, notFollowingOthers);
    m_pauseMs = firstPauseMs;
    m_retry->start(m_pauseMs);
}

void ChangeWatch::tryAgain()
{
    // Not in the middle of an operation that waits for the server: right after it.
    if (operationInProgress()) {
        m_retry->start(waitingSliceMs);
        return;
    }
    if (!m_database.listener().reopen()) {
        m_pauseMs = std::min(2 * m_pauseMs, longestPauseMs);
        m_retry->start(m_pauseMs);
        return;
    }
    // follow() has run and the title is whole again; changes may have come meanwhile.
    m_changed(ChangedRecords::whole(m_tables));
    showStatus(m_status, followingAgain);
}

} // namespace platform
