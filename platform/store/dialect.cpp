#include "platform/store/engine_p.h"
#include "platform/store/schema.h"

#include <QRegularExpression>

// The file's dialect turned into the server's, so that each statement gives the same rows and
// changes on either engine (docs/architecture.md, "The two engines"). Only the statement's
// own words change: its values travel as parameters (withTextsBound()).

namespace platform::engine {

namespace {

// The column of a suite table that a statement names, as the table's layout spells it.
QString layoutColumn(const TableLayout &table, const QString &name)
{
    for (const QString &column : table.columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

// A SELECT's ORDER BY as SQLite sorts (and a plain read of one table in SQLite's order): no
// value before any value (ascending), a column that keeps typed text by its kind and then by
// tkx_number() (numbers by value before texts), and rows that sort alike in the order of
// their IDs (SQLite's sort keeps the order of the table, the server's does not). Terms other
// than a column name, with or without ASC or DESC, stay as they are.
QString withSqliteOrder(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b([^()]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral("^\\s*SELECT\\b.*?\\bFROM\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression notOneTable(
        QStringLiteral("\\b(JOIN|LIMIT|OFFSET|DISTINCT|UNION|GROUP)\\b|\\bFROM\\s+\\w+\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression term(
        QStringLiteral("^(\\s*)((?:(\\w+)\\.)?(\\w+))(?:\\s+(ASC|DESC))?(\\s*)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notRowByRow(
        QStringLiteral("\\b(COUNT|SUM|MAX|MIN|AVG|TOTAL|GROUP_CONCAT)\\s*\\(|\\(\\s*SELECT\\b"),
        QRegularExpression::CaseInsensitiveOption);

    const QString words = ownWords(sql);
    const QRegularExpressionMatch source = from.match(words);
    if (!source.hasMatch())
        return sql;
    // Where the statement's words end, before trailing blanks and semicolons.
    qsizetype end = words.size();
    while (end > 0 && (words.at(end - 1).isSpace() || words.at(end - 1) == u';'))
        --end;
    const TableLayout *table = suiteTable(source.captured(1));
    const QRegularExpressionMatch order = orderBy.match(words);
    if (!order.hasMatch()) {
        // A plain read of one table comes from SQLite in the order of the IDs.
        if (!table || notOneTable.match(words).hasMatch() || notRowByRow.match(words).hasMatch())
            return sql;
        return sql.left(end) + QStringLiteral(" ORDER BY ID") + sql.mid(end);
    }
    end = std::max(end, order.capturedStart(1));
    QStringList terms;
    bool byId = false;
    qsizetype start = order.capturedStart(1);
    for (const QString &wordsOfTerm : words.mid(start, end - start).split(u',')) {
        const QString original = sql.mid(start, wordsOfTerm.size());
        start += wordsOfTerm.size() + 1;
        const QRegularExpressionMatch match = term.match(wordsOfTerm);
        if (!match.hasMatch()) {
            terms << original;
            continue;
        }
        const TableLayout *owner = match.captured(3).isEmpty() ? table
                                                               : suiteTable(match.captured(3));
        const QString column = owner ? layoutColumn(*owner, match.captured(4)) : QString();
        byId = byId || column == QLatin1String("ID");
        const bool descending = match.captured(5).compare(QLatin1String("DESC"),
                                                          Qt::CaseInsensitive) == 0;
        const QString expression = match.captured(2);
        const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        const QString nullsFirst = descending ? QStringLiteral(" NULLS LAST")
                                              : QStringLiteral(" NULLS FIRST");
        const QString nullsLast = descending ? QStringLiteral(" NULLS FIRST")
                                             : QStringLiteral(" NULLS LAST");
        // A column that keeps typed text: no value, then numbers by value, then texts.
        const QString typedText = owner && keepsTypedText(*owner, column)
                                      ? expression + QStringLiteral(" IS NOT NULL") + direction
                                            + QStringLiteral(", tkx_number(") + expression + u')'
                                            + direction + nullsLast + QStringLiteral(", ")
                                      : QString();
        terms << match.captured(1) + typedText + expression + direction + nullsFirst
                     + match.captured(6);
    }
    if (table && !byId && !notOneTable.match(words).hasMatch())
        terms << QStringLiteral(" ID");
    return sql.left(order.capturedStart(1)) + terms.join(u',') + sql.mid(end);
}


} // namespace

QString toServerDialect(const QString &sql)
{
    static const QRegularExpression parameter(QStringLiteral("\\?(\\d*)"));
    static const QRegularExpression beginKind(
        QStringLiteral("^\\s*BEGIN\\s+(DEFERRED|IMMEDIATE|EXCLUSIVE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(
        QStringLiteral("\\bLIKE(\\s+('[^']*'|\\$\\d+))(?!\\s*ESCAPE\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Parameters: SQLite's ?1 is the server's $1; a bare ? takes the number after the
    // highest so far.
    int highest = 0;
    QString translated = replacedInOwnWords(
        withoutDeleteStar(sql), parameter,
        [&](const QRegularExpressionMatch &match, const QString &) -> QString {
            const int number = match.captured(1).isEmpty() ? highest + 1
                                                           : match.captured(1).toInt();
            highest = std::max(highest, number);
            return u'$' + QString::number(number);
        });
    // SQLite's kinds of transaction: the server's transactions take their locks as they go.
    translated.replace(beginKind, QStringLiteral("BEGIN"));
    // SQLite's LIKE ignores the case of ASCII letters and knows no escape character.
    translated = replacedInOwnWords(
        translated, like,
        [](const QRegularExpressionMatch &match, const QString &statement) -> QString {
            return QStringLiteral("ILIKE")
                   + statement.mid(match.capturedStart(1), match.capturedLength(1))
                   + QStringLiteral(" ESCAPE ''");
        });
    return withSqliteOrder(translated);
}

ServerStatement toServerStatement(const QString &sql, const QVariantList &values)
{
    const BoundStatement bound = withTextsBound(sql);
    ServerStatement statement{toServerDialect(bound.sql), values};
    // The texts' numbers come after the statement's own parameters, whether given or not.
    while (statement.values.size() < bound.firstText - 1)
        statement.values << QVariant();
    for (const QString &text : bound.texts)
        statement.values << text;
    return statement;
}

} // namespace platform::engine
