#pragma once

#include "platform/store/serverlogin.h"

#include <QDialog>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace platform {

// The window's title with the database it works on: the title alone for the local file,
// "<title> — database <name> su <server>:<porta>" for the team's server.
QString titleWithDatabase(const QString &title, const QString &driveFolder);

// Follows the computer's choice of database while a window is open: when another program
// (Rodavo's dialog while Celvane is open, a transfer) changes it, changed() runs, so that the
// open programs change their titles and lists together and never show one database while the
// data goes to another. The window calls followed() each time it has taken the choice as it
// is now (its own dialog's change included), so that one change is followed once.
class ChoiceWatch : public QObject
{
public:
    ChoiceWatch(const QString &driveFolder, std::function<void()> changed, QObject *parent);
    void followed();

private:
    // The choice as it is now: the server's string, nothing for the file, or a mark for a
    // setting that cannot be read.
    QString choice() const;
    void look();
    void watchPaths();

    QString m_driveFolder;
    std::function<void()> m_changed;
    QFileSystemWatcher *m_watcher;
    QString m_followed;
};

// The status of a window that followed a choice made in another program.
QString choiceChangedElsewhere(const QString &driveFolder);

// The team's server for this computer. Server, port, database, user and password;
// "Prova la connessione" says what it found there. A server field that holds a connection
// string or "service=…" is taken as it is.
// - Choose ("Database della squadra"): "Usa il server" keeps the choice for Rodavo, Celvane
//   and Trimbel (the password in libpq's password file, never in the setting); "Usa il file
//   locale" goes back to the file.
// - Transfer ("Trasferisci sul server"): "Trasferisci" copies the local file's records to the
//   server's empty database and, once they are there, keeps that server as the choice.
class ServerDialog : public QDialog
{
public:
    enum class Purpose { Choose, Transfer };

    ServerDialog(const QString &driveFolder, Purpose purpose, QWidget *parent);

    // Tries the fields' server, saying what it found; whether it was reached.
    bool tryConnection();
    // Keeps the server of the fields, or the local file, as this computer's choice; closes
    // the dialog once it is kept.
    void useServer();
    void useLocalFile();
    // Copies the local file's records to the server of the fields, then uses that server and
    // closes the dialog; a refusal or failure is shown in the dialog, nothing kept.
    void transfer();
    // What the transfer did, for the window's status ("Trasferiti …"); empty before.
    QString transferred() const { return m_transferred; }

private:
    void addButtons(QVBoxLayout *layout, Purpose purpose);
    // The login of the fields; a Failure when they name neither server nor database.
    ServerLogin login() const;
    // The server of the fields kept as this computer's choice, with the password typed.
    void keepChoice();
    // The password field's hint says "quella già salvata" only when libpq's password file
    // holds one for the server and user of the fields.
    void showPasswordHint();
    // The server, port, database and user under which the password file keeps the login's
    // password: the fields, or what a whole connection string in the Server field names
    // (which comes without its password in withoutIt, and that password in typed).
    static ServerLogin passwordKey(const ServerLogin &login, QString *withoutIt = nullptr,
                                   QString *typed = nullptr);

    QString m_driveFolder;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_outcome;
    QString m_transferred;
    // The connection string of the last try that reached the server.
    QString m_tried;
};

// Adds "Database della squadra…" (objectName "DatabaseSquadra") and, where the build reaches
// servers, "Trasferisci sul server…" ("TrasferisciServer") to the list's menu. The dialog
// opens over the window; once the choice has changed, changed() runs (the window reads its
// lists again and names the database in its title), and a transfer's outcome goes to status.
void addServerMenu(QListWidget *list, QLabel *status, const QString &driveFolder,
                   const std::function<void()> &changed);

} // namespace platform
