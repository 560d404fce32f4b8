// Windows paths as the programs' texts and files name them: a path is refused or resolves
// under the folder that stands for drive C:, never above it.

#include "platform/store/drivepath.h"
#include "platform/text/failure.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir drive;
    static const bool made = QDir(drive.path()).mkpath(QStringLiteral("TKX/Img"));
    Q_UNUSED(made);
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QString resolved = platform::resolveWindowsPath(drive.path(), path);
        const QString root = QDir::cleanPath(drive.path());
        const QString clean = QDir::cleanPath(resolved);
        if (clean != root && !clean.startsWith(root + u'/'))
            std::abort();
    } catch (const platform::Failure &) {
    }
    return 0;
}
