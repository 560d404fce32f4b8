/*
 * ChangeWatch asks the slots to call follow() each time their idle connection opens; follow()
 * drops any old notifier and watches the new change socket, and arrived() takes the changes of
 * others to the watched tables and hands a non-empty list to changed(). showChangesOfOthers()
 * reads the lists again as one operation, keeping the picker's text across it.
 */
#include "platform/ui/livelists.h"

#include "platform/ui/operation.h"
#include "platform/ui/pickcombobox.h"

#include <QSocketNotifier>

namespace platform {

void showChangesOfOthers(PickComboBox *picker, QLabel *status,
                         const std::function<void()> &relist)
{
    runOperation(status, [&] {
        // Kept across relist(), which refills the picker's list, and written back from its start.
        const QString picked = picker->text();
        relist();
        picker->setText(picked);
        showStatus(status, changedByAnotherComputer);
    });
}

ChangeWatch::ChangeWatch(DatabaseSlots &database, QStringList tables,
                         std::function<void(const QStringList &)> changed, QObject *parent)
    : QObject(parent), m_slots(database), m_tables(std::move(tables)),
      m_changed(std::move(changed))
{
    m_slots.setListenerOpened([this] { follow(); });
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
    const int socket = m_slots.changeSocket();
    // No open connection: nothing is watched until the slots open one again.
    if (socket < 0)
        return;
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatch::arrived);
}

void ChangeWatch::arrived()
{
    // A lost connection leaves the socket readable: the watch stops until the next open.
    const QStringList changed = m_slots.takeChangesOfOthers(m_tables);
    if (m_slots.changeSocket() < 0)
        stop();
    if (!changed.isEmpty())
        m_changed(changed);
}

} // namespace platform
