// The reader of Access files, in this process, on any bytes: every table that it lists is read
// whole or refused with a Failure, never a crash, a hang or a runaway allocation.

#include "platform/exchange/accessreader.h"
#include "platform/text/failure.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const platform::access::Reader reader(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        for (const platform::access::TableEntry &entry : reader.tables()) {
            try {
                reader.read(entry);
            } catch (const platform::Failure &) {
                // One table refused; the others are still read.
            }
        }
    } catch (const platform::Failure &) {
    }
    return 0;
}
