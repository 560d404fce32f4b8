/*
 * Reads an Access file's table catalog and its table definitions on top of the Reader's page
 * access. definition gathers a chain of definition pages into one buffer and decodes its columns;
 * usedPages turns a definition's usage map into the numbers of the pages that hold its rows.
 * tables reads the catalog at page 2 with these two functions and keeps the entries under the
 * Tables container. read and columnsOf serve one chosen entry and refuse linked tables. Damage
 * found along the way ends in damaged() or pastTheEnd(), and spend() is charged for row bytes and
 * for the bitmap pages visited.
 */
#include "platform/exchange/accessreader.h"
#include "platform/exchange/accessreader_p.h"

#include "platform/store/storedtext.h"
#include "platform/text/failure.h"

#include <QSet>

#include <algorithm>

// The catalog and the table definitions: which tables the file holds, their columns, and the
// pages that their usage maps name.

namespace platform::access {

using namespace internal;

bool Column::isReadable() const
{
    // Calculated columns are refused before their type is looked at; only the types listed below
    // are readable, and any other type is not.
    if (isCalculated())
        return false;
    switch (type) {
    case Boolean:
    case Byte:
    case Integer:
    case LongInteger:
    case Currency:
    case Single:
    case Double:
    case DateTime:
    case Text:
    case Memo:
        return true;
    default:
        return false;
    }
}

Reader::Definition Reader::definition(quint32 first) const
{
    // A definition may go on over further pages: each adds its bytes from 8 on.
    QByteArray buffer;
    QSet<quint32> visited;
    for (quint32 number = first; number != 0;) {
        // A page seen twice would make the loop endless, so a repeat is treated as damage.
        if (visited.contains(number))
            damaged(QStringLiteral("definizione di tabella circolare"));
        visited.insert(number);
        const QByteArrayView bytes = page(number);
        if (u8(bytes, 0) != 0x02)
            damaged(QStringLiteral("pagina %1 non è una definizione di tabella").arg(number));
        // The first page goes in whole, so the layout's offsets count from its start.
        buffer += visited.size() == 1 ? bytes : bytes.sliced(8);
        // Bytes 4 to 7 name the next page, and 0 ends the chain.
        number = u32(bytes, 4);
    }

    // Jet 3 and Jet 4 files keep the same fields at different offsets; the layout chosen here is
    // also stored in the Definition.
    const Layout &layout = m_jet3 ? jet3Layout : jet4Layout;
    Definition definition{&layout, first, u32(buffer, layout.tdefUsedMap),
                          u16(buffer, layout.tdefVarCount), {}};
    const int columnCount = u16(buffer, layout.tdefColumnCount);
    const quint32 realIndexes = u32(buffer, layout.tdefRealIndexCount);
    // At most 255 columns and 1000 real indexes, so a damaged count cannot drive the reads below
    // far past the buffer.
    if (columnCount > 255 || realIndexes > 1000)
        damaged(QStringLiteral("definizione di tabella non valida"));
    // Column entries follow the real-index entries: with 2 real indexes, the first column starts
    // at tdefIndexStart plus twice realIndexEntry.
    qsizetype at = layout.tdefIndexStart + qsizetype(realIndexes) * layout.realIndexEntry;
    QSet<quint16> numbers;
    for (int i = 0; i < columnCount; ++i, at += layout.columnEntry) {
        const QByteArrayView entry = part(buffer, at, layout.columnEntry);
        Column column;
        column.type = u8(entry, layout.colType);
        column.number = u16(entry, layout.colNumber);
        column.varIndex = u16(entry, layout.colVarIndex);
        column.flags = u8(entry, layout.colFlags);
        // Layouts without this field give it a negative offset, and the column then has no extra
        // flags.
        column.extraFlags = layout.colExtraFlags >= 0 ? u8(entry, layout.colExtraFlags) : 0;
        column.fixedOffset = u16(entry, layout.colFixedOffset);
        column.length = u16(entry, layout.colLength);
        // A number's size comes from its type, whatever its fixed flag says (Access clears it
        // on some columns of its own); a calculated column stores its values in a form of its
        // own, which is not read.
        const int size = fixedSize(column.type);
        // A repeated column number is damage, as is a fixed-size type whose stored length differs
        // from its size, except for calculated and Decimal columns.
        if (numbers.contains(column.number)
            || (size > 0 && !column.isCalculated() && column.length != size
                && column.type != Decimal))
            damaged(QStringLiteral("colonna %1 non valida").arg(i));
        numbers.insert(column.number);
        definition.columns << column;
    }
    // The names follow all the column entries, in the same order: Jet 3 gives a one-byte length
    // and Windows-1252 text, Jet 4 a two-byte length and jet4Text.
    for (Column &column : definition.columns) {
        if (m_jet3) {
            const int size = u8(buffer, at);
            column.name = windows1252Text(part(buffer, at + 1, size).data(), size);
            at += 1 + size;
        } else {
            const int size = u16(buffer, at);
            column.name = jet4Text(part(buffer, at + 2, size));
            at += 2 + size;
        }
    }
    // The columns end up ordered by number, not by where their entries sat in the buffer.
    std::stable_sort(definition.columns.begin(), definition.columns.end(),
                     [](const Column &a, const Column &b) { return a.number < b.number; });
    return definition;
}

QList<quint32> Reader::usedPages(const Definition &definition) const
{
    // The usage map is the row that usedMap names, and its first byte gives the map's type.
    const QByteArrayView map = rowAt(definition.usedMap, 0xFFFFFFFF, 0);
    QList<quint32> pages;
    const auto add = [&](quint64 number) {
        // A page number at or past the file's page count fails through pastTheEnd; page 0 is
        // dropped.
        if (number >= m_pageCount)
            pastTheEnd(number, m_pageCount);
        if (number > 0)
            pages << quint32(number);
    };
    switch (u8(map, 0)) {
    case 0: {
        const quint32 start = u32(map, 1);
        // Type 0 holds a start page at bytes 1 to 4, then a bitmap: with start 100, bit 3 of byte
        // 6 is page 100 + 8 + 3 = 111.
        for (qsizetype byte = 5; byte < map.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                if (quint8(map[byte]) & (1 << bit))
                    add(quint64(start) + (byte - 5) * 8 + bit);
            }
        }
        break;
    }
    case 1: {
        // In type 1, each four-byte entry names a bitmap page that covers perPage pages from index
        // * perPage; with 4096-byte pages, each covers (4096 - 4) * 8 = 32736 pages.
        const qsizetype perPage = (m_pageSize - 4) * 8;
        QSet<quint32> seen;
        for (qsizetype at = 1, index = 0; at + 4 <= map.size(); at += 4, ++index) {
            const quint32 number = u32(map, at);
            // A zero entry is skipped, so its range adds no pages.
            if (number == 0)
                continue;
            const QByteArrayView bitmap = page(number);
            // Every page visited counts, so that maps shared by many tables cannot make the
            // work grow past the file's size.
            spend(m_pageSize);
            // A bitmap page must start with 0x05 and may appear only once in the map.
            if (u8(bitmap, 0) != 0x05 || seen.contains(number))
                damaged(QStringLiteral("mappa delle pagine non valida"));
            seen.insert(number);
            for (qsizetype byte = 4; byte < bitmap.size(); ++byte) {
                if (!bitmap[byte])
                    continue;
                for (int bit = 0; bit < 8; ++bit) {
                    if (quint8(bitmap[byte]) & (1 << bit))
                        add(quint64(index) * perPage + (byte - 4) * 8 + bit);
                }
            }
        }
        break;
    }
    default:
        damaged(QStringLiteral("mappa delle pagine di tipo sconosciuto"));
    }
    // Sorted and without duplicates, so rows are read in page order and no page is read twice.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

QList<TableEntry> Reader::tables() const
{
    startTable();
    // The catalog is itself a table whose definition is at page 2; its rows are read below with 2
    // as their owner.
    const Definition catalog = definition(2);
    // Finds a catalog column by name without regard to case; a missing column goes to damaged().
    const auto columnOf = [&](const char *name) {
        for (int i = 0; i < catalog.columns.size(); ++i) {
            if (catalog.columns.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive)
                == 0)
                return i;
        }
        damaged(QStringLiteral("l'elenco delle tabelle non ha la colonna %1")
                    .arg(QLatin1String(name)));
    };
    const int id = columnOf("Id"), parent = columnOf("ParentId"), name = columnOf("Name"),
              type = columnOf("Type"), flags = columnOf("Flags"), database = columnOf("Database");

    QList<QVariantList> entries;
    for (quint32 number : usedPages(catalog)) {
        for (const RowSpan &row : rowsOf(number, 2))
            entries << values(catalog, row.bytes);
    }
    // The tables container is the entry named Tables under the root; tables are its entries.
    qint64 container = -1;
    for (const QVariantList &entry : entries) {
        // If several entries match, the last one read sets the container.
        if (entry.value(parent).toLongLong() == qint32(tablesContainerParent)
            && entry.value(name).toString().compare(QLatin1String("Tables"), Qt::CaseInsensitive)
                   == 0)
            container = entry.value(id).toLongLong();
    }
    // Every file has the container, also without tables: a catalog without it is damaged,
    // never a file with no tables.
    if (container == -1)
        damaged(QStringLiteral("l'elenco delle tabelle non ha il contenitore Tables"));
    QList<TableEntry> tables;
    for (const QVariantList &entry : entries) {
        const qint64 kind = entry.value(type).toLongLong();
        const auto entryFlags = quint32(entry.value(flags).toLongLong());
        if (entry.value(parent).toLongLong() != container)
            continue;
        // Type 1 entries become unlinked tables unless their flags have a bit of 0x80000002 set;
        // the low 24 bits of the Id give the definition's page.
        if (kind == 1 && (entryFlags & 0x80000002) == 0) {
            tables << TableEntry{entry.value(name).toString(),
                                 quint32(entry.value(id).toLongLong()) & 0xFFFFFF, false, {}};
        } else if (kind == 4 || kind == 6) {
            tables << TableEntry{entry.value(name).toString(), 0, true,
                                 entry.value(database).toString()};
        }
    }
    return tables;
}

Table Reader::read(const TableEntry &entry) const
{
    Table table;
    QList<QVariantList> rows;
    // The callback moves each row out, so rows are not copied; the returned table has its columns
    // but no rows until they are set below.
    table = read(entry, [&rows](QVariantList &row) { rows << std::move(row); });
    table.rows = std::move(rows);
    return table;
}

namespace {

[[noreturn]] void refuseLinked(const TableEntry &entry)
{
    // Linked tables have no definition page here; read and columnsOf both refuse them with a
    // message naming the other file.
    throw Failure(QStringLiteral("la tabella %1 è collegata a un altro file (%2): importare "
                                 "quel file")
                      .arg(entry.name, entry.linkedFile));
}

} // namespace

QList<Column> Reader::columnsOf(const TableEntry &entry) const
{
    if (entry.linked)
        refuseLinked(entry);
    return definition(entry.definitionPage).columns;
}

Table Reader::read(const TableEntry &entry,
                   const std::function<void(QVariantList &row)> &onRow) const
{
    if (entry.linked)
        refuseLinked(entry);
    startTable();
    const Definition definition = this->definition(entry.definitionPage);
    Table table{entry.name, definition.columns, {}};
    for (quint32 number : usedPages(definition)) {
        for (const RowSpan &row : rowsOf(number, entry.definitionPage)) {
            // Each row's bytes count toward spend() before the row is decoded.
            spend(row.bytes.size());
            QVariantList read = values(definition, row.bytes);
            // onRow receives a list it may move from, since the list is built anew for each row.
            onRow(read);
        }
    }
    // The table's values are copies: its pages are read again should they be needed.
    forgetPages();
    return table;
}

} // namespace platform::access
