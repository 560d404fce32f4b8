#include "platform/exchange/accessfile.h"

#include "platform/exchange/accessreader.h"
#include "platform/store/files.h"
#include "platform/text/failure.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace platform {

namespace {

// The largest Access file there is: Access itself stops at 2 GB.
constexpr qint64 largestFile = qint64(2) << 30;

QVariant importedValue(const QVariant &value, quint8 type)
{
    switch (type) {
    case access::Byte:
    case access::Integer:
    case access::LongInteger:
    case access::Text:
    case access::Memo:
        return value;
    default:
        return value.isNull() ? QVariant() : QVariant(access::valueText(value, type));
    }
}

} // namespace

access::Reader openAccessFile(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (const QString why = whyNotAFile(path); !why.isEmpty())
        throw Failure(why);
    if (!file->open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("il file non si apre (accesso negato o file in uso)"));
    if (file->size() > largestFile)
        throw Failure(QStringLiteral("il file è troppo grande per un file Access (più di 2 GB)"));
    try {
        // Pages are read as the tables need them: memory holds the pages read, never the
        // parts of the file that nothing points at.
        return access::Reader(std::shared_ptr<QIODevice>(std::move(file)));
    } catch (const std::bad_alloc &) {
        // A file near the limit on a computer with little free memory.
        throw Failure(QStringLiteral("memoria insufficiente per leggere il file (%1 MB)")
                          .arg(QFileInfo(path).size() >> 20));
    }
}

AccessContents readAccessFile(const QString &path,
                              const std::function<bool(const QString &table)> &wanted)
{
    const access::Reader reader = openAccessFile(path);

    AccessContents contents;
    for (const access::TableEntry &entry : reader.tables()) {
        contents.tableNames << entry.name;
        if (!wanted(entry.name))
            continue;
        QList<QVariantList> rows;
        AccessTable read =
            readAccessRows(reader, entry, [&rows](QVariantList &row) { rows << std::move(row); });
        read.rows = std::move(rows);
        contents.tables << read;
    }
    return contents;
}

AccessTable readAccessRows(const access::Reader &reader, const access::TableEntry &entry,
                           const std::function<void(QVariantList &row)> &onRow)
{
    QList<quint8> types;
    for (const access::Column &column : reader.columnsOf(entry))
        types << column.type;
    const access::Table table = reader.read(entry, [&](QVariantList &row) {
        // The values are converted where they stand: a row is never held twice.
        for (qsizetype i = 0; i < row.size() && i < types.size(); ++i)
            row[i] = importedValue(row.at(i), types.at(i));
        onRow(row);
    });
    AccessTable read;
    read.name = table.name;
    for (const access::Column &column : table.columns) {
        read.columns << column.name;
        read.unreadable << !column.isReadable();
    }
    return read;
}

} // namespace platform
