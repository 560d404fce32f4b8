#pragma once

// A TCP relay between the programs and the test server that misbehaves on request, as a
// network and a server do: it loses the server's answer to a chosen statement, cuts a
// connection after a number of bytes, goes silent, or refuses new connections. Each fault
// follows the protocol's messages and byte counts, never the clock, so that a test that
// uses it gives the same result on any machine.

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::testkit {

class FaultProxy
{
public:
    // Relays to the test server (TKX_TEST_POSTGRES's host and port) from a port of its own
    // on 127.0.0.1.
    FaultProxy();
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    // The settings that send a connection string through the relay, to put after it: its
    // host and port, and no encryption, whose bytes the relay could not follow.
    QString settings() const;

    // The n-th statement from now whose text contains text (without regard to case) reaches
    // the server and runs, but its answer never comes back: once the server has answered,
    // the relay closes that connection on both sides. With thenRefuse, every later
    // connection is refused too (a server that cannot be reached again).
    void dropAnswer(const QString &text, int nth = 1, bool thenRefuse = false);
    // Every connection opened from now is cut on both sides once the server has sent it
    // this many bytes.
    void cutAfter(qint64 bytes);
    // While silent, nothing passes either way and no connection closes, as when a network
    // path drops or a server stops; new connections are taken and left waiting.
    void setSilent(bool silent);
    // While refusing, each new connection is closed as soon as it comes.
    void setRefusing(bool refusing);
    // Closes every connection open now on both sides, as a server that restarts does.
    void cutAll();
    // How many answers the relay has lost so far.
    int droppedAnswers() const;

private:
    struct State;
    void run();

    std::unique_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace platform::testkit
