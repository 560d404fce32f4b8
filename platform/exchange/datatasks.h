#pragma once

#include "platform/exchange/commandline.h"
#include "platform/exchange/export.h"

#include <QList>

#include <functional>

namespace platform {

// Runs a command-line task: its message on standard output (on standard error when the
// output is the task's data, and only when there is one) and 0, or the failure on standard
// error and 1.
int runTask(const std::function<QString()> &task, bool resultToError = false);

// The command-line tasks of both record-keeping programs: --import-access, --export-csv,
// --backup and --restore, each on the database under driveFolder, and the Access listings. A
// program adds tasks of its own to these (Rodavo's --to-order, Celvane's --export-log).
QList<CommandLineTask> dataTasks(const QString &driveFolder, const RecordTable &records);

} // namespace platform
