/*
 * In a build without libpq, ServerConnection never connects: open() and openToLook() throw a
 * DatabaseError naming the place, and each call that would talk to the server throws the
 * closed-connection error. The state queries answer as a closed connection does (false, -1, empty,
 * nullopt), while moving, close() and ensureSchema() do nothing.
 */
#include "platform/store/serverconnection.h"

// The server's connection in a build without libpq: the programs still read a setting that
// names a server, and say that this build cannot reach one rather than open the local file.

namespace platform {

namespace {

[[noreturn]] void closed()
{
    throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
}

} // namespace

ServerConnection::ServerConnection(ServerConnection &&) noexcept {}

ServerConnection &ServerConnection::operator=(ServerConnection &&) noexcept
{
    return *this;
}

ServerConnection::~ServerConnection() = default;

void ServerConnection::open(const QString &connectionString, int)
{
    // Throws on every call, so openToLook() and probeServer() never return normally either.
    throw DatabaseError(QStringLiteral("questa copia dei programmi non sa collegarsi a un server "
                                       "di database (%1)")
                            .arg(serverPlace(connectionString)));
}

void ServerConnection::openToLook(const QString &connectionString)
{
    open(connectionString, 0);
}

ServerProbe probeServer(const QString &connectionString)
{
    ServerConnection().openToLook(connectionString);
    return {};
}

qint64 ServerConnection::execute(const QString &, const QVariantList &)
{
    // closed() is noreturn, so these functions need no return statement.
    closed();
}

QList<QList<std::optional<QString>>> ServerConnection::rows(const QString &)
{
    closed();
}

ServerRows ServerConnection::query(const QString &, const QVariantList &)
{
    closed();
}

bool ServerConnection::recordOperation(const QString &)
{
    closed();
}

void ServerConnection::commitRecorded(const QString &)
{
    closed();
}

void ServerConnection::listen()
{
    closed();
}

int ServerConnection::socket() const
{
    return -1;
}

std::optional<ChangedRecords> ServerConnection::takeChangesOfOthers()
{
    return std::nullopt;
}

bool ServerConnection::isOpen() const
{
    return false;
}

bool ServerConnection::isAlive()
{
    return false;
}

bool ServerConnection::isReusable() const
{
    return false;
}

QString ServerConnection::place() const
{
    return {};
}

void ServerConnection::close() {}

void ServerConnection::ensureSchema() {}

// Without libpq the string is not parsed: the place shown is the string as given.
QString serverPlace(const QString &connectionString)
{
    return connectionString;
}

} // namespace platform
