// The current user's answers: the asking process's token, process 1's token
// and the permissive defaults of a database without access control.
#include <gtest/gtest.h>

#include "security/V8ZCurrentUser.h"

using namespace ovak;

namespace {

// A user token with fixed answers. It belongs to exactly one group, fGroup, so Token(7, false,
// true, 42, 3) is in group 3 and not in 4.
struct Token : IAppUserToken {
    Token(int32_t inID, bool inDesigner, bool inAdmin, int32_t inOwner = 0, int32_t inGroup = 0)
        : fID(inID), fDesigner(inDesigner), fAdmin(inAdmin), fOwner(inOwner), fGroup(inGroup)
    {
    }
    int32_t GetUserID() const override { return fID; }
    bool IsDesigner() const override { return fDesigner; }
    bool IsAdmin() const override { return fAdmin; }
    int32_t GetDefaultOwner() const override { return fOwner; }
    bool IsInGroup(int32_t inGroup) const override { return inGroup == fGroup; }
    int32_t fID;
    bool fDesigner, fAdmin;
    int32_t fOwner, fGroup;
};

// The defaults describe a protected database: host database and security manager present, no free
// access, process 1 existing. Both tokens start null, so a test sets just what it needs.
struct Security : IAppSecurity {
    bool HasHostDatabase() const override { return fDatabase; }
    bool HasSecurityManager() const override { return fManager; }
    bool IsFreeAccess() const override { return fFree; }
    bool ProcessOneExists() const override { return fOneExists; }
    std::shared_ptr<const IAppUserToken> CurrentProcessToken() const override { return fCurrent; }
    std::shared_ptr<const IAppUserToken> ProcessOneToken() const override { return fOne; }
    // User 7 alone has a real name, so reading "Ann" shows that the token's own ID was looked up.
    VString GetUserNameByID(int32_t inID) const override { return inID == 7 ? VString("Ann") : VString("?"); }

    bool fDatabase = true, fManager = true, fFree = false, fOneExists = true;
    std::shared_ptr<const IAppUserToken> fCurrent, fOne;
};

}  // namespace

// fOne stays null here, so the answers have to come from the current process's token.
TEST(CurrentUser, OwnTokenAnswers)
{
    Security s;
    s.fCurrent = std::make_shared<Token>(7, false, true, 42, 3);
    V8ZCurrentUser user(s);
    EXPECT_EQ(user.GetCurrentUserID(), 7);
    EXPECT_FALSE(user.IsCurrentUserDesigner(true));
    EXPECT_TRUE(user.IsCurrentUserAdmin());
    EXPECT_EQ(user.GetCurrentUserDefaultOwner(), 42);
    EXPECT_TRUE(user.IsCurrentUserInGroup(3, nullptr));
    EXPECT_FALSE(user.IsCurrentUserInGroup(4, nullptr));
    // Group 0 is granted although the token's group is 3 and its own test, 0 == 3, fails.
    EXPECT_TRUE(user.IsCurrentUserInGroup(0, nullptr));
    VString name;
    user.GetCurrentUserName(name);
    EXPECT_EQ(name.ToStdString(), "Ann");
}

TEST(CurrentUser, WithoutTokenInProtectedDatabase)
{
    Security s;
    s.fOne = std::make_shared<Token>(9, true, false);
    V8ZCurrentUser user(s);
    // fCurrent is null, so 9 comes from process 1's token.
    EXPECT_EQ(user.GetCurrentUserID(), 9);
    // A worker without its own token is a designer only when asked to use
    // process 1 and process 1's user is one.
    EXPECT_TRUE(user.IsCurrentUserDesigner(true));
    EXPECT_TRUE(user.IsCurrentUserDesigner(false));
    EXPECT_FALSE(user.IsCurrentUserAdmin());
    EXPECT_EQ(user.GetCurrentUserDefaultOwner(), 0);

    // Swapping the token changes the answer of the user object already built, so the object must
    // go on reading s instead of keeping a copy of its first answers.
    s.fOne = std::make_shared<Token>(9, false, false);
    EXPECT_FALSE(user.IsCurrentUserDesigner(true));

    s.fOne = nullptr;   // process 1 without a token
    // Process 1 exists but has no token: the ID falls to 0 and the designer and admin rights are
    // refused, while group membership is granted.
    EXPECT_EQ(user.GetCurrentUserID(), 0);
    EXPECT_FALSE(user.IsCurrentUserDesigner(true));
    EXPECT_FALSE(user.IsCurrentUserAdmin());
    EXPECT_TRUE(user.IsCurrentUserInGroup(5, nullptr));   // no token at all

    s.fOneExists = false;
    // Without process 1 the ID is 1, not the 0 given for a process 1 that has no token.
    EXPECT_EQ(user.GetCurrentUserID(), 1);
}

TEST(CurrentUser, OpenAccessAnswersPermissively)
{
    // Two ways lead to an ID here: the first two cases give 1 and ignore process 1's token, while
    // a missing security manager still yields that token's 9.
    struct Case {
        const char* fWhat;
        bool fDatabase, fManager, fFree;
        int32_t fID;
    };
    for (const Case& c : {Case{"no database", false, true, false, 1}, Case{"free access", true, true, true, 1},
                          Case{"no security manager", true, false, false, 9}}) {
        Security s;
        s.fDatabase = c.fDatabase;
        s.fManager = c.fManager;
        s.fFree = c.fFree;
        // The token is neither designer nor admin, so each granted right below comes from the open
        // access and not from the token.
        s.fOne = std::make_shared<Token>(9, false, false);
        V8ZCurrentUser user(s);
        EXPECT_EQ(user.GetCurrentUserID(), c.fID) << c.fWhat;
        EXPECT_TRUE(user.IsCurrentUserDesigner(true)) << c.fWhat;
        EXPECT_TRUE(user.IsCurrentUserAdmin()) << c.fWhat;
    }
    Security none;
    none.fDatabase = false;
    // The name starts as "x", so an empty result shows that the call cleared it.
    VString name("x");
    V8ZCurrentUser(none).GetCurrentUserName(name);
    EXPECT_TRUE(name.IsEmpty());
    // A given token is used before the process's.
    Token given(2, false, false, 0, 8);
    EXPECT_TRUE(V8ZCurrentUser(none).IsCurrentUserInGroup(8, &given));
    // The refusal counts even without a host database: the given token is in group 8 alone, and
    // the permissive default does not override it.
    EXPECT_FALSE(V8ZCurrentUser(none).IsCurrentUserInGroup(9, &given));
}
