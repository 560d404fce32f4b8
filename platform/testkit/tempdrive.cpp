/*
 * Backs each test's TempDrive, a temporary folder that the suite's database functions treat as
 * drive C:. Its database is a file inside it or, when TKX_TEST_ENGINE is server, a ServerDatabase
 * of its own that chooseSuiteServer names for the folder. Every statement and query opens its own
 * suite connection and lets it go on return, so nothing stays open between calls. Around the drive
 * are file helpers, a tmpfs disk mounted for an object's lifetime, capture of a thrown Failure and
 * a recorder of sent statements.
 */
#include "platform/testkit/tempdrive.h"

#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/testkit/accessfiles.h"
#include "platform/testkit/serverdatabase.h"
#include "platform/text/failure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace platform::testkit {

bool testsOnServer()
{
    // Only the exact value server selects the server. An unset variable or any other value means
    // the file.
    return qEnvironmentVariable("TKX_TEST_ENGINE") == QLatin1String("server");
}

TempDrive::TempDrive()
{
    // With the file engine m_server stays null, which execFromAnotherComputer asserts against.
    if (!testsOnServer())
        return;
    m_server = std::make_unique<ServerDatabase>();
    if (!m_server->exists()) {
        // Without TKX_TEST_POSTGRES no server database is made. The test is marked failed but goes
        // on, with no server chosen for the drive.
        ADD_FAILURE() << "TKX_TEST_ENGINE=server without a test server (TKX_TEST_POSTGRES)";
        return;
    }
    chooseSuiteServer(path(), m_server->connectionString());
}

TempDrive::~TempDrive() = default;

QString TempDrive::shownDatabaseName() const
{
    return suiteDatabaseShownName(path());
}

QString TempDrive::databasePath() const
{
    return suiteDatabasePath(path());
}

QString TempDrive::nativeDatabasePath() const
{
    return QDir::toNativeSeparators(databasePath());
}

void TempDrive::exec(const QString &sql) const
{
    // A new connection for each call, released when it leaves scope.
    Connection connection = openSuiteDatabase(path());
    connection.execute(sql);
}

void TempDrive::execFromAnotherComputer(const QString &sql) const
{
    // On a file drive ASSERT_TRUE returns from this function before anything runs.
    ASSERT_TRUE(m_server) << "a drive whose database is on the test server";
    m_server->exec(sql);
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString databaseFileWith(const QString &path, const QStringList &statements)
{
    Connection connection;
    connection.openPath(path);
    // The statements run in order on one connection. The path is returned so the call can stand
    // where a path is expected.
    for (const QString &sql : statements)
        connection.execute(sql);
    return path;
}

SmallDisk::SmallDisk(const QString &size)
{
#ifndef Q_OS_WIN
    // QProcess::execute gives the exit code, or a negative value when mount cannot start or
    // crashes. Only 0 counts as mounted.
    m_mounted = QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                   QStringLiteral("-o"), QStringLiteral("size=") + size,
                                   QStringLiteral("tmpfs"), m_mountPoint.path()})
                == 0;
#else
    // On Windows nothing is mounted, and m_mounted stays false.
    Q_UNUSED(size);
#endif
}

SmallDisk::~SmallDisk()
{
    // Only what the constructor mounted is unmounted. The mount point's folder is removed
    // afterwards, when the member is destroyed.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_mountPoint.path()});
}

QString TempDrive::putAccessFile(const QString &testFileName) const
{
    return putAccessBytes(accessTestBytes(testFileName));
}

QString TempDrive::putAccessBytes(const QByteArray &bytes) const
{
    // mkpath also succeeds when TKX already exists. Truncate makes a shorter file replace a longer
    // one whole.
    QDir(path()).mkpath(QStringLiteral("TKX"));
    const QString file = path() + QStringLiteral("/TKX/DB.mdb");
    QFile out(file);
    // A failed open or a short write fails the test, but the path is still returned.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << file.toStdString();
    return file;
}

QStringList TempDrive::entries() const
{
    QStringList found;
    // Hidden entries are included and subfolders are walked. Paths are relative to the drive, for
    // example TKX/DB.mdb.
    QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(path()).relativeFilePath(it.next());
    // Sorting makes the result independent of the file system's listing order.
    found.sort();
    return found;
}

QList<QStringList> TempDrive::rows(const QString &sql) const
{
    Connection connection = openSuiteDatabase(path());
    Recordset recordset;
    recordset.open(sql, connection);
    QList<QStringList> result;
    for (; !recordset.eof(); recordset.moveNext()) {
        QStringList row;
        // Columns are read by index until columnName gives a null string, which marks the end of
        // the row.
        for (int i = 0;; ++i) {
            const QString name = recordset.columnName(i);
            if (name.isNull())
                break;
            // "<null>" tells a missing value apart from an empty text.
            row << (recordset.isNull(name) ? QStringLiteral("<null>") : recordset.text(name));
        }
        result << row;
    }
    return result;
}

QString failureOf(const std::function<void()> &step)
{
    // Only Failure is caught; any other exception passes through to the test.
    try {
        step();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return QStringLiteral("<no failure>");
}

// The observer appends to m_texts while it exists. It is declared after m_texts, so it is
// destroyed first and the list outlives it.
RecordedStatements::RecordedStatements()
    : m_observer(std::make_unique<StatementObserver>(
          [this](const QString &sql) { m_texts << sql; }))
{}

} // namespace platform::testkit
