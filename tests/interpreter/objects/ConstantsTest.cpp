// Named constants in running code: the tokenizer turns a known name into a
// constant token and the evaluator asks the database's constants for its
// value; an unknown constant token reads as undefined.
#include <gtest/gtest.h>

#include <cstring>

#include "InterpreterHarness.h"
#include "language/definition/V8ZConstantsManager.h"
#include "platform/core/VRefPtr.h"
#include "values/Conversions.h"

using interp_test::Harness;

namespace {

// Two named constants, "Answer constant" (42) and "Greeting constant"
// ("hello"), stored in tokens by name, and a numbered one, "Tiny kind" (3 in
// group 9, index 1), in a manager of the real kind.
struct ct_Constants {
    ct_Constants()
    {
        list = ovak::AdoptRef(new ovak::V8ZConstantList);
        auto* named = new ovak::V8ZConstantGroup;
        EXPECT_TRUE(list->_AddOneConstant(*named, 15000, 1, ovak::VString("Answer constant"), ovak::VString("42"),
                                          false));
        EXPECT_TRUE(list->_AddOneConstant(*named, 15000, 2, ovak::VString("Greeting constant"),
                                          ovak::VString("hello:S"), false));
        EXPECT_TRUE(list->_AddOneConstant(*named, 15000, 3, ovak::VString("Huge constant"), ovak::VString("5000000001"),
                                          false));
        list->_AddGroup(named, ovak::VString("Named"), 15000);
        auto* numbered = new ovak::V8ZConstantGroup;
        EXPECT_TRUE(list->_AddOneConstant(*numbered, 9, 1, ovak::VString("Tiny kind"), ovak::VString("3:L"), false));
        list->_AddGroup(numbered, ovak::VString("Numbered"), 9);
        manager.Register(list.Get());
    }
    ovak::VRefPtr<ovak::V8ZConstantList> list;
    ovak::V8ZConstantsManager manager;
};

TEST(Constants, ValuesComeFromTheDatabaseConstants)
{
    ct_Constants constants;
    Harness h;
    h.SetConstants(&constants.manager);
    EXPECT_EQ(h.Run("vN:=Answer constant+1\nvT:=Greeting constant+\"!\"\nvC:=Greeting constant[[1]]\n"
                    "vK:=Tiny kind*2"),
              0);
    EXPECT_EQ(h.Real("vN"), 43.0);
    EXPECT_EQ(h.Real("vK"), 6.0);
    EXPECT_EQ(h.Text("vT"), "hello!");
    EXPECT_EQ(h.Text("vC"), "h");
    // Tokenized with the constants, run without them: the token reads as undefined.
    h.AddMethod("readIt", "vU:=Answer constant");
    h.Root().SetConstantsManager(nullptr);
    h.DeclareMethods({"readIt"});
    EXPECT_EQ(h.Run("readIt"), 0);
    EXPECT_EQ(h.Kind("vU"), CV_Undefined);
}

// A 64-bit integer assigned to a variable, process or local, through the
// evaluator or a decoded line, is kept as a real; a declared longint takes
// it converted; 64-bit integers between themselves keep their own
// arithmetic until they are stored.
TEST(Constants, A64BitIntegerIsStoredAsAReal)
{
    ct_Constants constants;
    Harness h;
    h.SetConstants(&constants.manager);
    h.AddMethod("locals", "$h:=Huge constant\n$d:=-Huge constant+Huge constant\nvL:=$h\nvD:=$d");
    h.DeclareMethods({"locals"});
    EXPECT_EQ(h.Run("vH:=Huge constant\nvT:=Value type(Huge constant)\nvS:=Huge constant\nvS:=vS+0\nlocals"), 0);
    EXPECT_EQ(h.Real("vT"), 25.0);
    for (const char* name : {"vH", "vS", "vL", "vD"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(h.Kind(name), CV_Real);
    }
    EXPECT_EQ(h.Real("vH"), 5000000001.0);
    EXPECT_EQ(h.Real("vL"), 5000000001.0);
    EXPECT_EQ(h.Real("vD"), 0.0);
}

}  // namespace
