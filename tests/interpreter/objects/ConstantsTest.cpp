// Named constants in running code: the tokenizer turns a known name into a
// constant token and the evaluator asks the database's constants for its
// value; an unknown constant token reads as undefined.
#include <gtest/gtest.h>

#include <cstring>

#include "InterpreterHarness.h"
#include "language/definition/V8ZConstantsManager.h"
#include "values/Conversions.h"

using interp_test::Harness;

namespace {

// Two named constants: "Answer constant" (42) and "Greeting constant"
// ("hello"), stored in tokens by name.
class ct_Constants : public ovak::V8ZConstantsManager {
public:
    bool BuildTokenFromName(const ovak::VString& inName, champoper* outToken) const override
    {
        if (!inName.EqualToString(ovak::VString("Answer constant"), false) &&
            !inName.EqualToString(ovak::VString("Greeting constant"), false))
            return false;
        std::memset(outToken, 0, sizeof *outToken);
        outToken->kind = xconstant;
        return VStringToTokenString(inName, outToken->payload, 256);
    }
    bool GetName(const champoper& inToken, ovak::VString& outName) const override
    {
        TokenStringToVString(inToken.payload, outName);
        return true;
    }
    bool GetValue(const champoper& inToken, champvar_template<256>& outValue) const override
    {
        ovak::VString name;
        TokenStringToVString(inToken.payload, name);
        if (name.EqualToString(ovak::VString("Answer constant"), false)) {
            outValue.fKind = CV_Long;
            cv_Set(outValue, kCVOffPayload, int32_t(42));
            return true;
        }
        if (name.EqualToString(ovak::VString("Greeting constant"), false))
            return VStringToCV(ovak::VString("hello"), &outValue) == 0;
        return ovak::V8ZConstantsManager::GetValue(inToken, outValue);
    }
};

TEST(Constants, ValuesComeFromTheDatabaseConstants)
{
    ct_Constants constants;
    Harness h;
    h.SetConstants(&constants);
    EXPECT_EQ(h.Run("vN:=Answer constant+1\nvT:=Greeting constant+\"!\"\nvC:=Greeting constant[[1]]"), 0);
    EXPECT_EQ(h.Real("vN"), 43.0);
    EXPECT_EQ(h.Text("vT"), "hello!");
    EXPECT_EQ(h.Text("vC"), "h");
    // Tokenized with the constants, run without them: the token reads as undefined.
    h.AddMethod("readIt", "vU:=Answer constant");
    h.Root().SetConstantsManager(nullptr);
    h.DeclareMethods({"readIt"});
    EXPECT_EQ(h.Run("readIt"), 0);
    EXPECT_EQ(h.Kind("vU"), CV_Undefined);
}

}  // namespace
