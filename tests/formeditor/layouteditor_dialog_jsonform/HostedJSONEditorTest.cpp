// The editing area of the project form editor's window as the form runtime
// builds it: a record named "editor_json" of a built-in dialog's form
// becomes the hosting object once the editor is installed (not in a user
// form, not under another name), with its drop settings; before it has an
// editor it ignores everything; with one, the mouse and keys reach the
// editor in its view coordinates, paint is drawn in the object's
// rectangle, its page's opening and closing reach the edited objects, no
// tip shows while a press tracks, the edit commands and actions act on the
// form, losing the focus ends a text typed in place, and a locked form
// only copies on cut and beeps on paste, undo and redo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VView.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace hosted_json_editor {

uint32_t Cmd(const char (&inCode)[5])
{
    return uint32_t(uint8_t(inCode[0])) << 24 | uint32_t(uint8_t(inCode[1])) << 16 | uint32_t(uint8_t(inCode[2])) << 8 |
           uint32_t(uint8_t(inCode[3]));
}

class DialogForm : public VFormContext {
public:
    bool IsInternalDialog() const override { return true; }
};

class UserForm : public VFormContext {};

// The data entry's focus change as it reaches the area.
struct FocusChange : VFormObject_EditorHost {
    static bool Lose(VFormObject_EditorHost& ioHost) { return (ioHost.*(&FocusChange::DoLoseFocus))(true); }
};

// A record of the form, 400 x 300 at (20, 10), and the object the control
// factory builds for it in the context.
struct Made {
    Made(VFormContext& ioContext, const char* inName) : fRecord(newlien())
    {
        lienobj* active = ObjRecord<lienobj>(fRecord);
        active->type = kObjType_Active;
        active->valueKind = CV_Text;
        active->name = VString(inName);
        active->bounds = Rect{10, 20, 310, 420};
        fObject.reset(VFormObject_Control::Instantiate(&ioContext, fRecord, 1, nullptr));
    }
    ~Made()
    {
        fObject.reset();
        DisposeObjHandle(fRecord);
    }
    VFormObject_LayoutEditor_JSONForm* Host() const
    {
        return dynamic_cast<VFormObject_LayoutEditor_JSONForm*>(fObject.get());
    }

    obj** fRecord;
    std::unique_ptr<VFormObject_runtime> fObject;
};

// The fixture form (four rectangles, B and C grouped), edited in the area
// of a dialog.
class HostedJSONEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VFormEditorDialogDelegate_JSONForm::Install(); }

    void SetUp() override
    {
        VSound::ResetRecords();
        VScrap::GetPublicScrap().ClearAllData();
        fHost = fMade.Host();
        ASSERT_NE(fHost, nullptr);
    }

    // The area's editor of the fixture's document (the fixture's own
    // editor goes: one editor a document).
    LayoutEditor_JSONForm* Edit()
    {
        fForm.fEditor.reset();
        LayoutEditor_JSONForm* editor = fHost->EditLayout(&fForm.fDocument);
        if (editor != nullptr)
            editor->SetHost(&fForm.fHost);
        return editor;
    }
    ~HostedJSONEditor() override { (void)fHost->EditLayout(nullptr); }

    // A form point as the data entry gives it: in the dialog's coordinates.
    VPoint At(int inH, int inV) const { return VPoint{inH + 20.0, inV + 10.0}; }
    void Press(int inH, int inV, uint32_t inModifiers = 0)
    {
        fTicks += 100;
        fHost->DoMouseDown(VMouseEvent(kEventSub_MouseDown, VWindow(), fTicks, At(inH, inV), inModifiers));
    }
    void Release(int inH, int inV, uint32_t inModifiers = 0)
    {
        fHost->DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), fTicks, At(inH, inV), inModifiers));
    }
    void MoveTo(int inH, int inV)
    {
        fHost->DoCapturedMouseMove(VMouseEvent(kEventSub_MouseMoved, VWindow(), fTicks, At(inH, inV), 0));
    }
    int32_t Key(const char* inText, uint16_t inCode = 0)
    {
        return fHost->DoKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(inText), inCode, 0));
    }
    std::string Bounds(const char* inName) const { return editortests::EditorForm::Bounds(fForm.Object(inName)); }
    size_t Objects() const
    {
        size_t n = 0;
        for (::LayoutObject* o = fForm.fDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject())
            ++n;
        return n;
    }
    size_t Beeps() const { return VSound::GetPlayed().size(); }

    DialogForm fDialog;
    editortests::EditorForm fForm;
    Made fMade{fDialog, "editor_json"};
    VFormObject_LayoutEditor_JSONForm* fHost = nullptr;
    uint32_t fTicks = 1000;
};

}   // namespace hosted_json_editor

using namespace hosted_json_editor;

TEST_F(HostedJSONEditor, OnlyADialogsEditorJSONObjectIsTheHostWithItsDropSettings)
{
    UserForm user;
    struct Case {
        VFormContext* context;
        const char* name;
        bool host;
    };
    const Case cases[] = {
        {&fDialog, "editor_json", true},
        {&fDialog, "Editor_json", false},
        {&fDialog, "editor", false},
        {&user, "editor_json", false},
    };
    for (const Case& c : cases) {
        Made made(*c.context, c.name);
        ASSERT_NE(made.fObject, nullptr) << c.name;
        EXPECT_EQ(made.Host() != nullptr, c.host) << c.name << (c.context == &user ? " in a user form" : "");
    }
    const VDragDropSettings* settings = fHost->GetDragDropSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->fDraggable, 0);
    EXPECT_EQ(settings->fDroppable, 1);
    EXPECT_TRUE(settings->CanAcceptDragContent(1024));
    EXPECT_FALSE(settings->CanAcceptDragContent(512));
    EXPECT_TRUE(settings->CanAcceptDragSignature(VString("__OBJECT8Z__")));
    std::vector<VString> drag;
    settings->GetDragSignatures(drag);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_TRUE(drag[0].EqualToStringRaw(VString("__OBJECT8Z__")));
    EXPECT_TRUE(fHost->IsFocusable());
}

TEST_F(HostedJSONEditor, WithoutAnEditorEveryEventIsIgnored)
{
    Press(40, 40);
    Release(40, 40);
    EXPECT_EQ(Key("a"), 0);
    EXPECT_FALSE(fHost->DoScrollWheel(VWheelEvent(VWindow(), 1, At(40, 40), 0, 3)));
    for (uint32_t command : {Cmd("UNDO"), Cmd("CUT "), Cmd("PAST"), Cmd("SLAL")})
        EXPECT_FALSE(fHost->DoProcess8ZCommand(command, 0, 0)) << command;
    EXPECT_FALSE(fHost->IAH_InvokeAction(VString("selectAll")));
    VScrap scrap;
    VRecordingGraphicContext gc;
    fHost->DoPaint(gc, false);
    EXPECT_TRUE(gc.GetLines().empty());
    EXPECT_EQ(fForm.Selected(), "");
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(HostedJSONEditor, MouseKeysPaintAndEditCommandsReachTheEditorInItsCoordinates)
{
    LayoutEditor_JSONForm* editor = Edit();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fHost->GetEditor(), editor);
    // The editor's view is the object's rectangle.
    EXPECT_EQ(editor->GetViewRect().width, 400);
    EXPECT_EQ(editor->GetViewRect().height, 300);

    // A click in A, in the dialog's coordinates, selects it; untranslated
    // it would fall beside every object.
    Press(25, 25);
    Release(25, 25);
    EXPECT_EQ(fForm.Selected(), "A");
    // A press on a member of the group, moved and released: the group
    // follows the mouse.
    // No tip shows while the press tracks; the area's tip comes back after.
    fHost->SetTipText(VString("The form"), nullptr);
    VString tip;
    Press(140, 40);
    MoveTo(150, 50);
    fHost->GetTipText(tip, nullptr);
    EXPECT_TRUE(tip.IsEmpty()) << "a tip while dragging";
    MoveTo(160, 70);
    Release(160, 70);
    fHost->GetTipText(tip, nullptr);
    EXPECT_EQ(tip.ToStdString(), "The form");
    EXPECT_EQ(fForm.Selected(), "BC");
    EXPECT_EQ(Bounds("B"), "140,60,190,90");
    EXPECT_EQ(Bounds("C"), "140,120,190,150");

    // Keys: a tool letter goes to the window through the editor; an arrow
    // moves the selection by a point.
    EXPECT_EQ(Key("t"), 1);
    EXPECT_EQ(fForm.fHost.fKeys, "t");
    EXPECT_EQ(Key("", 124), 1);
    EXPECT_EQ(Bounds("B"), "141,60,191,90");
    // A key's release is taken without effect.
    EXPECT_EQ(fHost->DoKey(VKeyEvent(kEventSub_KeyUp, VWindow(), 0, VString("t"), 0, 0)), 1);
    EXPECT_EQ(fForm.fHost.fKeys, "t");

    // The paint is the editor's, moved into the object's rectangle; a
    // printed form draws nothing of it.
    VRecordingGraphicContext painted;
    fHost->DoPaint(painted, false);
    EXPECT_FALSE(painted.GetLines().empty());
    VRecordingGraphicContext printed;
    fHost->DoPaint(printed, true);
    EXPECT_TRUE(printed.GetLines().empty());

    // Select all, cut and undo by the commands and by the actions.
    EXPECT_TRUE(fHost->DoProcess8ZCommand(Cmd("SLAL"), 0, 0));
    EXPECT_EQ(fForm.Selected(), "UABC");
    EXPECT_TRUE(fHost->DoProcess8ZCommand(Cmd("CUT "), 0, 0));
    EXPECT_EQ(Objects(), 0u);
    EXPECT_TRUE(fHost->IAH_InvokeAction(VString("undo")));
    EXPECT_EQ(Objects(), 4u);
    EXPECT_EQ(Bounds("B"), "141,60,191,90");
    EXPECT_TRUE(fHost->IAH_InvokeAction(VString("redo")));
    EXPECT_EQ(Objects(), 0u);
    EXPECT_TRUE(fHost->DoProcess8ZCommand(Cmd("PAST"), 0, 0));
    EXPECT_EQ(Objects(), 4u);
    EXPECT_TRUE(fHost->DoScrollWheel(VWheelEvent(VWindow(), 1, At(40, 40), 0, 3)));
    EXPECT_EQ(Beeps(), 0u);
}

namespace {

// An object of the form that writes down each opening and closing of its
// page.
class PageWatcher : public testwidgets::TestButton {
public:
    PageWatcher(VJSONLayoutDocument* inDocument, std::string* ioLog)
        : TestButton(inDocument, testwidgets::Parse(R"({"type":"button"})").Get()), fLog(ioLog)
    {
        SetName(VString("W"));
    }
    void DoPageOpened(short inPage) override { *fLog += "+" + std::to_string(inPage) + " "; }
    void DoPageClosed(short inPage) override { *fLog += "-" + std::to_string(inPage) + " "; }

private:
    std::string* fLog;
};

}   // namespace

// The area's page opening and closing in the dialog reach the edited
// form's objects; before the area has an editor they reach nothing.
TEST_F(HostedJSONEditor, TheAreasPageOpeningAndClosingReachTheEditedObjects)
{
    std::string log;
    fForm.fDocument.AddObjectToPage(new PageWatcher(&fForm.fDocument, &log), 1);
    fHost->PageOpened(1);
    fHost->PageClosed(1);
    EXPECT_EQ(log, "");
    ASSERT_NE(Edit(), nullptr);
    fHost->PageOpened(1);
    EXPECT_EQ(log, "+1 ");
    fHost->PageClosed(1);
    EXPECT_EQ(log, "+1 -1 ");
}

TEST_F(HostedJSONEditor, LosingTheFocusEndsTheTextTypedInPlaceKeepingIt)
{
    constexpr const char* kTextForm =
        R"({"width":300,"height":200,"pages":[null,{"objects":{)"
        R"("T":{"type":"text","text":"Hello","left":20,"top":20,"width":100,"height":20}}}]})";
    editortests::EditorForm form(kTextForm);
    VView view{VRect{0, 0, 400, 300}};
    form.fDocument.SetDocumentView(&view);
    form.fEditor.reset();
    LayoutEditor_JSONForm* editor = fHost->EditLayout(&form.fDocument);
    ASSERT_NE(editor, nullptr);
    // Two slow clicks open the text, typed over through the area.
    Press(50, 30);
    Release(50, 30);
    Press(50, 30);
    Release(50, 30);
    ASSERT_EQ(editor->GetEditObject(), form.Object("T"));
    EXPECT_EQ(fHost->DoKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("Bye"), 0, kModifier_TextInput)), 1);
    EXPECT_TRUE(FocusChange::Lose(*fHost));
    EXPECT_EQ(editor->GetEditObject(), nullptr);
    VString text;
    form.Object("T")->EditInPlace_GetText(text);
    EXPECT_EQ(text.ToStdString(), "Bye");
    (void)fHost->EditLayout(nullptr);
    form.fDocument.SetDocumentView(nullptr);
}

TEST_F(HostedJSONEditor, ALockedFormOnlyCopiesOnCutAndBeepsOnPasteUndoAndRedo)
{
    LayoutEditor_JSONForm* editor = Edit();
    ASSERT_NE(editor, nullptr);
    // One step to undo, then the form is read again read-only.
    EXPECT_TRUE(fHost->SelectAll());
    editor->DeselectObjects();
    editor->SelectObject(fForm.Object("A"));
    ASSERT_TRUE(fHost->Cut());
    ASSERT_EQ(Objects(), 3u);
    const size_t steps = fForm.fDocument.CountUndoSteps();
    ASSERT_GT(steps, 0u);
    VJSONValue root;
    const char* text = editortests::kGroupedForm;
    ASSERT_EQ(VJSONImporter::ParseUTF8(text, std::char_traits<char>::length(text), root), VE_OK);
    ASSERT_TRUE(fForm.fDocument._ReadJSONLayout(root.GetObject()));
    ASSERT_TRUE(editor->IsLocked());
    fForm.fDocument.SetCurrentPage(1);
    const size_t kept = Objects();
    const size_t keptSteps = fForm.fDocument.CountUndoSteps();

    VScrap::GetPublicScrap().ClearAllData();
    // Cut copies the selection and leaves the form as it is.
    EXPECT_TRUE(fHost->SelectAll());
    EXPECT_TRUE(fHost->DoProcess8ZCommand(Cmd("CUT "), 0, 0));
    EXPECT_EQ(Objects(), kept);
    EXPECT_GT(VScrap::GetPublicScrap().GetItemCount(), 0u) << "nothing copied";
    EXPECT_EQ(Beeps(), 0u);
    // Paste, undo and redo beep, by command and by action, and change nothing.
    struct Step {
        const char* action;
        uint32_t command;
    };
    const Step steps_[] = {{"paste", Cmd("PAST")}, {"undo", Cmd("UNDO")}, {"redo", Cmd("REDO")}};
    size_t beeps = 0;
    for (const Step& s : steps_) {
        EXPECT_TRUE(fHost->IAH_InvokeAction(VString(s.action))) << s.action;
        EXPECT_TRUE(fHost->DoProcess8ZCommand(s.command, 0, 0)) << s.action;
        beeps += 2;
        EXPECT_EQ(Beeps(), beeps) << s.action;
        EXPECT_EQ(Objects(), kept) << s.action;
        EXPECT_EQ(fForm.fDocument.CountUndoSteps(), keptSteps) << s.action;
    }
    // Clear goes to the editor, which keeps a locked form as it is.
    (void)fHost->DoProcess8ZCommand(Cmd("CLER"), 0, 0);
    EXPECT_EQ(Objects(), kept);
}
