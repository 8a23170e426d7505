// The language root's nesting and its registry of contexts: the parent
// owner of host, component and wrapper roots, context IDs carrying the root
// ID, lookups by ID and by root with the preemptive rules, and the state
// kept on the parent owner (assertions, restart parameter, About callback).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"

namespace {

struct Roots {
    VDBLanguageRoot wrapper{nullptr};
    VDBLanguageRoot host{nullptr};
    VDBLanguageRoot componentWrapper{nullptr};
    VDBLanguageRoot component{nullptr};
    Roots()
    {
        host.SetOwner(&wrapper);
        componentWrapper.SetParent(&host);
        component.SetOwner(&componentWrapper);
    }
};

}  // namespace

TEST(LanguageRoot, ParentOwnerAndSharedState)
{
    Roots r;
    EXPECT_EQ(r.wrapper.GetParentOwner(), &r.wrapper);
    EXPECT_EQ(r.host.GetParentOwner(), &r.wrapper);
    EXPECT_EQ(r.componentWrapper.GetParentOwner(), &r.wrapper);
    EXPECT_EQ(r.component.GetParentOwner(), &r.wrapper);
    EXPECT_LT(r.wrapper.GetRootID(), r.host.GetRootID());

    r.component.SetNextRestartUserParam(ovak::VString("again"));
    EXPECT_EQ(r.host.GetNextRestartUserParam().ToStdString(), "again");
    r.host.SetAboutCallback(ovak::VString("AboutBox"));
    ovak::VString about;
    r.component.GetAboutCallback(about);
    EXPECT_EQ(about.ToStdString(), "AboutBox");

    // A component root made after the switch went off starts with it off.
    r.host.SetAssertEnabledAllContexts(false);
    VDBLanguageRoot late(nullptr);
    late.SetParent(&r.host);
    EXPECT_FALSE(late.GetAssertEnabled());
}

TEST(LanguageRoot, ContextsRegisterOnTheParentOwner)
{
    Roots r;
    VDBLanguageContext_interpreted hostContext(&r.host);
    VDBLanguageContext_interpreted componentContext(&r.component);
    VDBLanguageContext_interpreted preemptive(&r.host);
    preemptive.SetPreemptive(true);
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 3u);
    EXPECT_EQ(hostContext.GetContextID() % 1024, uint32_t(r.host.GetRootID()) % 1024);
    EXPECT_EQ(componentContext.GetContextID() % 1024, uint32_t(r.component.GetRootID()) % 1024);
    EXPECT_NE(hostContext.GetContextID(), preemptive.GetContextID());

    // Cooperative requesters: any cooperative context, never a preemptive one.
    EXPECT_EQ(r.component.GetLanguageContextByID(&hostContext, componentContext.GetContextID(), false),
              &componentContext);
    EXPECT_EQ(r.host.GetLanguageContextByID(&hostContext, preemptive.GetContextID(), false), nullptr);
    EXPECT_EQ(r.host.GetLanguageContextByID(&componentContext, hostContext.GetContextID(), true), &hostContext);
    EXPECT_EQ(r.host.GetLanguageContextByID(&hostContext, 12345u << 10, false), nullptr);
    // Preemptive requesters: only their own process, never by root.
    EXPECT_EQ(r.host.GetLanguageContextByID(&preemptive, preemptive.GetContextID(), false), &preemptive);
    EXPECT_EQ(r.host.GetLanguageContextByID(&preemptive, hostContext.GetContextID(), false), nullptr);
    EXPECT_EQ(r.host.GetLanguageContextByID(&preemptive, hostContext.GetContextID(), true), nullptr);

    r.component.SetAssertEnabledAllContexts(false);
    EXPECT_FALSE(hostContext.AreAssertionsEnabled());
    EXPECT_FALSE(componentContext.AreAssertionsEnabled());
    EXPECT_FALSE(preemptive.AreAssertionsEnabled());
    {
        VDBLanguageContext_interpreted later(&r.host);
        EXPECT_FALSE(later.AreAssertionsEnabled());
        EXPECT_EQ(r.wrapper.CountLanguageContexts(), 4u);
    }
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 3u);
}

// The contexts of one root leave in any order: a lookup by root finds the
// oldest one still registered, and none once all have left.
TEST(LanguageRoot, ContextsOfOneRootLeaveInAnyOrder)
{
    Roots r;
    std::vector<std::unique_ptr<VDBLanguageContext_interpreted>> contexts;
    for (int i = 0; i < 5; ++i)
        contexts.push_back(std::make_unique<VDBLanguageContext_interpreted>(&r.host));
    const uint32_t id = contexts[0]->GetContextID();
    const auto byRoot = [&] { return r.host.GetLanguageContextByID(nullptr, id, true); };
    EXPECT_EQ(byRoot(), contexts[0].get());
    contexts[2].reset();   // from the middle
    EXPECT_EQ(byRoot(), contexts[0].get());
    contexts[0].reset();   // the oldest
    EXPECT_EQ(byRoot(), contexts[1].get());
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 3u);
    contexts[4].reset();
    contexts[1].reset();
    EXPECT_EQ(byRoot(), contexts[3].get());
    contexts[3].reset();
    EXPECT_EQ(byRoot(), nullptr);
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 0u);
}

// A retired context (one handed to another thread to be freed later) is
// out of the registry at once: neither its ID nor its root finds it, a
// switch of all the root's contexts passes it by, and its deletion later
// leaves the others registered.
TEST(LanguageRoot, ARetiredContextIsOutOfTheRegistryBeforeItsDeletion)
{
    Roots r;
    auto retired = std::make_unique<VDBLanguageContext_interpreted>(&r.host);
    VDBLanguageContext_interpreted kept(&r.host);
    const uint32_t id = retired->GetContextID();
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 2u);
    EXPECT_EQ(r.host.GetLanguageContextByID(&kept, id, true), retired.get());

    retired->Retire();
    retired->Retire();   // once only
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 1u);
    EXPECT_EQ(r.host.GetLanguageContextByID(&kept, id, false), nullptr);
    EXPECT_EQ(r.host.GetLanguageContextByID(&kept, id, true), &kept);
    EXPECT_TRUE(retired->AreAssertionsEnabled());
    r.host.SetAssertEnabledAllContexts(false);
    EXPECT_TRUE(retired->AreAssertionsEnabled());
    EXPECT_FALSE(kept.AreAssertionsEnabled());

    retired.reset();
    EXPECT_EQ(r.wrapper.CountLanguageContexts(), 1u);
    EXPECT_EQ(r.host.GetLanguageContextByID(&kept, kept.GetContextID(), false), &kept);
}

// The interprocess variables are the cooperative processes': a preemptive
// context, whose thread runs beside theirs, finds none, by name or by ID,
// and makes none, while a cooperative context of the same root shares them.
TEST(LanguageRoot, APreemptiveContextHasNoInterprocessVariables)
{
    Roots r;
    VDBLanguageContext_interpreted cooperative(&r.host);
    VDBLanguageContext_interpreted preemptive(&r.host);
    preemptive.SetPreemptive(true);
    const unsigned char name[] = "\x04stop";
    ASSERT_NE(cooperative.FindVariable(2, name, true), nullptr);
    EXPECT_EQ(cooperative.GetVariables(2), &r.host.GetInterprocessVariables());
    EXPECT_EQ(preemptive.GetVariables(2), nullptr);
    EXPECT_EQ(preemptive.FindVariable(2, name, false), nullptr);
    EXPECT_EQ(preemptive.FindVariable(2, name, true), nullptr);
    EXPECT_EQ(preemptive.FindVariableByID(2, V8ZVariables::NameID(name), name, true), nullptr);
    // Its process variables stay its own.
    EXPECT_NE(preemptive.FindVariable(1, name, true), nullptr);
}
