#pragma once

// What the parts of the Access reader share: the checked reading of the file's numbers, the
// two layouts of Jet 3 and Jet 4, and the reader's private records. Inside the reader only.

#include "platform/exchange/accessreader.h"

#include <QByteArrayView>

namespace platform::access::internal {

// Throws the Failure of a damaged file, naming the damage.
[[noreturn]] void damaged(const QString &what);
// Throws the Failure of a page that the file names past its last one (of pageCount): the
// file is damaged, or was cut at a page's end.
[[noreturn]] void pastTheEnd(quint64 page, quint32 pageCount);

// Little-endian numbers at a place in the bytes, and a part of the bytes: a place outside
// them is damage, never a read past the end.
quint8 u8(QByteArrayView bytes, qsizetype at);
quint16 u16(QByteArrayView bytes, qsizetype at);
quint32 u32(QByteArrayView bytes, qsizetype at);
QByteArrayView part(QByteArrayView bytes, qsizetype at, qsizetype size);
quint64 littleEndian(QByteArrayView bytes);
double doubleOf(QByteArrayView bytes);

// Where the fields of the two layouts are.
struct Layout
{
    qsizetype dataRowCount, dataRowTable;
    qsizetype tdefType, tdefColumnCount, tdefVarCount, tdefRealIndexCount, tdefUsedMap;
    qsizetype tdefIndexStart, realIndexEntry, columnEntry;
    qsizetype colType, colNumber, colVarIndex, colFlags, colExtraFlags, colFixedOffset,
        colLength;
};

inline constexpr Layout jet3Layout{0x08, 0x0A, 0x14, 0x19, 0x17, 0x1F, 0x23, 0x2B, 8, 18,
                            0x00, 0x01, 0x03, 0x0D, -1, 0x0E, 0x10};
inline constexpr Layout jet4Layout{0x0C, 0x0E, 0x28, 0x2D, 0x2B, 0x33, 0x37, 0x3F, 12, 25,
                            0x00, 0x05, 0x07, 0x0F, 0x10, 0x15, 0x17};

inline constexpr quint32 tablesContainerParent = 0x0F000000;

// The size of a fixed-size type's values; 0 for the others.
int fixedSize(quint8 type);

// Jet 4 text: UTF-16LE, or its compressed form.
QString jet4Text(QByteArrayView bytes);

} // namespace platform::access::internal

namespace platform::access {

struct Reader::Definition
{
    const internal::Layout *layout;
    quint32 page;
    quint32 usedMap;
    int varCount;
    QList<Column> columns;
};

struct Reader::RowSpan
{
    QByteArrayView bytes;
};

} // namespace platform::access
