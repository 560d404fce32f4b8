/*
 * Checks how resolveWindowsPath maps a Windows path onto a folder standing for drive C: it reuses
 * folder names that already exist, whatever their case. It keeps names that do not exist as
 * written, and it refuses paths that name another drive, have no drive, are empty or climb out
 * with "..".
 */
#include "platform/store/drivepath.h"
#include "platform/text/failure.h"
#include "platform/testkit/tempdrive.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::resolveWindowsPath;

TEST(WindowsPath, ResolvesUnderTheDriveFolderMatchingExistingNamesInAnyCase)
{
    QTemporaryDir drive;
    // The folders are made in mixed case, so the lower- and upper-case spellings below can only
    // match by reusing them.
    ASSERT_TRUE(QDir(drive.path()).mkpath("Tkx/IMG"));
    const QString root = drive.path();
    struct Case {
        const char *windowsPath;
        QString expected;
    };
    // A trailing backslash is dropped and forward slashes are read as separators; missing names
    // such as New, Folder or graph.jpeg keep their spelling.
    const Case cases[] = {
        {"c:\\tkx\\img\\graph.jpeg", root + "/Tkx/IMG/graph.jpeg"},
        {"C:\\TKX\\DB.mdb", root + "/Tkx/DB.mdb"},
        {"C:\\New\\Folder\\", root + "/New/Folder"},
        {"C:/tkx/img/a b.jpeg", root + "/Tkx/IMG/a b.jpeg"},
    };
    for (const Case &c : cases) {
        // On Windows itself any spelling names the existing folder.
        EXPECT_EQ(resolveWindowsPath(root, c.windowsPath).compare(c.expected,
                                                                  platform::testkit::fileNameCase),
                  0)
            << c.windowsPath << " " << resolveWindowsPath(root, c.windowsPath).toStdString();
    }
}

TEST(WindowsPath, RefusesOtherDrivesAndWaysOutOfTheDriveFolder)
{
    // The last path stays on drive C but climbs two levels above tkx, out of the drive folder.
    for (const char *path : {"D:\\TKX\\DB.mdb", "TKX\\DB.mdb", "", "c:\\tkx\\img\\..\\..\\x"}) {
        EXPECT_THROW(resolveWindowsPath("/tmp/drive", path), platform::Failure) << path;
    }
}
