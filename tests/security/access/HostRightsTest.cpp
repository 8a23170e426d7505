// The host database's answers on access: a design object guarded by a group
// is seen, viewed, edited and deleted by the members of the group only (the
// token's user, group 0 by everyone, everyone without users); the styled-
// document and spreadsheet rights follow their access granters locally and
// what the server said on a remote database.
#include <gtest/gtest.h>

#include <functional>

#include "opening/V8ZDatabase_application.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityLogin.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"

using namespace ovak;

namespace {

constexpr int32_t kHostSales = 15001, kHostEmpty = 15002;
constexpr uint32_t kMethodKind = 0x4D455448;   // any object kind: the group decides

using AccessQuestion = std::function<bool(const V8ZDatabase&, int32_t, VSecurityToken*)>;

const std::pair<const char*, AccessQuestion> kQuestions[] = {
    {"visible",
     [](const V8ZDatabase& d, int32_t g, VSecurityToken* t) { return d.IsObjectVisible(kMethodKind, 3, g, t); }},
    {"viewable",
     [](const V8ZDatabase& d, int32_t g, VSecurityToken* t) { return d.IsObjectViewable(kMethodKind, 3, g, t); }},
    {"editable",
     [](const V8ZDatabase& d, int32_t g, VSecurityToken* t) { return d.IsObjectEditable(kMethodKind, 3, g, t); }},
    {"deletable",
     [](const V8ZDatabase& d, int32_t g, VSecurityToken* t) { return d.IsObjectDeletable(kMethodKind, 3, g, t); }},
};

TEST(HostRights, ADesignObjectIsOpenToTheMembersOfItsGroup)
{
    security_InstallOpeningHooks();
    auto host = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    // Without users everyone passes.
    for (const auto& [name, ask] : kQuestions) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ask(*host, kHostEmpty, nullptr));
    }

    auto manager = AdoptRef(new VSecurityManager(false));
    ASSERT_TRUE(manager->_AddUser(1, VString("Designer"), VString("secret"), 0));
    ASSERT_TRUE(manager->_AddUser(5, VString("Anna"), VString("secret"), 0));
    ASSERT_TRUE(manager->_AddUser(6, VString("Bert"), VString("secret"), 0));
    ASSERT_TRUE(manager->_AddGroup(kHostSales, VString("Sales"), {5}));
    SetSecurityManager(manager.Get());
    VRefPtr<VSecurityToken> anna = AdoptRef(manager->RetainToken(5));
    VRefPtr<VSecurityToken> bert = AdoptRef(manager->RetainToken(6));
    for (const auto& [name, ask] : kQuestions) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ask(*host, kHostSales, anna.Get()));
        EXPECT_FALSE(ask(*host, kHostSales, bert.Get()));
        EXPECT_TRUE(ask(*host, 0, bert.Get()));
    }
    SetSecurityManager(nullptr);
}

TEST(HostRights, WriteAndViewRightsFollowTheirGrantersLocallyAndTheServerRemotely)
{
    security_InstallOpeningHooks();
    auto host = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    // No security manager: no rights.
    EXPECT_FALSE(host->HasWriteRights());
    EXPECT_FALSE(host->HasViewRights());

    auto manager = AdoptRef(new VSecurityManager(false));
    const int32_t current = V8ZCurrentUser(GetAppSecurity()).GetCurrentUserID();
    ASSERT_TRUE(manager->_AddUser(current, VString("Current"), VString("secret"), 0));
    ASSERT_TRUE(manager->_AddUser(current + 1, VString("Other"), VString("secret"), 0));
    ASSERT_TRUE(manager->_AddGroup(kHostSales, VString("Writers"), {current}));
    ASSERT_TRUE(manager->_AddGroup(kHostEmpty, VString("Viewers"), {current + 1}));
    manager->SetGranterGroup(12000, kHostSales, nullptr);
    manager->SetGranterGroup(13000, kHostEmpty, nullptr);
    SetSecurityManager(manager.Get());
    EXPECT_TRUE(host->HasWriteRights());
    EXPECT_FALSE(host->HasViewRights());
    // A local database keeps no rights of a server.
    host->InitRemoteViewRights(true);
    EXPECT_FALSE(host->HasViewRights());

    // A remote database answers what its server said, nothing until then.
    host->SetRemote(true);
    EXPECT_FALSE(host->HasWriteRights());
    EXPECT_FALSE(host->HasViewRights());
    host->InitRemoteViewRights(true);
    EXPECT_FALSE(host->HasWriteRights());
    EXPECT_TRUE(host->HasViewRights());
    host->SetRemote(false);
    SetSecurityManager(nullptr);
}

}   // namespace
