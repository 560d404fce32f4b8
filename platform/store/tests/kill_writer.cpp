// Saves records through the database layer as fast as it can, into the database under a drive
// folder, and reports each one once its statement has returned: `kill_writer DRIVE TAG`; the
// records carry TAG as model and their number as capacity. The kill
// test stops it with SIGKILL at random moments.
// `kill_writer DRIVE TAG hold` instead holds the file's write lock in a transaction of a
// thousand such records (more than the engine keeps in memory, so that some reach the file
// before the commit), says "holding", and rolls it back once its standard input closes.

#include "platform/store/connection.h"
#include "platform/store/database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const QString drive = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    try {
        platform::Connection connection = platform::openSuiteDatabase(drive);
        if (argc == 4) {
            // The rollback journal, as on a network folder: unfinished pages go to the file.
            connection.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
            connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
            const QString bulk(5000, u'x');
            for (int n = 1; n <= 1000; ++n) {
                connection.execute(QStringLiteral("INSERT INTO Lipo (M, A, F) VALUES ('%1', "
                                                  "'%2', '%3')").arg(tag).arg(n).arg(bulk));
            }
            std::printf("holding\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            connection.execute(QStringLiteral("ROLLBACK"));
            return 0;
        }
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
