/*
 * Reads an Access file through libmdb into an AccessContents whose values are texts, refusing
 * files that libmdb would otherwise read short without an error. readWithLibmdb checks that the
 * file exists, opens it and checks that its size is a whole number of pages. It then reads the
 * catalog and checks that all of the catalog's rows come. Every user table is listed, and
 * readTable reads only the ones the caller wants. Every refusal is a Failure whose description is
 * in Italian.
 */
#include "platform/exchange/tests/mdb_oracle.h"

#include "platform/text/failure.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

// A value that fills the whole bind buffer may have been cut off.
constexpr size_t bindSize = 1 << 20;

// These deleters let unique_ptr close the handle and free table definitions on every way out,
// including each throw.
struct HandleCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// Columns of these types get no bind buffer, so their values come as no value and the table marks
// them unreadable.
bool isReadable(int columnType)
{
    switch (columnType) {
    case MDB_OLE:
    case MDB_BINARY:
    case MDB_REPID:
    case MDB_COMPLEX:
        return false;
    default:
        return true;
    }
}

AccessTable readTable(MdbCatalogEntry *entry)
{
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    const QString name = QString::fromUtf8(entry->object_name);
    if (!table || !mdb_read_columns(table.get()))
        throw Failure(QStringLiteral("la tabella %1 non si legge").arg(name));
    mdb_rewind_table(table.get());

    AccessTable read;
    read.name = name;
    const unsigned columnCount = table->num_cols;
    // Unreadable columns keep an empty pointer here, which the row loop turns into no value.
    std::vector<std::unique_ptr<char[]>> values(columnCount);
    std::vector<int> lengths(columnCount, 0);
    for (unsigned i = 0; i < columnCount; ++i) {
        auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        read.columns << QString::fromUtf8(column->name);
        read.unreadable << !isReadable(column->col_type);
        if (read.unreadable.last())
            continue;
        values[i] = std::make_unique<char[]>(bindSize);
        // libmdb numbers columns from 1, hence i + 1; on each fetch it writes the value's length
        // into lengths[i].
        mdb_bind_column(table.get(), int(i + 1), values[i].get(), &lengths[i]);
    }
    while (mdb_fetch_row(table.get())) {
        QVariantList row;
        row.reserve(columnCount);
        for (unsigned i = 0; i < columnCount; ++i) {
            const int length = lengths[i];
            // A length of zero gives no value, so an empty text and no value come out alike.
            if (!values[i] || length <= 0) {
                row << QVariant();
                continue;
            }
            // With bindSize at 1048576, any length of 1048575 or more is taken as cut off and
            // refused rather than returned short.
            if (size_t(length) >= bindSize - 1)
                throw Failure(QStringLiteral("un valore della colonna %1.%2 è troppo lungo")
                                  .arg(name, read.columns.at(i)));
            row << QString::fromUtf8(values[i].get(), length);
            // Zeroed after use so that a length left from this row is never read as the next
            // row's.
            lengths[i] = 0;
        }
        read.rows << row;
    }
    // A damaged page ends the rows early without an error: the table's own count tells.
    if (unsigned(read.rows.size()) != table->num_rows) {
        throw Failure(QStringLiteral("la tabella %1 è danneggiata: %2 righe lette su %3")
                          .arg(name)
                          .arg(read.rows.size())
                          .arg(table->num_rows));
    }
    return read;
}

// The catalog table lists every object of the file; one whose rows do not all come has lost
// tables.
void checkCatalog(MdbHandle *mdb)
{
    // A modifiable array, because mdb_read_table_by_name takes a non-const name.
    char name[] = "MSysObjects";
    std::unique_ptr<MdbTableDef, TableFreer> catalog(
        mdb_read_table_by_name(mdb, name, MDB_TABLE));
    if (!catalog || !mdb_read_columns(catalog.get()))
        throw Failure(QStringLiteral("l'elenco delle tabelle non si legge (file danneggiato)"));
    mdb_rewind_table(catalog.get());
    unsigned rows = 0;
    while (mdb_fetch_row(catalog.get()))
        ++rows;
    if (rows != catalog->num_rows) {
        throw Failure(QStringLiteral("l'elenco delle tabelle è danneggiato: %1 voci lette su %2")
                          .arg(rows)
                          .arg(catalog->num_rows));
    }
}

} // namespace

AccessContents readWithLibmdb(const QString &path,
                              const std::function<bool(const QString &table)> &wanted)
{
    if (!QFileInfo(path).isFile())
        throw Failure(QStringLiteral("file non trovato"));
    std::unique_ptr<MdbHandle, HandleCloser> mdb(
        mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw Failure(QStringLiteral("non è un file Access leggibile"));
    // Makes libmdb copy up to bindSize bytes into each column buffer, matching what readTable
    // allocates.
    mdb_set_bind_size(mdb.get(), bindSize);
    // libmdb reads past the end of a cut-off file as if the pages held nothing, so that
    // tables or rows go missing without an error.
    const qint64 pageSize = mdb->fmt->pg_size;
    const qint64 size = QFileInfo(path).size();
    // For example, with 4096-byte pages a file of 10000 bytes leaves 1808 over and is refused; the
    // first test also keeps the modulo from dividing by zero.
    if (pageSize <= 0 || size % pageSize != 0) {
        throw Failure(QStringLiteral("il file è troncato (%1 byte, non un numero intero di "
                                     "pagine da %2)").arg(size).arg(pageSize));
    }
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw Failure(QStringLiteral("l'elenco delle tabelle non si legge (file danneggiato "
                                     "o cifrato?)"));
    checkCatalog(mdb.get());

    AccessContents contents;
    // Every user table goes into tableNames, even one not wanted; only wanted tables are read.
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        contents.tableNames << name;
        if (wanted(name))
            contents.tables << readTable(entry);
    }
    return contents;
}

} // namespace platform
