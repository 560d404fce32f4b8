#pragma once

// A test's own drive C: with the shared database in it, and what a test asks of files and
// of the statements sent.

#include "platform/store/connection.h"
#include "platform/store/statement.h"
#include "platform/testkit/printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace platform::testkit {

class ServerDatabase;

// Whether this run of the tests keeps each drive's database on the private test server
// (TKX_TEST_ENGINE=server): the window tests run once on each engine.
bool testsOnServer();

// A temporary folder that stands for drive C: in one test, with the shared database in it: the
// file, or, when the tests run on the server, a database of its own on the test server that
// the drive's setting names (dropped at the end).
class TempDrive
{
public:
    TempDrive();
    ~TempDrive();
    TempDrive(const TempDrive &) = delete;
    TempDrive &operator=(const TempDrive &) = delete;

    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    // The same path as the programs' messages show it (with the system's separators).
    QString nativeDatabasePath() const;
    // Where the programs' messages say the database is: the file's path, or the server's
    // "database su server:porta".
    QString shownDatabaseName() const;
    // Runs statements straight on the database, to seed it or to damage it.
    void exec(const QString &sql) const;
    // On the server: runs statements as another computer would, on a connection that is not
    // this program's, so that the open windows are told of the change.
    void execFromAnotherComputer(const QString &sql) const;
    // The rows of a query, each as the texts of its fields ("<null>" for no value).
    QList<QStringList> rows(const QString &sql) const;
    // Puts an Access file as the old programs' database, TKX/DB.mdb: a test file of the suite
    // (accessTestFile) or the given bytes. Gives its path.
    QString putAccessFile(const QString &testFileName) const;
    QString putAccessBytes(const QByteArray &bytes) const;
    // The paths of every file and folder under the drive folder, sorted.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};

// Skips a test of what only the database file has (its path, its journal, its damage).
#define SKIP_ON_SERVER()                                                                     \
    if (::platform::testkit::testsOnServer())                                                \
        GTEST_SKIP() << "a test of the database file";

// How the system compares file names: Windows finds a file whatever the case of its name.
#ifdef Q_OS_WIN
inline constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif

// The bytes of a file (none when it cannot be read).
QByteArray fileContents(const QString &path);

// A database file at path (created with the suite's tables when missing), then changed by
// the statements, one per call.
QString databaseFileWith(const QString &path, const QStringList &statements);

// A small file system of its own (tmpfs), mounted while the object lives, for tests of a
// full disk. Mounting needs Linux and the right to mount: isMounted() says whether it worked.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

// The description of the Failure that step throws, or "<no failure>".
QString failureOf(const std::function<void()> &step);

// Collects the text of every statement sent while it lives.
class RecordedStatements
{
public:
    RecordedStatements();
    const QStringList &texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
    std::unique_ptr<StatementObserver> m_observer;
};

} // namespace platform::testkit
