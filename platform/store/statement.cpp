#include "platform/store/statement.h"

#include "platform/store/engine_p.h"

#include <QRegularExpression>

namespace platform {

namespace {

std::function<void(const QString &)> &statementObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

// Access accepts "DELETE * FROM t"; SQLite knows only "DELETE FROM t".
QString toSqliteDialect(const QString &sql)
{
    static const QRegularExpression deleteStar(
        QStringLiteral("^(\\s*DELETE)\\s+\\*\\s*(FROM\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString translated = sql;
    return translated.replace(deleteStar, QStringLiteral("\\1 \\2"));
}
} // namespace

namespace engine {

// Prepares the one statement of sql. Anything after it but blanks, comments and semicolons
// is refused before anything runs, so a value can never smuggle in a second statement.
sqlite3_stmt *prepareSingle(sqlite3 *db, const QString &sql)
{
    if (!db)
        throw DatabaseError(QStringLiteral("The connection is closed."));
    if (auto &observer = statementObserver())
        observer(sql);
    if (sql.contains(QChar(0)))
        throw DatabaseError(
            QStringLiteral("A text holds a NUL character, which cannot be stored."));

    const QByteArray utf8 = toSqliteDialect(sql).toUtf8();
    const char *end = utf8.constData() + utf8.size();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
        raise(db);
    if (!stmt)
        throw DatabaseError(QStringLiteral("The statement is empty."));

    while (tail && tail < end) {
        sqlite3_stmt *extra = nullptr;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &extra, &next);
        if (rc != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("Only one statement may be sent at a time; "
                                               "refused: %1").arg(sql));
        }
        if (next == tail)
            break;
        tail = next;
    }
    return stmt;
}

void runToEnd(sqlite3 *db, sqlite3_stmt *stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raise(db);
}
} // namespace engine

QString doubledQuotes(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QLatin1String("''"));
}

StatementObserver::StatementObserver(std::function<void(const QString &)> onStatement)
    : m_previous(std::exchange(statementObserver(), std::move(onStatement)))
{}

StatementObserver::~StatementObserver()
{
    statementObserver() = std::move(m_previous);
}

} // namespace platform
