#pragma once

#include "platform/store/connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct pg_conn;

namespace platform {

// A connection to the team's database server (PostgreSQL, through libpq's C API), the shared
// store of a team with several computers. Opening makes the suite's tables on the server, or
// brings an older layout of them up to date, and refuses a database whose tables of the
// same names have another layout. Every statement is sent alone: the server itself refuses
// a second statement in the text. Failures are DatabaseErrors in the user's words, naming
// the server and the database, never the password.
class ServerConnection
{
public:
    ServerConnection() = default;
    ServerConnection(ServerConnection &&other) noexcept;
    ServerConnection &operator=(ServerConnection &&other) noexcept;
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;
    ~ServerConnection();

    // Opens the connection that connectionString describes, in libpq's words
    // ("host=… port=… dbname=… user=…", a URI, or "service=…"; the password from libpq's
    // password file), then makes or updates the suite's tables.
    void open(const QString &connectionString);
    // Runs one statement and gives the number of rows that it changed. Its parameters ($1,
    // $2...) are bound in order as text (a null QVariant as no value, a real number to its
    // last digit), which the server reads as its columns' types.
    qint64 execute(const QString &sql, const QVariantList &values = {});
    // The rows of one query, each as the texts of its fields (no value: nullopt).
    QList<QList<std::optional<QString>>> rows(const QString &sql);
    // Where the connection goes, as the user knows it: "database su server:porta".
    QString place() const;
    void close();

private:
    void ensureSchema();

    pg_conn *m_conn = nullptr;
};

} // namespace platform
