// The statements of the programs as the server receives them: same rows, same order, same
// values as the file gives.

#include "platform/store/engine_p.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerDialect, KeepsTheFilesMeaningOfEachStatement)
{
    const std::pair<const char *, const char *> cases[] = {
        // Access's DELETE *; SQLite's parameters and kinds of transaction.
        {"DELETE * FROM Gears WHERE id = 3", "DELETE FROM Gears WHERE id = 3"},
        {"INSERT INTO LipoLog (Lipo, Data) VALUES (?1, ?2)",
         "INSERT INTO LipoLog (Lipo, Data) VALUES ($1, $2)"},
        {"UPDATE Lipo SET M = ?, A = ?3, C = ? WHERE ID = ?1",
         "UPDATE Lipo SET M = $1, A = $3, C = $4 WHERE ID = $1"},
        {"BEGIN IMMEDIATE", "BEGIN"},
        // A value is never touched, whatever it holds.
        {"INSERT INTO Gears (D, M) VALUES ('?1', 'x'' ORDER BY D')",
         "INSERT INTO Gears (D, M) VALUES ('?1', 'x'' ORDER BY D')"},
        // No value first, a column that keeps typed text in the file's order, ties by ID.
        {"SELECT ID, D, M, T, QTY FROM Gears ORDER BY M ASC",
         "SELECT ID, D, M, T, QTY FROM Gears ORDER BY M ASC NULLS FIRST, ID"},
        {"SELECT * FROM Gears where M= '0.4' AND T='C' order by d",
         "SELECT * FROM Gears where M= '0.4' AND T='C' order by d IS NOT NULL ASC, "
         "tkx_number(d) ASC NULLS LAST, d ASC NULLS FIRST, ID"},
        {"SELECT ID FROM LipoLog WHERE Lipo = 2 ORDER BY Data DESC, ID DESC",
         "SELECT ID FROM LipoLog WHERE Lipo = 2 ORDER BY Data DESC NULLS LAST, ID DESC NULLS "
         "LAST"},
        {"SELECT a FROM LipoLog LEFT JOIN Lipo ON Lipo.ID = LipoLog.Lipo "
         "ORDER BY LipoLog.Lipo, Lipo.M",
         "SELECT a FROM LipoLog LEFT JOIN Lipo ON Lipo.ID = LipoLog.Lipo "
         "ORDER BY LipoLog.Lipo ASC NULLS FIRST, Lipo.M ASC NULLS FIRST"},
        // SQLite's LIKE: ASCII letters of either case, no escape character.
        {"SELECT ID FROM Lipo WHERE M LIKE 'Zeta\\%'",
         "SELECT ID FROM Lipo WHERE M ILIKE 'Zeta\\%' ESCAPE '' ORDER BY ID"},
    };
    for (const auto &[sql, expected] : cases)
        EXPECT_EQ(platform::engine::toServerDialect(QString::fromUtf8(sql)).toStdString(),
                  expected);
}

// Every quoted text of a statement that carries values travels as a value of its own, after
// the statement's own parameters; what the engines read as the statement holds no value.
TEST(ServerDialect, QuotedTextsTravelAsValues)
{
    struct Case {
        const char *sql;
        const char *sent;
        QVariantList values;
    };
    const Case cases[] = {
        {"INSERT INTO Gears (D, M, T, QTY) VALUES ('19', 'Orion\\nuovo', 'x''y', '')",
         "INSERT INTO Gears (D, M, T, QTY) VALUES ($1, $2, $3, $4)",
         {"19", "Orion\\nuovo", "x'y", ""}},
        // After the statement's own parameters, bare ones numbered as SQLite numbers them.
        {"UPDATE Lipo SET M = ?, N = 'a' WHERE ID = ?",
         "UPDATE Lipo SET M = $1, N = $3 WHERE ID = $2", {QVariant(), QVariant(), "a"}},
        // A quote inside a quoted name or a comment is no text; a blob stays a blob.
        {"SELECT \"it's\" FROM Gears WHERE M = 'Inj\\' -- it's\nAND D = X'0A'",
         "SELECT \"it's\" FROM Gears WHERE M = $1 -- it's\nAND D = X'0A' ORDER BY ID",
         {"Inj\\"}},
        {"SELECT ID FROM Lipo WHERE M LIKE 'Zeta%'",
         "SELECT ID FROM Lipo WHERE M ILIKE $1 ESCAPE '' ORDER BY ID", {"Zeta%"}},
        // A statement that takes no values stays whole.
        {"CREATE TABLE t (a TEXT DEFAULT 'x')", "CREATE TABLE t (a TEXT DEFAULT 'x')", {}},
        // A parameter number past the engines' range is theirs to refuse: no list of a
        // hundred million values is made for the texts after it.
        {"SELECT ?99999999 FROM Gears WHERE M = 'x'",
         "SELECT $99999999 FROM Gears WHERE M = 'x' ORDER BY ID", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const platform::engine::ServerStatement sent =
            platform::engine::toServerStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(sent.sql.toStdString(), c.sent);
        EXPECT_EQ(sent.values, c.values);
    }
}

} // namespace
