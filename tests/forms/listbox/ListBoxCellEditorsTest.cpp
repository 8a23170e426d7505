// The editors of list box cells in a running form: a press inside the
// edited cell going to its editor, the contextual menu of a styled column
// (its menus and codes, the size, style and colour choices answered by
// script, the colour panel), styled text loaded into the editor and read
// back as span text, and the editor of a column with a value list (the
// arrow keys, the arrow button, choices that are no value of the cell).
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "designlists/VTreeMenu.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputMSContextMenu.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "forms/listbox/detail/VGridInputTextBoxWithDropDown.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VStyledText.h"
#include "values/ArrayElements.h"
#include "tests/support/GoldenImage.h"
#include "values/ChampVar.h"
#include "tests/forms/support/KeyInput.h"

using namespace ovak;
using formstest::Key;
namespace fs = std::filesystem;

namespace {

const char* kListBoxCellEditorsForm = R"({"width":340,"height":200,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":300,"height":150,"dataSource":"aSel","rowHeight":"20px",
       "headerHeight":"22px","footerHeight":"20px","showFooters":true,
       "columns":[
        {"name":"cNote","dataSource":"aNotes","width":120,"header":{"name":"hNote","text":"Note"},
         "footer":{"name":"fNote"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age"},
         "footer":{"name":"fAge","dataSource":"vTotal","variableCalculation":"sum"}},
        {"name":"cTag","dataSource":"aTags","width":70,"header":{"name":"hTag","text":"Tag"}},
        {"name":"cDone","dataSource":"aDone","width":40,"header":{"name":"hDone","text":"Done"}}]}
}}]})";

// The value lists of the columns.
void AgeChoices(int32_t, std::vector<VString>*& ioValues, bool& ioOwned)
{
    ioValues = new std::vector<VString>{VString("10"), VString("ten"), VString("50")};
    ioOwned = true;
}
void EditorsTagChoices(int32_t, std::vector<VString>*& ioValues, bool& ioOwned)
{
    ioValues = new std::vector<VString>{VString(""), VString("blue")};
    ioOwned = true;
}

constexpr uint16_t kKeyUp = 126, kKeyDown = 125, kKeyReturn = 36;

class ListBoxCellEditors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        VScriptedAnswers::Get().Reset();
        ASSERT_EQ(h.Run("Declare text array(aNotes;2)\naNotes{1}:=\"Cleo\"\naNotes{2}:=\"Abe\"\n"
                        "Declare longint array(aAges;2)\naAges{1}:=30\naAges{2}:=40\n"
                        "Declare text array(aTags;2)\naTags{1}:=\"red\"\n"
                        "Declare boolean array(aDone;2)\naDone{1}:=True\n"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListBoxCellEditorsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
        // The note column holds styled text and offers the style menu; the
        // other two offer value lists.
        VGridColumn* notes = fGrid->GetColumn(1);
        VGridFormat format;
        notes->GetFormat(format, 0);
        format.SetMultiStyle(true);
        notes->SetFormat(fGrid->GetGridView(), format, kGridFormat_All, 0);
        notes->SetContextualMenu(true);
        fGrid->GetColumn(2)->GetMainCellDisplayer()->SetChoiceListCallback(fGrid->GetGridView(), AgeChoices);
        fGrid->GetColumn(3)->GetMainCellDisplayer()->SetChoiceListCallback(fGrid->GetGridView(), EditorsTagChoices);
        // The last column shows check boxes.
        VGridColumn* done = fGrid->GetColumn(4);
        done->GetFormat(format, 0);
        format.SetBooleanFormat(VGridFormat::kBoolean_CheckBox);
        done->SetFormat(fGrid->GetGridView(), format, kGridFormat_All, 0);
    }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }

    std::string Element(const char* inArray, int inIndex)
    {
        const champvar_template<256>* cell = h.Cell(inArray);
        VString s;
        if (cell != nullptr && IsArrayKind(cell->fKind))
            (void)GetStringFromArrayWithFormat(*cell, inIndex, s, 0, VString(), nullptr);
        return s.ToStdString();
    }
    VGridInputTextBox* Box() const { return fGrid->GetCellEditor(); }
    VStyledTextEditView* Editor() const { return Box() != nullptr ? Box()->GetTextEditor() : nullptr; }
    // A press at a point of the edited cell (relative to its top left).
    bool PressInCell(int32_t inColumn, int32_t inRow, double inX, double inY, bool inContextual = false)
    {
        VRect cell;
        if (fGrid->GetCellRect(inColumn, inRow, cell) != 0)
            return false;
        const VPoint at{cell.x + inX, cell.y + inY};
        return fGrid->HandleMouseEvent(VMouseEvent(kEventSub_MouseDown, VWindow(), 0, at, 0, inContextual), at);
    }
    void Answer(std::initializer_list<const char*> inTitles)
    {
        for (const char* title : inTitles)
            VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString(title)));
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

}   // namespace

TEST_F(ListBoxCellEditors, APressInsideTheEditedCellGoesToItsEditor)
{
    ASSERT_TRUE(fGrid->EditCell(3, 1));
    ASSERT_NE(Editor(), nullptr);
    ASSERT_EQ(Editor()->GetText().ToStdString(), "red");
    // In the text: the caret moves, the cell stays edited (a press handled
    // as a click in the cell would have ended the edit).
    ASSERT_TRUE(PressInCell(3, 1, 3, 10));
    EXPECT_TRUE(fGrid->IsCurEdited());
    int32_t start = -1, end = -1;
    Editor()->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // A press in another cell ends the edit there.
    ASSERT_TRUE(PressInCell(1, 2, 10, 10));
    EXPECT_FALSE(fGrid->IsCurEdited());
}

TEST_F(ListBoxCellEditors, TheContextMenuOfAStyledCellSetsTheSelectionsStyle)
{
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    ASSERT_NE(Box(), nullptr);
    EXPECT_NE(Box()->GetEditorProperties() & VGridInputTextBox::kEditor_MultiStyle, 0u);
    ASSERT_NE(Box()->GetContextMenu(), nullptr);
    // Choosing "14" in the size submenu, through a contextual press.
    Answer({":xliff:CommonSize", "14"});
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    EXPECT_TRUE(fGrid->IsCurEdited());
    EXPECT_EQ(Editor()->GetFontSize(), 14);

    // The menu as built: cut, copy, paste, a separator, then font, style,
    // size and colour, with their codes; the background colours are built
    // (code 9) but not offered.
    VGridInputMSContextMenu* menu = Box()->GetContextMenu();
    VTreeMenu* main = menu->GetMenu();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetMenuCustomData(), 6);
    ASSERT_EQ(main->GetMenuItemCount(), 8);
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(main->GetMenuItemAt(i)->GetMenuItemCustomData(), i);
    EXPECT_TRUE(main->GetMenuItemAt(4)->IsSeparator());
    EXPECT_TRUE(main->GetMenuItemAt(5)->GetMenuItemSystemFontFlag());
    const std::pair<int32_t, int64_t> codes[] = {{6, 5}, {7, 4}, {8, 7}};
    for (const auto& [position, code] : codes) {
        ASSERT_NE(main->GetMenuItemAt(position)->GetSubMenu(), nullptr) << position;
        EXPECT_EQ(main->GetMenuItemAt(position)->GetSubMenu()->GetMenuCustomData(), code) << position;
    }
    ASSERT_NE(menu->GetBackColorMenu(), nullptr);
    EXPECT_EQ(menu->GetBackColorMenu()->GetMenuCustomData(), 9);
    EXPECT_EQ(menu->GetBackColorMenu()->GetMenuItemAt(1)->GetMenuItemCustomData(), 0xFFFFFF);
    VTreeMenu* sizes = main->GetMenuItemAt(7)->GetSubMenu();
    EXPECT_EQ(sizes->GetMenuItemCount(), 18);
    EXPECT_EQ(sizes->GetMenuItemAt(18)->GetMenuItemTitle().ToStdString(), "72");
    VTreeMenu* colors = main->GetMenuItemAt(8)->GetSubMenu();
    ASSERT_EQ(colors->GetMenuItemCount(), 18);
    EXPECT_EQ(colors->GetMenuItemAt(8)->GetMenuItemCustomData(), 0x0051BA);

    // Bold: the mark follows the selection; choosing it again removes it.
    Answer({":xliff:CommonStyle", ":xliff:CommonBold"});
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    EXPECT_TRUE(Editor()->GetBold());
    Answer({":xliff:CommonStyle", ":xliff:CommonBold"});
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    EXPECT_EQ(main->GetMenuItemAt(6)->GetSubMenu()->GetMenuItemAt(1)->GetCheckState(), 1);
    EXPECT_FALSE(Editor()->GetBold());

    // A colour of the list; "other" opens the panel, whose cancel changes nothing.
    Answer({":xliff:Color", ":xliff:FrontColor_7"});
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    uint32_t mixed = 0;
    EXPECT_EQ(Editor()->GetAttributes(0, 4, mixed).fColor, 0xFF0051BAu);
    Answer({":xliff:Color", ":xliff:FrontColor_17"});
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kColor));
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    EXPECT_EQ(Editor()->GetAttributes(0, 4, mixed).fColor, 0xFF0051BAu);
    Answer({":xliff:Color", ":xliff:FrontColor_17"});
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    EXPECT_EQ(Editor()->GetAttributes(0, 4, mixed).fColor, 0xFF123456u);
    // A dismissed menu does nothing.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    ASSERT_TRUE(PressInCell(1, 1, 10, 10, true));
    EXPECT_EQ(Editor()->GetFontSize(), 14);

    // Return stores the styled text as span text.
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", kKeyReturn)));
    VStyledText stored;
    ASSERT_TRUE(VStyledText::ParseSpan(VString(Element("aNotes", 1).c_str()), stored)) << Element("aNotes", 1);
    EXPECT_EQ(stored.GetText().ToStdString(), "Cleo");
    const VTextStyle style = stored.GetStyle(0, 4, mixed);
    EXPECT_EQ(style.fSize, 14);
    EXPECT_EQ(style.fColor, 0xFF123456u);
    EXPECT_FALSE(style.fBold);
}

TEST_F(ListBoxCellEditors, StyledTextIsEditedAsItsTextAndReadBackAgainstTheColumnFont)
{
    ASSERT_EQ(h.Run("aNotes{2}:=\"<span>a<span style=\\\"font-weight:bold\\\">b</span></span>\"\n"), 0);
    fContext.Synchronize();
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "ab");
    uint32_t mixed = 0;
    EXPECT_TRUE(Editor()->GetAttributes(1, 2, mixed).fBold);
    // While edited the text shows its bold run.
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    bool styled = false;
    for (const std::string& line : log.GetLines())
        styled = styled || (line.find("\"ab\"") != std::string::npos && line.find("runs=1") != std::string::npos);
    EXPECT_TRUE(styled) << log.GetLog();

    VGridFont defaults;
    defaults.SetFontName(VString("DejaVu Sans"));
    defaults.SetSize(12);
    for (bool storeDefaults : {false, true}) {
        std::unique_ptr<VGridCellValue> value(Box()->GetMultiStyleValueFromInput(storeDefaults, defaults, 0xFFFFFFFF));
        ASSERT_NE(value, nullptr);
        VString span;
        value->GetString(span);
        VStyledText read;
        ASSERT_TRUE(VStyledText::ParseSpan(span, read)) << span.ToStdString();
        EXPECT_EQ(read.GetText().ToStdString(), "ab");
        EXPECT_TRUE(read.GetStyle(1, 2, mixed).fBold);
        // The plain run names the column's font only when defaults are stored.
        const bool namesFont = span.ToStdString().find("DejaVu Sans") != std::string::npos;
        EXPECT_EQ(namesFont, storeDefaults) << span.ToStdString();
    }
}

TEST_F(ListBoxCellEditors, AColumnWithAValueListIsEditedWithItsList)
{
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    auto* box = dynamic_cast<VGridInputTextBoxWithDropDown*>(Box());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetDropDown(), nullptr);
    EXPECT_EQ(box->GetChoices().size(), 3u);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "30");
    // Down: the first value, all of it selected.
    EXPECT_EQ(box->HandleKeyDown(Key("", kKeyDown)), kGridKey_Handled);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "10");
    int32_t start = -1, end = -1;
    Editor()->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    // "ten" is no number: the text stays; Up goes back to the first value.
    EXPECT_EQ(box->HandleKeyDown(Key("", kKeyDown)), kGridKey_Handled);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "10");
    EXPECT_EQ(box->GetDropDown()->GetCurrentIndex(), 1);
    EXPECT_EQ(box->HandleKeyDown(Key("", kKeyUp)), kGridKey_Handled);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "10");
    // Value numbers beyond the list are ignored.
    box->SetValueFromDD(9);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "10");

    // The arrow button opens the list; the third value chosen by script is
    // stored by Return.
    VRect cell;
    ASSERT_EQ(fGrid->GetCellRect(2, 1, cell), 0);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("50")));
    ASSERT_TRUE(PressInCell(2, 1, cell.width - 5, 10));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "50");
    EXPECT_TRUE(Box()->IsDirty());
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", kKeyReturn)));
    EXPECT_EQ(Element("aAges", 1), "50");

    // The list's messages close it: a choice writes its value, a cancel
    // leaves the text; other messages are not the list's.
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    auto* second = dynamic_cast<VGridInputTextBoxWithDropDown*>(Box());
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(PressInCell(2, 2, cell.width - 5, 10));   // no answer: the list stays open
    ASSERT_TRUE(second->GetDropDown()->IsDropped());
    EXPECT_TRUE(second->DoFrameMessage(VGridInputTextBoxWithDropDown::kMessage_Select, 2));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "50");
    EXPECT_FALSE(second->GetDropDown()->IsDropped());
    ASSERT_TRUE(PressInCell(2, 2, cell.width - 5, 10));
    ASSERT_TRUE(second->GetDropDown()->IsDropped());
    EXPECT_TRUE(second->DoFrameMessage(VGridInputTextBoxWithDropDown::kMessage_Cancel, 0));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "50");
    EXPECT_FALSE(second->GetDropDown()->IsDropped());
    EXPECT_FALSE(second->DoFrameMessage(701, 0));
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", kKeyReturn)));
    EXPECT_EQ(Element("aAges", 2), "50");

    // An empty choice in a text column reads back as an empty text, not null.
    ASSERT_TRUE(fGrid->EditCell(3, 1));
    auto* tags = dynamic_cast<VGridInputTextBoxWithDropDown*>(Box());
    ASSERT_NE(tags, nullptr);
    tags->SetValueFromDD(1);
    EXPECT_TRUE(Editor()->GetText().IsEmpty());
    std::unique_ptr<VGridCellValue> value(tags->GetValueFromInput());
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->IsNull());

    // The editor draws the look's pop-up button over the box, one point
    // less high, and its text beside the arrow.
    VRecordingGraphicContext log;
    tags->DoDraw(log, VRect{0, 0, 70, 20});
    VRecordingGraphicContext button;
    Grid_GetControlLook()->DrawPopUpButton(button, 0, VRect{0, 0, 70, 19}, VString(), VGridFont(), VColor(0, 0, 0));
    const std::string drawn = log.GetLog();
    for (const std::string& line : button.GetLines())
        if (line.rfind("fill-round-rect", 0) == 0 || line.rfind("frame-round-rect", 0) == 0) {
            EXPECT_NE(drawn.find(line.substr(0, line.find(" clip="))), std::string::npos) << line << "\n" << drawn;
        }
    EXPECT_NE(drawn.find("clip-rect 2,2,50,16"), std::string::npos) << drawn;
    EXPECT_EQ(log.GetStateDepth(), 0);
}

TEST_F(ListBoxCellEditors, EditActionsActOnTheEditedCell)
{
    // Without an edit the list box leaves the actions to others.
    EXPECT_FALSE(fGrid->IAH_InvokeAction(VString("copy")));
    ASSERT_TRUE(fGrid->EditCell(3, 1));
    ASSERT_NE(Editor(), nullptr);
    Editor()->Select(0, 2, false);
    V8ZActionUIStateCollection states;
    for (const char* name : {"cut", "copy", "paste", "clear", "undo"})
        (void)states.Insert(VString(name));
    fGrid->IAH_GetActionsStatus(states);
    EXPECT_TRUE(states.GetActionState(VString("copy")).IsEnabled());
    EXPECT_TRUE(states.GetActionState(VString("clear")).IsEnabled());
    EXPECT_FALSE(states.GetActionState(VString("undo")).IsEnabled());

    ASSERT_TRUE(fGrid->IAH_InvokeAction(VString("cut")));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "d");
    VString clipboard;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetText(clipboard));
    EXPECT_EQ(clipboard.ToStdString(), "re");
    // Nothing selected: cut and copy are off, paste inserts at the caret.
    Editor()->Select(1, 1, false);
    fGrid->IAH_GetActionsStatus(states);
    EXPECT_FALSE(states.GetActionState(VString("cut")).IsEnabled());
    EXPECT_TRUE(states.GetActionState(VString("paste")).IsEnabled());
    // The edits that change the text report onAfterEdit: a paste to the
    // column, a clear to the list box.
    auto afterEdits = [&]() {
        std::vector<std::string> out;
        for (const std::string& step : fGrid->GetTrace())
            if (step.find(" 45") != std::string::npos)
                out.push_back(step);
        fGrid->ClearTrace();
        return out;
    };
    fGrid->ClearTrace();
    ASSERT_TRUE(fGrid->IAH_InvokeAction(VString("paste")));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "dre");
    EXPECT_EQ(afterEdits(), std::vector<std::string>{"column event 45 cTag"});
    ASSERT_TRUE(fGrid->IAH_InvokeAction(VString("selectAll")));
    EXPECT_TRUE(afterEdits().empty());
    ASSERT_TRUE(fGrid->IAH_InvokeAction(VString("clear")));
    EXPECT_TRUE(Editor()->GetText().IsEmpty());
    EXPECT_EQ(afterEdits(), std::vector<std::string>{"event 45"});
    // Each edit is a step back, down to the text the editor opened with,
    // and forward again.
    fGrid->IAH_GetActionsStatus(states);
    EXPECT_TRUE(states.GetActionState(VString("undo")).IsEnabled());
    for (const char* text : {"dre", "d", "red"}) {
        ASSERT_TRUE(fGrid->IAH_InvokeAction(VString("undo")));
        EXPECT_EQ(Editor()->GetText().ToStdString(), text);
    }
    fGrid->IAH_GetActionsStatus(states);
    EXPECT_FALSE(states.GetActionState(VString("undo")).IsEnabled()) << "the filled text is the start";
    EXPECT_TRUE(Box()->DoRedo());
    EXPECT_EQ(Editor()->GetText().ToStdString(), "d");
    EXPECT_TRUE(Box()->IsDirty());
    // Other actions are not the editor's.
    EXPECT_FALSE(fGrid->IAH_InvokeAction(VString("accept")));
}

TEST_F(ListBoxCellEditors, AStyledCellAndAListEditorMatchTheirGoldenImage)
{
    ASSERT_EQ(h.Run("aNotes{1}:=\"<span>a <span style=\\\"font-weight:bold;color:#D81E05\\\">red</span> one</span>\"\n"
                    "aNotes{2}:=\"<span>broken <b\"\n"),
              0);
    fContext.Synchronize();
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    ASSERT_NE(dynamic_cast<VGridInputTextBoxWithDropDown*>(Box()), nullptr);
    VImageGraphicContext image(340, 200);
    image.SetFillColor(VColor(236, 236, 236));
    image.FillRect(VRect{0, 0, 340, 200});
    fGrid->DoPaint(image);
    const fs::path actual = fs::path(testing::TempDir()) / "listbox-editors.png";
    ASSERT_TRUE(image.SaveAsPNG(actual));
    const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / "listbox-editors.png";
    ovak_test::GoldenImage shot(nullptr);
    const long differing = ovak_test::CompareWithGolden(actual, golden, 24, shot);
    ASSERT_GE(differing, 0) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    EXPECT_LE(differing, 340 * 200 / 500) << "see " << actual;
    // What the golden shows: the styled run in red in the first row's note
    // (not its markup), the raw text of the markup that does not parse, the
    // arrow button at the right of the edited age cell, the pop-up buttons
    // of the other cells over lists, check boxes, and the footer's sum of
    // the ages.
    auto pixel = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFF; };
    int red = 0;
    for (int x = 12; x < 10 + 120; ++x)
        for (int y = 10 + 22; y < 10 + 22 + 20; ++y) {
            const uint32_t p = pixel(x, y);
            red += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60 ? 1 : 0;
        }
    EXPECT_GT(red, 10) << "the red run";
    // The edited cell's arrow is the look's, as the other pop-ups' are.
    for (const int arrowX : {10 + 120 + 60 - 13, 10 + 120 + 60 - 3}) {
        EXPECT_EQ(pixel(arrowX, 10 + 22 + 20 + 10), pixel(arrowX, 10 + 22 + 10)) << arrowX;
        const uint32_t face = pixel(arrowX, 10 + 22 + 20 + 10);
        EXPECT_TRUE((face & 0xFF) > 0xC0 && (face >> 16) < 0x40) << std::hex << face;
    }
    // The checked box of the first row has a coloured face, the second's is white.
    auto coloured = [&](int inTop) {
        int count = 0;
        for (int x = 10 + 250; x < 10 + 290; ++x)
            for (int y = inTop; y < inTop + 20; ++y) {
                const uint32_t p = pixel(x, y);
                count += (p & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) < 0x80 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(coloured(10 + 22), 20);
    EXPECT_EQ(coloured(10 + 22 + 20), 0);
}

TEST_F(ListBoxCellEditors, StyledCellsShowTheirExpressionsAsTheyAreAtEachPaint)
{
    ASSERT_EQ(h.Run("vWho:=\"Ada\"\n"
                    "aNotes{1}:=\"<span>Hi <span 8Z-ref-kind=\\\"0\\\" 8Z-ref-src=\\\"vWho\\\">?</span></span>\"\n"),
              0);
    fContext.Synchronize();
    auto painted = [&] {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        return log.GetLog();
    };
    EXPECT_NE(painted().find("\"Hi Ada\""), std::string::npos);
    ASSERT_EQ(h.Run("vWho:=\"Bea\"\n"), 0);
    EXPECT_NE(painted().find("\"Hi Bea\""), std::string::npos);
}

TEST_F(ListBoxCellEditors, ABooleanPopUpInACellSetsTheChosenValue)
{
    // The last column shows its booleans as a pop-up of the true and false
    // texts (the boolean look changed: the control is made again).
    VGridColumn* done = fGrid->GetColumn(4);
    VGridFormat format;
    done->GetFormat(format, 0);
    format.SetBooleanFormat(VGridFormat::kBoolean_Texts);
    done->SetFormat(fGrid->GetGridView(), format, kGridFormat_All, 0);
    VRecordingGraphicContext paint;
    fGrid->DoPaint(paint);
    VGridCellDisplayer* displayer = done->GetCellDisplayer(0, 2);
    ASSERT_NE(displayer->GetCellControl(), nullptr);
    ASSERT_TRUE(displayer->GetCellControl()->IsDropDown());
    EXPECT_EQ(static_cast<VGridDropDown*>(displayer->GetCellControl())->GetItems().size(), 2u);
    // The first item (the true text), chosen by script, is stored; the
    // press is no click in the cell.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    ASSERT_TRUE(PressInCell(4, 2, 10, 10));
    EXPECT_EQ(Element("aDone", 2), "True");
    EXPECT_FALSE(fGrid->IsRowSelected(2));
    // Dismissed, nothing changes, and the press still goes no further.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    ASSERT_TRUE(PressInCell(4, 1, 10, 10));
    EXPECT_EQ(Element("aDone", 1), "True");
    EXPECT_FALSE(fGrid->IsRowSelected(1));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    ASSERT_TRUE(PressInCell(4, 1, 10, 10));
    EXPECT_EQ(Element("aDone", 1), "False");
}

TEST_F(ListBoxCellEditors, APopUpChoosingTheStoredValueAgainChangesNothing)
{
    // The tag cells show pop-ups over their choice list; the arrow at the
    // right of the cell opens it.
    VRecordingGraphicContext paint;
    fGrid->DoPaint(paint);
    VGridCellDisplayer* displayer = fGrid->GetColumn(3)->GetCellDisplayer(0, 1);
    ASSERT_NE(displayer->GetCellControl(), nullptr);
    ASSERT_TRUE(displayer->GetCellControl()->IsDropDown());
    auto choose = [&](size_t inItem) {
        fGrid->ClearTrace();
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(inItem));
        EXPECT_TRUE(PressInCell(3, 1, 70 - 5, 10));
        int changes = 0;
        for (const std::string& step : fGrid->GetTrace())
            changes += step == "column event 20 cTag" || step == "event 20" ? 1 : 0;
        return changes;
    };
    EXPECT_EQ(choose(1), 1);   // "blue" over "red": stored, onDataChange
    EXPECT_EQ(Element("aTags", 1), "blue");
    EXPECT_EQ(choose(1), 0);   // "blue" again: nothing
    EXPECT_EQ(Element("aTags", 1), "blue");
}

TEST_F(ListBoxCellEditors, AnOpenPopUpListKeepsItsItemsWhenTheValuesChange)
{
    VRecordingGraphicContext paint;
    fGrid->DoPaint(paint);
    auto* popUp = dynamic_cast<VGridDropDown*>(fGrid->GetColumn(3)->GetCellDisplayer(0, 1)->GetCellControl());
    ASSERT_NE(popUp, nullptr);
    auto items = [&]() {
        std::vector<std::string> out;
        for (const VString& item : popUp->GetList()->GetItems())
            out.push_back(item.ToStdString());
        return out;
    };
    // Unanswered, the list stays open with the values of its opening.
    EXPECT_TRUE(PressInCell(3, 1, 70 - 5, 10));
    ASSERT_TRUE(popUp->IsListOpen());
    EXPECT_EQ(items(), (std::vector<std::string>{"", "blue"}));
    fGrid->GetColumn(3)->GetMainCellDisplayer()->SetChoiceListCallback(fGrid->GetGridView(), AgeChoices);
    fGrid->DoPaint(paint);
    ASSERT_TRUE(popUp->IsListOpen());
    EXPECT_EQ(items(), (std::vector<std::string>{"", "blue"}));
    // Closed and opened again, it shows the new ones.
    popUp->GetList()->Cancel();
    popUp->DoFrameIdle();
    fGrid->DoPaint(paint);
    popUp = dynamic_cast<VGridDropDown*>(fGrid->GetColumn(3)->GetCellDisplayer(0, 1)->GetCellControl());
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(PressInCell(3, 1, 70 - 5, 10));
    ASSERT_TRUE(popUp->IsListOpen());
    EXPECT_EQ(items(), (std::vector<std::string>{"10", "ten", "50"}));
}

TEST_F(ListBoxCellEditors, TheButtonsBesideAValueReachTheListBox)
{
    // The note column gets an alternate button: a press on it raises
    // onAlternateClick for the column, no click and no selection; a press
    // in the rest of the cell is an ordinary click.
    VGridCellDisplayer* notes = fGrid->GetColumn(1)->GetMainCellDisplayer();
    notes->SetAltButtonTitle(VString("..."));
    notes->SetControlVisible(fGrid->GetGridView(), true, 0, true);
    ASSERT_NE(notes->GetExtraControl(), nullptr);
    VRecordingGraphicContext paint;
    fGrid->DoPaint(paint);
    // The button is drawn by the controls' look at the cell's right: a
    // push button face with its title centred in it.
    const std::string drawn = paint.GetLog();
    EXPECT_NE(drawn.find("frame-round-rect 109.5,33.5,19,17"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text-box 109,33,20,18 align=1,1"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\"...\" clip=109,33,20,18"), std::string::npos) << drawn;
    fGrid->ClearTrace();
    ASSERT_TRUE(PressInCell(1, 2, 120 - 6, 10));
    std::vector<std::string> trace = fGrid->GetTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "column event 38 cNote"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "event 4"), trace.end());
    EXPECT_FALSE(fGrid->IsRowSelected(2));
}

TEST_F(ListBoxCellEditors, AnEditedCellKeepsTheButtonBesideItsValue)
{
    VGridCellDisplayer* notes = fGrid->GetColumn(1)->GetMainCellDisplayer();
    notes->SetAltButtonTitle(VString("..."));
    notes->SetControlVisible(fGrid->GetGridView(), true, 0, true);
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    VRecordingGraphicContext paint;
    fGrid->DoPaint(paint);
    // The editor covers the cell; the button is drawn over it at the
    // cell's right, and the value itself is not drawn again.
    const std::vector<std::string>& lines = paint.GetLines();
    auto at = [&](const std::string& inText) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(inText) != std::string::npos)
                return int(i);
        return -1;
    };
    const int editor = at("text-layout 12,34");
    const int button = at("frame-round-rect 109.5,33.5,19,17");
    ASSERT_GE(editor, 0) << paint.GetLog();
    EXPECT_GT(button, editor) << paint.GetLog();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("\"Cleo\"") != std::string::npos; }),
              1)
        << paint.GetLog();
}
