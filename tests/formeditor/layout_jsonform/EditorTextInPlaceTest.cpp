// Typing an object's text in place in the project form editor: what opens
// the text (a slow second click on a selected object, a text tool's click,
// Enter), what does not (a double-click, a locked form, two objects
// selected), and what closes it (Return, Escape, a click outside), the
// typed text kept as one undo step.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/detail/VEditInPlace.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VView.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"

using namespace ovak;
using namespace editortests;

namespace {

constexpr const char* kTextForm = R"({"width":300,"height":200,"pages":[null,{"objects":{)"
                                  R"("T":{"type":"text","text":"Hello","left":20,"top":20,"width":100,"height":20},)"
                                  R"("K":{"type":"button","text":"OK","left":20,"top":80,"width":80,"height":24},)"
                                  R"("R":{"type":"rectangle","left":200,"top":20,"width":40,"height":40}}}]})";

// The form with its editor in a view the text views open in.
struct TextForm : EditorForm {
    TextForm() : EditorForm(kTextForm) { fDocument.SetDocumentView(&fView); }
    ~TextForm() { fEditor.reset(); }
    std::string Text(const char* inName)
    {
        VString text;
        Object(inName)->EditInPlace_GetText(text);
        return text.ToStdString();
    }
    void Press(int inH, int inV, uint32_t inTicks, int inClicks = 1)
    {
        fEditor->DoMouseDown(Point{int16_t(inV), int16_t(inH)}, 0, inClicks, false, inTicks);
        fEditor->DoMouseUp(Point{int16_t(inV), int16_t(inH)}, 0);
    }
    bool Type(const char* inText, uint16_t inCode = 0, uint32_t inModifiers = kModifier_TextInput)
    {
        return fEditor->DoEditInPlaceKey(
            VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(inText), inCode, inModifiers));
    }
    std::string Typed() const
    {
        VJsonLayoutObject* editing = fEditor->GetEditObject();
        return editing != nullptr && editing->GetEditInPlaceControl() != nullptr
                   ? editing->GetEditInPlaceControl()->GetText().ToStdString()
                   : "(closed)";
    }
    VView fView{VRect{0, 0, 400, 300}};
};

}   // namespace

TEST(EditorTextInPlace, ASlowSecondClickOpensTheTextAndReturnKeepsItAsOneUndoStep)
{
    struct Case {
        const char* name;
        const char* object;
        int h, v;
        const char* before;
    } cases[] = {
        {"a static text", "T", 50, 30, "Hello"},
        {"a button", "K", 50, 90, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextForm form;
        const size_t steps = form.fDocument.CountUndoSteps();
        form.Press(c.h, c.v, 100);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr) << "the first click selects";
        form.Press(c.h, c.v, 160);
        ASSERT_EQ(form.fEditor->GetEditObject(), form.Object(c.object));
        EXPECT_EQ(form.Typed(), c.before);
        // All the text is selected: typing replaces it.
        EXPECT_TRUE(form.Type("Go"));
        EXPECT_EQ(form.Typed(), "Go");
        EXPECT_FALSE(form.fDocument.IsDirty()) << "nothing changes before the edit ends";

        EXPECT_TRUE(form.Type("\r", 36, 0));
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
        EXPECT_EQ(form.fView.GetChildCount(), 0u) << "the text view is gone";
        EXPECT_EQ(form.Text(c.object), "Go");
        EXPECT_TRUE(form.Object(c.object)->IsSelected());
        EXPECT_TRUE(form.fDocument.IsDirty());
        ASSERT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
        ASSERT_TRUE(form.fDocument.Undo());
        EXPECT_EQ(form.Text(c.object), c.before);
    }
}

TEST(EditorTextInPlace, WhatDoesNotOpenTheText)
{
    {
        SCOPED_TRACE("a double-click");
        TextForm form;
        form.Press(50, 30, 100);
        form.Press(50, 30, 105, 2);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
    }
    {
        SCOPED_TRACE("a second click long after, or elsewhere, or of no known time");
        TextForm form;
        form.Press(50, 30, 100);
        form.Press(50, 30, 2200);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
        form.Press(55, 30, 2300);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
        form.Press(55, 30, LayoutEditor_JSONForm::kNoTicks);
        form.Press(55, 30, LayoutEditor_JSONForm::kNoTicks);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
    }
    {
        SCOPED_TRACE("an object without a text");
        TextForm form;
        form.Press(210, 30, 100);
        form.Press(210, 30, 110);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
        EXPECT_EQ(form.Selected(), "R");
    }
    {
        SCOPED_TRACE("a locked form");
        TextForm form;
        // Read again as a form to show, not to edit.
        VJSONValue root;
        ASSERT_EQ(VJSONImporter::ParseUTF8(kTextForm, std::char_traits<char>::length(kTextForm), root), VE_OK);
        ASSERT_TRUE(form.fDocument._ReadJSONLayout(root.GetObject()));
        ASSERT_TRUE(form.fEditor->IsLocked());
        form.Press(50, 30, 100);
        form.Press(50, 30, 110);
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
        EXPECT_FALSE(form.fEditor->TryToEditText());
    }
    {
        SCOPED_TRACE("Enter with two objects selected");
        TextForm form;
        form.Object("T")->SelectObject(form.fEditor.get(), true);
        form.Object("K")->SelectObject(form.fEditor.get(), true);
        EXPECT_TRUE(form.fEditor->DoKeyDown(13, 0, false));
        EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
    }
}

TEST(EditorTextInPlace, EnterAndTheTextToolOpenItEscapeAndAClickOutsideCloseIt)
{
    TextForm form;
    // Enter on the one selected text: all of it selected, the text tool on.
    form.Press(50, 30, 100);
    EXPECT_TRUE(form.fEditor->DoKeyDown(13, 0, false));
    ASSERT_EQ(form.fEditor->GetEditObject(), form.Object("T"));
    EXPECT_EQ(form.fEditor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_Text);
    EXPECT_TRUE(form.Type("Name"));
    // The editor's keys are the text's: an arrow moves the caret, not the
    // object.
    EXPECT_TRUE(form.Type("", 123, 0));
    EXPECT_EQ(EditorForm::Bounds(form.Object("T")), "20,20,120,40");
    EXPECT_TRUE(form.Type("s"));
    EXPECT_EQ(form.Typed(), "Namse");
    EXPECT_FALSE(form.Type("c", 0, kModifier_Command)) << "Command keys are the menus'";
    // Escape ends the edit with what was typed, and the arrow tool is back.
    EXPECT_TRUE(form.Type("\x1b", 53, 0));
    EXPECT_EQ(form.Text("T"), "Namse");
    EXPECT_EQ(form.fEditor->GetCurrentTool(), LayoutEditor_JSONForm::kTool_Arrow);

    // The text tool's click on a text opens it with the caret, nothing
    // selected; a click outside ends it and takes the click.
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Text, false);
    form.Press(50, 30, 500);
    ASSERT_EQ(form.fEditor->GetEditObject(), form.Object("T"));
    EXPECT_TRUE(form.Type("!"));
    EXPECT_EQ(form.Typed().size(), std::string("Namse!").size());
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    EXPECT_EQ(form.fEditor->GetEditObject(), nullptr) << "leaving the text tool ends the edit";
    const std::string kept = form.Text("T");
    EXPECT_NE(kept.find('!'), std::string::npos);

    form.Press(50, 30, 900);
    form.Press(50, 30, 950);
    ASSERT_EQ(form.fEditor->GetEditObject(), form.Object("T"));
    EXPECT_TRUE(form.Type("Title"));
    form.Press(210, 30, 1000);
    EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
    EXPECT_EQ(form.Text("T"), "Title");
    EXPECT_EQ(form.Selected(), "R") << "the click outside selects what it is on";
    EXPECT_FALSE(form.Type("x")) << "no edit open: the key is not taken";
}

TEST(EditorTextInPlace, CommandsWhileATextIsTypedGoToTheTextOrEndItFirst)
{
    auto code = [](const char* inText) {
        return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
               (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
    };
    TextForm form;
    const size_t steps = form.fDocument.CountUndoSteps();
    form.Press(50, 30, 100);
    form.Press(50, 30, 150);
    ASSERT_EQ(form.fEditor->GetEditObject(), form.Object("T"));
    EXPECT_TRUE(form.Type("Typed"));
    // Select All selects the text, not the objects.
    EXPECT_TRUE(form.fEditor->Handle8ZCommand(code("SLAL")));
    EXPECT_EQ(form.Selected(), "T");
    ASSERT_EQ(form.fEditor->GetEditObject(), form.Object("T"));
    EXPECT_TRUE(form.Type("Again"));
    EXPECT_EQ(form.Typed(), "Again");
    // Undo ends the edit, whose text is the step undone.
    EXPECT_TRUE(form.fEditor->Handle8ZCommand(code("UNDO")));
    EXPECT_EQ(form.fEditor->GetEditObject(), nullptr);
    EXPECT_EQ(form.fView.GetChildCount(), 0u);
    EXPECT_EQ(form.Text("T"), "Hello");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps);
    // An edit left open when the editor goes leaves no text view behind.
    form.Press(50, 30, 300);
    form.Press(50, 30, 350);
    ASSERT_NE(form.fEditor->GetEditObject(), nullptr);
    EXPECT_TRUE(form.Type("Gone"));
    form.fEditor.reset();
    EXPECT_EQ(form.fView.GetChildCount(), 0u);
    EXPECT_EQ(form.Text("T"), "Hello");
}
