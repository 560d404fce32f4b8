#include "platform/exchange/accesstransfer.h"

#include "platform/exchange/accessfile.h"

#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/store/schema.h"
#include "platform/text/numbers.h"

#include <QDateTime>
#include <QDir>

namespace platform {

namespace {

// The rows of an Access table in the order of the suite's columns: columns that the Access
// table lacks, or whose values cannot be read, give no value. Made from the table's columns,
// it notes in the summary the columns left out or missing; each row then passes through
// convert() as it is read.
class LayoutRows
{
public:
    LayoutRows(const AccessTable &source, const TableLayout &layout, ImportSummary &summary)
        : m_layout(layout), m_summary(summary),
          m_idColumn(layout.columns.indexOf(QStringLiteral("ID")))
    {
        for (const QString &column : layout.columns) {
            int found = -1;
            for (int i = 0; i < source.columns.size() && found < 0; ++i) {
                if (source.columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
                    found = i;
            }
            if (found >= 0 && source.unreadable.value(found)) {
                summary.skippedColumns << source.name + u'.' + source.columns.at(found);
                found = -1;
            } else if (found < 0 && !layout.suiteOnlyColumns.contains(column)) {
                summary.missingColumns << source.name + u'.' + column;
            }
            m_sourceColumn << found;
        }
        for (const QString &column : source.columns) {
            if (!layout.columns.contains(column, Qt::CaseInsensitive))
                summary.skippedColumns << source.name + u'.' + column;
        }
    }

    // The row in the suite's layout; none for a row with no value in any of the suite's
    // columns, which is no record (Access gives every record its ID): it is counted, not
    // stored as an empty gear or pack.
    std::optional<QVariantList> convert(const QVariantList &sourceRow) const
    {
        QVariantList row;
        row.reserve(m_sourceColumn.size());
        bool empty = true;
        for (int column : m_sourceColumn) {
            row << (column >= 0 ? sourceRow.value(column) : QVariant());
            empty = empty && row.last().isNull();
        }
        if (empty) {
            ++m_summary.emptyRows;
            return std::nullopt;
        }
        // A text where the programs count (a quantity "tre") is kept as typed, and said.
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QString &column = m_layout.columns.at(i);
            const QVariant &value = row.at(i);
            if (value.isNull() || !keepsTypedText(m_layout, column)
                || value.toString().trimmed().isEmpty()
                || platform::readWholeNumber(value.toString())) {
                continue;
            }
            m_summary.textsForNumbers << QStringLiteral("%1.%2 \"%3\" (ID %4)")
                                             .arg(m_layout.name, column, value.toString(),
                                                  row.value(m_idColumn).toString());
        }
        return row;
    }

private:
    const TableLayout &m_layout;
    ImportSummary &m_summary;
    qsizetype m_idColumn;
    QList<int> m_sourceColumn;
};

QString insertStatement(const TableLayout &layout)
{
    QStringList parameters;
    for (int i = 1; i <= layout.columns.size(); ++i)
        parameters << u'?' + QString::number(i);
    return QStringLiteral("INSERT INTO ") + layout.name + QStringLiteral(" (")
           + layout.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + parameters.join(QStringLiteral(", ")) + u')';
}

// Whether the suite's tables hold no gear and no pack.
bool holdsNoRecord(const Connection &connection)
{
    Recordset result;
    result.open(QStringLiteral("SELECT (SELECT COUNT(*) FROM Gears) + (SELECT COUNT(*) FROM Lipo) "
                               "AS Sum"),
                connection);
    return result.value(QStringLiteral("Sum")).toLongLong() == 0;
}

bool allowedBy(ImportRule rule, const Connection &connection)
{
    if (rule == ImportRule::IntoUnusedDatabase)
        return connection.isUnused();
    return holdsNoRecord(connection);
}

QString listOrNone(const QStringList &items)
{
    return items.isEmpty() ? QStringLiteral("nessuna") : items.join(QStringLiteral(", "));
}

// What an import reads: the names of all the source's tables, the columns of each of the
// suite's tables that it holds (found by name without regard to case), and a walk through
// the rows of such a table, each row given once.
struct ImportSource
{
    QStringList tableNames;
    std::function<std::optional<AccessTable>(const QString &suiteTable)> find;
    std::function<void(const AccessTable &table, const std::function<void(QVariantList &)> &)>
        rowsOf;
};

// Rows go into the database in batches of this many: memory holds one batch, never a table.
constexpr qsizetype insertBatch = 10000;

ImportSummary importFrom(const ImportSource &source, const QString &databasePath,
                         ImportRule rule, const QString &server)
{
    ImportSummary summary;
    QList<std::pair<const TableLayout *, AccessTable>> imports;
    for (const TableLayout &layout : suiteTables()) {
        if (!layout.keptByOldPrograms)
            continue;
        const std::optional<AccessTable> found = source.find(layout.name);
        const bool gears = layout.name == QLatin1String("Gears");
        (gears ? summary.gearsTable : summary.packsTable) = found ? found->name : QString();
        if (!found) {
            summary.missingTables << layout.name;
            continue;
        }
        imports.append({&layout, *found});
    }
    for (const QString &name : source.tableNames) {
        if (!isImportedTable(name))
            summary.otherTables << name;
    }
    // A file with neither table is another database, not an empty stock: importing nothing
    // from it would mark the suite's database as imported, and report success.
    if (imports.isEmpty())
        throw Failure(notTheTeamsDatabase(source.tableNames));

    Connection connection;
    if (server.isEmpty())
        connection.openPath(databasePath);
    else
        connection.openServer(server);
    // The write lock first, then the check: a program that saves meanwhile waits, and one that
    // imported meanwhile is seen.
    connection.beginWithSuiteTablesLocked();
    if (!allowedBy(rule, connection)) {
        connection.execute(QStringLiteral("ROLLBACK"));
        return summary;
    }
    for (const auto &[layout, table] : imports) {
        const LayoutRows inLayout(table, *layout, summary);
        const QString insert = insertStatement(*layout);
        QList<QVariantList> batch;
        qint64 added = 0;
        source.rowsOf(table, [&](QVariantList &row) {
            if (std::optional<QVariantList> kept = inLayout.convert(row))
                batch << std::move(*kept);
            if (batch.size() >= insertBatch) {
                added += connection.executeForEach(insert, batch);
                batch.clear();
            }
        });
        added += connection.executeForEach(insert, batch);
        (layout->name == QLatin1String("Gears") ? summary.gears : summary.packs) = added;
    }
    for (const auto &[layout, table] : imports)
        connection.continueIdsAfterHighest(layout->name);
    connection.markImported();
    connection.execute(QStringLiteral("COMMIT"));
    summary.imported = true;
    return summary;
}

} // namespace

QString notTheTeamsDatabase(const QStringList &tables)
{
    constexpr qsizetype named = 10;
    QString held;
    if (tables.isEmpty()) {
        held = QStringLiteral("non ha tabelle");
    } else {
        held = QStringLiteral("le sue tabelle: ") + tables.mid(0, named).join(QStringLiteral(", "));
        if (tables.size() > named)
            held += QStringLiteral(" e altre %1").arg(tables.size() - named);
    }
    return QStringLiteral("il file non è il database della squadra: non ha né Gears né Lipo (")
           + held + u')';
}

bool isImportedTable(const QString &accessTable)
{
    const TableLayout *table = suiteTable(accessTable);
    return table && table->keptByOldPrograms;
}

ImportSummary importAccessContents(const AccessContents &contents, const QString &databasePath,
                                   ImportRule rule, const QString &server)
{
    const auto tableNamed = [&contents](const QString &name) -> const AccessTable * {
        for (const AccessTable &table : contents.tables) {
            if (table.name.compare(name, Qt::CaseInsensitive) == 0)
                return &table;
        }
        return nullptr;
    };
    ImportSource source;
    source.tableNames = contents.tableNames;
    source.find = [&](const QString &suiteTable) -> std::optional<AccessTable> {
        const AccessTable *table = tableNamed(suiteTable);
        if (!table)
            return std::nullopt;
        return AccessTable{table->name, table->columns, table->unreadable, {}};
    };
    source.rowsOf = [&](const AccessTable &header,
                        const std::function<void(QVariantList &)> &onRow) {
        for (QVariantList row : tableNamed(header.name)->rows)
            onRow(row);
    };
    return importFrom(source, databasePath, rule, server);
}

ImportSummary importAccessFile(const QString &path, const QString &databasePath,
                               ImportRule rule, const QString &server)
{
    const access::Reader reader = openAccessFile(path);
    // A first walk through the suite's tables reads every row and keeps none: a file that
    // fails to read fails here, before the database is touched.
    ImportSource source;
    QList<std::pair<access::TableEntry, AccessTable>> found;
    for (const access::TableEntry &entry : reader.tables()) {
        source.tableNames << entry.name;
        if (isImportedTable(entry.name))
            found.append({entry, readAccessRows(reader, entry, [](QVariantList &) {})});
    }
    source.find = [&](const QString &suiteTable) -> std::optional<AccessTable> {
        for (const auto &[entry, table] : found) {
            if (table.name.compare(suiteTable, Qt::CaseInsensitive) == 0)
                return table;
        }
        return std::nullopt;
    };
    source.rowsOf = [&](const AccessTable &header,
                        const std::function<void(QVariantList &)> &onRow) {
        for (const auto &[entry, table] : found) {
            if (table.name == header.name)
                readAccessRows(reader, entry, onRow);
        }
    };
    return importFrom(source, databasePath, rule, server);
}

QString importReport(const ImportSummary &summary, const QString &sourceName,
                     const QString &sourcePath, const QString &databasePath)
{
    const auto tableNote = [](const QString &table) -> QString {
        return table.isEmpty() ? QStringLiteral(" (tabella mancante)")
                               : QStringLiteral(" (tabella ") + table + u')';
    };
    return QStringLiteral("Importazione dal vecchio database Access\n")
           + QStringLiteral("File: ") + sourceName + QStringLiteral(" (")
           + QDir::toNativeSeparators(sourcePath) + QStringLiteral(")\n")
           + QStringLiteral("Database: ") + QDir::toNativeSeparators(databasePath) + u'\n'
           + QStringLiteral("Data: ")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
           + QStringLiteral("\n\nIngranaggi importati: ") + QString::number(summary.gears)
           + tableNote(summary.gearsTable) + u'\n' + QStringLiteral("Pacchi importati: ")
           + QString::number(summary.packs) + tableNote(summary.packsTable) + u'\n'
           + QStringLiteral("Colonne non importate: ") + listOrNone(summary.skippedColumns)
           + u'\n' + QStringLiteral("Colonne mancanti, lasciate vuote: ")
           + listOrNone(summary.missingColumns) + u'\n'
           + QStringLiteral("Tabelle mancanti, importate vuote: ")
           + listOrNone(summary.missingTables) + u'\n'
           + QStringLiteral("Altre tabelle, non importate: ") + listOrNone(summary.otherTables)
           + u'\n'
           + (summary.emptyRows > 0 ? QStringLiteral("Righe vuote, non importate: %1\n")
                                          .arg(summary.emptyRows)
                                    : QString())
           + (summary.textsForNumbers.isEmpty()
                  ? QString()
                  : QStringLiteral("Testi al posto di numeri interi, importati come sono: ")
                        + summary.textsForNumbers.join(QStringLiteral(", ")) + u'\n');
}

} // namespace platform
