#include "platform/store/databaseslots.h"

#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/engine_p.h"

namespace platform {

void DatabaseSlots::openNew()
{
    recordset = Recordset();
    connection = Connection();
    connection = openSuiteDatabaseOn(m_driveFolder, choice());
    if (!m_presence.isOpen())
        openPresence();
    m_mark.set(connection);
}

const QString &DatabaseSlots::choice()
{
    if (!m_choice)
        m_choice = suiteServer(m_driveFolder);
    return *m_choice;
}

bool DatabaseSlots::openPresence()
{
    // Only a help for a restore, and on the server the listener of other programs' changes:
    // a database that it cannot join is no failure of the window. Read-only, so that it never
    // lends the file to a writer: a file that cannot be written stays refused to writes.
    try {
        m_presence = openSuiteDatabaseReadOnlyOn(m_driveFolder, choice());
        // A connection shows only after its first read, which joins it to the log.
        m_presence.hasTable(QStringLiteral("Gears"));
        if (ServerConnection *server = engine::serverOf(m_presence)) {
            server->listen();
            if (m_listenerOpened)
                m_listenerOpened();
        }
        return true;
    } catch (const Failure &) {
        m_presence.close();
        return false;
    }
}

int DatabaseSlots::changeSocket() const
{
    return engine::serverOf(m_presence) ? engine::serverOf(m_presence)->socket() : -1;
}

ChangedRecords DatabaseSlots::takeChangesOfOthers(const QStringList &tables)
{
    ServerConnection *server = engine::serverOf(m_presence);
    if (!server)
        return {};
    const std::optional<ChangedRecords> changed = server->takeChangesOfOthers();
    if (!changed) {
        // Lost (the server restarted, the network dropped): listened to again at once where
        // the server answers, else at the next operation. Changes may have come meanwhile.
        m_presence.close();
        return openPresence() ? ChangedRecords::whole(tables) : ChangedRecords();
    }
    return changed->of(tables);
}

bool DatabaseSlots::reopenListener()
{
    m_presence.close();
    return openPresence();
}

void DatabaseSlots::databaseChanged()
{
    if (m_listenerClosing)
        m_listenerClosing();
    recordset = Recordset();
    connection = Connection();
    m_presence = Connection();
    m_mark.clear();
    m_choice.reset();
    Connection::dropKeptServerConnection();
}

void DatabaseSlots::forEachRow(const QString &query,
                               const std::function<void(const Recordset &)> &onRow)
{
    recordset.open(query, connection);
    for (; !recordset.eof(); recordset.moveNext())
        onRow(recordset);
    recordset.close();
    connection.close();
}

} // namespace platform
