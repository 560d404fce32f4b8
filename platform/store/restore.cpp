#include "platform/store/files.h"
#include "platform/store/database.h"

#include "platform/store/engine_p.h"
#include "platform/store/schema.h"
#include "platform/store/restore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QUrl>

namespace platform {

using namespace engine;

namespace {

[[noreturn]] void refuse(const QString &reason, const QString &file)
{
    throw DatabaseError(reason + QStringLiteral(": ") + shownPath(file));
}

// Runs one statement of the restore on db; a failure says why in the user's words and names
// the file the user knows.
void run(sqlite3 *db, const QString &sql, const QString &shownName)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        refuse(failureText(sqlite3_extended_errcode(db)), shownName);
}

// The file that a restore replaces: the database, or the file that it links to, so that a
// link to a database kept elsewhere stays a link.
QString fileToReplace(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    if (!info.isSymLink())
        return databasePath;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty()) {
        refuse(QStringLiteral("il database è un collegamento a un file che non esiste (")
                   + QDir::toNativeSeparators(info.symLinkTarget()) + u')',
               databasePath);
    }
    return target;
}

// Whether the file cannot be read as a sound database: its header or its pages are damaged.
bool isDamaged(const QString &path)
{
    sqlite3 *db = nullptr;
    const auto close = qScopeGuard([&] { sqlite3_close_v2(db); });
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        return false;
    }
    bool sound = false;
    const int code = checkDatabase(db, "PRAGMA quick_check", &sound) & 0xff;
    return !sound && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ROW);
}

// Checks the file to restore: a sound database that holds the tables of the old programs.
void checkSource(const QString &source)
{
    sqlite3 *db = nullptr;
    const auto close = qScopeGuard([&] { sqlite3_close_v2(db); });
    if (const int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &db,
                                       SQLITE_OPEN_READONLY, nullptr);
        rc != SQLITE_OK) {
        refuse(failureText(rc), source);
    }
    bool sound = false;
    if (const int rc = checkDatabase(db, "PRAGMA integrity_check", &sound); rc != SQLITE_ROW)
        refuse(failureText(rc), source);
    if (!sound)
        refuse(QStringLiteral("il file è danneggiato"), source);
    const QStringList tables = namesIn(db);
    for (const TableLayout &table : suiteTables()) {
        if (table.keptByOldPrograms && !tables.contains(table.name, Qt::CaseInsensitive)) {
            refuse(QStringLiteral("non è un database di Rodavo e Celvane (manca la tabella ")
                       + table.name + u')',
                   source);
        }
    }
}

// The names of one column of a query's rows.
QStringList column(sqlite3 *db, const QString &sql, int index = 0)
{
    QStringList values;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, index)));
        }
    }
    sqlite3_finalize(stmt);
    return values;
}

QStringList columnsOfRestored(sqlite3 *db, const QString &table)
{
    return column(db, QStringLiteral("SELECT name FROM pragma_table_info('") + table
                          + QStringLiteral("', 'restored')"));
}

// What the attached file holds besides the suite's tables and their columns.
QStringList leftOutOf(sqlite3 *db)
{
    static const QMap<QString, QString> kinds{{QStringLiteral("table"), QStringLiteral("tabella")},
                                              {QStringLiteral("view"), QStringLiteral("vista")},
                                              {QStringLiteral("trigger"),
                                               QStringLiteral("trigger")},
                                              {QStringLiteral("index"), QStringLiteral("indice")}};
    const QString objects = QStringLiteral(
        "FROM restored.sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'view' THEN 1 WHEN 'trigger' THEN 2 "
        "ELSE 3 END, name");
    const QStringList types = column(db, QStringLiteral("SELECT type ") + objects);
    const QStringList names = column(db, QStringLiteral("SELECT name ") + objects);
    QStringList leftOut;
    for (qsizetype i = 0; i < types.size() && i < names.size(); ++i) {
        const TableLayout *table = types.at(i) == QLatin1String("table") ? suiteTable(names.at(i))
                                                                         : nullptr;
        const bool ours = types.at(i) == QLatin1String("trigger")
                          && suiteTriggers().contains(names.at(i), Qt::CaseInsensitive);
        if (!table && !ours)
            leftOut << kinds.value(types.at(i), types.at(i)) + u' ' + names.at(i);
        if (!table)
            continue;
        for (const QString &name : columnsOfRestored(db, table->name)) {
            if (!table->columns.contains(name, Qt::CaseInsensitive))
                leftOut << QStringLiteral("colonna ") + table->name + u'.' + name;
        }
    }
    return leftOut;
}

// Builds at part a database in the suite's layout with the rows of the suite's tables of
// source, IDs kept, in one transaction; gives what it left out. Nothing of the source's own
// schema (triggers, views, indexes, column types) comes along.
// A backup is a file: a folder, a pipe or a device given in its place is named as what it is.
void refuseUnlessAFile(const QString &source)
{
    const QFileInfo info(source);
    if (!info.exists() && !info.isSymLink())
        refuse(QStringLiteral("file non trovato"), source);
    if (const QString why = whyNotAFile(source); !why.isEmpty())
        refuse(why + QStringLiteral(", non un file di backup"), source);
}

// The first hundred bytes of a database file, which say its page size, journal mode and text
// encoding; nothing for a file that does not begin as one.
QByteArray databaseHeader(const QString &path)
{
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
    return header.size() == 100 && header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
               ? header
               : QByteArray();
}

QStringList buildFromRows(const QString &source, const QString &part, const QString &database)
{
    sqlite3 *db = nullptr;
    auto cleanUp = qScopeGuard([&] {
        sqlite3_close_v2(db);
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    });
    // URI names, for the read-only attachment below, whatever the engine's own default.
    if (const int rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                           | SQLITE_OPEN_URI,
                                       nullptr);
        rc != SQLITE_OK) {
        refuse(failureText(rc), database);
    }
    // A database file keeps its text in one encoding, and the engine attaches only a file of
    // the same: the new file takes the copy's (a copy in UTF-16, made by another tool, is read
    // as well as one in UTF-8).
    if (const QByteArray header = databaseHeader(source); !header.isEmpty()) {
        const char *encodings[] = {nullptr, nullptr, "PRAGMA encoding = 'UTF-16le'",
                                   "PRAGMA encoding = 'UTF-16be'"};
        if (const int encoding = quint8(header.at(59)); encoding == 2 || encoding == 3)
            run(db, QString::fromLatin1(encodings[encoding]), database);
    }
    ensureSchema(db, JournalMode::Rollback);

    // The file to restore is only read, also when a journal lies beside it.
    sqlite3_stmt *attach = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(source).toEncoded() + "?mode=ro";
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS restored", -1, &attach, nullptr)
            != SQLITE_OK
        || sqlite3_bind_text(attach, 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT)
               != SQLITE_OK
        || sqlite3_step(attach) != SQLITE_DONE) {
        sqlite3_finalize(attach);
        refuse(failureText(sqlite3_extended_errcode(db)), source);
    }
    sqlite3_finalize(attach);

    run(db, QStringLiteral("BEGIN"), database);
    for (const TableLayout &table : suiteTables()) {
        const QStringList present = columnsOfRestored(db, table.name);
        QStringList copied;
        for (const QString &name : table.columns) {
            if (present.contains(name, Qt::CaseInsensitive))
                copied << name;
        }
        if (copied.isEmpty())
            continue; // a copy older than the table
        const QString columns = copied.join(QStringLiteral(", "));
        // An entry of a pack's history comes only with its pack: one that a deleted pack left
        // behind (older programs let it) has no pack to come with.
        const QString ofPacks = copied.contains(QStringLiteral("Lipo"), Qt::CaseInsensitive)
                                    ? QStringLiteral(" WHERE Lipo IN (SELECT ID FROM main.Lipo)")
                                    : QString();
        const QString insert = QStringLiteral("INSERT INTO main.") + table.name
                               + QStringLiteral(" (") + columns + QStringLiteral(") SELECT ")
                               + columns + QStringLiteral(" FROM restored.") + table.name
                               + ofPacks;
        if (sqlite3_exec(db, insert.toUtf8().constData(), nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            // A full disk is the new file's, beside the database, not the copy's.
            if ((sqlite3_errcode(db) & 0xff) == SQLITE_FULL)
                refuse(failureText(SQLITE_FULL), database);
            refuse(QStringLiteral("le righe della tabella ") + table.name
                       + QStringLiteral(" non si possono riprendere (")
                       + failureText(sqlite3_extended_errcode(db),
                                     QString::fromUtf8(sqlite3_errmsg(db)))
                       + u')',
                   source);
        }
    }
    // No ID is given twice: the next one follows the highest that the copy ever gave, deleted
    // records included, where the copy kept it.
    if (!column(db, QStringLiteral("SELECT name FROM restored.sqlite_master WHERE name = "
                                   "'sqlite_sequence'"))
             .isEmpty()) {
        for (const char *sql :
             {"UPDATE main.sqlite_sequence SET seq = MAX(seq, IFNULL((SELECT MAX(r.seq) FROM "
              "restored.sqlite_sequence AS r WHERE r.name = main.sqlite_sequence.name COLLATE "
              "NOCASE), 0))",
              "INSERT INTO main.sqlite_sequence (name, seq) SELECT m.name, MAX(r.seq) FROM "
              "restored.sqlite_sequence AS r JOIN main.sqlite_master AS m ON m.type = 'table' "
              "AND m.name = r.name COLLATE NOCASE WHERE NOT EXISTS (SELECT 1 FROM "
              "main.sqlite_sequence AS s WHERE s.name = m.name) GROUP BY m.name"}) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                refuse(failureText(sqlite3_extended_errcode(db)), source);
        }
    }
    run(db, QStringLiteral("COMMIT"), database);
    const QStringList leftOut = leftOutOf(db);
    run(db, QStringLiteral("DETACH DATABASE restored"), database);
    if (sqlite3_close(db) != SQLITE_OK)
        refuse(failureText(sqlite3_extended_errcode(db)), database);
    db = nullptr;
    cleanUp.dismiss();
    return leftOut;
}

// A name for the kept copy that no file has yet, taken at once, so that a restore running in
// the same second cannot take it as well.
QString reserveKeptName(const QString &folder)
{
    const QString base = QDir(folder).filePath(
        keptCopyPrefix
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    for (int n = 1; n < 1000; ++n) {
        const QString name = base + (n > 1 ? u'-' + QString::number(n) : QString())
                             + QStringLiteral(".sqlite");
        QFile reserved(name);
        if (reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name))
            refuse(whyNotWritten(name), name);
    }
    refuse(QStringLiteral("troppe copie tenute nello stesso secondo"), base);
}

// Keeps the database that a restore replaces, under a name of its own beside it: a copy of a
// sound file, taken while no program has it open; a damaged file itself, moved aside with the
// files that SQLite keeps beside it, so that none of them is ever applied to the new file.
QString keepReplaced(const QString &target, const QString &database)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (isDamaged(target)) {
        const QString kept = reserveKeptName(folder);
        replaceFile(target, kept, database);
        for (const char *suffix : {"-wal", "-shm", "-journal"}) {
            const QString file = target + QLatin1String(suffix);
            if (QFileInfo::exists(file))
                replaceFile(file, kept + QLatin1String(suffix), database);
        }
        return kept;
    }
    Connection live;
    live.openPath(target);
    if (!engineOf(live).takeSoleUse())
        refuse(QStringLiteral("il database è in uso: chiudere Rodavo e Celvane e riprovare"),
               database);
    const QString kept = reserveKeptName(folder);
    auto dropKept = qScopeGuard([&] { QFile::remove(kept); });
    PartFile part(kept);
    copyDatabase(engine::fileOf(live), part.name(), database);
    takeModeOf(part.name(), target);
    part.moveOver(kept, database);
    dropKept.dismiss();
    return kept;
}

// Waits, as a write waits, for a transaction that another program holds on the database to
// end, so that a restore never replaces the file under someone else's lock: that program's
// commit would go into the replaced file, and its rows would be in neither. The lock is let
// go again at once, as a file held open cannot be replaced everywhere. Only a sound file in
// the rollback journal is asked: in WAL mode the programs that have it open are seen before
// (takeSoleUse()), and opening a file could fold its log into it, where it is to be
// set aside as it is.
void waitForOtherWriters(const QString &target, const QString &databasePath)
{
    // A sound header whose write version is 1 (2 is WAL mode); a damaged file is set aside
    // untouched, its log with it.
    const QByteArray header = databaseHeader(target);
    if (header.isEmpty() || header.at(18) != 1)
        return;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, Connection::defaultBusyTimeoutMs);
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    // Any other failure (a damaged file, say) is the restore's to mend.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        refuse(failureText(SQLITE_BUSY) + QStringLiteral(" e non è stato sostituito"),
               databasePath);
}

} // namespace

RestoreOutcome restoreDatabaseFile(const QString &source, const QString &databasePath)
{
    refuseUnlessAFile(source);
    if (isSameFile(source, databasePath))
        refuse(QStringLiteral("il file da ripristinare è il database stesso"), source);
    checkSource(source);
    const QString target = fileToReplace(databasePath);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        refuse(whyNotWritten(target), folder);
    // One restore at a time: a second one would replace the database while the first is
    // building or keeping it. A lock left by a restore that was killed is taken over.
    QLockFile lock(target + restoreLockSuffix);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            refuse(QStringLiteral("un altro ripristino è in corso: attendere che finisca"),
                   databasePath);
        refuse(whyNotWritten(target + restoreLockSuffix), databasePath);
    }

    // Under the lock no other restore runs here: an empty kept copy is a name that a killed
    // one reserved and never filled.
    const QDir folderDir(folder);
    for (const QFileInfo &kept : folderDir.entryInfoList({keptCopyPrefix + u'*'}, QDir::Files)) {
        if (kept.size() == 0 && kept.fileName().endsWith(QLatin1String(".sqlite")))
            QFile::remove(kept.absoluteFilePath());
    }

    RestoreOutcome outcome;
    PartFile part(target);
    outcome.leftOut = buildFromRows(source, part.name(), databasePath);
    if (QFileInfo::exists(target)) {
        waitForOtherWriters(target, databasePath);
        takeModeOf(part.name(), target);
        outcome.kept = keepReplaced(target, databasePath);
    }
    part.moveOver(target, databasePath);
    return outcome;
}

RestoreOutcome restoreSuiteDatabase(const QString &driveFolder, const QString &source)
{
    const QString database = suiteDatabasePath(driveFolder);
    const QString server = suiteServer(driveFolder);
    return server.isEmpty()
               ? restoreDatabaseFile(source, database)
               : restoreServerDatabase(source, server, QFileInfo(database).absolutePath());
}

RestoreOutcome restoreServerDatabase(const QString &source, const QString &connectionString,
                                     const QString &keptFolder)
{
    refuseUnlessAFile(source);
    checkSource(source);
    Connection server;
    server.openServer(connectionString);
    const QString database = server.serverPlace();
    const auto refuseWhileInUse = [&] {
        if (!engineOf(server).takeSoleUse()) {
            throw DatabaseError(QStringLiteral("il database è in uso: chiudere Rodavo e Celvane "
                                               "e riprovare: ")
                                + database);
        }
    };
    refuseWhileInUse();
    if (!QDir().mkpath(keptFolder))
        refuse(whyNotWritten(keptFolder), keptFolder);

    // The rows to bring, in today's layout, checked whole before the server is touched.
    RestoreOutcome outcome;
    const PartFile part(QDir(keptFolder).filePath(QStringLiteral("DB.sqlite")));
    outcome.leftOut = buildFromRows(source, part.name(), database);
    outcome.kept = reserveKeptName(keptFolder);
    auto dropKept = qScopeGuard([&] { QFile::remove(outcome.kept); });
    server.backupTo(outcome.kept);

    Connection rows;
    rows.openPathReadOnly(part.name());
    ServerConnection &target = *engine::serverOf(server);
    // No other program may start writing meanwhile; one that connected since is refused.
    beginWithSuiteTablesLocked(target, QStringLiteral("ACCESS EXCLUSIVE"));
    refuseWhileInUse();
    const QString key = newOperationKey();
    target.recordOperation(key);
    for (auto table = suiteTables().crbegin(); table != suiteTables().crend(); ++table)
        target.execute(QStringLiteral("DELETE FROM ") + table->name);
    try {
        copyRowsToServer(rows, target);
    } catch (const Failure &failure) {
        throw DatabaseError(failure.description() + QStringLiteral("; il database è come prima: ")
                            + database);
    }
    // Once the commit is sent, the copy of what the server held goes only when the server is
    // known not to have taken the restore: better kept than lost.
    dropKept.dismiss();
    try {
        target.commitRecorded(key);
    } catch (const OutcomeUnknown &failure) {
        throw DatabaseError(failure.description()
                            + QStringLiteral("; ciò che il database conteneva prima è in ")
                            + QDir::toNativeSeparators(outcome.kept));
    } catch (const DatabaseError &) {
        QFile::remove(outcome.kept);
        throw;
    }
    return outcome;
}

} // namespace platform
