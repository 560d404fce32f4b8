#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// For a user whose file the import refuses, or who wants other data out of it.

// Each user table of the Access file, one a line: its name, a tab and its number of rows; a
// linked table has "-" for its rows and "collegata a <file>" after a tab, and a table with
// columns that are not read names them after a tab ("non lette: Foto (oggetto OLE)").
QString accessTablesListing(const QString &path);

// One table of the Access file (its name matched without regard to case) as CSV with the
// export's rules: UTF-8 with a byte-order mark, a header row, RFC 4180 quoting, CRLF line
// ends; values as access::valueText writes them. Columns that are not read are left out and
// named in leftOut ("Foto (oggetto OLE)").
QByteArray accessTableCsv(const QString &path, const QString &table, QStringList *leftOut);

} // namespace platform
