// The security manager's sets: nested group membership (cycles included),
// name lookups of projects and binary databases, free access, the token
// cache and what a token answers, also once its manager is gone.
#include <gtest/gtest.h>

#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

constexpr int32_t kGroupA = 15001, kGroupB = 15002, kGroupEmpty = 15003, kAdminGroup = -15004;

// Users 1 (Designer), 2, 5, 6, 7 and -11; A holds 5 and B; B holds 6 and A
// (a cycle); an empty group; an administration group holding -11.
VRefPtr<VSecurityManager> MakeManager(bool inProject, bool inDesignerPassword = true)
{
    auto m = AdoptRef(new VSecurityManager(inProject));
    EXPECT_TRUE(m->_AddUser(1, VString("Designer"), inDesignerPassword ? ovak::VString("secret") : ovak::VString(), 0));
    EXPECT_TRUE(m->_AddUser(2, VString("Administrator"), ovak::VString(), 0));
    EXPECT_TRUE(m->_AddUser(5, VString("Anna"), ovak::VString("secret"), kGroupA));
    EXPECT_TRUE(m->_AddUser(6, VString("Bert"), ovak::VString(), 0));
    EXPECT_TRUE(m->_AddUser(7, VString("Carl"), ovak::VString(), 0));
    // A project has no administration set.
    EXPECT_EQ(m->_AddUser(-11, VString("Operator"), ovak::VString(), 0), !inProject);
    EXPECT_TRUE(m->_AddGroup(kGroupA, VString("Sales"), {5, kGroupB}));
    EXPECT_TRUE(m->_AddGroup(kGroupB, VString("Stock"), {6, kGroupA, 16999}));   // 16999: a missing group
    EXPECT_TRUE(m->_AddGroup(kGroupEmpty, VString("Nobody here"), {}));
    EXPECT_EQ(m->_AddGroup(kAdminGroup, VString("Operators"), {-11}), !inProject);
    return m;
}

TEST(SecurityManager, NestedMembershipFollowsGroupsAndSurvivesCycles)
{
    auto m = MakeManager(false);
    struct Case {
        int32_t group, user;
        bool in;
    } cases[] = {
        {0, 7, true},              // everybody
        {0, 12345, true},          // even an unknown user
        {kGroupA, 5, true},        // direct member
        {kGroupA, 6, true},        // through B
        {kGroupB, 5, true},        // through A (the cycle back)
        {kGroupA, 7, false},       // in neither: the cycle ends
        {kGroupB, 7, false},
        {kGroupEmpty, 5, false},
        {16999, 5, false},         // unknown group
        {kAdminGroup, -11, true},
        {kAdminGroup, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->IsInGroup(c.group, c.user), c.in) << "group " << c.group << " user " << c.user;
    std::set<int32_t> members;
    EXPECT_EQ(m->GetGroupMembers(kGroupB, members), 3);
    EXPECT_EQ(m->GetGroupMembers(16999, members), 0);
    EXPECT_TRUE(members.empty());
}

TEST(SecurityManager, NameLookupsOfProjectsAndBinaryDatabases)
{
    auto project = MakeManager(true);
    auto binary = MakeManager(false);
    EXPECT_EQ(project->FindGroupByName(VString("*")), 0);
    EXPECT_EQ(project->FindGroupByName(VString("")), 1);
    EXPECT_EQ(binary->FindGroupByName(VString("*")), 0);
    EXPECT_EQ(binary->FindGroupByName(VString("")), 0);
    EXPECT_EQ(binary->FindGroupByName(VString("stock")), kGroupB) << "names are found whatever their case";
    EXPECT_EQ(binary->FindGroupByName(VString("Operators")), kAdminGroup);
    EXPECT_EQ(project->FindGroupByName(VString("Operators")), 0) << "a project has no administration set";
    EXPECT_EQ(binary->FindUserByName(VString("carl")), 7);
    EXPECT_EQ(binary->FindUserByName(VString("Operator")), -11);
    EXPECT_EQ(binary->FindUserByName(VString("Nobody")), 0);
    VString name("stale");
    EXPECT_TRUE(binary->GetUserNameByID(5, name));
    EXPECT_EQ(name.ToStdString(), "Anna");
    EXPECT_FALSE(binary->GetGroupNameByID(16999, name));
    EXPECT_TRUE(name.IsEmpty());
    // A user ID in the group range, a group ID in the user range, a taken
    // ID and an empty name are refused.
    EXPECT_FALSE(binary->_AddUser(15010, VString("X"), ovak::VString(), 0));
    EXPECT_FALSE(binary->_AddGroup(12, VString("X"), {}));
    EXPECT_FALSE(binary->_AddUser(5, VString("Again"), ovak::VString(), 0));
    EXPECT_FALSE(binary->_AddUser(8, VString(""), ovak::VString(), 0));
}

TEST(SecurityManager, FreeAccessWithoutDesignerPassword)
{
    EXPECT_TRUE(AdoptRef(new VSecurityManager(false))->IsFreeAccess()) << "no users at all";
    EXPECT_TRUE(MakeManager(false, false)->IsFreeAccess());
    EXPECT_FALSE(MakeManager(false, true)->IsFreeAccess());
}

TEST(SecurityToken, OneTokenPerUserAndItsAnswers)
{
    auto m = MakeManager(false);
    auto anna = AdoptRef(m->RetainToken(5));
    ASSERT_TRUE(anna);
    auto again = AdoptRef(m->RetainToken(5));
    EXPECT_EQ(anna.Get(), again.Get());
    EXPECT_EQ(m->RetainToken(99), nullptr);
    VString name;
    anna->GetUserName(name);
    EXPECT_EQ(name.ToStdString(), "Anna");
    EXPECT_EQ(anna->GetDefaultOwner(), kGroupA);
    EXPECT_TRUE(anna->IsInGroup(kGroupB));
    EXPECT_FALSE(anna->IsInGroup(kGroupEmpty));

    auto designer = AdoptRef(m->RetainToken(1));
    auto admin = AdoptRef(m->RetainToken(2));
    auto op = AdoptRef(m->RetainToken(-11));
    EXPECT_TRUE(designer->IsDesigner() && designer->IsAdmin());
    EXPECT_TRUE(designer->IsInGroup(kGroupEmpty)) << "the Designer is in every group";
    EXPECT_TRUE(!admin->IsDesigner() && admin->IsAdmin());
    EXPECT_TRUE(!op->IsDesigner() && !op->IsAdmin()) << "administration-set users count as neither";
    EXPECT_TRUE(op->IsInGroup(kAdminGroup));
}

TEST(SecurityToken, ATokenThatOutlivesItsManagerGrantsNothingMore)
{
    VRefPtr<VSecurityToken> anna;
    {
        auto m = MakeManager(false);
        anna = AdoptRef(m->RetainToken(5));
        ASSERT_TRUE(anna->IsInGroup(kGroupA));
    }
    // The manager is gone (the database closed) while a process still holds
    // the token: it must neither reach the freed manager nor pass every group.
    EXPECT_FALSE(anna->IsInGroup(kGroupA));
    EXPECT_TRUE(anna->IsInGroup(0));
    EXPECT_EQ(anna->GetDefaultOwner(), 0);
}

}  // namespace
