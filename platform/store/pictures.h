#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

class Connection;

// The pictures of the packs' discharge graphs: the file NAME.jpeg in C:\TKX\img\ of this
// computer, and a copy of it in the database (table Grafici, by the file's name, as base64
// text), so that every computer of the team's server shows it and a backup carries it.
inline const QString picturesFolder = QStringLiteral("c:\\tkx\\img\\");
inline const QString pictureExtension = QStringLiteral(".jpeg");
// The largest picture file that is read: far above a screenshot of a charger's graph, far
// below what would hold up a window.
constexpr qint64 largestPictureBytes = 16 * 1024 * 1024;

// The database's copy of the picture file fileName ("orion.jpeg", matched without regard to
// case, the newest kept), or none.
std::optional<QByteArray> storedPicture(Connection &connection, const QString &fileName);
// Keeps bytes as the database's copy of the picture file fileName, in place of a different
// one; nothing is written when the copy is already the same. Whether it wrote.
bool keepPicture(Connection &connection, const QString &fileName, const QByteArray &bytes);

// The bytes of a picture file of this computer at localPath: none, with why in reason, when
// there is no such file, it is no regular file (a FIFO or a device would hold the reader for
// good), it is larger than largestPictureBytes, or it cannot be read.
std::optional<QByteArray> readPictureFile(const QString &localPath, QString *reason);

} // namespace platform
