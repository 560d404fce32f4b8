#include "platform/store/teamserver.h"

#include "platform/store/database.h"
#include "platform/store/engine_p.h"
#include "platform/store/drivepath.h"
#include "platform/store/pictures.h"
#include "platform/store/files.h"
#include "platform/store/recordset.h"
#include "platform/store/schema.h"

#include <QFile>
#include <QScopeGuard>

// Copies between the team's server and a database file: a backup of the server is the same
// SQLite file that a backup of the local file gives, so that one restore takes either; the
// rows of a file go onto the server when a team moves there or restores a backup.

namespace platform {

void beginWithSuiteTablesLocked(ServerConnection &server, const QString &mode)
{
    QStringList tables;
    for (const TableLayout &table : suiteTables())
        tables << table.name;
    server.execute(QStringLiteral("BEGIN"));
    server.execute(QStringLiteral("LOCK TABLE %1 IN %2 MODE")
                       .arg(tables.join(QStringLiteral(", ")), mode));
}

void followHighestId(ServerConnection &server, const QString &table)
{
    server.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                  "(SELECT MAX(ID) FROM %1)) FROM %1 LIMIT 1")
                       .arg(table.toLower()));
}

QList<qint64> copyRowsToServer(Connection &file, ServerConnection &server)
{
    // Every table from one snapshot of the file: a program that writes it meanwhile (a pack
    // deleted with its history) is seen whole or not at all.
    file.execute(QStringLiteral("BEGIN"));
    const auto endReading = qScopeGuard([&] {
        try {
            file.execute(QStringLiteral("COMMIT"));
        } catch (const Failure &) {
            // Only read: nothing of the file depends on the end of this transaction.
        }
    });
    QList<qint64> copied;
    for (const TableLayout &table : suiteTables()) {
        // A file of an older layout lacks some columns, or the packs' history.
        const QStringList columns = presentColumns(file, table);
        copied << 0;
        if (columns.isEmpty())
            continue;
        QStringList parameters;
        for (qsizetype i = 1; i <= columns.size(); ++i)
            parameters << u'$' + QString::number(i);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table.name, columns.join(QStringLiteral(", ")),
                                        parameters.join(QStringLiteral(", ")));
        // An entry of a pack's history comes only with its pack: one that a deleted pack left
        // behind (older programs let it) has no pack to come with.
        const QString ofPacks = columns.contains(QStringLiteral("Lipo"), Qt::CaseInsensitive)
                                    ? QStringLiteral(" WHERE Lipo IN (SELECT ID FROM Lipo)")
                                    : QString();
        Recordset rows;
        for (rows.open(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY ID")
                           .arg(columns.join(QStringLiteral(", ")), table.name, ofPacks),
                       file);
             !rows.eof(); rows.moveNext()) {
            QVariantList values;
            for (int column = 0; column < columns.size(); ++column)
                values << rows.valueAt(column);
            try {
                server.execute(insert, values);
            } catch (const Failure &failure) {
                // A lost connection is no refusal of the record: it is said as it is.
                if (!server.isOpen())
                    throw;
                throw Failure(QStringLiteral("il record %1 di %2 non è stato accettato: %3")
                                  .arg(values.value(0).toString(), table.name,
                                       failure.description()));
            }
            ++copied.last();
        }
        followHighestId(server, table.name);
    }
    return copied;
}

namespace engine {

namespace {

void bind(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (value.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
    } else {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        raise(db);
}

void run(sqlite3 *db, const QString &sql, const QVariantList &values = {})
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        raise(db);
    auto finalize = qScopeGuard([stmt] { sqlite3_finalize(stmt); });
    for (int i = 0; i < values.size(); ++i)
        bind(db, stmt, i + 1, values.at(i));
    if (sqlite3_step(stmt) != SQLITE_DONE)
        raise(db);
}

// Copies each table's rows, IDs kept, and the next ID each table gives.
void copyTables(ServerConnection &server, sqlite3 *copy)
{
    for (const TableLayout &table : suiteTables()) {
        const QString columns = table.columns.join(QStringLiteral(", "));
        QStringList parameters;
        for (qsizetype i = 1; i <= table.columns.size(); ++i)
            parameters << u'?' + QString::number(i);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table.name, columns, parameters.join(u','));
        const ServerRows rows = server.query(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(columns, table.name));
        for (qsizetype row = 0; row < rows.rows.size(); ++row) {
            QVariantList values;
            for (int column = 0; column < rows.columns.size(); ++column)
                values << serverValue(rows, row, column);
            run(copy, insert, values);
        }
        // The highest ID that the server ever gave, deleted records included, as SQLite
        // keeps it for a table whose IDs are never given twice.
        const auto given = server.rows(
            QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence('%1', 'id'))")
                .arg(table.name.toLower()));
        if (const auto last = given.value(0).value(0); last) {
            run(copy, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?1"),
                {table.name});
            run(copy,
                QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, MAX(?2, "
                               "(SELECT IFNULL(MAX(ID), 0) FROM %1)))")
                    .arg(table.name),
                {table.name, last->toLongLong()});
        }
    }
}

} // namespace

void copyServerDatabase(ServerConnection &server, const QString &path, const QString &shownName)
{
    sqlite3 *copy = nullptr;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK) {
        sqlite3_close_v2(copy);
        throw DatabaseError(failureText(rc) + QStringLiteral(": ") + shownPath(shownName));
    }
    auto cleanUp = qScopeGuard([&] {
        sqlite3_close_v2(copy);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    });
    ensureSchema(copy, JournalMode::Rollback);
    run(copy, QStringLiteral("BEGIN"));
    // One snapshot of every table, whatever other computers write meanwhile.
    server.execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        copyTables(server, copy);
        server.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (server.isOpen()) {
            try {
                server.execute(QStringLiteral("ROLLBACK"));
            } catch (const DatabaseError &) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
    run(copy, QStringLiteral("COMMIT"));
    if (sqlite3_close(copy) != SQLITE_OK)
        raise(copy);
    copy = nullptr;
    cleanUp.dismiss();
}

} // namespace engine

qint64 copyPictureFilesToServer(const Connection &file, ServerConnection &server,
                                const QString &driveFolder)
{
    if (!file.columnsOf(QStringLiteral("Lipo")).contains(QStringLiteral("F"), Qt::CaseInsensitive))
        return 0;
    QStringList names;
    Recordset packs;
    for (packs.open(QStringLiteral("SELECT DISTINCT F FROM Lipo WHERE F IS NOT NULL"), file);
         !packs.eof(); packs.moveNext()) {
        names << packs.textAt(0);
    }
    qint64 copied = 0;
    for (const QString &name : std::as_const(names)) {
        const QString fileName = name + pictureExtension;
        QString localPath;
        try {
            localPath = resolveWindowsPath(driveFolder, picturesFolder + fileName);
        } catch (const Failure &) {
            continue;
        }
        QString reason;
        const std::optional<QByteArray> bytes = readPictureFile(localPath, &reason);
        if (!bytes)
            continue;
        const QString encoded = QString::fromLatin1(bytes->toBase64());
        const ServerRows same = server.query(QStringLiteral("SELECT 1 FROM Grafici WHERE "
                                                            "lower(Nome) = lower($1) AND "
                                                            "Immagine = $2"),
                                             {fileName, encoded});
        if (!same.rows.isEmpty())
            continue;
        server.execute(QStringLiteral("DELETE FROM Grafici WHERE lower(Nome) = lower($1)"),
                       {fileName});
        server.execute(QStringLiteral("INSERT INTO Grafici (Nome, Immagine) VALUES ($1, $2)"),
                       {fileName, encoded});
        ++copied;
    }
    return copied;
}

ServerMove moveFileToServer(const QString &driveFolder, const QString &connectionString)
{
    // Always the local file, whatever this computer is set to use.
    Connection file;
    file.openPathReadOnly(suiteDatabasePath(driveFolder));
    ServerConnection server;
    server.open(connectionString);
    // No other program writes the tables while they fill; one that has written first is seen.
    beginWithSuiteTablesLocked(server, QStringLiteral("EXCLUSIVE"));
    QStringList counts;
    for (const TableLayout &table : suiteTables())
        counts << QStringLiteral("(SELECT COUNT(*) FROM ") + table.name + u')';
    if (server.rows(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")))
            .value(0).value(0).value_or(QString()) != QLatin1String("0")) {
        server.execute(QStringLiteral("ROLLBACK"));
        throw Failure(QStringLiteral("il database %1 contiene già dei record: nulla è stato "
                                     "trasferito").arg(server.place()));
    }

    const QString key = newOperationKey();
    server.recordOperation(key);
    ServerMove move;
    try {
        move.rows = copyRowsToServer(file, server);
        move.folderPictures = copyPictureFilesToServer(file, server, driveFolder);
    } catch (const Failure &failure) {
        server.close(); // the transaction goes with the connection
        throw Failure(failure.description() + QStringLiteral("; nulla è stato trasferito"));
    }
    server.commitRecorded(key);
    move.place = server.place();
    return move;
}

} // namespace platform
