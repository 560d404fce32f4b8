#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace platform {

// The window's title with the database it works on: the title alone for the local file,
// "<title> — database <name> su <server>:<porta>" for the team's server.
QString titleWithDatabase(const QString &title, const QString &driveFolder);

// "Database della squadra": where this computer keeps the suite's data. Server, port,
// database, user and password; "Prova la connessione" says what it found there; "Usa il
// server" keeps the choice for Rodavo, Celvane and Trimbel (the password in libpq's password
// file, never in the setting); "Usa il file locale" goes back to the file. A server field
// that holds a connection string or "service=…" is taken as it is.
class ServerDialog : public QDialog
{
public:
    ServerDialog(const QString &driveFolder, QWidget *parent);

    // Tries the connection that the fields describe and shows the outcome.
    void tryConnection();
    // Keeps the server of the fields, or the local file, as this computer's choice; closes
    // the dialog once it is kept.
    void useServer();
    void useLocalFile();

private:
    QString m_driveFolder;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_outcome;
};

// Adds "Database della squadra…" (objectName "DatabaseSquadra") to the list's menu. The
// dialog opens over the window; once the choice has changed, changed() runs (the window reads
// its lists again and names the database in its title).
void addServerMenu(QListWidget *list, const QString &driveFolder,
                   const std::function<void()> &changed);

} // namespace platform
