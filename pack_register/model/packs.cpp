/*
 * Builds the texts of the pack window: a pack's list items from a recordset row, the SQL
 * statements sent to the table Lipo, the history window's title and the status messages that carry
 * values. The statements are plain text with each value set in single quotes after
 * platform::doubledQuotes, so that a value such as New'pack is sent as 'New''pack' and stays one
 * literal. The pack's values come in the order of packColumns, and insertPack and updatePack read
 * them in that order.
 */
#include "pack_register/model/packs.h"

#include "platform/store/connection.h"
#include "platform/store/recordset.h"
#include "platform/store/statement.h"

namespace pack_register {

namespace {

const QChar tab = QLatin1Char('\t');

// Pairs each value with the piece at its index, so values must follow packColumns' order. The
// pieces are joined by "', " and carry no closing quote, so the result ends inside the last
// literal; updatePack closes it with the "' WHERE" that follows.
QString assignments(const QStringList &values)
{
    // Twelve pieces, one per entry of packColumns, each opening its column's quoted literal.
    static const char *const pieces[] = {"M = '",  "A = '",    "C = '",   "GR = '",
                                         "H = '",  "D = '",    "DATA = '", "mh = '",
                                         "NS = '", "TS = '",   "P = '",   "F = '"};
    QStringList assigned;
    for (int i = 0; i < values.size(); ++i)
        assigned << QLatin1String(pieces[i]) + platform::doubledQuotes(values.at(i));
    return assigned.join(QStringLiteral("', "));
}

} // namespace

// Reads the row's current values by column name into the eight listed fields.
PackRow currentPack(const platform::Recordset &recordset)
{
    return {recordset.text(QStringLiteral("ID")), recordset.text(QStringLiteral("M")),
            recordset.text(QStringLiteral("P")),  recordset.text(QStringLiteral("A")),
            recordset.text(QStringLiteral("C")),  recordset.text(QStringLiteral("GR")),
            recordset.text(QStringLiteral("H")),  recordset.text(QStringLiteral("TS"))};
}

QString pickerItem(const PackRow &pack)
{
    // With id 1, model Orion and pack number 1 this begins "1   -      Modello  Orion\t     Pacco
    // N°  1"; every later field is preceded by a tab and its caption.
    return pack.id + QLatin1String("   -      Modello  ") + pack.m + tab
           + QStringLiteral("     Pacco N°  ") + pack.p + tab + QStringLiteral("     Capacità  ")
           + pack.a + tab + QLatin1String("      Scarica  ") + pack.c + tab
           + QLatin1String("      Peso  ") + pack.gr + tab + QLatin1String("      Package  ")
           + pack.h + tab + QLatin1String("      Tempo Sc.  ") + pack.ts;
}

QString listItem(const PackRow &pack)
{
    // Same fields and order as pickerItem, only the spaces around the captions differ.
    return pack.id + QLatin1String("   -      Modello  ") + pack.m + tab
           + QStringLiteral("   Pacco N°  ") + pack.p + tab + QStringLiteral("   Capacità  ")
           + pack.a + tab + QLatin1String("    Scarica  ") + pack.c + tab
           + QLatin1String("   Peso  ") + pack.gr + tab + QLatin1String("Package  ") + pack.h
           + tab + QLatin1String("Tempo Sc.  ") + pack.ts;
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
    // Values are joined as "', '" between one opening "('" and one closing "')", which gives one
    // quoted literal per column in the listed order.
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

QString historyTitle(const QString &number, const QString &model)
{
    return QStringLiteral("Storico pacco ") + number + QStringLiteral(" — ") + model;
}

namespace messages {

QString cardUpdated(const QString &number, const QString &model, const QString &resistance,
                    const QString &discharges)
{
    // A pack without a number shows "-" in its field.
    const QString shown = number.trimmed();
    // Example: number " 3 " and model Orion give "3 — Orion", while "-" or blanks give just Orion.
    const QString pack = shown.isEmpty() || shown == QLatin1String("-")
                             ? model
                             : shown + QStringLiteral(" — ") + model;
    // An empty resistance means the card kept its own value, so the message says m Ohm was left
    // unchanged instead of showing a value.
    return QStringLiteral("Scheda del pacco ") + pack + QStringLiteral(" aggiornata: ")
           + (resistance.isEmpty()
                  ? QStringLiteral("m Ohm invariato (nessuna misura nello storico)")
                  : QStringLiteral("m Ohm ") + resistance)
           + QStringLiteral(", Numero Scariche ") + discharges;
}

} // namespace messages

QString messages::packChangedOnSave(const QStringList &changes)
{
    // The changes are joined with ", " after "ora:", for example "ora: m Ohm 9" when one field
    // changed.
    return QStringLiteral("Non salvato: un altro computer ha cambiato questo pacco dopo la "
                          "scelta; ora: %1. I campi tengono le modifiche: SAVE di nuovo le "
                          "scrive al suo posto")
        .arg(changes.join(QLatin1String(", ")));
}

} // namespace pack_register
