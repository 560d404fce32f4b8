#include "platform/testkit/programs.h"

#include "platform/exchange/childprogram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace platform::testkit {

void startProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    EXPECT_TRUE(startChildProgram(process, program, arguments))
        << program.toStdString() << ": " << process.errorString().toStdString();
}

void finishProgram(QProcess &process)
{
    // A program that has already ended has nothing to wait for (waitForFinished says false).
    if (process.state() == QProcess::NotRunning
        || process.waitForFinished(hangLimitSeconds * 1000)) {
        return;
    }
    // A killed program ends at once; the wait after the kill is a hang detector all the same.
    process.kill();
    process.waitForFinished(hangLimitSeconds * 1000);
    throw ProgramHung(QStringLiteral("%1 did not end within %2 s")
                          .arg(QFileInfo(process.program()).fileName())
                          .arg(hangLimitSeconds)
                          .toStdString());
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace platform::testkit
