#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The records that a program keeps: their table and how the program calls them.
struct RecordTable
{
    QString table;         // "Gears"
    QString one;           // "ingranaggio"
    QString many;          // "ingranaggi"
    QString csvFileName;   // the name a file dialog suggests
};

inline const RecordTable gearRecords{QStringLiteral("Gears"), QStringLiteral("ingranaggio"),
                                     QStringLiteral("ingranaggi"),
                                     QStringLiteral("ingranaggi.csv")};
inline const RecordTable packRecords{QStringLiteral("Lipo"), QStringLiteral("pacco"),
                                     QStringLiteral("pacchi"), QStringLiteral("pacchi.csv")};

// Writes every row of the table, in ID order, as a CSV file that a spreadsheet opens as it is:
// UTF-8 with a byte-order mark, a header with the column names, RFC 4180 quoting, CRLF line
// ends; no value is an empty field. The file is replaced only once complete. Gives the number
// of rows written.
qint64 exportCsv(const QString &driveFolder, const QString &table, const QString &file);

// Writes records (the header first) as a CSV file with the rules of exportCsv, replaced only
// once complete. The shared database's own files under driveFolder are refused as file.
void saveCsvFile(const QString &driveFolder, const QList<QStringList> &records,
                 const QString &file);

// Writes the packs' history (LipoLog) with the same rules: a header row, then one row per entry
// in pack and date order, the table's columns followed by the pack's P and M. Gives the number
// of entries written.
qint64 exportPackHistory(const QString &driveFolder, const QString &file);

// Writes a consistent copy of the shared database to file.
void backupDatabase(const QString &driveFolder, const QString &file);

// The same two, each giving the message that says what it did, for the user:
// "Esportati 3 ingranaggi in /home/…/ingranaggi.csv", "Copia di sicurezza salvata in …".
QString exportRecords(const QString &driveFolder, const RecordTable &records,
                      const QString &file);
QString saveBackup(const QString &driveFolder, const QString &file);
// "Esportate 12 voci dello storico dei pacchi in …"
QString exportHistoryRecords(const QString &driveFolder, const QString &file);

} // namespace platform
