// The import of an old Access database on damaged files: the program that asks for it gets an
// import or a failure with its reason, never a crash, whatever happens to the import in its
// own process.

#include "platform/exchange/accessimport.h"
#include "platform/store/connection.h"
#include "platform/text/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_access_import";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QTemporaryDir drive;
    QDir(drive.path()).mkpath(QStringLiteral("TKX"));
    QFile file(drive.path() + QStringLiteral("/TKX/DB.mdb"));
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        const QString message = platform::importAtStart(drive.path());
        if (!message.startsWith(QStringLiteral("Importati ")))
            std::abort();
    } catch (const platform::Failure &failure) {
        if (!failure.description().startsWith(QStringLiteral("Importazione di ")))
            std::abort();
    }
    return 0;
}
