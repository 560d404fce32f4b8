#pragma once

#include <QString>

namespace platform {

// A computer's way in to the team's server, as the "Database della squadra" dialog takes it:
// server, port, database and user. The password never goes into the suite's setting: libpq
// reads it from its password file, where keepPassword() puts it.
struct ServerLogin
{
    QString host;
    QString port;
    QString database;
    QString user;

    // The login as a libpq connection string ("host='…' port='…' dbname='…' user='…'"), with
    // the password when one is given (for a try; the kept string never holds it). A host that
    // is itself a connection string ("service=squadra", "postgresql://…") is kept as it is,
    // with the other fields after it.
    QString connectionString(const QString &password = {}) const;
    // The fields of a connection string that connectionString() wrote; a string of other
    // words (a service, a URI) comes back whole as the host.
    static ServerLogin fromConnectionString(const QString &connectionString);
};

// A connection string typed whole (in the dialog's Server field) without the password that it
// holds, which comes in password: "password=…" among its words, or the password of a URI's
// user ("postgresql://gino:segreta@…") or of its query. The fields that name the server (for
// the password file) come in login. A string without a password comes back as it is.
QString withoutPassword(const QString &connectionString, QString *password, ServerLogin *login);

// The password file that libpq reads: PGPASSFILE where set, else
// %APPDATA%\postgresql\pgpass.conf on Windows and ~/.pgpass elsewhere.
QString passwordFilePath();

// Whether libpq's password file holds a password for login: a line whose server, port,
// database and user each are "*" or the login's own (an empty field of login matches any).
bool hasKeptPassword(const ServerLogin &login);

// Puts the password of login into libpq's password file, in place of an earlier one for the
// same server, port, database and user (an empty field matches any), with the permissions
// that libpq requires (only its owner may read it). The file is replaced in one step.
void keepPassword(const ServerLogin &login, const QString &password);

} // namespace platform
