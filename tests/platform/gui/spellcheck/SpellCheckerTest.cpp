// The application-wide spell checker: when the current finding is given,
// the continuous dirty state, the dialog delegate and the engine's dialog,
// whose international settings it gives, the finding record's copies, and
// its members used from several tasks at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/VIntlMgr.h"
#include "platform/gui/VSpellChecker.h"

namespace ovak {
namespace {

// These three bare implementations let the checker be driven without an editor or an engine. Text
// holds fIntl as a plain pointer, so the manager must outlive it, and each retained answer is a
// reference the caller has to release.
struct Text : ISpellCheckerDelegate {
    VIntlMgr* fIntl = nullptr;
    bool SC_IsReadOnly() const override { return false; }
    VIntlMgr* SC_RetainIntlMgr() const override { return RetainRefCountable(fIntl); }
};

struct Dialog : ISpellCheckerDialog {
    bool fVisible = false;
    bool IsSpellDialogVisible() const override { return fVisible; }
};

// Setting fDialog switches both dialog answers together, while the three menu and status calls
// always refuse.
struct Engine : ISpellCheckerClient {
    Dialog* fDialog = nullptr;
    bool HasSpellDialog() const override { return fDialog != nullptr; }
    ISpellCheckerDialog* GetSpellDialog() const override { return fDialog; }
    bool OnSpellCheckContextMenuSelectItem(int32_t, const VString&) override { return false; }
    bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t, std::vector<int32_t>&, std::vector<int32_t>&,
                                                      bool) override
    {
        return false;
    }
    bool GetSpellCheckContextMenuItems(VMenu&, uint32_t, bool, std::vector<VString>&) override { return false; }
};

// A finding whose parts are easily told from the defaults: end 7 and two suggestions here, end 0
// and no suggestions in an empty record.
SpellCheckResult Misspelled()
{
    SpellCheckResult result;
    result.fType = kSpellCheckResult_Misspelled;
    result.fStart = 4;
    result.fEnd = 7;
    result.fSuggestions = {VString("the"), VString("ten")};
    result.fDescription = VString("teh");
    return result;
}

TEST(SpellCheckResult, DefaultsAndCopies)
{
    const SpellCheckResult empty;
    EXPECT_EQ(empty.fType, kSpellCheckResult_Correct);
    EXPECT_EQ(empty.fStart, 0u);
    EXPECT_EQ(empty.fEnd, 0u);
    EXPECT_TRUE(empty.fSuggestions.empty());
    EXPECT_TRUE(empty.fDescription.IsEmpty());

    SpellCheckResult copy = Misspelled();
    SpellCheckResult& alias = copy;
    // This assigns the record to itself, so an assignment that emptied its target before reading
    // the source would lose the two suggestions.
    copy = alias;
    EXPECT_EQ(copy.fSuggestions.size(), 2u);
    EXPECT_EQ(copy.fDescription.ToStdString(), "teh");
    copy = empty;
    EXPECT_TRUE(copy.fSuggestions.empty());
}

TEST(SpellChecker, TheCurrentFindingNeedsActiveCheckingADelegateAndANonVoidFinding)
{
    VSpellChecker checker;
    Text text;
    struct Case {
        bool active, delegate, finding, isVoid, expected;
    };
    // The first row meets all four conditions. Each later row breaks exactly one of them, so a
    // failing row points at the condition that is not honoured.
    const Case cases[] = {
        {true, true, true, false, true},   {false, true, true, false, false}, {true, false, true, false, false},
        {true, true, false, false, false}, {true, true, true, true, false},
    };
    for (const Case& c : cases) {
        checker.Reset();
        checker.SetActive(c.active);
        // The delegate has to be set before the finding, since a change of delegate drops the
        // finding held so far.
        checker.SetDelegate(c.delegate ? &text : nullptr);
        if (c.finding)
            checker.SetCurSpellCheckResult(Misspelled());
        checker.SetCurSpellCheckResultVoid(c.isVoid);
        SpellCheckResult out;
        EXPECT_EQ(checker.GetCurSpellCheckResult(out), c.expected)
            << c.active << c.delegate << c.finding << c.isVoid;
        // The record is new in each round, so 7 can only come from Misspelled(), and 0 shows that
        // a refused call left the defaults in place.
        EXPECT_EQ(out.fEnd, c.expected ? 7u : 0u);
    }

    // A new delegate starts without the old one's finding.
    checker.Reset();
    checker.SetActive(true);
    checker.SetDelegate(&text);
    checker.SetCurSpellCheckResult(Misspelled());
    Text other;
    checker.SetDelegate(&other);
    SpellCheckResult out;
    EXPECT_FALSE(checker.GetCurSpellCheckResult(out));
}

TEST(SpellChecker, ContinuousCheckIsDirtyWhileInactiveOrChanged)
{
    VSpellChecker checker;
    // The flag is cleared while checking is off, yet the answer stays dirty. Activating then
    // reveals the cleared flag, so activation by itself does not mark anything dirty.
    checker.SetContinuousSpellCheckDirty(false);
    EXPECT_TRUE(checker.IsContinuousSpellCheckDirty());   // not active
    checker.SetActive(true);
    EXPECT_FALSE(checker.IsContinuousSpellCheckDirty());
    checker.SetContinuousSpellCheckDirty(true);
    EXPECT_TRUE(checker.IsContinuousSpellCheckDirty());

    EXPECT_FALSE(checker.IsEnabledContinuousSpellCheck());
    checker.EnableContinuousSpellCheck(true);
    EXPECT_TRUE(checker.IsEnabledContinuousSpellCheck());
    // Without an engine no dictionary can be chosen.
    EXPECT_FALSE(checker.SetDictionaryID(0x10409));
    EXPECT_EQ(checker.GetDictionaryID(), 0u);
}

TEST(SpellChecker, DialogDelegateIsTheGivenOneOrTheEnginesWhenAllowed)
{
    VSpellChecker checker;
    EXPECT_FALSE(checker.IsSpellDialogVisible());
    EXPECT_FALSE(checker.HasClientSpellDialog());

    Dialog own, given;
    Engine engine;
    engine.fDialog = &own;
    checker.SetClient(&engine);
    EXPECT_TRUE(checker.HasClientSpellDialog());

    checker.SetDialogDelegate(&given);
    EXPECT_EQ(checker.GetDialogDelegate(), &given);
    given.fVisible = true;
    EXPECT_TRUE(checker.IsSpellDialogVisible());
    // Taking the given dialog away falls back to the engine's. Visibility follows the current
    // dialog: given is still visible, but own is not, so the answer turns false.
    checker.SetDialogDelegate(nullptr);
    EXPECT_EQ(checker.GetDialogDelegate(), &own);
    EXPECT_FALSE(checker.IsSpellDialogVisible());

    // Once dialog delegates are disallowed, a given one is passed over and the engine's dialog
    // stays the answer.
    checker.SetAllowsDialogDelegate(false);
    checker.SetDialogDelegate(&given);
    EXPECT_EQ(checker.GetDialogDelegate(), &own);
}

TEST(SpellChecker, IntlSettingsAreTheCheckersOwnElseTheDelegates)
{
    VSpellChecker checker;
    EXPECT_EQ(checker.RetainIntlMgr(), nullptr);
    // The false argument adopts the reference that Create returns instead of adding one, which the
    // exact counts below depend on.
    VRefPtr<VIntlMgr> french(VIntlMgr::Create("fr_FR"), false);
    VRefPtr<VIntlMgr> german(VIntlMgr::Create("de_DE"), false);
    ASSERT_TRUE(french && german);
    Text text;
    text.fIntl = german.Get();
    checker.SetDelegate(&text);
    {
        VRefPtr<VIntlMgr> got(checker.RetainIntlMgr(), false);
        EXPECT_EQ(got.Get(), german.Get());
        // The two references are german and got; the delegate's plain pointer adds none.
        EXPECT_EQ(german->GetRefCount(), 2);
    }
    checker.SetIntlMgr(french.Get());
    VRefPtr<VIntlMgr> got(checker.RetainIntlMgr(), false);
    EXPECT_EQ(got.Get(), french.Get());
    EXPECT_EQ(french->GetRefCount(), 3);   // ours, the checker's, the answer's
}

TEST(SpellChecker, MembersMayBeCalledFromSeveralTasks)
{
    VSpellChecker checker;
    checker.SetActive(true);
    Text a, b;
    // The flag is atomic because four tasks may write it at the same time.
    std::atomic<bool> torn{false};
    std::vector<std::thread> tasks;
    for (int t = 0; t < 4; ++t) {
        tasks.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Adding t makes neighbouring tasks pick opposite delegates in the same round, so
                // findings are dropped while others are being set and read.
                checker.SetDelegate((i + t) % 2 == 0 ? &a : &b);
                checker.SetCurSpellCheckResult(Misspelled());
                SpellCheckResult out;
                // Getting no finding is allowed here, as another task may have changed the
                // delegate in between. Only a finding with mismatched parts counts as torn.
                if (checker.GetCurSpellCheckResult(out) && (out.fSuggestions.size() != 2 || out.fEnd != 7))
                    torn = true;
                checker.EnableContinuousSpellCheck(i % 3 == 0);
            }
        });
    }
    // All tasks are joined before the flag is read and before the checker and delegates they refer
    // to go out of scope.
    for (auto& task : tasks)
        task.join();
    EXPECT_FALSE(torn);
}

}  // namespace
}  // namespace ovak
