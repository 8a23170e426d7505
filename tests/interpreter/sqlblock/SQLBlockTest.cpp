// Embedded SQL: the lines between Begin SQL and End SQL reach the SQL text
// command as one text, the lines joined by carriage returns, between the
// block's begin and end commands. The SQL commands are fakes here: they
// record their calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "language/definition/VCommandRegistration.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/calling/VCommandParams.h"

using interp_test::Harness;

namespace {

std::vector<std::string> sCalls;

void sq_Run(ovak::runtime8zLink* inLink)
{
    ovak::VString text;
    (void)ovak::GetStringParam(inLink, 1, text);
    sCalls.push_back("run:" + text.ToStdString());
}
void sq_Begin(ovak::runtime8zLink*) { sCalls.push_back("begin"); }
void sq_End(ovak::runtime8zLink*) { sCalls.push_back("end"); }

// Installed before the shared language definition initializes.
const bool sInstalled = [] {
    static const ovak::VCommandHandlerEntry kFakes[] = {{947, &sq_Run}, {948, &sq_Begin}, {949, &sq_End}};
    ovak::AddCommandHandlers(kFakes);
    return true;
}();

calcrec** sq_Keyword(uint8_t inKind)
{
    V8ZFormulaBuilder b;
    (void)b.PutKeyword(inKind);
    return b.Create();
}

calcrec** sq_Text(const char* inText)
{
    champoper t{};
    t.kind = codeSQL;
    t.subKind = 0;
    (void)VStringToTokenString(ovak::VString(inText), t.payload + 2, 256);
    V8ZFormulaBuilder b;
    (void)b.Put(t);
    return b.Create();
}

int sq_Run(Harness& ioHarness, const std::vector<calcrec**>& inLines)
{
    V8ZTokens* tokens = V8ZTokens::Create();
    for (calcrec** line : inLines)
        EXPECT_TRUE(tokens->AddLine(line));
    champvar_template<256> result{};
    result.fKind = CV_Undefined;
    const int err = ioHarness.Context().ExecuteTokens(tokens, ovak::VString("sql"), 0, &result);
    tokens->Release();
    return err;
}

TEST(SQLBlock, LinesAreJoinedIntoOneStatement)
{
    ASSERT_TRUE(sInstalled);
    Harness h;
    sCalls.clear();
    EXPECT_EQ(sq_Run(h, {sq_Keyword(beginSQL), sq_Text("SELECT a"), sq_Text("FROM b"), sq_Text("WHERE c"),
                         sq_Keyword(endSQL)}),
              0);
    const std::vector<std::string> expected = {"begin", "run:SELECT a\rFROM b\rWHERE c", "end"};
    EXPECT_EQ(sCalls, expected);
    // An empty block still opens and closes; its statement is empty.
    sCalls.clear();
    EXPECT_EQ(sq_Run(h, {sq_Keyword(beginSQL), sq_Keyword(endSQL)}), 0);
    const std::vector<std::string> empty = {"begin", "run:", "end"};
    EXPECT_EQ(sCalls, empty);
}

TEST(SQLBlock, AStatementTooLongForOneFormulaIsASyntaxErrorNeverRunCut)
{
    ASSERT_TRUE(sInstalled);
    const std::string line(200, 'x');
    for (int lines : {100, 200}) {
        SCOPED_TRACE(lines);
        Harness h;
        sCalls.clear();
        std::vector<calcrec**> block = {sq_Keyword(beginSQL)};
        for (int i = 0; i < lines; ++i)
            block.push_back(sq_Text(line.c_str()));
        block.push_back(sq_Keyword(endSQL));
        const int err = sq_Run(h, block);
        if (lines == 100) {
            // About 21,000 bytes of tokens: taken whole.
            EXPECT_EQ(err, 0);
            ASSERT_EQ(sCalls.size(), 3u);
            EXPECT_EQ(sCalls[1].size(), 4 + size_t(lines) * line.size() + size_t(lines - 1));
        } else {
            EXPECT_EQ(err, 48);
            EXPECT_EQ(sCalls, (std::vector<std::string>{"begin"}));
        }
    }
}

}  // namespace
