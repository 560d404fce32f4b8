// Saves records through the database layer as fast as it can, into the database under a drive
// folder, and reports each one once its statement has returned: `kill_writer DRIVE TAG`; the
// records carry TAG as model and their number as capacity. The kill
// test stops it with SIGKILL at random moments.

#include "platform/store/connection.h"
#include "platform/store/database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString drive = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    try {
        platform::Connection connection = platform::openSuiteDatabase(drive);
        for (qint64 n = 1;; ++n) {
            connection.execute(QStringLiteral("INSERT INTO Lipo (M, A) VALUES ('%1', '%2')")
                                   .arg(tag)
                                   .arg(n));
            std::printf("saved %lld\n", static_cast<long long>(n));
            std::fflush(stdout);
        }
    } catch (const platform::Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
    }
    return 1;
}
