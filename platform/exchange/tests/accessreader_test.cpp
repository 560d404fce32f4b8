#include "platform/exchange/accessfile.h"
#include "platform/exchange/accesslisting.h"
#include "platform/exchange/accessreader.h"
#include "platform/exchange/accesstransfer.h"
#include "platform/text/failure.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/accessfiles.h"
#ifdef TKX_MDB_ORACLE
#include "platform/exchange/tests/mdb_oracle.h"
#endif

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace platform;
using platform::testkit::accessTestBytes;
using platform::testkit::accessTestFile;
using platform::testkit::failureOf;
using platform::testkit::TempDrive;

namespace {

QJsonObject descriptionOf(const QString &file)
{
    QFile json(accessTestFile(QString(file).replace(".mdb", ".json")));
    EXPECT_TRUE(json.open(QIODevice::ReadOnly)) << file.toStdString();
    return QJsonDocument::fromJson(json.readAll()).object();
}

// A table's rows as JSON values, to compare with a description's "expect".
QJsonArray asJson(const access::Table &table)
{
    QJsonArray rows;
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        QJsonArray values;
        for (qsizetype column = 0; column < table.columns.size(); ++column) {
            const QVariant value = table.value(row, column);
            if (value.isNull())
                values << QJsonValue(QJsonValue::Null);
            else if (value.typeId() == QMetaType::LongLong)
                values << value.toLongLong();
            else
                values << value.toString();
        }
        rows << values;
    }
    return rows;
}

// Every table that the reader lists, read whole: the catalog's names in order, and the rows.
std::pair<QStringList, QJsonObject> readAll(const QByteArray &bytes)
{
    const access::Reader reader(bytes);
    QStringList names;
    QJsonObject tables;
    for (const access::TableEntry &entry : reader.tables()) {
        names << entry.name;
        tables.insert(entry.name, asJson(reader.read(entry)));
    }
    return {names, tables};
}

QStringList tableNamesOf(const QJsonObject &description)
{
    QStringList names;
    for (const QJsonValue &table : description.value("tables").toArray())
        names << table.toObject().value("name").toString();
    return names;
}

// The bytes with the header of another version: 2 to 6 are .accdb files (ACE), same layout.
QByteArray withVersion(QByteArray bytes, quint8 version, const char *signature)
{
    bytes.replace(4, 15, signature);
    bytes[0x14] = char(version);
    return bytes;
}

// A Jet 4 test file (written with the fixed creation date 45292) whose header says it was
// created on `days`, its password mask moved with it. The header is masked with a stream
// cipher, so each plain change is the same change of the stored bytes.
QByteArray withCreationDate(QByteArray bytes, double days)
{
    const auto maskOf = [](double date) {
        const qint32 whole = date > -2147483649.0 && date < 2147483648.0
                                 ? qint32(date)
                                 : std::numeric_limits<qint32>::min();
        QByteArray mask(4, '\0');
        qToLittleEndian(whole, mask.data());
        return mask;
    };
    const double was = 45292.0;
    const QByteArray maskWas = maskOf(was);
    const QByteArray maskNow = maskOf(days);
    for (int i = 0; i < 40; ++i)
        bytes[0x42 + i] = char(bytes[0x42 + i] ^ maskWas[i % 4] ^ maskNow[i % 4]);
    quint64 plainWas, plainNow;
    std::memcpy(&plainWas, &was, 8);
    std::memcpy(&plainNow, &days, 8);
    for (int i = 0; i < 8; ++i)
        bytes[0x72 + i] = char(bytes[0x72 + i] ^ quint8((plainWas ^ plainNow) >> (8 * i)));
    return bytes;
}

} // namespace

// The rows of every test file equal what its description says a correct reader returns:
// deleted rows and stale copies skipped, moved rows at their slot, memos inline, in one
// long-value page and chained, compressed and plain text, empty texts apart from no value.
TEST(AccessReader, ReadsEachTestFileAsItsDescriptionExpects)
{
    for (const char *file : {"team-jet3.mdb", "hard-cases.mdb", "hard-cases-jet3.mdb",
                             "encoded.mdb", "fixed-columns.mdb"}) {
        SCOPED_TRACE(file);
        const QJsonObject description = descriptionOf(file);
        const QJsonObject expect = description.value("expect").toObject();
        const QJsonObject expected = expect.contains("behind")
                                         ? expect.value("behind").toObject()
                                         : expect.value("tables").toObject();
        const auto [names, tables] = readAll(accessTestBytes(file));
        EXPECT_EQ(names, tableNamesOf(description));
        for (const QString &name : expected.keys()) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(tables.value(name).toArray(), expected.value(name).toArray());
        }
    }
    // A creation date past any whole number of days, as a damaged header holds, still
    // unmasks the password as the writing processor did: no password is no password.
    for (const double days : {1.5e279, -1.0e12, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(days);
        EXPECT_EQ(readAll(withCreationDate(accessTestBytes("team.mdb"), days)),
                  readAll(accessTestBytes("team.mdb")));
        EXPECT_EQ(failureOf([&] {
                      readAll(withCreationDate(accessTestBytes("password.mdb"), days));
                  }),
                  "il database è protetto da una password: toglierla in Access e riprovare");
    }
    // An .accdb file has the layout of Jet 4.
    EXPECT_EQ(readAll(withVersion(accessTestBytes("hard-cases.mdb"), 3, "Standard ACE DB")),
              readAll(accessTestBytes("hard-cases.mdb")));
}

TEST(AccessReader, RefusesWhatItCannotReadAndSaysWhy)
{
    const QByteArray team = accessTestBytes("team.mdb");
    QByteArray encodedAce = withVersion(accessTestBytes("encoded.mdb"), 2, "Standard ACE DB");
    // The catalog's entry of the tables' container, renamed.
    QByteArray noContainer = team;
    noContainer.replace(noContainer.indexOf("Tables"), 6, "Tablez");
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"password", accessTestBytes("password.mdb"),
         "il database è protetto da una password: toglierla in Access e riprovare"},
        {"password, Jet 3", accessTestBytes("password-jet3.mdb"),
         "il database è protetto da una password: toglierla in Access e riprovare"},
        {"unknown version", accessTestBytes("bad-version.mdb"),
         "versione del formato sconosciuta (7)"},
        {"encrypted .accdb", encodedAce,
         "il file è cifrato: toglierne la cifratura in Access e riprovare"},
        {"text", QByteArray("ID,D,M\r\n1,22,48\r\n").repeated(500), "non è un file Access"},
        {"empty", QByteArray(), "non è un file Access"},
        {"one page", team.left(4096), "il file è troppo corto per un file Access"},
        {"cut", team.left(team.size() - 100),
         "il file è troncato (36764 byte, non un numero intero di pagine da 4096)"},
        {"catalog overwritten", team.left(8192) + QByteArray(4096, 'x') + team.mid(12288),
         "il file è danneggiato (l'elenco delle tabelle non si legge)"},
        {"cut at a page, past the catalog's pages", accessTestBytes("large.mdb").left(60 * 4096),
         "il file è danneggiato o troncato a una pagina intera (la pagina 139 è oltre la fine "
         "del file, che ne ha 60)"},
        {"no container of the tables", noContainer,
         "il file è danneggiato (l'elenco delle tabelle non ha il contenitore Tables)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf([&] { readAll(c.bytes); }), QString::fromUtf8(c.reason));
    }
}

// Damaged copies of every test file, bytes changed at random and cut anywhere, end in rows or
// in a refusal: never a crash, a hang or an allocation past the file's size (the sanitizer
// build runs this too).
TEST(AccessReader, DamagedCopiesGiveRowsOrARefusal)
{
    std::mt19937 random(20261213);
    int refused = 0;
    int read = 0;
    for (const char *file : {"team.mdb", "team-jet3.mdb", "hard-cases.mdb",
                             "hard-cases-jet3.mdb", "other-shapes.mdb", "encoded.mdb"}) {
        const QByteArray original = accessTestBytes(file);
        for (int copy = 0; copy < 150; ++copy) {
            QByteArray bytes = original;
            if (copy % 10 == 9) {
                bytes.truncate(qsizetype(random() % quint32(bytes.size())) / 2048 * 2048);
            } else {
                // A few bytes anywhere, or many in one page.
                const int changes = copy % 2 ? 8 : 200;
                const qsizetype page = qsizetype(random() % quint32(bytes.size() / 2048)) * 2048;
                for (int i = 0; i < changes; ++i) {
                    const qsizetype at = copy % 2 ? qsizetype(random() % quint32(bytes.size()))
                                                  : page + qsizetype(random() % 2048);
                    bytes[at] = char(random());
                }
            }
            const QString failure = failureOf([&] { readAll(bytes); });
            (failure == "<no failure>" ? read : refused) += 1;
            EXPECT_FALSE(failure.isEmpty());
        }
    }
    // Both ends are reached: some damage leaves the tables readable, some is refused.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

// Every type of column: numbers, currency, single and double, dates, yes/no, text and memo
// are read; an OLE column is left out and named; a linked table is listed with its file and
// refused when asked for.
TEST(AccessReader, ListsAndWritesEveryTypeAndMarksWhatItDoesNotRead)
{
    const QString file = accessTestFile("other-types.mdb");
    EXPECT_EQ(accessTablesListing(file), "Misure\t2\tnon lette: Foto (oggetto OLE)\n"
                                         "Gears\t-\tcollegata a C:\\TKX\\Archivio.mdb\n");
    QStringList leftOut;
    EXPECT_EQ(accessTableCsv(file, "misure", &leftOut),
              descriptionOf("other-types.mdb").value("expect").toObject().value("csv").toString()
                  .toUtf8());
    EXPECT_EQ(leftOut, QStringList{"Foto (oggetto OLE)"});
    EXPECT_EQ(failureOf([&] { accessTableCsv(file, "gears", &leftOut); }),
              "la tabella Gears è collegata a un altro file (C:\\TKX\\Archivio.mdb): importare "
              "quel file: " + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    EXPECT_EQ(failureOf([&] { accessTableCsv(file, "Nessuna", &leftOut); }),
              QString("la tabella Nessuna non c'è nel file: ")
                  + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

// A table that cannot be read is named with its reason in the listing, and the other tables
// are still listed and written; the import refuses only because of its own tables.
TEST(AccessReader, OneUnreadableTableNeverHidesTheOthers)
{
    QByteArray bytes = accessTestBytes("team.mdb");
    quint32 lipoDefinition = 0;
    for (const access::TableEntry &entry : access::Reader(bytes).tables()) {
        if (entry.name == "Lipo")
            lipoDefinition = entry.definitionPage;
    }
    ASSERT_GT(lipoDefinition, 2u);
    bytes.replace(qsizetype(lipoDefinition) * 4096, 4096, QByteArray(4096, 'x'));
    TempDrive drive;
    const QString file = drive.putAccessBytes(bytes);
    const QString listing = accessTablesListing(file);
    EXPECT_TRUE(listing.startsWith("Gears\t11\n") || listing.contains("\nGears\t11\n"))
        << listing.toStdString();
    EXPECT_TRUE(listing.contains("Lipo\t-\tnon letta: il file è danneggiato"))
        << listing.toStdString();
    QStringList leftOut;
    EXPECT_TRUE(accessTableCsv(file, "Gears", &leftOut).startsWith("\xEF\xBB\xBFID,D,M,T,QTY"));
    EXPECT_TRUE(failureOf([&] { accessTableCsv(file, "Lipo", &leftOut); })
                    .endsWith(": " + QDir::toNativeSeparators(file)));
    EXPECT_TRUE(failureOf([&] { readAccessFile(file, &isImportedTable); })
                    .startsWith("il file è danneggiato"));
}

TEST(AccessReader, ValuesAsText)
{
    struct Case {
        QVariant value;
        quint8 type;
        const char *text;
    };
    const Case cases[] = {
        {qint64(-32768), access::Integer, "-32768"},
        {qint64(123450000), access::Currency, "12345.0000"},
        {qint64(-5), access::Currency, "-0.0005"},
        {double(float(0.1f)), access::Single, "0.1"},
        {0.1, access::Double, "0.1"},
        {1.0 / 3.0, access::Double, "0.3333333333333333"},
        {1e300, access::Double, "1e+300"},
        {QDateTime(QDate(2024, 3, 1), QTime(18, 30, 5), Qt::UTC), access::DateTime,
         "2024-03-01 18:30:05"},
        {true, access::Boolean, "1"},
        {false, access::Boolean, "0"},
        {QString("Capacità \"Più\""), access::Text, "Capacità \"Più\""},
        {QVariant(), access::Text, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(access::valueText(c.value, c.type), QString::fromUtf8(c.text)) << c.text;
}

TEST(AccessReader, DateTimesAreRoundedToTheNearestSecond)
{
    const auto at = [](int year, int month, int day, int hour, int minute, int second) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    };
    const double second = 1.0 / 86400.0;
    const std::pair<double, QDateTime> cases[] = {
        {45352.5, at(2024, 3, 1, 12, 0, 0)},
        {45352.5 + 0.6 * second, at(2024, 3, 1, 12, 0, 1)},
        {45352.5 + 0.4 * second, at(2024, 3, 1, 12, 0, 0)},
        {45352.0 + 86399.6 * second, at(2024, 3, 2, 0, 0, 0)},
        {-1.25, at(1899, 12, 29, 6, 0, 0)}, // before 1899-12-30 the fraction is still the time
        {1.0e7, QDateTime()},
        {std::nan(""), QDateTime()},
    };
    for (const auto &[days, expected] : cases)
        EXPECT_EQ(access::dateTimeFromDays(days), expected) << days;
}

#ifdef TKX_MDB_ORACLE

// Where libmdb reads a file right, the reader agrees with it: the same tables, the same rows
// (libmdb gives every value as text and an empty text as no value).
TEST(AccessReader, AgreesWithLibmdbWhereLibmdbIsRight)
{
    const auto asTexts = [](const AccessContents &contents) {
        QList<QList<QStringList>> tables;
        for (const AccessTable &table : contents.tables) {
            QList<QStringList> rows{table.columns};
            for (const QVariantList &row : table.rows) {
                QStringList texts;
                for (qsizetype column = 0; column < table.columns.size(); ++column) {
                    const QVariant value = row.value(column);
                    texts << (value.isNull() ? QString() : value.toString());
                }
                rows << texts;
            }
            tables << rows;
        }
        return tables;
    };
    const auto all = [](const QString &) { return true; };
    for (const char *file : {"team.mdb", "team-jet3.mdb", "other-shapes.mdb", "gears-only.mdb",
                             "unrelated.mdb", "large.mdb"}) {
        SCOPED_TRACE(file);
        const AccessContents ours = readAccessFile(accessTestFile(file), all);
        const AccessContents theirs = readWithLibmdb(accessTestFile(file), all);
        EXPECT_EQ(ours.tableNames, theirs.tableNames);
        EXPECT_TRUE(asTexts(ours) == asTexts(theirs));
    }
}

#endif
