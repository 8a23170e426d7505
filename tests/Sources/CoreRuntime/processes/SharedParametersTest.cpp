// Values handed to another process with a method call: shared objects,
// shared collections and Signals arrive as themselves (changes under Use and
// a trigger are seen by the caller), an unshared object arrives as a copy,
// alone, nested or in an object array.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "values/ChampVar.h"

using interp_test::WaitUntil;

namespace {

// Turns until every process has ended; counting them lets the ended ones
// go, so that their threads are joined.
void EndAllProcesses()
{
    for (int i = 0; i < 10000 && ovak::HasActive8ZTasks(); ++i)
        ovak::scanprocess(true, true);
    ovak::scanprocess(false, true);
    EXPECT_FALSE(ovak::HasActive8ZTasks());
}

TEST(ProcessParameters, SharedValuesArriveAsThemselvesAndOthersAsCopies)
{
    interp_test::Harness h;
    h.AddMethod("fill", "Use ($1)\n$1.by:=Current process name\nEnd Use\nUse ($2)\n$2.push(7)\nEnd Use\n"
                        "$3.changed:=True\nUse ($4)\n$4.answer:=42\nEnd Use\n$4.trigger()");
    struct Case {
        const char* fName;
        const char* fStart;   // the call, with the four values as vShared, vList, vPlain, vSignal
        const char* fBy;
    };
    const Case cases[] = {
        {"worker", "Call worker(\"filler\";\"fill\";vShared;vList;vPlain;vSignal)\n", "filler"},
        {"new process", "vP:=Start new process(\"fill\";0;\"one filler\";vShared;vList;vPlain;vSignal)\n", "one filler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_EQ(h.Run(std::string("vShared:=New shared object\nvList:=New shared collection\n"
                                    "vPlain:=Object new\nvPlain.changed:=False\nvSignal:=New signal(\"done\")\n") +
                        c.fStart + WaitUntil("vSignal.signaled") +
                        "vSignaled:=vSignal.signaled\nvAnswer:=vSignal.answer\nvBy:=vShared.by\n"
                        "vCount:=vList.length\nvChanged:=vPlain.changed\n"),
                  0);
        EXPECT_TRUE(h.Bool("vSignaled"));
        EXPECT_EQ(h.Real("vAnswer"), 42);
        EXPECT_EQ(h.Text("vBy"), c.fBy);
        EXPECT_EQ(h.Real("vCount"), 1);
        EXPECT_FALSE(h.Bool("vChanged")) << "an unshared object must reach the other process as a copy";
    }
    ASSERT_EQ(h.Run("Kill worker(\"filler\")\n" + WaitUntil("Process state(Find process by name(\"filler\"))<0")), 0);
    EndAllProcesses();
}

// An unshared object or collection is copied at every depth, but a shared
// object or collection found inside it is the caller's own; a plain object
// reached twice stays one object in the copy.
TEST(ProcessParameters, SharedValuesNestedInCopiesStayShared)
{
    interp_test::Harness h;
    h.AddMethod("nested", "$inner:=$1.inner\nUse ($inner)\n$inner.by:=Current process name\nEnd Use\n"
                          "$list:=$2[0]\nUse ($list)\n$list.push(1)\nEnd Use\n$1.plain.changed:=True\n"
                          "$done:=$1.done\nUse ($done)\n$done.answer:=$1.twice.changed\nEnd Use\n$done.trigger()");
    struct Case {
        const char* fName;
        const char* fStart;
        const char* fBy;
    };
    const Case cases[] = {
        {"worker", "Call worker(\"nester\";\"nested\";vOuter;vList)\n", "nester"},
        {"new process", "vP:=Start new process(\"nested\";0;\"one nester\";vOuter;vList)\n", "one nester"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_EQ(h.Run(std::string("vInner:=New shared object\nvPlain:=Object new\nvPlain.changed:=False\n"
                                    "vSignal:=New signal(\"nested\")\nvOuter:=Object new\n"
                                    "vOuter.inner:=vInner\nvOuter.plain:=vPlain\nvOuter.twice:=vPlain\n"
                                    "vOuter.done:=vSignal\nvSharedList:=New shared collection\n"
                                    "vList:=New json array(vSharedList)\n") +
                        c.fStart + WaitUntil("vSignal.signaled") +
                        "vBy:=vInner.by\nvCount:=vSharedList.length\nvChanged:=vPlain.changed\n"
                        "vSame:=vSignal.answer\n"),
                  0);
        EXPECT_EQ(h.Text("vBy"), c.fBy) << "a shared object inside a copied parameter must stay shared";
        EXPECT_EQ(h.Real("vCount"), 1) << "a shared collection inside a copied collection must stay shared";
        EXPECT_FALSE(h.Bool("vChanged")) << "the unshared object inside must still be a copy";
        EXPECT_TRUE(h.Bool("vSame")) << "one object reached twice must stay one object in the copy";
    }
    ASSERT_EQ(h.Run("Kill worker(\"nester\")\n" + WaitUntil("Process state(Find process by name(\"nester\"))<0")), 0);
    EndAllProcesses();
}

// An object array handed over is copied element by element with the same
// rules: a shared element is the caller's own, an unshared one is a copy
// whose shared parts stay the caller's, and one object in two elements
// stays one object in the copy. (Method
// code cannot read the elements of an array parameter, so the block the
// other process receives is read here.)
TEST(ProcessParameters, ObjectArraysKeepTheirSharedElementsShared)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("vShared:=New shared object\nvPlain:=Object new\nvPlain.changed:=False\n"
                    "vPlain.inner:=New shared object\n"
                    "Declare object array(aObjects;3)\naObjects{1}:=vShared\naObjects{2}:=vPlain\n"
                    "aObjects{3}:=vPlain"),
              0);
    const champvar_template<256>* source = h.Cell("aObjects");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->fKind, CV_ObjectArray);
    ovak::VRefPtr<ovak::V8ZMethodCallParameters> block(new ovak::V8ZMethodCallParameters, false);
    ASSERT_TRUE(block->AddCopy(*source, true));
    const champvar_template<256>& copy = block->GetCells()[1];
    ASSERT_EQ(copy.fKind, CV_ObjectArray);
    ASSERT_EQ(cv_ArrayCount(copy), 3);
    auto element = [](const champvar_template<256>& inArray, int inIndex) {
        return reinterpret_cast<ovak::VJSONObject**>(*cv_ArrayHandle(inArray))[inIndex];
    };
    EXPECT_EQ(element(copy, 1), element(*source, 1)) << "a shared element must stay shared";
    EXPECT_NE(element(copy, 2), element(*source, 2)) << "an unshared element must be a copy";
    EXPECT_EQ(element(copy, 2), element(copy, 3)) << "one object in two elements must stay one object";
    EXPECT_EQ(element(copy, 2)->GetProperty(ovak::VString("inner")).GetObject(),
              element(*source, 2)->GetProperty(ovak::VString("inner")).GetObject())
        << "a shared object inside a copied element must stay shared";
    ASSERT_TRUE(block->AddCopy(*source, false));
    EXPECT_EQ(element(block->GetCells()[2], 2), element(*source, 2)) << "a call to the own worker shares";
}

}  // namespace
