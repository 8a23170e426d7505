// The editing area of the binary editor's window as the form runtime
// builds it: a record named "editor" of a built-in dialog's form becomes
// the hosting object once the editors are installed (not in a user form,
// not under another name), with its drop settings; before it has an editor
// it ignores everything; with one, clicks reach the editor in its view
// coordinates, paint is drawn in the object's rectangle, the edit commands
// and actions act on the form, and a locked form only copies on cut and
// beeps on paste, undo and redo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/vformobject_layouteditor/detail/VFormObject_LayoutEditor.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace hosted_editor {

uint32_t Cmd(const char (&inCode)[5])
{
    return uint32_t(uint8_t(inCode[0])) << 24 | uint32_t(uint8_t(inCode[1])) << 16 | uint32_t(uint8_t(inCode[2])) << 8 |
           uint32_t(uint8_t(inCode[3]));
}

bool HoldsObjects() { return VScrap::GetPublicScrap().GetItemCount() > 0; }

class DialogForm : public VFormContext {
public:
    bool IsInternalDialog() const override { return true; }
};

class UserForm : public VFormContext {};

// A record of the form, 500 x 400 at (20, 10), and the object the
// control factory builds for it in the context.
struct Made {
    Made(VFormContext& ioContext, const char* inName) : fRecord(newlien())
    {
        lienobj* active = ObjRecord<lienobj>(fRecord);
        active->type = kObjType_Active;
        active->valueKind = CV_Text;
        active->name = VString(inName);
        active->bounds = Rect{10, 20, 410, 520};
        fObject.reset(VFormObject_Control::Instantiate(&ioContext, fRecord, 1, nullptr));
    }
    ~Made()
    {
        fObject.reset();
        DisposeObjHandle(fRecord);
    }
    VFormObject_LayoutEditor* Host() const { return dynamic_cast<VFormObject_LayoutEditor*>(fObject.get()); }

    obj** fRecord;
    std::unique_ptr<VFormObject_runtime> fObject;
};

std::string ShowRect(const Rect& inR)
{
    return std::to_string(inR.top) + "," + std::to_string(inR.left) + "," + std::to_string(inR.bottom) + "," +
           std::to_string(inR.right);
}

class HostedLayoutEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VFormEditorMgr_IFF::Install(); }

    void SetUp() override
    {
        fDoc.SetCurrentPage(1);
        for (const Rect& r : {Rect{20, 30, 70, 130}, Rect{100, 30, 150, 130}}) {
            ::LayoutObject* o = fDoc.CreateNewObject(1, Point{r.top, r.left}, true, true);
            o->SetBounds(r);
        }
        fDoc.DeselectAll();
        fDoc.GetUndo().Reset();
        VSound::ResetRecords();
        VScrap::GetPublicScrap().ClearAllData();
    }

    std::vector<std::string> Bounds() const
    {
        std::vector<std::string> out;
        for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            out.push_back(ShowRect(o->GetBounds()));
        return out;
    }
    size_t Selected() const { return fDoc.GetSelection().size(); }
    size_t Beeps() const { return VSound::GetPlayed().size(); }

    // A press and release at a form point of the edited form, as the data
    // entry hands them on: in the dialog's coordinates.
    void Click(VFormObject_LayoutEditor& ioHost, Point inFormPoint)
    {
        ioHost.GetEditor()->FormToScreen(&inFormPoint);
        const VPoint at{inFormPoint.h + 20.0, inFormPoint.v + 10.0};
        fTicks += 100;
        ioHost.DoMouseDown(VMouseEvent(kEventSub_MouseDown, VWindow(), fTicks, at, 0));
        ioHost.DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), fTicks, at, 0));
    }

    VIFFLayoutContent fDoc;
    uint32_t fTicks = 1000;
};

}   // namespace hosted_editor

using namespace hosted_editor;

TEST_F(HostedLayoutEditor, OnlyADialogsEditorObjectIsTheHostWithItsDropSettings)
{
    DialogForm dialog;
    UserForm user;
    struct Case {
        VFormContext* context;
        const char* name;
        bool host;
    };
    const Case cases[] = {
        {&dialog, "editor", true},
        {&dialog, "Editor", false},
        {&dialog, "editor2", false},
        {&user, "editor", false},
    };
    for (const Case& c : cases) {
        Made made(*c.context, c.name);
        ASSERT_NE(made.fObject, nullptr) << c.name;
        EXPECT_EQ(made.Host() != nullptr, c.host) << c.name << (c.context == &user ? " in a user form" : "");
    }

    Made made(dialog, "editor");
    VFormObject_LayoutEditor* host = made.Host();
    ASSERT_NE(host, nullptr);
    const VDragDropSettings* settings = host->GetDragDropSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->fDraggable, 0);
    EXPECT_EQ(settings->fDroppable, 1);
    EXPECT_EQ(settings->fAutomaticDrag, 0);
    EXPECT_EQ(settings->fAutomaticDrop, 0);
    EXPECT_TRUE(settings->CanAcceptDragContent(0x400));
    EXPECT_FALSE(settings->CanAcceptDragContent(0x200));
    EXPECT_TRUE(settings->CanAcceptDragSignature(VString("__OBJECT8Z__")));
    std::vector<VString> drag;
    settings->GetDragSignatures(drag);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_TRUE(drag[0].EqualToStringRaw(VString("__OBJECT8Z__")));
    EXPECT_TRUE(host->IsFocusable());
}

TEST_F(HostedLayoutEditor, WithoutAnEditorEveryEventIsIgnored)
{
    DialogForm dialog;
    Made made(dialog, "editor");
    VFormObject_LayoutEditor* host = made.Host();
    ASSERT_NE(host, nullptr);
    host->DoMouseDown(VMouseEvent(kEventSub_MouseDown, VWindow(), 1, VPoint{40, 40}, 0));
    host->DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), 1, VPoint{40, 40}, 0));
    EXPECT_EQ(host->DoKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("a"), 0, 0)), 0);
    EXPECT_FALSE(host->DoScrollWheel(VWheelEvent(VWindow(), 1, VPoint{40, 40}, 0, 3)));
    for (uint32_t command : {Cmd("UNDO"), Cmd("CUT "), Cmd("PAST"), Cmd("SLAL")})
        EXPECT_FALSE(host->DoProcess8ZCommand(command, 0, 0)) << command;
    EXPECT_FALSE(host->IAH_InvokeAction(VString("selectAll")));
    VRecordingGraphicContext gc;
    host->DoPaint(gc, false);
    EXPECT_TRUE(gc.GetLines().empty());
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(HostedLayoutEditor, ClicksPaintAndEditCommandsReachTheEditor)
{
    DialogForm dialog;
    Made made(dialog, "editor");
    VFormObject_LayoutEditor* host = made.Host();
    ASSERT_NE(host, nullptr);
    LayoutEditor* editor = host->EditLayout(&fDoc, nullptr, 1, 1);
    ASSERT_NE(editor, nullptr);
    editor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
    // The editor's view is the object's rectangle.
    EXPECT_EQ(editor->GetViewRect().width, 500);
    EXPECT_EQ(editor->GetViewRect().height, 400);

    // A click near the second object's bottom right corner, in the
    // dialog's coordinates, selects it (untranslated it would fall beside).
    Click(*host, Point{145, 125});
    ASSERT_EQ(Selected(), 1u);
    EXPECT_EQ(ShowRect(fDoc.GetSelection()[0]->GetBounds()), "100,30,150,130");
    // A click beside the objects deselects.
    Click(*host, Point{300, 300});
    EXPECT_EQ(Selected(), 0u);

    // The paint is the editor's, moved into the object's rectangle; a
    // printed form draws nothing of it.
    VRecordingGraphicContext painted;
    host->DoPaint(painted, false);
    EXPECT_FALSE(painted.GetLines().empty());
    VRecordingGraphicContext printed;
    host->DoPaint(printed, true);
    EXPECT_TRUE(printed.GetLines().empty());

    // Select all, cut and undo by the commands and by the actions.
    const std::vector<std::string> before = Bounds();
    EXPECT_TRUE(host->DoProcess8ZCommand(Cmd("SLAL"), 0, 0));
    EXPECT_EQ(Selected(), 2u);
    EXPECT_TRUE(host->DoProcess8ZCommand(Cmd("CUT "), 0, 0));
    EXPECT_TRUE(Bounds().empty());
    EXPECT_TRUE(HoldsObjects());
    EXPECT_TRUE(host->IAH_InvokeAction(VString("undo")));
    EXPECT_EQ(Bounds(), before);
    EXPECT_TRUE(host->IAH_InvokeAction(VString("redo")));
    EXPECT_TRUE(Bounds().empty());
    EXPECT_TRUE(host->DoProcess8ZCommand(Cmd("PAST"), 0, 0));
    EXPECT_EQ(Bounds().size(), 2u);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(HostedLayoutEditor, ALockedFormOnlyCopiesOnCutAndBeepsOnPasteUndoAndRedo)
{
    DialogForm dialog;
    Made made(dialog, "editor");
    VFormObject_LayoutEditor* host = made.Host();
    ASSERT_NE(host, nullptr);
    LayoutEditor* editor = host->EditLayout(&fDoc, nullptr, 1, 1);
    ASSERT_NE(editor, nullptr);
    editor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
    // One step to undo, then the form is locked.
    EXPECT_TRUE(host->SelectAll());
    ::LayoutObject* first = fDoc.GetFirstObject(1);
    ASSERT_NE(first, nullptr);
    fDoc.DeselectAll();
    editor->SelectObject(first);
    ASSERT_TRUE(host->Cut());
    ASSERT_EQ(Bounds().size(), 1u);
    fDoc.DeselectAll();
    editor->SetLockRequest([](bool) { return false; });
    ASSERT_TRUE(editor->Lock(false, false));
    ASSERT_FALSE(editor->IsUnlocked());

    const std::vector<std::string> kept = Bounds();
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    VScrap::GetPublicScrap().ClearAllData();
    // Cut copies the selection and leaves the form as it is.
    EXPECT_TRUE(host->SelectAll());
    EXPECT_TRUE(host->DoProcess8ZCommand(Cmd("CUT "), 0, 0));
    EXPECT_EQ(Bounds(), kept);
    EXPECT_TRUE(HoldsObjects());
    EXPECT_EQ(Beeps(), 0u);
    // Paste, undo and redo beep, by command and by action, and change nothing.
    struct Step {
        const char* action;
        uint32_t command;
    };
    const Step steps_[] = {{"paste", Cmd("PAST")}, {"undo", Cmd("UNDO")}, {"redo", Cmd("REDO")}};
    size_t beeps = 0;
    for (const Step& s : steps_) {
        EXPECT_TRUE(host->IAH_InvokeAction(VString(s.action))) << s.action;
        EXPECT_TRUE(host->DoProcess8ZCommand(s.command, 0, 0)) << s.action;
        beeps += 2;
        EXPECT_EQ(Beeps(), beeps) << s.action;
        EXPECT_EQ(Bounds(), kept) << s.action;
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps) << s.action;
    }
    // Clear goes to the editor, which keeps a locked form as it is.
    (void)host->DoProcess8ZCommand(Cmd("CLER"), 0, 0);
    EXPECT_EQ(Bounds(), kept);
}
