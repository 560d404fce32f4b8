#include "platform/exchange/accessreader.h"
#include "platform/exchange/accessreader_p.h"

#include "platform/store/storedtext.h"
#include "platform/text/failure.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

// The values: each type's bytes as a value, texts and long values (memos), and values as
// text.

namespace platform::access {

namespace internal {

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

} // namespace internal

using namespace internal;

namespace {

qint64 signedValue(quint64 raw, int bytes)
{
    const int shift = 64 - 8 * bytes;
    return qint64(raw << shift) >> shift;
}

QVariant dateTimeOf(double days)
{
    const QDateTime value = dateTimeFromDays(days);
    return value.isValid() ? QVariant(value) : QVariant();
}

} // namespace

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
    if (length > m_fileSize)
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
