// The syntax errors of the parser's preprocessing go to the compiler's
// error list, each an error of its method and line.
#include <gtest/gtest.h>

#include "../../language/parser/ParserTestSupport.h"
#include "compiler/ACompiler.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"

using namespace parse_test;
using ovak::VString;

namespace {

const Line kBadLine = {Var("x"), K(assigne), K(parend), Num(2)};   // caught by the error rule
const Line kForkLine = {Var("a"), Op(stfourche), Var("b")};        // caught by the error rule

// The compiler's message list with a placeholder for the error's token.
class CompilerMessages : public ovak::V8ZLocalizationManager {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 519 || inIndex != 1)
            return false;
        outText = VString("Syntax error near <{0}>");
        return true;
    }
};

TEST(CompilerErrors, RecordedErrorsGoToTheCompilerWithTheirLines)
{
    CompilerMessages messages;
    ovak::V8ZLocalizationManager* saved = ovak::GetApplicationLocalizationManager();
    ovak::SetApplicationLocalizationManager(&messages);
    auto* method = new ovak::VProjectMethodDesc(nullptr, VString("Calc"), 7);
    V8ZTokens* tokens = Method({{}, kBadLine, kAssignX, kForkLine});
    {
        ACompiler compiler;
        ParserHolder h;
        V8ZTokens* out = h.parser->CreatePreprocessedMethodTokens(method, tokens, 4, &compiler);
        // The rendered code comes back although errors were reported.
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetCount(), 4);
        out->Release();
        ASSERT_EQ(compiler.GetErrorList().GetAllErrors().size(), 2u);
        const int lines[] = {2, 4};
        for (size_t i = 0; i < 2; ++i) {
            const ACompilerError* error = compiler.GetErrorList().GetAllErrors()[i];
            EXPECT_EQ(error->GetLine(), lines[i]);
            EXPECT_TRUE(error->IsError());
            EXPECT_EQ(error->GetMethod(), method);
            EXPECT_EQ(error->GetName().ToStdString(), "n/a");   // the compiler names no method
            const std::string text = error->GetMessage().ToStdString();
            EXPECT_EQ(text.rfind("Syntax error near <", 0), 0u) << text;
            EXPECT_EQ(text.find("{0}"), std::string::npos) << text;
        }
        EXPECT_EQ(method->GetRefCount(), 3);   // each error holds the descriptor
        // The same errors again are duplicates: the list keeps one of each.
        V8ZTokens* same = h.parser->CreatePreprocessedMethodTokens(method, tokens, 4, &compiler);
        if (same != nullptr)
            same->Release();
        EXPECT_EQ(compiler.GetErrorList().GetAllErrors().size(), 2u);
        // The compiler's name of the method being compiled is used when it has one.
        compiler.GetErrorList().DisposeErrors();
        compiler.SetCurrentMethodName(VString("Calc"));
        V8ZTokens* again = h.parser->CreatePreprocessedMethodTokens(method, tokens, 4, &compiler);
        if (again != nullptr)
            again->Release();
        ASSERT_EQ(compiler.GetErrorList().GetAllErrors().size(), 2u);
        EXPECT_EQ(compiler.GetErrorList().GetAllErrors()[1]->GetName().ToStdString(), "Calc");
    }
    EXPECT_EQ(method->GetRefCount(), 1);
    method->Release();
    tokens->Release();
    ovak::SetApplicationLocalizationManager(saved);
}

TEST(CompilerErrors, AFailedParseWithoutRecordedErrorGivesOneError)
{
    Line deep;
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(pareng));
    deep.push_back(Var("a"));
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(parend));
    V8ZTokens* tokens = Method({kAssignX, deep});
    ACompiler compiler;
    ParserHolder h;
    EXPECT_EQ(h.parser->CreatePreprocessedMethodTokens(nullptr, tokens, 2, &compiler), nullptr);
    ASSERT_EQ(compiler.GetErrorList().GetAllErrors().size(), 1u);
    EXPECT_EQ(compiler.GetErrorList().GetAllErrors()[0]->GetLine(), 2);
    EXPECT_FALSE(compiler.GetErrorList().GetAllErrors()[0]->GetMessage().IsEmpty());
    // Without a compiler nothing is reported and nothing fails.
    V8ZTokens* clean = Method({kAssignX});
    V8ZTokens* out = h.parser->CreatePreprocessedMethodTokens(nullptr, clean, 1, &compiler);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(compiler.GetErrorList().GetAllErrors().size(), 1u);
    out->Release();
    clean->Release();
    tokens->Release();
}

}   // namespace
