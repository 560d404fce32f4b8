#pragma once

#include "platform/store/failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace platform {

// One table of an Access file as read: its column names in their order and every row, each
// value a QString or, for no value, a null QVariant. Access files read through libmdb do not
// tell an empty text from no value: both come as no value.
struct AccessTable
{
    QString name;
    QStringList columns;
    // Columns whose values are not text or numbers (OLE objects, binary data): their values
    // are not read.
    QList<bool> unreadable;
    QList<QVariantList> rows;
};

// What an Access file holds: the names of all its user tables, and the tables asked for.
struct AccessContents
{
    QStringList tableNames;
    QList<AccessTable> tables;
};

// Reads an Access file (Jet 3, Jet 4 or ACE) with libmdb: the tables whose names `wanted`
// accepts, whole. A file that cannot be read, or that is damaged so that a table's rows do
// not all come, fails with a Failure that says why. libmdb may crash or loop on a damaged
// file: call this from a process of its own (see tkx-access-import).
AccessContents readAccessFile(const QString &path,
                              const std::function<bool(const QString &table)> &wanted);

} // namespace platform
