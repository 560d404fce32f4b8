#include "platform/store/serverconnection.h"
#include "platform/store/waiting.h"

#include "platform/store/schema.h"

#include <libpq-fe.h>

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

namespace platform {

namespace {

// The oldest server whose SQL the suite's statements need (identity columns, EXECUTE
// FUNCTION in triggers, and support still given by its makers).
constexpr int oldestServerVersion = 120000;

// The longest wait for a lock held by another computer: the programs' own statements hold
// their locks for moments, so a longer wait means a stuck transaction elsewhere.
constexpr int maxLockWaitMs = 5000;

// The advisory lock under which a program makes or updates the suite's tables, so that two
// programs opening an empty database at once do not both make them.
constexpr qint64 schemaLock = 0x746b78;

// The refusal of a history's entry whose pack is not there, in the file's words (schema.cpp).
const QString noPack = QStringLiteral("il pacco della voce non esiste più: è stato eliminato");

// The server's settings that the programs' values rely on: quotes and backslashes as the SQL
// standard reads them, real numbers written with every digit that tells them apart (a
// negative extra_float_digits rounds them), dates in ISO's order.
constexpr char valueSettings[] = "-c standard_conforming_strings=on -c extra_float_digits=1 "
                                 "-c DateStyle=ISO,YMD -c IntervalStyle=postgres";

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

// The type that a column of the suite's layout has on the server, as the server names it
// (a domain by its own name).
QString serverType(const TableLayout &table, const QString &column)
{
    if (keepsTypedText(table, column))
        return QStringLiteral("tkx_whole");
    if (column == QLatin1String("ID") || table.wholeNumberColumns.contains(column))
        return QStringLiteral("bigint");
    if (table.realNumberColumns.contains(column))
        return QStringLiteral("double precision");
    return QStringLiteral("text");
}

// A column's definition. Text compares and sorts by its bytes, as in the file: the server's
// default collation would follow the language's rules ("a" before "B", points ignored).
QString columnDefinition(const TableLayout &table, const QString &column)
{
    const QString type = serverType(table, column);
    return column + u' ' + type
           + (type == QLatin1String("text") ? QStringLiteral(" COLLATE \"C\"") : QString());
}

QString createStatement(const TableLayout &table)
{
    QString sql = QStringLiteral("CREATE TABLE ") + table.name
                  + QStringLiteral(" (ID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    for (const QString &column : table.columns.mid(1))
        sql += QStringLiteral(", ") + columnDefinition(table, column);
    return sql + u')';
}

// The types, functions and triggers that the suite keeps on the server, in groups made in
// one go: a group is there when the object that it makes last is (by its name as the server
// folds it). Groups before the tables come first.
struct ServerObject
{
    QString lastName;
    QStringList statements;
    bool beforeTables = false;
};

// The file keeps a typed text in a whole-number column as SQLite's column affinity does: a
// text that reads as a whole number becomes that number, one that reads as another number a
// real number, anything else stays text; whole numbers sort before texts, by their value.
// The domain tkx_whole is such a column on the server: a trigger turns each value as SQLite
// would, its operators compare as SQLite does (through tkx_order(): kind, number, text), and
// the store sorts it by kind and tkx_number() (statement.cpp).
QStringList typedTextObjects()
{
    QStringList statements = {
        QStringLiteral("CREATE DOMAIN tkx_whole AS text COLLATE \"C\""),
        QStringLiteral("CREATE TYPE tkx_whole_order AS (kind integer, number numeric, "
                       "words text COLLATE \"C\")"),
        // The value as SQLite stores a text in a column of whole numbers. A value that is
        // already as it would be stored (all that the column holds) returns at once.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tkx_whole_value(v text) RETURNS text LANGUAGE plpgsql "
            "IMMUTABLE AS $$ DECLARE t text; n numeric; BEGIN "
            "IF v IS NULL OR v ~ '^(0|-?[1-9][0-9]{0,17})$' THEN RETURN v; END IF; "
            "t := btrim(v, E' \\t\\n\\r\\f'); "
            "IF t !~ '^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]{1,3})?$' "
            "THEN RETURN v; END IF; "
            "n := t::numeric; "
            "IF n = trunc(n) AND n BETWEEN -9223372036854775808 AND 9223372036854775807 "
            "THEN RETURN n::bigint::text; END IF; "
            "IF abs(n) > 1.7976931348623157e308 THEN RETURN v; END IF; "
            "RETURN t::double precision::text; END $$"),
        // The number that a stored value is, or nothing for a text (and no value).
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tkx_number(v text) RETURNS numeric LANGUAGE sql "
            "IMMUTABLE AS $$ SELECT CASE WHEN v ~ '^-?([0-9]+([.][0-9]*)?|[.][0-9]+)"
            "(e[-+]?[0-9]+)?$' OR v IN ('Infinity', '-Infinity', 'NaN') THEN v::numeric END $$"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tkx_kind(v text) RETURNS text LANGUAGE sql IMMUTABLE "
            "AS $$ SELECT CASE WHEN v IS NULL THEN 'null' WHEN v ~ '^-?[0-9]+$' THEN 'integer' "
            "WHEN tkx_number(v) IS NOT NULL THEN 'real' ELSE 'text' END $$"),
        // A value as the column would keep it: at once where it is a whole number already.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tkx_stored(v text) RETURNS text LANGUAGE sql IMMUTABLE "
            "AS $$ SELECT CASE WHEN v ~ '^(0|-?[1-9][0-9]{0,17})$' THEN v "
            "ELSE tkx_whole_value(v) END $$"),
        // The order of stored values: no value, numbers by value, texts by their bytes.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tkx_order(v text) RETURNS tkx_whole_order "
            "LANGUAGE sql IMMUTABLE AS $$ SELECT ROW(CASE WHEN v IS NULL THEN 0 "
            "WHEN tkx_number(v) IS NOT NULL THEN 1 ELSE 2 END, tkx_number(v), "
            "CASE WHEN tkx_number(v) IS NULL THEN v END)::tkx_whole_order $$"),
    };
    // SQLite's typeof() for every type of column, so that a statement may ask whether a
    // value is a whole number on either engine.
    for (const auto &[type, kind] : {std::pair("bigint", "'integer'"),
                                     std::pair("double precision", "'real'"),
                                     std::pair("text", "'text'"),
                                     std::pair("tkx_whole", "tkx_kind(v)")}) {
        statements << QStringLiteral("CREATE OR REPLACE FUNCTION typeof(v %1) RETURNS text "
                                     "LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v IS NULL "
                                     "THEN 'null' ELSE %2 END $$")
                          .arg(QLatin1String(type), QLatin1String(kind));
    }
    // Comparisons of two such values, each taken as the column would keep it, and of one
    // with a number written in the statement, which SQLite compares by value. Two whole
    // numbers, as the columns mostly hold, compare at once. No value compares to nothing.
    const std::pair<const char *, const char *> comparisons[] = {
        {"eq", "="}, {"ne", "<>"}, {"lt", "<"}, {"le", "<="}, {"gt", ">"}, {"ge", ">="}};
    const QString whole = QStringLiteral("'^(0|-?[1-9][0-9]{0,17})$'");
    for (const auto &[name, op] : comparisons) {
        const QString both = QStringLiteral("a ~ %1 AND b ~ %1 THEN a::numeric %2 b::numeric")
                                 .arg(whole, QLatin1String(op));
        const QString left = QStringLiteral("a ~ %1 THEN a::numeric %2 b").arg(whole,
                                                                             QLatin1String(op));
        const QString right = QStringLiteral("b ~ %1 THEN a %2 b::numeric").arg(whole,
                                                                              QLatin1String(op));
        const QString ordered = QStringLiteral("tkx_order(tkx_stored(a))");
        const QString orderedB = QStringLiteral("tkx_order(tkx_stored(b))");
        const QString number = QStringLiteral("ROW(1, %1, NULL)::tkx_whole_order");
        const struct {
            const char *a;
            const char *b;
            QString quick;
            QString slow;
        } kinds[] = {
            {"tkx_whole", "tkx_whole", both,
             ordered + u' ' + QLatin1String(op) + u' ' + orderedB},
            {"tkx_whole", "numeric", left,
             ordered + u' ' + QLatin1String(op) + u' ' + number.arg(u'b')},
            {"numeric", "tkx_whole", right,
             number.arg(u'a') + u' ' + QLatin1String(op) + u' ' + orderedB},
        };
        for (const auto &kind : kinds) {
            statements << QStringLiteral("CREATE OR REPLACE FUNCTION tkx_whole_%1(a %2, b %3) "
                                         "RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT "
                                         "CASE WHEN a IS NULL OR b IS NULL THEN NULL WHEN %4 "
                                         "ELSE %5 END $$")
                              .arg(QLatin1String(name), QLatin1String(kind.a),
                                   QLatin1String(kind.b), kind.quick, kind.slow);
        }
    }
    for (const char *left : {"tkx_whole", "numeric"}) {
        for (const char *right : {"tkx_whole", "numeric"}) {
            if (qstrcmp(left, "numeric") == 0 && qstrcmp(right, "numeric") == 0)
                continue;
            for (const auto &[name, op] : comparisons) {
                statements << QStringLiteral("CREATE OPERATOR %2 (LEFTARG = %3, RIGHTARG = %4, "
                                             "FUNCTION = tkx_whole_%1)")
                                  .arg(QLatin1String(name), QLatin1String(op),
                                       QLatin1String(left), QLatin1String(right));
            }
        }
    }
    // Made last: a database that has it has this version of the group whole.
    statements << QStringLiteral("CREATE OR REPLACE FUNCTION tkx_typed_text_3() RETURNS integer "
                                 "LANGUAGE sql IMMUTABLE AS $$ SELECT 3 $$");
    return statements;
}

const QList<ServerObject> &serverObjects()
{
    static const QList<ServerObject> objects = [] {
        QList<ServerObject> objects;
        objects.append({QStringLiteral("tkx_typed_text_3"), typedTextObjects(), true});
        // The keys of the writes that committed lately: a program whose connection broke
        // before a commit's answer finds out here whether the commit arrived.
        objects.append(
            {QStringLiteral("tkx_operazioni_1"),
             {QStringLiteral("CREATE TABLE IF NOT EXISTS tkx_operazioni (chiave text PRIMARY "
                             "KEY, fatta timestamptz NOT NULL DEFAULT now())"),
              QStringLiteral("CREATE OR REPLACE FUNCTION tkx_operazioni_1() RETURNS integer "
                             "LANGUAGE sql IMMUTABLE AS $$ SELECT 1 $$")},
             true});
        // A pack's history goes with the pack, whichever program deletes it.
        objects.append(
            {QStringLiteral("lipologdelpacco"),
             {QStringLiteral("CREATE OR REPLACE FUNCTION LipoLogDelPacco() RETURNS trigger "
                             "LANGUAGE plpgsql AS $$ BEGIN "
                             "DELETE FROM LipoLog WHERE Lipo = OLD.ID; "
                             "DELETE FROM LipoLogInizio WHERE Lipo = OLD.ID; "
                             "RETURN OLD; END $$"),
              QStringLiteral("CREATE TRIGGER LipoLogDelPacco AFTER DELETE ON Lipo "
                             "FOR EACH ROW EXECUTE FUNCTION LipoLogDelPacco()")}});
        // An entry of a pack's history (or of its start) names a pack that is there. The pack's
        // row is locked for the entry's insert, so that a deletion of the pack on another
        // computer either waits and then takes the entry along, or comes first and the entry
        // is refused. Entries that a deleted pack left behind (older programs let it) go when
        // the check comes, as the pack's deletion would have taken them.
        objects.append(
            {QStringLiteral("lipologiniziosenzapacco"),
             {QStringLiteral("DELETE FROM LipoLog WHERE Lipo IS NULL OR Lipo NOT IN "
                             "(SELECT ID FROM Lipo)"),
              QStringLiteral("DELETE FROM LipoLogInizio WHERE Lipo IS NULL OR Lipo NOT IN "
                             "(SELECT ID FROM Lipo)"),
              QStringLiteral("CREATE OR REPLACE FUNCTION tkx_pack_exists() RETURNS trigger "
                             "LANGUAGE plpgsql AS $$ BEGIN "
                             "PERFORM 1 FROM Lipo WHERE ID = NEW.Lipo FOR KEY SHARE; "
                             "IF NOT FOUND THEN RAISE EXCEPTION '%1' USING ERRCODE = "
                             "'foreign_key_violation'; END IF; RETURN NEW; END $$")
                  .arg(noPack),
              QStringLiteral("CREATE TRIGGER LipoLogSenzaPacco BEFORE INSERT OR UPDATE OF Lipo "
                             "ON LipoLog FOR EACH ROW EXECUTE FUNCTION tkx_pack_exists()"),
              QStringLiteral("CREATE TRIGGER LipoLogInizioSenzaPacco BEFORE INSERT OR UPDATE OF "
                             "Lipo ON LipoLogInizio FOR EACH ROW EXECUTE FUNCTION "
                             "tkx_pack_exists()")}});
        // Each value typed into a column that keeps typed text is kept as the file keeps it.
        for (const TableLayout &table : suiteTables()) {
            QStringList assignments;
            for (const QString &column : table.columns) {
                if (keepsTypedText(table, column))
                    assignments << QStringLiteral("NEW.%1 := tkx_whole_value(NEW.%1);")
                                       .arg(column);
            }
            if (assignments.isEmpty())
                continue;
            const QString name = QStringLiteral("tkx_values_") + table.name.toLower();
            objects.append(
                {name,
                 {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE "
                                 "plpgsql AS $$ BEGIN %2 RETURN NEW; END $$")
                      .arg(name, assignments.join(u' ')),
                  QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH "
                                 "ROW EXECUTE FUNCTION %1()")
                      .arg(name, table.name)}});
        }
        // Every change of a table tells the connections that listen (the open windows), once
        // per statement, when its transaction commits: the table, the IDs of the records that
        // the statement changed (up to changeNoticeIds; more, or a TRUNCATE, name the table
        // alone) and the program. A statement that changes nothing says nothing. Transition
        // tables hold one event each, hence a trigger per event.
        QStringList notify = {QStringLiteral(
            "CREATE OR REPLACE FUNCTION tkx_notify() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "DECLARE n bigint := 0; ids text; BEGIN "
            "IF TG_OP = 'INSERT' THEN SELECT count(*), string_agg(ID::text, ',') INTO n, ids "
            "FROM (SELECT ID FROM tkx_new LIMIT %2) r; "
            "ELSIF TG_OP = 'DELETE' THEN SELECT count(*), string_agg(ID::text, ',') INTO n, ids "
            "FROM (SELECT ID FROM tkx_old LIMIT %2) r; "
            "ELSIF TG_OP = 'UPDATE' THEN SELECT count(*), string_agg(ID::text, ',') INTO n, ids "
            "FROM (SELECT ID FROM tkx_new UNION SELECT ID FROM tkx_old LIMIT %2) r; "
            "ELSE n := %2; END IF; "
            "IF n = 0 THEN RETURN NULL; END IF; "
            "PERFORM pg_notify('%1', lower(TG_TABLE_NAME) "
            "|| CASE WHEN n < %2 THEN ' #' || ids ELSE '' END "
            "|| ' ' || current_setting('application_name')); RETURN NULL; END $$")
                                  .arg(serverChangeChannel)
                                  .arg(changeNoticeIds + 1)};
        for (const TableLayout &table : suiteTables()) {
            const QString name = table.name.toLower();
            // The triggers of earlier versions named the table alone.
            notify << QStringLiteral("DROP TRIGGER IF EXISTS tkx_notify_%1 ON %1").arg(name);
            const std::pair<const char *, const char *> events[] = {
                {"insert", "REFERENCING NEW TABLE AS tkx_new"},
                {"update", "REFERENCING OLD TABLE AS tkx_old NEW TABLE AS tkx_new"},
                {"delete", "REFERENCING OLD TABLE AS tkx_old"},
                {"truncate", ""}};
            for (const auto &[event, transition] : events) {
                notify << QStringLiteral("CREATE TRIGGER tkx_%1_%2 AFTER %3 ON %2 %4 FOR EACH "
                                         "STATEMENT EXECUTE FUNCTION tkx_notify()")
                              .arg(QLatin1String(event), name,
                                   QString::fromLatin1(event).toUpper(), QLatin1String(transition));
            }
        }
        objects.append({QStringLiteral("tkx_truncate_") + suiteTables().last().name.toLower(),
                        notify});
        return objects;
    }();
    return objects;
}

// The user's words for a statement that the server refused, as the file's engine words the
// same failures (files.cpp); the server's own words where no case fits.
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

// How long a statement waits for the server to say anything before the server is taken for
// gone: a network path that dropped, or a server that stopped, closes no connection, and a
// window must not wait for TCP's own limit of many minutes. Rows that arrive in pieces start
// the wait again with each piece; a lock is never waited for this long (lock_timeout).
constexpr int silenceLimitMs = 10000;

// Waits until the socket has something to read (or, with writing, room to write), or an
// error, at most ms; false when nothing came. Windows tells a refused connection only among
// the sockets in error, which libpq's own waits watch too.
bool waitForAnswer(int socket, int ms, bool writing = false)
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
PGresult *sendOne(pg_conn *conn, const QString &sql, const QVariantList &values = {})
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

} // namespace

ServerConnection::ServerConnection(ServerConnection &&other) noexcept
    : m_conn(std::exchange(other.m_conn, nullptr)),
      m_listening(std::exchange(other.m_listening, false)),
      m_typedTextColumns(std::exchange(other.m_typedTextColumns, {})),
      m_connectionString(std::exchange(other.m_connectionString, {})),
      m_lockTimeoutMs(other.m_lockTimeoutMs)
{}

ServerConnection &ServerConnection::operator=(ServerConnection &&other) noexcept
{
    if (this != &other) {
        close();
        m_conn = std::exchange(other.m_conn, nullptr);
        m_listening = std::exchange(other.m_listening, false);
        m_typedTextColumns = std::exchange(other.m_typedTextColumns, {});
        m_connectionString = std::exchange(other.m_connectionString, {});
        m_lockTimeoutMs = other.m_lockTimeoutMs;
    }
    return *this;
}

ServerConnection::~ServerConnection()
{
    close();
}

void ServerConnection::open(const QString &connectionString, int lockTimeoutMs)
{
    connect(connectionString, lockTimeoutMs, {});
    try {
        ensureSchema();
    } catch (...) {
        close();
        throw;
    }
}

void ServerConnection::openToLook(const QString &connectionString)
{
    connect(connectionString, Connection::defaultBusyTimeoutMs,
            "-c default_transaction_read_only=on");
}

ServerProbe probeServer(const QString &connectionString)
{
    ServerConnection server;
    server.openToLook(connectionString);
    ServerProbe probe{server.place(), {}, {}};
    const auto counted = [&](const QString &table) -> std::optional<qint64> {
        const auto there = server.rows(
            QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(table));
        if (there.value(0).value(0) != QLatin1String("t"))
            return std::nullopt;
        return server.rows(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            .value(0).value(0).value_or(QString()).toLongLong();
    };
    probe.gears = counted(QStringLiteral("gears"));
    probe.packs = counted(QStringLiteral("lipo"));
    server.close();
    return probe;
}

void ServerConnection::connect(const QString &connectionString, int lockTimeoutMs,
                               const QByteArray &more)
{
    close();
    // The string is read as libpq reads a database name that holds a whole connection
    // string; a server that does not answer is given up after ten seconds unless the string
    // says otherwise. The connection always carries this program's own name, after the
    // string and in place of any name it gives: the change notices tell this program's own
    // changes from other computers' by it, and every computer may share one string.
    const QByteArray expanded = connectionString.toUtf8();
    // A row or table that another computer holds locked is waited for at most a few seconds,
    // then the statement fails with a message instead of freezing the window. The string's
    // own options follow this one: a setting given twice takes the later value, and the
    // string's other settings join it.
    // The settings that change how the server reads and writes values come last, after the
    // string's, and the client's settings win over those of a role or a database: a text with
    // a backslash, a real number and a date always travel as the programs send and read them.
    const QByteArray options =
        "-c lock_timeout=" + QByteArray::number(std::clamp(lockTimeoutMs, 1, maxLockWaitMs))
        + ' ' + optionsOf(expanded) + ' ' + valueSettings + ' ' + more;
    // A network path that drops closes nothing: TCP's keepalives find the connection dead
    // within about half a minute (the listening connection, which sends nothing, included),
    // where the system's own default waits hours.
    const char *keywords[] = {"connect_timeout", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "dbname", "options", "application_name",
                              nullptr};
    const QByteArray program = processName().toUtf8();
    const char *values[] = {"10", "10", "5", "3", expanded.constData(), options.constData(),
                            program.constData(), nullptr};
    // Started, then driven here: the window keeps painting while a server is slow to answer.
    pg_conn *conn = PQconnectStartParams(keywords, values, 1);
    if (!conn)
        throw DatabaseError(QStringLiteral("memoria esaurita per la connessione al database"));
    if (PQstatus(conn) != CONNECTION_BAD && !awaitConnection(conn, connectLimitMs(expanded))) {
        const QString why = QStringLiteral("il server del database non risponde: %1 (nessuna "
                                           "risposta in %2 secondi)")
                                .arg(placeOf(conn))
                                .arg(connectLimitMs(expanded) / 1000);
        PQfinish(conn);
        throw DatabaseError(why);
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = connectionFailure(conn);
        PQfinish(conn);
        throw DatabaseError(why);
    }
    if (PQserverVersion(conn) < oldestServerVersion) {
        const QString why = QStringLiteral("il server del database %1 ha PostgreSQL %2: ne serve "
                                           "uno dalla versione 12")
                                .arg(placeOf(conn),
                                     fromServer(PQparameterStatus(conn, "server_version")));
        PQfinish(conn);
        throw DatabaseError(why);
    }
    PQsetClientEncoding(conn, "UTF8");
    // The server's notices (a table that is already there, say) are not for the user.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    m_conn = conn;
    m_connectionString = connectionString;
    m_lockTimeoutMs = lockTimeoutMs;
}

namespace {

// The statements that bring the database to the suite's layout, from its present columns
// (table name, column name, type) and the names of its triggers and functions; none when it
// is up to date. A table of the suite's names with another layout is refused.
QStringList schemaChanges(const QList<QList<std::optional<QString>>> &columns,
                          const QStringList &objects, const QString &place)
{
    // Into a database that has none of the suite's tables yet, nothing of another program's
    // is replaced: a function of one of the suite's names is refused, as a table of another
    // layout is. In the suite's own database such functions are its own older versions.
    if (columns.isEmpty()) {
        static const QRegularExpression made(
            QStringLiteral("^CREATE (?:OR REPLACE )?FUNCTION (\\w+)\\("));
        for (const ServerObject &object : serverObjects()) {
            for (const QString &statement : object.statements) {
                const QString name = made.match(statement).captured(1).toLower();
                if (!name.isEmpty() && objects.contains(name)) {
                    throw DatabaseError(QStringLiteral("il database %1 ha già una funzione %2 "
                                                       "che non è dei programmi: scegliere un "
                                                       "altro database")
                                            .arg(place, name));
                }
            }
        }
    }
    QStringList changes;
    for (const ServerObject &object : serverObjects()) {
        if (object.beforeTables && !objects.contains(object.lastName))
            changes << object.statements;
    }
    for (const TableLayout &table : suiteTables()) {
        QStringList present;
        for (const auto &row : columns) {
            if (row.value(0) != table.name.toLower())
                continue;
            const QString name = row.value(1).value_or(QString());
            const auto wanted = std::find_if(
                table.columns.begin(), table.columns.end(),
                [&](const QString &own) { return own.compare(name, Qt::CaseInsensitive) == 0; });
            if (wanted == table.columns.end()
                || serverType(table, *wanted) != row.value(2).value_or(QString())) {
                throw DatabaseError(QStringLiteral("il database %1 ha una tabella %2 che non è "
                                                   "dei programmi (colonna %3): scegliere un "
                                                   "altro database")
                                        .arg(place, table.name, name));
            }
            present << *wanted;
        }
        if (present.isEmpty()) {
            changes << createStatement(table);
            continue;
        }
        for (const QString &column : table.columns) {
            if (!present.contains(column)) {
                changes << QStringLiteral("ALTER TABLE ") + table.name + QStringLiteral(" ADD ")
                               + columnDefinition(table, column);
            }
        }
    }
    for (const ServerObject &object : serverObjects()) {
        if (!object.beforeTables && !objects.contains(object.lastName))
            changes << object.statements;
    }
    return changes;
}

// A statement that makes a type, an operator or a trigger, made to leave one that is there
// already: a group is made again whole when its last object is missing.
QString madeOnce(const QString &statement)
{
    static const QRegularExpression once(QStringLiteral("^CREATE (DOMAIN|TYPE|OPERATOR|TRIGGER)"));
    if (!once.match(statement).hasMatch())
        return statement;
    return QStringLiteral("DO $tkx$ BEGIN ") + statement
           + QStringLiteral("; EXCEPTION WHEN duplicate_object OR duplicate_function THEN NULL; "
                            "END $tkx$");
}

} // namespace

void ServerConnection::ensureSchema()
{
    QStringList tables;
    for (const TableLayout &table : suiteTables())
        tables << u'\'' + table.name.toLower() + u'\'';
    // From the catalogue rather than information_schema, which shows only the tables that
    // the user holds a right on: a user who may only read some tables would take the others
    // for missing and try to make them.
    const QString columnsQuery = QStringLiteral(
        "SELECT c.relname, a.attname, format_type(a.atttypid, NULL) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p') "
        "AND a.attnum > 0 AND NOT a.attisdropped AND c.relname IN (%1)")
                                     .arg(tables.join(QStringLiteral(", ")));
    const QString objectsQuery = QStringLiteral(
        "SELECT tgname FROM pg_trigger WHERE NOT tgisinternal UNION "
        "SELECT proname FROM pg_proc WHERE pronamespace = current_schema()::regnamespace");
    const auto objectNames = [&] {
        QStringList names;
        for (const auto &row : rows(objectsQuery))
            names << row.value(0).value_or(QString());
        return names;
    };
    // Each open looks first, at the cost of two reads; the changes are worked out again under
    // the lock and made in one transaction, so that a program stopped half-way leaves the
    // database as it was and one that made them meanwhile is seen.
    if (!schemaChanges(rows(columnsQuery), objectNames(), place()).isEmpty()) {
        execute(QStringLiteral("BEGIN"));
        try {
            execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schemaLock));
            for (const QString &change :
                 schemaChanges(rows(columnsQuery), objectNames(), place())) {
                execute(madeOnce(change));
            }
            execute(QStringLiteral("COMMIT"));
        } catch (...) {
            // The failure that stopped the change is the one to tell.
            if (PQstatus(m_conn) == CONNECTION_OK
                && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
                try {
                    PQclear(runBounded(m_conn, "ROLLBACK", 0, nullptr));
                } catch (const ConnectionLost &) {
                }
            }
            throw;
        }
    }
    m_typedTextColumns.clear();
    for (const auto &row : rows(QStringLiteral("SELECT attrelid::oid::bigint, attnum "
                                               "FROM pg_attribute WHERE NOT attisdropped "
                                               "AND atttypid = to_regtype('tkx_whole')"))) {
        m_typedTextColumns.insert(row.value(0).value_or(QString()).toULongLong() << 16
                                  | quint16(row.value(1).value_or(QString()).toInt()));
    }
}

PGresult *ServerConnection::send(const QString &sql, const QVariantList &values)
{
    try {
        return sendOne(m_conn, sql, values);
    } catch (const ConnectionLost &) {
        // A connection that broke, or whose server went silent, is never used again.
        close();
        throw;
    }
}

qint64 ServerConnection::execute(const QString &sql, const QVariantList &values)
{
    PGresult *result = send(sql, values);
    const qint64 changed = QByteArray(PQcmdTuples(result)).toLongLong();
    PQclear(result);
    return changed;
}

QList<QList<std::optional<QString>>> ServerConnection::rows(const QString &sql)
{
    return query(sql).rows;
}

ServerRows ServerConnection::query(const QString &sql, const QVariantList &values)
{
    PGresult *result = send(sql, values);
    ServerRows rows;
    const int rowCount = PQntuples(result);
    const int columnCount = PQnfields(result);
    for (int column = 0; column < columnCount; ++column) {
        rows.columns << fromServer(PQfname(result, column));
        // The server gives a domain's column as its base type, text: the column's place
        // tells which keep typed text.
        const quint64 place = quint64(PQftable(result, column)) << 16
                              | quint16(PQftablecol(result, column));
        rows.kinds << (m_typedTextColumns.contains(place) ? ServerRows::Kind::TypedText
                                                          : kindOf(PQftype(result, column)));
    }
    rows.rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QList<std::optional<QString>> fields;
        fields.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column) {
            if (PQgetisnull(result, row, column))
                fields << std::nullopt;
            else
                fields << QString::fromUtf8(PQgetvalue(result, row, column),
                                            PQgetlength(result, row, column));
        }
        rows.rows << fields;
    }
    PQclear(result);
    return rows;
}

bool ServerConnection::recordOperation(const QString &key)
{
    // A key is needed only until its program has heard the answer: those of a month ago go
    // with the same statement. A transaction of the same key that has not ended holds the
    // key's entry in the index, so the insert waits for it and then sees whether it
    // committed.
    return execute(QStringLiteral("WITH old AS (DELETE FROM tkx_operazioni WHERE fatta < now() "
                                  "- interval '30 days') INSERT INTO tkx_operazioni (chiave) "
                                  "VALUES ($1) ON CONFLICT DO NOTHING"),
                   {key})
           == 1;
}

void ServerConnection::commitRecorded(const QString &key)
{
    const QString where = place();
    try {
        execute(QStringLiteral("COMMIT"));
        return;
    } catch (const ConnectionLost &) {
    }
    ServerConnection asked;
    bool committed = false;
    try {
        asked.open(m_connectionString, m_lockTimeoutMs);
        // The look writes nothing: the key goes in only to see whether it could.
        asked.execute(QStringLiteral("BEGIN"));
        committed = !asked.recordOperation(key);
        asked.execute(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &failure) {
        throw OutcomeUnknown(QStringLiteral("la connessione al database %1 si è interrotta "
                                            "mentre confermava le modifiche e il server non "
                                            "ha potuto dire se sono state registrate (%2)")
                                 .arg(where, failure.description()));
    }
    *this = std::move(asked);
    if (!committed) {
        throw DatabaseError(QStringLiteral("la connessione al database %1 si è interrotta prima "
                                           "che le modifiche fossero confermate: non sono "
                                           "state registrate")
                                .arg(where));
    }
}

void ServerConnection::listen()
{
    execute(QStringLiteral("LISTEN ") + serverChangeChannel);
    m_listening = true;
}

bool ServerConnection::isAlive()
{
    if (!isOpen())
        return false;
    try {
        PGresult *result = runBounded(m_conn, "SELECT 1", 0, nullptr);
        const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return answered;
    } catch (const ConnectionLost &) {
        // A server that stays silent would keep a new connection waiting as long: the
        // operation fails now, where a closed connection is simply opened again.
        close();
        throw;
    }
}

bool ServerConnection::isReusable() const
{
    return isOpen() && !m_listening && PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

int ServerConnection::socket() const
{
    return m_conn ? PQsocket(m_conn) : -1;
}

std::optional<ChangedRecords> ServerConnection::takeChangesOfOthers()
{
    if (!m_conn || !PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
        return std::nullopt;
    ChangedRecords changes;
    while (PGnotify *notice = PQnotifies(m_conn)) {
        // "<table> [#<id>,<id>…] <program>"; without IDs (many records, a TRUNCATE, an older
        // version's trigger) the whole table counts as changed.
        QStringList words = QString::fromUtf8(notice->extra).split(u' ');
        PQfreemem(notice);
        const QString table = words.takeFirst();
        std::optional<QList<qint64>> ids;
        if (words.size() > 1 && words.first().startsWith(u'#')) {
            ids.emplace();
            for (const QString &id : words.takeFirst().mid(1).split(u',')) {
                bool number = false;
                ids->append(id.toLongLong(&number));
                if (!number) {
                    ids.reset();
                    break;
                }
            }
        }
        if (words.join(u' ') != processName())
            changes.add(table, ids);
    }
    return changes;
}

bool ServerConnection::isOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString ServerConnection::place() const
{
    return m_conn ? placeOf(m_conn) : QString();
}

void ServerConnection::close()
{
    if (m_conn)
        PQfinish(std::exchange(m_conn, nullptr));
    m_typedTextColumns.clear();
    m_listening = false;
}

QString serverPlace(const QString &connectionString)
{
    PQconninfoOption *options = PQconninfoParse(connectionString.toUtf8().constData(), nullptr);
    if (!options)
        return connectionString;
    QString host, port, database, service;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        const QString value = fromServer(option->val);
        const QLatin1String keyword(option->keyword);
        if (keyword == QLatin1String("host") || (keyword == QLatin1String("hostaddr")
                                                 && host.isEmpty()))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            database = value;
        else if (keyword == QLatin1String("service"))
            service = value;
    }
    PQconninfoFree(options);
    if (database.isEmpty() && !service.isEmpty())
        return QStringLiteral("servizio %1").arg(service);
    return QStringLiteral("%1 su %2:%3")
        .arg(database.isEmpty() ? QStringLiteral("?") : database,
             host.isEmpty() ? QStringLiteral("localhost") : host,
             port.isEmpty() ? QStringLiteral("5432") : port);
}

} // namespace platform
