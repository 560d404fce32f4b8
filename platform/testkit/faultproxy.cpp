/*
 * Relays TCP connections from a loopback port to the test database server on one thread, so that
 * tests can inject network faults. Each accepted client gets its own server connection, held in a
 * Pair with a MessageReader per direction that follows the protocol's messages in the passing
 * bytes. The test's thread changes fault settings in State under its mutex, and run() reads them
 * each turn: a matching statement's answer is swallowed and its connection closed, a byte limit
 * cuts the server's stream, silence freezes traffic, refusing closes new clients, and cutAll
 * closes every open pair. The destructor stops and joins the thread.
 */
#include "platform/testkit/faultproxy.h"

#include "platform/testkit/serverdatabase.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <utility>
#include <list>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
constexpr Socket noSocket = INVALID_SOCKET;
// WSAPoll and poll take the same pollfd array, so run() makes one call on both platforms.
#define pollSockets WSAPoll
void closeSocket(Socket s)
{
    closesocket(s);
}
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket = int;
constexpr Socket noSocket = -1;
#define pollSockets poll
void closeSocket(Socket s)
{
    ::close(s);
}
#endif

namespace platform::testkit {

namespace {

// The first word of the requests that a client sends before its start-up message, which
// the server answers with one byte: TLS, and GSSAPI's encryption.
constexpr quint32 sslRequest = 80877103;
constexpr quint32 gssRequest = 80877104;

// Reads four bytes as an unsigned network-order number; the caller must make sure four bytes
// exist. For example, bytes 00 00 01 2C give 300.
quint32 bigEndian(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

// Follows one direction of the protocol's stream, message by message, from whatever pieces
// the socket gives: the client's start-up messages carry no type byte, everything else a
// type byte and a length.
class MessageReader
{
public:
    // The client's reader starts untyped because the client's first messages are start-up
    // messages; the server's stream is typed from its first byte.
    explicit MessageReader(bool fromClient) : m_untyped(fromClient) {}

    // Takes the next bytes; calls done(type, body) for each message completed (type 0 for a
    // start-up message, 1 for a one-byte answer).
    template<typename Done>
    void take(const char *data, qsizetype size, Done done)
    {
        // Bytes are handled one at a time, so a message may end anywhere inside a read, and
        // several may end within one read.
        for (qsizetype i = 0; i < size; ++i) {
            m_message.append(data[i]);
            // A pending one-byte answer is taken as a whole message as soon as its first byte
            // arrives, before any length is looked for.
            if (m_oneByteAnswers > 0 && m_message.size() == 1) {
                --m_oneByteAnswers;
                done(char(1), m_message);
                m_message.clear();
                continue;
            }
            // A typed message has one type byte and then a four-byte length; an untyped one has
            // only the length.
            const int header = m_untyped ? 4 : 5;
            if (m_message.size() < header)
                continue;
            // The length counts itself but not the type byte, so a typed 'Z' with length 5 is
            // complete at 6 bytes, and an untyped message with length 8 is complete at 8.
            const quint32 length = bigEndian(m_message.constData() + header - 4);
            if (quint32(m_message.size()) < quint32(header - 4) + length)
                continue;
            const char type = m_untyped ? char(0) : m_message.at(0);
            // The body leaves out the header, so an untyped body begins with its request code or
            // protocol version.
            const QByteArray body = m_message.mid(header);
            m_message.clear();
            // A TLS or GSSAPI request is followed by another untyped message after the server's
            // byte, so the stream stays untyped; any other code marks the start-up message itself.
            if (m_untyped && body.size() >= 4) {
                const quint32 code = bigEndian(body.constData());
                if (code != sslRequest && code != gssRequest)
                    m_untyped = false; // the start-up message: typed messages follow
            }
            done(type, body);
        }
    }
    // The other direction's reader expects a one-byte answer next.
    void expectOneByteAnswer() { ++m_oneByteAnswers; }

private:
    bool m_untyped;
    // Number of one-byte answers still expected; the client's reader raises it for each TLS or
    // GSSAPI request it sees.
    int m_oneByteAnswers = 0;
    // Bytes of the message being gathered, kept across calls to take().
    QByteArray m_message;
};

// One relayed connection: the client's socket, the socket opened to the server for it, a reader
// per direction, and its fault state.
struct Pair
{
    Socket client = noSocket;
    Socket server = noSocket;
    MessageReader fromClient{true};
    MessageReader fromServer{false};
    // The statement whose answer is lost has been sent: the server's bytes are held back
    // until its answer ends.
    bool losingAnswer = false;
    // This connection's limit on the server's bytes, copied from State when it is accepted; a
    // negative value means no limit.
    qint64 cutAfter = -1;
    // Server bytes already passed to the client, counted against cutAfter.
    qint64 passedFromServer = 0;
    // Marks the pair for closing; its sockets are closed and the pair erased at the end of the
    // relay's turn.
    bool closing = false;
};

// Resolves host and tries each address in turn until one connects; it returns noSocket when
// resolving fails or when no address connects.
Socket connectTo(const QByteArray &host, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return noSocket;
    Socket s = noSocket;
    for (addrinfo *a = found; a && s == noSocket; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s != noSocket && ::connect(s, a->ai_addr, int(a->ai_addrlen)) != 0) {
            closeSocket(s);
            s = noSocket;
        }
    }
    freeaddrinfo(found);
    return s;
}

// Loops because send() may take fewer bytes than offered; it returns false on an error or a closed
// socket, after some bytes may already have been sent.
bool sendAll(Socket s, const char *data, qsizetype size)
{
    while (size > 0) {
        const auto sent = ::send(s, data, int(size), 0);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

// Shared by the test's thread and the relay thread: the fields above the mutex are set before the
// thread starts, stopping is atomic, and every field below the mutex is read and written only
// under it.
struct FaultProxy::State
{
    Socket listener = noSocket;
    quint16 port = 0;
    // Where each new client is relayed to, read from the test server's settings.
    QByteArray serverHost;
    quint16 serverPort = 0;
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    // Lower-cased text that a statement must contain for its answer to be dropped.
    QByteArray dropText;
    // Matching statements left before one is dropped, with 0 meaning no drop: nth 2 lets the first
    // match through and drops the second, and the count then stays 0.
    int dropCountdown = 0;
    bool refuseAfterDrop = false;
    qint64 cutAfter = -1;
    bool silent = false;
    bool refusing = false;
    // A one-shot request that run() clears when it marks every pair for closing.
    bool cuttingAll = false;
    int dropped = 0;
};

FaultProxy::FaultProxy() : m_state(std::make_unique<State>())
{
#ifdef _WIN32
    WSADATA data;
    // Winsock has to be started before any socket call.
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    m_state->serverHost = testServerSetting(QStringLiteral("host")).toUtf8();
    m_state->serverPort = quint16(testServerPort().toUInt());
    // The zeroed address has port 0, so the system chooses a free loopback port, and getsockname()
    // reads back the port it chose.
    m_state->listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_state->listener == noSocket
        || bind(m_state->listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(m_state->listener, 16) != 0
        || getsockname(m_state->listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("the fault proxy cannot listen on 127.0.0.1");
    m_state->port = ntohs(address.sin_port);
    // The thread starts last, after every field that it reads without the mutex has been set.
    m_thread = std::thread([this] { run(); });
}

FaultProxy::~FaultProxy()
{
    // The relay checks stopping once per turn of at most about 20 ms of waiting; the listener is
    // closed only after the join, when run() has ended.
    m_state->stopping = true;
    m_thread.join();
    closeSocket(m_state->listener);
}

QString FaultProxy::settings() const
{
    // Points a client at the relay instead of the server, with TLS and GSSAPI encryption off so
    // that the relay sees plain messages; the leading space lets it follow other options.
    return QStringLiteral(" host=127.0.0.1 port=%1 sslmode=disable gssencmode=disable")
        .arg(m_state->port);
}

// Arms one drop: the nth later statement containing text, counted over all connections, loses its
// answer, and thenRefuse makes the relay refuse new connections once that has happened.
void FaultProxy::dropAnswer(const QString &text, int nth, bool thenRefuse)
{
    std::lock_guard lock(m_state->mutex);
    m_state->dropText = text.toUtf8().toLower();
    m_state->dropCountdown = nth;
    m_state->refuseAfterDrop = thenRefuse;
}

// Applies only to connections accepted afterwards, because each Pair copies the limit when it is
// accepted.
void FaultProxy::cutAfter(qint64 bytes)
{
    std::lock_guard lock(m_state->mutex);
    m_state->cutAfter = bytes;
}

void FaultProxy::setSilent(bool silent)
{
    std::lock_guard lock(m_state->mutex);
    m_state->silent = silent;
}

void FaultProxy::setRefusing(bool refusing)
{
    std::lock_guard lock(m_state->mutex);
    m_state->refusing = refusing;
}

// Only records a request; the relay thread carries it out at the start of its next turn.
void FaultProxy::cutAll()
{
    std::lock_guard lock(m_state->mutex);
    m_state->cuttingAll = true;
}

int FaultProxy::droppedAnswers() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->dropped;
}

void FaultProxy::run()
{
    State &state = *m_state;
    std::list<Pair> pairs;
    // An empty list iterated instead of pairs while silent, so that both the poll list and the
    // pair loop skip every connection.
    std::list<Pair> noPairs;
    // One buffer serves every read; each read is either sent on in full or its pair is marked
    // closing before the next read.
    char buffer[16384];
    while (!state.stopping) {
        bool silent;
        {
            std::lock_guard lock(state.mutex);
            silent = state.silent;
            // The flag is cleared as the pairs are marked, so connections accepted later are not
            // cut; the close loop at the end of the turn runs over all pairs even when silent.
            if (std::exchange(state.cuttingAll, false)) {
                for (Pair &pair : pairs)
                    pair.closing = true;
            }
        }
        // polled[0] is the listener, followed by two entries per pair in list order, client first;
        // the pair loop below depends on this order.
        std::vector<pollfd> polled;
        polled.push_back({state.listener, POLLIN, 0});
        // A silent relay does not look at its connections: nothing passes and nothing is seen
        // to close.
        for (const Pair &pair : silent ? noPairs : pairs) {
            polled.push_back({pair.client, POLLIN, 0});
            polled.push_back({pair.server, POLLIN, 0});
        }
        // The wait is only how often the relay looks at its settings and its end.
        if (pollSockets(polled.data(), decltype(polled.size())(polled.size()), 20) < 0)
            continue;
        if (polled[0].revents & POLLIN) {
            const Socket client = accept(state.listener, nullptr, nullptr);
            std::lock_guard lock(state.mutex);
            // A refusing relay accepts and then closes at once, so the client sees its connection
            // end instead of waiting.
            if (client != noSocket && state.refusing) {
                closeSocket(client);
            } else if (client != noSocket) {
                // Each client gets its own server connection, opened at once with a blocking
                // connect; if that fails, the client is closed.
                const Socket server = connectTo(state.serverHost, state.serverPort);
                if (server == noSocket) {
                    closeSocket(client);
                } else {
                    // Each message goes on at once, as the programs' own sockets send it.
                    const int on = 1;
                    for (Socket s : {client, server}) {
                        setsockopt(s, IPPROTO_TCP, TCP_NODELAY,
                                   reinterpret_cast<const char *>(&on), sizeof on);
                    }
                    Pair &pair = pairs.emplace_back();
                    pair.client = client;
                    pair.server = server;
                    pair.cutAfter = state.cutAfter;
                }
            }
        }
        // Only the connections that were looked at: one taken just now waits for the next turn.
        std::size_t index = 1;
        for (Pair &pair : silent ? noPairs : pairs) {
            // New pairs are appended at the end, so the polled pairs are exactly the first ones
            // and index stays aligned with them.
            if (index >= polled.size())
                break;
            const short clientEvents = polled[index++].revents;
            const short serverEvents = polled[index++].revents;
            // A pair already marked closing still uses up its two entries, which keeps index
            // aligned, but nothing passes through it.
            if (pair.closing)
                continue;
            // A hang-up or an error also leads to recv(), which then reports it as 0 or less.
            if (clientEvents & (POLLIN | POLLHUP | POLLERR)) {
                const auto got = recv(pair.client, buffer, int(sizeof buffer), 0);
                if (got <= 0) {
                    pair.closing = true;
                    continue;
                }
                pair.fromClient.take(buffer, got, [&](char type, const QByteArray &body) {
                    // A TLS or GSSAPI request warns the server's reader that the next server byte
                    // is a one-byte answer, not a typed message.
                    if (type == 0 && body.size() >= 4
                        && (bigEndian(body.constData()) == sslRequest
                            || bigEndian(body.constData()) == gssRequest)) {
                        pair.fromServer.expectOneByteAnswer();
                    }
                    if (type != 'Q' && type != 'P')
                        return;
                    // A parse message names its prepared statement before the text.
                    const QByteArray text =
                        (type == 'P' ? body.mid(body.indexOf('\0') + 1) : body).toLower();
                    std::lock_guard lock(state.mutex);
                    // The countdown drops only on a match, and the connection whose match brings
                    // it to zero loses its answer.
                    if (state.dropCountdown > 0 && text.contains(state.dropText)
                        && --state.dropCountdown == 0) {
                        pair.losingAnswer = true;
                    }
                });
                // The client's bytes go on whether or not they matched, so a dropped statement
                // still reaches the server and runs there.
                if (!sendAll(pair.server, buffer, got))
                    pair.closing = true;
            }
            if (pair.closing)
                continue;
            if (serverEvents & (POLLIN | POLLHUP | POLLERR)) {
                const auto got = recv(pair.server, buffer, int(sizeof buffer), 0);
                if (got <= 0) {
                    pair.closing = true;
                    continue;
                }
                if (pair.losingAnswer) {
                    // The answer is read to its end (the server's "ready"), so that the
                    // statement has surely run when the connection goes.
                    pair.fromServer.take(buffer, got, [&](char type, const QByteArray &) {
                        // Every server byte up to the ready message is discarded, and any bytes
                        // after it in the same read are discarded too, since the pair then closes.
                        if (type != 'Z')
                            return;
                        pair.closing = true;
                        std::lock_guard lock(state.mutex);
                        // Counted when the connection is given up, not when the statement matched.
                        ++state.dropped;
                        // Refusing starts here, so a client that reconnects after the lost answer
                        // is turned away.
                        if (state.refuseAfterDrop)
                            state.refusing = true;
                    });
                    continue;
                }
                // The server's messages are still followed so the reader keeps its place, which
                // the lost-answer path needs to find the ready message.
                pair.fromServer.take(buffer, got, [](char, const QByteArray &) {});
                qint64 passing = got;
                if (pair.cutAfter >= 0)
                    passing = std::min(passing, pair.cutAfter - pair.passedFromServer);
                if (!sendAll(pair.client, buffer, passing))
                    pair.closing = true;
                pair.passedFromServer += passing;
                if (pair.cutAfter >= 0 && pair.passedFromServer >= pair.cutAfter)
                    pair.closing = true;
            }
        }
        // Closed here rather than where found, so that a cut of all connections takes effect
        // at once as well.
        for (auto pair = pairs.begin(); pair != pairs.end();) {
            if (!pair->closing) {
                ++pair;
                continue;
            }
            closeSocket(pair->client);
            closeSocket(pair->server);
            // erase() returns the next element, so the walk goes on without skipping a pair.
            pair = pairs.erase(pair);
        }
    }
    // On stop, the remaining pairs only have their sockets closed; the list itself goes away when
    // run() returns.
    for (Pair &pair : pairs) {
        closeSocket(pair.client);
        closeSocket(pair.server);
    }
}

} // namespace platform::testkit
