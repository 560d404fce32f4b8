#pragma once

#include "platform/store/changedrecords.h"
#include "platform/store/connection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// The connection that a window keeps open, idle, on its database while it lives: it shows a
// restore that a program uses the database, and on the team's server it listens for the
// changes of other programs, which arrive on its socket. Read-only, so that it never lends
// the file to a writer.
class ChangeListener
{
public:
    // Opens on the database of a choice (suiteServer()'s string, or empty for the file) under
    // driveFolder, and on the server listens; whether it opened. A database that it cannot
    // join is no failure of the window: it only helps a restore and shows others' changes.
    bool open(const QString &driveFolder, const QString &choice);
    bool isOpen() const { return m_connection.isOpen(); }
    // Closes it, first telling whatever watches its socket (setClosing()).
    void close();
    // The socket on which the server's notices arrive (-1 on the file, or while closed).
    int socket() const;
    // What other programs changed in the tables (in lower case) since the last call. A lost
    // connection is opened again at once (the changes meanwhile are unknown: every table
    // counts as changed whole), or left closed where the server does not answer.
    ChangedRecords takeChangesOfOthers(const QStringList &tables);
    // Opens it again, on the database it was last opened on; whether it opened.
    bool reopen();
    // Runs each time it opens on the server and listens; closing, before it closes.
    void setOpened(std::function<void()> opened) { m_opened = std::move(opened); }
    void setClosing(std::function<void()> closing) { m_closing = std::move(closing); }

private:
    Connection m_connection;
    QString m_driveFolder;
    QString m_choice;
    std::function<void()> m_opened;
    std::function<void()> m_closing;
};

} // namespace platform
