/*
 * Tests of the suite's database store, each on a fresh TempDrive: the first open of the file, the
 * upgrade of an older layout, how statements are sent, Recordset reading, failures worded for the
 * user, waiting on another program's lock, decoding of stored text, and quote doubling. Most tests
 * fill the file past the store, through drive.exec or a raw sqlite3 handle. They then act through
 * a Connection that openOn() opens, and check the file again through drive.rows. failureOf turns a
 * throwing call into its message and gives "<no failure>" when nothing is thrown.
 */
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/statement.h"
#include "platform/testkit/tempdrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

using namespace platform;
using platform::testkit::RecordedStatements;
using platform::testkit::failureOf;
using platform::testkit::TempDrive;

namespace {

// busyTimeoutMs is how long a write waits for another program's lock before failing; the locking
// test passes 50 to fail fast.
Connection openOn(const TempDrive &drive, int busyTimeoutMs = Connection::defaultBusyTimeoutMs)
{
    Connection connection = openSuiteDatabase(drive.path(), busyTimeoutMs);
    return connection;
}

} // namespace

TEST(DatabaseFile, FirstOpenCreatesFolderFileAndTables)
{
    TempDrive drive;
    // The connection is dropped at once: the open alone must leave the folder, the file and the
    // tables behind.
    openOn(drive);
    EXPECT_EQ(drive.databasePath(), drive.path() + "/TKX/DB.sqlite");
    EXPECT_TRUE(QFileInfo::exists(drive.databasePath()));
    EXPECT_EQ(drive.rows("SELECT name FROM sqlite_master WHERE name IN ('Gears', 'Lipo') "
                         "ORDER BY name"),
              (QList<QStringList>{{"Gears"}, {"Lipo"}}));
}

TEST(DatabaseFile, FolderAndFileAreMatchedWithoutRegardToCase)
{
    TempDrive drive;
    // The folder is made in lower case before the program ever opens it.
    ASSERT_TRUE(QDir(drive.path()).mkpath("tkx"));
    {
        // A file made by hand in lower case is the program's file, as on Windows.
        sqlite3 *db = nullptr;
        const QByteArray path = QFile::encodeName(drive.path() + "/tkx/db.sqlite");
        ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        // The table is made by hand with one row, ID 5, so the read below can only find that row
        // if this file is the one opened.
        sqlite3_exec(db, "CREATE TABLE Gears (ID INTEGER PRIMARY KEY, D INTEGER, M TEXT, "
                         "T TEXT, QTY INTEGER); INSERT INTO Gears VALUES (5, 20, '48', 'P', 2)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // fileNameCase makes the comparison work both where the file system ignores case and where it
    // does not.
    EXPECT_EQ(drive.databasePath().compare(drive.path() + "/tkx/db.sqlite",
                                           testkit::fileNameCase),
              0);
    EXPECT_EQ(drive.rows("SELECT ID, M FROM Gears"), (QList<QStringList>{{"5", "48"}}));
    // No second "TKX" folder is made beside the lower-case one.
    EXPECT_EQ(QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"tkx"});
    EXPECT_EQ(QDir(drive.path() + "/tkx").entryList({"*.sqlite"}), QStringList{"db.sqlite"});
}

// A file of the first layout (Gears and Lipo alone, rows in them) gets the packs' history on
// its first open; deleting a pack by the old statement deletes its history in the same step.
TEST(DatabaseFile, AnOlderFileGetsThePacksHistory)
{
    TempDrive drive;
    ASSERT_TRUE(QDir(drive.path()).mkpath("TKX"));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(drive.databasePath()).constData(), &db),
                  SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE Gears (ID INTEGER PRIMARY KEY, D INTEGER, M TEXT, "
                         "T TEXT, QTY INTEGER); CREATE TABLE Lipo (ID INTEGER PRIMARY KEY, "
                         "M TEXT, A TEXT); INSERT INTO Lipo (ID, M) VALUES (1, 'Orion'), "
                         "(2, 'Zeta')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // This open finds Gears and Lipo with rows in them and adds LipoLog and LipoLogInizio.
    Connection connection = openOn(drive);
    EXPECT_EQ(drive.rows("SELECT name, type FROM pragma_table_info('LipoLog')"),
              (QList<QStringList>{{"ID", "INTEGER"}, {"Lipo", "INTEGER"}, {"Data", "TEXT"},
                                  {"Tipo", "TEXT"}, {"mAh", "INTEGER"}, {"mOhm", "REAL"},
                                  {"Celle", "TEXT"}, {"Tempo", "TEXT"}, {"Note", "TEXT"}}));
    // One history row for pack 1 and one for pack 2, so that the delete below shows which history
    // goes.
    connection.execute("INSERT INTO LipoLog (Lipo, Data, Tipo, mOhm) VALUES "
                       "(1, '2025-03-01', 'Scarica', 3.1), (2, '2025-03-02', 'Misura', 2.5)");
    connection.execute("INSERT INTO LipoLogInizio (Lipo, Scariche) VALUES (1, 12)");
    // The Access form, with pack 1's ID: afterwards only pack 2's history row (mOhm 2.5) remains
    // and LipoLogInizio is empty.
    connection.execute("DELETE * FROM Lipo WHERE id = 1");
    EXPECT_EQ(drive.rows("SELECT Lipo, mOhm FROM LipoLog"), (QList<QStringList>{{"2", "2.5"}}));
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM LipoLogInizio"), (QList<QStringList>{{"0"}}));
}

TEST(Statements, ReachTheObserverExactlyAsSent)
{
    TempDrive drive;
    Connection connection = openOn(drive);
    // Records every statement sent from here on.
    RecordedStatements statements;
    connection.execute("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '0.4', 'C', '3')");
    Recordset recordset;
    recordset.open("SELECT * FROM Gears where M= '0.4' AND T='C' order by d", connection);
    connection.execute("DELETE * FROM Gears WHERE id = 1");
    // The expected texts keep the DELETE * and the quoted values, because the observer sees each
    // statement before it is rewritten.
    EXPECT_EQ(statements.texts(),
              (QStringList{"INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '0.4', 'C', '3')",
                           "SELECT * FROM Gears where M= '0.4' AND T='C' order by d",
                           "DELETE * FROM Gears WHERE id = 1"}));
}

TEST(Statements, AccessDeleteStarDeletesLikeDeleteFrom)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (10, '48', 'P', 1)");
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (11, '48', 'P', 1)");
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (12, '48', 'P', 1)");
    Connection connection = openOn(drive);
    connection.execute("DELETE * FROM Gears WHERE id = 1");
    // Lower case, extra blanks and no blank between * and from still match the rewrite, so "
    // delete   *from" becomes "  delete from".
    connection.execute("  delete   *from Gears WHERE id = 3");
    // Rows 1 and 3 are deleted by the two forms; only row 2 remains.
    EXPECT_EQ(drive.rows("SELECT ID FROM Gears"), (QList<QStringList>{{"2"}}));
}

TEST(Statements, OnlyOneStatementRunsPerCall)
{
    TempDrive drive;
    drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES (10, '48', 'P', 1)");
    Connection connection = openOn(drive);

    struct Case {
        const char *sql;
        bool accepted;
    };
    // After the first semicolon, only blanks, semicolons and a comment are accepted. A second
    // statement, or words that do not parse, make the whole call fail.
    const Case cases[] = {
        {"UPDATE Gears SET QTY = 2 WHERE id = 1; DROP TABLE Gears", false},
        {"UPDATE Gears SET QTY = 3 WHERE id = 1; UPDATE Gears SET QTY = 9", false},
        {"UPDATE Gears SET QTY = 4 WHERE id = 1; garbage", false},
        {"UPDATE Gears SET QTY = 5 WHERE id = 1;", true},
        {"UPDATE Gears SET QTY = 6 WHERE id = 1 ;  -- a closing remark\n", true},
    };
    QString expectedQty = "1";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString failure = failureOf([&] { connection.execute(c.sql); });
        if (c.accepted) {
            EXPECT_EQ(failure, "<no failure>");
            // An accepted case sets the quantity to the digit after "QTY = ": "5", then "6".
            expectedQty = QString(c.sql).section("QTY = ", 1).left(1);
        } else {
            EXPECT_TRUE(failure.startsWith("si può mandare una sola istruzione"))
                << failure.toStdString();
        }
        // A refused call runs nothing, not even its first statement.
        EXPECT_EQ(drive.rows("SELECT QTY FROM Gears"), (QList<QStringList>{{expectedQty}}));
    }
    Recordset recordset;
    // Opening a Recordset is held to the same one-statement rule as execute().
    EXPECT_TRUE(failureOf([&] { recordset.open("SELECT 1; SELECT 2", connection); })
                    .startsWith("si può mandare una sola istruzione"));
    // The NUL is refused before any preparing, so the failure names it rather than the second
    // statement behind it.
    EXPECT_TRUE(failureOf([&] { connection.execute(QString("SELECT 1") + QChar(0) + "; x"); })
                    .contains("NUL"));
}

TEST(Recordset, WalksRowsInOrderAndStopsAtEof)
{
    TempDrive drive;
    // D is inserted as quoted texts, in an order that is neither numeric nor textual.
    for (const char *d : {"22", "9", "110"})
        drive.exec(QString("INSERT INTO Gears (D, M, T, QTY) VALUES ('%1', '48', 'C', '1')")
                       .arg(d));
    Connection connection = openOn(drive);
    Recordset recordset;
    recordset.open("SELECT ID, D FROM Gears ORDER BY D ASC", connection);
    QStringList teeth;
    for (; !recordset.eof(); recordset.moveNext())
        teeth << recordset.text("D");
    // D is a whole-number column, so tooth counts sort as numbers.
    EXPECT_EQ(teeth, (QStringList{"9", "22", "110"}));
    // Once past the last row, reading a field fails instead of giving a stale value.
    EXPECT_TRUE(failureOf([&] { recordset.text("D"); }).contains("non c'è una riga corrente"));

    // A query that finds no rows is at eof at once, before any moveNext().
    recordset.open("SELECT * FROM Gears WHERE id = 99", connection);
    EXPECT_TRUE(recordset.eof());
}

TEST(Recordset, FieldsAreFoundInAnyCaseAndNullDiffersFromEmpty)
{
    TempDrive drive;
    // A is an empty text and P is NULL, so the two cases can be told apart below.
    drive.exec("INSERT INTO Lipo (M, A, P) VALUES ('Zeta', '', NULL)");
    Connection connection = openOn(drive);
    Recordset recordset;
    recordset.open("SELECT * FROM Lipo", connection);
    EXPECT_EQ(recordset.text("m"), "Zeta");
    EXPECT_EQ(recordset.text("Id"), "1");
    // The ID comes back as a 64-bit integer, not as text.
    EXPECT_EQ(recordset.value("ID").typeId(), QMetaType::LongLong);

    EXPECT_FALSE(recordset.isNull("a"));
    EXPECT_EQ(recordset.value("A"), QVariant(QString()));
    EXPECT_TRUE(recordset.isNull("p"));
    // NULL is an invalid QVariant, yet its text is empty, the same as for A.
    EXPECT_FALSE(recordset.value("P").isValid());
    EXPECT_EQ(recordset.text("P"), "");

    // A field that is not in the result is refused, and the message names it.
    EXPECT_TRUE(failureOf([&] { recordset.text("Nope"); }).contains("Nope"));
}

// The engine's failures reach the user in Italian, with the file where the file is at fault.
TEST(Failures, SayTheEnginesErrorsInTheUsersWords)
{
    TempDrive drive;
    Connection connection = openOn(drive);
    Recordset recordset;
    struct Case {
        const char *sql;
        const char *failure;
    };
    // Row 1 exists, so inserting ID 1 again gives the duplicate-value case.
    connection.execute("INSERT INTO Gears (ID, D) VALUES (1, 19)");
    const Case cases[] = {
        {"SELEC * FROM Gears", "errore del database (near \"SELEC\": syntax error)"},
        {"SELECT * FROM Missing", "la tabella Missing non c'è"},
        {"SELECT Assente FROM Gears", "la colonna Assente non c'è"},
        {"INSERT INTO Gears (ID, D) VALUES (1, 20)", "valore già presente in Gears.ID"},
        {"INSERT INTO Gears (ID, D) VALUES ('x', 20)",
         "tipo di dato non valido (un ID deve essere un numero intero)"},
    };
    // Each failure must read the same whether the statement runs through execute() or through a
    // Recordset.
    for (const Case &c : cases) {
        EXPECT_EQ(failureOf([&] { connection.execute(c.sql); }), QString::fromUtf8(c.failure));
        EXPECT_EQ(failureOf([&] { recordset.open(c.sql, connection); }),
                  QString::fromUtf8(c.failure));
    }
    connection.close();
    // With the connection closed, the statement is refused before anything is prepared.
    EXPECT_EQ(failureOf([&] { connection.execute("DELETE FROM Gears"); }),
              "la connessione al database è chiusa");

    TempDrive notADatabase;
    ASSERT_TRUE(QDir(notADatabase.path()).mkpath("TKX"));
    QFile file(notADatabase.path() + "/TKX/DB.sqlite");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that exists but is not an SQLite database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_EQ(failureOf([&] { openOn(notADatabase); }),
              "il file non è un database: " + notADatabase.nativeDatabasePath());

    TempDrive unreadable;
    // A folder stands where the file should be, so the file exists by name but cannot be opened.
    ASSERT_TRUE(QDir(unreadable.path()).mkpath("TKX/DB.sqlite"));
    EXPECT_EQ(failureOf([&] { openOn(unreadable); }),
              "impossibile aprire il file: " + unreadable.nativeDatabasePath());
}

TEST(Locking, AWriterWaitsForAnotherProgramsLock)
{
    TempDrive drive;
    openOn(drive);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(drive.databasePath()).constData(), &other),
              SQLITE_OK);
    // The other handle takes the write lock and keeps it until its COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // A 50 ms wait runs out while the lock is still held, so this insert fails as busy.
    Connection impatient = openOn(drive, 50);
    EXPECT_EQ(failureOf([&] { impatient.execute("INSERT INTO Gears (D) VALUES (1)"); }),
              "il database è occupato da un altro programma: " + drive.nativeDatabasePath());

    // The lock is released after 300 ms, while the patient connection's insert is still waiting.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    Connection patient = openOn(drive);
    // This succeeds only if the default wait outlasts the 300 ms.
    EXPECT_EQ(failureOf([&] { patient.execute("INSERT INTO Gears (D) VALUES (2)"); }),
              "<no failure>");
    release.join();
    sqlite3_close(other);
    // Only the patient insert wrote a row; the impatient one left nothing.
    EXPECT_EQ(drive.rows("SELECT D FROM Gears"), (QList<QStringList>{{"2"}}));
}

TEST(StoredText, TextIsReadAsStoredAndOldWindowsTextAsWindows1252)
{
    // What the team's old Windows programs wrote; UTF-8 text stays as it is, also a leading
    // byte-order mark.
    struct Case {
        QByteArray stored;
        QString read;
    };
    // Traced through storedText: 0xE9 alone is not valid UTF-8, so it is read as Windows-1252 and
    // gives é. 0x80 maps through the table to U+20AC and 0x9F to U+0178. The bytes C3 A9 are valid
    // UTF-8 and also give é. A leading EF BB BF is kept as U+FEFF, because the decoder converts an
    // initial byte-order mark instead of dropping it.
    const Case cases[] = {
        {"Or\xe9on", QString::fromUtf8("Oréon")},
        {"\x80 \x93x\x94 \x9f", QString::fromUtf8("€ “x” Ÿ")},
        {"Or\xc3\xa9on", QString::fromUtf8("Oréon")},
        {"plain", "plain"},
        {"\xef\xbb\xbfOrion", QChar(0xFEFF) + QString("Orion")},
        {"\xef\xbb\xbf", QString(QChar(0xFEFF))},
    };
    TempDrive drive;
    Connection connection = openOn(drive);
    // The bytes go in as the old programs wrote them, past the store's own writing.
    sqlite3 *oldProgram = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(suiteDatabasePath(drive.path())).constData(),
                           &oldProgram),
              SQLITE_OK);
    const auto closeOld = qScopeGuard([oldProgram] { sqlite3_close(oldProgram); });
    for (const Case &c : cases) {
        sqlite3_stmt *insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(oldProgram, "INSERT INTO Lipo (M) VALUES (?)", -1,
                                     &insert, nullptr),
                  SQLITE_OK);
        // The raw bytes are bound with no conversion, as an older program would have written them.
        sqlite3_bind_text(insert, 1, c.stored.constData(), int(c.stored.size()),
                          SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        Recordset rows;
        // The newest ID comes first, so the current row is the one just inserted.
        rows.open("SELECT M FROM Lipo ORDER BY ID DESC", connection);
        EXPECT_EQ(rows.text("M"), c.read);
        // value() must decode the text the same way text() does.
        EXPECT_EQ(rows.value("m").toString(), c.read);
    }
}

TEST(ListItems, QuotesAreDoubled)
{
    // Every single quote is doubled; a text without quotes comes back unchanged.
    EXPECT_EQ(doubledQuotes("O'Brien's"), "O''Brien''s");
    EXPECT_EQ(doubledQuotes("'"), "''");
    EXPECT_EQ(doubledQuotes(" plain "), " plain ");
}
