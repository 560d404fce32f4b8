#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace platform::access {

// The column types of Access files, by their code in a table definition.
enum ColumnType : quint8 {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    LongInteger = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Decimal = 0x10,
};

// One column of a table definition.
struct Column
{
    QString name;
    quint8 type = 0;
    quint16 number = 0;      // its bit in a row's null mask
    quint16 varIndex = 0;    // its place among the variable columns
    quint16 fixedOffset = 0;
    quint16 length = 0;
    quint8 flags = 0;        // 01 fixed length, 02 may be null, 04 autonumber
    quint8 extraFlags = 0;   // Jet 4: 01 text stored compressed, C0 calculated (ACE)

    bool isFixed() const { return flags & 0x01; }
    bool isCalculated() const { return extraFlags & 0xC0; }
    // Whether the reader reads its values: numbers, dates, yes/no, text and memo. OLE objects,
    // binary data, GUIDs, decimals and calculated columns are not read.
    bool isReadable() const;
};

// A user table as the file's catalog lists it. A linked table's rows are in another file.
struct TableEntry
{
    QString name;
    quint32 definitionPage = 0;
    bool linked = false;
    QString linkedFile;      // the other file, as the catalog names it
};

// A table read whole: its columns in their order and every live row, in the order of a scan.
// A row ends at its last value: the columns past its end have no value (value() says so).
// A value is a null QVariant for no value; else a bool (yes/no), a qint64 (byte, integer,
// long integer; currency in ten-thousandths), a double (single, double), a QDateTime in UTC
// (date/time) or a QString (text, memo). A column that is not read gives no value.
struct Table
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;

    QVariant value(qsizetype row, qsizetype column) const { return rows.at(row).value(column); }
};

// A reader of Access files: Jet 3 (Access 97), Jet 4 (Access 2000-2003) and ACE (.accdb,
// Access 2007 and later), held in memory, or read from the file a page at a time as the tables
// need them (each page read once and kept: a file's pages that nothing points at never take
// memory). Every number that the file holds is checked
// before it is used, every chain of pages is followed at most once, and no allocation grows
// past what the file's size allows: a file of any content gives a result or a Failure whose
// description says why, in the user's words, in time proportional to its size.
class Reader
{
public:
    // Checks the header: refuses what is not an Access file, an unknown version, a database
    // password and an encrypted .accdb. Pages encoded with the key kept in the header are
    // decoded.
    explicit Reader(QByteArray file);
    // The same on an open file (kept open by the reader), whose pages are read as they are
    // needed; a page that cannot be read is a Failure.
    explicit Reader(std::shared_ptr<QIODevice> file);

    bool isJet3() const { return m_jet3; }
    // The user tables of the catalog, in catalog order (linked ones included).
    QList<TableEntry> tables() const;
    // The table with its rows; a linked table is refused, naming the file that holds it.
    Table read(const TableEntry &entry) const;
    // The same, each row given to onRow as it is read instead of kept (onRow may take it), so
    // that memory holds one row at a time; the table comes without rows.
    Table read(const TableEntry &entry,
               const std::function<void(QVariantList &row)> &onRow) const;
    // The columns of a table, without its rows; a linked table is refused as read() does.
    QList<Column> columnsOf(const TableEntry &entry) const;

private:
    struct Definition;
    struct RowSpan;

    QByteArrayView page(quint32 number) const;
    Definition definition(quint32 page) const;
    QList<quint32> usedPages(const Definition &definition) const;
    QList<RowSpan> rowsOf(quint32 page, quint32 owner) const;
    QVariantList values(const Definition &definition, QByteArrayView row) const;
    QVariant value(const Column &column, QByteArrayView data) const;
    QByteArray longValue(QByteArrayView field) const;
    QString text(QByteArrayView bytes) const;
    QByteArrayView rowAt(quint32 pointer, quint32 owner, int hops) const;
    void spend(qsizetype bytes) const;
    // Gives the next table its own budget (m_tableBudget).
    void startTable() const;
    // Lets go of the pages read from the file so far; no view of them may be held.
    void forgetPages() const;
    void spendValues(qsizetype count) const;

    // Checks the header (the file's first page) and the catalog's page.
    void start(const QByteArray &head);

    // The whole file in memory, or the file that pages are read from, its pages read so far
    // (decoded), and the key of encoded pages (0: not encoded).
    QByteArray m_file;
    std::shared_ptr<QIODevice> m_device;
    // The pages read so far, by number, in slabs of many pages each: one allocation per slab
    // rather than per page keeps the memory they take close to their bytes.
    mutable QHash<quint32, const char *> m_pages;
    mutable std::vector<std::unique_ptr<char[]>> m_slabs;
    mutable qsizetype m_slabPagesUsed = 0;
    quint32 m_encodingKey = 0;
    qsizetype m_fileSize = 0;
    bool m_jet3 = false;
    qsizetype m_pageSize = 4096;
    quint32 m_pageCount = 0;
    // What the reader may still read of rows and long values, for the table it reads
    // (m_tableBudget, a few times the file's size, given anew to each table) and for the whole
    // file (m_budget, some more times its size): a file can make it read a page again through
    // another pointer, but one table's damage never stops the reading of the tables after it,
    // and all tables together never read more than a bounded multiple of the file.
    mutable qsizetype m_tableBudget = 0;
    mutable qsizetype m_budget = 0;
    // How many values the tables read may still hold: four million, and one more for every
    // two bytes of the file, far more than real records need (only tables of many yes/no
    // columns come near), so that memory stays in proportion to the file too.
    mutable qsizetype m_valuesLeft = 0;
};

// An Access date/time: days since 1899-12-30, the fraction the time of day, rounded to the
// nearest second as Access shows it; no value (invalid) beyond the years Access can hold.
QDateTime dateTimeFromDays(double days);

// A value as text: whole numbers in decimal, currency with exactly four decimals, single and
// double as the shortest text that reads back to the same value (with a point), date/time as
// "YYYY-MM-DD HH:MM:SS", yes/no as 1 or 0, text as it is; no value as no characters.
QString valueText(const QVariant &value, quint8 type);

// The name of a column type in the user's words ("Oggetto OLE").
QString typeName(quint8 type);

} // namespace platform::access
