#include "platform/exchange/servertransfer.h"

#include "platform/store/teamserver.h"

namespace platform {

namespace {

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

} // namespace

QString transferToServer(const QString &driveFolder, const QString &connectionString)
{
    const ServerMove moved = moveFileToServer(driveFolder, connectionString);
    // The pictures that came with the file or from this computer's folder; a move without
    // pictures is said as it always was.
    const qint64 pictures = moved.folderPictures + moved.rows.value(4);
    const QString history =
        counted(moved.rows.value(2), "voce", "voci") + QStringLiteral(" dello storico");
    return QStringLiteral("Trasferiti %1, %2%3 sul database %4")
        .arg(counted(moved.rows.value(0), "ingranaggio", "ingranaggi"),
             counted(moved.rows.value(1), "pacco", "pacchi"),
             pictures == 0 ? QString(QStringLiteral(" e ") + history)
                           : QString(QStringLiteral(", ") + history + QStringLiteral(" e ")
                                     + counted(pictures, "grafico", "grafici")),
             moved.place);
}

} // namespace platform
