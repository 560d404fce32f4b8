#pragma once

#include "platform/store/changedrecords.h"
#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/store/presence.h"

#include <functional>

namespace platform {

// A window's connection slot and recordset slot. Each database operation of the window puts new
// objects in them; after a failure they keep what they held, until the next operation.
class DatabaseSlots
{
public:
    explicit DatabaseSlots(QString driveFolder) : m_driveFolder(std::move(driveFolder)) {}

    // The folder that stands for drive C:, under which the database lives.
    const QString &driveFolder() const { return m_driveFolder; }

    Connection connection;
    Recordset recordset;

    // Puts a new connection and a new recordset in the slots and opens the connection on the
    // shared database: the one that the computer's choice named at the first open (or the
    // first since databaseChanged()), read once, so that the window works where its title
    // says until it follows a new choice (ChoiceWatch). The first open also opens a
    // connection that stays open while the window lives, idle, and sets the presence mark,
    // so that a restore can tell that a program uses the database; on the server that
    // connection listens for the changes of other programs.
    void openNew();
    // The computer now uses another database: the idle connection and the presence mark of
    // the earlier one are let go, and the next openNew() takes them on the new one.
    void databaseChanged();
    // On the server: the socket of the idle connection, on which the notices of other
    // programs' changes arrive (-1 on the file, or before the first openNew()), and what
    // another program changed in the tables (in lower case) since the last call. A lost idle
    // connection is opened again at once (the changes meanwhile are unknown: every table
    // counts as changed whole), or by the next openNew() where the server does not answer.
    int changeSocket() const;
    ChangedRecords takeChangesOfOthers(const QStringList &tables);
    // Opens the idle connection again after it was lost and could not be opened at once;
    // whether it opened (and, on the server, listens).
    bool reopenListener();
    // Runs each time openNew() opens a new idle connection on the server; closed, before the
    // idle connection goes with a change of database, so that nothing watches its socket.
    void setListenerOpened(std::function<void()> opened) { m_listenerOpened = std::move(opened); }
    void setListenerClosing(std::function<void()> closing)
    {
        m_listenerClosing = std::move(closing);
    }
    // Opens the recordset on query over the open connection, gives each row to onRow, then
    // closes the recordset and the connection.
    void forEachRow(const QString &query, const std::function<void(const Recordset &)> &onRow);

private:
    // Opens the idle connection; whether it opened.
    bool openPresence();
    // The computer's choice, read at the first call since the slots began or the database
    // changed.
    const QString &choice();

    QString m_driveFolder;
    // The computer's choice as the first open read it: the server, or empty for the file.
    std::optional<QString> m_choice;
    Connection m_presence;
    PresenceMark m_mark;
    std::function<void()> m_listenerOpened;
    std::function<void()> m_listenerClosing;
};

} // namespace platform
