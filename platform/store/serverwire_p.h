#pragma once

// What the files of the server's engine share (serverwire.cpp, serverschema.cpp,
// serverconnection.cpp): the talk with the server over libpq (a statement sent and its answer
// waited for, with bounds; failures in the user's words). Private to the store.

#include "platform/store/serverconnection_p.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace platform::server {

// The name under which this program's connections show on the server ("tkx-" and a token of
// the running program): a change notice names it, so that a window tells its own program's
// changes from those of others.
const QString &processName();
// A text of libpq's, or nothing for none.
QString fromServer(const char *text);
// The server options ("-c name=value …") that a connection string gives; none for a string
// that libpq does not read as one (a bare database name).
QByteArray optionsOf(const QByteArray &connectionString);
// Where a connection goes, as the user knows it: "database su server:porta".
QString placeOf(const pg_conn *conn);
// Why a connection failed, in the user's words, the password never shown.
QString connectionFailure(const pg_conn *conn);
// The user's words for a statement that the server refused, as the file's engine words the
// same failures (enginewords.cpp); the server's own words where no case fits.
QString refusal(const PGresult *result, const QString &place, const QString &statementKind);
// The seconds that a connection string allows its server to answer a new connection
// (connect_timeout), or ten.
int connectLimitMs(const QByteArray &connectionString);
// Drives a connection that PQconnectStartParams began to its end, for at most limitMs of
// silence at a time; false when the server stayed silent that long.
bool awaitConnection(pg_conn *conn, int limitMs);
// Runs one statement as PQexecParams does, but never waits for the server longer than
// silenceLimitMs at a time.
PGresult *runBounded(pg_conn *conn, const QByteArray &sql, int count, const char *const *values);
// Sends one statement with its values bound as text; a refusal is a DatabaseError in the
// user's words, a broken connection a ConnectionLost.
PGresult *sendOne(pg_conn *conn, const QString &sql, const QVariantList &values = {});
// The kind of value of a result's column, by its type's number.
ServerRows::Kind kindOf(Oid type);

} // namespace platform::server
