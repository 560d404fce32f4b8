/*
 * Writes fields as one CSV record, quoting only where needed, and parses CSV text back into
 * records one character at a time. The parser accepts LF or CRLF line ends, skips a leading
 * byte-order mark, and throws a Failure for misplaced or unclosed quotes.
 */
#include "platform/exchange/csv.h"

#include "platform/text/failure.h"

namespace platform {

namespace {

bool needsQuotes(const QString &field)
{
    // A byte-order mark at the start of a file is taken for the file's encoding mark, not text.
    if (field.startsWith(QChar(0xFEFF)))
        return true;
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

} // namespace

QString csvRecord(const QStringList &fields)
{
    QString record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += u',';
        const QString &field = fields.at(i);
        if (needsQuotes(field)) {
            QString quoted = field;
            // Each inner quote is doubled, so a"b is written as "a""b".
            record += u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
        } else {
            record += field;
        }
    }
    return record;
}

QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted and has been closed
    bool pending = false;    // a record has begun
    // The mark is dropped here, which is why needsQuotes quotes a field that starts with one.
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const auto endField = [&] {
        record << field;
        field.clear();
        wasQuoted = false;
    };
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else {
                quoted = false;
                wasQuoted = true;
            }
            continue;
        }
        pending = true;
        if (c == u',') {
            endField();
        } else if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')) {
            i += c == u'\r' ? 1 : 0;
            endField();
            records << record;
            record.clear();
            pending = false;
        } else if (c == u'"') {
            // A quote may only open an empty field, so text before it or a second quoted part
            // fails.
            if (!field.isEmpty() || wasQuoted)
                throw Failure(QStringLiteral("CSV: virgolette dentro un campo (carattere %1)")
                                  .arg(i + 1));
            quoted = true;
        } else if (wasQuoted) {
            throw Failure(QStringLiteral("CSV: testo dopo le virgolette di chiusura "
                                         "(carattere %1)").arg(i + 1));
        } else {
            field += c;
        }
    }
    if (quoted)
        throw Failure(QStringLiteral("CSV: un campo tra virgolette non è chiuso"));
    // Text that does not end with a line end still gives its last record, while empty text gives
    // no records.
    if (pending) {
        endField();
        records << record;
    }
    return records;
}

} // namespace platform
