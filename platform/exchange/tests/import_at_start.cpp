// Opens the shared database as Rodavo and Celvane do at their start, importing the old Access
// database when it is due: `import_at_start DRIVE`. Prints "message: " and the start's message
// (empty when nothing was imported), or "failure: " and the failure with exit code 1. The test
// of two programs starting together runs two of these at once.

#include "platform/exchange/accessimport.h"
#include "platform/text/failure.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    try {
        const QString message = platform::importAtStart(QString::fromLocal8Bit(argv[1]));
        std::printf("message: %s\n", message.toUtf8().constData());
        return 0;
    } catch (const platform::Failure &failure) {
        std::printf("failure: %s\n", failure.description().toUtf8().constData());
        return 1;
    }
}
