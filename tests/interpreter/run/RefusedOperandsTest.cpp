// Operands without what serves them: a plug-in command that no plug-in
// declares is refused with its error; a field read in a process without a
// database reads as undefined (there is no record to read).
#include <gtest/gtest.h>

#include <cstring>

#include "InterpreterHarness.h"
#include "values/context/VarDef.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using interp_test::Harness;

namespace {

// "vN:=" followed by the operand, as one tokenized line.
calcrec** ro_AssignLine(const champoper* inOperand, short inTable, short inField)
{
    V8ZFormulaBuilder b;
    vardef v{};
    v.index1 = -1;
    v.index2 = -1;
    v.scope = 1;
    v.name[0] = 2;
    std::memcpy(v.name + 1, "vN", 2);
    EXPECT_TRUE(b.PutVariable(v));
    EXPECT_TRUE(b.PutKeyword(assigne));
    if (inOperand != nullptr)
        EXPECT_TRUE(b.Put(*inOperand));
    else
        (void)b.PutField(inTable, inField);
    return b.Create();
}

int ro_Run(Harness& ioHarness, calcrec** inLine)
{
    V8ZTokens* tokens = V8ZTokens::Create();
    EXPECT_TRUE(tokens->AddLine(inLine));
    champvar_template<256> result{};
    result.fKind = CV_Undefined;
    const int err = ioHarness.Context().ExecuteTokens(tokens, ovak::VString("refused"), 0, &result);
    tokens->Release();
    return err;
}

TEST(RefusedOperands, PluginCommandsRaiseErrorsFieldsWithoutDatabaseAreUndefined)
{
    Harness h;
    EXPECT_EQ(ro_Run(h, ro_AssignLine(nullptr, 1, 1)), 0);
    EXPECT_EQ(h.Kind("vN"), CV_Undefined);
    champoper plugin{};
    plugin.kind = extern8z;
    (void)VStringToTokenString(ovak::VString("Some plugin command"), plugin.payload, 256);
    EXPECT_EQ(ro_Run(h, ro_AssignLine(&plugin, 0, 0)), 21);
    EXPECT_EQ(h.Kind("vN"), CV_Undefined);   // nothing was assigned
}

}  // namespace
