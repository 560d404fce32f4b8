// Rodavo's SAVE never writes over what the window did not see, and a database that fails
// stops the operation while the window goes on.

#include "gear_inventory/tests/gearoperations.h"

using namespace gearoperations;

TEST_F(GearOperations, ASaveOverARecordThatAnotherWindowDeletedChangesNothing)
{
    Form1 other(drive.path());
    pickRecord(4);
    fill("19", "48", "P", "7");
    const QStringList rowsBefore = itemsOf(list1());
    // The other running copy deletes the record meanwhile.
    auto *otherPicker = platform::testkit::findControl<QComboBox>(other, "Combo1");
    pickItem(otherPicker, otherPicker->findText("4   ", Qt::MatchStartsWith));
    platform::testkit::findControl<QPushButton>(other, "Command3")->click();
    ASSERT_TRUE(drive.rows("SELECT * FROM Gears WHERE ID = 4").isEmpty());

    RecordedStatements statements;
    click("Command2");
    EXPECT_EQ(status(), messages::gearVanishedOnSave);
    EXPECT_EQ(fields(), (QStringList{"19", "48", "P", "7"}));
    EXPECT_EQ(itemsOf(list1()), rowsBefore);
    // The record's reading in the save's transaction, and no update nor refresh after it.
    EXPECT_EQ(statements.texts(), (QStringList{"BEGIN IMMEDIATE",
                                               "SELECT D, M, T, QTY FROM Gears WHERE ID = 4",
                                               "ROLLBACK"}));
    EXPECT_TRUE(drive.rows("SELECT * FROM Gears WHERE ID = 4 OR D = 19").isEmpty());
}

// Two connections, one record: a SAVE writes only over what the pick showed. Another
// program's change since is refused with what the record holds now, the fields keep the
// edit, and the next SAVE, over values now seen, writes it.
TEST_F(GearOperations, ASaveOverARecordChangedSinceThePickIsRefusedWithWhatItHolds)
{
    pickRecord(4);
    text4()->setText("3");
    drive.exec("UPDATE Gears SET QTY = '5' WHERE ID = 4");
    click("Command2");
    EXPECT_EQ(status(), "Non salvato: un altro computer ha cambiato questo ingranaggio dopo la "
                        "scelta; ora è Denti 18, Modulo 48, Tipo P, QTY 5. I campi tengono le "
                        "modifiche: SAVE di nuovo le scrive al suo posto");
    EXPECT_EQ(fields(), (QStringList{"18", "48", "P", "3"}));
    EXPECT_EQ(drive.rows("SELECT QTY FROM Gears WHERE ID = 4"), (QList<QStringList>{{"5"}}));

    click("Command2");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(drive.rows("SELECT QTY FROM Gears WHERE ID = 4"), (QList<QStringList>{{"3"}}));
}

TEST_F(GearOperations, ADatabaseFailureStopsTheOperationAndTheWindowGoesOn)
{
    SKIP_ON_SERVER();
    const QStringList rowsBefore = itemsOf(list1());
    QFile file(drive.databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QFile::remove(drive.databasePath() + "-wal");
    QFile::remove(drive.databasePath() + "-shm");

    fill("40", "64", "C", "1");
    click("Command2");
    EXPECT_EQ(status(), "Errore: il file non è un database: " + drive.nativeDatabasePath());
    EXPECT_EQ(itemsOf(list1()), rowsBefore);
    EXPECT_EQ(fields(), (QStringList{"40", "64", "C", "1"}));

    // FIND empties the lists before it opens the database.
    click("Command6");
    EXPECT_EQ(status(), "Errore: il file non è un database: " + drive.nativeDatabasePath());
    EXPECT_EQ(list1()->count(), 0);

#ifdef Q_OS_WIN
    // Windows keeps a file that a program has open from being deleted.
    EXPECT_FALSE(QFile::remove(drive.databasePath()));
#else
    ASSERT_TRUE(QFile::remove(drive.databasePath()));
    click("Command2");
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
    EXPECT_EQ(drive.rows("SELECT D FROM Gears"), (QList<QStringList>{{"40"}}));
#endif
}
