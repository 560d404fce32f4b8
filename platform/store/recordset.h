#pragma once

#include "platform/store/connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform {

namespace engine {
class Cursor;
}

// The rows of one query, walked forwards: the recordset stands on its first row after
// open(), or at eof() when the result is empty. On the server the rows come whole with the
// query; values and texts are given as the file's engine gives them.
class Recordset
{
public:
    Recordset();
    Recordset(Recordset &&other) noexcept;
    Recordset &operator=(Recordset &&other) noexcept;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    ~Recordset();

    void open(const QString &sql, const Connection &connection);
    bool eof() const { return m_eof; }
    // The value of a field of the current row, found by name without regard to case: a null
    // QVariant for a field without a value, a qint64, a double or a QString otherwise. Text
    // is read as storedText() reads it.
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const;
    // The name of the result's column at index, or a null string past the last column.
    QString columnName(int index) const { return m_columns.value(index); }
    // The place of a field in the result (matched without regard to case), or -1 when the
    // statement does not read it.
    int fieldIndex(const QString &field) const;
    // The value as text: a whole number as its decimal digits, no value as no characters.
    QString text(const QString &field) const;
    // The same by the field's place in the result (from 0), for rows read in bulk.
    QVariant valueAt(int column) const;
    bool isNullAt(int column) const;
    QString textAt(int column) const;
    void moveNext();
    void close();

private:
    int columnIndex(const QString &field) const;
    void checkColumn(int column) const;
    void step();
    bool isOpen() const;

    std::unique_ptr<engine::Cursor> m_cursor;
    QStringList m_columns;
    bool m_eof = true;
};

// The order in which both engines sort a column's values, as Recordset gives them: no value
// first, then numbers by their value, then texts by their UTF-8 bytes. Negative, zero or
// positive as a sorts before, with or after b.
int compareInStoredOrder(const QVariant &a, const QVariant &b);

} // namespace platform
