#include "platform/store/recordset.h"

#include "platform/store/engine_p.h"
#include "platform/store/serverconnection.h"
#include "platform/store/storedtext.h"

#include <QRegularExpression>

#include <limits>

namespace platform {

using namespace engine;

Recordset::Recordset() = default;

Recordset::Recordset(Recordset &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_rows(std::move(other.m_rows)),
      m_row(std::exchange(other.m_row, 0)),
      m_columns(std::move(other.m_columns)),
      m_eof(std::exchange(other.m_eof, true))
{}

Recordset &Recordset::operator=(Recordset &&other) noexcept
{
    if (this != &other) {
        close();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_rows = std::move(other.m_rows);
        m_row = std::exchange(other.m_row, 0);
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
    if (ServerConnection *server = connection.server()) {
        observe(sql);
        const ServerStatement statement = toServerStatement(sql);
        m_rows = std::make_unique<ServerRows>(server->query(statement.sql, statement.values));
        m_columns = m_rows->columns;
        m_row = 0;
        m_eof = m_rows->rows.isEmpty();
        return;
    }
    m_stmt = prepareSingle(connection.handle(), sql);
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    step();
}

bool Recordset::isOpen() const
{
    return m_stmt || m_rows;
}

void Recordset::step()
{
    if (m_rows) {
        m_eof = ++m_row >= m_rows->rows.size();
        return;
    }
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

namespace {

// A real number as the server writes it: Qt reads "inf" but not the server's "Infinity".
double serverReal(const QString &text)
{
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    return text.toDouble();
}

} // namespace

namespace engine {

QVariant serverValue(const ServerRows &rows, qsizetype row, int column)
{
    const std::optional<QString> &field = rows.rows.at(row).at(column);
    if (!field)
        return {};
    bool whole = false;
    const qint64 number = field->toLongLong(&whole);
    switch (rows.kinds.at(column)) {
    case ServerRows::Kind::Truth:
        return QVariant::fromValue<qint64>(*field == QLatin1String("t") ? 1 : 0);
    case ServerRows::Kind::Whole:
        return QVariant::fromValue<qint64>(number);
    case ServerRows::Kind::Real:
        // A numeric result (a sum of whole numbers) without a fraction stays whole.
        return whole ? QVariant::fromValue<qint64>(number) : QVariant(serverReal(*field));
    case ServerRows::Kind::TypedText: {
        // The server keeps a number in such a column as its text, written as its own
        // number types write it (tkx_kind on the server tells them apart the same way).
        static const QRegularExpression real(QStringLiteral(
            "^-?([0-9]+([.][0-9]*)?|[.][0-9]+)(e[-+]?[0-9]+)?$|^-?Infinity$|^NaN$"));
        if (whole && !field->startsWith(u'+'))
            return QVariant::fromValue<qint64>(number);
        if (real.match(*field).hasMatch())
            return serverReal(*field);
        break;
    }
    case ServerRows::Kind::Text:
        break;
    }
    return *field;
}

} // namespace engine

QVariant Recordset::valueAt(int column) const
{
    checkColumn(column);
    if (m_rows)
        return serverValue(*m_rows, m_row, column);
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
    if (m_rows)
        return !m_rows->rows.at(m_row).at(column).has_value();
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Recordset::text(const QString &field) const
{
    return textAt(columnIndex(field));
}

QString Recordset::textAt(int column) const
{
    checkColumn(column);
    if (m_rows) {
        const QVariant value = serverValue(*m_rows, m_row, column);
        return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                   : value.toString();
    }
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
    if (!isOpen() || m_eof)
        throw DatabaseError(QStringLiteral("non ci sono altre righe: il recordset è alla "
                                           "fine"));
    step();
}

void Recordset::close()
{
    sqlite3_finalize(std::exchange(m_stmt, nullptr));
    m_rows.reset();
    m_row = 0;
    m_columns.clear();
    m_eof = true;
}

int compareInStoredOrder(const QVariant &a, const QVariant &b)
{
    // The file's engine sorts by storage class, then within it; the server's statements are
    // written to sort the same way (statement.cpp).
    const auto rank = [](const QVariant &value) {
        if (value.isNull())
            return 0;
        return value.typeId() == QMetaType::QString ? 2 : 1;
    };
    const int classA = rank(a);
    const int classB = rank(b);
    if (classA != classB)
        return classA < classB ? -1 : 1;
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
        const QByteArray x = a.toString().toUtf8();
        const QByteArray y = b.toString().toUtf8();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return 0;
}

} // namespace platform
