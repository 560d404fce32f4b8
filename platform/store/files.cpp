#include "platform/store/files.h"

#include "platform/store/engine_p.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <chrono>
#include <filesystem>
#include <thread>

namespace platform {

namespace {

// The user's words for a failure of the file system.
QString errorText(const std::error_code &error)
{
    const std::error_condition condition = error.default_error_condition();
    if (condition == std::errc::no_such_file_or_directory)
        return QStringLiteral("file o cartella inesistente");
    if (condition == std::errc::permission_denied
        || condition == std::errc::operation_not_permitted)
        return QStringLiteral("accesso negato");
    if (condition == std::errc::no_space_on_device)
        return QStringLiteral("spazio su disco esaurito");
    if (condition == std::errc::read_only_file_system)
        return QStringLiteral("disco in sola lettura");
    if (condition == std::errc::is_a_directory)
        return QStringLiteral("è una cartella");
    if (condition == std::errc::device_or_resource_busy
        || condition == std::errc::text_file_busy)
        return QStringLiteral("file in uso da un altro programma");
    return QStringLiteral("errore del sistema (%1)").arg(error.value());
}

// The path as the file system finds it: links and ".." resolved; for a file that does not
// exist yet, its folder resolved.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

// The names under which a database file and the files that belong to it are found: as given
// and, for a link, as the file it links to.
QStringList databaseSpellings(const QString &databasePath)
{
    QStringList spellings{QFileInfo(databasePath).absoluteFilePath(), resolvedPath(databasePath)};
    spellings.removeDuplicates();
    return spellings;
}

bool sameName(const QString &a, const QString &b)
{
    // Windows finds a file whatever the case of its name; on Linux refusing another case as
    // well costs nothing and keeps the rule the same everywhere.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// Whether path, however spelt, names the database file or one of the files named after it
// with a suffix.
bool namesDatabaseFile(const QString &path, const QString &databasePath,
                       const QStringList &suffixes)
{
    const QStringList candidates{QFileInfo(path).absoluteFilePath(), resolvedPath(path)};
    for (const QString &database : databaseSpellings(databasePath)) {
        for (const QString &candidate : candidates) {
            for (const QString &suffix : suffixes) {
                if (sameName(candidate, database + suffix))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

bool isSameFile(const QString &path, const QString &databasePath)
{
    return namesDatabaseFile(path, databasePath, {QString()});
}

void refuseUnlessFileTarget(const QString &target)
{
    const QFileInfo info(target);
    if (!info.exists() || info.isFile())
        return;
    throw Failure((info.isDir() ? QStringLiteral("è una cartella")
                                : QStringLiteral("non è un file normale (una pipe, un dispositivo "
                                                 "o un file speciale): non viene sostituito"))
                  + QStringLiteral(": ") + shownPath(target));
}

QString whyNotAFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {};
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("file non trovato");
    if (info.isDir())
        return QStringLiteral("è una cartella");
    return QStringLiteral("non è un file normale (una pipe, un dispositivo o un collegamento "
                          "interrotto)");
}

void refuseDatabaseFileAsTarget(const QString &target, const QString &databasePath)
{
    static const QStringList suffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal"), engine::presenceSuffix,
                                      engine::restoreLockSuffix};
    if (namesDatabaseFile(target, databasePath, suffixes)) {
        throw Failure(QStringLiteral("il file è il database stesso o un suo file di lavoro: "
                                     "scegliere un altro file: ")
                      + shownPath(target));
    }
    static const QRegularExpression keptCopy(engine::keptCopyPattern,
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo candidate : {QFileInfo(target), QFileInfo(resolvedPath(target))}) {
        for (const QString &database : databaseSpellings(databasePath)) {
            if (sameName(candidate.absolutePath(), QFileInfo(database).absolutePath())
                && keptCopy.match(candidate.fileName()).hasMatch()) {
                throw Failure(QStringLiteral("il file è una copia tenuta da un ripristino: "
                                             "scegliere un altro file: ")
                              + shownPath(target));
            }
        }
    }
}

void replaceFile(const QString &from, const QString &to, const QString &shownName)
{
    std::error_code error;
#ifdef Q_OS_WIN
    // Windows refuses to replace a file for the moment that another program holds it: a
    // second backup replacing the same name, an antivirus or an indexer reading the new file.
    // Such a hold lasts milliseconds, so the move is made again for up to two seconds; Linux
    // replaces at once.
    QDeadlineTimer deadline(2000);
#endif
    for (;;) {
        std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                                std::filesystem::path(to.toStdU16String()), error);
#ifdef Q_OS_WIN
        if (error == std::errc::permission_denied && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
#endif
        break;
    }
    if (error) {
        throw Failure(errorText(error) + QStringLiteral(": ")
                      + shownPath(shownName.isEmpty() ? to : shownName));
    }
}

namespace {

// The files that SQLite may keep beside a database file that is being written.
const char *const workingSuffixes[] = {"", "-journal", "-wal", "-shm"};

// Removes the parts of target that runs killed before they were done left behind: a part
// whose lock can be taken has no running program. A lock of another computer is never taken
// for a dead one's (no time makes it stale), so a long run elsewhere keeps its part.
void removeAbandonedParts(const QString &target)
{
    const QFileInfo info(target);
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = info.fileName() + u'.';
    const QDir folder = info.absoluteDir();
    // A run killed between its lock and its part left the lock alone.
    QStringList parts;
    for (const QString &name : folder.entryList(
             {prefix + QStringLiteral("*.part"), prefix + QStringLiteral("*.part.lock")},
             QDir::Files | QDir::Hidden)) {
        parts << (name.endsWith(QLatin1String(".lock")) ? name.chopped(5) : name);
    }
    parts.removeDuplicates();
    for (const QString &partName : parts) {
        if (!token.match(partName.mid(prefix.size()).chopped(5)).hasMatch())
            continue;
        const QString part = folder.filePath(partName);
        QLockFile lock(part + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        for (const char *suffix : workingSuffixes)
            QFile::remove(part + QLatin1String(suffix));
        lock.unlock();
    }
}

QString randomToken()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < 6; ++i)
        token += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return token;
}

} // namespace

PartFile::PartFile(const QString &target)
{
    removeAbandonedParts(target);
    // The lock comes first: a part is never there without the lock that says it is in use.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target + u'.' + randomToken() + QStringLiteral(".part");
        auto lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                continue;
            break;
        }
        QFile part(name);
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_name = name;
            m_lock = std::move(lock);
            return;
        }
        if (!QFileInfo::exists(name))
            break;
    }
    throw Failure(whyNotWritten(target) + QStringLiteral(": ") + shownPath(target));
}

PartFile::~PartFile()
{
    if (!m_moved) {
        for (const char *suffix : workingSuffixes)
            QFile::remove(m_name + QLatin1String(suffix));
    }
    m_lock->unlock();
}

void PartFile::moveOver(const QString &to, const QString &shownName)
{
    replaceFile(m_name, to, shownName);
    m_moved = true;
}

void takeModeOf(const QString &file, const QString &model)
{
    if (QFileInfo::exists(model))
        QFile::setPermissions(file, QFile::permissions(model));
}

QString whyNotWritten(const QString &file)
{
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("la cartella non esiste");
    if (info.isDir())
        return QStringLiteral("è una cartella");
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        return QStringLiteral("accesso negato");
    QStorageInfo storage(folder.absoluteFilePath());
    storage.refresh();
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("disco in sola lettura");
    // What is left of a disk that refused a write is seldom exactly zero: a block or two.
    if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
        return QStringLiteral("spazio su disco esaurito");
    return QStringLiteral("errore di scrittura");
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace platform
