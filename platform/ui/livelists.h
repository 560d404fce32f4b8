#pragma once

#include "platform/store/databaseslots.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QLabel;
class QSocketNotifier;

namespace platform {

class PickComboBox;

// The status of a window whose lists were read again after another computer's change.
inline const QString changedByAnotherComputer =
    QStringLiteral("Un altro computer ha cambiato i dati: elenco aggiornato");

// The window's answer to another computer's change: relist() reads the lists again as the
// window last filled them, as one operation whose failure goes into status; the text of the
// record picker (what the user picked or is typing) stays, and status says what happened.
void showChangesOfOthers(PickComboBox *picker, QLabel *status,
                         const std::function<void()> &relist);

// Reads a window's lists again when another program changes one of its tables on the team's
// server, within moments and with no polling: the server notifies the window's idle
// connection (DatabaseSlots), whose socket Qt's event loop watches. Nothing on the file.
class ChangeWatch : public QObject
{
public:
    // tables: the tables that the window shows, in lower case; changed() is given those that
    // another program changed and reads them again.
    ChangeWatch(DatabaseSlots &database, QStringList tables,
                std::function<void(const QStringList &tables)> changed, QObject *parent);

private:
    // Watches the socket of the idle connection that the slots have now.
    void follow();
    void arrived();
    void stop();

    DatabaseSlots &m_slots;
    QStringList m_tables;
    std::function<void(const QStringList &)> m_changed;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
