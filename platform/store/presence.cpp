#include "platform/store/presence.h"

#include "platform/store/engine_p.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#elif defined(Q_OS_WIN)
#include <QStorageInfo>
#include <windows.h>
#endif

namespace platform {

namespace engine {

// Whether the folder lies on a network file system (NFS, SMB/CIFS), where SQLite's
// write-ahead log cannot work: its shared memory is local to one computer.
bool isOnNetworkFileSystem(const QString &folder)
{
#if defined(Q_OS_LINUX)
    struct statfs info;
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
#elif defined(Q_OS_WIN)
    const QString root = QDir::toNativeSeparators(QStorageInfo(folder).rootPath());
    return GetDriveTypeW(reinterpret_cast<const wchar_t *>(root.utf16())) == DRIVE_REMOTE;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

bool isMarkedPresent(const QString &databasePath)
{
    const QString mark = databasePath + presenceSuffix;
    if (!QFileInfo(mark).isFile())
        return false;
    sqlite3 *db = nullptr;
    const auto close = qScopeGuard([&] { sqlite3_close_v2(db); });
    if (sqlite3_open_v2(QFile::encodeName(mark).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        return false;
    }
    // A program's mark holds a shared lock for as long as the program runs: then the lock
    // for this connection alone cannot be had, even after a short wait.
    sqlite3_busy_timeout(db, 200);
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return (rc & 0xff) == SQLITE_BUSY;
}

} // namespace engine

PresenceMark::~PresenceMark()
{
    clear();
}

void PresenceMark::clear()
{
    sqlite3_close_v2(std::exchange(m_db, nullptr));
}

void PresenceMark::set(const Connection &connection)
{
    if (m_db || !engine::fileOf(connection))
        return;
    const QString database =
        QFile::decodeName(sqlite3_db_filename(engine::fileOf(connection), "main"));
    if (database.isEmpty() || !engine::isOnNetworkFileSystem(QFileInfo(database).absolutePath()))
        return;
    const QByteArray mark = QFile::encodeName(database + engine::presenceSuffix);
    sqlite3 *db = nullptr;
    // An open read transaction holds the shared lock until the connection closes; nothing is
    // ever written into the mark, so it never stands in another program's way.
    const bool held =
        sqlite3_open_v2(mark.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK
        && sqlite3_exec(db, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr,
                        nullptr) == SQLITE_OK;
    if (!held) {
        sqlite3_close_v2(db);
        return;
    }
    m_db = db;
}

} // namespace platform
