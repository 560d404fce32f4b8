#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One record of a CSV file as RFC 4180 writes it: fields separated by commas, a field with a
// comma, a quote or a line break (or one that starts with a byte-order mark) quoted, its
// quotes doubled. Without the line end.
QString csvRecord(const QStringList &fields);

// The records of a CSV text as RFC 4180 reads them (line ends CRLF or LF; a byte-order mark
// at the start is skipped). Fails with a Failure when a quoted field is not closed or a quote
// stands inside an unquoted field.
QList<QStringList> parseCsv(const QString &text);

} // namespace platform
