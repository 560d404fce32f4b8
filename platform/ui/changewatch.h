#pragma once

#include "platform/store/windowdatabase.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QLabel;
class QSocketNotifier;
class QTimer;
class QWidget;

namespace platform {

class PickComboBox;

// The status of a window whose lists were read again after another computer's change.
inline const QString changedByAnotherComputer =
    QStringLiteral("Un altro computer ha cambiato i dati: elenco aggiornato");
// The status and the title's ending of a window that has lost the server's notices, and the
// status once it follows again (its lists read again).
inline const QString notFollowingOthers =
    QStringLiteral("Il server non risponde: le modifiche degli altri computer non si vedono "
                   "finché non torna (nuovi tentativi da soli)");
inline const QString notFollowingTitle = QStringLiteral(" — non segue gli altri computer");
inline const QString followingAgain =
    QStringLiteral("Di nuovo collegato agli altri computer: elenco aggiornato");

// The window's answer to another computer's change: relist() reads the lists again as the
// window last filled them, as one operation whose failure goes into status; the text of the
// record picker (what the user picked or is typing) stays, and status says what happened.
void showChangesOfOthers(PickComboBox *picker, QLabel *status,
                         const std::function<void()> &relist);

// Reads a window's lists again when another program changes one of its tables on the team's
// server, within moments and with no polling: the server notifies the window's idle
// connection (WindowDatabase), whose socket Qt's event loop watches. Nothing on the file.
// When that connection is lost and the server does not take it back at once (a restart, a
// network that dropped), the window says so in status and in its title, and the watch tries
// again by itself, after a pause that grows from one second to half a minute; once back, the
// lists are read again and status says so.
class ChangeWatch : public QObject
{
public:
    // tables: the tables that the window shows, in lower case; changed() is given what another
    // program changed in them (the records, where the notices name them) and shows it.
    // parent: the window.
    ChangeWatch(WindowDatabase &database, QStringList tables,
                std::function<void(const ChangedRecords &changes)> changed, QLabel *status,
                QWidget *parent);

private:
    // Watches the socket of the idle connection that the slots have now.
    void follow();
    void arrived();
    void stop();
    void lost();
    void tryAgain();

    WindowDatabase &m_database;
    QStringList m_tables;
    std::function<void(const ChangedRecords &)> m_changed;
    QLabel *m_status;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    int m_pauseMs = 0;
};

} // namespace platform
