#include "platform/store/engine_p.h"
#include "platform/store/files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>

// Copies of the database file: the backup, and the copy that a restore keeps of what it
// replaces, each checked whole before it stands for the database.

namespace platform::engine {

int checkDatabase(sqlite3 *db, const char *pragma, bool *sound)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    const int rc = stmt ? sqlite3_step(stmt) : sqlite3_extended_errcode(db);
    *sound = rc == SQLITE_ROW
             && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW ? rc : sqlite3_extended_errcode(db);
}

QString damagedDatabase(const QString &databasePath)
{
    return QStringLiteral("il database è danneggiato e non se ne fa una copia: le copie già "
                          "salvate restano come sono. Chiudere Rodavo e Celvane e ripristinare "
                          "l'ultima copia di sicurezza buona (--restore FILE): ")
           + shownPath(databasePath);
}

void copyDatabase(sqlite3 *db, const QString &path, const QString &shownName)
{
    const QString source = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const auto fail = [&](int code) {
        // Damage is the database's, not the copy's: the message names the database.
        const int primary = code & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            throw DatabaseError(damagedDatabase(source));
        throw DatabaseError(failureText(code) + QStringLiteral(": ") + shownPath(shownName));
    };
    sqlite3 *copy = nullptr;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK) {
        sqlite3_close_v2(copy);
        fail(rc);
    }
    auto cleanUp = qScopeGuard([&] {
        sqlite3_close_v2(copy);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    });
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", db, "main");
    if (!backup)
        fail(sqlite3_extended_errcode(copy));
    // A writer holds the file only for a moment; wait for it as a statement would.
    QDeadlineTimer deadline(Connection::defaultBusyTimeoutMs);
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (deadline.hasExpired())
            break;
        sqlite3_sleep(20);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        fail(rc);
    // A page the engine reads without complaint may still be damaged: the copy is checked
    // whole before it replaces anything.
    bool sound = false;
    if (const int checked = checkDatabase(copy, "PRAGMA integrity_check", &sound); !sound)
        fail(checked == SQLITE_ROW ? SQLITE_CORRUPT : checked);
    if (sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        fail(sqlite3_extended_errcode(copy));
    }
    if (sqlite3_close(copy) != SQLITE_OK)
        fail(sqlite3_extended_errcode(copy));
    cleanUp.dismiss();
}

} // namespace platform::engine
