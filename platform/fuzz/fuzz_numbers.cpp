// Number texts as the user types them: reading never fails but with a refusal, and a number
// that is read is finite and reads again from its own text.

#include "platform/text/inputs.h"
#include "platform/text/numbers.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = false;
    const double value = platform::readNumber(text, &ok);
    if (ok) {
        if (!std::isfinite(value))
            std::abort();
        bool again = false;
        const double reread = platform::readNumber(platform::plainForm(value), &again);
        if (!again || (reread != value && std::fabs(reread - value) > std::fabs(value) * 1e-12))
            std::abort();
    }
    platform::isOversizedWholeNumber(text);
    return 0;
}
