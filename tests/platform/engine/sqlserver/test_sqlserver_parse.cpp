// Reading statement texts: splitting at semicolons outside quotes, the
// language references and INTO clauses taken out as markers and targets,
// bracketed names as quoted identifiers, and where an unbalanced text fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/detail/DB8ZSQLParse.h"

using namespace ovak;
using namespace ovak::sqls;

namespace {

// Runs ParseText over tables of short texts and compares the statements it fills in, or the error
// it reports, with what each row expects. The helper turns a statement's references into plain
// strings, so that whole lists can be compared and printed at once. Accepted texts are checked for
// rewritten SQL, parameter names and INTO targets, rejected ones for the place of the fault and an
// empty statement list. Two smaller tests look at the table and field parts of a reference and at
// the number a statement gets for its opening words.
std::vector<std::string> Names(const std::vector<Reference>& inRefs)
{
    std::vector<std::string> out;
    for (const Reference& r : inRefs)
        out.push_back(r.fName.ToStdString());
    return out;
}

struct ParseCase {
    const char* fText;
    std::vector<std::string> fSQL;   // one per statement
    // Names from all the statements of the text, joined in order. A row therefore fixes the
    // sequence of the names but not which statement each one belongs to.
    std::vector<std::string> fParameters;
    std::vector<std::string> fInto;
};

TEST(SQLServerParse, ReferencesIntoClausesAndStatements)
{
    const ParseCase cases[] = {
        {"SELECT a FROM t WHERE b = :v", {"SELECT a FROM t WHERE b = ?"}, {"v"}, {}},
        {"SELECT a FROM t WHERE b = <<$v>> AND c = :<>w AND d = :\u00D7z",
         {"SELECT a FROM t WHERE b = ? AND c = ? AND d = ?"},
         {"$v", "<>w", "<>z"},
         {}},
        // Every way of naming a field gives the same reference.
        {"VALUES (:[T]F, :[T].F, :[T].[F], :T.F, :T.[F], <<[T]F>>)",
         {"VALUES (?, ?, ?, ?, ?, ?)"},
         {"[T]F", "[T]F", "[T]F", "[T]F", "[T]F", "[T]F"},
         {}},
        {"SELECT :[my var]", {"SELECT ?"}, {"my var"}, {}},
        // Quoted text and comments hide references and semicolons.
        {"SELECT ':v;', \"x;\" -- :w ;\nFROM t /* :u ; */", {"SELECT ':v;', \"x;\"  \nFROM t"}, {}, {}},
        {"SELECT a, b FROM t WHERE c > :n INTO :x, <<y>>", {"SELECT a, b FROM t WHERE c > ?"}, {"n"}, {"x", "y"}},
        {"SELECT a INTO :x FROM t", {"SELECT a FROM t"}, {}, {"x"}},
        {"SELECT a FROM t INTO :[T]F;", {"SELECT a FROM t"}, {}, {"[T]F"}},
        {"INSERT INTO t VALUES (:a); ; UPDATE t SET b = 1",
         {"INSERT INTO t VALUES (?)", "UPDATE t SET b = 1"},
         {"a"},
         {}},
        // A bracketed name becomes a quoted identifier, "]]" standing for "]".
        {"SELECT * FROM [My]]Table] WHERE [a\"b] = 1", {"SELECT * FROM \"My]Table\" WHERE \"a\"\"b\" = 1"}, {}, {}},
        // Not references: a time in quotes, a lone colon, a plain "<".
        {"SELECT '10:30', a < b, : x", {"SELECT '10:30', a < b, : x"}, {}, {}},
        // Method calls: the name first, the result type's code last, the
        // arguments (references and nested calls) as they stand.
        {"SELECT {fn Twice(:v) AS INT}, { FN  Now() as TIMESTAMP } FROM t",
         {"SELECT db8z_method('Twice', ?, 8), db8z_method('Now', 2) FROM t"},
         {"v"},
         {}},
        {"SELECT {fn A({fn B(1, (2)) AS REAL}, 'x}') AS VARCHAR} INTO :r",
         {"SELECT db8z_method('A', db8z_method('B', 1, (2), 1), 'x}', 10)"},
         {},
         {"r"}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.fText);
        std::vector<Statement> statements;
        ParseError error;
        // A fatal assertion leaves the whole test, so the rows after a text that fails to parse
        // are not tried.
        ASSERT_TRUE(ParseText(VString(c.fText), statements, error)) << error.fText.ToStdString();
        // The counts must agree before the loop below uses a statement's index in fSQL. Blank
        // statements are dropped: the INSERT and UPDATE row has three pieces between its
        // semicolons but expects two statements.
        ASSERT_EQ(statements.size(), c.fSQL.size());
        std::vector<std::string> params, into;
        for (size_t i = 0; i < statements.size(); ++i) {
            EXPECT_EQ(statements[i].fSQL, c.fSQL[i]);
            for (const std::string& n : Names(statements[i].fParameters))
                params.push_back(n);
            for (const std::string& n : Names(statements[i].fInto))
                into.push_back(n);
        }
        EXPECT_EQ(params, c.fParameters);
        EXPECT_EQ(into, c.fInto);
    }
}

TEST(SQLServerParse, FieldReferencesKeepTableAndField)
{
    std::vector<Statement> statements;
    ParseError error;
    // Inside brackets "]]" stands for one "]" and does not end the name, so the table reads Big
    // Table]s and the dot after it still joins table and field.
    ASSERT_TRUE(ParseText(VString("SELECT :[Big Table]]s].[A]]b], :v"), statements, error));
    ASSERT_EQ(statements[0].fParameters.size(), 2u);
    const Reference& f = statements[0].fParameters[0];
    EXPECT_TRUE(f.fIsField);
    EXPECT_EQ(f.fTable.ToStdString(), "Big Table]s");
    EXPECT_EQ(f.fField.ToStdString(), "A]b");
    EXPECT_FALSE(statements[0].fParameters[1].fIsField);
}

TEST(SQLServerParse, UnbalancedTextFailsWhereTheFaultStarts)
{
    struct Case {
        const char* fText;
        int32_t fLine, fColumn;
    };
    const Case cases[] = {
        {"SELECT 'abc", 1, 8},
        {"SELECT 1;\r\nSELECT \"x", 2, 8},
        {"SELECT [abc", 1, 8},
        {"SELECT a]", 1, 9},
        {"SELECT (1\rFROM t", 1, 8},
        {"SELECT 1)", 1, 9},
        {"SELECT (1; SELECT 2)", 1, 8},
        {"SELECT :[abc FROM t", 1, 8},
        {"SELECT /* never closed", 1, 8},
        // Method calls without their parts, or a brace of their own.
        {"SELECT {x}", 1, 8},
        {"SELECT {fn (1) AS INT}", 1, 8},
        {"SELECT {fn M(1)}", 1, 15},
        {"SELECT {fn M(1) AS NOTATYPE}", 1, 15},
        {"SELECT {fn M(1) AS INT", 1, 15},
        {"SELECT 1}", 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fText);
        std::vector<Statement> statements;
        ParseError error;
        EXPECT_FALSE(ParseText(VString(c.fText), statements, error));
        EXPECT_EQ(error.fNumber, 1301u);
        EXPECT_FALSE(error.fText.ToStdString().empty());
        EXPECT_EQ(error.fLine, c.fLine);
        EXPECT_EQ(error.fColumn, c.fColumn);
        // A failure hands back no statements at all, even when earlier ones were whole: in the
        // second row SELECT 1 is complete before the open quote on the next line.
        EXPECT_TRUE(statements.empty());
    }
}

TEST(SQLServerParse, KindsFromTheFirstWords)
{
    // Letter case makes no difference, and a text opening with WITH gets the same number as a
    // SELECT. CREATE, DROP and ALTER share one number, while INSERT, UPDATE and DELETE each have
    // their own.
    const std::pair<const char*, int16_t> cases[] = {
        {"EXECUTE IMMEDIATE :t", 0}, {"select 1", 7},         {"WITH x AS (SELECT 1) SELECT * FROM x", 7},
        {"INSERT INTO t VALUES (1)", 8}, {"update t set a = 1", 9}, {"DELETE FROM t", 10},
        {"CREATE TABLE t (a INT)", 5},   {"drop table t", 5},       {"ALTER TABLE t ADD b INT", 5},
        {"START TRANSACTION", 11},       {"USE DATABASE x", 12},    {"PRAGMA writable_schema = 1", 6},
    };
    for (const auto& [text, kind] : cases) {
        std::vector<Statement> statements;
        ParseError error;
        ASSERT_TRUE(ParseText(VString(text), statements, error)) << text;
        EXPECT_EQ(statements[0].fKind, kind) << text;
    }
}

}  // namespace
