// The local design-object lock table and the acquisition loop: lock paths
// and their overlaps, requests granted whole or not at all, group locks,
// tests that change nothing, and how the loop waits or gives up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace {

VRefPtr<V8ZUserLockManager_local> NewManager() { return AdoptRef(new V8ZUserLockManager_local(nullptr)); }

VRefPtr<V8ZUserLock> Lock(V8ZUserLockManager& inManager, std::vector<V8ZLockedObject> inObjects)
{
    return AdoptRef(inManager.AcquireMultipleObjects("k", "e", nullptr, 0, inObjects));
}

}   // namespace

TEST(UserLockManager, LockPathsOverlapOnWholeSegmentsOnly)
{
    struct Case {
        V8ZLockedObject fHeld;
        V8ZLockedObject fAsked;
        bool fConflict;
    };
    const Case cases[] = {
        {{"form_list", 0}, {"form_list", 3}, true},   // the whole list covers every list
        {{"form_list", 3}, {"form_list", 0}, true},
        {{"method", 1}, {"method", 12}, false},   // "method/1/" is no prefix of "method/12/"
        {{"method", 12}, {"method", 1}, false},
        {{"method", 5}, {"method_list", 5}, false},
        {{"method", 5}, {"method", 5}, true},
        {{"Menu", 0}, {"menu", 0}, false},   // case counts
    };
    for (const Case& c : cases) {
        auto manager = NewManager();
        VRefPtr<V8ZUserLock> held = Lock(*manager, {c.fHeld});
        ASSERT_TRUE(held);
        VRefPtr<V8ZUserLock> asked = Lock(*manager, {c.fAsked});
        EXPECT_EQ(!asked, c.fConflict) << c.fHeld.first << c.fHeld.second << " / " << c.fAsked.first << c.fAsked.second;
    }
}

TEST(UserLockManager, PathsOfObjects)
{
    VValueBag whole, one;
    (void)whole.SetString(StPackedDictionaryKey("object_kind"), VString("menu"));
    (void)one.SetString(StPackedDictionaryKey("object_kind"), VString("method"));
    (void)one.SetLong(StPackedDictionaryKey("object_id"), 12);
    VString path;
    V8ZUserLockManager::_BuildPathFromBag(whole, path);
    EXPECT_EQ(path.ToStdString(), "menu/");
    V8ZUserLockManager::_BuildPathFromBag(one, path);
    EXPECT_EQ(path.ToStdString(), "method/12/");
}

TEST(UserLockManager, ARequestIsGrantedWholeOrNotAtAllAndNamesTheConflict)
{
    auto manager = NewManager();
    VRefPtr<V8ZUserLock> other = Lock(*manager, {{"method", 2}});
    ASSERT_TRUE(other);
    EXPECT_EQ(manager->CountObjectLocks(), 1u);

    auto info = AdoptRef(new VValueBag());
    V8ZUserLockManager::_AddOneObject(*info, "method", 1);
    V8ZUserLockManager::_AddOneObject(*info, "method", 2);
    V8ZUserLockManager::_AddOneObject(*info, "method", 3);
    auto locker = AdoptRef(V8ZUserLockManager::_CreateCurrentUserInfoBag());
    ASSERT_TRUE(info->AddElement(StPackedDictionaryKey("locker"), locker.Get()));
    VValueBag* holder = nullptr;
    VUUID id;
    EXPECT_FALSE(manager->DoAcquire(info.Get(), &holder, id));
    VRefPtr<VValueBag> holderRef = AdoptRef(holder);
    EXPECT_TRUE(id == other->GetLockID());   // the conflicting lock's identifier
    ASSERT_TRUE(holderRef);
    EXPECT_TRUE(holderRef->GetAttribute(StPackedDictionaryKey("host_name")) != nullptr);
    EXPECT_EQ(manager->CountObjectLocks(), 1u);   // method 1 was not kept
}

TEST(UserLockManager, TheSameUserIsRefusedUnlessItPassesItsLock)
{
    auto manager = NewManager();
    VRefPtr<V8ZUserLock> first =
        AdoptRef(manager->AcquireMethod(7, nullptr, V8ZUserLockManager::kLockOption_OneAttempt, nullptr, "e"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsAcquired("method", 7));
    EXPECT_FALSE(first->IsAcquired("method", 8));
    VRefPtr<V8ZUserLock> again =
        AdoptRef(manager->AcquireMethod(7, nullptr, V8ZUserLockManager::kLockOption_OneAttempt, nullptr, "e"));
    EXPECT_FALSE(again);
    VRefPtr<V8ZUserLock> passed =
        AdoptRef(manager->AcquireMethod(7, nullptr, V8ZUserLockManager::kLockOption_OneAttempt, first.Get(), "e"));
    EXPECT_EQ(passed.Get(), first.Get());
}

TEST(UserLockManager, GroupLocksGoTogetherAndUnknownIdentifiersAreRefused)
{
    auto manager = NewManager();
    VRefPtr<V8ZUserLock> both = Lock(*manager, {{"form", 1}, {"method", 4}});
    ASSERT_TRUE(both);
    EXPECT_EQ(manager->CountObjectLocks(), 2u);
    EXPECT_TRUE(manager->IsLocked({"form", 1}));
    both = nullptr;   // gives the group identifier back
    EXPECT_EQ(manager->CountObjectLocks(), 0u);
    EXPECT_FALSE(manager->DoRelinquish(VUUID(true)));
}

TEST(UserLockManager, TestsChangeNothingAndBagsWithoutLockerOrObjectsAreOnlyTested)
{
    auto manager = NewManager();
    VRefPtr<V8ZUserLock> held = Lock(*manager, {{"menu", 0}});
    auto asked = AdoptRef(new VValueBag());
    V8ZUserLockManager::_AddOneObject(*asked, "tips", 0);
    auto locker = AdoptRef(V8ZUserLockManager::_CreateCurrentUserInfoBag());
    ASSERT_TRUE(asked->AddElement(StPackedDictionaryKey("locker"), locker.Get()));
    VUUID id;
    EXPECT_TRUE(manager->DoCanAcquire(asked.Get(), nullptr, id));
    EXPECT_EQ(manager->CountObjectLocks(), 1u);

    // Two lockers, or none, or no objects: a test passes, an acquisition not.
    auto twoLockers = AdoptRef(asked->Clone());
    ASSERT_TRUE(twoLockers->AddElement(StPackedDictionaryKey("locker"), locker.Get()));
    auto noObjects = AdoptRef(new VValueBag());
    ASSERT_TRUE(noObjects->AddElement(StPackedDictionaryKey("locker"), locker.Get()));
    for (VValueBag* bag : {twoLockers.Get(), noObjects.Get()}) {
        EXPECT_TRUE(manager->DoCanAcquire(bag, nullptr, id));
        EXPECT_FALSE(manager->DoAcquire(bag, nullptr, id));
    }
    EXPECT_EQ(manager->CountObjectLocks(), 1u);
}

namespace {

// Refuses every attempt, with or without a holder, and counts them.
class RefusingManager : public V8ZUserLockManager_local {
public:
    explicit RefusingManager(bool inWithHolder) : V8ZUserLockManager_local(nullptr), fWithHolder(inWithHolder) {}
    bool DoAcquire(VValueBag*, VValueBag** outHolder, VUUID& outLockID) override
    {
        ++fAttempts;
        outLockID.SetNullUUID();
        if (outHolder != nullptr)
            *outHolder = fWithHolder && fAttempts < 3 ? new VValueBag() : nullptr;
        return false;
    }
    bool fWithHolder;
    int fAttempts = 0;
};

}   // namespace

TEST(UserLockManager, ASilentWaitGivesUpOnceNobodyHoldsTheObject)
{
    // No holder at the first refusal: no wait at all.
    auto lone = AdoptRef(new RefusingManager(false));
    EXPECT_FALSE(Lock(*lone, {{"method", 1}}));
    EXPECT_EQ(lone->fAttempts, 1);
    VRefPtr<V8ZUserLock> waited =
        AdoptRef(lone->AcquireMultipleObjects("k", "e", nullptr, V8ZUserLockManager::kLockOption_Retry, {{"m", 1}}));
    EXPECT_FALSE(waited);
    EXPECT_EQ(lone->fAttempts, 2);
    // A holder for two attempts: the wait goes on until the third finds none.
    auto held = AdoptRef(new RefusingManager(true));
    waited =
        AdoptRef(held->AcquireMultipleObjects("k", "e", nullptr, V8ZUserLockManager::kLockOption_Retry, {{"m", 1}}));
    EXPECT_FALSE(waited);
    EXPECT_EQ(held->fAttempts, 3);
}

namespace {

// A dialog that answers from a script: each step retries or ends.
class ScriptedDialog : public IUserLockDialog {
public:
    ScriptedDialog(std::vector<bool> inSteps, int* ioShown, std::function<void()> inOnStep = {})
        : fSteps(std::move(inSteps)), fOnStep(std::move(inOnStep))
    {
        ++*ioShown;
    }
    bool ProcessNextEvent() override
    {
        if (fOnStep)
            fOnStep();
        if (fStep >= fSteps.size() || !fSteps[fStep++])
            return false;
        fRetry = true;
        return true;
    }
    bool WantsRetry() const override { return fRetry; }
    std::vector<bool> fSteps;
    std::function<void()> fOnStep;
    size_t fStep = 0;
    bool fRetry = false;
};

}   // namespace

TEST(UserLockManager, TheInteractiveDialogRetriesUntilTheObjectIsFree)
{
    auto manager = NewManager();
    VRefPtr<V8ZUserLock> other = Lock(*manager, {{"method", 9}});
    int shown = 0;
    bool retryShown = false;
    int steps = 0;
    V8ZUserLockManager::SetDialogFactory(
        [&](VValueBag*, VValueBag* inHolder, const char*, const char*, bool inShowRetry) -> IUserLockDialog* {
            EXPECT_NE(inHolder, nullptr);
            retryShown = inShowRetry;
            // A first Retry while the holder keeps it; the holder lets go during
            // the second step and the retry then gets it.
            return new ScriptedDialog({true, true}, &shown, [&] {
                if (++steps == 2)
                    other = nullptr;
            });
        });
    VRefPtr<V8ZUserLock> mine = AdoptRef(
        manager->AcquireMultipleObjects("k", "e", nullptr, V8ZUserLockManager::kLockOption_AskUser, {{"method", 9}}));
    EXPECT_TRUE(mine);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(retryShown);

    // Cancelled: no lock, and the dialog of a wait has no Retry button.
    V8ZUserLockManager::SetDialogFactory(
        [&](VValueBag*, VValueBag*, const char*, const char*, bool inShowRetry) -> IUserLockDialog* {
            retryShown = inShowRetry;
            return new ScriptedDialog({false}, &shown);
        });
    VRefPtr<V8ZUserLock> refused = AdoptRef(manager->AcquireMultipleObjects(
        "k", "e", nullptr, V8ZUserLockManager::kLockOption_AskUser | V8ZUserLockManager::kLockOption_Retry,
        {{"method", 9}}));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(retryShown);
    V8ZUserLockManager::SetDialogFactory(nullptr);
}

TEST(UserLockManager, ALockKeptPastItsDatabaseStillGivesItselfBack)
{
    VRefPtr<V8ZUserLock> kept;
    {
        auto database = AdoptRef(new V8ZDatabase());
        kept = AdoptRef(database->GetUserLockManager()->AcquireMethod(3, nullptr, 0, nullptr, "e"));
        ASSERT_TRUE(kept);
    }
    // The database and its reference to the manager are gone; the lock's
    // own reference keeps the manager for its release.
    V8ZUserLockManager* manager = kept->GetManager();
    EXPECT_EQ(manager->GetDatabase(), nullptr);
    EXPECT_TRUE(manager->IsLocked({"method", 3}));
    kept = nullptr;
}
