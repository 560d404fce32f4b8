#pragma once

// The suite's programs that a test starts, and waits that only detect a hang.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QProcess;

namespace platform::testkit {

// How long a test waits for what takes moments on any machine (a program it started to end,
// another computer's notice to arrive) before it calls it hung: minutes, far past what a
// machine busy with other work and the sanitizers need, so that the wait only detects a hang
// and never depends on the machine's speed. A test's own limit (ctest's) is longer still.
inline constexpr int hangLimitSeconds = 180;

// Thrown when a program that a test started has not ended within the hang limit: the test
// ends there, failed with the program's name and "did not end within 180 s", and compares
// nothing after it.
class ProgramHung : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Starts a program of the suite's for a test, as the suite starts its own (startChildProgram);
// the test fails when it does not run.
void startProgram(QProcess &process, const QString &program, const QStringList &arguments);

// Waits for a program that the test started to end. One still running after the hang limit is
// killed, and ProgramHung thrown.
void finishProgram(QProcess &process);

// Lets the event loop run until done() holds, as long as the hang limit allows (or ms, for a
// wait that must end sooner); whether it holds.
bool waitFor(const std::function<bool()> &done, int ms = hangLimitSeconds * 1000);

} // namespace platform::testkit
