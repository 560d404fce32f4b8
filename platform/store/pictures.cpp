/*
 * Keeps picture files in table Grafici as base64 text under their file name and reads picture
 * files from disk. storedPicture() reads the newest row for a name. keepPicture() compares against
 * it and writes only when the bytes differ, inserting before deleting so that one row always
 * remains. readPictureFile() is independent of the database and reports each refusal through
 * reason.
 */
#include "platform/store/pictures.h"

#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/store/statement.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// Wraps the text in single quotes after doubledQuotes() has processed it, so it can be spliced
// into the SQL text.
QString quoted(const QString &text)
{
    return u'\'' + doubledQuotes(text) + u'\'';
}

} // namespace

std::optional<QByteArray> storedPicture(Connection &connection, const QString &fileName)
{
    Recordset stored;
    // The highest ID comes first and only that row is read, so among rows whose names differ only
    // in case the newest wins.
    stored.open(QStringLiteral("SELECT Immagine FROM Grafici WHERE lower(Nome) = lower(%1) "
                               "ORDER BY ID DESC")
                    .arg(quoted(fileName)),
                connection);
    if (stored.eof() || stored.isNullAt(0))
        return std::nullopt;
    // The text is taken as Latin-1, which is enough for base64's ASCII alphabet.
    return QByteArray::fromBase64(stored.textAt(0).toLatin1());
}

bool keepPicture(Connection &connection, const QString &fileName, const QByteArray &bytes)
{
    // When nothing is stored, the empty optional never equals bytes, so the picture is written.
    if (storedPicture(connection, fileName) == bytes)
        return false;
    // The new copy first, then the older ones: a reader meanwhile always finds one.
    connection.execute(QStringLiteral("INSERT INTO Grafici (Nome, Immagine) VALUES (%1, %2)")
                           .arg(quoted(fileName), quoted(QString::fromLatin1(bytes.toBase64()))));
    // Every row for the name below the highest ID goes, which leaves the insert just made as the
    // only row.
    connection.execute(QStringLiteral("DELETE FROM Grafici WHERE lower(Nome) = lower(%1) AND ID "
                                      "< (SELECT MAX(ID) FROM Grafici WHERE lower(Nome) = "
                                      "lower(%1))")
                           .arg(quoted(fileName)));
    return true;
}

// reason is dereferenced on every failure path, so it must not be null.
std::optional<QByteArray> readPictureFile(const QString &localPath, QString *reason)
{
    const QFileInfo file(localPath);
    if (!file.exists()) {
        *reason = QStringLiteral("file non trovato");
        return std::nullopt;
    }
    if (!file.isFile()) {
        *reason = QStringLiteral("non è un file");
        return std::nullopt;
    }
    // The size is checked before opening: at 16 * 1024 * 1024 bytes the message reads "più di 16
    // MB".
    if (file.size() > largestPictureBytes) {
        *reason = QStringLiteral("file troppo grande per un grafico (più di %1 MB)")
                      .arg(largestPictureBytes / (1024 * 1024));
        return std::nullopt;
    }
    QFile picture(localPath);
    if (!picture.open(QIODevice::ReadOnly)) {
        *reason = picture.errorString();
        return std::nullopt;
    }
    // Read to the end, bounded: a file that grows while it is read stops at the bound.
    QByteArray bytes = picture.read(largestPictureBytes + 1);
    if (bytes.size() > largestPictureBytes) {
        *reason = QStringLiteral("file troppo grande per un grafico (più di %1 MB)")
                      .arg(largestPictureBytes / (1024 * 1024));
        return std::nullopt;
    }
    return bytes;
}

} // namespace platform
