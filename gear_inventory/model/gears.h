#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Recordset;
}

namespace gear_inventory {

// One record of the table Gears, each field as its text (no value reads as no characters).
struct GearRow
{
    QString id;
    QString d;   // tooth count
    QString m;   // module
    QString t;   // type: "C" spur gear, "P" pinion
    QString qty; // pieces in stock
};

// The fields ID, D, M, T and QTY of the recordset's current row.
GearRow currentGear(const platform::Recordset &recordset);

// The two texts of a gear in the complete list: the record picker's and the record list's.
QString fullPickerItem(const GearRow &gear);
QString fullListItem(const GearRow &gear);

// The two texts of a gear in a list of one type and module.
QString filteredPickerItem(const GearRow &gear);
QString filteredListItem(const GearRow &gear);

// List rows of the team's usual values (ID up to 5 digits, tooth count up to 3, any module,
// QTY up to 4), in both layouts, which the list shows whole.
QStringList usualListRows();

// The statements sent to the table Gears.
namespace statements {
inline const QString allByModule =
    QStringLiteral("SELECT ID, D, M, T, QTY FROM Gears ORDER BY M ASC");
inline const QString allByTeeth =
    QStringLiteral("SELECT ID, D, M, T, QTY FROM Gears ORDER BY D ASC");
// The gears that may be below their minimum: all that have one but those whose QTY is a
// whole number at or above it. Whole is 1 where QTY and Min are both whole numbers (the gear
// is then below its minimum); otherwise QTY and Min are read as texts.
inline const QString mayNeedOrdering = QStringLiteral(
    "SELECT ID, typeof(QTY) = 'integer' AND typeof(Min) = 'integer' AS Whole, QTY, Min "
    "FROM Gears WHERE Min IS NOT NULL "
    "AND NOT (typeof(QTY) = 'integer' AND typeof(Min) = 'integer' AND QTY >= Min)");
// The gears that have a minimum stock, by type, module and tooth count.
inline const QString withMinimum =
    QStringLiteral("SELECT ID, D, M, T, QTY, Min FROM Gears WHERE Min IS NOT NULL "
                   "ORDER BY T, M, D, ID");
QString selectGear(qint64 id);
// The columns of a gear that the window shows and edits, in the order of its fields.
inline const QStringList editedColumns = {QStringLiteral("D"), QStringLiteral("M"),
                                          QStringLiteral("T"), QStringLiteral("QTY")};
QString insertGear(const QString &d, const QString &m, const QString &t, const QString &qty);
QString updateGear(const QString &d, const QString &m, const QString &t, const QString &qty,
                   qint64 id);
QString deleteGear(qint64 id);
// A gear's type, module, tooth count and minimum stock.
QString minimumOf(qint64 id);
// Sets a gear's minimum stock (digits), or removes it (an empty text).
QString setMinimum(qint64 id, const QString &minimum);
// The gears of one module ("0.4", "0.6", "48", "64") and type ("C", "P"), by tooth count.
QString gearsOf(const QString &module, const QString &type);
// Every column of the gears whose IDs are ids (those that are still there).
QString gearsWithIds(const QList<qint64> &ids);
} // namespace statements

// The title of the list of one type ("C", "P") and module, as FIND writes it.
QString listTitle(const QString &type, const QString &module);

// The messages of the status label.
namespace messages {
inline const QString fullListLoaded = QStringLiteral("Lista Completa");
inline const QString loadingFullList = QStringLiteral("Lista Completa ");
inline const QString pickAValidItem = QStringLiteral("Selezionare un Dato valido");
inline const QString teethMissing = QStringLiteral("Denti");
inline const QString moduleMissing = QStringLiteral("Inserire Modulo");
inline const QString typeMissing = QStringLiteral("Tipo");
inline const QString quantityInvalid = QStringLiteral("QTY");
inline const QString inserted = QStringLiteral("Inserimento effettuato con successo");
// A SAVE repeated after its first run's answer was lost, which had arrived after all.
inline const QString insertedBefore = QStringLiteral(
    "Inserimento già effettuato: la conferma del server era andata persa, non è stato ripetuto");
inline const QString deleted = QStringLiteral("Record Eliminato");
inline const QString pickAnItem = QStringLiteral("Selezionare Elemento");
inline const QString cleared = QStringLiteral("Valori Annullati ");
inline const QString gearVanished =
    QStringLiteral("Il record scelto non esiste più: è stato eliminato");
inline const QString minimumInvalid =
    QStringLiteral("Scorta minima: un numero intero (solo cifre), vuoto per nessuna");
inline const QString minimumRemoved = QStringLiteral("Scorta minima tolta: ");
inline const QString minimumSet = QStringLiteral("Scorta minima %1: ");
inline const QString gearVanishedOnSave = QStringLiteral(
    "Il record scelto non esiste più: è stato eliminato. Le modifiche non sono state salvate");
// A SAVE over a gear that another program changed since it was picked: what it holds now
// (tooth count, module, type, quantity); the fields keep what the user typed.
QString gearChangedOnSave(const QList<std::optional<QString>> &now);
// A minimum that another program changed while the dialog stood open: what it is now (no
// value: none), before the gear's name; nothing was written.
QString minimumChangedMeanwhile(const std::optional<QString> &now);
// What an empty list of one type and module says in its own area: which filter left it
// empty, and how to see every gear.
QString emptyFilteredList(const QString &type, const QString &module);
} // namespace messages

} // namespace gear_inventory
