// The entry-order tool of the project form editor: a drag from one object
// to another puts the other right after it, a Shift-click takes an object
// out, and a rubber band orders what it meets by place (with Shift takes
// it out), each one undo step; objects that take no part stay out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"

using namespace ovak;
using namespace editortests;

namespace {

// P, Q and R in a row (R placed first in the z-order), and a rectangle.
constexpr const char* kButtonsForm =
    R"({"width":400,"height":200,"pages":[null,{"objects":{)"
    R"("R":{"type":"button","text":"R","left":250,"top":20,"width":80,"height":24,"focusable":true},)"
    R"("P":{"type":"button","text":"P","left":20,"top":20,"width":80,"height":24,"focusable":true},)"
    R"("Q":{"type":"button","text":"Q","left":130,"top":20,"width":80,"height":24,"focusable":true},)"
    R"("S":{"type":"rectangle","left":20,"top":100,"width":80,"height":40}}}]})";

// The same page with a field M on page 0.
constexpr const char* kWithPage0Form =
    R"({"width":400,"height":200,"pages":[{"objects":{)"
    R"("M":{"type":"input","left":20,"top":150,"width":80,"height":24}}},{"objects":{)"
    R"("R":{"type":"button","text":"R","left":250,"top":20,"width":80,"height":24,"focusable":true},)"
    R"("P":{"type":"button","text":"P","left":20,"top":20,"width":80,"height":24,"focusable":true},)"
    R"("Q":{"type":"button","text":"Q","left":130,"top":20,"width":80,"height":24,"focusable":true},)"
    R"("S":{"type":"rectangle","left":20,"top":100,"width":80,"height":40}}}]})";

// The numbers the entry-order badges of the objects show, in z-order.
std::string Badges(EditorForm& ioForm)
{
    // The editor shows the badges of the selected objects.
    ioForm.fEditor->SetExtraDescription(ILayoutEditor::kExtra_EntryOrder);
    ioForm.fDocument.SelectAll();
    VRecordingGraphicContext recording;
    ioForm.fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
    ioForm.fDocument.DeselectAll();
    std::string numbers;
    for (const std::string& line : recording.GetLines())
        if (line.rfind("text-box", 0) == 0 && line.find("color=#FFFFFFFF") != std::string::npos) {
            const size_t open = line.find('"', line.find("color=#FFFFFFFF"));
            numbers += line.substr(open, line.find('"', open + 1) - open + 1);
        }
    return numbers;
}

std::string Order(VJSONLayoutDocument& inDocument)
{
    std::string names;
    if (VJSONLayoutEntryOrder* order = inDocument.GetEntryOrder(-1))
        for (VJsonLayoutObject* o : order->GetObjects())
            names += o->GetName().ToStdString();
    return names;
}

// The manager holds the definitions the objects ask whether they take
// part in the entry order.
struct EntryOrderForm : EditorForm {
    explicit EntryOrderForm(const char* inJSON = kButtonsForm) : EditorForm(Held(inJSON))
    {
        fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
    }
    ~EntryOrderForm() { VFormEditorMgr_JSON::DeInit(); }
    static const char* Held(const char* inJSON)
    {
        (void)VFormEditorMgr_JSON::Init(true);
        return inJSON;
    }
};

}   // namespace

TEST(EditorEntryOrder, DragsClicksAndBandsOfTheEntryOrderTool)
{
    EntryOrderForm form;
    form.fEditor->SelectObject(form.Object("P"));
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
    EXPECT_EQ(form.Selected(), "") << "the tool starts with nothing selected";
    const size_t steps = form.fDocument.CountUndoSteps();

    // R after P: from P's middle to R's.
    form.Drag(60, 32, 290, 32);
    const std::string afterDrag = Order(form.fDocument);
    EXPECT_EQ(afterDrag, "PRQ") << "the z-order R, P, Q made explicit, then R after P";
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);

    // Onto the rectangle, which takes no part: nothing changes.
    form.Drag(60, 32, 60, 120);
    EXPECT_EQ(Order(form.fDocument), afterDrag);

    // A Shift-click takes Q out.
    form.Click(170, 32, kModifier_Shift);
    EXPECT_EQ(Order(form.fDocument), "PR");

    // A band over the three orders what it met by place, Q again among them.
    form.Drag(10, 10, 350, 60);
    EXPECT_EQ(form.Selected(), "");
    EXPECT_EQ(Order(form.fDocument), "PQR");

    // Each change is one step back.
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(Order(form.fDocument), "PR");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(Order(form.fDocument), afterDrag);
    EXPECT_TRUE(form.fDocument.IsDirty());
}

TEST(EditorEntryOrder, TheObjectsMenuTakesItOutOfTheEntryOrder)
{
    EntryOrderForm form;
    form.Drag(60, 32, 290, 32);   // explicit: PRQ
    ASSERT_EQ(Order(form.fDocument), "PRQ");
    const size_t steps = form.fDocument.CountUndoSteps();
    auto& answers = VScriptedAnswers::Get();
    // Cancelled, the menu changes nothing.
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    form.fEditor->DoMouseDown(Point{32, 170}, kModifier_Control, 1, true);
    EXPECT_EQ(Order(form.fDocument), "PRQ");
    answers.Push(VScriptedAnswer::MenuCommand(VString("removeFromEntryOrder")));
    form.fEditor->DoMouseDown(Point{32, 170}, kModifier_Control, 1, true);
    EXPECT_EQ(Order(form.fDocument), "PR");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
    // Q is out now: no menu is shown for it (the answer stays queued).
    answers.Push(VScriptedAnswer::MenuCommand(VString("removeFromEntryOrder")));
    form.fEditor->DoMouseDown(Point{32, 170}, kModifier_Control, 1, true);
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
    EXPECT_EQ(answers.DropFront(EQuestionKind::kMenu, 1), 1u);
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    form.fEditor->DoMouseDown(Point{32, 60}, kModifier_Control, 1, true);   // takes P's menu: cancelled
    EXPECT_EQ(Order(form.fDocument), "PR");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(Order(form.fDocument), "PRQ");
}

// The drawn lines of a log, in order.
std::vector<std::string> ArrowLines(const VRecordingGraphicContext& inRecording, const char* inKind)
{
    std::vector<std::string> lines;
    for (const std::string& line : inRecording.GetLines())
        if (line.rfind(inKind, 0) == 0)
            lines.push_back(line.substr(0, line.find(" color=")));
    return lines;
}

TEST(EditorEntryOrder, ArrowsFollowTheExplicitOrderAndTheDrag)
{
    EntryOrderForm form;
    VRecordingGraphicContext recording;
    // The tool starts from the z-order: R, P, Q.
    form.fEditor->DessAllFleche(recording, nullptr);
    EXPECT_EQ(ArrowLines(recording, "line "), (std::vector<std::string>{"line 290,32 60,32", "line 60,32 170,32"}));

    // P, R, Q: one arrow from each to the next, the last gets none; the
    // head half way, pointing on; a dot ending at the start.
    form.Drag(60, 32, 290, 32);
    ASSERT_EQ(Order(form.fDocument), "PRQ");
    recording.ClearLog();
    form.fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
    EXPECT_EQ(ArrowLines(recording, "line "), (std::vector<std::string>{"line 60,32 290,32", "line 290,32 170,32"}));
    EXPECT_EQ(ArrowLines(recording, "fill-path"),
              (std::vector<std::string>{"fill-path M175,32 L168.429,39.5711 L168.429,25.4289 Z rule=winding",
                                        "fill-path M230,32 L237.571,25.4289 L237.571,39.571 Z rule=winding"}));
    EXPECT_EQ(ArrowLines(recording, "fill-rect 56,28"), (std::vector<std::string>{"fill-rect 56,28,4,4"}));

    // A drag from P draws its arrow to the mouse, head at the mouse.
    form.fEditor->DoMouseDown(Point{32, 60}, 0);
    form.fEditor->DoMouseMove(Point{80, 60}, 0);
    recording.ClearLog();
    form.fEditor->DessAllFleche(recording, nullptr);
    const std::vector<std::string> lines = ArrowLines(recording, "line ");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "line 60,32 60,80");
    form.fEditor->DoMouseUp(Point{80, 60}, 0);
    recording.ClearLog();
    form.fEditor->DessAllFleche(recording, nullptr);
    EXPECT_EQ(ArrowLines(recording, "line ").size(), 2u);

    // Another tool draws no arrows.
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    recording.ClearLog();
    form.fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
    EXPECT_TRUE(ArrowLines(recording, "fill-path M175").empty());
}

// Left untouched by the tool, the page keeps its implicit order and saves
// none; changed, the order is written to the page.
TEST(EditorEntryOrder, AnUntouchedOrderStaysImplicitAfterTheTool)
{
    EntryOrderForm form;
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    EXPECT_FALSE(form.fDocument.GetEntryOrder(-1)->IsExplicit());
    EXPECT_EQ(form.fDocument.GetEntryOrder(-1)->GetStoredArray(), nullptr);

    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
    form.Drag(60, 32, 290, 32);
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    ASSERT_TRUE(form.fDocument.GetEntryOrder(-1)->IsExplicit());
    EXPECT_EQ(Order(form.fDocument), "PRQ");
    ASSERT_NE(form.fDocument.GetEntryOrder(-1)->GetStoredArray(), nullptr);
    EXPECT_EQ(form.fDocument.GetEntryOrder(-1)->GetStoredArray()->GetCount(), 3u);

    // Ordering by place what is already in place records no step.
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
    const size_t steps = form.fDocument.CountUndoSteps();
    for (const char* name : {"P", "R"})
        form.Object(name)->SelectObject(nullptr, true);
    EXPECT_FALSE(form.fDocument.AutoReOrder(-1, true));
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps);
}

// The document's entry-order operations: the page's implicit order made
// explicit from the z-order at the first change, an object that takes no
// part refused, each change one undo step.
TEST(EditorEntryOrder, TheDocumentMovesAndRemovesEntriesWithUndo)
{
    EntryOrderForm form;
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);   // the document alone
    VJSONLayoutDocument& document = form.fDocument;
    ASSERT_FALSE(document.GetEntryOrder(-1)->IsExplicit());
    EXPECT_FALSE(document.SetObjectPosInEntryOrder(form.Object("S"), form.Object("P"))) << "a rectangle";
    EXPECT_FALSE(document.SetObjectPosInEntryOrder(form.Object("P"), form.Object("P")));
    EXPECT_EQ(document.CountUndoSteps(), 0u);
    ASSERT_TRUE(document.SetObjectPosInEntryOrder(form.Object("R"), form.Object("Q")));
    EXPECT_EQ(Order(document), "PQR");
    EXPECT_EQ(document.GetEntryOrderIndex(form.Object("R"), false, false), 3);

    for (const char* name : {"P", "S"})
        form.Object(name)->SelectObject(nullptr, true);
    ASSERT_TRUE(document.RemoveSelectedObjectFromEntryOrder());
    EXPECT_EQ(Order(document), "QR");
    EXPECT_FALSE(document.RemoveSelectedObjectFromEntryOrder()) << "nothing selected is listed any more";
    EXPECT_EQ(document.CountUndoSteps(), 2u);

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(Order(document), "PQR");
    ASSERT_TRUE(document.Undo());
    EXPECT_FALSE(document.GetEntryOrder(-1)->IsExplicit()) << "implicit again";
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(Order(document), "PQR");
}

// Without a list the page's fields follow the z-order, and the numbers say
// so (page 0's fields first when it is shown beneath); the tool starts
// from the same numbers and a page it leaves untouched has no list again.
TEST(EditorEntryOrder, NumbersFollowTheZOrderUntilThePageHasAList)
{
    EntryOrderForm form(kWithPage0Form);
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    VJSONLayoutDocument& document = form.fDocument;
    ASSERT_FALSE(document.GetEntryOrder(-1)->IsExplicit());
    const struct {
        const char* fName;
        int fAlone, fAfterPage0;
    } cases[] = {{"R", 1, 2}, {"P", 2, 3}, {"Q", 3, 4}, {"S", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(document.GetEntryOrderIndex(form.Object(c.fName), false, false), c.fAlone) << c.fName;
        EXPECT_EQ(document.GetEntryOrderIndex(form.Object(c.fName), true, false), c.fAfterPage0) << c.fName;
    }
    EXPECT_EQ(document.GetEntryOrderIndex(form.Object("M"), true, true), 1) << "page 0's own";
    EXPECT_EQ(document.GetEntryOrderIndex(form.Object("M"), false, false), -1) << "not on the page";
    EXPECT_EQ(Badges(form), "\"1\"\"2\"\"3\"");

    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
    ASSERT_TRUE(document.GetEntryOrder(-1)->IsExplicit());
    EXPECT_EQ(Order(document), "RPQ");
    EXPECT_EQ(Badges(form), "\"1\"\"2\"\"3\"") << "the same numbers in the tool";
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    EXPECT_FALSE(document.GetEntryOrder(-1)->IsExplicit());
    EXPECT_EQ(document.GetEntryOrder(-1)->GetStoredArray(), nullptr);

    // Changed, the list gives the numbers, and page 0's list its count.
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
    form.Drag(170, 32, 290, 32);   // R right after Q
    form.fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
    ASSERT_EQ(Order(document), "PQR");
    EXPECT_EQ(document.GetEntryOrderIndex(form.Object("R"), false, false), 3);
    EXPECT_EQ(document.GetEntryOrderIndex(form.Object("R"), true, false), 4);
    EXPECT_EQ(document.GetEntryOrderIndex(form.Object("S"), true, false), 0);
    EXPECT_EQ(Badges(form), "\"3\"\"1\"\"2\"");
}
