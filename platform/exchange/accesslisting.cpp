/*
 * Lists the user tables of an Access file and turns one of them into CSV, both through
 * openAccessFile and the access reader. namingFile wraps each step that fails for the file as a
 * whole, so that its Failure ends with the shown path. unreadColumns names the columns whose
 * values are not read, with their type or "calcolata". The listing counts rows through a row
 * callback and goes on past a table that fails to read. The CSV reads its one table whole.
 */
#include "platform/exchange/accesslisting.h"

#include "platform/exchange/accessfile.h"
#include "platform/exchange/accessreader.h"
#include "platform/exchange/csv.h"
#include "platform/text/failure.h"
#include "platform/store/files.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// Runs a step on the file at path; its failure names the file.
template<typename Step>
auto namingFile(const QString &path, const Step &step)
{
    // The step's own return type passes through, so one wrapper serves the opened reader, the
    // table list and a read table.
    try {
        return step();
    } catch (const Failure &failure) {
        throw Failure(failure.description() + QStringLiteral(": ") + shownPath(path));
    }
}

QStringList unreadColumns(const QList<access::Column> &columns)
{
    QStringList names;
    for (const access::Column &column : columns) {
        if (!column.isReadable()) {
            names << column.name + QStringLiteral(" (")
                         + (column.isCalculated() ? QStringLiteral("calcolata")
                                                  : access::typeName(column.type))
                         + u')';
        }
    }
    return names;
}

} // namespace

QString accessTablesListing(const QString &path)
{
    const access::Reader reader = namingFile(path, [&] { return openAccessFile(path); });
    QString listing;
    for (const access::TableEntry &entry : namingFile(path, [&] { return reader.tables(); })) {
        // A linked table is listed without reading it, with the file it is linked to.
        if (entry.linked) {
            listing += entry.name + QStringLiteral("\t-\tcollegata a ") + entry.linkedFile
                       + u'\n';
            continue;
        }
        // A table that cannot be read is named with the reason; the others are still listed.
        // Its rows are counted as they are read, never kept.
        access::Table table;
        qsizetype rows = 0;
        // A table's failure is caught here without the path, unlike the open and the table list,
        // whose failures end the whole listing.
        try {
            table = reader.read(entry, [&rows](QVariantList &) { ++rows; });
        } catch (const Failure &failure) {
            listing += entry.name + QStringLiteral("\t-\tnon letta: ") + failure.description()
                       + u'\n';
            continue;
        }
        listing += entry.name + u'\t' + QString::number(rows);
        if (const QStringList unread = unreadColumns(table.columns); !unread.isEmpty())
            listing += QStringLiteral("\tnon lette: ") + unread.join(QStringLiteral(", "));
        listing += u'\n';
    }
    return listing;
}

QByteArray accessTableCsv(const QString &path, const QString &tableName, QStringList *leftOut)
{
    const access::Reader reader = namingFile(path, [&] { return openAccessFile(path); });
    for (const access::TableEntry &entry : namingFile(path, [&] { return reader.tables(); })) {
        // With two names that differ only in case, the first one in the reader's order is taken.
        if (entry.name.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        // Read with its rows kept, since each value is then taken by row and column number.
        const access::Table table = namingFile(path, [&] { return reader.read(entry); });
        *leftOut = unreadColumns(table.columns);
        QStringList header;
        for (const access::Column &column : table.columns) {
            if (column.isReadable())
                header << column.name;
        }
        // The byte-order mark becomes its UTF-8 bytes in the toUtf8 at the end.
        QString text = QStringLiteral("\uFEFF") + csvRecord(header) + QStringLiteral("\r\n");
        for (qsizetype row = 0; row < table.rows.size(); ++row) {
            QStringList fields;
            // Unreadable columns are skipped here as in the header, so every record has as many
            // fields as the header.
            for (qsizetype i = 0; i < table.columns.size(); ++i) {
                if (table.columns.at(i).isReadable())
                    fields << access::valueText(table.value(row, i), table.columns.at(i).type);
            }
            text += csvRecord(fields) + QStringLiteral("\r\n");
        }
        return text.toUtf8();
    }
    // Reached only when no table name matches, which includes a file with no user tables.
    throw Failure(QStringLiteral("la tabella %1 non c'è nel file: %2")
                      .arg(tableName, shownPath(path)));
}

} // namespace platform
