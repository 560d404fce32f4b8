/*
 * Builds the pack window's list items straight from a recordset row, and the statements sent to
 * the table Lipo. Both list texts come from one helper that pairs fixed caption pieces with eight
 * columns read by name; the picker and the list differ only in spacing. The statements set each
 * value in single quotes after platform::doubledQuotes and take the values in the order of the
 * table's columns.
 */
#include "pack_register/packs.h"

#include "platform/controls.h"
#include "platform/database.h"

namespace pack_register {

namespace {

// Builds an item from the row's values and the fixed pieces that precede each of them.
QString item(const platform::Recordset &row, const QStringList &pieces)
{
    // The columns read, in the order their pieces are given; the piece at index i goes before
    // fields[i].
    static const char *const fields[] = {"ID", "M", "P", "A", "C", "GR", "H", "TS"};
    QString text;
    // The loop runs over the pieces, so each caller's list holds the eight pieces that match
    // fields.
    for (int i = 0; i < pieces.size(); ++i)
        text += pieces.at(i) + row.text(QLatin1String(fields[i]));
    return text;
}

QString assignments(const QStringList &values)
{
    // One piece per column in the order of the values, each opening that column's quoted literal.
    static const char *const pieces[] = {"M = '",  "A = '",    "C = '",   "GR = '",
                                         "H = '",  "D = '",    "DATA = '", "mh = '",
                                         "NS = '", "TS = '",   "P = '",   "F = '"};
    QStringList assigned;
    for (int i = 0; i < values.size(); ++i)
        assigned << QLatin1String(pieces[i]) + platform::doubledQuotes(values.at(i));
    // The last literal is left open here; updatePack closes it with "' WHERE".
    return assigned.join(QStringLiteral("', "));
}

} // namespace

QString pickerItem(const platform::Recordset &row)
{
    // The first piece is empty so the text starts with the id; the rest put a tab and a caption
    // before each field.
    static const QStringList pieces = {
        QString(),
        QStringLiteral("   -      Modello  "),
        QStringLiteral("\t     Pacco N°  "),
        QStringLiteral("\t     Capacità  "),
        QStringLiteral("\t      Scarica  "),
        QStringLiteral("\t      Peso  "),
        QStringLiteral("\t      Package  "),
        QStringLiteral("\t      Tempo Sc.  ")};
    return item(row, pieces);
}

QString listItem(const platform::Recordset &row)
{
    static const QStringList pieces = {
        QString(),
        QStringLiteral("   -      Modello  "),
        QStringLiteral("\t   Pacco N°  "),
        QStringLiteral("\t   Capacità  "),
        QStringLiteral("\t    Scarica  "),
        QStringLiteral("\t   Peso  "),
        QStringLiteral("\tPackage  "),
        QStringLiteral("\tTempo Sc.  ")};
    return item(row, pieces);
}

namespace statements {

QString selectPack(qint64 id)
{
    return QStringLiteral("SELECT * FROM Lipo WHERE id = ") + QString::number(id);
}

QString insertPack(const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted << platform::doubledQuotes(value);
    // Each value is quoted separately and joined with "', '", so the column list and the values
    // must match in count and order.
    return QStringLiteral("INSERT INTO Lipo (M, A, C, GR, H, D,Data, mh, NS, TS,P, F) VALUES ('")
           + quoted.join(QStringLiteral("', '")) + QStringLiteral("')");
}

QString updatePack(const QStringList &values, qint64 id)
{
    return QStringLiteral("UPDATE Lipo SET ") + assignments(values)
           + QStringLiteral("' WHERE id = ") + QString::number(id);
}

QString deletePack(qint64 id)
{
    return QStringLiteral("DELETE * FROM Lipo WHERE id = ") + QString::number(id);
}

} // namespace statements

} // namespace pack_register
