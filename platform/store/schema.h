#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The layout of one table of the shared file: its columns in their order. ID is the record's
// number; every other column holds text except those listed as whole or real numbers.
struct TableLayout
{
    QString name;
    QStringList columns;
    QStringList wholeNumberColumns;
    QStringList realNumberColumns = {};
    // A table that the old programs kept (Gears, Lipo): every database of the suite has it,
    // and the import of an old Access file fills it.
    bool keptByOldPrograms = false;
    // Columns that only this suite keeps: the old files never had them, so an import leaves
    // them without a value and does not report them as missing.
    QStringList suiteOnlyColumns = {};
};

// Whether a whole-number column of the table takes a typed text too, as the file's columns
// do: Gears' tooth count, quantity and minimum, which the programs write as quoted texts. The
// file keeps such a text as SQLite does; the server's column does the same.
bool keepsTypedText(const TableLayout &table, const QString &column);

// The tables of the shared file: Gears and Lipo; LipoLog, the history of each pack, and
// LipoLogInizio, each pack's count of discharges before its history began; Grafici, the
// pictures of the packs' discharge graphs.
const QList<TableLayout> &suiteTables();
// The layout of the table of that name (matched without regard to case), or nullptr.
const TableLayout *suiteTable(const QString &name);

// The triggers of the shared file, by name: a pack's history goes with the pack.
const QStringList &suiteTriggers();

class Connection;

// The columns of the layout that its table has in the database of connection, in the
// layout's order: all of them once the file is up to date, fewer in a file of an older
// layout that could not be brought up to date (on read-only media), none without the table.
QStringList presentColumns(const Connection &connection, const TableLayout &table);

} // namespace platform
