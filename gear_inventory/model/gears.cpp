/*
 * Turns gear records into the texts shown in the lists, the SQL statements the window runs and its
 * Italian messages. currentGear reads the named columns of the current row into a GearRow, and
 * four functions lay that row out for the picker and for the list, each in the full and in the
 * filtered layout, with fields split by tabs. The insert and update statements pass every text
 * value through doubledQuotes, while IDs and the minimum are written as numbers. The messages tell
 * the user that another computer changed a gear or a minimum, or that a filtered list is empty.
 */
#include "gear_inventory/model/gears.h"

#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/store/statement.h"

namespace gear_inventory {

namespace {
// The tab separates the fields within every list and picker row.
const QChar tab = QLatin1Char('\t');
}

GearRow currentGear(const platform::Recordset &recordset)
{
    // Columns are read by name in the order ID, D, M, T, QTY, which is the order of GearRow's
    // fields.
    return {recordset.text(QStringLiteral("ID")), recordset.text(QStringLiteral("D")),
            recordset.text(QStringLiteral("M")), recordset.text(QStringLiteral("T")),
            recordset.text(QStringLiteral("QTY"))};
}

QString fullPickerItem(const GearRow &gear)
{
    // For ID 12, D 30, M 0.6, T C and QTY 5, the row starts "12   -      Denti  30", then a tab,
    // then the module, type and quantity parts.
    return gear.id + QLatin1String("   -      Denti  ") + gear.d + tab + QLatin1String("    ")
           + QLatin1String("     Modulo    ") + gear.m + tab + QLatin1String("      Tipo    ")
           + gear.t + tab + QLatin1String("    QTY   ") + gear.qty;
}

QString fullListItem(const GearRow &gear)
{
    return gear.id + QLatin1String("   -      Denti  ") + gear.d + tab
           + QLatin1String("     Modulo  ") + gear.m + tab + QLatin1String("Tipo  ") + gear.t
           + tab + QLatin1String("   QTY   ") + gear.qty;
}

QString filteredPickerItem(const GearRow &gear)
{
    // The filtered layouts also put a tab before the tooth count, not only after it.
    return gear.id + QLatin1String("    -    Denti   ") + tab + gear.d + tab
           + QLatin1String("      Modulo    ") + gear.m + tab + QLatin1String("      Tipo    ")
           + gear.t + tab + QLatin1String("    QTY   ") + gear.qty;
}

QString filteredListItem(const GearRow &gear)
{
    return gear.id + QLatin1String("    -    Denti ") + tab + gear.d + tab
           + QLatin1String(" Modulo ") + gear.m + tab + QLatin1String("Tipo  ") + gear.t + tab
           + QLatin1String("   QTY   ") + gear.qty;
}

QStringList usualListRows()
{
    QStringList rows;
    // One full row and one filtered row for each of the four modules, eight rows in all, with the
    // same ID, teeth, type and quantity.
    for (const QString module : {QStringLiteral("0.4"), QStringLiteral("0.6"),
                                 QStringLiteral("48"), QStringLiteral("64")}) {
        const GearRow gear{QStringLiteral("99999"), QStringLiteral("123"), module,
                           QStringLiteral("C"), QStringLiteral("9999")};
        rows << fullListItem(gear) << filteredListItem(gear);
    }
    return rows;
}

QString listTitle(const QString &type, const QString &module)
{
    // Any type other than "C" gets the pinion title.
    return (type == QLatin1String("C") ? QStringLiteral("Lista Corone Modulo ")
                                        : QStringLiteral("Lista Pignioni Modulo "))
           + module;
}

namespace statements {

using platform::doubledQuotes;

QString selectGear(qint64 id)
{
    return QStringLiteral("SELECT * FROM Gears WHERE id = ") + QString::number(id);
}

QString insertGear(const QString &d, const QString &m, const QString &t, const QString &qty)
{
    // Each value is wrapped in single quotes after its quotes are doubled, so a ' inside the text
    // stays part of the value.
    return QStringLiteral("INSERT INTO Gears (D, M, T, QTY) VALUES ('") + doubledQuotes(d)
           + QStringLiteral("', '") + doubledQuotes(m) + QStringLiteral("', '")
           + doubledQuotes(t) + QStringLiteral("', '") + doubledQuotes(qty)
           + QStringLiteral("')");
}

QString updateGear(const QString &d, const QString &m, const QString &t, const QString &qty,
                   qint64 id)
{
    return QStringLiteral("UPDATE Gears SET D = '") + doubledQuotes(d)
           + QStringLiteral("', M = '") + doubledQuotes(m) + QStringLiteral("', T = '")
           + doubledQuotes(t) + QStringLiteral("', QTY = '") + doubledQuotes(qty)
           + QStringLiteral("' WHERE id = ") + QString::number(id);
}

QString deleteGear(qint64 id)
{
    return QStringLiteral("DELETE * FROM Gears WHERE id = ") + QString::number(id);
}

QString minimumOf(qint64 id)
{
    // Reads the same columns as gearsWithIds, Min included.
    return QStringLiteral("SELECT ID, D, M, T, QTY, Min FROM Gears WHERE ID = ")
           + QString::number(id);
}

QString setMinimum(qint64 id, const QString &minimum)
{
    // Blank text stores NULL; other text is trimmed and written as a whole number, so " 12 " gives
    // 12 and text that is not a number gives 0.
    const QString value = minimum.trimmed().isEmpty()
                              ? QStringLiteral("NULL")
                              : QString::number(minimum.trimmed().toLongLong());
    return QStringLiteral("UPDATE Gears SET Min = ") + value + QStringLiteral(" WHERE ID = ")
           + QString::number(id);
}

QString gearsOf(const QString &module, const QString &type)
{
    return QStringLiteral("SELECT * FROM Gears where M= '") + module
           + QStringLiteral("' AND T='") + type + QStringLiteral("' order by d");
}

QString gearsWithIds(const QList<qint64> &ids)
{
    QStringList numbers;
    numbers.reserve(ids.size());
    for (const qint64 id : ids)
        numbers << QString::number(id);
    // For the IDs 4 and 9 the statement ends "WHERE ID IN (4, 9)", in whatever order the list
    // holds them.
    return QStringLiteral("SELECT ID, D, M, T, QTY, Min FROM Gears WHERE ID IN (")
           + numbers.join(QStringLiteral(", ")) + u')';
}

} // namespace statements

QString messages::gearChangedOnSave(const QList<std::optional<QString>> &now)
{
    // A position that is missing or holds no value is shown as "(vuoto)".
    const auto shown = [&](int i) { return now.value(i).value_or(QStringLiteral("(vuoto)")); };
    return QStringLiteral("Non salvato: un altro computer ha cambiato questo ingranaggio dopo la "
                          "scelta; ora è Denti %1, Modulo %2, Tipo %3, QTY %4. I campi tengono "
                          "le modifiche: SAVE di nuovo le scrive al suo posto")
        .arg(shown(0), shown(1), shown(2), shown(3));
}

QString messages::minimumChangedMeanwhile(const std::optional<QString> &now)
{
    // A gear with no minimum is shown as "nessuna".
    return QStringLiteral("Scorta minima non salvata: un altro computer l'ha cambiata mentre il "
                          "dialogo era aperto, ora è %1: ")
        .arg(now.value_or(QStringLiteral("nessuna")));
}

QString messages::emptyFilteredList(const QString &type, const QString &module)
{
    // The note starts with the title of the filtered list, then points the user to LOAD ALL to see
    // every gear.
    return listTitle(type, module)
           + QStringLiteral(": nessun ingranaggio.\nL'elenco mostra solo questo tipo e modulo:\n"
                            "LOAD ALL mostra tutto il magazzino.");
}

} // namespace gear_inventory
