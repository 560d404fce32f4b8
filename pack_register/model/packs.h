#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Recordset;
}

namespace pack_register {

// The columns of the table Lipo that the pack fields hold, in the order of the statements.
inline const QStringList packColumns = {
    QStringLiteral("M"),  QStringLiteral("A"),  QStringLiteral("C"),    QStringLiteral("GR"),
    QStringLiteral("H"),  QStringLiteral("D"),  QStringLiteral("Data"), QStringLiteral("mH"),
    QStringLiteral("NS"), QStringLiteral("TS"), QStringLiteral("P"),    QStringLiteral("F")};

// The fields of a pack that its list items show, each as its text (no value: no characters).
struct PackRow
{
    QString id;
    QString m;  // model
    QString p;  // pack number
    QString a;  // capacity
    QString c;  // discharge rating
    QString gr; // weight
    QString h;  // package
    QString ts; // discharge time
};

// The listed fields of the recordset's current row.
PackRow currentPack(const platform::Recordset &recordset);

// The title of a pack's history window: "Storico pacco <Pacco N°> — <Modello>".
QString historyTitle(const QString &number, const QString &model);

// The two texts of a pack in the lists: the record picker's and the record list's.
QString pickerItem(const PackRow &pack);
QString listItem(const PackRow &pack);

// The statements sent to the table Lipo. values are the texts of the pack fields in the order
// of packColumns.
namespace statements {
inline const QString startUp = QStringLiteral(
    "SELECT ID, M, A, C, GR, H, D, Data, mH, NS, TS, P, F FROM Lipo ORDER BY M ASC");
inline const QString reload =
    QStringLiteral("SELECT ID, M, A, C, GR, H, TS , P FROM Lipo ORDER BY M ASC");
QString selectPack(qint64 id);
QString insertPack(const QStringList &values);
QString updatePack(const QStringList &values, qint64 id);
QString deletePack(qint64 id);
} // namespace statements

// The messages of the status label.
namespace messages {
inline const QString fullListLoaded = QStringLiteral("Lista Completa");
inline const QString loadingFullList = QStringLiteral("Lista Completa ");
inline const QString pickAValidItem = QStringLiteral("Selezionare un Dato valido");
inline const QString modelMissing = QStringLiteral("Inserire Modello");
inline const QString capacityMissing = QStringLiteral("Inserire Capacità");
inline const QString ratingMissing = QStringLiteral("Inserire Scarica");
inline const QString weightInvalid = QStringLiteral("Inserire Peso");
inline const QString packageMissing = QStringLiteral("Inserire Package");
inline const QString inserted = QStringLiteral("Inserimento effettuato con successo");
// A SAVE repeated after its first run's answer was lost, which had arrived after all.
inline const QString insertedBefore = QStringLiteral(
    "Inserimento già effettuato: la conferma del server era andata persa, non è stato ripetuto");
inline const QString pickAnItem = QStringLiteral("Selezionare Elemento");
inline const QString deleted = QStringLiteral("Record Eliminato");
inline const QString cleared = QStringLiteral("Valori Annullati ");
inline const QString packVanished =
    QStringLiteral("Il pacco scelto non esiste più: è stato eliminato");
inline const QString packVanishedOnSave = QStringLiteral(
    "Il pacco scelto non esiste più: è stato eliminato. Le modifiche non sono state salvate");
// A SAVE over a pack that another program changed since it was picked: the fields that it
// changed, each as its caption and its value now; the fields keep what the user typed.
QString packChangedOnSave(const QStringList &changes);
// The history's "Aggiorna scheda": what stopped the save, after this, or which pack got which
// values (an empty resistance: the card kept its own).
inline const QString cardNotUpdated = QStringLiteral("Scheda del pacco non aggiornata: ");
QString cardUpdated(const QString &number, const QString &model, const QString &resistance,
                    const QString &discharges);
} // namespace messages

} // namespace pack_register
