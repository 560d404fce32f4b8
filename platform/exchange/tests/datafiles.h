#pragma once

// What the tests of the data tasks (export, backup, restore) share: the rows of a table as
// the export writes them, two tasks run as two processes, and files of the suite made and
// looked into.

#include "platform/exchange/csv.h"
#include "platform/exchange/export.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/windowdatabase.h"
#include "platform/store/files.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/programs.h"
#include "platform/testkit/randominput.h"
#include "platform/store/restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <functional>
#include <random>

using namespace platform;
using platform::testkit::failureOf;
using platform::testkit::fileContents;
using platform::testkit::TempDrive;


namespace datafiles {


// The rows of a table as the export writes them: every column, no value as no characters.
inline QList<QStringList> tableAsTexts(const TempDrive &drive, const QString &table)
{
    QList<QStringList> rows = drive.rows("SELECT * FROM " + table + " ORDER BY ID");
    for (QStringList &row : rows)
        row.replaceInStrings(QRegularExpression("^<null>$"), QString());
    return rows;
}

// Runs two data tasks ("backup" or "restore") as two processes, the second started up to
// maxDelayMs after the first; gives how each ended: "ok", or "failure: " and why.
inline std::array<QString, 2> runTogether(const QString &task, const QStringList &first,
                                   const QStringList &second, int maxDelayMs,
                                   std::mt19937 &random)
{
    QProcess processes[2];
    testkit::startProgram(processes[0], TKX_DATA_TASK, QStringList{task} + first);
    QThread::msleep(std::uniform_int_distribution<int>(0, maxDelayMs)(random));
    testkit::startProgram(processes[1], TKX_DATA_TASK, QStringList{task} + second);
    std::array<QString, 2> outcomes;
    for (int i = 0; i < 2; ++i) {
        testkit::finishProgram(processes[i]);
        outcomes[i] = QString::fromUtf8(processes[i].readAllStandardOutput()).trimmed();
    }
    return outcomes;
}

inline qint64 gearsIn(const QString &databaseFile)
{
    Connection connection;
    connection.openPathReadOnly(databaseFile);
    Recordset count;
    count.open("SELECT COUNT(*) FROM Gears", connection);
    return count.valueAt(0).toLongLong();
}

// What the engine's integrity check says of a database file.
inline QString integrityOf(const QString &databaseFile)
{
    Connection connection;
    connection.openPathReadOnly(databaseFile);
    Recordset check;
    check.open("PRAGMA integrity_check", connection);
    return check.textAt(0);
}

// A database file of the suite with that many gears.
inline QString databaseWithGears(const QString &path, int gears)
{
    QStringList rows;
    for (int i = 0; i < gears; ++i)
        rows << QString("(%1, '48', 'P', 1)").arg(10 + i % 90);
    return testkit::databaseFileWith(
        path, {"INSERT INTO Gears (D, M, T, QTY) VALUES " + rows.join(", ")});
}

// The temporary files that a task left beside its target.
inline QStringList partsIn(const QString &folder)
{
    return QDir(folder).entryList({"*.part", "*.part-journal"}, QDir::Files | QDir::Hidden);
}

} // namespace datafiles
