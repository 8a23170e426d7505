// Progress indicators and their windows: a window per outermost session
// after the optional delay, nested levels copied into the form once per
// timer period, the window closing when its session ends, the stop button,
// the display scaling of 64-bit values, and indicators read from a bag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VTickClock.h"

using namespace ovak;

namespace {

// Progress runs here without a screen or real time. BeginSession registers an indicator with the
// manager, and a later Idle opens its dialog through the current presenter, which this class
// replaces with one that only records form names and intercepted texts. While sessions run, their
// levels are copied into the dialog's form variables, and an Idle after the last session closes
// the dialog. Two clocks drive this: milliseconds for the opening delay and ticks for the form's
// refresh. Because the work happens in Idle, a test must idle after a change before it looks at
// the windows.
class CountingPresenter : public I8ZDialogPresenter {
public:
    CountingPresenter() : fPrevious(Current()) { Current() = this; }
    ~CountingPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override { return InterceptDialog(inText, false); }
    bool InterceptDialog(const VString& inText, bool) override
    {
        if (fHeadless)
            fLogged.push_back(inText.ToStdString());
        return fHeadless;
    }
    bool IsHeadless() const override { return fHeadless; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fWindows.push_back(inDialog->GetFormName().ToStdString());
        return true;
    }
    bool fHeadless = false;
    std::vector<std::string> fWindows;
    std::vector<std::string> fLogged;

private:
    I8ZDialogPresenter* fPrevious;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VRefPtr<VFolder> resources = AdoptRef(
            new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fBase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fBase);
        gDatabase_dial8z = fBase.Get();
        // The function captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed. It is set before Init so that the manager starts on the test's time.
        V8ZProgressManager::SetTimeSource([this] { return fNowMs; });
        V8ZProgressManager::Init();
        fManager = V8ZProgressManager::Get();
        ASSERT_NE(fManager, nullptr);
    }
    void TearDown() override
    {
        // The manager goes first, while its time source and the dialog base are still in place.
        V8ZProgressManager::DeInit();
        V8ZProgressManager::SetTimeSource(nullptr);
        // fBase gives up its reference when the fixture is destroyed, so the global pointer is
        // cleared before that.
        gDatabase_dial8z = nullptr;
    }

    VRefPtr<V8ZProgressIndicator> NewIndicator(uint32_t inOptions, ProgressIndicatorType inType = 1)
    {
        return AdoptRef(new V8ZProgressIndicator(VString("Cadran_1"), VString("Copying"), inType, inOptions));
    }
    // One idle after the given milliseconds and ticks.
    void IdleAfter(uint32_t inMs, uint32_t inTicks = 0)
    {
        // Both clocks move before the single Idle, which therefore sees the whole step at once and
        // nothing in between.
        fNowMs += inMs;
        fTicks.Advance(inTicks);
        fManager->Idle();
    }

    VManualTickClock fTicks{100};
    uint32_t fNowMs = 50000;
    VRefPtr<V8ZDatabase_dial8z> fBase;
    CountingPresenter fPresenter;
    V8ZProgressManager* fManager = nullptr;
};

}  // namespace

TEST_F(ProgressTest, DelayedIndicatorShowsOnlyWhenStillRunningAfterThreeSeconds)
{
    VRefPtr<V8ZProgressIndicator> quick = NewIndicator(kProgress_Delayed);
    quick->BeginSession(10, VString("quick"));
    IdleAfter(0);
    // One millisecond short of the three seconds, and the session ends before another idle can see
    // the delay completed.
    IdleAfter(2999);
    quick->EndSession();
    IdleAfter(10);
    IdleAfter(5000);
    EXPECT_TRUE(fPresenter.fWindows.empty());

    VRefPtr<V8ZProgressIndicator> slow = NewIndicator(kProgress_Delayed);
    slow->BeginSession(10, VString("slow"));
    IdleAfter(0);
    IdleAfter(2999);
    EXPECT_TRUE(fPresenter.fWindows.empty());
    // Completes 3000 ms, so the window may open. The later idles show that it opens only once.
    IdleAfter(1);
    IdleAfter(1000);
    IdleAfter(1000);
    EXPECT_EQ(fPresenter.fWindows, std::vector<std::string>{"Cadran_1"});
    EXPECT_EQ(fManager->GetDialogCount(), 1u);
    slow->EndSession();
}

TEST_F(ProgressTest, NestedSessionsAreCopiedIntoTheFormAndTheWindowClosesWithTheSession)
{
    VRefPtr<V8ZProgressIndicator> indicator = NewIndicator(0);
    indicator->BeginSession(200, VString("Copying files"));
    indicator->BeginSession(10, VString("file 1"));   // nested: no second window
    indicator->Progress(4);
    IdleAfter(0);
    // A second idle at the same moment must not open another window for the same indicator.
    IdleAfter(0);
    ASSERT_EQ(fPresenter.fWindows.size(), 1u);
    ASSERT_EQ(fManager->GetDialogCount(), 1u);
    V8ZDialog* dialog = fManager->GetNthDialog(0);
    EXPECT_EQ(dialog->GetWindowTitle().ToStdString(), "Copying");
    // The number of open levels: the outer session and the one nested in it.
    EXPECT_EQ(dialog->GetLong(VString("cadran_W_Number")), 2);
    EXPECT_EQ(dialog->GetLong(VString("cadran_W_Mode")), 1);
    // The variables of the nested level end in _1, while those of the outermost level have no
    // suffix, as Lon_Thermo below.
    EXPECT_EQ(dialog->GetLong(VString("Lon_Thermo_1")), 4);
    VString message;
    ASSERT_TRUE(dialog->GetString(VString("Txt_Message_1"), message));
    EXPECT_EQ(message.ToStdString(), "file 1");

    // Changes reach the form at the next timer period only.
    indicator->Progress(9);
    // Ending the nested session makes the outer one current again, so the 120 that follows belongs
    // to the outer level and the 9 is never shown.
    indicator->EndSession();
    indicator->Progress(120);
    // The period is 60 ticks: after 59 the form still has the old value, and one more tick brings
    // the new one.
    IdleAfter(0, 59);
    EXPECT_EQ(dialog->GetLong(VString("Lon_Thermo")), 0);
    IdleAfter(0, 1);
    EXPECT_EQ(dialog->GetLong(VString("Lon_Thermo")), 120);
    EXPECT_EQ(dialog->GetLong(VString("cadran_W_Number")), 1);

    // Taken while the dialog's delegate still holds its reference, so that the drop by one can be
    // seen after the window has closed.
    const int32_t before = indicator->GetRefCount();
    indicator->EndSession();   // the outermost session ends
    // EndSession alone does not close the window here; the next idle does.
    IdleAfter(0);
    EXPECT_EQ(fManager->GetDialogCount(), 0u);
    EXPECT_EQ(indicator->GetRefCount(), before - 1);   // the delegate went with its dialog
    // Well past both the delay and the refresh period, to show that an ended session does not open
    // its window again.
    IdleAfter(10000, 600);
    EXPECT_EQ(fPresenter.fWindows.size(), 1u);
}

TEST_F(ProgressTest, IndicatorsThatNeverShow)
{
    VRefPtr<V8ZProgressIndicator> hidden = NewIndicator(kProgress_NeverDisplayed);
    hidden->BeginSession(5, VString());
    VRefPtr<V8ZProgressIndicator> brief = NewIndicator(0);
    brief->BeginSession(5, VString());
    brief->EndSession();   // over before any idle
    IdleAfter(0);
    IdleAfter(4000);
    EXPECT_TRUE(fPresenter.fWindows.empty());
    EXPECT_EQ(fManager->GetDialogCount(), 0u);

    // A disabled manager takes no more registrations.
    fManager->Disable();
    // The session can still be started on the indicator, but it does not reach the manager and no
    // window follows.
    VRefPtr<V8ZProgressIndicator> late = NewIndicator(0);
    late->BeginSession(5, VString());
    IdleAfter(0);
    EXPECT_TRUE(fPresenter.fWindows.empty());
}

TEST_F(ProgressTest, StopButtonOnlyStopsAnInterruptibleLevel)
{
    VRefPtr<V8ZProgressIndicator> indicator = NewIndicator(0);
    indicator->BeginSession(100, VString("outer"));
    // The last argument makes this level uninterruptible, although the outer one can be stopped.
    indicator->BeginSession(100, VString("inner"), false);
    IdleAfter(0);
    ASSERT_EQ(fManager->GetDialogCount(), 1u);
    V8ZDialog* dialog = fManager->GetNthDialog(0);
    EXPECT_EQ(dialog->GetLong(VString("cadran_W_ShowButton")), 0);
    // The action is sent although the button is hidden, so the refusal has to come from the level
    // and not from the form.
    dialog->DoObjectAction(VString("bCancel"));
    EXPECT_EQ(indicator->GetStopRequest(), 0);
    EXPECT_TRUE(indicator->Progress(1));

    indicator->EndSession();
    // The button belongs to the current level, but the form learns of the change only with the
    // next refresh, 60 ticks later.
    IdleAfter(0, 60);
    EXPECT_EQ(dialog->GetLong(VString("cadran_W_ShowButton")), 1);
    dialog->DoObjectAction(VString("bCancel"));
    EXPECT_EQ(indicator->GetStopRequest(), 1);
    // A false result is how the running operation learns of the stop request. It still has to end
    // its own session.
    EXPECT_FALSE(indicator->Progress(2));
    EXPECT_FALSE(dialog->IsDone());   // the window stays until the session ends
    indicator->EndSession();

    VRefPtr<V8ZProgressIndicator> fixed = NewIndicator(kProgress_NotInterruptible);
    EXPECT_FALSE(fixed->CanInterrupt());
}

TEST_F(ProgressTest, HeadlessProgressWindowsAreLoggedAndClosed)
{
    fPresenter.fHeadless = true;
    VRefPtr<V8ZProgressIndicator> indicator = NewIndicator(0);
    indicator->BeginSession(3, VString());
    IdleAfter(0);
    EXPECT_EQ(fPresenter.fLogged, std::vector<std::string>{"Intercepted Dialog: [Cadran_1]"});
    // The first idle logs the intercepted dialog and the second removes it. The session itself
    // goes on until EndSession.
    IdleAfter(0);
    EXPECT_EQ(fManager->GetDialogCount(), 0u);
    EXPECT_TRUE(fPresenter.fWindows.empty());
    indicator->EndSession();
}

TEST_F(ProgressTest, CleanupClosesEveryProgressWindow)
{
    VRefPtr<V8ZProgressIndicator> a = NewIndicator(0);
    VRefPtr<V8ZProgressIndicator> b = NewIndicator(kProgress_ModalWindow, 2);
    a->BeginSession(3, VString());
    b->BeginSession(3, VString());
    IdleAfter(0);
    ASSERT_EQ(fManager->GetDialogCount(), 2u);
    EXPECT_EQ(fManager->GetNthDialog(1)->GetWindowKind(), V8ZDialog::kWindow_Modal);
    EXPECT_EQ(fManager->GetNthDialog(1)->GetLong(VString("cadran_W_Mode")), 2);
    // Both sessions are still running here. Cleanup closes their windows without waiting, and
    // EndSession must still work afterwards.
    fManager->Cleanup();
    EXPECT_EQ(fManager->GetDialogCount(), 0u);
    a->EndSession();
    b->EndSession();
}

TEST(ProgressDisplay, SixtyFourBitValuesAreScaledToThirtyTwoBits)
{
    struct Case {
        int64_t fValue, fMax;
        int32_t fShownValue, fShownMax;
    };
    // Value and maximum are halved together until the maximum is at most 2^30, which keeps their
    // ratio. 2^33 takes three halvings, so 2^32 becomes 2^29; 2^31 takes one, so 12 becomes 6. A
    // maximum that already fits 32 bits is left alone, even 2^31 - 1, and so is the negative one.
    const Case cases[] = {
        {int64_t(1) << 32, int64_t(1) << 33, 1 << 29, 1 << 30},
        {12, int64_t(1) << 31, 6, 1 << 30},
        {5, 10, 5, 10},
        {7, -1, 7, -1},
        {(int64_t(1) << 31) - 1, (int64_t(1) << 31) - 1, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        int32_t value = 0, max = 0;
        V8ZProgressIndicatorDelegate::ScaleForDisplay(c.fValue, c.fMax, value, max);
        EXPECT_EQ(value, c.fShownValue) << c.fMax;
        EXPECT_EQ(max, c.fShownMax) << c.fMax;
    }
}

TEST(ProgressIndicatorParams, TitlesFromActionsAndBagRoundTrip)
{
    VRefPtr<VXliffLocalizationManager> strings =
        AdoptRef(VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj"));
    ASSERT_TRUE(strings);
    SetApplicationLocalizationManager(strings.Get());
    // Every action of the table has a title among the application's strings.
    VString title("stale");
    for (int32_t action : {6, 7, 8, 10, 12, 15, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28}) {
        // Set again for each action, or a lookup that wrote nothing would pass with the title of
        // the action before.
        title = "stale";
        V8ZProgressIndicator::GetTitleFromAction(action, title);
        EXPECT_FALSE(title.IsEmpty()) << action;
        EXPECT_FALSE(title.BeginsWith(VString("STR# "))) << action;
        EXPECT_FALSE(title == "stale") << action;
    }
    V8ZProgressIndicator::GetTitleFromAction(6, title);
    // Copied now, because the unknown action on the next line empties title.
    const VString sortTitle = title;
    V8ZProgressIndicator::GetTitleFromAction(99, title);
    EXPECT_TRUE(title.IsEmpty());

    VRefPtr<V8ZProgressIndicator> standard = AdoptRef(V8ZProgressIndicator::CreateStdProgress(6, 0x2020));
    EXPECT_EQ(standard->GetDialogName().ToStdString(), "Cadran_1");
    EXPECT_EQ(standard->GetProgressType(), 1);
    EXPECT_EQ(standard->GetTitle().ToStdString(), sortTitle.ToStdString());
    // Outside a language process a long engine operation's indicator has
    // the action's title and shows no window, with or without the user
    // interface asked for.
    for (bool withUI : {true, false}) {
        VRefPtr<VProgressIndicator> engine = AdoptRef(V8ZProgressIndicator::CreateProgressIndicator(6, withUI));
        ASSERT_TRUE(engine) << withUI;
        // A null cast shows that the object is not the kind that registers with the progress
        // manager.
        EXPECT_EQ(dynamic_cast<V8ZProgressIndicator*>(engine.Get()), nullptr) << withUI;
        EXPECT_FALSE(engine->IsDisplayed()) << withUI;
        EXPECT_EQ(engine->GetTitle().ToStdString(), sortTitle.ToStdString()) << withUI;
    }
    // From here on no title can be looked up, so the title compared on the copy below must have
    // come out of the bag. It is unset before strings releases the manager at the end of the test.
    SetApplicationLocalizationManager(nullptr);

    standard->SetStartPage(2);
    VValueBag bag;
    VString element;
    EXPECT_EQ(standard->SaveProgressParamToBag(bag, element), 0);
    EXPECT_EQ(element.ToStdString(), "ProgressIndicatorParam");
    // The ID is given to the constructor beside the bag, so the copy takes this new one and not
    // that of the saved indicator.
    VUUID id(true);
    VRefPtr<V8ZProgressIndicator> copy = AdoptRef(new V8ZProgressIndicator(id, bag));
    EXPECT_EQ(copy->GetID(), id);
    EXPECT_EQ(copy->GetOptions(), 0x2020u);
    EXPECT_EQ(copy->GetDialogName().ToStdString(), "Cadran_1");
    EXPECT_EQ(copy->GetTitle().ToStdString(), sortTitle.ToStdString());
    EXPECT_EQ(copy->GetStartPage(), 2);

    // Type 255 is the thermometer form; missing strings read empty.
    VValueBag sparse;
    (void)sparse.SetLong(VValueBag::StKey("fProgressType"), 255);
    VRefPtr<V8ZProgressIndicator> thermometer = AdoptRef(new V8ZProgressIndicator(id, sparse));
    EXPECT_EQ(thermometer->GetProgressType(), 1);
    EXPECT_TRUE(thermometer->GetDialogName().IsEmpty());
}
