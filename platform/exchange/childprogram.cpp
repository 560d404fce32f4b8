/*
 * Starts a child process and waits for it, trying a second time only when the start failed while
 * the program file is executable.
 */
#include "platform/exchange/childprogram.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool startChildProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        process.start(program, arguments);
        if (process.waitForStarted())
            return true;
        // Any other error stops the attempts.
        if (process.error() != QProcess::FailedToStart || !QFileInfo(program).isExecutable())
            return false;
    }
    return false;
}

} // namespace platform
