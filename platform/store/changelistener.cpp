#include "platform/store/changelistener.h"

#include "platform/store/database.h"
#include "platform/store/engine_p.h"

namespace platform {

bool ChangeListener::open(const QString &driveFolder, const QString &choice)
{
    m_driveFolder = driveFolder;
    m_choice = choice;
    try {
        m_connection = openSuiteDatabaseReadOnlyOn(driveFolder, choice);
        // A connection shows only after its first read, which joins it to the log.
        m_connection.hasTable(QStringLiteral("Gears"));
        if (ServerConnection *server = engine::serverOf(m_connection)) {
            server->listen();
            if (m_opened)
                m_opened();
        }
        return true;
    } catch (const Failure &) {
        m_connection.close();
        return false;
    }
}

void ChangeListener::close()
{
    if (m_closing)
        m_closing();
    m_connection = Connection();
}

int ChangeListener::socket() const
{
    const ServerConnection *server = engine::serverOf(m_connection);
    return server ? server->socket() : -1;
}

ChangedRecords ChangeListener::takeChangesOfOthers(const QStringList &tables)
{
    ServerConnection *server = engine::serverOf(m_connection);
    if (!server)
        return {};
    const std::optional<ChangedRecords> changed = server->takeChangesOfOthers();
    if (!changed) {
        // Lost (the server restarted, the network dropped): listened to again at once where
        // the server answers, else at the next operation. Changes may have come meanwhile.
        m_connection.close();
        return reopen() ? ChangedRecords::whole(tables) : ChangedRecords();
    }
    return changed->of(tables);
}

bool ChangeListener::reopen()
{
    m_connection.close();
    return open(m_driveFolder, m_choice);
}

} // namespace platform
