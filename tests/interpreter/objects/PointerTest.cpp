// Pointers to variables and array elements: making them with "->",
// reading and writing through them (also from a called method, for a
// local of the caller), and their errors.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"

using interp_test::Harness;

namespace {

TEST(Pointers, ReadAndWriteThroughAPointer)
{
    Harness h;
    EXPECT_EQ(h.Run("vN:=1\nvP:=->vN\nvR:=vP->+1\nvP->:=7"), 0);
    EXPECT_EQ(h.Kind("vP"), CV_Pointer);
    EXPECT_EQ(h.Real("vR"), 2.0);
    EXPECT_EQ(h.Real("vN"), 7.0);
    // A pointer held in a pointer: "->" twice.
    EXPECT_EQ(h.Run("vQ:=->vP\nvQ->->:=9\nvR:=vQ->->"), 0);
    EXPECT_EQ(h.Real("vN"), 9.0);
    EXPECT_EQ(h.Real("vR"), 9.0);
    // A pointer to a variable that does not exist yet reads as undefined;
    // writing through it creates the variable.
    EXPECT_EQ(h.Run("vP:=->vLater\nvR:=vP->\nvP->:=\"x\""), 0);
    EXPECT_EQ(h.Kind("vR"), CV_Undefined);
    EXPECT_EQ(h.Text("vLater"), "x");
}

// A pointer to an element of an array of two dimensions keeps both indexes:
// reading and writing through it reach that element alone, of a process
// array and of a local one.
TEST(Pointers, ToAnElementOfTwoDimensions)
{
    Harness h;
    EXPECT_EQ(h.Run("Declare text array(vG;2;3)\nvG{2}{3}:=\"c\"\nvP:=->vG{2}{3}\nvR:=vP->\nvP->:=\"z\"\n"
                    "Declare longint array($l;2;2)\n$p:=->$l{1}{2}\n$p->:=5\nvL:=$l{1}{2}+($l{1}{1}*10)+$p->"),
              0);
    EXPECT_EQ(h.Text("vR"), "c");
    EXPECT_EQ(h.Run("vT:=vG{2}{1}+vG{1}{3}+vG{2}{3}"), 0);
    EXPECT_EQ(h.Text("vT"), "z");
    EXPECT_EQ(h.Real("vL"), 10.0);
    EXPECT_EQ(h.Run("vQ:=->vG{2}{3}\nvB:=(vQ=vP)\nvQ:=->vG{2}{2}\nvC:=(vQ=vP)"), 0);
    EXPECT_TRUE(h.Bool("vB"));
    EXPECT_FALSE(h.Bool("vC"));
    EXPECT_EQ(h.Run("vP:=->vG{3}{1}\nvR:=vP->"), 53);
}

TEST(Pointers, ALocalOfTheCallerIsReachedFromACalledMethod)
{
    Harness h;
    // The callee writes through the pointer it receives: the caller's local.
    h.AddMethod("setTo", "$1->:=$2");
    EXPECT_EQ(h.Run("$x:=1\nsetTo(->$x;5)\nvN:=$x"), 0);
    EXPECT_EQ(h.Real("vN"), 5.0);
    // A pointer to a local of a method that has returned designates nothing.
    h.AddMethod("leak", "$local:=3\n$0:=->$local");
    EXPECT_EQ(h.Run("vP:=leak\nvR:=vP->"), 0);
    EXPECT_EQ(h.Kind("vR"), CV_Undefined);
    EXPECT_EQ(h.Run("vP:=leak\nvP->:=1"), 85);
}

TEST(Pointers, Errors)
{
    struct Case {
        const char* fCode;
        int fError;
    } cases[] = {
        {"vP:=->3", 56},             // nothing to point to
        {"vR:=vNil->", 85},          // nothing to dereference
        {"vP:=->vN\nvP:=vNothing\nvR:=vP->", 85},
        {"vP:=->vO.a", -10717},      // a pointer to a member
        {"vN:=1\nvN->:=2", 85},      // writing through a non-pointer
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
    }
}

}  // namespace
