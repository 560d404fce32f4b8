#pragma once

#include "platform/store/changedrecords.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QWidget;

namespace platform {

class ChoiceWatch;
class WindowDatabase;
struct RecordTable;

// What Rodavo's and Celvane's windows share around the suite's database, made once the
// window's list and status line exist: the list's menu of data (export, backup, restore) and
// of the team's database, the following of the choice of database that another program
// makes, and of what other computers change on the team's server.
class RecordWindowDatabase : public QObject
{
public:
    struct Window
    {
        QWidget *window;
        QListWidget *list;
        QLabel *status;
        const RecordTable &records;
        // The tables that the window shows, in lower case (ChangeWatch).
        QStringList tables;
        // Runs before the window's database goes (another database chosen).
        std::function<void()> leaving;
        // Starts the window again on the database now chosen, as it starts when it opens.
        std::function<void()> startAgain;
        // Shows what other computers changed (ChangeWatch).
        std::function<void(const ChangedRecords &)> changesOfOthers;
    };

    RecordWindowDatabase(WindowDatabase &database, Window window);

    // The computer now uses another database ("Database della squadra…"): the window lets
    // the earlier one go and starts on the new one.
    void databaseChanged();

private:
    // The choice of database changed in another program: the window follows it and says so.
    void choiceChangedElsewhere();

    WindowDatabase &m_database;
    Window m_window;
    ChoiceWatch *m_choiceWatch = nullptr;
};

} // namespace platform
