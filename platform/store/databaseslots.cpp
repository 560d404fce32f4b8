#include "platform/store/databaseslots.h"

#include "platform/store/database.h"
#include "platform/store/recordset.h"

namespace platform {

void DatabaseSlots::openNew()
{
    recordset = Recordset();
    connection = Connection();
    connection = openSuiteDatabase(m_driveFolder);
    // Read-only, so that it never lends the file to a writer: a file that cannot be written
    // stays refused to writes.
    if (!m_presence.isOpen()) {
        // Only a help for a restore: a file that it cannot join is no failure of the window.
        try {
            m_presence = openSuiteDatabaseReadOnly(m_driveFolder);
            // A connection shows only after its first read, which joins it to the log.
            m_presence.hasTable(QStringLiteral("Gears"));
        } catch (const DatabaseError &) {
            m_presence.close();
        }
    }
    m_mark.set(connection);
}

void DatabaseSlots::databaseChanged()
{
    recordset = Recordset();
    connection = Connection();
    m_presence = Connection();
    m_mark.clear();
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
