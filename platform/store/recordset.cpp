#include "platform/store/recordset.h"

#include "platform/store/engine_p.h"
#include "platform/store/storedtext.h"

namespace platform {

using namespace engine;

Recordset::Recordset(Recordset &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_columns(std::move(other.m_columns)),
      m_eof(std::exchange(other.m_eof, true))
{}

Recordset &Recordset::operator=(Recordset &&other) noexcept
{
    if (this != &other) {
        close();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_columns = std::move(other.m_columns);
        m_eof = std::exchange(other.m_eof, true);
    }
    return *this;
}

Recordset::~Recordset()
{
    close();
}

void Recordset::open(const QString &sql, const Connection &connection)
{
    close();
    m_stmt = prepareSingle(connection.handle(), sql);
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    step();
}

void Recordset::step()
{
    const int rc = sqlite3_step(m_stmt);
    m_eof = rc != SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString message = describeError(sqlite3_db_handle(m_stmt));
        close();
        throw DatabaseError(message);
    }
}

void Recordset::checkColumn(int column) const
{
    if (!m_stmt)
        throw DatabaseError(QStringLiteral("The recordset is closed."));
    if (m_eof)
        throw DatabaseError(QStringLiteral("There is no current row: the recordset is at its "
                                           "end."));
    if (column < 0 || column >= m_columns.size())
        throw DatabaseError(QStringLiteral("No field number %1 in the result.").arg(column));
}

int Recordset::columnIndex(const QString &field) const
{
    if (!m_stmt)
        throw DatabaseError(QStringLiteral("The recordset is closed."));
    if (m_eof) {
        throw DatabaseError(QStringLiteral("There is no current row: the recordset is at its "
                                           "end (field %1).").arg(field));
    }
    const int index = fieldIndex(field);
    if (index < 0)
        throw DatabaseError(QStringLiteral("No field named %1 in the result.").arg(field));
    return index;
}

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
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    default:
        // Text (and blobs) are read with their length, so embedded characters survive.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return storedText(data, sqlite3_column_bytes(m_stmt, column));
    }
}

bool Recordset::isNull(const QString &field) const
{
    return isNullAt(columnIndex(field));
}

bool Recordset::isNullAt(int column) const
{
    checkColumn(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Recordset::text(const QString &field) const
{
    return textAt(columnIndex(field));
}

QString Recordset::textAt(int column) const
{
    checkColumn(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(m_stmt, column), 'g', 15);
    default:
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return storedText(data, sqlite3_column_bytes(m_stmt, column));
    }
}

void Recordset::moveNext()
{
    if (!m_stmt || m_eof)
        throw DatabaseError(QStringLiteral("There is no further row: the recordset is at its "
                                           "end."));
    step();
}

void Recordset::close()
{
    sqlite3_finalize(std::exchange(m_stmt, nullptr));
    m_columns.clear();
    m_eof = true;
}

} // namespace platform
