#include "platform/store/schema.h"

#include "platform/store/engine_p.h"

namespace platform {

using engine::namesIn;

namespace {

// The CREATE statement of a table. D and QTY are whole numbers so that tooth counts sort as
// numbers; everything the programs type is kept as text otherwise.
QString columnDefinition(const TableLayout &table, const QString &column)
{
    if (table.wholeNumberColumns.contains(column))
        return column + QStringLiteral(" INTEGER");
    if (table.realNumberColumns.contains(column))
        return column + QStringLiteral(" REAL");
    return column + QStringLiteral(" TEXT");
}

// A history's entry for a pack that is not there, refused with the words of the server's
// refusal (serverconnection.cpp).
#define TKX_NO_PACK "il pacco della voce non esiste più: è stato eliminato"

// The triggers by name and their statements. Deleting a pack deletes its history in the same
// statement, whichever program deletes it; an entry of the history (or of its start) names a
// pack that is there, and a file that the older programs left with entries of deleted packs
// loses them when the check comes, as the pack's deletion would have removed them. The file
// has one writer at a time, so the check and a deletion never cross.
const QList<std::pair<QString, QString>> &triggerStatements()
{
    static const QList<std::pair<QString, QString>> triggers = {
        {QStringLiteral("LipoLogDelPacco"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS LipoLogDelPacco AFTER DELETE ON Lipo "
                        "BEGIN DELETE FROM LipoLog WHERE Lipo = OLD.ID; "
                        "DELETE FROM LipoLogInizio WHERE Lipo = OLD.ID; END")},
        {QStringLiteral("LipoLogSenzaPacco"),
         QStringLiteral("DELETE FROM LipoLog WHERE Lipo IS NULL OR Lipo NOT IN "
                        "(SELECT ID FROM Lipo)")},
        {QStringLiteral("LipoLogSenzaPacco"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS LipoLogSenzaPacco BEFORE INSERT ON LipoLog "
                        "WHEN NOT EXISTS (SELECT 1 FROM Lipo WHERE ID = NEW.Lipo) "
                        "BEGIN SELECT RAISE(ABORT, '" TKX_NO_PACK "'); END")},
        {QStringLiteral("LipoLogPaccoCambiato"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS LipoLogPaccoCambiato BEFORE UPDATE OF Lipo "
                        "ON LipoLog WHEN NOT EXISTS (SELECT 1 FROM Lipo WHERE ID = NEW.Lipo) "
                        "BEGIN SELECT RAISE(ABORT, '" TKX_NO_PACK "'); END")},
        {QStringLiteral("LipoLogInizioSenzaPacco"),
         QStringLiteral("DELETE FROM LipoLogInizio WHERE Lipo IS NULL OR Lipo NOT IN "
                        "(SELECT ID FROM Lipo)")},
        {QStringLiteral("LipoLogInizioSenzaPacco"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS LipoLogInizioSenzaPacco BEFORE INSERT ON "
                        "LipoLogInizio WHEN NOT EXISTS (SELECT 1 FROM Lipo WHERE ID = NEW.Lipo) "
                        "BEGIN SELECT RAISE(ABORT, '" TKX_NO_PACK "'); END")}};
    return triggers;
}

QString createStatement(const TableLayout &table)
{
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name
                  + QStringLiteral(" (ID INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const QString &column : table.columns.mid(1))
        sql += QStringLiteral(", ") + columnDefinition(table, column);
    return sql + u')';
}

// A part of the suite's layout that a database lacks: a whole table (no column named) or one
// column of a table that is there.
struct MissingPart
{
    const TableLayout *table;
    QString column;
};

QList<MissingPart> missingParts(sqlite3 *db)
{
    const QStringList tables = namesIn(db);
    QList<MissingPart> missing;
    for (const TableLayout &table : suiteTables()) {
        if (!tables.contains(table.name, Qt::CaseInsensitive)) {
            missing.append({&table, QString()});
            continue;
        }
        const QStringList columns = namesIn(db, table.name);
        for (const QString &column : table.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                missing.append({&table, column});
        }
    }
    return missing;
}

// The statements that bring the file to today's layout: missing tables, missing columns,
// missing triggers.
QStringList schemaChanges(sqlite3 *db)
{
    QStringList changes;
    for (const auto &[table, column] : missingParts(db)) {
        changes << (column.isEmpty() ? createStatement(*table)
                                     : QStringLiteral("ALTER TABLE ") + table->name
                                           + QStringLiteral(" ADD ")
                                           + columnDefinition(*table, column));
    }
    const QStringList triggers = engine::namesOfTriggers(db);
    for (const auto &[name, statement] : triggerStatements()) {
        if (!triggers.contains(name, Qt::CaseInsensitive))
            changes << statement;
    }
    return changes;
}
} // namespace

const QList<TableLayout> &suiteTables()
{
    static const QList<TableLayout> tables = {
        // Min is a gear's minimum stock: no value means none.
        {QStringLiteral("Gears"),
         {QStringLiteral("ID"), QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("T"),
          QStringLiteral("QTY"), QStringLiteral("Min")},
         {QStringLiteral("D"), QStringLiteral("QTY"), QStringLiteral("Min")},
         {},
         true,
         {QStringLiteral("Min")}},
        {QStringLiteral("Lipo"),
         {QStringLiteral("ID"), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("C"),
          QStringLiteral("GR"), QStringLiteral("H"), QStringLiteral("D"), QStringLiteral("Data"),
          QStringLiteral("mH"), QStringLiteral("NS"), QStringLiteral("TS"), QStringLiteral("P"),
          QStringLiteral("F")},
         {},
         {},
         true},
        // One entry of a pack's history: its date (YYYY-MM-DD), its kind (Scarica, Carica,
        // Misura, Storage), the capacity moved, the pack's resistance in milliohm, the
        // cells' resistances and the time as typed, and a note.
        {QStringLiteral("LipoLog"),
         {QStringLiteral("ID"), QStringLiteral("Lipo"), QStringLiteral("Data"),
          QStringLiteral("Tipo"), QStringLiteral("mAh"), QStringLiteral("mOhm"),
          QStringLiteral("Celle"), QStringLiteral("Tempo"), QStringLiteral("Note")},
         {QStringLiteral("Lipo"), QStringLiteral("mAh")},
         {QStringLiteral("mOhm")}},
        // A pack's count of discharges before its history began.
        {QStringLiteral("LipoLogInizio"),
         {QStringLiteral("ID"), QStringLiteral("Lipo"), QStringLiteral("Scariche")},
         {QStringLiteral("Lipo"), QStringLiteral("Scariche")}},
        // The pictures of the packs' discharge graphs, by their file's name, as base64 text
        // (pictures.h): text travels through every path of the store, backups and restores
        // and the move to the server included.
        {QStringLiteral("Grafici"),
         {QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Immagine")},
         {}},
    };
    return tables;
}

bool keepsTypedText(const TableLayout &table, const QString &column)
{
    return table.keptByOldPrograms && table.wholeNumberColumns.contains(column);
}

const QStringList &suiteTriggers()
{
    static const QStringList names = [] {
        QStringList names;
        for (const auto &trigger : triggerStatements())
            names << trigger.first;
        return names;
    }();
    return names;
}

const TableLayout *suiteTable(const QString &name)
{
    for (const TableLayout &table : suiteTables()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QStringList presentColumns(const Connection &connection, const TableLayout &table)
{
    const QStringList inFile = connection.columnsOf(table.name);
    QStringList present;
    for (const QString &column : table.columns) {
        if (inFile.contains(column, Qt::CaseInsensitive))
            present << column;
    }
    return present;
}

namespace engine {

// The names of the columns of a table, or of the tables when table is empty.
QStringList namesOfTriggers(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'", -1, &stmt,
                           nullptr)
        != SQLITE_OK)
        raise(db);
    QStringList names;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return names;
}

QStringList namesIn(sqlite3 *db, const QString &table)
{
    const QByteArray sql = table.isEmpty()
        ? QByteArray("SELECT name FROM sqlite_master WHERE type = 'table'")
        : "SELECT name FROM pragma_table_info('" + table.toUtf8() + "')";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        raise(db);
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raise(db);
    return names;
}

void ensureSchema(sqlite3 *db, JournalMode journal)
{
    // Write-ahead logging lets one program read while the other writes; it needs shared
    // memory, which network file systems do not give, so files there keep the rollback
    // journal. A file that cannot switch (read-only, say) keeps its journal and still works,
    // so the answer is not checked.
    sqlite3_exec(db,
                 journal == JournalMode::WriteAheadLog ? "PRAGMA journal_mode = WAL"
                                                       : "PRAGMA journal_mode = DELETE",
                 nullptr, nullptr, nullptr);

    // Missing tables are created and missing columns of today's layout added (as no value),
    // all in one transaction: a program stopped in between leaves the file as it was. The
    // changes are worked out again under the lock, since another program may have made them.
    if (schemaChanges(db).isEmpty())
        return;
    const auto run = [db](const QString &sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    bool changed = run(QStringLiteral("BEGIN IMMEDIATE"));
    for (const QString &change : changed ? schemaChanges(db) : QStringList())
        changed = changed && run(change);
    if (!changed || !run(QStringLiteral("COMMIT"))) {
        const QString message = describeError(db);
        run(QStringLiteral("ROLLBACK"));
        throw DatabaseError(message);
    }
}
} // namespace engine

} // namespace platform
