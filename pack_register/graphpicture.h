#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace platform {
class WindowDatabase;
}

namespace pack_register {

// Celvane's picture of a pack's discharge graph ("Picture1"), which lies over the list, the
// picker and the frame "Info" while it is shown. Each press of "Grafico" shows the picture
// that the file field names, or hides the one shown: the press alternates, whatever else hid
// the picture meanwhile.
class GraphPicture
{
public:
    // The picture's label is made on window, hidden; the database holds the copies of the
    // pictures, driveFolder this computer's folder of them.
    GraphPicture(QWidget *window, platform::WindowDatabase &database, QString driveFolder);

    // The press of "Grafico" for the picture fileName (without its extension): shows it from
    // this computer's folder or, where the folder has none, from the database's copy, or hides
    // the one shown. A picture that cannot be shown is a Failure that names it; one shown from
    // this computer's folder becomes the database's copy.
    void press(const QString &fileName);
    // Hides the picture, leaving the next press as it was.
    void hide();
    // The next press shows a picture.
    void showOnNextPress() { m_hideOnNextPress = false; }
    // Makes the pictures' folder under drive C:, where the user then finds where pictures go.
    void createFolder() const;

private:
    QImage read(const QString &windowsPath, const QString &localPath,
                std::optional<QByteArray> *fromThisComputer);

    QLabel *m_label;
    platform::WindowDatabase &m_database;
    QString m_driveFolder;
    bool m_hideOnNextPress = false;
    // The picture of the last press: folder, name and extension.
    QString m_folder;
    QString m_fileName;
    QString m_extension;
};

} // namespace pack_register
