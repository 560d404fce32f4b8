#include "platform/store/storedtext.h"

#include <QStringDecoder>

#include <algorithm>

namespace platform {

QString storedText(const char *data, int size)
{
    // Most stored text is plain ASCII, which every reading gives alike: read it at once.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    if (std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte < 0x80; }))
        return QString::fromLatin1(data, size);
    // A byte-order mark at the start is part of the stored text, not a mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(data, size));
    if (!utf8.hasError())
        return text;
    return windows1252Text(data, size);
}

QString windows1252Text(const char *data, qsizetype size)
{
    // The code points that Windows-1252 puts at 0x80 to 0x9F; the rest is Latin-1.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte));
    }
    return text;
}

} // namespace platform
