#include "pack_register/graphpicture.h"

#include "platform/store/windowdatabase.h"
#include "platform/store/drivepath.h"
#include "platform/store/pictures.h"
#include "platform/ui/fields.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace pack_register {

namespace {

// The folder of the discharge-graph pictures, as the window names it, and as it is made
// where there is none: with the spelling of the database's folder, TKX.
const QString &graphFolder = platform::picturesFolder;
const QString graphFolderMade = QStringLiteral("C:\\TKX\\img\\");

// The size of a discharge-graph picture, which the picture box shows whole.
const QSize graphSize(939, 364);

} // namespace

GraphPicture::GraphPicture(QWidget *window, platform::WindowDatabase &database,
                           QString driveFolder)
    : m_label(platform::placed(new QLabel(window), "Picture1", 10, 10, graphSize.width(),
                               graphSize.height())),
      m_database(database), m_driveFolder(std::move(driveFolder))
{
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setAutoFillBackground(true);
    m_label->hide();
}

void GraphPicture::press(const QString &fileName)
{
    m_folder = graphFolder;
    m_fileName = fileName;
    m_extension = platform::pictureExtension;
    if (m_hideOnNextPress) {
        m_label->hide();
        m_hideOnNextPress = false;
        return;
    }
    const QString windowsPath = m_folder + m_fileName + m_extension;
    const QString localPath = platform::resolveWindowsPath(m_driveFolder, windowsPath);
    std::optional<QByteArray> fromThisComputer;
    const QImage graph = read(windowsPath, localPath, &fromThisComputer);
    m_label->setPixmap(QPixmap::fromImage(
        graph.scaled(graphSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_label->show();
    m_label->raise();
    m_hideOnNextPress = true;
    // The picture shown from this computer's folder becomes the database's copy, so that the
    // other computers of the team's server show it and a backup carries it.
    if (fromThisComputer) {
        m_database.openNew();
        platform::keepPicture(m_database.connection, m_fileName + m_extension,
                              *fromThisComputer);
        m_database.connection.close();
    }
}

void GraphPicture::hide()
{
    m_label->hide();
}

void GraphPicture::createFolder() const
{
    // A folder that cannot be made only means that no graph can be shown.
    QDir().mkpath(platform::resolveWindowsPath(m_driveFolder, graphFolderMade));
}

QImage GraphPicture::read(const QString &windowsPath, const QString &localPath,
                          std::optional<QByteArray> *fromThisComputer)
{
    // This computer's file first: it is where the user puts a picture. Without one, the
    // database's copy, which another computer of the team may have kept there.
    QString reason;
    std::optional<QByteArray> bytes = platform::readPictureFile(localPath, &reason);
    if (bytes) {
        *fromThisComputer = bytes;
    } else if (!QFileInfo::exists(localPath)) {
        m_database.openNew();
        bytes = platform::storedPicture(m_database.connection, m_fileName + m_extension);
        m_database.connection.close();
        if (!bytes)
            reason = QStringLiteral("file non trovato, né nel database");
    }
    QImage graph;
    if (bytes) {
        QBuffer buffer(&*bytes);
        QImageReader reader(&buffer);
        graph = reader.read();
        reason = reader.errorString();
    }
    if (graph.isNull()) {
        fromThisComputer->reset();
        throw platform::Failure(QStringLiteral("impossibile mostrare il grafico %1 (%2: %3)")
                                    .arg(windowsPath, QDir::toNativeSeparators(localPath),
                                         reason));
    }
    return graph;
}

} // namespace pack_register
