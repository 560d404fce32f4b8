/*
 * Walks a query's rows forwards over an engine::Cursor. open() runs the query, keeps the column
 * names and steps onto the first row. Every accessor first checks that the recordset is open, that
 * a current row exists and that the column is in range, throwing DatabaseError otherwise. A
 * failing step closes the recordset, so later calls see it as closed. compareInStoredOrder() ranks
 * values the way both engines sort them.
 */
#include "platform/store/recordset.h"

#include "platform/store/engine_p.h"

#include <utility>

namespace platform {

using namespace engine;

Recordset::Recordset() = default;

// The moved-from recordset is left with no cursor and at eof, the same state as after close().
Recordset::Recordset(Recordset &&other) noexcept
    : m_cursor(std::move(other.m_cursor)),
      m_columns(std::move(other.m_columns)),
      m_eof(std::exchange(other.m_eof, true))
{}

// The guard keeps self-assignment from closing the cursor it is about to keep; otherwise the
// current cursor is released before the other's is taken.
Recordset &Recordset::operator=(Recordset &&other) noexcept
{
    if (this != &other) {
        close();
        m_cursor = std::move(other.m_cursor);
        m_columns = std::move(other.m_columns);
        m_eof = std::exchange(other.m_eof, true);
    }
    return *this;
}

Recordset::~Recordset()
{
    close();
}

// A previous query is closed first, so reopening the same object is allowed. The column names are
// taken before the first step.
void Recordset::open(const QString &sql, const Connection &connection)
{
    close();
    m_cursor = engineOf(connection).query(sql);
    m_columns = m_cursor->columns();
    step();
}

bool Recordset::isOpen() const
{
    return m_cursor != nullptr;
}

// On a DatabaseError the cursor is dropped before rethrowing, so isOpen() is false afterwards and
// a later access reports a closed recordset rather than using a failed cursor.
void Recordset::step()
{
    try {
        m_eof = !m_cursor->next();
    } catch (const DatabaseError &) {
        close();
        throw;
    }
}

// The order of the checks decides the message: closed, then past the end, then the column out of
// range.
void Recordset::checkColumn(int column) const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("il recordset è chiuso"));
    if (m_eof)
        throw DatabaseError(QStringLiteral("non c'è una riga corrente: il recordset è alla "
                                           "fine"));
    if (column < 0 || column >= m_columns.size())
        throw DatabaseError(
            QStringLiteral("nel risultato non c'è il campo numero %1").arg(column));
}

int Recordset::columnIndex(const QString &field) const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("il recordset è chiuso"));
    if (m_eof) {
        throw DatabaseError(QStringLiteral("non c'è una riga corrente: il recordset è alla "
                                           "fine (campo %1)").arg(field));
    }
    const int index = fieldIndex(field);
    if (index < 0)
        throw DatabaseError(QStringLiteral("nel risultato non c'è il campo %1").arg(field));
    return index;
}

// With two columns of the same name, ignoring case, the first one wins. Unlike columnIndex(), this
// works on a closed recordset and simply gives -1.
int Recordset::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Recordset::value(const QString &field) const
{
    return valueAt(columnIndex(field));
}


QVariant Recordset::valueAt(int column) const
{
    checkColumn(column);
    return m_cursor->value(column);
}

bool Recordset::isNull(const QString &field) const
{
    return isNullAt(columnIndex(field));
}

bool Recordset::isNullAt(int column) const
{
    checkColumn(column);
    return m_cursor->isNull(column);
}

QString Recordset::text(const QString &field) const
{
    return textAt(columnIndex(field));
}

QString Recordset::textAt(int column) const
{
    checkColumn(column);
    return m_cursor->text(column);
}

// Stepping from the last row sets eof; a further moveNext() then throws instead of stepping again.
void Recordset::moveNext()
{
    if (!isOpen() || m_eof)
        throw DatabaseError(QStringLiteral("non ci sono altre righe: il recordset è alla "
                                           "fine"));
    step();
}

void Recordset::close()
{
    m_cursor.reset();
    m_columns.clear();
    m_eof = true;
}

int compareInStoredOrder(const QVariant &a, const QVariant &b)
{
    // The file's engine sorts by storage class, then within it; the server's statements are
    // written to sort the same way (dialect.cpp).
    const auto rank = [](const QVariant &value) {
        if (value.isNull())
            return 0;
        // Any non-null value that is not a QString ranks as a number, not only qint64 and double.
        return value.typeId() == QMetaType::QString ? 2 : 1;
    };
    const int classA = rank(a);
    const int classB = rank(b);
    if (classA != classB)
        return classA < classB ? -1 : 1;
    // Two qint64 values compare exactly: 9007199254740993 and 9007199254740992 would be equal as
    // doubles. A mixed pair such as 3 and 2.5 compares as doubles and gives 1.
    if (classA == 1) {
        // Whole numbers compare exactly; a real number with a whole one by value.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (classA == 2) {
        // Comparing UTF-8 bytes puts "Z" (0x5A) before "a" (0x61) and every ASCII letter before
        // "è".
        const QByteArray x = a.toString().toUtf8();
        const QByteArray y = b.toString().toUtf8();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Only two null values reach this point, and they compare equal.
    return 0;
}

} // namespace platform
