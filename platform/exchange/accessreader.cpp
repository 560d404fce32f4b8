#include "platform/exchange/accessreader.h"
#include "platform/exchange/accessreader_p.h"

#include "platform/text/failure.h"

#include <array>
#include <cstring>
#include <limits>

// The reader's start on a file: its header, the pages' decoding, the page access and the
// budgets that keep the work and the memory in proportion to the file.

namespace platform::access {

namespace internal {

[[noreturn]] void damaged(const QString &what)
{
    throw Failure(QStringLiteral("il file è danneggiato (") + what + u')');
}

// A page that the file names lies past its end: the file was cut short.
// The file does not tell which of the two it is.
[[noreturn]] void pastTheEnd(quint64 page, quint32 pageCount)
{
    throw Failure(QStringLiteral("il file è danneggiato o troncato a una pagina intera (la "
                                 "pagina %1 è oltre la fine del file, che ne ha %2)")
                      .arg(page)
                      .arg(pageCount));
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

} // namespace internal

using namespace internal;

namespace {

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

// The truncating conversion of a double to a 32-bit integer as the x86 processors that wrote
// these files make it: a value past the range, or not a number, gives the lowest integer. A
// damaged header can hold any bit pattern, and C++ leaves such a conversion undefined.
qint32 truncatedInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

} // namespace

Reader::Reader(QByteArray file) : m_file(std::move(file)), m_fileSize(m_file.size())
{
    start(m_file.left(4096));
}

Reader::Reader(std::shared_ptr<QIODevice> file)
    : m_device(std::move(file)), m_fileSize(m_device->size())
{
    // The header is at most a page of Access 2000 and later: Access 97's is half of it.
    m_device->seek(0);
    start(m_device->read(4096));
}

void Reader::start(const QByteArray &head)
{
    static const QByteArray jet = QByteArrayLiteral("Standard Jet DB");
    static const QByteArray ace = QByteArrayLiteral("Standard ACE DB");
    if (head.size() < 0x20 || head.at(0) != 0
        || (head.mid(4, 15) != jet && head.mid(4, 15) != ace)) {
        throw Failure(QStringLiteral("non è un file Access"));
    }
    const auto version = quint8(head.at(0x14));
    if (version > 6)
        throw Failure(QStringLiteral("versione del formato sconosciuta (%1)").arg(version));
    const bool aceFile = head.mid(4, 15) == ace || version >= 2;
    m_jet3 = version == 0;
    m_pageSize = m_jet3 ? 2048 : 4096;
    if (m_fileSize < 2 * m_pageSize)
        throw Failure(QStringLiteral("il file è troppo corto per un file Access"));
    if (m_fileSize % m_pageSize != 0) {
        throw Failure(QStringLiteral("il file è troncato (%1 byte, non un numero intero di "
                                     "pagine da %2)").arg(m_fileSize).arg(m_pageSize));
    }
    m_pageCount = quint32(std::min<qsizetype>(m_fileSize / m_pageSize, 0xFFFFFF));
    m_budget = 16 * m_fileSize + (16 << 20);
    startTable();
    m_valuesLeft = m_fileSize / 2 + (1 << 22);

    // The header's fields from 0x18 on are masked with a fixed key.
    QByteArray header = head.left(m_pageSize);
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
        // the key XOR its number, decoded as it is read.
        m_encodingKey = encodingKey;
        if (!m_device) {
            for (quint32 n = 1; n < m_pageCount; ++n)
                rc4(keyBytes(encodingKey ^ n), m_file.data() + n * m_pageSize, m_pageSize);
        }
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
        pastTheEnd(number, m_pageCount);
    if (number == 0)
        damaged(QStringLiteral("pagina %1 fuori dal file").arg(number));
    if (!m_device)
        return QByteArrayView(m_file).sliced(qsizetype(number) * m_pageSize, m_pageSize);
    // Kept once read: the views given out stay valid for as long as the reader lives.
    if (const auto found = m_pages.constFind(number); found != m_pages.cend())
        return QByteArrayView(*found, m_pageSize);
    constexpr qsizetype pagesPerSlab = 256;
    if (m_slabs.empty() || m_slabPagesUsed == pagesPerSlab) {
        m_slabs.push_back(std::make_unique<char[]>(pagesPerSlab * m_pageSize));
        m_slabPagesUsed = 0;
    }
    char *bytes = m_slabs.back().get() + m_slabPagesUsed * m_pageSize;
    if (!m_device->seek(qint64(number) * m_pageSize)
        || m_device->read(bytes, m_pageSize) != m_pageSize) {
        throw Failure(QStringLiteral("il file non si legge (pagina %1: %2)")
                          .arg(number)
                          .arg(m_device->errorString()));
    }
    ++m_slabPagesUsed;
    if (m_encodingKey != 0)
        rc4(keyBytes(m_encodingKey ^ number), bytes, m_pageSize);
    m_pages.insert(number, bytes);
    return QByteArrayView(bytes, m_pageSize);
}

void Reader::forgetPages() const
{
    m_pages.clear();
    m_slabs.clear();
    m_slabPagesUsed = 0;
}

void Reader::startTable() const
{
    m_tableBudget = 4 * m_fileSize + (1 << 20);
}

void Reader::spend(qsizetype bytes) const
{
    m_tableBudget -= bytes;
    m_budget -= bytes;
    if (m_tableBudget < 0)
        damaged(QStringLiteral("i dati rimandano più volte alle stesse pagine"));
    if (m_budget < 0) {
        throw Failure(QStringLiteral("il file fa leggere molte volte più dati della sua "
                                     "grandezza: le tabelle che restano non si leggono"));
    }
}

void Reader::spendValues(qsizetype count) const
{
    m_valuesLeft -= count;
    if (m_valuesLeft < 0) {
        throw Failure(QStringLiteral("il file ha più valori di quanti un file Access di queste "
                                     "dimensioni ne possa avere"));
    }
}

} // namespace platform::access
