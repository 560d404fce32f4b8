#pragma once

#include "platform/exchange/accessreader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace platform {

// One table of an Access file as read: its column names in their order and every row. A
// value is a null QVariant for no value, a qint64 for a whole number (byte, integer, long
// integer) and its text otherwise (access::valueText); an empty text stays an empty text.
struct AccessTable
{
    QString name;
    QStringList columns;
    // Columns whose values are not read (OLE objects, binary data, GUIDs, decimals,
    // calculated columns): their values are no value.
    QList<bool> unreadable;
    // A row ends at its last value: the columns past its end have no value.
    QList<QVariantList> rows;
};

// What an Access file holds: the names of all its user tables, and the tables asked for.
struct AccessContents
{
    QStringList tableNames;
    QList<AccessTable> tables;
};

// Opens an Access file for the suite's reader: the one place where a file is found, opened,
// held to the size of an Access file (Access itself stops at 2 GB) and read in. A Failure
// says why not, without the path, which each caller names in its own way.
access::Reader openAccessFile(const QString &path);

// Reads an Access file (Jet 3, Jet 4 or ACE) with the suite's own reader: the tables whose
// names `wanted` accepts, whole. A file that cannot be read fails with a Failure that says
// why: not an Access file, a password, an encrypted file, a linked table, a damaged
// structure. The import runs it in a process of its own all the same (tkx-access-import), with
// a time limit.
AccessContents readAccessFile(const QString &path,
                              const std::function<bool(const QString &table)> &wanted);

// One table of an open file as readAccessFile() gives it, its rows given to onRow one at a
// time (onRow may take each) instead of kept: the table comes without rows.
AccessTable readAccessRows(const access::Reader &reader, const access::TableEntry &entry,
                           const std::function<void(QVariantList &row)> &onRow);

} // namespace platform
