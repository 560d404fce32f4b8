// CSV: any text is read or refused without harm, and any record written reads back as the
// same fields. The input is split at NUL bytes into the fields of one record.

#include "platform/exchange/csv.h"
#include "platform/text/failure.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        platform::parseCsv(QString::fromUtf8(bytes));
    } catch (const platform::Failure &) {
    }
    QStringList fields;
    for (const QByteArray &field : bytes.split('\0'))
        fields << QString::fromUtf8(field);
    const QList<QStringList> read = platform::parseCsv(platform::csvRecord(fields) + "\r\n");
    // One empty field reads as an empty record, as RFC 4180 cannot tell them apart.
    const bool same = read == QList<QStringList>{fields}
                      || (fields == QStringList{QString()} && read == QList<QStringList>{{""}});
    if (!same)
        std::abort();
    return 0;
}
