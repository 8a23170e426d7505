// Calls between a host's root and the roots of its components: the host runs
// what a component exports (the first loaded one when two export the same
// name, its own method before any), in a context of that component kept by
// the process, which calls its own methods and what the host exports; a
// method no linked database exports is no method.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "platform/core/VString.h"

using interp_test::Harness;

namespace {

TEST(ComponentCalls, SharedMethodsRunInTheirComponentsContext)
{
    // The components' roots outlive the host's context.
    Harness first;
    Harness second;
    Harness host;
    first.DeclareMethods({"Twice", "Helper", "Both", "AskHost", "HostShared", "Counter", "CounterReset"});
    first.AddMethod("Helper", "$0:=$1+1");
    first.AddMethod("Twice", "$0:=Helper($1)*2");
    first.AddMethod("Both", "$0:=\"first\"");
    first.AddMethod("AskHost", "$0:=HostShared(\"first\")");
    // A process variable of the component, kept between calls.
    first.AddMethod("CounterReset", "vCount:=0");
    first.AddMethod("Counter", "vCount:=vCount+1\n$0:=vCount");
    for (const char* name : {"Twice", "Both", "AskHost", "Counter", "CounterReset"})
        first.Root().SetMethodExported(ovak::VString(name), true);
    second.DeclareMethods({"Both", "Only"});
    second.AddMethod("Both", "$0:=\"second\"");
    second.AddMethod("Only", "$0:=\"second only\"");
    second.Root().SetMethodExported(ovak::VString("Both"), true);
    second.Root().SetMethodExported(ovak::VString("Only"), true);

    host.DeclareMethods(
        {"Twice", "Helper", "Both", "Only", "AskHost", "HostShared", "HostPrivate", "Counter", "CounterReset"});
    host.AddMethod("HostShared", "$0:=\"host for \"+$1");
    host.Root().SetMethodExported(ovak::VString("HostShared"), true);
    ASSERT_TRUE(host.Root().LinkComponents({&first.Root(), &second.Root()}));
    EXPECT_EQ(first.Root().GetComponentIndex(), 1);
    EXPECT_EQ(second.Root().GetComponentIndex(), 2);
    EXPECT_EQ(first.Root().GetParent(), &host.Root());

    EXPECT_EQ(host.Run("vTwice:=Twice(20)"), 0);
    EXPECT_EQ(host.Real("vTwice"), 42);
    EXPECT_EQ(host.Run("vBoth:=Both\nvOnly:=Only\nvBack:=AskHost"), 0);
    EXPECT_EQ(host.Text("vBoth"), "first");   // the first loaded wins
    EXPECT_EQ(host.Text("vOnly"), "second only");
    EXPECT_EQ(host.Text("vBack"), "host for first");
    // The component's process variables are its own, and they last.
    EXPECT_EQ(host.Run("vCount:=100\nCounterReset\nvA:=Counter\nvB:=Counter"), 0);
    EXPECT_EQ(host.Real("vA"), 1);
    EXPECT_EQ(host.Real("vB"), 2);
    EXPECT_EQ(host.Real("vCount"), 100);

    // A private method of a component is no method of the host.
    EXPECT_EQ(host.Run("vNo:=Helper(1)"), -10508);
    // The host's own method comes before a component's.
    host.AddMethod("Both", "$0:=\"host\"");
    EXPECT_EQ(host.Run("vBoth:=Both"), 0);
    EXPECT_EQ(host.Text("vBoth"), "host");
}

TEST(ComponentCalls, LinkingRefusesMissingOrRepeatedRoots)
{
    Harness component;
    Harness host;
    EXPECT_FALSE(host.Root().LinkComponents({nullptr}));
    EXPECT_FALSE(host.Root().LinkComponents({&component.Root(), &component.Root()}));
    EXPECT_FALSE(host.Root().LinkComponents({&host.Root()}));
    EXPECT_EQ(component.Root().GetComponentIndex(), 0);
    // Linking again replaces the list: an unlinked root is no component.
    ASSERT_TRUE(host.Root().LinkComponents({&component.Root()}));
    ASSERT_TRUE(host.Root().LinkComponents({}));
    EXPECT_EQ(component.Root().GetComponentIndex(), 0);
    EXPECT_EQ(component.Root().GetParent(), nullptr);
}

TEST(ComponentCalls, AHostAndAComponentMayEachGoFirst)
{
    // The host's root goes first: the component's context, unregistered
    // afterwards, no longer reaches it.
    {
        Harness component;
        auto host = std::make_unique<Harness>();
        ASSERT_TRUE(host->Root().LinkComponents({&component.Root()}));
        host.reset();
        EXPECT_EQ(component.Root().GetParent(), nullptr);
        EXPECT_EQ(component.Root().GetComponentIndex(), 0);
    }
    // A component's root goes first: the host lists and calls the others
    // only (whose roots outlive the host's context, as components do).
    Harness kept;
    Harness host;
    kept.DeclareMethods({"Kept"});
    kept.AddMethod("Kept", "$0:=\"kept\"");
    kept.Root().SetMethodExported(ovak::VString("Kept"), true);
    auto gone = std::make_unique<Harness>();
    ASSERT_TRUE(host.Root().LinkComponents({&gone->Root(), &kept.Root()}));
    gone.reset();
    ASSERT_EQ(host.Root().GetLinkedComponents().size(), 1u);
    EXPECT_EQ(host.Root().GetLinkedComponents()[0], &kept.Root());
    host.DeclareMethods({"Kept"});
    EXPECT_EQ(host.Run("vKept:=Kept"), 0);
    EXPECT_EQ(host.Text("vKept"), "kept");
}

}   // namespace
