// The process variable commands: pairs copied out of and into the variables
// of a process (here the running code's own process, number 1 outside any
// scheduler), negative numbers on a local database, an odd last parameter,
// processes that do not exist, and values copied as clones (what is shared
// stays shared).
#include <gtest/gtest.h>

#include <string>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "values/ChampVar.h"

using interp_test::Harness;

TEST(ProcessVariables, ReadingAndWritingPairs)
{
    Harness h;
    ASSERT_EQ(h.Run("vSrc:=41\nvText:=\"t\"\nvOdd:=5"), 0);
    {
        vctest::Errors errors;
        vctest::Call call(h);
        call.Long(1).Variable("vSrc").Variable("vDst").Variable("vText").Variable("vText2").Variable("vOdd");
        (void)call.Command(371);
        EXPECT_TRUE(errors.Numbers().empty());
    }
    EXPECT_EQ(h.Real("vDst"), 41);
    EXPECT_EQ(h.Text("vText2"), "t");
    for (int32_t command : {370, 635}) {
        vctest::Call call(h);
        call.Long(-1).Variable("vInto").Real(command);   // -1: process 1 on a local database
        (void)call.Command(command);
        EXPECT_EQ(h.Real("vInto"), command);
    }
}

TEST(ProcessVariables, AProcessThatDoesNotExistCopiesNothing)
{
    Harness h;
    ASSERT_EQ(h.Run("vSrc:=1"), 0);
    vctest::Errors errors;
    vctest::Call call(h);
    call.Long(77).Variable("vSrc").Variable("vDst");
    (void)call.Command(371);
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(h.Cell("vDst"), nullptr);
}

TEST(ProcessVariables, ObjectsAreCopiedAsClones)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vObj", R"({"a":1})"));
    vctest::Call call(h);
    call.Long(1).Variable("vCopy").Variable("vObj");
    (void)call.Command(370);
    const champvar_template<256>* a = h.Cell("vObj");
    const champvar_template<256>* b = h.Cell("vCopy");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->fKind, CV_Object);
    EXPECT_NE(cv_Get<void*>(*a, kCVOffPayload), cv_Get<void*>(*b, kCVOffPayload));
}

// What is shared stays shared in the copy: the other process must see the
// changes made under Use, at any depth and in object arrays too.
TEST(ProcessVariables, SharedObjectsInsideACopyStayShared)
{
    Harness h;
    // Marks set on the originals after the copy show which parts of the
    // copy are the originals themselves.
    ASSERT_EQ(h.Run("vObj:=Object new\nvObj.inner:=New shared object\nvObj.plain:=Object new\n"
                    "Declare object array(aObj;2)\naObj{1}:=vObj.inner\naObj{2}:=vObj.plain\n"
                    "Write process variables(1;vCopy;vObj;aCopy;aObj)\n"
                    "vInner:=vObj.inner\nUse (vInner)\nvInner.mark:=1\nEnd use\nvObj.plain.mark:=2\n"
                    "vInnerMark:=vCopy.inner.mark\nvPlainMark:=vCopy.plain.mark\n"
                    "vFirst:=aCopy{1}\nvFirstMark:=vFirst.mark\nvSecond:=aCopy{2}\nvSecondMark:=vSecond.mark"),
              0);
    EXPECT_EQ(h.Real("vInnerMark"), 1) << "a shared object inside a copied object must stay itself";
    EXPECT_EQ(h.Kind("vPlainMark"), CV_Undefined) << "an unshared object inside must be a copy";
    EXPECT_EQ(h.Real("vFirstMark"), 1) << "a shared element of an object array must stay itself";
    EXPECT_EQ(h.Kind("vSecondMark"), CV_Undefined) << "an unshared element must be a copy";
}

TEST(ProcessVariables, TheFirstFailingPairStopsTheWalk)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=1\nvC:=3"), 0);
    vctest::Errors errors;
    vctest::Call call(h);
    // The second pair names no variable in the other process: the walk ends there.
    call.Long(1).Variable("vA").Variable("vB").Real(2).Variable("vX").Variable("vC").Variable("vD");
    (void)call.Command(371);
    EXPECT_FALSE(errors.Numbers().empty());
    EXPECT_EQ(h.Real("vB"), 1);
    EXPECT_EQ(h.Cell("vD"), nullptr);
}

TEST(ProcessVariables, AsMethodLines)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=3\nvB:=\"b\"\nRead process variables(1;vA;vA2;vB;vB2)\n"
                    "Write process variables(-1;vW;vA*2)"),
              0);
    EXPECT_EQ(h.Real("vA2"), 3);
    EXPECT_EQ(h.Text("vB2"), "b");
    EXPECT_EQ(h.Real("vW"), 6);
}
