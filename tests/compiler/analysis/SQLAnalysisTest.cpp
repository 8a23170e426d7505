// The analysis of embedded SQL for the compiler: the scripted library hands
// fixture SQL blocks to the callbacks during a compile; what it gets back
// (formulas, the interprocess names, the summary written into its block)
// is recorded and read here, the summary through the run-time reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compiler/support/CompilerBundle.h"
#include "InterpreterHarness.h"
#include "compiler/detail/VSQLCompiledStatementInfo.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "values/tokens/TokenFormat.h"

namespace {

using compiler_test::json;

std::string sqlt_Bytes(const std::string& inHex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < inHex.size(); i += 2)
        bytes.push_back(char(std::stoi(inHex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The packed local variable token of a name (its "$" is not stored).
std::string sqlt_Local(const std::string& inName)
{
    std::string token{char(localvar), '\0', char(inName.size())};
    token += inName;
    if (token.size() % 2 != 0)
        token.push_back('\0');
    return token;
}

class SQLAnalysis : public ::testing::Test {
public:
    // A session of the SQL component, opened and closed again: its number.
    static int64_t SessionMark()
    {
        ovak::VRefPtr<ovak::CSQLServer> server =
            ovak::AdoptRef(ovak::CSQLServer::RetainComponent(ovak::FourCC("SQLS")));
        int64_t id = -1;
        EXPECT_EQ(server->OpenSession(nullptr, nullptr, false, 0, id), ovak::VE_OK);
        server->CloseSession(id);
        return id;
    }
    // Compiles with the blocks given; the answer of each. Every analysis
    // context opened meanwhile is closed again.
    std::vector<json> Analyse(const json& inBlocks)
    {
        const int64_t before = SessionMark();
        std::vector<json> answers = AnalyseOnly(inBlocks);
        const int64_t after = SessionMark();
        ovak::VRefPtr<ovak::CSQLServer> server =
            ovak::AdoptRef(ovak::CSQLServer::RetainComponent(ovak::FourCC("SQLS")));
        EXPECT_GT(after, before + 1);   // the analysis opened its own
        for (int64_t id = before + 1; id < after; ++id)
            EXPECT_FALSE(server->HasSession(id)) << "session " << id;
        return answers;
    }
    std::vector<json> AnalyseOnly(const json& inBlocks)
    {
        fBundle.Script({{"sql", inBlocks}});
        interp_test::Harness h;
        const std::string path = "\"" + fBundle.ProjectFile().string() + "\"";
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions)"), 0);
        std::vector<json> answers;
        for (const json& args : fBundle.CallsNamed("Extract8ZVariables"))
            answers.push_back(args[0]);
        return answers;
    }

    compiler_test::CompilerBundle fBundle{"compiler_sql"};
};

// Locals in a parameter expression become numbered parameters of a
// registered formula; a parameter without locals is not registered; a
// local INTO target is located; the summary reads back.
TEST_F(SQLAnalysis, LocalsBecomeFormulasAndIntoPositions)
{
    const std::vector<json> answers = Analyse(json::array({
        {{"pieces", {"SELECT Name FROM Customer WHERE ID = :$id AND Name <> :vName ", "INTO :$name;"}}},
        {{"pieces", {"SELECT Name FROM Customer INTO :vName, :$second; SELECT ID FROM Customer WHERE ID > :$min"}}},
    }));
    ASSERT_EQ(answers.size(), 2u);

    const json& first = answers[0];
    ASSERT_EQ(first["formulas"].size(), 1u);   // vName is no formula
    EXPECT_EQ(sqlt_Bytes(first["formulas"][0]), std::string("\x0d\x00\x01\x00", 4));
    const std::string output = sqlt_Bytes(first["output"]);
    // The locals handed over come first, each after a separator.
    EXPECT_EQ(output.rfind(
                  std::string("\x06\x00", 2) + sqlt_Local("id") + std::string("\x06\x00", 2) + sqlt_Local("name"), 0),
              0u);
    VSQLCompiledStatementInfo info;
    ASSERT_TRUE(info.Read(output.data(), output.size()));
    ASSERT_EQ(info.GetStatements().size(), 1u);
    const VSQLCompiledStatementInfo::Statement& statement = info.GetStatements()[0];
    ASSERT_EQ(statement.fFormulas.size(), 1u);
    EXPECT_EQ(statement.fFormulas[0].fFormula, 100);
    EXPECT_EQ(statement.fFormulas[0].fPosition, 0);
    EXPECT_EQ(statement.fFormulas[0].fLocalCount, 1);
    EXPECT_EQ(statement.fIntoPositions, std::vector<int32_t>{0});

    // Two statements: the INTO local is the second target; the formula of
    // the second statement is its first parameter.
    const std::string second = sqlt_Bytes(answers[1]["output"]);
    ASSERT_TRUE(info.Read(second.data(), second.size()));
    ASSERT_EQ(info.GetStatements().size(), 2u);
    EXPECT_TRUE(info.FindStatement(0)->fFormulas.empty());
    EXPECT_EQ(info.FindStatement(0)->fIntoPositions, std::vector<int32_t>{1});
    ASSERT_EQ(info.FindStatement(1)->fFormulas.size(), 1u);
    EXPECT_EQ(info.FindStatement(1)->fFormulas[0].fPosition, 0);
    EXPECT_TRUE(info.FindStatement(1)->fIntoPositions.empty());
}

// Interprocess variables of parameters and targets are reported by name;
// a block of process variables only needs no summary.
TEST_F(SQLAnalysis, InterprocessVariablesAreReported)
{
    const std::vector<json> answers = Analyse(json::array({
        {{"pieces", {"SELECT ID FROM Customer WHERE ID > :<>gLimit INTO :<>gFound"}}},
    }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["interprocess"], json::array({"gLimit", "gFound"}));
    EXPECT_TRUE(answers[0]["formulas"].empty());
    EXPECT_EQ(answers[0]["output"], "");
}

// A search condition is read as the condition of a query of its own.
TEST_F(SQLAnalysis, ConditionIsReadAsAQuery)
{
    const std::vector<json> answers = Analyse(json::array({
        {{"pieces", {"ID > :$min AND Name = :$name"}}, {"asExpression", true}},
    }));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0]["formulas"].size(), 2u);
    const std::string output = sqlt_Bytes(answers[0]["output"]);
    VSQLCompiledStatementInfo info;
    ASSERT_TRUE(info.Read(output.data(), output.size()));
    ASSERT_EQ(info.GetStatements().size(), 1u);
    ASSERT_EQ(info.GetStatements()[0].fFormulas.size(), 2u);
    EXPECT_EQ(info.GetStatements()[0].fFormulas[1].fPosition, 1);
}

// Text the component cannot parse, or with nothing to run, gives nothing
// back: no formula, no name, no summary.
TEST_F(SQLAnalysis, UnparsableTextGivesNothing)
{
    const char* const hostile[] = {
        "SELECT 'never closed FROM Customer WHERE ID = :$id",
        "SELECT [Customer FROM x WHERE a = :$id",
        "SELECT ID FROM Customer WHERE (ID = :$id",
        "SELECT ID FROM Customer INTO",
        "",
        ";;  -- only a comment",
        "/* never closed SELECT :$id",
    };
    json blocks = json::array();
    for (const char* text : hostile)
        blocks.push_back({{"pieces", {text}}});
    const std::vector<json> answers = Analyse(blocks);
    ASSERT_EQ(answers.size(), std::size(hostile));
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(hostile[i]);
        EXPECT_EQ(answers[i]["output"], "");
        EXPECT_TRUE(answers[i]["formulas"].empty());
        EXPECT_TRUE(answers[i]["interprocess"].empty());
    }
}

// The run-time reader refuses a damaged or cut summary.
TEST(SQLCompiledStatementInfo, DamagedSummariesAreRefused)
{
    const std::string separator("\x06\x00", 2);
    const std::string marker("\x00\x00\x03\x00", 4);
    auto number = [&](int32_t inValue) { return separator + sql_summary::NumberToken(inValue); };
    const std::string whole = separator + marker + number(1) + number(0) + number(1) + number(100) + number(2) +
                              number(1) + number(1) + number(3);
    VSQLCompiledStatementInfo info;
    ASSERT_TRUE(info.Read(whole.data(), whole.size()));
    ASSERT_EQ(info.GetStatements().size(), 1u);
    EXPECT_EQ(info.GetStatements()[0].fFormulas[0].fPosition, 2);
    EXPECT_EQ(info.GetStatements()[0].fIntoPositions, std::vector<int32_t>{3});
    const std::string noMarker = separator + number(1);
    const std::string hugeCount = separator + marker + number(0x7FFFFFFF);
    const std::string negative = separator + marker + number(-1);
    for (const std::string& bad : {whole.substr(0, whole.size() - 3), noMarker, hugeCount, negative}) {
        EXPECT_FALSE(info.Read(bad.data(), bad.size()));
        EXPECT_TRUE(info.GetStatements().empty());
    }
}

}   // namespace
