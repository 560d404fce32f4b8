/*
 * Gives a record window what it shares around the suite's database: the list's data and server
 * menus, a watch on the choice of database and one on other computers' changes, all parented to
 * the window. A choice made in this program's dialog, or one seen on disk, runs databaseChanged(),
 * which lets the old database go and starts the window again.
 */
#include "platform/ui/recordwindow.h"

#include "platform/store/windowdatabase.h"
#include "platform/ui/changewatch.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/operation.h"
#include "platform/ui/serverdialog.h"

namespace platform {

RecordWindowDatabase::RecordWindowDatabase(WindowDatabase &database, Window window)
    : QObject(window.window), m_database(database), m_window(std::move(window))
{
    const QString &driveFolder = m_database.driveFolder();
    addDataMenu(m_window.list, m_window.status, driveFolder, m_window.records);
    addServerMenu(m_window.list, m_window.status, driveFolder, [this] { databaseChanged(); });
    m_choiceWatch = new ChoiceWatch(driveFolder, [this] { choiceChangedElsewhere(); },
                                    m_window.window);
    new ChangeWatch(m_database, m_window.tables, m_window.changesOfOthers, m_window.status,
                    m_window.window);
}

void RecordWindowDatabase::databaseChanged()
{
    // Takes the choice now on disk as the followed one, so that the watch does not report this
    // same change again as made elsewhere.
    m_choiceWatch->followed();
    if (m_window.leaving)
        m_window.leaving();
    m_database.databaseChanged();
    m_window.startAgain();
}

void RecordWindowDatabase::choiceChangedElsewhere()
{
    databaseChanged();
    showStatus(m_window.status, platform::choiceChangedElsewhere(m_database.driveFolder()));
}

} // namespace platform
