#include "platform/store/engine_p.h"

// The file's engine's failures in the user's words, whatever the engine says in its own.

namespace platform::engine {

QString failureText(int code, const QString &engineMessage)
{
    // What the engine's message names after its own words: "UNIQUE constraint failed:
    // Gears.ID" names Gears.ID.
    const auto named = [&](const char *prefix) {
        return engineMessage.startsWith(QLatin1String(prefix))
                   ? engineMessage.mid(qsizetype(qstrlen(prefix)))
                   : QString();
    };
    // The suite's own triggers refuse in their own words (a history's entry without its pack).
    if (code == SQLITE_CONSTRAINT_TRIGGER && !engineMessage.isEmpty())
        return engineMessage;
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("spazio su disco esaurito");
    case SQLITE_CANTOPEN:
        return QStringLiteral("impossibile aprire il file");
    case SQLITE_IOERR:
        return QStringLiteral("errore di lettura o scrittura del disco");
    case SQLITE_READONLY:
        return QStringLiteral("database in sola lettura");
    case SQLITE_NOTADB:
        return QStringLiteral("il file non è un database");
    case SQLITE_CORRUPT:
        return QStringLiteral("il file è danneggiato");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("il database è occupato da un altro programma");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("accesso negato");
    case SQLITE_NOMEM:
        return QStringLiteral("memoria esaurita");
    case SQLITE_TOOBIG:
        return QStringLiteral("valore troppo grande");
    case SQLITE_MISMATCH:
        return QStringLiteral("tipo di dato non valido (un ID deve essere un numero intero)");
    case SQLITE_CONSTRAINT:
        if (const QString column = named("UNIQUE constraint failed: "); !column.isEmpty())
            return QStringLiteral("valore già presente in ") + column;
        if (const QString column = named("NOT NULL constraint failed: "); !column.isEmpty())
            return QStringLiteral("valore mancante in ") + column;
        return QStringLiteral("valore non ammesso dalla tabella");
    case SQLITE_ERROR:
        if (const QString column = named("no such column: "); !column.isEmpty())
            return QStringLiteral("la colonna ") + column + QStringLiteral(" non c'è");
        if (const QString table = named("no such table: "); !table.isEmpty())
            return QStringLiteral("la tabella ") + table + QStringLiteral(" non c'è");
        [[fallthrough]];
    default:
        // A fault of a statement rather than of the data: the engine's words, for whoever
        // looks into it.
        return QStringLiteral("errore del database (")
               + (engineMessage.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code))
                                          : engineMessage)
               + u')';
    }
}

} // namespace platform::engine
