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

} // namespace

namespace engine {

// Access accepts "DELETE * FROM t"; SQLite and the server know only "DELETE FROM t".
QString withoutDeleteStar(const QString &sql)
{
    static const QRegularExpression deleteStar(
        QStringLiteral("^(\\s*DELETE)\\s+\\*\\s*(FROM\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString translated = sql;
    return translated.replace(deleteStar, QStringLiteral("\\1 \\2"));
}

// The statement with the insides of its quoted texts, quoted names and comments replaced by
// spaces, at the same places: what is left is the statement's own words, which a change of
// dialect may look at without ever touching a value.
QString ownWords(const QString &sql)
{
    QString words = sql;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        qsizetype end = i;
        if (c == u'\'' || c == u'"') {
            end = i + 1;
            // A doubled quote stands for one inside the text.
            while (end < n && !(sql.at(end) == c && (end + 1 >= n || sql.at(end + 1) != c)))
                end += sql.at(end) == c ? 2 : 1;
            for (qsizetype k = i + 1; k < std::min(end, n); ++k)
                words[k] = u' ';
            i = end;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            for (qsizetype k = i; k < end; ++k)
                words[k] = u' ';
            i = end;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            for (qsizetype k = i; k < end; ++k)
                words[k] = u' ';
            i = end - 1;
        }
    }
    return words;
}

// Replaces each match of pattern in the statement's own words by what `with` makes of it
// (given the match and the whole statement, whose values the match's places find), asked in
// the order of the matches; the replacing goes from the last match to the first, so
// that the earlier places stay.
QString replacedInOwnWords(
    const QString &sql, const QRegularExpression &pattern,
    const std::function<QString(const QRegularExpressionMatch &, const QString &sql)> &with)
{
    QList<std::pair<QRegularExpressionMatch, QString>> replacements;
    for (auto it = pattern.globalMatch(ownWords(sql)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        replacements.prepend({match, with(match, sql)});
    }
    QString result = sql;
    for (const auto &[match, replacement] : replacements)
        result.replace(match.capturedStart(), match.capturedLength(), replacement);
    return result;
}


// The highest parameter number that SQLite takes (SQLITE_MAX_VARIABLE_NUMBER); the server
// takes more.
constexpr int maxParameterNumber = 32766;

BoundStatement withTextsBound(const QString &sql)
{
    static const QRegularExpression change(
        QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter(QStringLiteral("\\?(\\d*)"));
    BoundStatement bound{sql, {}, 1};
    // Only the statements that carry values: a definition or a pragma takes no parameter.
    if (!change.match(ownWords(sql)).hasMatch())
        return bound;
    // The statement's own parameters are numbered first (a bare ? takes the number after the
    // highest so far, as SQLite numbers it), so that the texts' numbers come after them all.
    int highest = 0;
    const QString numbered = replacedInOwnWords(
        sql, parameter, [&](const QRegularExpressionMatch &match, const QString &) -> QString {
            const int number = match.captured(1).isEmpty() ? highest + 1
                                                           : match.captured(1).toInt();
            highest = std::max(highest, number);
            return u'?' + QString::number(number);
        });
    // A parameter number past what either engine takes is refused by the engine with the
    // statement as it stands; the texts' numbers after it would be as far out of range (and
    // the server's list of values as long).
    if (highest > maxParameterNumber)
        return bound;
    bound.firstText = highest + 1;
    // The quoted texts, found as ownWords() finds them: what the quotes enclose, a doubled
    // quote standing for one. A quote after a letter or digit (X'0A', E'…') begins another
    // kind of literal, which stays in the statement.
    const QString words = ownWords(numbered);
    QString result;
    qsizetype copied = 0;
    const qsizetype n = numbered.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (numbered.at(i) != u'\'' || words.at(i) != u'\'')
            continue;
        qsizetype end = i + 1;
        while (end < n && !(numbered.at(end) == u'\''
                            && (end + 1 >= n || numbered.at(end + 1) != u'\''))) {
            end += numbered.at(end) == u'\'' ? 2 : 1;
        }
        if (end >= n)
            break; // an open quote: the engine refuses the statement as it stands
        const bool otherLiteral = i > 0
                                  && (numbered.at(i - 1).isLetterOrNumber()
                                      || numbered.at(i - 1) == u'_');
        if (!otherLiteral) {
            result += numbered.mid(copied, i - copied);
            result += u'?' + QString::number(bound.firstText + bound.texts.size());
            bound.texts << numbered.mid(i + 1, end - i - 1).replace(QLatin1String("''"),
                                                                   QLatin1String("'"));
            copied = end + 1;
        }
        i = end;
    }
    bound.sql = result + numbered.mid(copied);
    return bound;
}

void observe(const QString &sql)
{
    if (auto &observer = statementObserver())
        observer(sql);
}

// Prepares the one statement of sql. Anything after it but blanks, comments and semicolons
// is refused before anything runs, so a value can never smuggle in a second statement.
sqlite3_stmt *prepareSingle(sqlite3 *db, const QString &sql)
{
    if (!db)
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    observe(sql);
    if (sql.contains(QChar(0)))
        throw DatabaseError(
            QStringLiteral("un testo contiene il carattere NUL (codice 0), che non si può "
                           "registrare"));

    const BoundStatement bound = withTextsBound(withoutDeleteStar(sql));
    const QByteArray utf8 = bound.sql.toUtf8();
    const char *end = utf8.constData() + utf8.size();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
        raise(db);
    if (!stmt)
        throw DatabaseError(QStringLiteral("l'istruzione è vuota"));
    for (qsizetype i = 0; i < bound.texts.size(); ++i) {
        const QByteArray text = bound.texts.at(i).toUtf8();
        if (sqlite3_bind_text(stmt, bound.firstText + int(i), text.constData(), int(text.size()),
                              SQLITE_TRANSIENT)
            != SQLITE_OK) {
            sqlite3_finalize(stmt);
            raise(db);
        }
    }

    while (tail && tail < end) {
        sqlite3_stmt *extra = nullptr;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &extra, &next);
        if (rc != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("si può mandare una sola istruzione alla volta; "
                                               "rifiutata: %1").arg(sql));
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
