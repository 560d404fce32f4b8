#pragma once

// What the files of the server's engine share (serverwire.cpp, serverschema.cpp,
// serverconnection.cpp): the settings that the suite relies on, and the talk with the server
// over libpq (a statement sent and its answer waited for, with bounds; failures in the user's
// words). Private to the store.

#include "platform/store/serverconnection_p.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace platform::server {

// The oldest server whose SQL the suite's statements need (identity columns, EXECUTE
// FUNCTION in triggers, and support still given by its makers).
inline constexpr int oldestServerVersion = 120000;

// The longest wait for a lock held by another computer: the programs' own statements hold
// their locks for moments, so a longer wait means a stuck transaction elsewhere.
inline constexpr int maxLockWaitMs = 5000;

// The advisory lock under which a program makes or updates the suite's tables, so that two
// programs opening an empty database at once do not both make them.
inline constexpr qint64 schemaLock = 0x746b78;

// The refusal of a history's entry whose pack is not there, in the file's words (schema.cpp).
inline const QString noPack =
    QStringLiteral("il pacco della voce non esiste più: è stato eliminato");

// The server's settings that the programs' values rely on: quotes and backslashes as the SQL
// standard reads them, real numbers written with every digit that tells them apart (a
// negative extra_float_digits rounds them), dates in ISO's order.
inline constexpr char valueSettings[] =
    "-c standard_conforming_strings=on -c extra_float_digits=1 -c DateStyle=ISO,YMD "
    "-c IntervalStyle=postgres";

// How long a statement waits for the server to say anything before the server is taken for
// gone: a network path that dropped, or a server that stopped, closes no connection, and a
// window must not wait for TCP's own limit of many minutes. Rows that arrive in pieces start
// the wait again with each piece; a lock is never waited for this long (lock_timeout).
inline constexpr int silenceLimitMs = 10000;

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
// Waits until the socket has something to read (or, with writing, room to write), or an
// error, at most ms; false when nothing came.
bool waitForAnswer(int socket, int ms, bool writing = false);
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
