// Celvane's graph picture: shown and hidden by "Grafico", read from this computer's folder or
// the database's copy, and the folder made at start.

#include "pack_register/tests/packwindow.h"

using namespace packwindow;


TEST_F(PackWindow, GraphButtonShowsAndHidesThePictureOfTheFileName)
{
    writeGraph("orion", Qt::red);
    writeGraph("-", Qt::blue);
    // Empty file name: nothing changes in either state.
    click("Command6");
    EXPECT_TRUE(picture()->isHidden());

    pickPack("Orion");
    click("Command6");
    ASSERT_FALSE(picture()->isHidden());
    const QImage shown = picture()->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(728, 364)); // fitted into 939 x 364, proportions kept
    EXPECT_GT(qRed(shown.pixel(10, 10)), 200);
    EXPECT_EQ(status(), "");

    pickPack("Alpha"); // the picture stays while another pack is picked
    EXPECT_FALSE(picture()->isHidden());
    editOf("Text9")->clear();
    click("Command6");
    EXPECT_FALSE(picture()->isHidden());
    editOf("Text9")->setText("-");
    click("Command6");
    EXPECT_TRUE(picture()->isHidden());
    click("Command6"); // "-" is a file name like any other
    ASSERT_FALSE(picture()->isHidden());
    EXPECT_GT(qBlue(picture()->pixmap().toImage().pixel(10, 10)), 200);

    click("Command4"); // CLEAR hides it and keeps state "B"
    EXPECT_TRUE(picture()->isHidden());
    editOf("Text9")->setText("orion");
    click("Command6");
    EXPECT_TRUE(picture()->isHidden());
    click("Command6");
    EXPECT_FALSE(picture()->isHidden());
}

TEST_F(PackWindow, AMissingGraphIsNamedAndNothingIsShown)
{
    editOf("Text9")->setText("nowhere");
    click("Command6");
    EXPECT_TRUE(picture()->isHidden());
    // The message names the file that was looked for on this system too.
    EXPECT_TRUE(status().startsWith(
        "Errore: impossibile mostrare il grafico c:\\tkx\\img\\nowhere.jpeg ("
            + QDir::toNativeSeparators(drive.path() + "/TKX/img/nowhere.jpeg") + ": ",
        platform::testkit::fileNameCase))
        << status().toStdString();
    // The state stayed "A": once the file is there, the next press shows it.
    writeGraph("nowhere", Qt::green);
    click("Command6");
    EXPECT_FALSE(picture()->isHidden());

    editOf("Text9")->setText("..\\DB");
    click("Command6");
    click("Command6");
    EXPECT_TRUE(status().startsWith("Errore: Percorso non disponibile"));
}

// A picture shown from this computer's folder is kept in the database too: a computer without
// the file (here, the file gone) shows the database's copy, and a changed file replaces it.
TEST_F(PackWindow, AShownGraphIsKeptInTheDatabaseForComputersWithoutTheFile)
{
    const auto shownColour = [&] {
        click("Command6");
        const QImage shown = picture()->pixmap().toImage();
        const QRgb pixel = picture()->isHidden() ? 0 : shown.pixel(10, 10);
        click("Command6");
        return pixel;
    };
    const QString file = drive.path() + "/TKX/img/orion.jpeg";
    writeGraph("orion", Qt::red);
    pickPack("Orion");
    EXPECT_GT(qRed(shownColour()), 200);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_GT(qRed(shownColour()), 200);
    EXPECT_EQ(status(), "");

    writeGraph("orion", Qt::blue);
    EXPECT_GT(qBlue(shownColour()), 200);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_GT(qBlue(shownColour()), 200);
    EXPECT_EQ(drive.rows("SELECT Nome FROM Grafici"), (QList<QStringList>{{"orion.jpeg"}}));

    editOf("Text9")->setText("nowhere");
    click("Command6");
    EXPECT_TRUE(picture()->isHidden());
    EXPECT_TRUE(status().contains(": file non trovato, né nel database)"))
        << status().toStdString();
}

TEST_F(PackWindow, TheGraphFolderIsMadeAtStartAndOnlyFilesAreRead)
{
    TempDrive fresh;
    pack_register::Form1 first(fresh.path());
    EXPECT_TRUE(QFileInfo(fresh.path() + "/TKX/img").isDir());

    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX/img"));
#ifdef Q_OS_WIN
    // Windows has no FIFO in its folders; a folder of that name is not a file either.
    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX/img/pipe.jpeg"));
#else
    // A FIFO would block the window's thread for good if it were opened.
    const QByteArray fifo = QFile::encodeName(drive.path() + "/TKX/img/pipe.jpeg");
    if (mkfifo(fifo.constData(), 0600) != 0)
        GTEST_SKIP() << "no FIFO can be made here";
#endif
    editOf("Text9")->setText("pipe");
    click("Command6");
    EXPECT_TRUE(picture()->isHidden());
    EXPECT_TRUE(status().startsWith("Errore: impossibile mostrare il grafico c:\\tkx\\img\\pipe"))
        << status().toStdString();
    EXPECT_TRUE(status().contains("non è un file")) << status().toStdString();
}
