#include "platform/exchange/accessreader.h"
#include "platform/exchange/accessreader_p.h"

#include "platform/text/failure.h"

// The rows: the live rows of a data page, a row that a pointer names, and a row's values.

namespace platform::access {

using namespace internal;

// The rows of a data page, live ones only, each as its bytes; an overflow slot gives the
// row it points to, in its place.
QList<Reader::RowSpan> Reader::rowsOf(quint32 number, quint32 owner) const
{
    const QByteArrayView bytes = page(number);
    // A page of another table costs only the look at its header: a map that marks pages of
    // others (a damaged one, or one shared by many tables) does not make its table read them.
    spend(16);
    const Layout &layout = m_jet3 ? jet3Layout : jet4Layout;
    QList<RowSpan> rows;
    // A page that the map marks may since have gone to another table or another use; a page
    // of no known type is damage, whose rows would otherwise go missing without a word.
    static const QByteArray knownTypes("\x01\x02\x03\x04\x05\x08\x09", 7);
    if (!knownTypes.contains(char(u8(bytes, 0))))
        damaged(QStringLiteral("pagina %1 di tipo sconosciuto").arg(number));
    if (u8(bytes, 0) != 0x01 || u32(bytes, 4) != owner)
        return rows;
    spend(m_pageSize - 16);
    const int count = u16(bytes, layout.dataRowCount);
    const qsizetype tableEnd = layout.dataRowTable + 2 * qsizetype(count);
    if (count > 255 || tableEnd > m_pageSize)
        damaged(QStringLiteral("pagina %1 con troppe righe").arg(number));
    qsizetype end = m_pageSize;
    for (int i = 0; i < count; ++i) {
        const quint16 entry = u16(bytes, layout.dataRowTable + 2 * i);
        const qsizetype start = entry & 0x1FFF;
        if (start < tableEnd || start > end)
            damaged(QStringLiteral("riga %1 della pagina %2 fuori posto").arg(i).arg(number));
        const QByteArrayView row = bytes.sliced(start, end - start);
        end = start;
        if (entry & 0x8000)
            continue; // deleted, or a copy that only a pointer reaches
        if (entry & 0x4000)
            rows << RowSpan{rowAt(u32(row, 0), owner, 1)};
        else
            rows << RowSpan{row};
    }
    return rows;
}

// The row that a row pointer names, on a data page of owner (any owner for 0xFFFFFFFF); an
// overflow slot reached again is followed a few hops at most.
QByteArrayView Reader::rowAt(quint32 pointer, quint32 owner, int hops) const
{
    if (hops > 8)
        damaged(QStringLiteral("catena di righe spostate troppo lunga"));
    const quint32 number = pointer >> 8;
    const int index = int(pointer & 0xFF);
    const QByteArrayView bytes = page(number);
    const Layout &layout = m_jet3 ? jet3Layout : jet4Layout;
    if (u8(bytes, 0) != 0x01 || (owner != 0xFFFFFFFF && u32(bytes, 4) != owner))
        damaged(QStringLiteral("riga %1 della pagina %2 non trovata").arg(index).arg(number));
    const int count = u16(bytes, layout.dataRowCount);
    const qsizetype tableEnd = layout.dataRowTable + 2 * qsizetype(count);
    if (index >= count || count > 255 || tableEnd > m_pageSize)
        damaged(QStringLiteral("riga %1 della pagina %2 non trovata").arg(index).arg(number));
    const quint16 entry = u16(bytes, layout.dataRowTable + 2 * index);
    const qsizetype start = entry & 0x1FFF;
    const qsizetype end = index == 0 ? m_pageSize
                                     : u16(bytes, layout.dataRowTable + 2 * (index - 1)) & 0x1FFF;
    if (start < tableEnd || start > end || end > m_pageSize)
        damaged(QStringLiteral("riga %1 della pagina %2 fuori posto").arg(index).arg(number));
    const QByteArrayView row = bytes.sliced(start, end - start);
    spend(row.size());
    if ((entry & 0xC000) == 0x4000)
        return rowAt(u32(row, 0), owner, hops + 1);
    return row;
}

QVariantList Reader::values(const Definition &definition, QByteArrayView row) const
{
    // From the end of the row backwards: the null mask, then (with variable columns) their
    // count and the offsets where each starts.
    const int countSize = m_jet3 ? 1 : 2;
    const int columnCount = m_jet3 ? u8(row, 0) : u16(row, 0);
    const qsizetype maskSize = (columnCount + 7) / 8;
    if (maskSize + countSize > row.size())
        damaged(QStringLiteral("riga troppo corta"));
    const QByteArrayView mask = row.sliced(row.size() - maskSize);

    QList<qsizetype> offsets;
    qsizetype dataEnd = row.size() - maskSize;
    if (definition.varCount > 0) {
        const qsizetype countAt = row.size() - maskSize - countSize;
        const int count = m_jet3 ? u8(row, countAt) : u16(row, countAt);
        if (m_jet3) {
            const qsizetype jumps = (row.size() - 1) / 256;
            const qsizetype offsetsEnd = countAt - jumps;
            if (offsetsEnd - (count + 1) < countSize)
                damaged(QStringLiteral("riga troppo corta"));
            qsizetype passed = 0;
            for (int i = 0; i <= count; ++i) {
                while (passed < jumps && u8(row, countAt - 1 - passed) == i)
                    ++passed;
                offsets << u8(row, offsetsEnd - 1 - i) + 256 * passed;
            }
            dataEnd = offsetsEnd - (count + 1);
        } else {
            if (countAt - 2 * (count + 1) < countSize)
                damaged(QStringLiteral("riga troppo corta"));
            for (int i = 0; i <= count; ++i)
                offsets << u16(row, countAt - 2 * (i + 1));
            dataEnd = countAt - 2 * (count + 1);
        }
        for (int i = 0; i < offsets.size(); ++i) {
            if (offsets[i] > dataEnd || (i > 0 && offsets[i] < offsets[i - 1]))
                damaged(QStringLiteral("posizioni dei valori non valide"));
        }
    }

    // Nulls are held only before a value: a row ends at its last value, so that rows of many
    // columns and few values (or none) take memory by what they hold.
    QVariantList values;
    qsizetype nullsBefore = 0;
    const auto append = [&](const QVariant &value) {
        if (value.isNull()) {
            ++nullsBefore;
            return;
        }
        spendValues(nullsBefore + 1);
        values.resize(values.size() + nullsBefore);
        values << value;
        nullsBefore = 0;
    };
    for (const Column &column : definition.columns) {
        const bool present = column.number < columnCount
                             && (quint8(mask[column.number / 8]) >> (column.number % 8)) & 1;
        if (column.type == Boolean) {
            append(QVariant(present));
            continue;
        }
        if (!present || !column.isReadable()) {
            append(QVariant());
            continue;
        }
        QByteArrayView data;
        const int size = fixedSize(column.type);
        if (column.isFixed()) {
            // A fixed text (CHAR(n)) takes its declared length.
            data = part(row.first(dataEnd), countSize + column.fixedOffset,
                        size > 0 ? size : column.length);
        } else {
            if (column.varIndex + 1 >= offsets.size()) {
                append(QVariant());
                continue;
            }
            const qsizetype start = offsets[column.varIndex];
            data = part(row, start, offsets[column.varIndex + 1] - start);
            // A number among the variable values still has its type's size.
            if (size > 0 && data.size() != size && column.type != Decimal) {
                append(QVariant());
                continue;
            }
        }
        append(value(column, data));
    }
    values.squeeze();
    return values;
}

} // namespace platform::access
