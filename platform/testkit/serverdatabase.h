#pragma once

// The tests' databases on the private test server that `./tkx test` starts, made and dropped
// with libpq itself. Only where the build has libpq.

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace platform::testkit {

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
    QString exec(const QString &sql) const { return run(connectionString(), sql); }

private:
    void admin(const QString &sql) const { run(m_admin, sql); }
    static QString run(const QString &connection, const QString &sql)
    {
        PGconn *conn = PQconnectdb(connection.toUtf8().constData());
        PGresult *result = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQerrorMessage(conn);
        const QString first = PQntuples(result) > 0 && PQnfields(result) > 0
                                  ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                  : QString();
        PQclear(result);
        PQfinish(conn);
        return first;
    }

    QString m_admin;
    QString m_name;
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
