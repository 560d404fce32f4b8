#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

class Connection;

// The layout of one table of the shared file: its columns in their order. ID is the record's
// number; every other column holds text except those listed as whole numbers.
struct TableLayout
{
    QString name;
    QStringList columns;
    QStringList wholeNumberColumns;
};

// The tables of the shared file: Gears and Lipo.
const QList<TableLayout> &suiteTables();
// The layout of the table of that name (matched without regard to case), or nullptr.
const TableLayout *suiteTable(const QString &name);

// The first of the suite's tables or columns that the database lacks, in the user's words
// ("manca la tabella Lipo", "manca la colonna Gears.QTY"), or nothing.
QString missingPartOf(const Connection &connection);

} // namespace platform
