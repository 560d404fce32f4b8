/*
 * Fills the window's connection and recordset slots: openNew() replaces both and opens on the
 * cached choice, forEachRow() uses and then closes them, and databaseChanged() lets go of
 * everything tied to the old database.
 */
#include "platform/store/windowdatabase.h"

#include "platform/store/database.h"
#include "platform/store/recordset.h"

namespace platform {

void WindowDatabase::openNew()
{
    recordset = Recordset();
    connection = Connection();
    connection = openSuiteDatabaseOn(m_driveFolder, choice());
    if (!m_listener.isOpen())
        m_listener.open(m_driveFolder, choice());
    m_mark.set(connection);
}

const QString &WindowDatabase::choice()
{
    if (!m_choice)
        m_choice = suiteServer(m_driveFolder);
    return *m_choice;
}

void WindowDatabase::databaseChanged()
{
    m_listener.close();
    recordset = Recordset();
    connection = Connection();
    m_mark.clear();
    m_choice.reset();
    Connection::dropKeptServerConnection();
}

void WindowDatabase::forEachRow(const QString &query,
                                const std::function<void(const Recordset &)> &onRow)
{
    recordset.open(query, connection);
    for (; !recordset.eof(); recordset.moveNext())
        onRow(recordset);
    recordset.close();
    // The connection is closed as well, so a further query needs another openNew() first.
    connection.close();
}

} // namespace platform
