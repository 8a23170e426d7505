// The INTO clause that ends a pass-through statement: its targets come back
// as names and the clause leaves the statement; the split of a text into
// statements keeps the semicolons of quoted strings and bracketed names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/remote/detail/SQLTokenizerINTO.h"

using namespace ovak;
using sqlremote::SQLTokenizerINTO;

namespace {

TEST(SQLTokenizerINTO, TheFinalIntoClauseGivesItsTargetsAndLeavesTheStatement)
{
    struct Case {
        const char* fStatement;
        const char* fLeft;                    // the statement afterwards
        std::vector<std::string> fTargets;   // in the written order
    };
    const Case cases[] = {
        {"SELECT a, b FROM t INTO :vA, :vB", "SELECT a, b FROM t ", {"vA", "vB"}},
        {"SELECT a FROM t INTO :[My Table].[My Field];", "SELECT a FROM t ", {"My Table.My Field"}},
        {"SELECT a FROM t INTO :Clients.Name", "SELECT a FROM t ", {"Clients.Name"}},
        {"SELECT a FROM t INTO <<[v x]>>", "SELECT a FROM t ", {"v x"}},
        {"SELECT a FROM t INTO <<vA>>, :$v", "SELECT a FROM t ", {"vA", "$v"}},
        {"select a from t\ninto\t:aA ;\n", "select a from t\n", {"aA"}},
        {"SELECT a FROM t INTO :[a]]b]", "SELECT a FROM t ", {"a]b"}},
        // No clause: the statement keeps only the trim of its end.
        {"SELECT a FROM t; \n", "SELECT a FROM t", {}},
        {"SELECT a FROM t INTO :vA, 12", "SELECT a FROM t INTO :vA, 12", {}},
        {"SELECT a FROM tINTO :vA", "SELECT a FROM tINTO :vA", {}},
        {"SELECT a FROM t INTO vA", "SELECT a FROM t INTO vA", {}},
        {"SELECT a FROM t INTO $v", "SELECT a FROM t INTO $v", {}},
        {"SELECT a FROM t INTO :[a]b]", "SELECT a FROM t INTO :[a]b]", {}},
        {"INSERT INTO t VALUES (:vA)", "INSERT INTO t VALUES (:vA)", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        VString statement(c.fStatement);
        std::vector<VString> targets{VString("stale")};
        EXPECT_EQ(SQLTokenizerINTO::Tokenize(statement, targets), VE_OK);
        EXPECT_EQ(statement.ToStdString(), c.fLeft) << c.fStatement;
        std::vector<std::string> names;
        for (const VString& t : targets)
            names.push_back(t.ToStdString());
        EXPECT_EQ(names, c.fTargets) << c.fStatement;
    }
}

TEST(SQLTokenizerINTO, StatementsSplitAtSemicolonsOutsideQuotesAndBrackets)
{
    std::vector<VString> statements;
    ASSERT_EQ(SQLTokenizerINTO::TokenizeBySemiColon(
                  VString("INSERT INTO t VALUES ('a;b');\n SELECT [x;y] FROM t INTO :v;;"), statements),
              VE_OK);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].ToStdString(), "INSERT INTO t VALUES ('a;b')");
    EXPECT_NE(statements[1].ToStdString().find("SELECT [x;y] FROM t INTO :v"), std::string::npos);
}

}  // namespace
