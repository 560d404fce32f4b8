#pragma once

#include "platform/store/changelistener.h"
#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/store/presence.h"

#include <functional>

namespace platform {

// A window's database: its connection and recordset, which each database operation of the
// window puts new objects in (after a failure they keep what they held, until the next
// operation), and the idle connection that it keeps while it lives (ChangeListener).
class WindowDatabase
{
public:
    explicit WindowDatabase(QString driveFolder) : m_driveFolder(std::move(driveFolder)) {}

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
    // The idle connection that the first open opens: the program's presence for a restore,
    // and on the server the listener of other programs' changes.
    ChangeListener &listener() { return m_listener; }
    // Opens the recordset on query over the open connection, gives each row to onRow, then
    // closes the recordset and the connection.
    void forEachRow(const QString &query, const std::function<void(const Recordset &)> &onRow);

private:
    // The computer's choice, read at the first call since the slots began or the database
    // changed.
    const QString &choice();

    QString m_driveFolder;
    // The computer's choice as the first open read it: the server, or empty for the file.
    std::optional<QString> m_choice;
    ChangeListener m_listener;
    PresenceMark m_mark;
};

} // namespace platform
