#pragma once

#include <QStringList>

class QProcess;

namespace platform {

// Starts a program in a process of its own and waits until it runs; gives whether it does.
// Windows now and then fails to create a process through no fault of the program (under Wine
// about one start in a thousand ends in "Internal error"): such a start ran nothing, so it is
// made once more. A program that is missing or cannot run is not tried again.
bool startChildProgram(QProcess &process, const QString &program, const QStringList &arguments);

} // namespace platform
