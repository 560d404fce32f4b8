#pragma once

#include "platform/exchange/commandline.h"
#include "platform/exchange/export.h"

#include <QList>

namespace platform {

// The command-line tasks of a record-keeping program: --import-access, --export-csv, --backup
// and --restore, each on the database under driveFolder.
QList<CommandLineTask> dataTasks(const QString &driveFolder, const RecordTable &records);

// Celvane's task --export-log: the packs' history as CSV.
QList<CommandLineTask> historyTasks(const QString &driveFolder);

} // namespace platform
