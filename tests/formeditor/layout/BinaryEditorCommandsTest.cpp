// The binary form editor's application commands on an unlocked and a
// locked form: which codes are taken, what each does to the form, the
// questions some ask first, the context-menu ids and the display pop-up;
// align and distribute for a table of cases; the order and page
// operations; and the state of the application's menu commands after each,
// with undo and redo named after the action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "formeditor/layout/LayoutEditor.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "resources/VResourceChain.h"
#include "tests/resources/support/ClassicResFixture.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "prefs/V8ZIUPrefsKeys.h"
#include "prefs/V8ZPrefsKeys.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VJSONImporter.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "toolbox/tasks/VPreferences.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"
#include "forms/model/V8ZColor.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/support/ScriptedChoices.h"

using namespace ovak;

namespace {

// Packs the four characters with the first in the top byte, so "SAVE" becomes 0x53415645. The text
// needs at least four characters, which is why "CUT " is written with its trailing space. Going
// through uint8_t keeps a character above 127 from being sign-extended over the bytes above it.
uint32_t CommandCode(const char* inText)
{
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}

// The order is top, left, bottom, right, as in Rect itself. A at Rect{20, 10, 40, 50} reads
// "{20,10,40,50}" and is 40 wide and 20 high; failed comparisons of such strings show the numbers
// directly.
std::string ShowRect(const Rect& inR)
{
    return "{" + std::to_string(inR.top) + "," + std::to_string(inR.left) + "," + std::to_string(inR.bottom) + "," +
           std::to_string(inR.right) + "}";
}

// The questions the editor asks, answered in order (accepted when none is
// queued), with the text each showed; a request's answer gives its
// response.
struct QuestionAnswer {
    bool fAccept = true;
    std::string fResponse;
};

// A dialog without a window that carries one prepared answer. It calls its delegate as a shown and
// closed dialog would, so the editor's code runs to its end without waiting for input. The getters
// find nothing; a response reaches the delegate through the description.
class QuestionDialog : public V8ZDialog {
public:
    QuestionDialog(I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, QuestionAnswer inAnswer)
        : fDelegate(inDelegate), fDescription(inDescription), fAnswer(std::move(inAnswer))
    {}
    bool IsValidated() const override { return fAnswer.fAccept; }
    bool GetReal(const VString&, double&) override { return false; }
    bool GetString(const VString&, VString&) override { return false; }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    // Returns at once instead of waiting. The response has to be in the description before
    // DoDialogClosed, because that call is the delegate's one chance to read it. An empty response
    // leaves the property as the editor set it.
    void RunEventLoop() override
    {
        if (!fAnswer.fResponse.empty())
            (void)fDescription->SetProperty(VString("response"), VJSONValue(VString(fAnswer.fResponse.c_str())));
        fDelegate->DoDialogClosed(this);
    }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    // The dialog is made with new in Questions::Create and ends itself here, so nothing may touch
    // it after Release.
    void Release() override { delete this; }

private:
    I8ZDialogDelegate* fDelegate;
    // Held as a plain pointer: the description and the delegate both have to live until
    // RunEventLoop has returned.
    VJSONObject* fDescription;
    QuestionAnswer fAnswer;
};

// Makes itself the current presenter for as long as it lives and puts the former one back at the
// end. Instances therefore have to end in the reverse order of their making, and copying is
// forbidden because a copy's destructor would put the former presenter back too early.
class Questions : public I8ZDialogPresenter {
public:
    Questions() : fPrevious(Current()) { Current() = this; }
    ~Questions() override { Current() = fPrevious; }
    Questions(const Questions&) = delete;
    Questions& operator=(const Questions&) = delete;
    V8ZDialog* Create(const VString&, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        VString text;
        (void)inDescription->GetPropertyAsString(VString("main"), text);
        // The text is recorded before an answer is picked, so a declined question counts as asked
        // just like an accepted one.
        fAsked.push_back(text.ToStdString());
        QuestionAnswer answer;
        // Each dialog created uses up one queued answer. With the queue empty the default
        // QuestionAnswer stands: accepted, with no response. That is why tests that queue nothing
        // see insert, delete and revert carried out.
        if (!fAnswers.empty()) {
            answer = fAnswers.front();
            fAnswers.pop_front();
        }
        return new QuestionDialog(inDelegate, inDescription, answer);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool IsHeadless() const override { return false; }

    std::deque<QuestionAnswer> fAnswers;
    // Grows over the whole test. SetUp does not clear it, so tests that call SetUp in a loop
    // compare its size before and after, or look at the last entry.
    std::vector<std::string> fAsked;

private:
    I8ZDialogPresenter* fPrevious;
};

// What the editor set on the application's menu commands.
struct MenuRecord {
    // A code is present only once the editor has set it. The maps can thus tell "set to false"
    // from "never touched", which the user form case relies on when it expects fEnabled to be
    // empty.
    std::map<uint32_t, bool> fEnabled, fChecked;
    std::map<uint32_t, std::string> fTitles;
};
// The services below are lambdas without captures and reach the record through this pointer. Only
// one RecordedMenus may live at a time: a second would take over the pointer, and its end would
// clear it for both.
MenuRecord* gBinaryMenus = nullptr;

class RecordedMenus {
public:
    RecordedMenus()
    {
        gBinaryMenus = &fRecord;
        VFormEditorMenuServices services;
        services.fSetEnabled = [](uint32_t inCode, bool inOn) { gBinaryMenus->fEnabled[inCode] = inOn; };
        services.fSetChecked = [](uint32_t inCode, bool inOn) { gBinaryMenus->fChecked[inCode] = inOn; };
        services.fSetTitle = [](uint32_t inCode, const VString& inTitle) {
            gBinaryMenus->fTitles[inCode] = inTitle.ToStdString();
        };
        formeditor_SetMenuServices(services);
    }
    // The services are emptied first and the pointer cleared after, so no callback that is still
    // installed can follow a null pointer.
    ~RecordedMenus()
    {
        formeditor_SetMenuServices(VFormEditorMenuServices());
        gBinaryMenus = nullptr;
    }
    RecordedMenus(const RecordedMenus&) = delete;
    RecordedMenus& operator=(const RecordedMenus&) = delete;
    // A code that was never set reads as false, the same as one that was disabled. Checked treats
    // its map the same way.
    bool Enabled(const char* inCode) const
    {
        const auto it = fRecord.fEnabled.find(CommandCode(inCode));
        return it != fRecord.fEnabled.end() && it->second;
    }
    bool Checked(const char* inCode) const
    {
        const auto it = fRecord.fChecked.find(CommandCode(inCode));
        return it != fRecord.fChecked.end() && it->second;
    }
    MenuRecord fRecord;
};

// A form of three pages: page 1 holds A, B and C side by side (B a
// variable with an object method), page 2 holds D, page 0 holds M.
// The window of an editor as far as its pinned tool button goes.
class PinnedToolWindow : public VFormEditorDialogDelegate {
public:
    VDB8ZTableProxy* GetCritRoot() const override { return nullptr; }
    int32_t GetID() const override { return 0; }
    V8ZDatabase* GetDatabase() const override { return nullptr; }
    V8ZDialog* Get8ZDialog() const override { return nullptr; }
    LayoutEditor* GetLayoutEditor() const override { return nullptr; }
    int16_t GetPermanentTool() const override { return fPinned; }
    void SetPermanentTool(int16_t inButton) override { fPinned = inButton; }
    // Starts at -1, a value the entry-order test does not expect, so the 0 it finds later must
    // have come from the editor's SetPermanentTool call.
    int16_t fPinned = -1;
};

class BinaryEditorCommands : public ::testing::Test {
protected:
    // Tests also call this in the middle of their body to get a fresh form, so it rebuilds the
    // form, the editor and the shared settings. After such a call fA to fM point to new objects
    // and the form is unlocked; fPrefs and fQuestions carry on as they were.
    void SetUp() override
    {
        // The editor works on the document through a plain pointer, so it has to go before the old
        // document is replaced on the next line.
        fEditor.reset();
        fDoc = std::make_unique<VIFFLayoutContent>();
        fDoc->SetLastPage(3);
        // New objects land on the current page, which is why the page is switched between the
        // calls of Make. Page 3 is left empty on purpose for the tests that need a page without
        // objects.
        fDoc->SetCurrentPage(1);
        fA = Make(1, Rect{20, 10, 40, 50}, "A");
        fB = Make(14, Rect{20, 100, 40, 140}, "B");
        *VIFFMethodOf(fB) = 7;
        dynamic_cast<VarObject&>(*fB).fVariable = VString("vB");
        fC = Make(1, Rect{60, 200, 90, 260}, "C");
        fDoc->SetCurrentPage(2);
        fD = Make(1, Rect{10, 10, 30, 30}, "D");
        fDoc->SetCurrentPage(0);
        fM = Make(1, Rect{200, 300, 240, 360}, "M");
        fDoc->SetCurrentPage(1);
        fDoc->DeselectAll();
        // Making the objects may have left undo steps. They are dropped here so that a test can
        // expect an exact count, such as 1 after one command.
        fDoc->GetUndo().Reset();
        fDoc->SetDirty(false);
        fEditor = std::make_unique<LayoutEditor>(fDoc.get(), nullptr, 1, 1, fPrefs.Get());
        fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        fEditor->SetViewRect(VRect{0, 0, 500, 400});
        // Cleared a second time because the editor has been built and loaded since; IsDirty then
        // tells only what the test itself does.
        fDoc->SetDirty(false);
        // These two are static and shared by all editors, so a test that switches the grid on
        // would otherwise pass that on to the next form. They are set after the editor is made, so
        // its constructor cannot have the last word. The step of 8 is the offset the duplicate
        // test counts on.
        LayoutEditor::g_magneticGrid = false;
        LayoutEditor::g_stepGrid = 8;
        VSound::ResetRecords();
        // An empty pasteboard is what lets the menu tests expect paste to be disabled, and the cut
        // and copy tests show that the command itself filled it.
        VScrap::GetPublicScrap().ClearAllData();
    }

    ::LayoutObject* Make(int inKind, const Rect& inBounds, const char* inName)
    {
        ::LayoutObject* o = fDoc->CreateNewObject(inKind, Point{inBounds.top, inBounds.left}, true, true);
        // CreateNewObject is given only the top-left corner. The bounds are set here, so the tests
        // do not depend on the size a new object starts with.
        o->SetBounds(inBounds);
        o->SetName(VString(inName));
        return o;
    }
    void Lock()
    {
        fEditor->SetLockRequest([](bool) { return false; });
        // A fatal assertion leaves only this helper, not the test that called it. If locking
        // failed, the test would go on with the failure already reported.
        ASSERT_TRUE(fEditor->Lock(false, false));
    }
    // Replaces the selection. The pointers must belong to the form as it stands: undo reads the
    // form back with new objects, so after an undo tests fetch them again through Named instead of
    // using fA to fC.
    void Select(const std::vector<::LayoutObject*>& inObjects)
    {
        fDoc->DeselectAll();
        for (::LayoutObject* o : inObjects)
            o->SelectObject();
    }
    // The packed form serves as a fingerprint: two equal results mean that nothing the form stores
    // has changed. The check inside is a non-fatal one because a fatal assertion cannot be used in
    // a function that returns a value.
    std::vector<uint8_t> Packed() const
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(fDoc->PackFormat(bytes), 0);
        return bytes;
    }
    // The page's objects by name, in chain order.
    std::string Order(int16_t inPage) const
    {
        // The end of the chain is the front of the drawing order. Bringing A and B to the front
        // therefore turns "A B C" into "C A B".
        std::string out;
        for (::LayoutObject* o = fDoc->GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
            out += (out.empty() ? "" : " ") + o->GetName().ToStdString();
        return out;
    }
    // Walks the page's own chain only. Once A and B are grouped the page counts 2, the group and
    // C.
    size_t Count(int16_t inPage) const
    {
        size_t n = 0;
        for (::LayoutObject* o = fDoc->GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
            ++n;
        return n;
    }
    ::LayoutObject* Named(const char* inName) const
    {
        // Searches the current page only and gives null when no object there has the name. The
        // pointer is good until the form is next read back, as undo and redo do.
        for (::LayoutObject* o = fDoc->GetFirstObject(fDoc->GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            if (o->GetName().ToStdString() == inName)
                return o;
        return nullptr;
    }
    // Uses the overload that takes a plain number, which is the page for "foGP" and is not looked
    // at by most tests. The save test calls the other overload, the one with the update flag.
    bool Run(const char* inCode, int inValue = 0) { return fEditor->Handle8ZCommand(CommandCode(inCode), inValue, 0); }
    size_t Beeps() const { return VSound::GetPlayed().size(); }

    // The order of these members matters: they are destroyed from last to first, so the editor
    // goes before the preferences and the document it was given as plain pointers.
    std::unique_ptr<VIFFLayoutContent> fDoc;
    VRefPtr<VFormEditorPref> fPrefs = AdoptRef(new VFormEditorPref());
    std::unique_ptr<LayoutEditor> fEditor;
    ::LayoutObject *fA = nullptr, *fB = nullptr, *fC = nullptr, *fD = nullptr, *fM = nullptr;
    Questions fQuestions;
};

// Every command of the editor's four tables, on an unlocked and a locked
// form with A and B selected: the answer, then what the command did.
TEST_F(BinaryEditorCommands, EveryCodeIsTakenOrRefusedAsItsTableAndTheLockSay)
{
    // These are taken while the form is unlocked and refused, with a false answer and no effect,
    // once it is locked.
    const char* refused[] = {"REVT", "SAVE", "foAP", "foDP", "foEO", "foFS", "foIP", "foMG", "foPL", "foRD", "foVL",
                             "oAlB", "oAlL", "oAlR", "oAlT", "oAli", "oCeH", "oCeV", "oClM", "oClT", "oCon", "oDiH",
                             "oDiV", "oDis", "oDMx", "oDMy", "oGrp", "oIVN", "oMet", "oMvB", "oMvF", "oUOL", "oUng"};
    // These are taken in both states. On a locked form a true answer does not mean that the form
    // changed: paste, undo, redo and duplicate answer with a beep there, and cut only copies.
    const char* taken[] = {"CLER", "COPY", "CUT ", "PAST", "SLAL", "DUPL", "UNDO", "REDO", "PGST", "fDIF", "fDLi",
                           "fDML", "fDMa", "fDP0", "fDPa", "fDRu", "foGP", "foFM", "oDOL", "oSFt", "oSRs", "oSNm"};
    for (const char* code : refused) {
        SCOPED_TRACE(code);
        SetUp();
        Select({fA, fB});
        EXPECT_TRUE(Run(code, 1)) << "unlocked";
        SetUp();
        Lock();
        Select({fA, fB});
        const std::vector<uint8_t> before = Packed();
        // The size is remembered because the unlocked run just before may have asked something,
        // and the list keeps growing from one code to the next.
        const size_t questions = fQuestions.fAsked.size();
        EXPECT_FALSE(Run(code, 1)) << "locked";
        EXPECT_EQ(Packed(), before);
        // The undo count, the questions and the tool are checked besides the bytes because a
        // command could leave a mark there without changing the stored form. Entering the
        // entry-order tool, for instance, would show in the current tool.
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 0u);
        EXPECT_EQ(fQuestions.fAsked.size(), questions);
        EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
    }
    for (const char* code : taken)
        for (bool locked : {false, true}) {
            SCOPED_TRACE(std::string(code) + (locked ? " locked" : " unlocked"));
            SetUp();
            if (locked)
                Lock();
            Select({fA, fB});
            EXPECT_TRUE(Run(code, 1));
        }
    // The form here is the locked one left by the last round above. One code names a command these
    // tables do not hold, the other none at all; both must be left for others to handle.
    for (const char* code : {"CLOS", "zzzz"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(Run(code));
    }
}

// Page setup shows the form's own settings and gives the form what the
// user accepts: its record, a changed form, and page lines at the new
// printable width. A cancelled dialog and a locked form keep the form.
TEST_F(BinaryEditorCommands, PageSetupGivesTheFormItsPaperAndPageLines)
{
    InstallLegacyPrintSettings();
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    // The distinct x of the page lines the paint draws across the view.
    auto pageLines = [&] {
        // The view is made 3000 wide so that more than one page line fits. US Legal in landscape
        // is 14 inches, 1008 points at 72 dpi, so lines at one and two printable widths fall at
        // 2016 or below.
        fEditor->SetViewRect(VRect{0, 0, 3000, 400});
        VRecordingGraphicContext gc;
        fEditor->DoPaint(&gc, VRect{0, 0, 3000, 400});
        std::vector<double> xs;
        for (const std::string& line : gc.GetLines()) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            // Keeps lines that are exactly vertical and run down at least 390 of the view's 400,
            // which shuts out the edges of objects, at most 40 high here. An x already found is
            // not added again, since a repeated one would give a distance of 0 below.
            if (std::sscanf(line.c_str(), "line %lf,%lf %lf,%lf", &x1, &y1, &x2, &y2) == 4 && x1 == x2 &&
                y2 - y1 >= 390 && std::find(xs.begin(), xs.end(), x1) == xs.end())
                xs.push_back(x1);
        }
        // Sorted because the check afterwards takes differences between neighbours, and the order
        // of painting need not run from left to right.
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    // Clears the queue before pushing, so exactly one answer is pending. A pending count of 0
    // afterwards then shows that the page setup dialog was opened and took it.
    auto accept = [&] {
        answers.Reset();
        answers.Push(VScriptedAnswer::Fields(EQuestionKind::kPageSetup,
                                             {{"paper", VString("US Legal")}, {"orientation", VString("landscape")}}));
    };
    {
        SCOPED_TRACE("cancelled");
        // With no answer queued the page setup dialog counts as cancelled, yet the command still
        // answers true.
        answers.Reset();
        const std::vector<uint8_t> before = Packed();
        EXPECT_TRUE(Run("PGST"));
        EXPECT_FALSE(fDoc->IsDirty());
        EXPECT_EQ(Packed(), before);
    }
    {
        SCOPED_TRACE("locked");
        Lock();
        accept();
        const std::vector<uint8_t> before = Packed();
        EXPECT_TRUE(Run("PGST"));
        EXPECT_EQ(answers.GetPendingCount(), 0u) << "the dialog was shown";
        EXPECT_FALSE(fDoc->IsDirty());
        EXPECT_EQ(Packed(), before);
    }
    // Builds a new form because the one above is locked and would refuse the settings.
    SetUp();
    // The paper display starts switched off and the command toggles it, so one run turns it on
    // before the lines are looked for.
    ASSERT_TRUE(Run("fDPa"));
    accept();
    EXPECT_TRUE(Run("PGST"));
    EXPECT_EQ(answers.GetPendingCount(), 0u);
    EXPECT_TRUE(fDoc->IsDirty());
    VRefPtr<VPrintSettings> settings = fDoc->RetainPrintSettings();
    ASSERT_TRUE(settings);
    ASSERT_NE(settings->GetPaper(), nullptr);
    EXPECT_EQ(settings->GetPaper()->GetName().ToStdString(), "US Legal");
    EXPECT_EQ(settings->GetPageOrientation(), EPrintOrientation::kLandscape);
    // The lines are drawn before anything asks for the printable page: the
    // paint computes it from the new settings.
    const std::vector<double> lines = pageLines();
    // The printable width is taken in points and cut to a whole number, the form in which the page
    // rectangle and the distances between the lines are compared with it.
    const int width = int(settings->GetAdjustedPageRect(72).width);
    const Rect page = fDoc->GetPrintRecordPageRect();
    EXPECT_EQ(page.right - page.left, width);
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i] - lines[i - 1], width) << "a page line every printable width";
    // The scripted answers are shared by all tests, so what is left is cleared for the next one.
    answers.Reset();
}

// Runs one command per row on a fresh form with A and B selected, then lets the row check the
// form. The commands must be taken even where the effect is checked only in part.
TEST_F(BinaryEditorCommands, EachCommandDoesWhatItsRowSays)
{
    struct Row {
        const char* fCode;
        int fValue;
        // The checks capture the fixture and not the objects, so they read fA and fB when they are
        // called. SetUp has replaced those pointers since the table was built, and a copied
        // pointer would be stale.
        std::function<void()> fCheck;
    };
    // The alignment rows follow from A spanning 10 to 50 and B 100 to 140. Left puts B at 10,
    // right puts A at 100. Centring takes the middle of the whole span, (10 + 140) / 2 = 75, and
    // A, 40 wide, comes to 55 to 95.
    const Row rows[] = {
        {"CLER", 0, [&] { EXPECT_EQ(Order(1), "C"); }},
        {"CUT ", 0,
         [&] {
             EXPECT_EQ(Order(1), "C");
             EXPECT_TRUE(fEditor->CanPaste(nullptr));
         }},
        {"COPY", 0,
         [&] {
             EXPECT_EQ(Count(1), 3u);
             EXPECT_TRUE(fEditor->CanPaste(nullptr));
         }},
        {"SLAL", 0, [&] { EXPECT_EQ(fDoc->GetSelection().size(), 3u); }},
        // The copies come g_stepGrid (8) down and right.
        {"DUPL", 0,
         [&] {
             ASSERT_EQ(Count(1), 5u);
             // After duplicating, the selection holds the copies and no longer the originals. The
             // first is the copy of A: {20,10,40,50} with 8 added to each side.
             EXPECT_EQ(ShowRect(fDoc->GetSelection().front()->GetBounds()), "{28,18,48,58}");
         }},
        {"oAlL", 0, [&] { EXPECT_EQ(ShowRect(fB->GetBounds()), "{20,10,40,50}"); }},
        {"oAlR", 0, [&] { EXPECT_EQ(ShowRect(fA->GetBounds()), "{20,100,40,140}"); }},
        {"oCeH", 0, [&] { EXPECT_EQ(ShowRect(fA->GetBounds()), "{20,55,40,95}"); }},
        {"oMvF", 0, [&] { EXPECT_EQ(Order(1), "C A B"); }},
        {"oUOL", 0, [&] { EXPECT_EQ(Order(1), "C A B"); }},
        {"oMvB", 0, [&] { EXPECT_EQ(Order(1), "A B C"); }},
        {"oGrp", 0,
         [&] {
             // A and B become one object that takes their place at the start of the chain, with C
             // after it. A fatal check in this lambda only leaves the lambda.
             ASSERT_EQ(Count(1), 2u);
             EXPECT_TRUE(fDoc->GetFirstObject(1)->IsGroup());
         }},
        {"oCon", 0, [&] { EXPECT_NE(fA->GetLinkGroup(), -1); }},
        {"oClM", 0, [&] { EXPECT_EQ(*VIFFMethodOf(fB), 0); }},
        {"oSNm", 0, [&] { EXPECT_EQ(fDoc->GetVarDrawingMode(), 2); }},
        // The display commands switch their option over.
        {"fDRu", 0, [&] { EXPECT_TRUE(fEditor->AreRulersShown()); }},
        {"fDLi", 0, [&] { EXPECT_FALSE(fEditor->AreLimitsShown()); }},
        {"fDPa", 0, [&] { EXPECT_TRUE(fEditor->IsPaperShown()); }},
        {"foGP", 2, [&] { EXPECT_EQ(fDoc->GetCurrentPage(), 2); }},
        // A page after the last one, made current.
        {"foAP", 0,
         [&] {
             EXPECT_EQ(fDoc->GetLastPage(), 4);
             EXPECT_EQ(fDoc->GetCurrentPage(), 4);
         }},
        {"foIP", 0,
         [&] {
             EXPECT_EQ(fDoc->GetLastPage(), 4);
             // The new page goes in at the current page 1, so the old page 1 with its three
             // objects becomes page 2 and the last page goes from 3 to 4.
             EXPECT_EQ(Count(2), 3u) << "the objects of page 1 moved to page 2";
         }},
        {"foDP", 0,
         [&] {
             EXPECT_EQ(fDoc->GetLastPage(), 2);
             // With page 1 gone, the pages after it move down by one and D, which stood on page 2,
             // is now found on page 1.
             EXPECT_EQ(Order(1), "D");
         }},
        {"foMG", 0, [&] { EXPECT_TRUE(LayoutEditor::g_magneticGrid); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fCode);
        SetUp();
        RecordedMenus menus;
        Select({fA, fB});
        ASSERT_TRUE(Run(row.fCode, row.fValue));
        row.fCheck();
    }
}

// The grid switch is static, while the preferences keep a value of their own. The test pins down
// when the preferences win over a toggle: only after they have been loaded anew.
TEST_F(BinaryEditorCommands, TheMagneticGridToggledFromTheMenuHoldsUntilThePreferencesChange)
{
    // The preferences say off; the Form menu turns it on.
    fPrefs->fMagneticGrid = false;
    fPrefs->Load(nullptr);   // no preferences: nothing read, nothing changed
    ASSERT_TRUE(Run("foMG", 0));
    ASSERT_TRUE(LayoutEditor::g_magneticGrid);
    {
        SCOPED_TRACE("another form opens with the same preferences");
        VIFFLayoutContent other;
        // The second editor is given the same preferences object, which still says off. Making it
        // must not write that value over the toggle; the step likewise stays at the 8 from SetUp.
        LayoutEditor second(&other, nullptr, 2, 1, fPrefs.Get());
        EXPECT_TRUE(LayoutEditor::g_magneticGrid);
        EXPECT_EQ(LayoutEditor::g_stepGrid, 8);
    }
    {
        SCOPED_TRACE("the preferences are loaded anew");
        VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
        prefs->SetValue(PrefsFormEditor::auto_alignment, false);
        prefs->SetValue(PrefsFormEditor::step_using_keyboard, 5);
        fPrefs->Load(prefs.Get());
        // Loading changes only the preferences object. This call carries the new values to the
        // static settings: the grid goes off and the step from 8 to 5.
        LayoutEditor::FollowPreferences(*fPrefs);
        EXPECT_FALSE(LayoutEditor::g_magneticGrid);
        EXPECT_EQ(LayoutEditor::g_stepGrid, 5);
        ASSERT_TRUE(Run("foMG", 0));
        LayoutEditor::FollowPreferences(*fPrefs);   // unchanged since: the toggle holds
        EXPECT_TRUE(LayoutEditor::g_magneticGrid);
    }
}

TEST_F(BinaryEditorCommands, ALockedFormCopiesOnCutAndBeepsOnPasteUndoRedoAndDuplicate)
{
    Lock();
    VScrap::GetPublicScrap().ClearAllData();
    Select({fA});
    const std::vector<uint8_t> before = Packed();
    uint8_t update = 1;
    // The cut is given by its menu id here, so this also covers the way from an id to a command.
    // On a locked form it does only its first half, the copy.
    ASSERT_TRUE(fEditor->HandleMenuCommandID(VString("layouteditorCut"), &update));
    EXPECT_FALSE(VScrap::GetPublicScrap().GetKinds().empty()) << "the selection is on the pasteboard";
    EXPECT_EQ(Packed(), before);
    // Duplicating would change a form that cannot be saved: it beeps too.
    for (const char* code : {"PAST", "UNDO", "REDO", "DUPL"}) {
        SCOPED_TRACE(code);
        const size_t beeps = Beeps();
        EXPECT_TRUE(Run(code));
        // Exactly one beep more per command. The count is taken anew for each code because the
        // sounds of the earlier ones stay in the list.
        EXPECT_EQ(Beeps(), beeps + 1);
        EXPECT_EQ(Packed(), before);
    }
    // An id naming no command is taken and does nothing.
    EXPECT_TRUE(fEditor->HandleMenuCommandID(VString("noSuchItem"), &update));
    EXPECT_EQ(Packed(), before);
}

// Each row runs the same command twice on one form: first declined, which must leave the bytes as
// they were, then accepted, which must have its effect. The text shown is compared with the
// localized string and not with fixed words.
TEST_F(BinaryEditorCommands, QuestionsComeFirstAndADeclinedOneChangesNothing)
{
    ApplicationStrings strings;
    struct Row {
        const char* fCode;
        const char* fAsked;   // the key or the list string the question shows
    };
    const Row rows[] = {
        {"foIP", "InsertNewPageInForm"},
        {"foDP", "DelFormPage"},
        {"REVT", "RevertFormSavedVersion"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fCode);
        SetUp();
        bool reverted = false;
        // Reverting is handed to this callback and does not happen inside the editor, so the row
        // for "REVT" is judged by the flag and the other two by the packed form.
        fEditor->SetRevertToSaved([&] { reverted = true; });
        const std::vector<uint8_t> before = Packed();
        // Assigning replaces the whole queue, so an answer left over from an earlier step cannot
        // reach this question.
        fQuestions.fAnswers = {QuestionAnswer{false, ""}};
        EXPECT_TRUE(Run(row.fCode)) << "a declined question still takes the command";
        ASSERT_FALSE(fQuestions.fAsked.empty());
        VString expected;
        ASSERT_TRUE(strings.Get()->LocalizeString(VString((std::string(":xliff:") + row.fAsked).c_str()), nullptr,
                                                  nullptr, expected));
        EXPECT_EQ(fQuestions.fAsked.back(), expected.ToStdString());
        EXPECT_EQ(Packed(), before);
        EXPECT_FALSE(reverted);
        fQuestions.fAnswers = {QuestionAnswer{true, ""}};
        EXPECT_TRUE(Run(row.fCode));
        if (std::string(row.fCode) == "REVT")
            EXPECT_TRUE(reverted);
        else
            EXPECT_NE(Packed(), before);
    }
    // Methods are removed unasked from the menu, asked for otherwise.
    SetUp();
    Select({fB});
    fQuestions.fAnswers = {QuestionAnswer{false, ""}};
    // The argument says whether to ask. With true the declined question keeps method 7 on B; with
    // false no question comes and the method becomes 0.
    fEditor->ClearScripts(true);
    EXPECT_EQ(*VIFFMethodOf(fB), 7);
    fEditor->ClearScripts(false);
    EXPECT_EQ(*VIFFMethodOf(fB), 0);
    EXPECT_TRUE(fDoc->IsDirty());
}

TEST_F(BinaryEditorCommands, SaveClearsTheUpdateFlagAndAFailedSaveSaysSo)
{
    uint8_t update = 1;
    int saves = 0;
    bool result = true;
    LayoutEditor::WindowHooks hooks;
    // The hook returns `result` by reference, so the same installed hook first succeeds and later
    // fails without being set again.
    hooks.fSave = [&] {
        ++saves;
        return result;
    };
    fEditor->SetWindowHooks(hooks);
    EXPECT_TRUE(fEditor->Handle8ZCommand(CommandCode("SAVE"), &update, 0, 0));
    // The flag must be 0 after a failed save too, which the second half checks with the flag set
    // back to 1.
    EXPECT_EQ(update, 0);
    EXPECT_EQ(saves, 1);
    // Success is silent. Only the failed save below adds a question, the one and only entry in the
    // list.
    EXPECT_TRUE(fQuestions.fAsked.empty());
    result = false;
    update = 1;
    EXPECT_TRUE(fEditor->Handle8ZCommand(CommandCode("SAVE"), &update, 0, 0)) << "the command is taken all the same";
    EXPECT_EQ(update, 0);
    ASSERT_EQ(fQuestions.fAsked.size(), 1u) << "the user is told";
}

TEST_F(BinaryEditorCommands, TheEntryOrderToolGoesAndComesBack)
{
    // X above B on the page: entering sorts the objects that take part in
    // the entry order by position, the button B and X; the rectangles A
    // and C take no part, C standing between them goes after both.
    ::LayoutObject* x = Make(14, Rect{0, 10, 10, 20}, "X");
    Select({fA});
    PinnedToolWindow window;
    fEditor->SetDialogDelegate(&window);
    // Takes the window away from the editor however the test ends, also when a fatal assertion
    // returns early. It is declared after the window and so runs before the window is destroyed;
    // the editor itself outlives both.
    struct Detach {
        LayoutEditor& fEditor;
        ~Detach() { fEditor.SetDialogDelegate(nullptr); }
    } detach{*fEditor};
    ASSERT_TRUE(Run("foEO"));
    // Entering the tool by its command also resets the window's pinned button, which stood at -1.
    EXPECT_EQ(window.fPinned, 0);
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_EntryOrder);
    EXPECT_TRUE(fDoc->GetSelection().empty());
    EXPECT_EQ(Order(1), "A X B C");
    // The command works as a toggle. Leaving the tool marks the order as set by hand and the form
    // as changed, and that mark is what stops the next entry from sorting again.
    ASSERT_TRUE(Run("foEO"));
    EXPECT_EQ(fEditor->GetCurrentTool(), LayoutEditor::kTool_Arrow);
    EXPECT_TRUE(fDoc->GetHeader().entryOrderByHand);
    EXPECT_TRUE(fDoc->IsDirty());
    // Set by hand, the order stays as it is the next time.
    x->SetBounds(Rect{300, 0, 310, 5});
    ASSERT_TRUE(Run("foEO"));
    EXPECT_EQ(Order(1), "A X B C");
}

// Chosen otherwise than by its command (a tool key, the tool bar), the
// entry-order tool sorts the order by zones all the same, unless the order
// was set by hand.
TEST_F(BinaryEditorCommands, EnteringTheEntryOrderToolByAnyRoadSortsTheOrder)
{
    ::LayoutObject* x = Make(14, Rect{0, 10, 10, 20}, "X");
    // X was made last and so stands at the end; the sort below has something to do.
    ASSERT_EQ(Order(1), "A B C X");
    fEditor->SetCurrentTool(LayoutEditor::kTool_EntryOrder);
    EXPECT_EQ(Order(1), "A X B C");
    EXPECT_TRUE(fDoc->GetSelection().empty());
    fEditor->SetCurrentTool(LayoutEditor::kTool_Arrow);
    // The mark is set directly here, so the test does not depend on how the tool was left. X is
    // then moved below B, and a sort would be seen in the order.
    fDoc->GetHeader().entryOrderByHand = true;
    x->SetBounds(Rect{300, 0, 310, 5});
    fEditor->SetCurrentTool(LayoutEditor::kTool_EntryOrder);
    EXPECT_EQ(Order(1), "A X B C");
}

// The number is a set of bits that states every option anew, unlike the display commands, which
// toggle. 63 has all six bits set and 0 has none, and the same number given twice has the same
// effect as once.
TEST_F(BinaryEditorCommands, TheDisplayPopUpSetsEachOptionToItsBit)
{
    fEditor->HandleViewMenu(63);
    EXPECT_TRUE(fEditor->AreLimitsShown() && fEditor->AreRulersShown() && fEditor->IsPaperShown() &&
                fEditor->IsInheritedFormShown() && fEditor->IsPage0Shown() && fEditor->AreMarkersShown());
    // The bit above the six options is added here and must not disturb them.
    fEditor->HandleViewMenu(63 | 64);
    EXPECT_TRUE(fEditor->AreLimitsShown() && fEditor->AreMarkersShown()) << "a second call changes nothing";
    // 2 | 16 is 18: rulers and page 0 come on or stay on, and the four options whose bits are
    // missing go off, although the call before had them all on.
    fEditor->HandleViewMenu(2 | 16);
    EXPECT_FALSE(fEditor->AreLimitsShown());
    EXPECT_TRUE(fEditor->AreRulersShown());
    EXPECT_FALSE(fEditor->IsPaperShown());
    EXPECT_FALSE(fEditor->IsInheritedFormShown());
    EXPECT_TRUE(fEditor->IsPage0Shown());
    EXPECT_FALSE(fEditor->AreMarkersShown());
    fEditor->HandleViewMenu(0);
    EXPECT_FALSE(fEditor->AreRulersShown() || fEditor->IsPage0Shown());
}

TEST_F(BinaryEditorCommands, AlignAndDistributeGiveThePositionsOfTheirRule)
{
    // One case: objects, the rule for each axis, and the rectangles expected in the order the
    // objects were given. Every case is then undone, which must bring back the original
    // rectangles.
    struct Row {
        const char* fWhat;
        std::vector<Rect> fObjects;
        // The horizontal rule: 0 leaves the axis alone, 1 is left edges, 2 centres, 3 right edges
        // and 4 equal gaps. fV uses the same numbers for tops, centres, bottoms and gaps.
        int16_t fH;
        // True spreads the objects between the two outermost ones instead of bringing them to one
        // position. It takes at least three objects; with two nothing moves, though a step is
        // still recorded.
        bool fHDist;
        int16_t fV;
        bool fVDist;
        // Names the object the others line up on. "O2" at {40,50,60,70} stays put, and the other
        // two take its top 40 and left 50 and keep their own sizes.
        const char* fReference;   // the name of the nth object given ("" none)
        std::vector<std::string> fAfter;
    };
    // By left edges, 10 and 200 leave a step of 190 / 2 = 95, so the middle goes to 105. Equal
    // gaps: 120 less four widths of 20 is 40 for three gaps, giving 20 + 13 = 33 and 53 + 13 = 66.
    // By centres 5 and 100 the middle is 52, so the one at 30 to 34, centre 32, moves by 20.
    // Centring 0 to 5 in the span 0 to 20 moves it from centre 2 to 10, to 8.
    const Row rows[] = {
        {"lefts 10, 50, 200 spread by their left edges",
         {{0, 10, 10, 30}, {0, 50, 10, 70}, {0, 200, 10, 220}},
         1,
         true,
         0,
         false,
         "",
         {"{0,10,10,30}", "{0,105,10,125}", "{0,200,10,220}"}},
        {"four 20 wide with equal gaps: 13, 13, then 14",
         {{0, 0, 10, 20}, {0, 30, 10, 50}, {0, 40, 10, 60}, {0, 100, 10, 120}},
         4,
         true,
         0,
         false,
         "",
         {"{0,0,10,20}", "{0,33,10,53}", "{0,66,10,86}", "{0,100,10,120}"}},
        {"spread by centres, listed out of order",
         {{0, 90, 10, 110}, {0, 0, 10, 10}, {0, 30, 10, 34}},
         2,
         true,
         0,
         false,
         "",
         {"{0,90,10,110}", "{0,0,10,10}", "{0,50,10,54}"}},
        {"centres rounded down: 0..5 has centre 2",
         {{0, 0, 10, 5}, {0, 10, 10, 20}},
         2,
         false,
         0,
         false,
         "",
         {"{0,8,10,13}", "{0,5,10,15}"}},
        {"right edges, bottoms",
         {{0, 0, 10, 5}, {30, 10, 50, 20}},
         3,
         false,
         3,
         false,
         "",
         {"{40,15,50,20}", "{30,10,50,20}"}},
        {"vertical centres of negative coordinates round down: -5..0 has centre -3",
         {{-5, 0, 0, 10}, {10, 0, 20, 10}},
         0,
         false,
         2,
         false,
         "",
         {"{5,0,10,10}", "{2,0,12,10}"}},
        {"tops spread with equal gaps",
         {{0, 0, 10, 10}, {11, 0, 21, 10}, {50, 0, 60, 10}},
         0,
         false,
         4,
         true,
         "",
         {"{0,0,10,10}", "{25,0,35,10}", "{50,0,60,10}"}},
        {"two objects do not spread",
         {{0, 10, 10, 30}, {0, 200, 10, 220}},
         1,
         true,
         0,
         false,
         "",
         {"{0,10,10,30}", "{0,200,10,220}"}},
        {"on a reference, whose rectangle the other axis shares",
         {{0, 0, 10, 10}, {40, 50, 60, 70}, {100, 100, 105, 105}},
         1,
         false,
         1,
         false,
         "O2",
         {"{40,50,50,60}", "{40,50,60,70}", "{40,50,45,55}"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWhat);
        VIFFLayoutContent doc;
        std::vector<::LayoutObject*> objects;
        for (const Rect& r : row.fObjects) {
            ::LayoutObject* o = doc.CreateNewObject(1, Point{r.top, r.left}, true, true);
            o->SetBounds(r);
            // The name is given before the object is added, so the first is "O1" and the reference
            // "O2" is the second rectangle of the row.
            o->SetName(VString(("O" + std::to_string(objects.size() + 1)).c_str()));
            objects.push_back(o);
        }
        // A .. FieldN in order.
        for (::LayoutObject* o : objects)
            o->SelectObject();
        // Drops the steps from making the objects, so the count of 1 below belongs to the
        // alignment alone.
        doc.GetUndo().Reset();
        LayoutEditor editor(&doc, nullptr, 1, 1, fPrefs.Get());
        const VString reference(row.fReference);
        // An empty name in the table becomes a null pointer, meaning no reference. The same name
        // serves both axes.
        const VString* ref = reference.IsEmpty() ? nullptr : &reference;
        editor.AlignObjects(row.fH, row.fHDist, ref, row.fV, row.fVDist, ref);
        std::vector<std::string> after;
        for (::LayoutObject* o : objects)
            after.push_back(ShowRect(o->GetBounds()));
        EXPECT_EQ(after, row.fAfter);
        EXPECT_EQ(doc.GetUndo().CountUndoSteps(), 1u) << "one step, whether or not anything moved";
        EXPECT_EQ(doc.GetUndo().GetUndoID(), 8);
        ASSERT_TRUE(doc.Undo());
        std::vector<std::string> undone;
        // The rectangles are read by walking the document again, because undo has put new objects
        // in place and the pointers in `objects` are no longer good.
        for (::LayoutObject* o = doc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            undone.push_back(ShowRect(o->GetBounds()));
        std::vector<std::string> original;
        for (const Rect& r : row.fObjects)
            original.push_back(ShowRect(r));
        EXPECT_EQ(undone, original);
    }
}

TEST_F(BinaryEditorCommands, OrderMovesKeepTheSelectedObjectsTogether)
{
    // A B C: B forward, back; A and C to the front keep their order.
    struct Row {
        std::vector<int> fSelected;   // 0 A, 1 B, 2 C
        const char* fCode;
        const char* fOrder;
        // False where the selection is already at the end it is sent to. The command is still
        // taken, but it must not leave an undo step behind.
        bool fMoved;
    };
    // "oMvF" and "oMvB" go all the way to the front or back, "oUOL" and "oDOL" go one place. From
    // the middle of three both give the same order. With A and C brought to the front the result
    // is "B A C": the two keep their order among themselves.
    const std::vector<Row> rows = {
        {{1}, "oMvF", "A C B", true},  {{1}, "oMvB", "B A C", true},    {{1}, "oUOL", "A C B", true},
        {{1}, "oDOL", "B A C", true},  {{0, 2}, "oMvF", "B A C", true}, {{0, 2}, "oMvB", "A C B", true},
        {{2}, "oMvF", "A B C", false}, {{0}, "oDOL", "A B C", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fCode) + " " + row.fOrder);
        SetUp();
        std::vector<::LayoutObject*> selected;
        for (int i : row.fSelected)
            selected.push_back(std::vector<::LayoutObject*>{fA, fB, fC}[size_t(i)]);
        Select(selected);
        ASSERT_TRUE(Run(row.fCode));
        EXPECT_EQ(Order(1), row.fOrder);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), row.fMoved ? 1u : 0u);
        if (row.fMoved) {
            EXPECT_EQ(fDoc->GetUndo().GetUndoID(), 35);
            ASSERT_TRUE(fDoc->Undo());
            EXPECT_EQ(Order(1), "A B C");
        }
    }
}

TEST_F(BinaryEditorCommands, PagesAreReachedByNumberStepOrQuestion)
{
    struct Row {
        int16_t fPage;
        const char* fAnswer;   // for -1
        int16_t fExpected;
    };
    // A number beyond the last page goes to the last, 9 to 3, and -5 goes to page 1. Only -1 asks,
    // and its answer is held to the last page too; "0" typed there does reach page 0.
    const Row rows[] = {{2, "", 2}, {9, "", 3}, {-5, "", 1}, {-1, "9", 3}, {-1, "0", 0}, {1, "", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.fPage) + " " + row.fAnswer);
        SetUp();
        if (row.fPage == -1)
            fQuestions.fAnswers = {QuestionAnswer{true, row.fAnswer}};
        fEditor->GotoPage(row.fPage, true);
        EXPECT_EQ(fDoc->GetCurrentPage(), row.fExpected);
    }
    // A cancelled question stays.
    SetUp();
    // The response is filled in although the dialog is declined, to show that a number typed
    // before cancelling is not used.
    fQuestions.fAnswers = {QuestionAnswer{false, "2"}};
    fEditor->GotoPage(-1, true);
    EXPECT_EQ(fDoc->GetCurrentPage(), 1);
    // A step past the last page asks for a new one; a locked form adds none.
    fEditor->ChangePage(1);
    EXPECT_EQ(fDoc->GetCurrentPage(), 2);
    // Five pages on from page 2 is past the last page 3, so the question comes. Declined, neither
    // the last page nor the current one changes.
    fQuestions.fAnswers = {QuestionAnswer{false, ""}};
    fEditor->ChangePage(5);
    EXPECT_EQ(fDoc->GetLastPage(), 3);
    EXPECT_EQ(fDoc->GetCurrentPage(), 2);
    // The queue is empty again, so the question is accepted by default. However far the step
    // reaches, one page is added and made current.
    fEditor->ChangePage(5);
    EXPECT_EQ(fDoc->GetLastPage(), 4);
    EXPECT_EQ(fDoc->GetCurrentPage(), 4);
    Lock();
    fEditor->ChangePage(1000);
    EXPECT_EQ(fDoc->GetLastPage(), 4);
}

TEST_F(BinaryEditorCommands, TheMenusFollowTheSelectionPageAndLock)
{
    RecordedMenus menus;
    struct Row {
        const char* fWhat;
        std::vector<int> fSelected;   // 0 A, 1 B, 2 C
        bool fLocked;
        int16_t fPage;
        // Only the codes that matter for the row are listed; others set by the same update are not
        // looked at.
        std::map<std::string, bool> fEnabled;
    };
    // The limits shown here: align and group need two objects, distribute needs three, and the
    // method commands need one with a method, which only B has. Moving forward is off when the
    // last object alone is selected, or when all are, since there is nothing to pass. Paste is off
    // because SetUp empties the pasteboard.
    const std::vector<Row> rows = {
        {"one object", {0}, false, 1, {{"COPY", true},  {"CUT ", true},  {"CLER", true},  {"DUPL", true},
                                       {"oAlL", false}, {"oAli", false}, {"oDiH", false}, {"oGrp", false},
                                       {"oMvB", false}, {"oDOL", false}, {"oMvF", true},  {"oUOL", true},
                                       {"oMet", false}, {"oClM", false}, {"oDMy", true},  {"SLAL", true},
                                       {"foIP", true},  {"foDP", true},  {"PAST", false}, {"UNDO", false}}},
        {"two objects",
         {0, 1},
         false,
         1,
         {{"oAlL", true},
          {"oCeV", true},
          {"oDiH", false},
          {"oDiV", false},
          {"oGrp", true},
          {"oMet", true},
          {"oClM", true},
          {"oIVN", true}}},
        {"three objects",
         {0, 1, 2},
         false,
         1,
         {{"oAlL", true}, {"oDiH", true}, {"oDiV", true}, {"oMvF", false}, {"oMvB", false}}},
        {"the last object", {2}, false, 1, {{"oMvF", false}, {"oUOL", false}, {"oMvB", true}, {"oDOL", true}}},
        {"locked",
         {0, 1, 2},
         true,
         1,
         {{"COPY", true},
          {"CUT ", false},
          {"PAST", false},
          {"DUPL", false},
          {"CLER", false},
          {"oGrp", false},
          {"oAlL", false},
          {"oDiH", false},
          {"foEO", false},
          {"foFS", false},
          {"foRD", false},
          {"foAP", false},
          {"foIP", false},
          {"foDP", false},
          {"PGST", true},
          {"PRNT", true}}},
        {"page 0", {}, false, 0, {{"foIP", false}, {"foDP", false}, {"foAP", true}, {"SLAL", true}, {"mFND", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWhat);
        SetUp();
        // Emptied for each row, because a value left from the row before would pass as one set by
        // this update.
        menus.fRecord = MenuRecord();
        if (row.fLocked)
            Lock();
        fDoc->SetCurrentPage(row.fPage);
        std::vector<::LayoutObject*> selected;
        for (int i : row.fSelected)
            selected.push_back(std::vector<::LayoutObject*>{fA, fB, fC}[size_t(i)]);
        Select(selected);
        fEditor->UpdateMenusAndTools();
        for (const auto& [code, on] : row.fEnabled) {
            SCOPED_TRACE(code);
            EXPECT_EQ(menus.Enabled(code.c_str()), on);
        }
    }
    // A form of one page cannot lose it.
    SetUp();
    // Page 1 is left as the only page besides page 0, so deleting must be disabled although the
    // form is unlocked.
    fDoc->SetLastPage(1);
    fEditor->UpdateMenusAndTools();
    EXPECT_FALSE(menus.Enabled("foDP"));
    // Check marks: the display, the grid, the tool and the drawing mode.
    ASSERT_TRUE(Run("fDRu"));
    ASSERT_TRUE(Run("foMG"));
    // One of three drawing modes, of which only the chosen one may carry the mark; the two others
    // are checked to be clear below.
    ASSERT_TRUE(Run("oSRs"));
    ASSERT_TRUE(Run("foEO"));
    fEditor->UpdateMenusAndTools();
    EXPECT_TRUE(menus.Checked("fDRu"));
    EXPECT_FALSE(menus.Checked("fDPa"));
    EXPECT_TRUE(menus.Checked("foMG"));
    EXPECT_TRUE(menus.Checked("foEO"));
    EXPECT_TRUE(menus.Checked("oSRs"));
    EXPECT_FALSE(menus.Checked("oSFt"));
    EXPECT_FALSE(menus.Checked("oSNm"));
    // The editor of a user form leaves the menus alone.
    SetUp();
    menus.fRecord = MenuRecord();
    // An editor outside design mode must set nothing at all. That is why the map itself is looked
    // at: Enabled would read false for an untouched code as well.
    fEditor->SetDesignModeEditor(false);
    fEditor->UpdateMenusAndTools();
    EXPECT_TRUE(menus.fRecord.fEnabled.empty());
}

TEST_F(BinaryEditorCommands, UndoAndRedoAreNamedAfterTheAction)
{
    ApplicationStrings strings;
    RecordedMenus menus;
    LayoutEditor::WindowHooks hooks;
    bool focus = true;
    // Captured by reference, so the test can take the focus away later by changing the variable.
    hooks.fHoldsFocus = [&] { return focus; };
    fEditor->SetWindowHooks(hooks);
    fEditor->UpdateMenusAndTools();
    VString undo, redo;
    // Strings 4 and 3 of list 804 are the bare undo and redo titles, shown while there is no
    // action to name.
    gs(undo, 804, 4);
    gs(redo, 804, 3);
    ASSERT_FALSE(undo.IsEmpty());
    EXPECT_EQ(menus.fRecord.fTitles[CommandCode("UNDO")], undo.ToStdString());
    EXPECT_EQ(menus.fRecord.fTitles[CommandCode("REDO")], redo.ToStdString());
    Select({fA, fB});
    ASSERT_TRUE(Run("oAlL"));
    fEditor->UpdateMenusAndTools();
    VString move;
    // An action's name stands in the same list at its undo id plus 4. The alignment's id is 8, so
    // string 12 is joined to the title after a space.
    gs(move, 804, 8 + 4);
    EXPECT_EQ(menus.fRecord.fTitles[CommandCode("UNDO")], undo.ToStdString() + " " + move.ToStdString());
    EXPECT_TRUE(menus.Enabled("UNDO"));
    EXPECT_FALSE(menus.Enabled("REDO"));
    ASSERT_TRUE(Run("UNDO"));
    fEditor->UpdateMenusAndTools();
    EXPECT_EQ(menus.fRecord.fTitles[CommandCode("REDO")], redo.ToStdString() + " " + move.ToStdString());
    // After the undo the name moves over to redo, and undo goes back to its bare title because no
    // step is left.
    EXPECT_EQ(menus.fRecord.fTitles[CommandCode("UNDO")], undo.ToStdString());
    // Undo reads the form back: its objects are new ones.
    EXPECT_EQ(ShowRect(Named("B")->GetBounds()), "{20,100,40,140}");
    ASSERT_TRUE(Run("REDO"));
    EXPECT_EQ(ShowRect(Named("B")->GetBounds()), "{20,10,40,50}");
    // A step named by its own text.
    fDoc->GetUndo().StartCmd(VString("Renumber"));
    fEditor->UpdateMenusAndTools();
    EXPECT_EQ(menus.fRecord.fTitles[CommandCode("UNDO")], undo.ToStdString() + " Renumber");
    // Without the keyboard focus the titles are left alone.
    focus = false;
    menus.fRecord.fTitles.clear();
    fEditor->UpdateMenusAndTools();
    EXPECT_TRUE(menus.fRecord.fTitles.empty());
}

TEST_F(BinaryEditorCommands, GroupingThatTheSelectionDoesNotAllowBeeps)
{
    // One object is too few to group or to link, and it is neither a group nor linked. Each of the
    // four calls beeps once, so the count reaches 4, and none leaves an undo step.
    Select({fA});
    EXPECT_EQ(fEditor->Group(), nullptr);
    EXPECT_EQ(Beeps(), 1u);
    fEditor->UnGroup();
    EXPECT_EQ(Beeps(), 2u);
    EXPECT_EQ(fEditor->Link(), 0);
    fEditor->UnLink();
    EXPECT_EQ(Beeps(), 4u);
    EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 0u);
    Select({fA, fB});
    ::GroupObject* group = fEditor->Group();
    ASSERT_NE(group, nullptr);
    // Called without a new selection: Group leaves the new group selected, and UnGroup works on
    // that. The objects come back to their old places in the chain.
    fEditor->UnGroup();
    EXPECT_EQ(Order(1), "A B C");
    Select({fA, fC});
    EXPECT_NE(fEditor->Link(), 0);
    EXPECT_EQ(fA->GetLinkGroup(), fC->GetLinkGroup());
    fEditor->UnLink();
    EXPECT_EQ(fA->GetLinkGroup(), -1);
    // Still 4: the calls that the selection allows make no sound.
    EXPECT_EQ(Beeps(), 4u);
}

// A contextual click at a form point, answered by the menu item with
// that command id (none: the menu is closed without a choice); the items
// the menu offered.
std::vector<std::string> ContextClick(LayoutEditor& ioEditor, Point inForm, const char* inChoice,
                                      const std::vector<VScriptedAnswer>& inThen = {})
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    // Answers that an earlier click did not use are dropped here, so they cannot answer a question
    // of this one.
    answers.Reset();
    // The answers have to be queued before the press, because the menu opens and is answered
    // inside DoMouseDown. Those in inThen are for what the chosen item opens next, such as the
    // list of actions or the colour panel.
    if (inChoice != nullptr)
        answers.Push(VScriptedAnswer::MenuCommand(VString(inChoice)));
    for (const VScriptedAnswer& answer : inThen)
        answers.Push(answer);
    // The point is changed in place; it is the function's own copy, so callers go on using form
    // coordinates.
    ioEditor.FormToScreen(&inForm);
    VMouseEvent press(kEventSub_MouseDown, VWindow(), 5000, VPoint{double(inForm.h), double(inForm.v)}, 0, true);
    press.SetButton(2);
    EXPECT_TRUE(ioEditor.DoMouseDown(press));
    ioEditor.DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), 5001, press.GetPosition(), 0, true));
    // Gives the items of the menu offered last. When the chosen item opens a second menu, these
    // are the items of that second one, which the tests of the automatic actions read.
    return testsupport::LastOfferedChoices(answers, true);
}

bool Offers(const std::vector<std::string>& inItems, const char* inTitle)
{
    return std::find(inItems.begin(), inItems.end(), std::string(inTitle)) != inItems.end();
}

TEST_F(BinaryEditorCommands, AContextMenuAnsweredByScriptActsOnTheChosenItem)
{
    {
        SCOPED_TRACE("the form's menu on the background");
        const bool rulers = fEditor->AreRulersShown();
        // No object of page 1 lies at this point, so the form's own menu opens and the selection
        // stays empty.
        const std::vector<std::string> items = ContextClick(*fEditor, Point{300, 300}, "layouteditorRulers");
        EXPECT_TRUE(Offers(items, "Magnetic Grid"));
        EXPECT_FALSE(Offers(items, "Move to Front"));
        EXPECT_EQ(fEditor->AreRulersShown(), !rulers);
        EXPECT_TRUE(fDoc->GetSelection().empty());
        (void)ContextClick(*fEditor, Point{300, 300}, "layouteditorGrid");
        EXPECT_TRUE(LayoutEditor::g_magneticGrid);
    }
    {
        SCOPED_TRACE("an object's menu: the object is selected, then moved to the front");
        // The point is vertical 30, horizontal 20, inside A, with nothing selected before. The
        // press itself selects A, and the item then acts on it.
        const std::vector<std::string> items = ContextClick(*fEditor, Point{30, 20}, "layouteditorMoveFront");
        EXPECT_TRUE(Offers(items, "Move to Front"));
        EXPECT_FALSE(Offers(items, "Magnetic Grid"));
        EXPECT_FALSE(Offers(items, "Distribute Horizontally")) << "one object";
        EXPECT_EQ(Order(1), "B C A");
        EXPECT_EQ(fDoc->GetSelection().size(), 1u);
    }
    {
        SCOPED_TRACE("a border for the selection, one step");
        Select({fA, fB});
        // The blocks of this test share one form, and the move to the front has already left a
        // step, so the count is taken relative to this value.
        const size_t steps = fDoc->GetUndo().CountUndoSteps();
        // The press falls on B, which is already selected together with A. The selection must stay
        // whole, and so both get the border, in one step.
        const std::vector<std::string> items = ContextClick(*fEditor, Point{30, 110}, "layouteditorBorderDouble");
        EXPECT_TRUE(Offers(items, "Distribute Horizontally")) << "several objects";
        EXPECT_EQ(fA->GetAppearance(), 5);
        EXPECT_EQ(fB->GetAppearance(), 5);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), steps + 1);
        EXPECT_EQ(fDoc->GetUndo().GetUndoID(), 24);
    }
    {
        SCOPED_TRACE("an alignment item reaches the command");
        // The border step changed the objects but not their places, so B again goes from left 100
        // to A's left 10.
        Select({fA, fB});
        (void)ContextClick(*fEditor, Point{30, 20}, "layouteditorLeft");
        EXPECT_EQ(ShowRect(Named("B")->GetBounds()), "{20,10,40,50}");
    }
    {
        SCOPED_TRACE("closed without a choice: nothing");
        const std::vector<uint8_t> before = Packed();
        (void)ContextClick(*fEditor, Point{30, 20}, nullptr);
        EXPECT_EQ(Packed(), before);
    }
    {
        SCOPED_TRACE("a locked form: the order stays, paste is disabled");
        SetUp();
        Lock();
        Select({fA});
        fDoc->DeselectAll();
        const std::vector<uint8_t> before = Packed();
        (void)ContextClick(*fEditor, Point{30, 20}, "layouteditorMoveFront");
        EXPECT_EQ(Packed(), before);
        EXPECT_EQ(Order(1), "A B C");
    }
    {
        SCOPED_TRACE("a plain click shows no menu");
        SetUp();
        VScriptedAnswers::Get().Reset();
        // Built without the last argument that ContextClick passes, and with no button set. The
        // handler must refuse it, and no question may reach the scripted answers.
        VMouseEvent press(kEventSub_MouseDown, VWindow(), 9000, VPoint{300, 300}, 0);
        EXPECT_FALSE(fEditor->HandleRightClick(press, false));
        EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u);
    }
}

// Stands for the form's window, which takes the colour panel's choices.
class PanelToEditor : public IColorPanelDelegate {
public:
    explicit PanelToEditor(LayoutEditor& inEditor) : fEditor(inEditor) { VColorPanel::Get()->SetDelegate(this); }
    ~PanelToEditor() override
    {
        VColorPanel::Get()->SetDelegate(nullptr);
        VColorPanel::Get()->Hide();
    }
    PanelToEditor(const PanelToEditor&) = delete;
    PanelToEditor& operator=(const PanelToEditor&) = delete;
    void ICPD_ChangeColor(const VColor& inColor) override { (void)fEditor.DoICPD_ChangeColor(inColor); }

private:
    LayoutEditor& fEditor;
};

TEST_F(BinaryEditorCommands, TheObjectMenuSetsAutomaticActionsAndOpensTheColourPanel)
{
    ApplicationStrings strings;
    auto& button = dynamic_cast<VarObject&>(*fB);
    ASSERT_EQ(button.GetObjectKind(), 14) << "B is a button";
    // Starts from -1, so a call that fills in nothing can be told from the stored 0 for no action.
    // The tests below meet 1 for cancel and 8 for next page.
    auto storedCode = [](const ::LayoutObject* inObject) {
        VString name;
        int32_t code = -1;
        dynamic_cast<const VarObject&>(*inObject).GetStoredAction(name, code);
        return code;
    };
    const Point onB{25, 110};
    {
        SCOPED_TRACE("a button's action: no page actions offered, one undo step, kept in the stored form");
        Select({fB});
        // Two answers are needed: the first opens the list of actions, the second picks from it.
        // The offered items are those of the list.
        const std::vector<std::string> items = ContextClick(
            *fEditor, onB, "layouteditorAction", {VScriptedAnswer::MenuCommand(VString("layouteditorActionCancel"))});
        EXPECT_TRUE(Offers(items, "Cancel"));
        EXPECT_TRUE(Offers(items, "No Action"));
        EXPECT_FALSE(Offers(items, "Next Page")) << "a button goes to no page";
        EXPECT_TRUE(Offers(items, "Design Mode")) << "a form of no database counts as an old one";
        EXPECT_EQ(storedCode(fB), 1);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 1u);
        EXPECT_TRUE(fDoc->IsDirty());
        VString undo;
        gs(undo, 804, 4);
        EXPECT_EQ(fEditor->GetUndoTitle(false).ToStdString(), undo.ToStdString() + " Automatic Action");
        VIFFLayoutContent stored;
        const std::vector<uint8_t> bytes = Packed();
        // Reads the packed bytes into a second document, so the action is shown to be in the
        // stored form and not just in the object in memory.
        ASSERT_EQ(stored.ReadLayout(bytes.data(), bytes.size()), 0);
        const ::LayoutObject* read = nullptr;
        for (::LayoutObject* o = stored.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            if (o->GetName().ToStdString() == "B")
                read = o;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(storedCode(read), 1);
        // The action chosen again changes nothing; "No Action" takes it off.
        (void)ContextClick(*fEditor, onB, "layouteditorAction",
                           {VScriptedAnswer::MenuCommand(VString("layouteditorActionCancel"))});
        // Still 1: choosing the action that is already set must not add a step.
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 1u);
        (void)ContextClick(*fEditor, onB, "layouteditorAction",
                           {VScriptedAnswer::MenuCommand(VString("layouteditorActionNo"))});
        EXPECT_EQ(storedCode(Named("B")), 0);
        ASSERT_TRUE(fDoc->Undo());
        EXPECT_EQ(storedCode(Named("B")), 1);
    }
    {
        SCOPED_TRACE("a drop-down list can go to a page");
        SetUp();
        auto& list = dynamic_cast<VarObject&>(*fB);
        // The button's sub type is changed directly to make it a drop-down list, which is offered
        // the page actions a plain button is not.
        list.fSubType = 5;
        Select({fB});
        const std::vector<std::string> items = ContextClick(
            *fEditor, onB, "layouteditorAction", {VScriptedAnswer::MenuCommand(VString("layouteditorActionNextPage"))});
        EXPECT_TRUE(Offers(items, "Next Page"));
        EXPECT_EQ(storedCode(fB), 8);
    }
    {
        SCOPED_TRACE("an object without actions and a locked form change nothing");
        SetUp();
        Select({fA});
        // Taken anew for the locked half below, because selecting and locking come in between and
        // the comparison should cover the click alone.
        std::vector<uint8_t> before = Packed();
        (void)ContextClick(*fEditor, Point{25, 20}, "layouteditorAction",
                           {VScriptedAnswer::MenuCommand(VString("layouteditorActionCancel"))});
        EXPECT_EQ(Packed(), before);
        Lock();
        Select({fB});
        before = Packed();
        (void)ContextClick(*fEditor, onB, "layouteditorAction",
                           {VScriptedAnswer::MenuCommand(VString("layouteditorActionCancel"))});
        EXPECT_EQ(Packed(), before);
    }
    {
        SCOPED_TRACE("the colour panel takes the chosen colour to its property, one step each");
        SetUp();
        // The application's property list names the steps.
        struct Description {
            Description() : fKept(PropList_GetState().fDescription)
            {
                std::ifstream in(std::filesystem::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json");
                std::stringstream text;
                text << in.rdbuf();
                const std::string bytes = text.str();
                VJSONValue value;
                EXPECT_EQ(VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value), VE_OK);
                PropList_GetState().fDescription = value;
            }
            ~Description() { PropList_GetState().fDescription = fKept; }
            VJSONValue fKept;
        } description;
        fA->SetAppearance(1);   // framed: the rectangle has a line colour
        PanelToEditor window(*fEditor);
        // Looks A up by name at each call, so the value is read from the object that is in the
        // form at that moment.
        auto value = [&](::LayoutObject::ObjectProperty inID) {
            VJSONLayoutCommand command(inID);
            EXPECT_TRUE(VIFFLayoutContent::ObjectGetProperty(*Named("A"), inID, &command));
            return command.GetLong();
        };
        const int32_t line = value(224);
        Select({fA});
        const VColor red(0xFF, 0x00, 0x00), blue(0x00, 0x00, 0xFF);
        (void)ContextClick(*fEditor, Point{25, 20}, "layouteditorColorChooserBack", {VScriptedAnswer::Color(red)});
        EXPECT_TRUE(VColorPanel::Get()->IsVisible());
        EXPECT_EQ(value(222), V8ZColor(red, 0).ToOldBoxLongColor());
        // The background command must change the fill, 222, and leave the line colour, 224, as it
        // was read before the click.
        EXPECT_EQ(value(224), line);
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 1u);
        // The step is named after the property's row.
        VString undo;
        gs(undo, 804, 4);
        const VString fill = LayoutPropertyList().GetPropertyName(222);
        ASSERT_FALSE(fill.IsEmpty());
        EXPECT_EQ(fEditor->GetUndoTitle(false).ToStdString(), undo.ToStdString() + " " + fill.ToStdString());
        // A rectangle's foreground is its line.
        Select({Named("A")});
        (void)ContextClick(*fEditor, Point{25, 20}, "layouteditorColorChooserFore", {VScriptedAnswer::Color(blue)});
        EXPECT_EQ(value(224), V8ZColor(blue, 0).ToOldBoxLongColor());
        EXPECT_EQ(value(222), V8ZColor(red, 0).ToOldBoxLongColor());
        EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 2u);
        // The line colour has no row of its own: its property's string.
        VString stroke;
        // The property list gives no name for 224, so the step's title falls back to the string
        // whose key is "PL_prop" followed by the number.
        ASSERT_TRUE(PropList_LocalizeKey(VString("PL_prop224"), stroke));
        EXPECT_EQ(fEditor->GetUndoTitle(false).ToStdString(), undo.ToStdString() + " " + stroke.ToStdString());
    }
}

TEST_F(BinaryEditorCommands, AListBoxTakesAColumnFromItsMenuAsOneStep)
{
    fDoc->SetCurrentPage(1);
    auto* grid = dynamic_cast<VLayoutGrid*>(Make(37, Rect{200, 20, 300, 320}, "L"));
    ASSERT_NE(grid, nullptr);
    const uint32_t columns = grid->GetColumnCount();
    // Making the list box may leave a step, so the history is emptied and the added column has to
    // be the only one in it.
    fDoc->GetUndo().Reset();
    Select({grid});
    (void)ContextClick(*fEditor, Point{250, 100}, "layouteditorAddColumn");
    // Fetched again by name, and once more after the undo: the grid pointer from before the click
    // need not be the object now in the form.
    auto* after = dynamic_cast<VLayoutGrid*>(Named("L"));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetColumnCount(), columns + 1);
    EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 1u);
    ASSERT_TRUE(fDoc->Undo());
    EXPECT_EQ(dynamic_cast<VLayoutGrid*>(Named("L"))->GetColumnCount(), columns);
    // Not a list box, or a locked form: nothing (undo read the form back:
    // its objects are new ones).
    Select({Named("A")});
    const std::vector<uint8_t> before = Packed();
    (void)ContextClick(*fEditor, Point{25, 20}, "layouteditorAddColumn");
    EXPECT_EQ(Packed(), before);
    Lock();
    Select({Named("L")});
    (void)ContextClick(*fEditor, Point{250, 100}, "layouteditorAddColumn");
    EXPECT_EQ(dynamic_cast<VLayoutGrid*>(Named("L"))->GetColumnCount(), columns);
}

TEST_F(BinaryEditorCommands, StandardActionsRunAsTheirCommandsAndFollowTheSelection)
{
    struct Row {
        const char* fWhat;
        std::vector<int> fSelected;
        bool fLocked;
        std::map<std::string, bool> fEnabled;
    };
    const std::vector<Row> rows = {
        {"nothing selected",
         {},
         false,
         {{"copy", false},
          {"cut", false},
          {"clear", false},
          {"duplicate", false},
          {"selectAll", true},
          {"undo", false},
          {"paste", false}}},
        {"two selected",
         {0, 1},
         false,
         {{"copy", true}, {"cut", true}, {"clear", true}, {"duplicate", true}, {"selectAll", true}}},
        {"locked",
         {0, 1},
         true,
         {{"copy", true}, {"cut", false}, {"clear", false}, {"duplicate", false}, {"paste", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWhat);
        SetUp();
        if (row.fLocked)
            Lock();
        std::vector<::LayoutObject*> selected;
        for (int i : row.fSelected)
            selected.push_back(std::vector<::LayoutObject*>{fA, fB, fC}[size_t(i)]);
        Select(selected);
        V8ZActionUIStateCollection states;
        // The editor fills in the state of the names it finds in the collection, so each name has
        // to be inserted before the call.
        for (const auto& [name, on] : row.fEnabled)
            (void)states.Insert(VString(name.c_str()));
        fEditor->IAH_GetActionsStatus(states);
        for (const auto& [name, on] : row.fEnabled) {
            SCOPED_TRACE(name);
            EXPECT_EQ(states.GetActionState(VString(name.c_str())).IsEnabled(), on);
        }
    }
    // A page without objects has nothing to select.
    SetUp();
    // The page SetUp leaves empty: select all is enabled by the presence of objects, not by the
    // selection.
    fDoc->SetCurrentPage(3);
    V8ZActionUIStateCollection empty;
    (void)empty.Insert(VString("selectAll"));
    fEditor->IAH_GetActionsStatus(empty);
    EXPECT_FALSE(empty.GetActionState(VString("selectAll")).IsEnabled());
    // The actions do what the commands do.
    SetUp();
    EXPECT_TRUE(fEditor->IAH_InvokeAction(VString("selectAll")));
    // Selecting gives three objects, duplicating makes six, undo brings back three and redo six
    // again. An action the editor does not know, such as print, is answered with false.
    EXPECT_EQ(fDoc->GetSelection().size(), 3u);
    EXPECT_TRUE(fEditor->IAH_InvokeAction(VString("duplicate")));
    EXPECT_EQ(Count(1), 6u);
    EXPECT_TRUE(fEditor->IAH_InvokeAction(VString("undo")));
    EXPECT_EQ(Count(1), 3u);
    EXPECT_TRUE(fEditor->IAH_InvokeAction(VString("redo")));
    EXPECT_EQ(Count(1), 6u);
    EXPECT_FALSE(fEditor->IAH_InvokeAction(VString("print")));
    EXPECT_FALSE(fEditor->IAH_InvokeAction(VString("Undo"))) << "names are compared as they are";
}

TEST_F(BinaryEditorCommands, ATemplateMadeFromTheMenuIsWrittenOutAndReadAtTheNextStart)
{
    // The templates are shared by all documents of the program. They are cleared here and at the
    // end so that new objects in other tests do not take over their look.
    VIFFObjectTemplates::Clear();
    auto prefs = AdoptRef(new VPreferences());
    int flushes = 0;
    LayoutEditor::SetTemplateStore(prefs.Get(), [&] {
        ++flushes;
        return true;
    });
    // Neither the preferences nor the application's resources give a template at this point.
    EXPECT_FALSE(LayoutEditor::InitObjectTemplate()) << "nothing stored yet";
    fA->SetAppearance(3);
    (void)ContextClick(*fEditor, Point{30, 20}, "layouteditorAsTemplate");
    // The flush callback ran once during the menu command itself, so the template does not wait
    // for the program to end.
    EXPECT_EQ(flushes, 1) << "written out at once";
    VString stored;
    ASSERT_TRUE(prefs->GetValue(IUPrefs::LayoutEditor::objects_template, stored));
    EXPECT_FALSE(stored.IsEmpty());
    // The next start reads it back: a new rectangle takes its appearance.
    VIFFObjectTemplates::Clear();
    // The store is set again after the templates are cleared, which stands for a new start: only
    // what the preferences hold can bring the template back.
    LayoutEditor::SetTemplateStore(prefs.Get(), [&] { return true; });
    EXPECT_TRUE(LayoutEditor::InitObjectTemplate());
    ::LayoutObject* made = fDoc->CreateNewObject(1, Point{200, 200}, true, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAppearance(), 3);
    // The application's resources hold a built-in template (ours: a
    // sunken rectangle).
    std::vector<uint8_t> builtIn;
    {
        // Cleared before the model is made, so that it does not begin with appearance 3 from the
        // template above. Write then gives the bytes the resource file will hold.
        VIFFObjectTemplates::Clear();
        ::LayoutObject* model = fDoc->CreateNewObject(1, Point{300, 300}, true, true);
        model->SetAppearance(4);
        ASSERT_TRUE(VIFFObjectTemplates::UseAsTemplate(*model));
        ASSERT_EQ(VIFFObjectTemplates::Write(builtIn), 0);
        VIFFObjectTemplates::Clear();
    }
    // The process id in the name keeps test runs going on at the same time from writing to one
    // file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("templates-" + std::to_string(::getpid()) + ".rsrc")).string();
    restest::WriteFile(file, restest::BuildClassic({{CommandCode("FOpt"), 1001, builtIn, ""}}));
    int16_t ref = -1;
    ASSERT_EQ(OpenVFileResourceFork(VFile(VFilePath(VString(file.c_str()))), 1, &ref), VE_OK);
    VResourceChain chain;
    chain.AddRef(ref, true);
    // The callback holds the local chain by reference, so it has to be taken away again before the
    // chain goes out of scope, as is done further down.
    LayoutEditor::SetTemplateResources([&chain]() -> const VResourceChain* { return &chain; });
    // Stored text that is not Base64 gives no template, the built-in one
    // is not asked for.
    VIFFObjectTemplates::Clear();
    prefs->SetValue(IUPrefs::LayoutEditor::objects_template, VString("not*base64!"));
    LayoutEditor::SetTemplateStore(prefs.Get(), {});
    std::vector<uint8_t> bytes;
    // -2 although a built-in template is available: text that is stored but cannot be decoded is
    // not treated like text that is missing. An empty string, tried next, does lead to the
    // built-in one.
    EXPECT_EQ(LayoutEditor::GetObjectsTemplate(bytes), -2);
    EXPECT_FALSE(LayoutEditor::InitObjectTemplate());
    EXPECT_TRUE(VIFFObjectTemplates::IsEmpty());
    // Nothing stored: the built-in template (no component of the dialogs
    // gives one here).
    prefs->SetValue(IUPrefs::LayoutEditor::objects_template, VString());
    LayoutEditor::SetTemplateStore(prefs.Get(), {});
    EXPECT_EQ(LayoutEditor::GetObjectsTemplate(bytes), 0);
    EXPECT_EQ(bytes, builtIn);
    EXPECT_TRUE(LayoutEditor::InitObjectTemplate());
    ::LayoutObject* fromBuiltIn = fDoc->CreateNewObject(1, Point{250, 250}, true, true);
    ASSERT_NE(fromBuiltIn, nullptr);
    EXPECT_EQ(fromBuiltIn->GetAppearance(), 4);
    // Without it: no template at all.
    LayoutEditor::SetTemplateResources({});
    VIFFObjectTemplates::Clear();
    LayoutEditor::SetTemplateStore(prefs.Get(), {});
    EXPECT_EQ(LayoutEditor::GetObjectsTemplate(bytes), -2);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(LayoutEditor::InitObjectTemplate());
    // The file is closed before it is removed, since an open file cannot be deleted on every
    // platform. The error code form of remove keeps a failed clean-up from throwing.
    chain.CloseResFile(ref);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    // Without preferences nothing is stored.
    LayoutEditor::SetTemplateStore(nullptr, {});
    EXPECT_EQ(LayoutEditor::SetObjectsTemplate(), -1);
    VIFFObjectTemplates::Clear();
}

TEST_F(BinaryEditorCommands, LayersTakeTheSelectionAndGiveItBack)
{
    fA->SetLayer(2);
    fC->SetLayer(2);
    fEditor->SelectAllInLayer(2);
    // B, on another layer, is left out, and the two come in the order of the chain.
    EXPECT_EQ(fDoc->GetSelection(), (std::vector<::LayoutObject*>{fA, fC}));
    fEditor->DeselectObjectsInLayer(2);
    EXPECT_TRUE(fDoc->GetSelection().empty());
    Select({fB});
    fEditor->SendSelectionToLayer(4);
    EXPECT_EQ(fB->GetLayer(), 4);
    EXPECT_TRUE(fDoc->IsDirty());
    EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 0u) << "layers take no undo step";
    // A layer that cannot be selected gives nothing; numbers out of range
    // change nothing.
    fDoc->DeselectAll();
    fDoc->GetHeader().layerSelectable[2] = 0;
    fEditor->SelectAllInLayer(2);
    EXPECT_TRUE(fDoc->GetSelection().empty());
    Select({fB});
    // 4 was accepted above, while 10 and -1 lie outside the layers and must be ignored without
    // moving B. The active layer behaves alike: 7 is taken and 12 is not.
    fEditor->SendSelectionToLayer(10);
    fEditor->SendSelectionToLayer(-1);
    EXPECT_EQ(fB->GetLayer(), 4);
    fEditor->SetActiveLayer(7);
    EXPECT_EQ(fDoc->GetHeader().activeLayer, 7);
    fEditor->SetActiveLayer(12);
    EXPECT_EQ(fDoc->GetHeader().activeLayer, 7);
}

TEST_F(BinaryEditorCommands, AutoSizeKeepsTheCornerAsOneStep)
{
    // A text drawn from its bottom right to its top left: its normalised
    // rectangle keeps its top-left corner and takes the text's best size.
    ::LayoutObject* text = Make(7, Rect{20, 300, 24, 304}, "T");
    static_cast<TextObject*>(text)->_SetText(VString("A longer caption"));
    // The corners are swapped, with bottom 20 above top 24 and right 300 before left 304. Resizing
    // must first put them in order, giving the corner {20, 300}, and then add the best height and
    // width to it.
    text->SetBounds(Rect{24, 304, 20, 300});
    fDoc->GetUndo().Reset();
    int16_t width = 0, height = 0;
    ASSERT_TRUE(VIFFLayoutContent::BestSizeOf(*text, width, height));
    // The text was made 4 wide. If that were its best width, the resize would have nothing to do
    // and the test would show nothing.
    ASSERT_NE(width, 4);
    fEditor->AutoResizeObject(text);
    EXPECT_EQ(ShowRect(text->GetBounds()), ShowRect(Rect{20, 300, int16_t(20 + height), int16_t(300 + width)}));
    EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 1u);
    EXPECT_EQ(fDoc->GetUndo().GetUndoID(), 7);
    fEditor->AutoResizeObject(Named("T"));
    EXPECT_EQ(fDoc->GetUndo().CountUndoSteps(), 1u) << "already at its best size";
    // A locked form keeps its sizes.
    SetUp();
    Lock();
    ::LayoutObject* locked = Make(7, Rect{20, 300, 24, 304}, "T");
    static_cast<TextObject*>(locked)->_SetText(VString("A longer caption"));
    fEditor->AutoResizeObject(locked);
    EXPECT_EQ(ShowRect(locked->GetBounds()), "{20,300,24,304}");
}

TEST_F(BinaryEditorCommands, TheGoToPageMenuAndThePagesPopUpListEveryPage)
{
    // The application's menu bar with a go-to-page submenu.
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
    VRefPtr<VMenu> form = AdoptRef(new VMenu(VString("Form")));
    VRefPtr<VMenu> pages = AdoptRef(new VMenu(VString("Go to Page")));
    // An entry left from an earlier fill; the list expected below shows that the update replaces
    // the contents and does not add to them.
    pages->Append(VMenuItem(VString("stale")));
    VMenuItem& goTo = form->Append(VMenuItem(VString("Go to Page")));
    goTo.SetCommandID(VString("GotoPage"));
    // The update finds the submenu by the command id of this item, and the pages are then read
    // through the `pages` pointer kept here.
    goTo.SetSubMenu(pages.Get());
    bar->Append(form.Get());
    // The installed bar is shared by the whole program, so the former one is kept and put back
    // once the items have been read.
    VRefPtr<VMenuBar> before = AdoptRef(VMenuBar::GetInstalled());
    VMenuBar::Install(bar.Get());
    fDoc->SetCurrentPage(2);
    fEditor->UpdateMenusAndTools();
    std::vector<std::string> items;
    for (size_t i = 0; i < pages->GetCount(); ++i) {
        VMenuItem* item = pages->GetItem(i);
        items.push_back(item->GetCommandID().ToStdString() + "/" + item->GetTitle().ToStdString() +
                        (item->IsChecked() ? "*" : ""));
    }
    // Four entries for a last page of 3, because page 0 is listed too. The star marks the checked
    // item, the current page 2.
    EXPECT_EQ(items, (std::vector<std::string>{"GotoPage0/0", "GotoPage1/1", "GotoPage2/2*", "GotoPage3/3"}));
    VMenuBar::Install(before.Get());

    // The pop-up: the page chosen, or the current one when closed.
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    answers.Push(VScriptedAnswer::MenuCommand(VString("page3")));
    EXPECT_EQ(fEditor->ContextualMenuSelectPage(VPoint{40, 40}), 3);
    VScriptedQuestion question;
    ASSERT_TRUE(answers.GetLastQuestion(question));
    EXPECT_EQ(question.fChoices.size(), 4u);
    answers.Reset();
    // Nothing is queued, so the pop-up closes without a choice and the current page comes back. It
    // is still 2, since the pop-up returned 3 before without going there.
    EXPECT_EQ(fEditor->ContextualMenuSelectPage(VPoint{40, 40}), 2);
    answers.Reset();
}

}   // namespace
