// Operands this interpreter cannot serve yet are refused with an error,
// never read as nothing: a field of the current record (no table context
// reached) and a plug-in command (no plug-in declares one).
#include <gtest/gtest.h>

#include <cstring>

#include "InterpreterHarness.h"
#include "interpreter/VarDef.h"
#include "language/tokens/V8ZFormulaBuilder.h"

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

TEST(RefusedOperands, FieldsAndPluginCommandsRaiseErrors)
{
    Harness h;
    EXPECT_EQ(ro_Run(h, ro_AssignLine(nullptr, 1, 1)), 33);
    champoper plugin{};
    plugin.kind = extern8z;
    (void)VStringToTokenString(ovak::VString("Some plugin command"), plugin.payload, 256);
    EXPECT_EQ(ro_Run(h, ro_AssignLine(&plugin, 0, 0)), 21);
    EXPECT_EQ(h.Kind("vN"), 255);   // nothing was assigned
}

}  // namespace
