#include "platform/store/serverwire_p.h"
#include "platform/store/waiting.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/select.h>
#include <sys/socket.h>
#endif

// The talk with the team's server over libpq: connecting and sending with bounded waits, so
// that a silent server never freezes a window, and failures in the user's words.

namespace platform::server {

namespace {

// How long a statement waits for the server to say anything before the server is taken for
// gone: a network path that dropped, or a server that stopped, closes no connection, and a
// window must not wait for TCP's own limit of many minutes. Rows that arrive in pieces start
// the wait again with each piece; a lock is never waited for this long (lock_timeout).
constexpr int silenceLimitMs = 10000;

} // namespace

// The name under which this program's connections show on the server ("tkx-" and a token of
// the running program): a change notice names it, so that a window tells its own program's
// changes from those of others.
const QString &processName()
{
    static const QString name =
        QStringLiteral("tkx-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    return name;
}

QString fromServer(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The server options ("-c name=value …") that a connection string gives; none for a string
// that libpq does not read as one (a bare database name).
QByteArray optionsOf(const QByteArray &connectionString)
{
    QByteArray options;
    char *error = nullptr;
    if (PQconninfoOption *parsed = PQconninfoParse(connectionString.constData(), &error)) {
        for (const PQconninfoOption *option = parsed; option->keyword; ++option) {
            if (qstrcmp(option->keyword, "options") == 0 && option->val)
                options = option->val;
        }
        PQconninfoFree(parsed);
    }
    PQfreemem(error);
    return options;
}

// The server and the database as the user knows them, from what the connection ended up
// using (a service or the defaults fill in what the string left out).
QString placeOf(const pg_conn *conn)
{
    const QString host = fromServer(PQhost(conn));
    return QStringLiteral("%1 su %2:%3")
        .arg(fromServer(PQdb(conn)), host.isEmpty() ? QStringLiteral("localhost") : host,
             fromServer(PQport(conn)));
}

// Why a connection failed, in the user's words. libpq's own words never hold the password;
// they are given in brackets where no case below fits, with a password the string may
// still have carried hidden all the same.
QString connectionFailure(const pg_conn *conn)
{
    const QString engine = fromServer(PQerrorMessage(conn)).simplified();
    const QString place = placeOf(conn);
    if (engine.contains(QLatin1String("password authentication failed"))
        || engine.contains(QLatin1String("no password supplied"))) {
        return QStringLiteral("password errata o mancante per l'utente %1 del database %2")
            .arg(fromServer(PQuser(conn)), place);
    }
    const bool missing = engine.contains(QLatin1String("does not exist"));
    if (missing && engine.contains(QLatin1String("database \"")))
        return QStringLiteral("il database %1 non c'è").arg(place);
    if (missing && engine.contains(QLatin1String("role \""))) {
        return QStringLiteral("l'utente %1 non c'è sul server del database %2")
            .arg(fromServer(PQuser(conn)), place);
    }
    // A connection string that libpq cannot read, named by the word that libpq quotes last.
    static const QRegularExpression quotedName(QStringLiteral("\"([^\"]*)\"[^\"]*$"));
    const QString named = quotedName.match(engine).captured(1);
    if (engine.startsWith(QLatin1String("missing \"=\" after"))) {
        return QStringLiteral("stringa di connessione non valida: manca \"=\" dopo \"%1\"")
            .arg(named);
    }
    if (engine.startsWith(QLatin1String("invalid connection option"))) {
        return QStringLiteral("stringa di connessione non valida: l'opzione \"%1\" non esiste")
            .arg(named);
    }
    if (engine.contains(QLatin1String("unterminated quoted string")))
        return QStringLiteral("stringa di connessione non valida: virgolette non chiuse");
    if (engine.contains(QLatin1String("URI"))) {
        return QStringLiteral("stringa di connessione non valida: l'indirizzo postgresql:// non "
                              "si legge (%1)").arg(engine);
    }
    // The encrypted connection (TLS) that the string or the server asks for.
    if (engine.contains(QLatin1String("root certificate file"))
        && engine.contains(QLatin1String("does not exist"))) {
        return QStringLiteral("manca il file dei certificati (root.crt) con cui verificare il "
                              "server del database %1").arg(place);
    }
    if (engine.contains(QLatin1String("certificate verify failed"))) {
        return QStringLiteral("il certificato del server del database %1 non è firmato da "
                              "un'autorità di root.crt").arg(place);
    }
    if (engine.contains(QLatin1String("does not match host name"))) {
        return QStringLiteral("il certificato del server non è per il nome %1 del database %2")
            .arg(fromServer(PQhost(conn)), place);
    }
    if (engine.contains(QLatin1String("server does not support SSL"))) {
        return QStringLiteral("il server del database %1 non offre connessioni cifrate (TLS), "
                              "che la connessione richiede").arg(place);
    }
    if (engine.contains(QLatin1String("no pg_hba.conf entry"))) {
        return QStringLiteral("il server del database %1 non accetta connessioni dell'utente %2 "
                              "da questo computer (pg_hba.conf)")
            .arg(place, fromServer(PQuser(conn)));
    }
    if (engine.contains(QLatin1String("Connection refused"))
        || engine.contains(QLatin1String("timeout expired"))
        || engine.contains(QLatin1String("could not translate host name"))
        || engine.contains(QLatin1String("No route to host"))
        || engine.contains(QLatin1String("No such file or directory"))) {
        return QStringLiteral("il server del database non risponde: %1").arg(place);
    }
    QString words = engine;
    if (const QString password = fromServer(PQpass(conn)); !password.isEmpty())
        words.replace(password, QStringLiteral("***"));
    return QStringLiteral("connessione al database %1 non riuscita (%2)").arg(place, words);
}

// The user's words for a statement that the server refused, as the file's engine words the
// same failures (enginewords.cpp); the server's own words where no case fits.
QString refusal(const PGresult *result, const QString &place, const QString &statementKind)
{
    const auto field = [result](int code) { return fromServer(PQresultErrorField(result, code)); };
    const QString state = field(PG_DIAG_SQLSTATE);
    const QString engine = field(PG_DIAG_MESSAGE_PRIMARY);
    const QString table = field(PG_DIAG_TABLE_NAME);
    // The name that the message quotes first: "column "x" does not exist".
    const QString quoted = engine.section(u'"', 1, 1);
    if (state == QLatin1String("23505")) {
        // The detail names the key: "Key (id)=(5) already exists."
        const QString column =
            field(PG_DIAG_MESSAGE_DETAIL).section(u'(', 1, 1).section(u')', 0, 0);
        return QStringLiteral("valore già presente in %1.%2").arg(table, column);
    }
    if (state == QLatin1String("23502"))
        return QStringLiteral("valore mancante in %1.%2").arg(table, field(PG_DIAG_COLUMN_NAME));
    // The suite's own check of a pack's history says it in its own words.
    if (state == QLatin1String("23503"))
        return engine;
    if (state.startsWith(QLatin1String("23")))
        return QStringLiteral("valore non ammesso dalla tabella");
    if (state == QLatin1String("42703"))
        return QStringLiteral("la colonna %1 non c'è").arg(quoted);
    if (state == QLatin1String("42P01"))
        return QStringLiteral("la tabella %1 non c'è").arg(quoted);
    // A whole-number column takes only a whole number: the file would keep any other text
    // as it is, the server refuses it.
    if (state == QLatin1String("22P02"))
        return QStringLiteral("valore non valido per una colonna di numeri interi: %1")
            .arg(engine.section(QLatin1String(": "), 1));
    if (state == QLatin1String("22003"))
        return QStringLiteral("valore troppo grande");
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01")
        || state == QLatin1String("40001")) {
        return QStringLiteral("il database %1 è occupato da un altro programma").arg(place);
    }
    if (state == QLatin1String("42501")) {
        // "permission denied for table gears": the right is the statement's own.
        const QString right = statementKind.toUpper();
        return QStringLiteral("manca il permesso %1 sulla tabella %2 del database %3")
            .arg(right.isEmpty() ? QStringLiteral("richiesto") : right,
                 table.isEmpty() ? engine.section(u' ', -1) : table, place);
    }
    if (state == QLatin1String("57014")) {
        return QStringLiteral("il server del database %1 ha interrotto l'operazione: durava più "
                              "del tempo concesso (statement_timeout)").arg(place);
    }
    if (state == QLatin1String("53100"))
        return QStringLiteral("spazio su disco esaurito sul server del database %1").arg(place);
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral("memoria esaurita sul server del database %1").arg(place);
    return QStringLiteral("errore del database (") + engine + u')';
}

// Waits until the socket has something to read (or, with writing, room to write), or an
// error, at most ms; false when nothing came. Windows tells a refused connection only among
// the sockets in error, which libpq's own waits watch too.
static bool waitForAnswer(int socket, int ms, bool writing = false)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    return select(socket + 1, writing ? nullptr : &ready, writing ? &ready : nullptr, &failed,
                  &limit)
           > 0;
}

// The seconds that a connection string allows its server to answer a new connection
// (connect_timeout), or ten.
int connectLimitMs(const QByteArray &connectionString)
{
    int seconds = 10;
    char *error = nullptr;
    if (PQconninfoOption *parsed = PQconninfoParse(connectionString.constData(), &error)) {
        for (const PQconninfoOption *option = parsed; option->keyword; ++option) {
            if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val) {
                const int given = QByteArray(option->val).toInt();
                // libpq's own rule: no value or zero waits for ever, under two seconds is two.
                seconds = given <= 0 ? 10 : std::max(given, 2);
            }
        }
        PQconninfoFree(parsed);
    }
    PQfreemem(error);
    return seconds * 1000;
}

// Drives a connection that PQconnectStartParams began to its end, waiting for its socket in
// slices (the program has its turns meanwhile, as in a statement's wait) and for at most
// limitMs of silence at a time; false when the server stayed silent that long.
bool awaitConnection(pg_conn *conn, int limitMs)
{
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer silence;
    silence.start();
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const int socket = PQsocket(conn);
        if (socket < 0)
            return true;
        if (!waitForAnswer(socket, waitingSliceMs, state == PGRES_POLLING_WRITING)) {
            if (silence.elapsed() >= limitMs)
                return false;
            whileWaiting(int(waited.elapsed()));
            continue;
        }
        silence.restart();
        state = PQconnectPoll(conn);
    }
    return true;
}

// Runs one statement as PQexecParams does, but never waits for the server longer than
// silenceLimitMs at a time. A server that stays silent is cut off: the connection is shut, so
// that nothing uses it again, and the failure says that the server does not answer.
PGresult *runBounded(pg_conn *conn, const QByteArray &sql, int count, const char *const *values)
{
    // A statement that cannot be sent gives the connection's own error, as a result.
    if (!PQsendQueryParams(conn, sql.constData(), count, nullptr, values, nullptr, nullptr, 0))
        return PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
    PGresult *last = nullptr;
    // The wait goes in slices, each giving the program a turn (the windows keep painting).
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        while (PQisBusy(conn)) {
            if (waitForAnswer(PQsocket(conn), waitingSliceMs)) {
                silence.restart();
            } else if (silence.elapsed() < silenceLimitMs) {
                whileWaiting(int(waited.elapsed()));
                continue;
            } else {
                PQclear(last);
#ifdef _WIN32
                shutdown(PQsocket(conn), SD_BOTH);
#else
                shutdown(PQsocket(conn), SHUT_RDWR);
#endif
                PQconsumeInput(conn);
                throw ConnectionLost(QStringLiteral("il server del database %1 non risponde "
                                                    "(nessuna risposta in %2 secondi)")
                                         .arg(placeOf(conn))
                                         .arg(silenceLimitMs / 1000));
            }
            if (!PQconsumeInput(conn))
                break;
        }
        PGresult *result = PQgetResult(conn);
        if (!result)
            break;
        // As PQexecParams: the last result stands, an error before it included.
        if (last && PQresultStatus(result) != PGRES_FATAL_ERROR
            && PQresultStatus(last) == PGRES_FATAL_ERROR) {
            PQclear(result);
            continue;
        }
        PQclear(last);
        last = result;
        if (PQstatus(conn) != CONNECTION_OK)
            break;
    }
    return last ? last : PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
}

// Sends one statement: the extended protocol that PQexecParams speaks takes one statement
// only, so a second one in the text is refused by the server before anything runs.
PGresult *sendOne(pg_conn *conn, const QString &sql, const QVariantList &values)
{
    if (!conn)
        throw DatabaseError(QStringLiteral("la connessione al database è chiusa"));
    if (sql.contains(QChar(0)))
        throw DatabaseError(
            QStringLiteral("un testo contiene il carattere NUL (codice 0), che non si può "
                           "registrare"));
    QList<QByteArray> texts;
    QList<const char *> pointers;
    for (const QVariant &value : values) {
        if (value.isNull()) {
            texts << QByteArray();
            pointers << nullptr;
            continue;
        }
        texts << (value.typeId() == QMetaType::Double
                      ? QByteArray::number(value.toDouble(), 'g', 17)
                      : value.toString().toUtf8());
        if (texts.last().contains('\0'))
            throw DatabaseError(
                QStringLiteral("un testo contiene il carattere NUL (codice 0), che non si può "
                               "registrare"));
        pointers << texts.last().constData();
    }
    PGresult *result =
        runBounded(conn, sql.toUtf8(), int(values.size()), pointers.constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const QString place = placeOf(conn);
    const QString engine = fromServer(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    const QString why = refusal(result, place, sql.trimmed().section(u' ', 0, 0));
    PQclear(result);
    if (PQstatus(conn) != CONNECTION_OK)
        throw ConnectionLost(QStringLiteral("la connessione al database %1 si è interrotta")
                                 .arg(place));
    if (engine.contains(QLatin1String("cannot insert multiple commands")))
        throw DatabaseError(QStringLiteral("si può mandare una sola istruzione alla volta; "
                                           "rifiutata: %1").arg(sql));
    throw DatabaseError(why);
}

ServerRows::Kind kindOf(Oid type)
{
    // The types' numbers are fixed in the server's catalogue (pg_type.dat).
    switch (type) {
    case 16: // boolean
        return ServerRows::Kind::Truth;
    case 20: // bigint
    case 21: // smallint
    case 23: // integer
    case 26: // oid
        return ServerRows::Kind::Whole;
    case 700:  // real
    case 701:  // double precision
    case 1700: // numeric
        return ServerRows::Kind::Real;
    default:
        return ServerRows::Kind::Text;
    }
}

} // namespace platform::server
