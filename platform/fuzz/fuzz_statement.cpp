// The one-statement guard: any text sent as a statement is run alone or refused, on a
// read-only connection in a folder of its own, never crashing the program. The same text is
// put into the server's dialect, as the store does before it sends a statement there.

#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/engine_p.h"
#include "platform/store/recordset.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir drive;
    static const bool ready = [] {
        // Statements such as VACUUM INTO write where they are told: here, in the folder.
        QDir::setCurrent(drive.path());
        platform::Connection seeded = platform::openSuiteDatabase(drive.path());
        seeded.execute(
            QStringLiteral("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)"));
        return true;
    }();
    Q_UNUSED(ready);
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::engine::toServerStatement(sql);
    platform::Connection connection = platform::openSuiteDatabaseReadOnly(drive.path());
    try {
        connection.execute(sql);
    } catch (const platform::Failure &) {
    }
    try {
        platform::Recordset rows;
        for (rows.open(sql, connection); !rows.eof(); rows.moveNext()) {
            for (int i = 0; !rows.columnName(i).isNull(); ++i)
                rows.text(rows.columnName(i));
        }
    } catch (const platform::Failure &) {
    }
    return 0;
}
