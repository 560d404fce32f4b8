// An import program that ends without its answer, as one killed or crashed does, at the
// moment TKX_IMPORT_END names: "before" its transaction, "after" it (exits at once), or
// "hang" after it (waits until killed); "hang-before" waits until killed before it, as a
// file too slow to read would. Arguments as tkx-access-import takes them.

#include "platform/exchange/accessfile.h"
#include "platform/exchange/accesstransfer.h"

#include <QThread>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 5)
        return 2;
    const QByteArray end = qgetenv("TKX_IMPORT_END");
    if (end == "before")
        std::_Exit(3);
    // Longer than any limit a caller sets; bounded, so that a caller that died first leaves
    // no program behind for good.
    if (end == "hang-before")
        QThread::sleep(600);
    const auto rule = QByteArray(argv[1]) == "unused" ? platform::ImportRule::IntoUnusedDatabase
                                                      : platform::ImportRule::IntoEmptyTables;
    platform::importAccessContents(
        platform::readAccessFile(QString::fromLocal8Bit(argv[2]), &platform::isImportedTable),
        QString::fromLocal8Bit(argv[3]), rule);
    if (end == "hang")
        QThread::sleep(600);
    std::_Exit(3);
}
