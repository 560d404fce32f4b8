#include "platform/exchange/accessreader.h"

#include "platform/text/failure.h"
#include "platform/store/storedtext.h"

#include <QDateTime>
#include <QSet>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::access {

namespace {

[[noreturn]] void damaged(const QString &what)
{
    throw Failure(QStringLiteral("il file è danneggiato (") + what + u')');
}

// A page that the file names lies past its end: the file was cut short.
[[noreturn]] void truncated(quint64 page)
{
    throw Failure(QStringLiteral("il file è troncato (la pagina %1 è oltre la fine del file)")
                      .arg(page));
}

quint8 u8(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 1 > bytes.size())
        damaged(QStringLiteral("dato fuori dai limiti"));
    return quint8(bytes[at]);
}

quint16 u16(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 2 > bytes.size())
        damaged(QStringLiteral("dato fuori dai limiti"));
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

quint32 u32(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 4 > bytes.size())
        damaged(QStringLiteral("dato fuori dai limiti"));
    return quint32(u16(bytes, at)) | quint32(u16(bytes, at + 2)) << 16;
}

QByteArrayView part(QByteArrayView bytes, qsizetype at, qsizetype size)
{
    if (at < 0 || size < 0 || at > bytes.size() || size > bytes.size() - at)
        damaged(QStringLiteral("dato fuori dai limiti"));
    return bytes.sliced(at, size);
}

// RC4, which masks the header and encodes the pages of an encoded file: the same operation
// encodes and decodes.
void rc4(const std::array<quint8, 4> &key, char *data, qsizetype size)
{
    std::array<quint8, 256> state;
    for (int i = 0; i < 256; ++i)
        state[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % 4]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    for (qsizetype n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        data[n] = char(quint8(data[n]) ^ state[(state[i] + state[j]) & 0xFF]);
    }
}

std::array<quint8, 4> keyBytes(quint32 key)
{
    return {quint8(key), quint8(key >> 8), quint8(key >> 16), quint8(key >> 24)};
}

// Where the fields of the two layouts are.
struct Layout
{
    qsizetype dataRowCount, dataRowTable;
    qsizetype tdefType, tdefColumnCount, tdefVarCount, tdefRealIndexCount, tdefUsedMap;
    qsizetype tdefIndexStart, realIndexEntry, columnEntry;
    qsizetype colType, colNumber, colVarIndex, colFlags, colExtraFlags, colFixedOffset,
        colLength;
};

constexpr Layout jet3Layout{0x08, 0x0A, 0x14, 0x19, 0x17, 0x1F, 0x23, 0x2B, 8, 18,
                            0x00, 0x01, 0x03, 0x0D, -1, 0x0E, 0x10};
constexpr Layout jet4Layout{0x0C, 0x0E, 0x28, 0x2D, 0x2B, 0x33, 0x37, 0x3F, 12, 25,
                            0x00, 0x05, 0x07, 0x0F, 0x10, 0x15, 0x17};

constexpr quint32 tablesContainerParent = 0x0F000000;

// Jet 4 text: UTF-16LE, or the compressed form that starts with FF FE, where each byte is one
// character until a 00 byte switches to two-byte units, until the next 00 switches back.
QString jet4Text(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE) {
        QString text;
        text.reserve(bytes.size());
        bool compressed = true;
        for (qsizetype i = 2; i < bytes.size();) {
            const auto byte = quint8(bytes[i]);
            if (byte == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text += QChar(byte);
                ++i;
            } else if (i + 1 < bytes.size()) {
                text += QChar(char16_t(byte | quint8(bytes[i + 1]) << 8));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    // An odd last byte is padding.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(quint8(bytes[2 * i]) | quint8(bytes[2 * i + 1]) << 8));
    return text;
}

qint64 signedValue(quint64 raw, int bytes)
{
    const int shift = 64 - 8 * bytes;
    return qint64(raw << shift) >> shift;
}

quint64 littleEndian(QByteArrayView bytes)
{
    quint64 value = 0;
    for (qsizetype i = bytes.size(); i-- > 0;)
        value = value << 8 | quint8(bytes[i]);
    return value;
}

double doubleOf(QByteArrayView bytes)
{
    const quint64 raw = littleEndian(bytes);
    double value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// The truncating conversion of a double to a 32-bit integer as the x86 processors that wrote
// these files make it: a value past the range, or not a number, gives the lowest integer. A
// damaged header can hold any bit pattern, and C++ leaves such a conversion undefined.
qint32 truncatedInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

QVariant dateTimeOf(double days)
{
    const QDateTime value = dateTimeFromDays(days);
    return value.isValid() ? QVariant(value) : QVariant();
}

int fixedSize(quint8 type)
{
    switch (type) {
    case Byte:
        return 1;
    case Integer:
        return 2;
    case LongInteger:
    case Single:
        return 4;
    case Currency:
    case Double:
    case DateTime:
        return 8;
    case Guid:
        return 16;
    case Decimal:
        return 17;
    default:
        return 0;
    }
}

} // namespace

bool Column::isReadable() const
{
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

struct Reader::Definition
{
    const Layout *layout;
    quint32 page;
    quint32 usedMap;
    int varCount;
    QList<Column> columns;
};

struct Reader::RowSpan
{
    QByteArrayView bytes;
};

Reader::Reader(QByteArray file) : m_file(std::move(file))
{
    static const QByteArray jet = QByteArrayLiteral("Standard Jet DB");
    static const QByteArray ace = QByteArrayLiteral("Standard ACE DB");
    if (m_file.size() < 0x20 || m_file.at(0) != 0
        || (m_file.mid(4, 15) != jet && m_file.mid(4, 15) != ace)) {
        throw Failure(QStringLiteral("non è un file Access"));
    }
    const auto version = quint8(m_file.at(0x14));
    if (version > 6)
        throw Failure(QStringLiteral("versione del formato sconosciuta (%1)").arg(version));
    const bool aceFile = m_file.mid(4, 15) == ace || version >= 2;
    m_jet3 = version == 0;
    m_pageSize = m_jet3 ? 2048 : 4096;
    if (m_file.size() < 2 * m_pageSize)
        throw Failure(QStringLiteral("il file è troppo corto per un file Access"));
    if (m_file.size() % m_pageSize != 0) {
        throw Failure(QStringLiteral("il file è troncato (%1 byte, non un numero intero di "
                                     "pagine da %2)").arg(m_file.size()).arg(m_pageSize));
    }
    m_pageCount = quint32(std::min<qsizetype>(m_file.size() / m_pageSize, 0xFFFFFF));
    m_budget = 4 * m_file.size() + (1 << 20);
    m_valuesLeft = m_file.size() / 2 + (1 << 22);

    // The header's fields from 0x18 on are masked with a fixed key.
    QByteArray header = m_file.left(m_pageSize);
    rc4(keyBytes(0x6B39DAC7), header.data() + 0x18, m_jet3 ? 126 : 128);
    const quint32 encodingKey = u32(header, 0x3E);
    QByteArray password = header.mid(0x42, m_jet3 ? 20 : 40);
    if (!m_jet3) {
        // Jet 4 also masks the password with the file's creation date.
        const auto created = keyBytes(quint32(truncatedInt32(doubleOf(part(header, 0x72, 8)))));
        for (qsizetype i = 0; i < password.size(); ++i)
            password[i] = char(quint8(password[i]) ^ created[i % 4]);
    }
    if (password.count('\0') != password.size()) {
        throw Failure(QStringLiteral("il database è protetto da una password: toglierla in "
                                     "Access e riprovare"));
    }
    if (encodingKey != 0) {
        if (aceFile)
            throw Failure(QStringLiteral("il file è cifrato: toglierne la cifratura in Access "
                                         "e riprovare"));
        // Pages encoded with the key kept in the header: each page but the first is RC4 with
        // the key XOR its number.
        for (quint32 n = 1; n < m_pageCount; ++n)
            rc4(keyBytes(encodingKey ^ n), m_file.data() + n * m_pageSize, m_pageSize);
    }
    if (u8(page(2), 0) != 0x02) {
        if (aceFile)
            throw Failure(QStringLiteral("il file è cifrato o danneggiato: l'elenco delle "
                                         "tabelle non si legge"));
        damaged(QStringLiteral("l'elenco delle tabelle non si legge"));
    }
}

QByteArrayView Reader::page(quint32 number) const
{
    if (number >= m_pageCount)
        truncated(number);
    if (number == 0)
        damaged(QStringLiteral("pagina %1 fuori dal file").arg(number));
    return QByteArrayView(m_file).sliced(qsizetype(number) * m_pageSize, m_pageSize);
}

void Reader::spend(qsizetype bytes) const
{
    m_budget -= bytes;
    if (m_budget < 0)
        damaged(QStringLiteral("i dati rimandano più volte alle stesse pagine"));
}

void Reader::spendValues(qsizetype count) const
{
    m_valuesLeft -= count;
    if (m_valuesLeft < 0) {
        throw Failure(QStringLiteral("il file ha più valori di quanti un file Access di queste "
                                     "dimensioni ne possa avere"));
    }
}

Reader::Definition Reader::definition(quint32 first) const
{
    // A definition may go on over further pages: each adds its bytes from 8 on.
    QByteArray buffer;
    QSet<quint32> visited;
    for (quint32 number = first; number != 0;) {
        if (visited.contains(number))
            damaged(QStringLiteral("definizione di tabella circolare"));
        visited.insert(number);
        const QByteArrayView bytes = page(number);
        if (u8(bytes, 0) != 0x02)
            damaged(QStringLiteral("pagina %1 non è una definizione di tabella").arg(number));
        buffer += visited.size() == 1 ? bytes : bytes.sliced(8);
        number = u32(bytes, 4);
    }

    const Layout &layout = m_jet3 ? jet3Layout : jet4Layout;
    Definition definition{&layout, first, u32(buffer, layout.tdefUsedMap),
                          u16(buffer, layout.tdefVarCount), {}};
    const int columnCount = u16(buffer, layout.tdefColumnCount);
    const quint32 realIndexes = u32(buffer, layout.tdefRealIndexCount);
    if (columnCount > 255 || realIndexes > 1000)
        damaged(QStringLiteral("definizione di tabella non valida"));
    qsizetype at = layout.tdefIndexStart + qsizetype(realIndexes) * layout.realIndexEntry;
    QSet<quint16> numbers;
    for (int i = 0; i < columnCount; ++i, at += layout.columnEntry) {
        const QByteArrayView entry = part(buffer, at, layout.columnEntry);
        Column column;
        column.type = u8(entry, layout.colType);
        column.number = u16(entry, layout.colNumber);
        column.varIndex = u16(entry, layout.colVarIndex);
        column.flags = u8(entry, layout.colFlags);
        column.extraFlags = layout.colExtraFlags >= 0 ? u8(entry, layout.colExtraFlags) : 0;
        column.fixedOffset = u16(entry, layout.colFixedOffset);
        column.length = u16(entry, layout.colLength);
        // A number's size comes from its type, whatever its fixed flag says (Access clears it
        // on some columns of its own); a calculated column stores its values in a form of its
        // own, which is not read.
        const int size = fixedSize(column.type);
        if (numbers.contains(column.number)
            || (size > 0 && !column.isCalculated() && column.length != size
                && column.type != Decimal))
            damaged(QStringLiteral("colonna %1 non valida").arg(i));
        numbers.insert(column.number);
        definition.columns << column;
    }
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
    std::stable_sort(definition.columns.begin(), definition.columns.end(),
                     [](const Column &a, const Column &b) { return a.number < b.number; });
    return definition;
}

QList<quint32> Reader::usedPages(const Definition &definition) const
{
    const QByteArrayView map = rowAt(definition.usedMap, 0xFFFFFFFF, 0);
    QList<quint32> pages;
    const auto add = [&](quint64 number) {
        if (number >= m_pageCount)
            truncated(number);
        if (number > 0)
            pages << quint32(number);
    };
    switch (u8(map, 0)) {
    case 0: {
        const quint32 start = u32(map, 1);
        for (qsizetype byte = 5; byte < map.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                if (quint8(map[byte]) & (1 << bit))
                    add(quint64(start) + (byte - 5) * 8 + bit);
            }
        }
        break;
    }
    case 1: {
        const qsizetype perPage = (m_pageSize - 4) * 8;
        QSet<quint32> seen;
        for (qsizetype at = 1, index = 0; at + 4 <= map.size(); at += 4, ++index) {
            const quint32 number = u32(map, at);
            if (number == 0)
                continue;
            const QByteArrayView bitmap = page(number);
            // Every page visited counts, so that maps shared by many tables cannot make the
            // work grow past the file's size.
            spend(m_pageSize);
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
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

// The rows of a data page, live ones only, each as its bytes; an overflow slot gives the
// row it points to, in its place.
QList<Reader::RowSpan> Reader::rowsOf(quint32 number, quint32 owner) const
{
    const QByteArrayView bytes = page(number);
    spend(m_pageSize);
    const Layout &layout = m_jet3 ? jet3Layout : jet4Layout;
    QList<RowSpan> rows;
    // A page that the map marks may since have gone to another table or another use; a page
    // of no known type is damage, whose rows would otherwise go missing without a word.
    static const QByteArray knownTypes("\x01\x02\x03\x04\x05\x08\x09", 7);
    if (!knownTypes.contains(char(u8(bytes, 0))))
        damaged(QStringLiteral("pagina %1 di tipo sconosciuto").arg(number));
    if (u8(bytes, 0) != 0x01 || u32(bytes, 4) != owner)
        return rows;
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

QVariant Reader::value(const Column &column, QByteArrayView data) const
{
    switch (column.type) {
    case Byte:
        return qint64(quint8(data[0]));
    case Integer:
    case LongInteger:
    case Currency:
        return signedValue(littleEndian(data), int(data.size()));
    case Single: {
        const quint32 raw = quint32(littleEndian(data));
        float single;
        std::memcpy(&single, &raw, sizeof single);
        return double(single);
    }
    case Double:
        return doubleOf(data);
    case DateTime:
        return dateTimeOf(doubleOf(data));
    case Text:
        return text(data);
    case Memo:
        return text(longValue(data));
    default:
        return {};
    }
}

QString Reader::text(QByteArrayView bytes) const
{
    return m_jet3 ? windows1252Text(bytes.data(), bytes.size()) : jet4Text(bytes);
}

// A memo's bytes: inline after its 12-byte field, one row of a long-value page, or a chain
// of such rows, each starting with the pointer to the next.
QByteArray Reader::longValue(QByteArrayView field) const
{
    if (field.size() < 12)
        damaged(QStringLiteral("memo non valido"));
    const quint32 header = u32(field, 0);
    const qsizetype length = header & 0x3FFFFFFF;
    const quint32 kind = header & 0xC0000000;
    if (kind == 0x80000000) {
        if (length > field.size() - 12)
            damaged(QStringLiteral("memo più lungo dei suoi dati"));
        return field.sliced(12, length).toByteArray();
    }
    static const quint32 lval = quint32('L') | quint32('V') << 8 | quint32('A') << 16
                                | quint32('L') << 24;
    if (length > m_file.size())
        damaged(QStringLiteral("memo più lungo del file"));
    QByteArray value;
    quint32 pointer = u32(field, 4);
    if (kind == 0x40000000) {
        const QByteArrayView chunk = rowAt(pointer, lval, 0);
        if (length > chunk.size())
            damaged(QStringLiteral("memo più lungo dei suoi dati"));
        return chunk.first(length).toByteArray();
    }
    if (kind != 0)
        damaged(QStringLiteral("memo di tipo sconosciuto"));
    QSet<quint32> visited;
    while (value.size() < length) {
        if (pointer == 0 || visited.contains(pointer))
            damaged(QStringLiteral("catena di un memo interrotta"));
        visited.insert(pointer);
        const QByteArrayView chunk = rowAt(pointer, lval, 0);
        if (chunk.size() <= 4)
            damaged(QStringLiteral("catena di un memo vuota"));
        pointer = u32(chunk, 0);
        value += chunk.sliced(4, std::min<qsizetype>(chunk.size() - 4, length - value.size()));
    }
    return value;
}

QList<TableEntry> Reader::tables() const
{
    const Definition catalog = definition(2);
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
    if (entry.linked) {
        throw Failure(QStringLiteral("la tabella %1 è collegata a un altro file (%2): importare "
                                     "quel file")
                          .arg(entry.name, entry.linkedFile));
    }
    const Definition definition = this->definition(entry.definitionPage);
    Table table{entry.name, definition.columns, {}};
    for (quint32 number : usedPages(definition)) {
        for (const RowSpan &row : rowsOf(number, entry.definitionPage)) {
            spend(row.bytes.size());
            table.rows << values(definition, row.bytes);
        }
    }
    return table;
}

QDateTime dateTimeFromDays(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    // The fraction is the time of day, for days before 1899-12-30 as well; Access shows it to
    // the second, rounded: 12:00:00.6 is 12:00:01, and 23:59:59.6 the next midnight.
    const double whole = std::trunc(days);
    const qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch.addDays(qint64(whole)).addSecs(seconds);
}

QString valueText(const QVariant &value, quint8 type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Currency: {
        const qint64 units = value.toLongLong();
        const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
        return (units < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000)
               + u'.' + QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    }
    case Single: {
        // The shortest text that reads back to the same single, not to the same double.
        const auto single = float(value.toDouble());
        for (int digits = 1; digits < 9; ++digits) {
            const QString text = QString::number(single, 'g', digits);
            if (text.toFloat() == single)
                return text;
        }
        return QString::number(single, 'g', 9);
    }
    case Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString typeName(quint8 type)
{
    switch (type) {
    case Binary:
        return QStringLiteral("binario");
    case Ole:
        return QStringLiteral("oggetto OLE");
    case Guid:
        return QStringLiteral("GUID");
    case Decimal:
        return QStringLiteral("decimale");
    default:
        return QStringLiteral("tipo %1").arg(type);
    }
}

} // namespace platform::access
