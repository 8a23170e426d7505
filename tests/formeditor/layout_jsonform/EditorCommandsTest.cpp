// The project form editor's menu commands on an editable and on a locked
// form (one read-only document of the same form): which codes are taken,
// which are refused on a locked form ("SAVE" runs there too), what the rows
// that differ do, the context-menu ids, the state of the application's
// menu commands, and the arrangement the commands run (align with named
// groups as blocks, duplicate, border style).
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutClipboard.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "opening/dialogs/V8ZDialog.h"
#include "values/calling/VDialogPresenter.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/forms/printing/PdfTools.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/ScriptedChoices.h"

using namespace ovak;
using editortests::EditorForm;

namespace {

// A value that is not a string gives "not a word", so a comparison such as the one with "double"
// fails with a readable message instead of following a null pointer.
std::string WordOf(const VJSONValue& inValue)
{
    return inValue.GetStringPtr() != nullptr ? inValue.GetStringPtr()->ToStdString() : std::string("not a word");
}

// Packs the first four characters into one number, first character in the highest byte: "SAVE" is
// 0x53, 0x41, 0x56, 0x45 and gives 0x53415645. Four characters are read without a length check,
// which is why the cut command is written "CUT " with its trailing space. The step through uint8_t
// keeps a character above 0x7F from spreading its sign bit over the higher bytes.
uint32_t CodeOf(const char* inText)
{
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}

// The fixture form read again as a read-only document.
void LockForm(EditorForm& ioForm)
{
    // The assertions here return from this helper alone; the calling test goes on and reports its
    // own failures. The document is filled again in place, so callers ask the form for its objects
    // by name after this call instead of keeping pointers from before it.
    VJSONValue root;
    const char* text = editortests::kGroupedForm;
    ASSERT_EQ(VJSONImporter::ParseUTF8(text, std::char_traits<char>::length(text), root), VE_OK);
    ASSERT_TRUE(ioForm.fDocument._ReadJSONLayout(root.GetObject()));
    ASSERT_TRUE(ioForm.fEditor->IsLocked());
}

// What the editor set on the application's menu commands.
struct MenuRecord {
    // A command the editor never touched has no entry here. Tests that must tell "switched off"
    // from "never set" therefore use at(), which throws on a missing key, or count(); operator[]
    // would add an entry holding false.
    std::map<uint32_t, bool> fEnabled, fChecked;
    std::map<uint32_t, std::string> fTitles;
    int fBarUpdates = 0;
};
// The service lambdas capture nothing and reach the record through this pointer, so one
// RecordedMenus at a time can be alive.
MenuRecord* gMenuRecord = nullptr;

// Takes the place of the application's menus for the length of a scope. Tests declare it before
// their EditorForm, so it is destroyed after the form and a menu call made while the form goes
// away still finds a record.
class RecordedMenus {
public:
    RecordedMenus()
    {
        // The pointer is set before the services are installed, so that a call arriving at once
        // already has somewhere to write.
        gMenuRecord = &fRecord;
        VFormEditorMenuServices services;
        services.fSetEnabled = [](uint32_t inCode, bool inOn) { gMenuRecord->fEnabled[inCode] = inOn; };
        services.fSetChecked = [](uint32_t inCode, bool inOn) { gMenuRecord->fChecked[inCode] = inOn; };
        services.fUpdateMenuBar = []() { ++gMenuRecord->fBarUpdates; };
        services.fSetTitle = [](uint32_t inCode, const VString& inTitle) {
            gMenuRecord->fTitles[inCode] = inTitle.ToStdString();
        };
        formeditor_SetMenuServices(services);
    }
    ~RecordedMenus()
    {
        // Empty services go in before the pointer is cleared; in the other order a menu call in
        // between would write through a null pointer.
        formeditor_SetMenuServices(VFormEditorMenuServices());
        gMenuRecord = nullptr;
    }
    MenuRecord fRecord;
};

// The answer compared here is "taken or not", which is not the same as "did something": a locked
// form takes "CUT ", "PAST" and "CLER" although its objects stay. What the commands do to the form
// is checked in the tests further down.
TEST(EditorCommands, TheCommandTableHoldsOnEditableAndLockedForms)
{
    // Commands whose effect needs no selection or dialog: whether each is
    // taken on an editable form and on a locked one.
    struct Row {
        const char* fCode;
        bool fUnlocked, fLocked;
    };
    const Row rows[] = {
        {"SAVE", true, true},  {"REVT", true, false}, {"CLOS", false, false}, {"foVL", false, false},
        {"oCon", true, false}, {"oDis", true, false}, {"oDMx", true, false},  {"oClT", true, false},
        {"COPY", true, true},  {"PAST", true, true},  {"UNDO", true, true},   {"REDO", true, true},
        {"CUT ", true, true},  {"CLER", true, true},  {"SLAL", true, true},   {"foGP", true, true},
        {"fDP0", true, true},  {"fDRu", true, true},  {"oSNm", true, true},   {"zzzz", false, false},
    };
    // The codes a locked form refuses, "SAVE" excepted.
    const char* refused[] = {"REVT", "foAP", "foDP", "foEO", "foFS", "foIP", "foMG", "foPL", "foRD", "foVL", "oAlB",
                             "oAlL", "oAlR", "oAlT", "oAli", "oCeH", "oCeV", "oClM", "oClT", "oCon", "oDiH", "oDiV",
                             "oDis", "oDMx", "oDMy", "oGrp", "oIVN", "oMet", "oMvB", "oMvF", "oUOL", "oUng"};
    // Guards the list itself: dropping or doubling a code by mistake while editing it fails here,
    // before any form is built.
    ASSERT_EQ(std::size(refused), 32u);
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.fCode);
            // A fresh form for each row and state, so that a command that changes the form, the
            // selection or the undo steps cannot alter the answer for the next row.
            EditorForm form;
            if (locked)
                LockForm(form);
            // "REVT" with value 1 reverts without asking; the form has no file.
            const int value = std::string(row.fCode) == "foGP" ? form.fDocument.GetCurrentPage() : 1;
            // "foGP" is given the number of the page already shown, so the row stays on a page
            // that exists. Going past the last page would put a question to the user, which has
            // its own test below.
            EXPECT_EQ(form.fEditor->Handle8ZCommand(CodeOf(row.fCode), value, 0), locked ? row.fLocked : row.fUnlocked);
        }
    }
    for (const char* code : refused) {
        SCOPED_TRACE(code);
        EditorForm form;
        LockForm(form);
        // An object is selected first, so a refusal cannot come merely from having nothing to work
        // on.
        form.fEditor->SelectObject(form.Object("A"));
        const std::string before = EditorForm::Bounds(form.Object("A"));
        EXPECT_FALSE(form.fEditor->Handle8ZCommand(CodeOf(code), 0, 0));
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), before);
        // The tool is compared as well as the bounds because "foEO" would change the tool and
        // leave every object where it is.
        EXPECT_EQ(form.fEditor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_Arrow);
    }
}

TEST(EditorCommands, ALockedFormCopiesOnCutAndKeepsItsObjects)
{
    EditorForm form;
    LockForm(form);
    form.fEditor->SelectObject(form.Object("A"));
    // The scrap is shared by the whole process. Emptying it first makes sure that the data found
    // after the cut was put there by this cut.
    VScrap::GetPublicScrap().ClearAllData();
    uint8_t update = 1;
    // A true result says little by itself, since an unknown id such as "noSuchItem" below also
    // returns true. The proof of the copy is the scrap's content, and the proof that nothing was
    // removed is that A can still be found.
    ASSERT_TRUE(form.fEditor->HandleMenuCommandID(VString("layouteditorCut"), &update));
    EXPECT_TRUE(VScrap::GetPublicScrap().IsDataAvailable(VString(kLayoutScrapKindObjectJSON)));
    EXPECT_NE(form.Object("A"), nullptr);
    // Paste and clear change nothing there either.
    EXPECT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("PAST"), 0, 0));
    // The scrap holds A by now, so the paste before this line had something to insert, and A is
    // still selected for the clear. The count of 4 objects shows that both were taken without
    // effect.
    EXPECT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("CLER"), 0, 0));
    EXPECT_EQ(form.fDocument.CountPageObjects(1), 4);
    EXPECT_TRUE(form.fEditor->HandleMenuCommandID(VString("noSuchItem"), &update));
}

// Each block builds its own form, so the blocks do not depend on their order.
TEST(EditorCommands, TheRowsThatDifferDoWhatTheySay)
{
    {
        SCOPED_TRACE("SAVE clears the update-properties flag");
        EditorForm form;
        uint8_t update = 1;
        // This overload also takes the caller's update-properties flag by address. It starts at 1,
        // so the 0 afterwards must have been written by the command.
        EXPECT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("SAVE"), &update, 1, 0));
        EXPECT_EQ(update, 0);
    }
    {
        SCOPED_TRACE("DUPL copies the selection at the keyboard step");
        EditorForm form;
        form.fEditor->SelectObject(form.Object("A"));
        // The step is read from the preferences instead of being written as a number, so the check
        // follows a changed default. A starts at 20,20; with a step of 1 the copy would lie at
        // 21,21.
        const int step = form.fEditor->GetPreferences().fKeyboardStep;
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("DUPL"), 0, 0));
        EXPECT_EQ(form.fDocument.CountPageObjects(1), 5);
        // The copy is found as the last object of the page, which also shows that a duplicate goes
        // to the end of the page's order.
        const ::LayoutObject* copy = form.fDocument.GetLastOfPage(1);
        EXPECT_EQ(copy->GetBounds().left, 20 + step);
        EXPECT_EQ(copy->GetBounds().top, 20 + step);
    }
    {
        SCOPED_TRACE("foMG turns this editor's magnetic grid round and marks it");
        RecordedMenus menus;
        // Two editors are open so that a switch shared between them would show. The starting value
        // is read from the second editor and stands for both, as both begin with the same setting.
        EditorForm one, other;
        const bool before = other.fEditor->GetMagneticGrid();
        ASSERT_TRUE(one.fEditor->Handle8ZCommand(CodeOf("foMG"), 0, 0));
        EXPECT_EQ(one.fEditor->GetMagneticGrid(), !before);
        EXPECT_EQ(other.fEditor->GetMagneticGrid(), before);
        EXPECT_EQ(menus.fRecord.fChecked[CodeOf("foMG")], !before);
    }
    {
        SCOPED_TRACE("foEO twice comes back to the arrow and marks the form changed");
        EditorForm form;
        // One command serves both directions: the first call enters the entry-order tool and the
        // second leaves it. The form is checked for being dirty after leaving.
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("foEO"), 0, 0));
        EXPECT_EQ(form.fEditor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_EntryOrder);
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("foEO"), 0, 0));
        EXPECT_EQ(form.fEditor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_Arrow);
        EXPECT_TRUE(form.fDocument.IsDirty());
    }
    {
        SCOPED_TRACE("the display commands turn their switch and its mark");
        RecordedMenus menus;
        EditorForm form;
        // The starting state is read and its opposite expected, so this part holds whichever way
        // the default is set.
        const bool inherited = form.fEditor->AreInheritedFormShown();
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("fDIF"), 0, 0));
        EXPECT_EQ(form.fEditor->AreInheritedFormShown(), !inherited);
        EXPECT_EQ(menus.fRecord.fChecked[CodeOf("fDIF")], !inherited);
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("fDPa"), 0, 0));
        // Here one command must end with the paper shown, so this check does depend on the paper
        // being hidden at the start.
        EXPECT_TRUE(form.fEditor->IsPaperShown());
    }
    {
        SCOPED_TRACE("UNDO takes a move back");
        EditorForm form;
        form.fEditor->SelectObject(form.Object("A"));
        form.Drag(50, 40, 70, 60);
        // Makes sure the drag really moved A. Without it the check after the undo would also pass
        // if neither the drag nor the undo did anything.
        ASSERT_NE(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("UNDO"), 0, 0));
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
    }
}

namespace {

// Confirmation dialogs answered in turn (OK when true), their texts kept.
class PageQuestionDialog : public V8ZDialog {
public:
    // Stands in for a real dialog with its answer fixed beforehand. Show tells the delegate that
    // the dialog is about to appear, and RunEventLoop reports it closed at once, so no events are
    // awaited; the answer is there to be read through IsValidated. Both calls use the delegate
    // unchecked and so must come before DetachDelegate.
    PageQuestionDialog(I8ZDialogDelegate* inDelegate, bool inOK) : fDelegate(inDelegate), fOK(inOK) {}
    bool IsValidated() const override { return fOK; }
    bool GetReal(const VString&, double&) override { return false; }
    bool GetString(const VString&, VString&) override { return false; }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    void RunEventLoop() override { fDelegate->DoDialogClosed(this); }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    // The dialog owns itself and must be made with new, as PageQuestions does. Nothing may touch
    // it after this call.
    void Release() override { delete this; }

private:
    I8ZDialogDelegate* fDelegate;
    bool fOK;
};

class PageQuestions : public I8ZDialogPresenter {
public:
    // Installs itself as the current presenter and remembers the one before it, which the
    // destructor puts back. Objects of this type must therefore end in the reverse order of their
    // making, which local variables do by themselves.
    PageQuestions() : fPrevious(Current()) { Current() = this; }
    ~PageQuestions() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate* inDelegate, VJSONObject*, bool) override
    {
        // Counted before an answer is looked for, so an unexpected question shows in fAsked even
        // with the queue empty.
        ++fAsked;
        // With no answer left the dialog is declined, so a test that prepares too few answers sees
        // a refusal and not an accidental agreement.
        const bool ok = !fAnswers.empty() && fAnswers.front();
        if (!fAnswers.empty())
            fAnswers.pop_front();
        return new PageQuestionDialog(inDelegate, ok);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool IsHeadless() const override { return false; }

    std::deque<bool> fAnswers;
    int fAsked = 0;

private:
    I8ZDialogPresenter* fPrevious;
};

}   // namespace

TEST(EditorCommands, APagePastTheLastIsMadeWhenTheUserAgreesAndALowerOneBeeps)
{
    // ChangePage takes a distance and not a page number. From page 1 of 1, a distance of 1 asks
    // for page 2, which does not exist yet, and so leads to the question.
    EditorForm form;   // one page, the current one
    PageQuestions questions;
    // Declined: no page, no step.
    questions.fAnswers = {false, true};
    const size_t steps = form.fDocument.CountUndoSteps();
    form.fEditor->ChangePage(1);
    EXPECT_EQ(questions.fAsked, 1);
    EXPECT_EQ(form.fDocument.GetPageCount(), 1);
    EXPECT_EQ(form.fDocument.GetCurrentPage(), 1);
    // Declining must leave no trace in the undo list either; an empty step would make the user's
    // next undo appear to do nothing.
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps);
    // Agreed: a new current page, one undo step.
    form.fEditor->ChangePage(1);
    EXPECT_EQ(questions.fAsked, 2);
    EXPECT_EQ(form.fDocument.GetPageCount(), 2);
    EXPECT_EQ(form.fDocument.GetCurrentPage(), 2);
    // Making the page and moving to it count together as one step.
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);

    // Below page 0: the beep, the page kept, nothing asked.
    VSound::ResetRecords();
    // From page 2 a distance of -5 would lead to page -3. The sound records were emptied just
    // before, so the single entry counted below belongs to this call.
    form.fEditor->ChangePage(-5);
    EXPECT_EQ(form.fDocument.GetCurrentPage(), 2);
    EXPECT_EQ(VSound::GetPlayed().size(), 1u);
    EXPECT_EQ(questions.fAsked, 2);
}

TEST(EditorCommands, TheMenusFollowTheEditor)
{
    RecordedMenus menus;
    EditorForm form;
    // Both selections stand together: the second SelectObject adds U and leaves A selected, which
    // is why aligning is offered below.
    form.fEditor->SelectObject(form.Object("A"));
    form.fEditor->SelectObject(form.Object("U"));
    form.fEditor->UpdateMenusAndTools();
    // A reference to the live record and not a copy, so the checks after the form is locked read
    // what the second update wrote into the same map.
    auto& enabled = menus.fRecord.fEnabled;
    EXPECT_FALSE(enabled.at(CodeOf("foVL")));
    // Off although two objects are selected. The same code is still taken by Handle8ZCommand on an
    // editable form, as the command table above shows, so the menu's state and the command's
    // answer are separate matters.
    EXPECT_FALSE(enabled.at(CodeOf("oClT")));
    EXPECT_TRUE(enabled.at(CodeOf("oAlL")));
    EXPECT_FALSE(enabled.at(CodeOf("oDiH")));   // two objects: nothing to spread
    EXPECT_TRUE(enabled.at(CodeOf("CLER")));
    EXPECT_TRUE(enabled.at(CodeOf("oDMy")));
    EXPECT_EQ(enabled.count(CodeOf("oCon")), 0u);   // left as the application has it
    // One update of the editor redraws the menu bar once, however many commands it sets.
    EXPECT_EQ(menus.fRecord.fBarUpdates, 1);

    LockForm(form);
    form.fEditor->UpdateMenusAndTools();
    // This entry was true after the first update, so false here shows that the editor sent the
    // command again and did not leave the old state standing.
    EXPECT_FALSE(enabled.at(CodeOf("CLER")));
    EXPECT_FALSE(enabled.at(CodeOf("PAST")));
    EXPECT_FALSE(enabled.at(CodeOf("oClT")));
    EXPECT_FALSE(enabled.at(CodeOf("oDMy")));
}

TEST(EditorCommands, AlignmentMovesSelectedGroupsAsBlocks)
{
    // G (B, C) selected as a whole with A: left edges. G moves as one block,
    // its members keep their places in it.
    struct Case {
        // In the calls below, a horizontal 1 means left edges and 3 right edges; a vertical 1
        // means tops, and 0 leaves that direction alone. For left edges, A starts at 20 and G at
        // 120, so G moves by -100 and B goes from 120..170 to 20..70. For right edges the
        // outermost is 170, so A moves by 90 to 110..170 and G stays.
        const char* fLabel;
        bool fSelectGroup;
        const char* fLoose;   // selected loose objects
        int fH, fV;
        const char *fA, *fB, *fC;
    };
    const Case cases[] = {
        {"group and A, left edges", true, "A", 1, 0, "20,20,80,60", "20,30,70,60", "20,90,70,120"},
        {"group and A, right edges", true, "A", 3, 0, "110,20,170,60", "120,30,170,60", "120,90,170,120"},
        {"members of one group, tops", false, "BC", 0, 1, "20,20,80,60", "120,30,170,60", "120,30,170,60"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fLabel);
        EditorForm form;
        // Only a group selected as a whole moves as a block. In the third case B and C are picked
        // one by one, so they are aligned with each other: C's top goes from 90 to 30 and C ends
        // exactly on B.
        if (test.fSelectGroup)
            form.fEditor->SelectNamedSelection(VString("G"));
        for (const char* name = test.fLoose; *name != 0; ++name) {
            // The names in fLoose are single letters written together, so each is made into a
            // string of its own before the lookup; "BC" selects B and then C.
            const char one[2] = {*name, 0};
            form.Object(one)->SelectObject(form.fEditor.get(), true);
        }
        ASSERT_TRUE(form.fEditor->AlignObjects(test.fH, false, VString(), test.fV, false, VString()));
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), test.fA);
        EXPECT_EQ(EditorForm::Bounds(form.Object("B")), test.fB);
        EXPECT_EQ(EditorForm::Bounds(form.Object("C")), test.fC);
        // One undo step puts everything back.
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
        EXPECT_EQ(EditorForm::Bounds(form.Object("B")), "120,30,170,60");
        EXPECT_EQ(EditorForm::Bounds(form.Object("C")), "120,90,170,120");
    }
}

TEST(EditorCommands, DistributionSpreadsTheCentresEvenly)
{
    EditorForm form;
    for (const char* name : {"U", "A", "B"})
        form.Object(name)->SelectObject(form.fEditor.get(), true);
    // Centres 40 (U), 50 (A), 145 (B): A goes half way, U and B stay.
    ASSERT_TRUE(form.Object("B")->GetNamedSelection() != nullptr);
    // The outermost centres, 40 and 145, stay, and the one between goes to their middle, 92.5. A
    // is 60 wide, so its left edge would be 62.5 and is kept as the whole number 62, with the
    // right edge at 122.
    ASSERT_TRUE(form.fEditor->AlignObjects(2, true, VString(), 0, false, VString()));
    EXPECT_EQ(EditorForm::Bounds(form.Object("U")), "30,30,50,50");
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "62,20,122,60");
    EXPECT_EQ(EditorForm::Bounds(form.Object("B")), "120,30,170,60");
}

TEST(EditorCommands, BorderStyleGoesToEverySelectedObjectThatHasOne)
{
    // The text and the input have a border style and the line has none, so the selection mixes
    // objects that can take the change with one that cannot.
    constexpr const char* kForm = R"({"pages":[null,{"objects":{)"
                                  R"("T":{"type":"text","text":"T","left":10,"top":10,"width":80,"height":16},)"
                                  R"("I":{"type":"input","left":10,"top":40,"width":80,"height":16},)"
                                  R"("L":{"type":"line","left":10,"top":80,"width":80,"height":0}}}]})";
    EditorForm form(kForm);
    for (const char* name : {"T", "I", "L"})
        form.Object(name)->SelectObject(form.fEditor.get(), true);
    const size_t steps = form.fDocument.CountUndoSteps();
    ASSERT_TRUE(form.fEditor->ChangeBorderStyle(VJsonLayoutObject::e_border_double));
    // Two objects are changed but one step is recorded, so a single undo takes the style back.
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
    VJSONValue style;
    ASSERT_TRUE(form.Object("T")->GetJSONProperty(VString("borderStyle"), style, true));
    EXPECT_EQ(WordOf(style), "double");
    ASSERT_TRUE(form.Object("I")->GetJSONProperty(VString("borderStyle"), style, true));
    EXPECT_EQ(WordOf(style), "double");
    // The line is passed over without the property being written to it, and its presence does not
    // stop the change of the others.
    EXPECT_FALSE(form.Object("L")->GetJSONProperty(VString("borderStyle"), style, false));
    ASSERT_TRUE(form.fDocument.Undo());
    // After the undo the property may be missing or hold another word; both are accepted, and only
    // a remaining "double" fails.
    EXPECT_FALSE(form.Object("T")->GetJSONProperty(VString("borderStyle"), style, false) && WordOf(style) == "double");

    // Nothing that has a border: nothing changes and the form stays clean.
    EditorForm lines(R"({"pages":[null,{"objects":{"L":{"type":"line","left":1,"top":1,"width":9,"height":0}}}]})");
    lines.Object("L")->SelectObject(lines.fEditor.get(), true);
    EXPECT_FALSE(lines.fEditor->ChangeBorderStyle(VJsonLayoutObject::e_border_double));
    EXPECT_FALSE(lines.fDocument.IsDirty());
}

// The items a context menu offered, by command: what the last menu
// question listed.
std::vector<std::string> OfferedItems() { return testsupport::LastOfferedChoices(VScriptedAnswers::Get(), false); }

// Titles are compared whole and with their case, so looking for "Cut" is not satisfied by a longer
// title that contains it.
bool Offers(const std::vector<std::string>& inItems, const char* inTitle)
{
    return std::find(inItems.begin(), inItems.end(), std::string(inTitle)) != inItems.end();
}

TEST(EditorCommands, ContextMenusOfferWhatTheSelectionAllowsAndCarryOutTheChoice)
{
    constexpr const char* kForm = R"({"pages":[null,{"objects":{)"
                                  R"("T":{"type":"text","text":"T","left":10,"top":10,"width":80,"height":16},)"
                                  R"("S":{"type":"text","text":"S","left":10,"top":60,"width":80,"height":16}}}]})";
    // One object holds the answers for the whole process. Each block resets it first so that
    // neither an unused answer nor an earlier menu's list carries over, and the test resets it
    // again at its end for the tests that follow.
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    {
        SCOPED_TRACE("an object's menu: a border chosen by its command");
        answers.Reset();
        EditorForm form(kForm);
        // The answer has to be queued before the mouse press, because the menu is asked and
        // answered inside DoMouseDown.
        answers.Push(VScriptedAnswer::MenuItemTitled(VString("Double Border")));
        // A Point has its vertical part first: 15 down and 20 across lies in T, which covers
        // 10..26 down and 10..90 across. The last argument makes the press a right click.
        ASSERT_TRUE(form.fEditor->DoMouseDown(Point{15, 20}, 0, 1, true));
        const std::vector<std::string> items = OfferedItems();
        EXPECT_TRUE(Offers(items, "Cut"));
        EXPECT_FALSE(Offers(items, "Group"));                  // one object
        EXPECT_FALSE(Offers(items, "Clear Object Methods"));   // no method
        EXPECT_FALSE(Offers(items, "Magnetic Grid"));          // the form's menu only
        // Nothing was selected beforehand, so the right click itself selected T before the menu
        // was made.
        EXPECT_EQ(form.Selected(), "T");
        VJSONValue style;
        ASSERT_TRUE(form.Object("T")->GetJSONProperty(VString("borderStyle"), style, true));
        EXPECT_EQ(WordOf(style), "double");
        EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
    }
    {
        SCOPED_TRACE("two objects: grouped from the menu");
        answers.Reset();
        EditorForm form(kForm);
        form.Object("T")->SelectObject(form.fEditor.get(), true);
        form.Object("S")->SelectObject(form.fEditor.get(), true);
        answers.Push(VScriptedAnswer::MenuItemTitled(VString("Group")));
        // The press lands on T, which is already selected, and S stays selected with it. If the
        // click reduced the selection to T, there would be no pair left to group.
        ASSERT_TRUE(form.fEditor->DoMouseDown(Point{15, 20}, 0, 1, true));
        EXPECT_TRUE(Offers(OfferedItems(), "Distribute Horizontally"));
        // Checked first because two objects outside any group would both give null and so pass the
        // comparison below.
        ASSERT_NE(form.Object("T")->GetNamedSelection(), nullptr);
        EXPECT_EQ(form.Object("T")->GetNamedSelection(), form.Object("S")->GetNamedSelection());
    }
    {
        SCOPED_TRACE("empty space: the form's menu");
        answers.Reset();
        EditorForm form(kForm);
        const bool before = form.fEditor->GetMagneticGrid();
        answers.Push(VScriptedAnswer::MenuItemTitled(VString("Magnetic Grid")));
        // 250 down and 300 across is beyond both texts, so no object is hit and the menu belongs
        // to the form.
        ASSERT_TRUE(form.fEditor->DoMouseDown(Point{250, 300}, 0, 1, true));
        EXPECT_FALSE(Offers(OfferedItems(), "Cut"));
        EXPECT_EQ(form.fEditor->GetMagneticGrid(), !before);
    }
    answers.Reset();
}

// A right click on a point of the form answered by these menu items in
// turn (a submenu's holder, then its item); the items the last menu
// offered.
std::vector<std::string> ContextChoose(EditorForm& ioForm, Point inPoint, std::vector<const char*> inItems,
                                       const std::vector<VScriptedAnswer>& inThen = {})
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    // Items are queued by command id here, where the test above chose them by title. The order
    // counts: a submenu's holder must come before its item, and answers for a dialog opened by the
    // choice come last, through inThen.
    for (const char* item : inItems)
        answers.Push(VScriptedAnswer::MenuCommand(VString(item)));
    for (const VScriptedAnswer& answer : inThen)
        answers.Push(answer);
    // An EXPECT is needed because the ASSERT forms return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(ioForm.fEditor->DoMouseDown(inPoint, 0, 1, true));
    // Taken before the reset, since the list comes from the same answers object. The reset then
    // drops answers that no menu asked for, as happens when an object has no such item.
    std::vector<std::string> items = OfferedItems();
    answers.Reset();
    return items;
}

TEST(EditorCommands, TheObjectMenuSetsActionsSelectsAlikeAndOpensTheColourPanel)
{
    constexpr const char* kForm =
        R"({"pages":[null,{"objects":{)"
        R"("B":{"type":"button","text":"OK","left":10,"top":10,"width":80,"height":20},)"
        R"("D":{"type":"dropdown","left":10,"top":60,"width":80,"height":20},)"
        R"("T":{"type":"text","text":"T","left":150,"top":10,"width":80,"height":16,"stroke":"#0000FF"},)"
        R"("S":{"type":"text","text":"S","left":150,"top":60,"width":80,"height":16},)"
        R"("R":{"type":"rectangle","left":150,"top":110,"width":80,"height":16}}}]})";
    // Gives "none" both for a button without an action and for a value that is not a string, so
    // the tests can compare plain words.
    auto actionOf = [](EditorForm& inForm, const char* inName) {
        VJSONValue action;
        return inForm.Object(inName)->GetJSONProperty(VString("action"), action, false) && action.IsString()
                   ? WordOf(action)
                   : std::string("none");
    };
    {
        SCOPED_TRACE("a button's action from the submenu: one step, no page actions");
        EditorForm form(kForm);
        const std::vector<std::string> items =
            ContextChoose(form, Point{15, 20}, {"layouteditorAction", "layouteditorActionCancel"});
        // Two menus were answered, and the list is that of the last one, the action submenu. That
        // is why its items are looked for here and not those of the object's menu.
        EXPECT_TRUE(Offers(items, "Cancel"));
        EXPECT_FALSE(Offers(items, "Next Page"));
        EXPECT_FALSE(Offers(items, "Design Mode")) << "a project has no such mode";
        EXPECT_EQ(actionOf(form, "B"), "cancel");
        EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
        // The same action again records nothing.
        (void)ContextChoose(form, Point{15, 20}, {"layouteditorAction", "layouteditorActionCancel"});
        // The count staying at 1 also matters for the undo below: had the repeated choice added a
        // step, one undo would leave "cancel" in place.
        EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(actionOf(form, "B"), "none");
    }
    {
        SCOPED_TRACE("a drop-down list goes to a page; a text takes no action");
        EditorForm form(kForm);
        const std::vector<std::string> items =
            ContextChoose(form, Point{65, 20}, {"layouteditorAction", "layouteditorActionNextPage"});
        // The same submenu differs by object: "Next Page" is offered for the drop-down list but
        // was not offered for the button above.
        EXPECT_TRUE(Offers(items, "Next Page"));
        EXPECT_EQ(actionOf(form, "D"), "nextPage");
        (void)ContextChoose(form, Point{15, 160}, {"layouteditorAction", "layouteditorActionCancel"});
        // The answers were queued for the text as well, yet it keeps no action, and the single
        // step counted below is the drop-down list's.
        EXPECT_EQ(actionOf(form, "T"), "none");
        EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);
    }
    {
        SCOPED_TRACE("similar objects: the other texts, not the rectangle");
        EditorForm form(kForm);
        (void)ContextChoose(form, Point{15, 160}, {"layouteditorSimilarObjects"});
        // The clicked text stays selected and the other text joins it. Their colours differ, since
        // T alone has a stroke, so likeness does not depend on the colour.
        EXPECT_TRUE(form.Object("T")->IsSelected());
        EXPECT_TRUE(form.Object("S")->IsSelected());
        EXPECT_FALSE(form.Object("R")->IsSelected());
        EXPECT_FALSE(form.Object("B")->IsSelected());
    }
    {
        SCOPED_TRACE("the colour panel opens on the text's colour");
        EditorForm form(kForm);
        // The panel is shared and keeps its colour between uses. Setting black first means that
        // the blue read below can only have come from opening it on T, whose stroke is "#0000FF".
        VColorPanel::Get()->SetColor(VColor(0, 0, 0));
        (void)ContextChoose(form, Point{15, 160}, {"layouteditorColorChooserFore"},
                            {VScriptedAnswer::Cancel(EQuestionKind::kColor)});
        EXPECT_EQ(VColorPanel::Get()->GetColor(), VColor(0, 0, 0xFF));
        const ::LayoutObject::ObjectProperty current = form.fEditor->GetCurrentProperty();
        // Either of two property numbers is accepted, and the one found is printed on failure.
        EXPECT_TRUE(current == 224 || current == 236) << current;
        // The panel outlives the form, so it is hidden here to keep it from staying open in later
        // tests.
        VColorPanel::Get()->Hide();
    }
    VScriptedAnswers::Get().Reset();
}

// The collection a menu asks about: the eight actions.
void AskAboutActions(V8ZActionUIStateCollection& ioStates)
{
    // The names must be in the collection before the editor is asked, as the tests read the states
    // back by these same names.
    for (const char* action : {"undo", "redo", "copy", "cut", "paste", "duplicate", "clear", "selectAll"})
        (void)ioStates.Insert(VString(action));
}

TEST(EditorCommands, TheEightStandardActions)
{
    EditorForm form;
    form.fEditor->SelectObject(form.Object("A"));
    V8ZActionUIStateCollection states;
    AskAboutActions(states);
    form.fEditor->IAH_GetActionsStatus(states);
    for (const char* action : {"copy", "cut", "duplicate", "clear", "selectAll"})
        EXPECT_TRUE(states.GetActionState(VString(action)).IsEnabled()) << action;
    // Selecting an object is not an undo step, so a form that has only had a selection made has
    // nothing to undo.
    EXPECT_FALSE(states.GetActionState(VString("undo")).IsEnabled());

    EXPECT_TRUE(form.fEditor->IAH_InvokeAction(VString("duplicate")));
    // The form starts with 4 objects: the duplicate makes 5, the undo brings back 4, and clearing
    // after selectAll leaves 0.
    EXPECT_EQ(form.fDocument.CountPageObjects(1), 5);
    EXPECT_TRUE(form.fEditor->IAH_InvokeAction(VString("undo")));
    EXPECT_EQ(form.fDocument.CountPageObjects(1), 4);
    EXPECT_TRUE(form.fEditor->IAH_InvokeAction(VString("selectAll")));
    EXPECT_TRUE(form.fEditor->IAH_InvokeAction(VString("clear")));
    EXPECT_EQ(form.fDocument.CountPageObjects(1), 0);
    // An unknown name is answered with false, unlike an unknown id given to HandleMenuCommandID,
    // which returns true.
    EXPECT_FALSE(form.fEditor->IAH_InvokeAction(VString("print")));
    // Names are compared whole.
    EXPECT_FALSE(form.fEditor->IAH_InvokeAction(VString("Undo")));

    EditorForm locked;
    LockForm(locked);
    locked.fEditor->SelectObject(locked.Object("A"));
    V8ZActionUIStateCollection lockedStates;
    AskAboutActions(lockedStates);
    locked.fEditor->IAH_GetActionsStatus(lockedStates);
    EXPECT_TRUE(lockedStates.GetActionState(VString("copy")).IsEnabled());
    EXPECT_FALSE(lockedStates.GetActionState(VString("cut")).IsEnabled());
    EXPECT_FALSE(lockedStates.GetActionState(VString("paste")).IsEnabled());
    // The state and the call are separate again: paste is shown as disabled on a locked form, yet
    // invoking it is accepted and changes nothing.
    EXPECT_TRUE(locked.fEditor->IAH_InvokeAction(VString("paste")));
    EXPECT_EQ(locked.fDocument.CountPageObjects(1), 4);
}

TEST(EditorCommands, APrintedFormGivesOneSheetPerPageOfItsExtent)
{
    // One text near the top, one far below: two sheets down the form.
    constexpr const char* kTall =
        R"({"pages":[{"objects":{"Head":{"type":"text","text":"Masthead","left":10,"top":5,"width":120,"height":16}}},)"
        R"({"objects":{)"
        R"("Top":{"type":"text","text":"Topline","left":20,"top":40,"width":120,"height":16},)"
        R"("Low":{"type":"text","text":"Bottomline","left":20,"top":1100,"width":120,"height":16}}}]})";
    // The text of the sheets is read with an outside program, so without it the test is skipped
    // and not failed.
    if (!std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    EditorForm form(kTall);
    const std::string pdf = (std::filesystem::temp_directory_path() / "printed-layout.pdf").string();
    std::error_code ec;
    // A file left by an earlier run would satisfy the existence check below. The form with an
    // error code is used because the file is usually absent, and that must not throw.
    std::filesystem::remove(pdf, ec);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    // Answers the print dialog in advance; its "file" field sends the output to this path.
    answers.Push(VScriptedAnswer::Fields(EQuestionKind::kPrint, {{"file", VString(pdf.c_str())}}));
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("PRNT"), 0, 0));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Low starts at 1100, beyond what one sheet holds, and is what makes the second sheet
    // necessary.
    EXPECT_EQ(pdftest::PageCount(pdf), 2);
    // Each call reads a single sheet by giving the same number as first and last page, with the
    // text sent to standard output. Reading them apart is what lets the test tell on which sheet a
    // text lies.
    const std::string first = pdftest::RunTool({"pdftotext", "-layout", "-f", "1", "-l", "1", pdf, "-"});
    const std::string second = pdftest::RunTool({"pdftotext", "-layout", "-f", "2", "-l", "2", pdf, "-"});
    // Page 0's objects print on every sheet under the current page's.
    EXPECT_NE(first.find("Topline"), std::string::npos) << first;
    EXPECT_NE(first.find("Masthead"), std::string::npos) << first;
    EXPECT_EQ(first.find("Bottomline"), std::string::npos) << first;
    EXPECT_NE(second.find("Bottomline"), std::string::npos) << second;
    // Each sheet carries its number in the header.
    EXPECT_NE(second.find("2"), std::string::npos);
    // The editor's view is as it was.
    EXPECT_EQ(form.fEditor->GetZoom(), 1.0);
    EXPECT_EQ(form.fEditor->GetScrollV(), 0);

    // A cancelled dialog prints nothing.
    std::filesystem::remove(pdf, ec);
    answers.Reset();
    // After the reset no answer is queued for the print question, which counts as cancelling: the
    // result is 0 and the file removed above does not come back.
    EXPECT_EQ(form.fEditor->PrintLayout(), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    answers.Reset();
    std::filesystem::remove(pdf, ec);
}

TEST(EditorCommands, ObjectsHandedOverAsJSONArePastedOnlyWithBothObjects)
{
    EditorForm form;
    VJSONValue described;
    const std::string text = R"({"N":{"type":"rectangle","left":200,"top":150,"width":30,"height":20}})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), described), VE_OK);
    // The second object is empty. Its presence alone decides whether the paste goes ahead: with
    // null the page keeps its 4 objects, and with this one N is added and makes 5.
    VRefPtr<VJSONObject> second(new VJSONObject(), false);
    form.fEditor->cmd_PasteLayoutObjects(described.GetObject(), nullptr);
    EXPECT_EQ(form.fDocument.CountPageObjects(1), 4);
    form.fEditor->cmd_PasteLayoutObjects(described.GetObject(), second.Get());
    EXPECT_EQ(form.fDocument.CountPageObjects(1), 5);
    EXPECT_TRUE(form.fDocument.IsDirty());
}

TEST(EditorCommands, DeletingTheObjectStillBeingDrawnFinishesItFirst)
{
    EditorForm form;
    // This pointer is used up to the deletion and not after it; from there on the object is looked
    // up by name.
    VJsonLayoutObject* drawn = form.Object("A");
    form.fEditor->SelectObject(drawn);
    form.fEditor->BeginLayoutBuilding(drawn);
    ASSERT_TRUE(form.fEditor->DoClear());
    // An editor still holding the deleted object as the one being drawn would act on it at the
    // next press, so the construction must have ended as part of the clear.
    EXPECT_EQ(form.fEditor->GetObjectUnderConstruction(), nullptr);
    EXPECT_EQ(form.Object("A"), nullptr);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(EditorForm::Bounds(form.Object("A")), "20,20,80,60");
}

}   // namespace

// A list box edits its columns, headers and footers in the editor: a click
// on it when it was selected starts that (the column under the press
// becomes its current one), the presses on it then pick its parts, and a
// press elsewhere ends it; a drag of the selected list box still moves it.
TEST(EditorCommands, ASelectedListBoxTakesTheClicksOnItsColumns)
{
    // The columns follow each other from the box's left edge at 20: the first covers 20..110, the
    // second 110..190 and the third 190..260. The clicks at 60, 150 and 230 fall into them in that
    // order. Click and Drag take the horizontal part first, unlike the Point used for DoMouseDown.
    EditorForm form(R"({"width":400,"height":300,"pages":[null,{"objects":{)"
                    R"("L":{"type":"listbox","left":20,"top":20,"width":300,"height":120,"showHeaders":true,)"
                    R"("columns":[{"name":"C1","width":90,"header":{"name":"H1","text":"Name"}},)"
                    R"({"name":"C2","width":80,"header":{"name":"H2","text":"City"}},)"
                    R"({"name":"C3","width":70,"header":{"name":"H3","text":"Age"}}]}}}]})");
    auto* box = dynamic_cast<VJsonWidgetListBox*>(form.Object("L"));
    ASSERT_NE(box, nullptr);
    form.Click(60, 80);
    EXPECT_EQ(form.Selected(), "L");
    EXPECT_FALSE(box->IsBeingBuilt()) << "the first click selects";
    form.Click(150, 80);   // column 2
    ASSERT_TRUE(box->IsBeingBuilt());
    // The box and the editor each keep track of the editing, so both are checked when it starts
    // and again when it ends.
    EXPECT_EQ(form.fEditor->GetBuiltObject(), box);
    EXPECT_EQ(box->GetCurrentColumn(), 2);
    form.Click(230, 80);   // column 3, a press on the object being built
    EXPECT_TRUE(box->IsBeingBuilt());
    EXPECT_EQ(box->GetCurrentColumn(), 3);
    // The box covers 20..320 across and 20..140 down, so 370,250 lies outside it.
    form.Click(370, 250);   // elsewhere
    EXPECT_FALSE(box->IsBeingBuilt());
    EXPECT_EQ(form.fEditor->GetBuiltObject(), nullptr);
    // Selected again, a drag moves it.
    form.Click(60, 80);
    // This press falls on a selected box, just like the click that started the editing above;
    // movement before the release is what makes it a move. Both directions change by 20, so
    // 20,20,320,140 becomes 40,40,340,160.
    form.Drag(60, 80, 80, 100);
    EXPECT_FALSE(box->IsBeingBuilt());
    EXPECT_EQ(EditorForm::Bounds(box), "40,40,340,160");
}

// The Edit menu names the step to undo or redo: a property's change by the
// property's name as the list shows it, the editor's own steps by their
// titles, the word alone when there is nothing.
TEST(EditorCommands, TheUndoAndRedoTitlesNameTheStep)
{
    ApplicationStrings strings;
    // The list is expected in a Resources folder beside the folder that holds the executable, so
    // the path goes two levels up from the executable and then down again.
    const std::filesystem::path resources =
        std::filesystem::path(testwidgets::DefaultsBundleExecutable()).parent_path().parent_path() / "Resources";
    std::filesystem::create_directories(resources);
    std::filesystem::copy_file(std::filesystem::path(OVAK_APP_RESOURCES) / "PropertyListJson.json",
                               resources / "PropertyListJson.json", std::filesystem::copy_options::overwrite_existing);
    // The property list must be in place before this call, since the names looked up below come
    // from it.
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    // Clears up on leaving the scope, also when an ASSERT below ends the test early. It is
    // declared before the menus and the form and so runs after both are gone; the form must not
    // outlive the manager.
    struct Done {
        std::filesystem::path fFile;
        ~Done()
        {
            VFormEditorMgr_JSON::DeInit();
            std::error_code ec;
            std::filesystem::remove(fFile, ec);
        }
    } done{resources / "PropertyListJson.json"};
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetGlobals().GetCommandName(210).ToStdString(), "Left");
    // An unknown number gives an empty name and not an error.
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetGlobals().GetCommandName(99999).ToStdString(), "");

    RecordedMenus menus;
    EditorForm form;
    auto& titles = menus.fRecord.fTitles;
    // The titles are written by this update and not by the step itself, which is why it is called
    // again before each check below.
    form.fEditor->UpdateMenusAndTools();
    EXPECT_EQ(titles.at(CodeOf("UNDO")), "Undo");
    EXPECT_EQ(titles.at(CodeOf("REDO")), "Redo");

    form.fEditor->SelectObject(form.Object("A"));
    VJSONLayoutCommand left(210);
    left.SetValue(VJSONValue(55.0), false);
    bool refresh = false;
    // The step is recorded under the property's number, and the title adds the name the list gives
    // for 210, "Left".
    ASSERT_TRUE(form.fEditor->SetProperty(210, &left, refresh));
    form.fEditor->UpdateMenusAndTools();
    EXPECT_EQ(titles.at(CodeOf("UNDO")), "Undo Left");

    ASSERT_TRUE(form.fEditor->DoKeyDown(29, 0, false));   // a move, the editor's own step
    form.fEditor->UpdateMenusAndTools();
    EXPECT_EQ(titles.at(CodeOf("UNDO")), "Undo Move");
    // After this the move is the step to redo and the property change is again the one to undo, so
    // both titles change at once.
    form.fEditor->DoUndo(true);
    form.fEditor->UpdateMenusAndTools();
    EXPECT_EQ(titles.at(CodeOf("UNDO")), "Undo Left");
    EXPECT_EQ(titles.at(CodeOf("REDO")), "Redo Move");

    // The document's own steps, by their numbers in the application's list.
    struct Step {
        const char* fCode;
        const char* fTitle;
    };
    const Step steps[] = {
        {"DUPL", "Undo Duplicate"}, {"oGrp", "Undo Group"}, {"oUng", "Undo Ungroup"}, {"oMvB", "Undo Order"}};
    // B joins A, which is still selected, so the commands below have two objects to work with. The
    // rows run on one form and their order matters: "oUng" needs the group that "oGrp" has just
    // made.
    form.Object("B")->SelectObject(form.fEditor.get(), true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fCode);
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf(step.fCode), 0, 0));
        form.fEditor->UpdateMenusAndTools();
        EXPECT_EQ(titles.at(CodeOf("UNDO")), step.fTitle);
    }
}

namespace {

std::string Members(const VLayoutNamedSelection* inGroup)
{
    // Puts the names together in the group's own order, as in "BC". A missing group gives an empty
    // string, so comparing it with the expected members fails without a crash.
    std::string names;
    if (inGroup != nullptr)
        for (const VJsonLayoutObject* member : inGroup->GetMembers())
            names += member->GetName().ToStdString();
    return names;
}

}   // namespace

// Group and ungroup from the menu commands, each one step undone and
// redone; the group's name is made free.
TEST(EditorCommands, GroupAndUngroupMakeAndUndoNamedGroups)
{
    EditorForm form;
    form.Object("A")->SelectObject(form.fEditor.get(), true);
    form.Object("U")->SelectObject(form.fEditor.get(), true);
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("oGrp"), 0, 0));
    ASSERT_NE(form.Group("Group"), nullptr);
    // A was selected before U, yet the members read "UA": the order within a group is not the
    // order of selection.
    EXPECT_EQ(Members(form.Group("Group")), "UA");
    EXPECT_TRUE(form.Group("Group")->IsSelected());
    EXPECT_EQ(Members(form.Group("G")), "BC") << "the other group stays as it was";

    ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("UNDO"), 0, 0));
    EXPECT_EQ(form.Group("Group"), nullptr);
    EXPECT_EQ(form.Object("A")->GetNamedSelection(), nullptr);
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("REDO"), 0, 0));
    EXPECT_EQ(Members(form.Group("Group")), "UA");

    // Ungrouping G selected as a whole removes it; the undo brings it back
    // with its members.
    form.fEditor->DeselectObjects(nullptr);
    form.fEditor->SelectNamedSelection(VString("G"));
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("oUng"), 0, 0));
    EXPECT_EQ(form.Group("G"), nullptr);
    EXPECT_EQ(form.Object("B")->GetNamedSelection(), nullptr);
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("UNDO"), 0, 0));
    EXPECT_EQ(Members(form.Group("G")), "BC");
    // Compares the objects themselves: after the undo the member must point to the very group the
    // form finds by name, not to a leftover of the removed one.
    EXPECT_EQ(form.Object("C")->GetNamedSelection(), form.Group("G"));
}

// Duplicating a group selected as a whole gives a group of the copies
// under the next free name; a member picked inside its group has its copy
// join that group. Undo takes the copies and the groups back.
TEST(EditorCommands, DuplicatedGroupsKeepTheirCopiesTogether)
{
    {
        SCOPED_TRACE("the group as a whole, twice");
        EditorForm form;
        form.fEditor->SelectNamedSelection(VString("G"));
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("DUPL"), 0, 0));
        EXPECT_EQ(form.fDocument.CountPageObjects(1), 6);
        VLayoutNamedSelection* copies = form.Group("G1");
        ASSERT_NE(copies, nullptr);
        ASSERT_EQ(copies->GetMembers().size(), 2u);
        // The selection moves from the group to its copies, so a second duplicate works on G1. Its
        // copies are then called "G2", the number being counted on and not added to as in "G11".
        EXPECT_TRUE(copies->IsSelected());
        EXPECT_FALSE(form.Group("G")->IsSelected());
        EXPECT_EQ(Members(form.Group("G")), "BC");
        for (const VJsonLayoutObject* copy : copies->GetMembers()) {
            EXPECT_TRUE(copy->IsSelected());
            EXPECT_EQ(copy->GetNamedSelection(), copies);
        }
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("DUPL"), 0, 0));
        ASSERT_NE(form.Group("G2"), nullptr) << "the next free name";
        EXPECT_EQ(form.Group("G2")->GetMembers().size(), 2u);
        // Two copies are added each time: 4 objects, then 6, then 8. The undos below go back the
        // same way, one group with its two copies per step.
        EXPECT_EQ(form.fDocument.CountPageObjects(1), 8);

        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("UNDO"), 0, 0));
        EXPECT_EQ(form.Group("G2"), nullptr);
        ASSERT_NE(form.Group("G1"), nullptr);
        EXPECT_EQ(form.Group("G1")->GetMembers().size(), 2u);
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("UNDO"), 0, 0));
        EXPECT_EQ(form.Group("G1"), nullptr);
        EXPECT_EQ(form.fDocument.CountPageObjects(1), 4);
        EXPECT_EQ(Members(form.Group("G")), "BC");
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("REDO"), 0, 0));
        EXPECT_EQ(form.Group("G1")->GetMembers().size(), 2u);
        EXPECT_EQ(form.fDocument.CountPageObjects(1), 6);
    }
    {
        SCOPED_TRACE("one member picked inside the group");
        EditorForm form;
        form.fEditor->SelectNamedSelection(VString("G"));
        // With the Command key a click inside a selected group picks the single member under it;
        // 140,40 lies in B, which covers 120..170 across and 30..60 down.
        form.Click(140, 40, kModifier_Command);   // B alone inside G
        ASSERT_EQ(form.Selected(), "B");
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("DUPL"), 0, 0));
        auto* copy = static_cast<VJsonLayoutObject*>(form.fDocument.GetLastOfPage(1));
        // The copy joins G, which grows from 2 to 3 members. The undo must take it out of the
        // group's list as well as off the page, as the last check of this block shows.
        EXPECT_EQ(copy->GetNamedSelection(), form.Group("G"));
        EXPECT_EQ(form.Group("G")->GetMembers().size(), 3u);
        EXPECT_EQ(form.fEditor->GetNamedSelections()->GetCount(), 1u) << "no group of one copy";
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("UNDO"), 0, 0));
        EXPECT_EQ(Members(form.Group("G")), "BC");
    }
    {
        SCOPED_TRACE("a loose object with the group: only the group's copies are grouped");
        EditorForm form;
        form.fEditor->SelectNamedSelection(VString("G"));
        form.Object("A")->SelectObject(form.fEditor.get(), true);
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(CodeOf("DUPL"), 0, 0));
        ASSERT_NE(form.Group("G1"), nullptr);
        // Three objects are copied but the new group has two members: the copy of A stays loose,
        // as A was.
        EXPECT_EQ(form.Group("G1")->GetMembers().size(), 2u);
        EXPECT_EQ(form.fEditor->GetNamedSelections()->GetCount(), 2u);
    }
}

// The group-name row of the property list renames the selection's group to
// a free name, one undo step; an empty name or a selection outside one
// group is refused.
TEST(EditorCommands, TheGroupNameRowRenamesTheGroupWithUndo)
{
    EditorForm form;
    form.fEditor->SelectNamedSelection(VString("G"));
    // Changes the name the way the property list does. The result tells whether anything was
    // changed, and outShown receives what the command holds afterwards, which is the name the row
    // would then display.
    auto rename = [&](const char* inName, std::string& outShown) {
        VJSONLayoutCommand command(VJSONLayoutDocument::kGroupNameProperty);
        command.SetString(VString(inName), false);
        bool refresh = false;
        const bool changed = form.fEditor->SetProperty(VJSONLayoutDocument::kGroupNameProperty, &command, refresh);
        outShown = command.GetString().ToStdString();
        return changed;
    };
    std::string shown;
    ASSERT_TRUE(rename("Pair", shown));
    EXPECT_EQ(shown, "Pair");
    EXPECT_EQ(form.Group("G"), nullptr);
    EXPECT_EQ(Members(form.Group("Pair")), "BC");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 1u);

    ASSERT_TRUE(rename("A", shown)) << "an object's name";
    // A is taken by an object, so group names and object names must differ from each other too.
    // The number 1 is added to get a free name, and the row shows the name really given.
    EXPECT_EQ(shown, "A1");
    EXPECT_NE(form.Group("A1"), nullptr);
    EXPECT_FALSE(rename("", shown));
    // On a refusal the command is given the present name back, so the row does not keep showing
    // the empty text that was typed.
    EXPECT_EQ(shown, "A1");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), 2u);

    ASSERT_TRUE(form.fDocument.Undo());
    // The steps come back in reverse order: A1 returns to Pair, and the second undo returns Pair
    // to G with its members unchanged.
    EXPECT_NE(form.Group("Pair"), nullptr);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(Members(form.Group("G")), "BC");
    ASSERT_TRUE(form.fDocument.Redo());
    EXPECT_NE(form.Group("Pair"), nullptr);

    // A with the group: the selection is not one group's.
    form.Object("A")->SelectObject(form.fEditor.get(), true);
    EXPECT_FALSE(rename("Other", shown));
    EXPECT_NE(form.Group("Pair"), nullptr);
}
