// In-cell editing of an array list box in a running form: the text box
// opened over the cell with its whole text selected, keys typed into it,
// Return storing the typed value into the column's array, Escape leaving
// it, a text that is no value keeping the cell edited, empty entries
// reading back null but in text cells, Tab moving on, and the editor drawn
// over its cell without covering the grid lines; the mouse moving over the
// cells (the hot cell) and the wheel scrolling the rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridCellValue.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"
#include "platform/gui/VToolTip.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "platform/graphics/VFont.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/ArrayElements.h"
#include "tests/support/GoldenImage.h"
#include "values/ChampVar.h"
#include "tests/forms/support/KeyInput.h"

using namespace ovak;
using formstest::Key;
namespace fs = std::filesystem;

namespace {

const char* kListBoxCellEditingForm = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel","rowHeight":"20px",
       "headerHeight":"22px",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,"header":{"name":"hName","text":"Name"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age"}},
        {"name":"cDay","dataSource":"aDays","width":70,"header":{"name":"hDay","text":"Day"}}]}
}}]})";

class ListBoxCellEditing : public ::testing::Test {
protected:
    // The look handlers resolve the automatic colours, as in the product.
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare text array(aNames;3)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\naNames{3}:=\"Dan\"\n"
                        "Declare longint array(aAges;3)\naAges{1}:=30\naAges{2}:=40\naAges{3}:=20\n"
                        "Declare date array(aDays;3)\n"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListBoxCellEditingForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
    }
    std::string Element(const char* inArray, int inIndex)
    {
        const champvar_template<256>* cell = h.Cell(inArray);
        VString s;
        if (cell != nullptr && IsArrayKind(cell->fKind))
            (void)GetStringFromArrayWithFormat(*cell, inIndex, s, 0, VString(), nullptr);
        return s.ToStdString();
    }
    VStyledTextEditView* Editor() const
    {
        return fGrid->GetCellEditor() != nullptr ? fGrid->GetCellEditor()->GetTextEditor() : nullptr;
    }
    // Replaces the editor's whole text by typing it.
    void Type(const char* inText)
    {
        ASSERT_NE(Editor(), nullptr);
        (void)Editor()->SelectAll(false);
        if (*inText == 0)
            EXPECT_TRUE(fGrid->DoCellEditKey(Key("\x08", 51)));
        else
            EXPECT_TRUE(fGrid->DoCellEditKey(Key(inText)));
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

}   // namespace

TEST_F(ListBoxCellEditing, EditingStartsWithTheWholeTextSelected)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "Abe");
    int32_t start = -1, end = -1;
    Editor()->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_FALSE(fGrid->GetCellEditor()->IsDirty());
    int32_t column = 0, row = 0;
    EXPECT_TRUE(fGrid->GetCellEditor()->GetAttachedCell(column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);
    // A null value (an empty date) opens an empty editor.
    ASSERT_TRUE(fGrid->EditCell(3, 1));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->GetText().IsEmpty());
}

TEST_F(ListBoxCellEditing, ReturnStoresTheTypedValueAndEscapeDropsIt)
{
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    Type("77");
    EXPECT_TRUE(fGrid->GetCellEditor()->IsDirty());
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(fGrid->GetCellEditor(), nullptr);
    EXPECT_EQ(Element("aAges", 1), "77");
    EXPECT_EQ(Element("aAges", 0), "30");   // the old value in element 0

    ASSERT_TRUE(fGrid->EditCell(1, 3));
    Type("Zed");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\x1B", 53)));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aNames", 3), "Dan");
}

// Tab keeps a text that is no value in its cell; Return closes the editor
// and drops it.
TEST_F(ListBoxCellEditing, ATextThatIsNoValueStaysOnTabAndIsDroppedByReturn)
{
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    Type("abc");
    std::unique_ptr<VGridCellValue> none(fGrid->GetCellEditor()->GetValueFromInput());
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\t", 48)));
    EXPECT_TRUE(fGrid->IsCurEdited());
    int32_t column = 0, row = 0;
    ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 2);
    Type("abc");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Element("aAges", 2), "40");
}

// A column's excluded list refuses a typed value as an entry's list does:
// a number inside a range item, a text the collator finds equal (for a
// text a range item is a text like any other).
TEST_F(ListBoxCellEditing, TheExcludedListRefusesNumbersInItsRangesAndTextsWhateverTheirCase)
{
    VRefPtr<VTree> excluded = AdoptRef(new VTree());
    (void)excluded->NewChild(VString("10..20"), 1, nullptr);
    (void)excluded->NewChild(VString("Zed"), 2, nullptr);
    const int32_t list = excluded->GetTreeRef();
    fGrid->GetColumn(1)->SetExcludedListRef(fGrid->GetGridView(), list);
    fGrid->GetColumn(2)->SetExcludedListRef(fGrid->GetGridView(), list);
    const struct {
        int32_t fColumn;
        const char* fTyped;
        bool fRefused;
    } kCases[] = {{2, "15", true},    {2, "20", true},  {2, "25", false}, {1, "zed", true},
                  {1, "Zeda", false}, {1, "15", false}, {1, "", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fTyped);
        ASSERT_TRUE(fGrid->EditCell(c.fColumn, 1));
        Type(c.fTyped);
        std::unique_ptr<VGridCellValue> value(fGrid->GetCellEditor()->GetValueFromInput());
        EXPECT_EQ(value == nullptr, c.fRefused);
        EXPECT_TRUE(fGrid->DoCellEditKey(Key("\x1B", 53)));
    }
}

TEST_F(ListBoxCellEditing, AnEmptyEntryIsNullButInATextCell)
{
    // A number cell: the value read back is null.
    ASSERT_TRUE(fGrid->EditCell(2, 3));
    Type("");
    EXPECT_TRUE(Editor()->GetText().IsEmpty());
    std::unique_ptr<VGridCellValue> number(fGrid->GetCellEditor()->GetValueFromInput());
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->IsNull());
    // A text cell keeps an empty text.
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    Type("");
    std::unique_ptr<VGridCellValue> text(fGrid->GetCellEditor()->GetValueFromInput());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsNull());
    EXPECT_EQ(text->GetValueType(), kLBValue_Text);
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_EQ(Element("aNames", 1), "");
}

TEST_F(ListBoxCellEditing, TabStoresAndMovesToTheNextEnterableCell)
{
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    Type("Ada");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\t", 48)));
    EXPECT_EQ(Element("aNames", 1), "Ada");
    int32_t column = 0, row = 0;
    ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    // Shift-Tab from the first column goes back to the previous row's last.
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\t", 48, kModifier_Shift)));
    ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 1);
}

// Columns inserted, moved and removed while a cell is edited: the edited
// cell keeps its column, so Return stores the typed value into the array of
// the column that was being edited.
TEST_F(ListBoxCellEditing, TheEditedCellFollowsItsColumnWhenTheColumnsChange)
{
    VGridView* view = fGrid->GetGridView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(fGrid->EditCell(2, 1));   // the age of the first row
    Type("66");
    struct Step {
        const char* what;
        std::function<void()> change;
        int32_t column;   // the edited column after it
    };
    const Step steps[] = {
        {"insert before",
         [&] {
             fGrid->InsertColumn(1, VString("cNew"), VString("hNew"), VString(), nullptr, nullptr, nullptr, nullptr);
         },
         3},
        {"insert after",
         [&] {
             fGrid->InsertColumn(5, VString("cEnd"), VString("hEnd"), VString(), nullptr, nullptr, nullptr, nullptr);
         },
         3},
        {"move it", [&] { view->MoveColumn(3, 1); }, 1},
        {"move one across from its right", [&] { view->MoveColumn(4, 1); }, 2},
        {"move one across from its left", [&] { view->MoveColumn(1, 3); }, 1},
        {"move one on its right", [&] { view->MoveColumn(4, 5); }, 1},
        {"remove after", [&] { fGrid->RemoveColumns(4, 2, nullptr); }, 1},
        {"move it back", [&] { view->MoveColumn(1, 2); }, 2},
        {"remove before", [&] { fGrid->RemoveColumns(1, 1, nullptr); }, 1},
    };
    for (const Step& step : steps) {
        step.change();
        int32_t column = 0, row = 0;
        ASSERT_TRUE(fGrid->GetFocusedCell(column, row)) << step.what;
        EXPECT_EQ(column, step.column) << step.what;
        EXPECT_EQ(row, 1) << step.what;
        ASSERT_NE(fGrid->GetCellEditor(), nullptr) << step.what;
        EXPECT_TRUE(fGrid->GetCellEditor()->GetAttachedCell(column, row));
        EXPECT_EQ(column, step.column) << step.what;
        EXPECT_EQ(fGrid->GetColumn(step.column)->GetName().ToStdString(), "cAge") << step.what;
    }
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_EQ(Element("aAges", 1), "66");
    EXPECT_EQ(Element("aNames", 1), "Cleo");
}

// The editor draws its text in the cell's font, with the row's font style:
// the same font as the cell shows when it is not edited.
TEST_F(ListBoxCellEditing, TheEditorDrawsInTheCellsFontWithTheRowsStyle)
{
    VFormObjectRef self(VString("lb"));
    fGrid->SetRowDataStyle(0, 2, 1, &self);   // row 2 bold
    auto fontOf = [&](const char* inText) {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        for (const std::string& line : log.GetLines())
            if (line.find(std::string("\"") + inText + "\"") != std::string::npos) {
                const size_t at = line.find("font=");
                return line.substr(at, line.find(" color=", at) - at);
            }
        return std::string();
    };
    const std::string boldCell = fontOf("40"), plainCell = fontOf("30");
    ASSERT_FALSE(boldCell.empty());
    EXPECT_NE(boldCell, plainCell);
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    EXPECT_EQ(fontOf("40"), boldCell);
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    EXPECT_EQ(fontOf("30"), plainCell);
}

TEST_F(ListBoxCellEditing, TheEditorIsDrawnOverItsCellInsideTheGridLines)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    const std::string all = log.GetLog();
    // Row 2 of the body starts at 10 + 22 + 20; the white fill leaves the
    // vertical grid line (2 narrower) and the horizontal one (2 lower).
    EXPECT_NE(all.find("fill-rect 10,52,118,18 color=#FFFFFFFF"), std::string::npos) << all;
    // The text is drawn by the editor once, not by the cell as well.
    size_t count = 0;
    for (const std::string& line : log.GetLines())
        if (line.find("\"Abe\"") != std::string::npos)
            ++count;
    EXPECT_EQ(count, 1u) << all;
}

// A cell is measured in the font it is painted in: a bold row is wider.
TEST_F(ListBoxCellEditing, ACellsBestSizeTakesItsRowsFontStyle)
{
    VRect plain{}, bold{};
    ASSERT_EQ(fGrid->GetCellBestSize(1, 2, plain), kGridCtl_Done);
    const VFormObjectRef listBox(VString("lb"));
    fGrid->SetRowDataStyle(0, 2, 1, &listBox);   // row 2 in bold
    ASSERT_EQ(fGrid->GetCellBestSize(1, 2, bold), kGridCtl_Done);
    EXPECT_GT(bold.width, plain.width);
}

// The editor takes the cell's font as the cell draws it: the column's size,
// face, colour and alignment, the row's font style; it draws its text in
// them.
TEST_F(ListBoxCellEditing, TheEditorShowsTheCellsFontColourAndJustification)
{
    VGridFont font;
    fGrid->GetColumn(2)->GetFont(font, 0);
    font.SetSize(16);
    font.SetHAlignment(1);
    font.GetDynamicColor().FromAutoOrBGRValue(0x0000C8);   // a fixed red
    fGrid->GetColumn(2)->SetFont(font, kGridFont_Size | kGridFont_HAlignment | kGridFont_Color, 0);
    const VFormObjectRef listBox(VString("lb"));
    fGrid->SetRowDataStyle(0, 2, 1, &listBox);   // row 2 in bold
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    ASSERT_NE(Editor(), nullptr);
    ASSERT_NE(Editor()->GetDrawingFont(), nullptr);
    EXPECT_EQ(Editor()->GetDrawingFont()->GetPixelSize(), 16);
    EXPECT_TRUE((Editor()->GetDrawingFont()->GetFace() & kFontFaceBold) != 0) << "the row's font style";
    EXPECT_EQ(Editor()->GetJustification(), 3) << "centred";
    EXPECT_EQ(Editor()->GetDefaultTextColor(), VColor(200, 0, 0));
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    bool drawn = false;
    for (const std::string& line : log.GetLines())
        if (line.find("\"40\"") != std::string::npos) {
            drawn = true;
            EXPECT_NE(line.find("align=1"), std::string::npos) << line;
            EXPECT_NE(line.find("/16/"), std::string::npos) << line;
            EXPECT_NE(line.find("color=#C80000FF"), std::string::npos) << line;
        }
    EXPECT_TRUE(drawn) << log.GetLog();
    // The justification of each horizontal alignment.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 3}, {2, 2}, {3, 5}, {7, 0}};
    for (const auto& [alignment, justification] : cases)
        EXPECT_EQ(VGridInputTextBox::EditorJustification(alignment), justification) << alignment;
}

// A date is edited with a full year when the entry filter expects eight
// characters or the column's date format is a long one, else with a short
// year.
TEST_F(ListBoxCellEditing, ADateIsEditedInTheFormTheFilterAndTheDateFormatAsk)
{
    ASSERT_EQ(h.Run("aDays{1}:=!2024-03-05!\n"), 0);
    fContext.Synchronize();
    struct Case {
        const char* filter;
        int32_t dateFormat;
        const char* text;
    } cases[] = {
        {"", 0, "03/05/24"},         {"", 7, "03/05/2024"}, {"", 15, "03/05/2024"}, {"##/##/####", 0, "03/05/2024"},
        {"##/##/##", 7, "03/05/24"},
    };
    VGridColumn* days = fGrid->GetColumn(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(c.dateFormat));
        days->SetEntryFilter(VString(c.filter));
        VGridFormat format;
        days->GetFormat(format, 0);
        format.SetDateFormat(c.dateFormat);
        days->SetFormat(fGrid->GetGridView(), format, kGridFormat_All, 0);
        ASSERT_TRUE(fGrid->EditCell(3, 1));
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->GetText().ToStdString(), c.text);
        fGrid->ResetTextInput(3, 1, false);
        (void)fGrid->RemoveFocusFromCol(3, false, false, false, true);
    }
}

TEST_F(ListBoxCellEditing, TheMouseMakesTheHotCellAndTheWheelScrollsTheRows)
{
    VGridView* view = fGrid->GetGridView();
    ASSERT_NE(view, nullptr);
    // Row 2, column 2: x past the first column (10 + 120), y in the second row.
    fGrid->DoMouseMoved(VPoint{140, 10 + 22 + 25});
    EXPECT_TRUE(view->IsHotCell(2, 2));
    fGrid->DoMouseMoved(VPoint{20, 10 + 22 + 5});
    EXPECT_TRUE(view->IsHotCell(1, 1));
    EXPECT_FALSE(view->IsHotCell(2, 2));
    // The header strip is no cell; leaving clears the hot cell.
    fGrid->DoMouseMoved(VPoint{20, 15});
    EXPECT_FALSE(view->IsHotCell(1, 1));
    fGrid->DoMouseMoved(VPoint{20, 10 + 22 + 5});
    fGrid->DoMouseLeave();
    EXPECT_FALSE(view->IsHotCell(1, 1));

    // Three rows all fit: the wheel has nothing to scroll.
    EXPECT_FALSE(fGrid->DoScrollWheel(0, -1));
    ASSERT_EQ(h.Run("APPEND TO ARRAY(aNames;\"Fay\")\nAPPEND TO ARRAY(aAges;1)\nAPPEND TO ARRAY(aDays;!00-00-00!)\n"
                    "For ($i;1;10)\nAPPEND TO ARRAY(aNames;\"X\")\nAPPEND TO ARRAY(aAges;$i)\n"
                    "APPEND TO ARRAY(aDays;!00-00-00!)\nEnd for"),
              0);
    (void)fGrid->DoSynchronize(true);
    ASSERT_EQ(fGrid->GetUncachedDataRowCount(), 14);
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->DoScrollWheel(0, -3));   // down three rows
    EXPECT_EQ(fGrid->GetTrace(), std::vector<std::string>{"event 59"});
    int32_t row = 0, column = 0;
    fGrid->GetScrollPosition(row, column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 1);
    EXPECT_TRUE(fGrid->DoScrollWheel(0, 10));   // up, stopping at the first row
    EXPECT_EQ(fGrid->GetTopRow(), 1);
    EXPECT_FALSE(fGrid->DoScrollWheel(0, 1));
    // Down, stopping where the last row shows: the body holds (150 - 22) / 20 = 6 rows.
    EXPECT_TRUE(fGrid->DoScrollWheel(0, -100));
    EXPECT_EQ(fGrid->GetTopRow(), 14 - 6 + 1);
}

TEST_F(ListBoxCellEditing, APaintedGridMatchesItsGoldenImage)
{
    // Alternating backgrounds in the first column, the first row's age
    // cell being edited, then the third row selected.
    VGridColor colors;
    colors.Even().SetAutomaticValue(0xE8F0FF);
    colors.Odd().SetAutomaticValue(0xFFFFFF);
    fGrid->GetColumn(1)->SetBackColor(colors, 255, 0);
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    ASSERT_TRUE(fGrid->SelectRow(3, kListSelect_Replace));
    ASSERT_TRUE(fGrid->IsCurEdited());
    VImageGraphicContext image(300, 200);
    image.SetFillColor(VColor(236, 236, 236));
    image.FillRect(VRect{0, 0, 300, 200});
    fGrid->DoPaint(image);
    const fs::path actual = fs::path(testing::TempDir()) / "listbox-cells.png";
    ASSERT_TRUE(image.SaveAsPNG(actual));
    const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / "listbox-cells.png";
    ovak_test::GoldenImage shot(nullptr);
    const long differing = ovak_test::CompareWithGolden(actual, golden, 24, shot);
    ASSERT_GE(differing, 0) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    EXPECT_LE(differing, 300 * 200 / 500) << "see " << actual;
    // What the golden shows: the even and odd rows' colours in the first
    // column (the first row is even) going on below the last row, the
    // selected row not highlighted while a cell is edited, the white edit
    // box, the grey grid line.
    auto pixel = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(12, 10 + 22 + 1), 0xE8F0FFu);              // row 1 (even), column 1
    EXPECT_EQ(pixel(12, 10 + 22 + 20 + 1), 0xFFFFFFu);         // row 2 (odd), column 1
    EXPECT_EQ(pixel(12, 10 + 22 + 80 + 1), 0xE8F0FFu);         // empty row 5 (even), column 1
    EXPECT_EQ(pixel(200, 10 + 22 + 40 + 10), 0xFFFFFFu);       // row 3 selected, in the third column
    EXPECT_EQ(pixel(10 + 120 + 55, 10 + 22 + 2), 0xFFFFFFu);   // the edit box, right of its text
    // The first column's vertical grid line, on its last pixel column.
    EXPECT_TRUE(pixel(10 + 120 - 1, 10 + 22 + 25) == 0xAAAAAAu || pixel(10 + 120 - 2, 10 + 22 + 25) == 0xAAAAAAu);
}

TEST_F(ListBoxCellEditing, CellsAnswerTheirBestSize)
{
    // A text cell: its text's size plus the padding, within the column.
    VRect rect{0, 0, 120, 0};
    EXPECT_EQ(fGrid->GetCellBestSize(1, 1, rect), kGridCtl_Done);
    EXPECT_GT(rect.height, 4);
    EXPECT_GT(rect.width, 4);
    EXPECT_LE(rect.width, 120);
    // An empty date measures nothing and gets no padding.
    VRect date{0, 0, 70, 0};
    EXPECT_EQ(fGrid->GetCellBestSize(3, 1, date), kGridCtl_Done);
    EXPECT_EQ(date.height, 0);
    // No such cell: not answered.
    VRect none{0, 0, 50, 0};
    EXPECT_EQ(fGrid->GetCellBestSize(9, 1, none), kGridCtl_NotHandled);
}

TEST_F(ListBoxCellEditing, TheNoticeBeforeAWheelScrollEndsTheEditWithValidation)
{
    ASSERT_EQ(h.Run("For ($i;1;10)\nAPPEND TO ARRAY(aNames;\"X\")\nAPPEND TO ARRAY(aAges;$i)\n"
                    "APPEND TO ARRAY(aDays;!00-00-00!)\nEnd for"),
              0);
    (void)fGrid->DoSynchronize(true);
    // A valid value: stored, the editor closes, then the rows scroll.
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    Type("55");
    EXPECT_TRUE(fGrid->DoScrollWheel(0, -2));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aAges", 1), "55");
    EXPECT_EQ(fGrid->GetTopRow(), 3);
    // A value that is none: the editor stays with its text and nothing scrolls.
    ASSERT_TRUE(fGrid->EditCell(2, 4));
    Type("abc");
    EXPECT_TRUE(fGrid->DoScrollWheel(0, -2));
    EXPECT_TRUE(fGrid->IsCurEdited());
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "abc");
    EXPECT_EQ(fGrid->GetTopRow(), 3);
    // The same notice from the editor itself leaves the edit alone.
    Type("66");
    fGrid->GetGridView()->ListenToFrameMessage(Editor(), VFrameMessage(1));
    EXPECT_TRUE(fGrid->IsCurEdited());
    // From anything else it ends it; a colour click is refused.
    fGrid->GetGridView()->ListenToFrameMessage(nullptr, VFrameMessage(1));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aAges", 4), "66");
    EXPECT_EQ(fGrid->DoFrameMessage(VFrameMessage(20003)), 0);
}

TEST_F(ListBoxCellEditing, TheHeaderUnderTheMouseShowsItsHoverFace)
{
    // The fill of the header strip's cells, column by column.
    auto headerFills = [&] {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        std::vector<std::string> fills;
        std::string color;
        for (const std::string& line : log.GetLines()) {
            if (line.rfind("fill-color ", 0) == 0)
                color = line.substr(11);
            else if (line.rfind("fill-rect ", 0) == 0 && line.find(",10,") != std::string::npos &&
                     line.find(",22") != std::string::npos)
                fills.push_back(color);
        }
        return fills;
    };
    const std::vector<std::string> plain = headerFills();
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0], plain[1]);
    // Over the second header: it alone takes the hover face.
    fGrid->DoMouseMoved(VPoint{140, 15});
    EXPECT_EQ(fGrid->GetHotHeaderColumn(), 2);
    const std::vector<std::string> hover = headerFills();
    ASSERT_EQ(hover.size(), 3u);
    EXPECT_EQ(hover[0], plain[0]);
    EXPECT_NE(hover[1], plain[1]);
    EXPECT_EQ(hover[2], plain[2]);
    // Into the cells, or out of the list box, no header is hovered.
    fGrid->DoMouseMoved(VPoint{140, 10 + 22 + 5});
    EXPECT_EQ(fGrid->GetHotHeaderColumn(), 0);
    fGrid->DoMouseMoved(VPoint{20, 15});
    EXPECT_EQ(fGrid->GetHotHeaderColumn(), 1);
    fGrid->DoMouseLeave();
    EXPECT_EQ(fGrid->GetHotHeaderColumn(), 0);
    EXPECT_EQ(headerFills(), plain);
}

namespace {

// An object column whose cells have a range, and a text column whose
// choice list inserts typed values by itself.
const char* kCheckedForm = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel","rowHeight":"20px",
       "headerHeight":"22px",
       "columns":[
        {"name":"cObj","dataSource":"aObjs","width":80,"header":{"name":"hObj","text":"Count"}},
        {"name":"cTag","dataSource":"aTags","width":80,"header":{"name":"hTag","text":"Tag"},
         "choiceList":{"values":["red","blue"]},"automaticInsertion":true}]}
}}]})";

// The range message, as the application's strings give it.
class RangeStrings : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int, int, VString&) const override { return false; }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        if (inKey.ToStdString() != "ERR_LB_outOfRange")
            return false;
        outText = VString("between $1 and $2");
        return true;
    }
};

class ListBoxCheckedEntry : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        SetLocalizedStringSource(&fStrings);
        VToolTipManager::Get().Reset();
        ASSERT_EQ(h.Run("Declare object array(aObjs;2)\n"
                        R"(aObjs{1}:=Json parse("{\"valueType\":\"integer\",\"value\":5,\"min\":0,\"max\":10}"))"
                        "\n"
                        R"(aObjs{2}:=Json parse("{\"valueType\":\"integer\",\"value\":7}"))"
                        "\nDeclare text array(aTags;2)\naTags{1}:=\"red\"\naTags{2}:=\"blue\"\n"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kCheckedForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Checked"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
    }
    void TearDown() override
    {
        VToolTipManager::Get().Reset();
        SetLocalizedStringSource(nullptr);
    }
    void Type(const char* inText)
    {
        VStyledTextEditView* editor = fGrid->GetCellEditor() ? fGrid->GetCellEditor()->GetTextEditor() : nullptr;
        ASSERT_NE(editor, nullptr);
        (void)editor->SelectAll(false);
        EXPECT_TRUE(fGrid->DoCellEditKey(Key(inText)));
    }
    std::vector<std::string> Choices()
    {
        std::vector<std::string> items;
        VGridColumn* column = fGrid->GetColumn(2);
        const VGridCellDisplayer* displayer = column != nullptr ? column->GetCellDisplayer() : nullptr;
        VRefPtr<VTree> list(displayer != nullptr ? VTree::GetVTree(displayer->GetChoiceListRef(), nullptr) : nullptr,
                            false);
        for (size_t i = 0; list.Get() != nullptr && i < list->GetChildCount(); ++i)
            items.push_back(list->GetChildAt(i)->fText.ToStdString());
        return items;
    }

    RangeStrings fStrings;
    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

}   // namespace

TEST_F(ListBoxCheckedEntry, AValueOutOfItsRangeKeepsTheEditorWithItsRangeAsTip)
{
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    Type("20");
    // A click in another cell: the value is refused, the stored one comes
    // back into the editor and the range shows as the editor's tip.
    // Reading the typed value changes nothing yet.
    std::unique_ptr<VGridCellValue> typed(fGrid->GetCellEditor()->GetValueFromInput());
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->IsValid());
    ASSERT_EQ(h.Run("vStored:=aObjs{1}.value"), 0);
    EXPECT_EQ(h.Real("vStored"), 5);
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{20, 10 + 22 + 25}, 0, false, false));
    EXPECT_TRUE(fGrid->IsCurEdited());
    ASSERT_NE(fGrid->GetCellEditor(), nullptr);
    EXPECT_EQ(fGrid->GetCellEditor()->GetTextEditor()->GetText().ToStdString(), "5");
    EXPECT_TRUE(VToolTipManager::Get().IsShown());
    EXPECT_EQ(VToolTipManager::Get().GetText().ToStdString(), "between 0 and 10");
    EXPECT_EQ(VToolTipManager::Get().GetCustomData(), fGrid->GetCellEditor());
    // The tip hangs from the middle of the edited cell's bottom edge.
    VRect cell;
    ASSERT_EQ(fGrid->GetCellRect(1, 1, cell), 0);
    EXPECT_EQ(VToolTipManager::Get().GetPosition().x, cell.x + cell.width / 2);
    EXPECT_EQ(VToolTipManager::Get().GetPosition().y, cell.y + cell.height);
    ASSERT_EQ(h.Run("vStored:=aObjs{1}.value"), 0);
    EXPECT_EQ(h.Real("vStored"), 5);
    // A value in range is stored; a cell without a range takes any value.
    // The tip goes with the editor.
    Type("9");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_FALSE(VToolTipManager::Get().IsShown());
    ASSERT_EQ(h.Run("vStored:=aObjs{1}.value"), 0);
    EXPECT_EQ(h.Real("vStored"), 9);
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Type("500");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    ASSERT_EQ(h.Run("vStored:=aObjs{2}.value"), 0);
    EXPECT_EQ(h.Real("vStored"), 500);
}

TEST_F(ListBoxCheckedEntry, ATypedValueIsAppendedOnceToAnAutoInsertingChoiceList)
{
    ASSERT_EQ(Choices(), (std::vector<std::string>{"red", "blue"}));
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    Type("green");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_EQ(Choices(), (std::vector<std::string>{"red", "blue", "green"}));
    // The same text again, in another case, finds it; a listed one too.
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    Type("GREEN");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    ASSERT_TRUE(fGrid->EditCell(2, 1));
    Type("blue");
    EXPECT_TRUE(fGrid->DoCellEditKey(Key("\r", 36)));
    EXPECT_EQ(Choices(), (std::vector<std::string>{"red", "blue", "green"}));
}
