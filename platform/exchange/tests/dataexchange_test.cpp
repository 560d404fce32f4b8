/*
 * Tests the data files that the suite reads and writes: CSV text, CSV exports of tables and of the
 * packs' history, database backups and restores. Each test builds its own TempDrive holding the
 * suite database and fills it through exec or a Connection. It then calls exportCsv,
 * exportPackHistory, backupDatabase or restoreDatabaseFile on that drive's path. Results are
 * checked byte for byte against files, or against the failure text that failureOf returns, which
 * is "<no failure>" when nothing is thrown. Tests that need a tiny or immutable file system skip
 * themselves where one cannot be made.
 */
#include "platform/exchange/tests/datafiles.h"

using namespace datafiles;


// Each case is checked twice: the exact record csvRecord writes, and that parseCsv gives the same
// fields back. A field is quoted only when it holds a comma, a quote or a line break, so "8'30"
// and " spazi " stay bare. Inner quotes are doubled, so Team "Rossa" becomes "Team ""Rossa""".
TEST(Csv, RecordsAreQuotedAsRfc4180AndReadBackAsWritten)
{
    struct Case {
        QStringList fields;
        const char *written;
    };
    const Case cases[] = {
        {{"1", "Orion", "5000"}, "1,Orion,5000"},
        {{"280,5", "8'30", ""}, "\"280,5\",8'30,"},
        {{"Team \"Rossa\"", " spazi "}, "\"Team \"\"Rossa\"\"\", spazi "},
        {{"due\r\nrighe", "a\nb"}, "\"due\r\nrighe\",\"a\nb\""},
        {{"Capacità Più", "Zeta Ω"}, "Capacità Più,Zeta Ω"},
        {{"\"", ","}, "\"\"\"\",\",\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(csvRecord(c.fields), QString::fromUtf8(c.written));
        // The record is followed by CRLF, so the parse must treat the line end as closing the
        // single record rather than starting an empty second one.
        EXPECT_EQ(parseCsv(csvRecord(c.fields) + "\r\n"), QList<QStringList>{c.fields});
    }
    // Unquoted, a leading byte-order mark would be read as the file's own.
    const QStringList marks{QString(2, QChar(0xFEFF))};
    // The field holds two U+FEFF characters; quoting keeps the first from being taken for the mark
    // at the start of the file, so both come back.
    EXPECT_EQ(csvRecord(marks), u'"' + marks.first() + u'"');
    EXPECT_EQ(parseCsv(csvRecord(marks)), QList<QStringList>{marks});
    // Several records, LF line ends, a byte-order mark, a last record without a line end.
    EXPECT_EQ(parseCsv(QString(QChar(0xFEFF)) + "a,b\n\"c\nd\",\n,e"),
              (QList<QStringList>{{"a", "b"}, {"c\nd", ""}, {"", "e"}}));
    // Each of these must be refused: an unclosed quote, a quote inside a bare field, and text
    // after a closing quote.
    for (const char *broken : {"\"open", "a\"b", "\"a\"b"})
        EXPECT_NE(failureOf([&] { parseCsv(broken); }), "<no failure>") << broken;
}

TEST(CsvExport, EveryRowInIdOrderIsReadBackEqualToTheTable)
{
    TempDrive drive;
    // IDs are inserted as 7 then 3, with NULLs in D and Min, so the expected file at 456 shows the
    // ID order and NULL written as an empty field.
    drive.exec("INSERT INTO Gears (ID, D, M, T, QTY, Min) VALUES (7, 19, '48', 'P', 2, 4), "
               "(3, NULL, '0.4', 'C', 12, NULL)");
    const QStringList hostile = testkit::hostileTexts();
    for (const QString &text : hostile) {
        Connection connection = openSuiteDatabase(drive.path());
        // Each hostile text is stored as is, after a comma, before a CRLF and between quotes, so
        // every quoting rule is hit by the Lipo export.
        const QVariantList values{text, QString("4,5"), QString(text + "\r\nfine"),
                                  QString("\"" + text + "\"")};
        connection.executeForEach("INSERT INTO Lipo (M, A, GR, F) VALUES (?1, ?2, ?3, ?4)",
                                  {values});
    }
    const QString gearsFile = drive.path() + "/ingranaggi.csv";
    const QString packsFile = drive.path() + "/pacchi.csv";
    // exportCsv returns the number of rows written, excluding the header.
    EXPECT_EQ(exportCsv(drive.path(), "Gears", gearsFile), 2);
    EXPECT_EQ(exportCsv(drive.path(), "Lipo", packsFile), hostile.size());

    const QByteArray gears = fileContents(gearsFile);
    // A UTF-8 byte-order mark, CRLF line ends, row 3 before row 7, and its NULLs as empty fields.
    EXPECT_EQ(gears, "\xEF\xBB\xBFID,D,M,T,QTY,Min\r\n3,,0.4,C,12,\r\n7,19,48,P,2,4\r\n");
    const QList<QStringList> packs = parseCsv(QString::fromUtf8(fileContents(packsFile)));
    ASSERT_FALSE(packs.isEmpty());
    // The header lists every Lipo column, including those the inserts left NULL.
    EXPECT_EQ(packs.first(), (QStringList{"ID", "M", "A", "C", "GR", "H", "D", "Data", "mH",
                                          "NS", "TS", "P", "F"}));
    // The parsed rows after the header must equal the table read back as texts, so every hostile
    // text survives the round trip.
    EXPECT_EQ(packs.mid(1), tableAsTexts(drive, "Lipo"));
}

TEST(Backup, ACopyMadeWhileAnotherProgramWritesIsWholeAndRestoresAtomically)
{
    TempDrive drive;
    drive.exec("INSERT INTO Lipo (M, A, F) VALUES ('Orion', '5000', 'grafico')");
    // Another program saves packs as fast as it can, and says each one once it is saved.
    QProcess writer;
    // The writer program is started with the drive path and "w"; it prints "saved" after each pack
    // it stores.
    testkit::startProgram(writer, QStringLiteral(TKX_KILL_WRITER), {drive.path(), "w"});
    QByteArray said;
    ASSERT_TRUE(testkit::waitFor([&] {
        said += writer.readAllStandardOutput();
        // Waiting for 50 saves means the backup starts while the writer is busy, with at least 50
        // of its rows already committed.
        return said.count("saved") >= 50;
    }));
    const QString copy = drive.path() + "/copia.sqlite";
    backupDatabase(drive.path(), copy);
    // The writer is stopped only after the copy is made, so the database goes on growing past what
    // the copy holds.
    writer.kill();
    testkit::finishProgram(writer);

    // The copy is a database of its own, consistent, with a prefix of the writer's rows.
    Connection copied;
    copied.openPathReadOnly(copy);
    Recordset check;
    check.open("PRAGMA integrity_check", copied);
    EXPECT_EQ(check.text(check.columnName(0)), "ok");
    check.open("SELECT COUNT(*) AS N, MAX(ID) AS Last FROM Lipo", copied);
    const qint64 rows = check.value("N").toLongLong();
    // One row inserted at 467 plus at least 50 saved before the backup: 51 at least.
    EXPECT_GE(rows, 51);
    // MAX(ID) equal to the count means rows 1 to N with none missing, a prefix of the inserts
    // rather than a torn mix.
    EXPECT_EQ(check.value("Last").toLongLong(), rows);
    check.close();
    copied.close();
    // No -wal file is left beside the copy: the backup is one file on its own.
    EXPECT_FALSE(QFile::exists(copy + "-wal"));

    // Restored, the copy replaces the database; the replaced file is kept beside it.
    const QString database = drive.databasePath();
    // Counted before the restore, so the replaced file can be checked to still hold everything the
    // writer saved.
    const qint64 written = drive.rows("SELECT COUNT(*) FROM Lipo").value(0).value(0).toLongLong();
    const QString kept = restoreDatabaseFile(copy, database).kept;
    EXPECT_TRUE(QFileInfo(kept).fileName().startsWith("DB-sostituito-")) << kept.toStdString();
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(database).absolutePath());
    // After the restore the database holds the copy's rows, not the larger count written before.
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Lipo").value(0).value(0).toLongLong(), rows);
    EXPECT_EQ(drive.rows("SELECT F FROM Lipo WHERE ID = 1"), (QList<QStringList>{{"grafico"}}));
    Connection old;
    old.openPathReadOnly(kept);
    check.open("SELECT COUNT(*) AS N FROM Lipo", old);
    EXPECT_EQ(check.value("N").toLongLong(), written);
}

TEST(Restore, RefusesWhatIsNotTheSuitesDatabaseAndAFileInUseChangingNothing)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    const QString database = drive.databasePath();
    const auto writeFile = [&](const QString &name, const QByteArray &bytes) {
        QFile file(drive.path() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const auto databaseWith = [&](const QString &name, const QStringList &statements) {
        return testkit::databaseFileWith(drive.path() + u'/' + name, statements);
    };
    // A valid empty database with 100 bytes overwritten past its first 4096 bytes, so its header
    // still reads as a database while its contents are damaged.
    QByteArray damaged = fileContents(databaseWith("damaged.sqlite", {}));
    damaged.replace(4096, 100, QByteArray(100, 'x'));

    struct Case {
        const char *what;
        QString file;
        const char *reason;
    };
    // Reasons are matched with contains, since each failure text carries more, such as the file's
    // path.
    const Case cases[] = {
        {"missing", drive.path() + "/nessuno.sqlite", "file non trovato"},
        {"not a database", writeFile("testo.sqlite", "ID,D\n1,22\n"),
         "il file non è un database"},
        {"damaged", writeFile("damaged.sqlite", damaged), "il file è danneggiato"},
        {"no Lipo table", databaseWith("nolipo.sqlite", {"DROP TABLE Lipo"}),
         "manca la tabella Lipo"},
    };
    const QByteArray before = fileContents(database);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString failure = failureOf([&] { restoreDatabaseFile(c.file, database); });
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
        // Each refusal must leave the database byte for byte as it was.
        EXPECT_EQ(fileContents(database), before);
    }

    // A program that has the database open, even idle, holds it.
    const QString good = databaseWith("good.sqlite", {});
    // The window keeps the database held even after its connection is closed, so the restore must
    // be refused as in use.
    WindowDatabase window(drive.path());
    window.openNew();
    window.connection.close();
    const QString failure = failureOf([&] { restoreDatabaseFile(good, database); });
    EXPECT_TRUE(failure.startsWith("il database è in uso")) << failure.toStdString();
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"1"}}));
    // No replaced file was kept, because nothing was replaced.
    EXPECT_EQ(QDir(drive.path() + "/TKX").entryList({"DB-sostituito-*"}), QStringList());
}

// Export and backup never write over the database or a file of its own, whatever the path's
// spelling, and a target that cannot be written is refused in the user's words.
TEST(DataFiles, TargetsThatAreTheDatabasesOwnFilesAreRefused)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    const QString database = drive.databasePath();
    const QString tkx = drive.path() + "/TKX/";
    // The database, its -wal, -shm and -journal companions, a spelling through "..", and replaced
    // files kept by a restore along with their companions.
    QStringList own{database, database + "-wal", database + "-shm", database + "-journal",
                    tkx + "../TKX/DB.sqlite", tkx + "DB-sostituito-2026-01-01-120000.sqlite",
                    tkx + "DB-sostituito-2026-01-01-120000-2.sqlite-wal"};
#ifndef Q_OS_WIN
    // Outside Windows, the same file is also reached through a symbolic link to the folder and
    // through a spelling in other letter case.
    QFile::link(tkx, drive.path() + "/scorciatoia");
    own << drive.path() + "/scorciatoia/DB.sqlite" << drive.path() + "/tkx/db.SQLITE";
#endif
    const QByteArray before = fileContents(database);
    for (const QString &target : own) {
        SCOPED_TRACE(target.toStdString());
        // The message must end with the target's absolute path in native separators, as the user
        // gave it.
        const QString shown = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
        for (const QString &failure :
             {failureOf([&] { exportCsv(drive.path(), "Gears", target); }),
              failureOf([&] { backupDatabase(drive.path(), target); })}) {
            EXPECT_TRUE(failure.startsWith("il file è ")) << failure.toStdString();
            EXPECT_TRUE(failure.endsWith(": scegliere un altro file: " + shown))
                << failure.toStdString();
        }
    }
    EXPECT_EQ(fileContents(database), before);
    EXPECT_EQ(drive.rows("SELECT D FROM Gears"), (QList<QStringList>{{"19"}}));

    // A target in a folder that does not exist gets its own message, the same for export and
    // backup.
    const QString missing = drive.path() + "/manca/copia.sqlite";
    const QString expected = "la cartella non esiste: " + QDir::toNativeSeparators(missing);
    EXPECT_EQ(failureOf([&] { exportCsv(drive.path(), "Gears", missing); }), expected);
    EXPECT_EQ(failureOf([&] { backupDatabase(drive.path(), missing); }), expected);
}

// An export that the disk cannot hold fails with the reason and leaves the earlier file as it
// was (reproduced on a 200 KB file system with 150 KB taken).
TEST(CsvExport, AFullDiskFailsTheExportAndKeepsTheEarlierFile)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a small file system is mounted with Linux's mount";
#endif
    // A 200 KB file system is mounted for the test.
    const testkit::SmallDisk mountPoint("200k");
    if (!mountPoint.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    const QString csv = mountPoint.path() + "/ingranaggi.csv";
    ASSERT_EQ(exportCsv(drive.path(), "Gears", csv), 1);
    const QByteArray earlier = fileContents(csv);
    QFile filler(mountPoint.path() + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // The 150 KB filler leaves too little room for the larger export that follows.
    filler.write(QByteArray(150 * 1024, 'x'));
    filler.close();
    // 10000 more rows make the new CSV bigger than the space left.
    drive.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
               "INSERT INTO Gears (D, M, T, QTY) SELECT i, '48', 'P', i FROM n");

    EXPECT_EQ(failureOf([&] { exportCsv(drive.path(), "Gears", csv); }),
              "spazio su disco esaurito: " + QDir::toNativeSeparators(csv));
    EXPECT_EQ(fileContents(csv), earlier);
    // Only the filler and the earlier export remain in the folder: the failed export leaves no
    // partial file behind.
    EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files),
              (QStringList{"filler", "ingranaggi.csv"}));
}

// A restore onto a full disk names the database whose disk is full, never the copy that it
// reads; the database and the copy stay as they were.
TEST(Restore, AFullDiskNamesTheDatabaseNotTheCopy)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a small file system is mounted with Linux's mount";
#endif
    SKIP_ON_SERVER();
    const testkit::SmallDisk mountPoint("200k");
    if (!mountPoint.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    TempDrive drive;
    // More than the engine keeps in memory: the disk fills while the rows are copied, before
    // the commit.
    drive.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
               " INSERT INTO Gears (D, M, T, QTY) SELECT i, '48', 'P', i FROM n");
    const QString copy = drive.path() + "/copia.sqlite";
    // The copy is written on the temporary drive, whose disk has room.
    backupDatabase(drive.path(), copy);
    const QByteArray before = fileContents(copy);
    const QString database = mountPoint.path() + "/DB.sqlite";
    {
        Connection small;
        small.openPath(database);
        small.execute("INSERT INTO Gears (D, M, T, QTY) VALUES (19, '48', 'P', 1)");
    }

    // The full disk is the one holding the database, so the message must name the database and not
    // the copy.
    EXPECT_EQ(failureOf([&] { restoreDatabaseFile(copy, database); }),
              "spazio su disco esaurito: " + QDir::toNativeSeparators(database));
    EXPECT_EQ(fileContents(copy), before);
    Connection small;
    small.openPath(database);
    Recordset gears;
    gears.open("SELECT D FROM Gears", small);
    EXPECT_EQ(gears.text("D"), "19");
}

// The packs' history with the export's rules: the table's columns and the pack's P and M, in
// pack and date order; a backup and its restore carry it.
TEST(CsvExport, ThePacksHistoryInPackAndDateOrder)
{
    TempDrive drive;
    drive.exec("INSERT INTO Lipo (ID, M, P) VALUES (1, 'Orion', '7'), (2, 'Zeta \"Ω\"', '3')");
    // Pack 2's row is inserted first, and pack 1's later date before its earlier one. The export
    // sorts by pack and then by date, so the rows come out with IDs 3, 2, 1.
    drive.exec("INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm, Celle, Note) VALUES "
               "(2, '2025-03-01', 'Scarica', 4600, 3.25, '1,1 1,2', 'a, b'), "
               "(1, '2025-04-01', 'Misura', NULL, 2.5, NULL, NULL), "
               "(1, '2025-03-01', 'Scarica', 4800, 2.4, NULL, NULL)");
    const QString file = drive.path() + "/storico.csv";
    EXPECT_EQ(exportPackHistory(drive.path(), file), 3);
    // Each row ends with the pack's P and M. NULLs become empty fields, and the cells, note and
    // name with commas or quotes are quoted.
    EXPECT_EQ(fileContents(file),
              "\xEF\xBB\xBFID,Lipo,Data,Tipo,mAh,mOhm,Celle,Tempo,Note,P,M\r\n"
              "3,1,2025-03-01,Scarica,4800,2.4,,,,7,Orion\r\n"
              "2,1,2025-04-01,Misura,,2.5,,,,7,Orion\r\n"
              "1,2,2025-03-01,Scarica,4600,3.25,\"1,1 1,2\",,\"a, b\",3,\"Zeta \"\"Ω\"\"\"\r\n");

    const QString copy = drive.path() + "/copia.sqlite";
    backupDatabase(drive.path(), copy);
    // Emptied after the backup, so the restore has to bring the three history rows back.
    drive.exec("DELETE FROM LipoLog");
    restoreDatabaseFile(copy, drive.databasePath());
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM LipoLog"), (QList<QStringList>{{"3"}}));
}

// A file of an older layout on media that cannot be written keeps that layout: the exports
// give what its tables hold, a history never kept as a header alone.
TEST(CsvExport, AnOlderLayoutOnReadOnlyMediaExportsWhatItHolds)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows keeps a folder from being written only by its access rights, "
                    "which Wine does not enforce";
#endif
    TempDrive drive;
    const QString folder = drive.path() + "/TKX";
    QDir(drive.path()).mkpath("TKX");
    {
        // The file is built directly through sqlite3 with an older layout: Gears without QTY or
        // Min, Lipo with only M and A, and no LipoLog table.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(drive.databasePath()).constData(), &db),
                  SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE Gears (ID INTEGER PRIMARY KEY AUTOINCREMENT, D INTEGER, M TEXT, "
                     "T TEXT); INSERT INTO Gears (D, M, T) VALUES (19, '48', 'P');"
                     "CREATE TABLE Lipo (ID INTEGER PRIMARY KEY AUTOINCREMENT, M TEXT, A TEXT);"
                     "INSERT INTO Lipo (M, A) VALUES ('Orion', '5000');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // chattr makes the database and its folder immutable. The call runs for both paths before &&
    // done is checked, so each one is tried; if either fails, both are undone and the test is
    // skipped.
    const auto setImmutable = [&](bool immutable) {
        bool done = true;
        for (const QString &path : {drive.databasePath(), folder})
            done = QProcess::execute("chattr", {immutable ? "+i" : "-i", path}) == 0 && done;
        return done;
    };
    if (!setImmutable(true)) {
        setImmutable(false);
        GTEST_SKIP() << "the file system does not allow an immutable file here";
    }
    const QString out = drive.path() + "/out.csv";
    QList<QByteArray> exported;
    QList<qint64> counts;
    // Each task's count starts at -1, so a task that throws shows as -1 in counts.
    for (const auto &task : std::array<std::function<qint64()>, 3>{
             [&] { return exportCsv(drive.path(), "Gears", out); },
             [&] { return exportCsv(drive.path(), "Lipo", out); },
             [&] { return exportPackHistory(drive.path(), out); }}) {
        counts << -1;
        const QString failure = failureOf([&] { counts.last() = task(); });
        // No export may fail on a file it cannot write to, so none of them may need to change the
        // file's layout.
        EXPECT_EQ(failure, "<no failure>");
        exported << fileContents(out);
    }
    setImmutable(false);

    // The history export writes 0 rows, just the header, since the file has no LipoLog table.
    EXPECT_EQ(counts, (QList<qint64>{1, 1, 0}));
    EXPECT_EQ(exported, (QList<QByteArray>{
                            "\xEF\xBB\xBFID,D,M,T\r\n1,19,48,P\r\n",
                            "\xEF\xBB\xBFID,M,A\r\n1,Orion,5000\r\n",
                            "\xEF\xBB\xBFID,Lipo,Data,Tipo,mAh,mOhm,Celle,Tempo,Note,P,M\r\n"}));
}
