#pragma once

// The tests' databases on the private test server that `./tkx test` starts, made and dropped
// with libpq itself, so that what a test sees never depends on the store it tests.

#include "platform/store/connection.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <optional>

namespace platform::testkit {

// Runs sql on a libpq connection of the test's own; the rows, each field as the server
// writes it (no value: nullopt).
using ServerRowTexts = QList<QList<std::optional<QString>>>;
inline ServerRowTexts runOnServer(PGconn *conn, const QString &sql)
{
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(conn);
    ServerRowTexts rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        rows.append(QList<std::optional<QString>>());
        for (int field = 0; field < PQnfields(result); ++field) {
            const char *text = PQgetvalue(result, row, field);
            rows.last() << (PQgetisnull(result, row, field)
                                ? std::nullopt
                                : std::optional(QString::fromUtf8(text)));
        }
    }
    PQclear(result);
    return rows;
}

// A database of its own on the private test server that `./tkx test` starts
// (TKX_TEST_POSTGRES, the connection string of its administration database), dropped at the
// end of the test.
class ServerDatabase
{
public:
    ServerDatabase()
        : m_admin(qEnvironmentVariable("TKX_TEST_POSTGRES")),
          m_name(QStringLiteral("tkx_%1").arg(QRandomGenerator::global()->generate64(), 0, 36))
    {
        if (!m_admin.isEmpty())
            admin(QStringLiteral("CREATE DATABASE ") + m_name);
    }
    ~ServerDatabase()
    {
        if (!m_admin.isEmpty())
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }

    bool exists() const { return !m_admin.isEmpty(); }
    QString name() const { return m_name; }
    // The connection string of this database, with other settings put after it.
    QString connectionString(const QString &more = {}) const
    {
        return m_admin + QStringLiteral(" dbname=") + m_name + u' ' + more;
    }
    // Runs statements straight on this database, to seed it or to look into it; gives the
    // first field of the first row, if any.
    QString exec(const QString &sql) const
    {
        return run(connectionString(), sql).value(0).value(0).value_or(QString());
    }
    // The rows of a query on this database, each field as the server writes it (no value:
    // nullopt).
    ServerRowTexts rows(const QString &sql) const { return run(connectionString(), sql); }
    // Makes the suite's tables here as a program's first open does, and lets that
    // connection go.
    void makeSuiteTables() const
    {
        Connection().openServer(connectionString());
        Connection::dropKeptServerConnection();
    }

private:
    void admin(const QString &sql) const { run(m_admin, sql); }
    static ServerRowTexts run(const QString &connection, const QString &sql)
    {
        PGconn *conn = PQconnectdb(connection.toUtf8().constData());
        ServerRowTexts rows = runOnServer(conn, sql);
        PQfinish(conn);
        return rows;
    }


    QString m_admin;
    QString m_name;
};

// A connection to a test database held open between statements: another computer inside
// a transaction, holding a row locked.
class HeldConnection
{
public:
    explicit HeldConnection(const ServerDatabase &database)
        : m_conn(PQconnectdb(database.connectionString().toUtf8().constData()))
    {}
    ~HeldConnection() { PQfinish(m_conn); }
    HeldConnection(const HeldConnection &) = delete;
    HeldConnection &operator=(const HeldConnection &) = delete;

    void exec(const QString &sql) { runOnServer(m_conn, sql); }

private:
    PGconn *m_conn;
};

// A setting of the test server's connection string ("port", "password"...).
inline QString testServerSetting(const QString &keyword)
{
    return qEnvironmentVariable("TKX_TEST_POSTGRES").section(keyword + u'=', 1).section(u' ', 0, 0);
}

// The test server's port, as the messages name it.
inline QString testServerPort()
{
    return testServerSetting(QStringLiteral("port"));
}

#define SKIP_WITHOUT_SERVER(database)                                                        \
    if (!(database).exists())                                                                \
        GTEST_SKIP() << "no test server (TKX_TEST_POSTGRES): ./tkx test starts one";

} // namespace platform::testkit
