#include "platform/store/files.h"

#include "platform/store/engine.h"
#include "platform/store/schema.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <filesystem>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#elif defined(Q_OS_WIN)
#include <QStorageInfo>
#include <windows.h>
#endif

namespace platform {

using engine::describeError;
using engine::raise;

namespace {

// Moves a finished file over its destination in one step: a reader sees the old file or the
// new one, never a part.
void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error) {
        throw DatabaseError(QString::fromLocal8Bit(error.message()) + QStringLiteral(": ")
                            + QDir::toNativeSeparators(to));
    }
}

// Copies the whole database of db into a new file at path, as one self-contained file.
void copyDatabase(sqlite3 *db, const QString &path)
{
    QFile::remove(path);
    sqlite3 *copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString message = describeError(copy);
        sqlite3_close_v2(copy);
        throw DatabaseError(message + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    }
    auto cleanUp = qScopeGuard([&] {
        sqlite3_close_v2(copy);
        QFile::remove(path);
    });
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", db, "main");
    if (!backup)
        raise(copy);
    // A writer holds the file only for a moment; wait for it as a statement would.
    QDeadlineTimer deadline(Connection::defaultBusyTimeoutMs);
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (deadline.hasExpired())
            break;
        sqlite3_sleep(20);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ")
                            + QDir::toNativeSeparators(path));
    }
    if (sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        raise(copy);
    }
    if (sqlite3_close(copy) != SQLITE_OK)
        raise(copy);
    cleanUp.dismiss();
}
} // namespace

void Connection::backupTo(const QString &path) const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
    const QString part = path + QStringLiteral(".part");
    copyDatabase(m_db, part);
    replaceFile(part, path);
}

bool Connection::isSharedWithOthers()
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
    // Leaving WAL mode needs the only connection to the file: with another one open, the
    // engine refuses or stays in WAL mode.
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_stmt *stmt = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode = DELETE", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_busy_timeout(m_db, defaultBusyTimeoutMs);
    return mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0;
}

QString restoreDatabaseFile(const QString &source, const QString &databasePath)
{
    const QString native = QDir::toNativeSeparators(source);
    if (!QFileInfo(source).isFile())
        throw DatabaseError(QStringLiteral("file non trovato: ") + native);
    Connection candidate;
    candidate.openPathReadOnly(source);
    Recordset check;
    check.open(QStringLiteral("PRAGMA integrity_check"), candidate);
    if (check.text(check.columnName(0)) != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("il file è danneggiato: ") + native);
    check.close();
    if (const QString missing = missingPartOf(candidate); !missing.isEmpty()) {
        throw DatabaseError(QStringLiteral("non è un database di Rodavo e Celvane (") + missing
                            + QStringLiteral("): ") + native);
    }

    QString kept;
    Connection live;
    if (QFileInfo::exists(databasePath)) {
        live.openPath(databasePath);
        if (live.isSharedWithOthers()) {
            throw DatabaseError(QStringLiteral("il database è in uso: chiudere Rodavo e Celvane "
                                               "e riprovare: ")
                                + QDir::toNativeSeparators(databasePath));
        }
        kept = QFileInfo(databasePath).absoluteDir().filePath(
            QStringLiteral("DB-sostituito-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))
            + QStringLiteral(".sqlite"));
        copyDatabase(live.handle(), kept);
    }
    const QString part = databasePath + QStringLiteral(".part");
    copyDatabase(candidate.handle(), part);
    candidate.close();
    // Windows does not replace a file that is open.
    live.close();
    replaceFile(part, databasePath);
    return kept;
}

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
} // namespace engine

} // namespace platform
