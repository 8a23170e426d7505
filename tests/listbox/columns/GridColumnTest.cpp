// Grid columns: width limits and the view's notice, the value bag element
// and its round trip, the sizing rules of loading, row data styles,
// default values, editing tests by value type, and the script flags text.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/RecordingController.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace gridtest;
using ovak::VRefPtr;
using ovak::VString;
using ovak::VValueBag;

namespace {

// Turns a bag into text so that two bags can be compared with one EXPECT_EQ. The root name is
// fixed, so a difference between two results comes from the bags' contents and not from the name.
std::string Xml(const VValueBag& inBag)
{
    std::string text;
    inBag.DumpXML(text, VString("column"), false);
    return text;
}

// Builds a grid data array over a new source holding inCount elements of inKind. The returned
// pointer owns the data array, so a caller that passes a temporary result on with Get() relies on
// the receiver to retain it.
ovak::VRefPtr<VGridDataArray> ArrayOfKind(ArrayStore& ioStore, uint8_t inKind, int32_t inCount)
{
    VDataSource* source = ioStore.NewSource();
    {
        // The inner block ends the accessor's life before the source is wrapped, so the resized
        // array is already flushed when the data array first sees it.
        VDataSource_array array(source);
        EXPECT_EQ(array.ResizeForKind(inCount, inKind, 0, false), kDS_OK);
        EXPECT_EQ(array.Flush(), kDS_OK);
    }
    ovak::VRefPtr<VGridDataArray> data(VGridData::CreateGridDataArray(source), false);
    // Gives back the reference that came from NewSource. The tests go on reading through the
    // returned data array, so it has to hold the source itself.
    source->Release();
    return data;
}

}   // namespace

// EnforceLimits tells the view about a width only when it had to change it: 5 is raised to 10 and
// counted, while 120 already fits and leaves the count at 1.
TEST(GridColumn, WidthLimits)
{
    VGridView view(nullptr, nullptr);
    VGridColumn column(nullptr, &view);
    column.SetWidth(5);
    column.EnforceLimits(1);
    // No minimum was set here, so the 10 is the limit a new column starts with.
    EXPECT_EQ(column.GetWidth(), 10);
    EXPECT_EQ(view.GetColsWidthChangedCount(), 1);
    column.SetWidth(120);
    column.EnforceLimits(1);
    EXPECT_EQ(view.GetColsWidthChangedCount(), 1);
    column.SetMaxWidth(-1);   // no limit
    // 32767 is the largest 16-bit signed value, so any remaining upper limit would show as a
    // smaller width.
    column.SetWidth(32767);
    column.EnforceLimits(1);
    EXPECT_EQ(column.GetWidth(), 32767);
}

// Settings are saved, loaded into a second column, checked one by one and saved again. The final
// text comparison also covers what has no expectation of its own: whatever the first save wrote
// must survive loading to be written a second time.
TEST(GridColumn, BagRoundTrip)
{
    ArrayController controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    ArrayStore store;
    VGridColumn column(model.AddColumnModel(), &view);
    column.SetName(VString("Column1"));
    VRefPtr<VGridDataArray> data(new VGridDataArray(VString("aNames"), 1), false);
    data->SetDesignKind(2);
    column.SetDataSource(data.Get());
    column.SetWidth(150);
    column.SetMinWidth(20);
    column.SetMaxWidth(400);
    column.SetResizable(false);
    column.SetLayoutVisible(false);
    column.SetFormatKind(2);
    column.SetEnterable(false);
    column.SetContextualMenu(true);
    column.SetEntryFilter(VString("&9"));
    column.SetExcludedListID(3);
    column.AddDefaultValue(VString("a"));
    column.AddDefaultValue(VString("b"));
    column.SetScript(12);
    ovak::VBitField<64> flags;
    // One flag lies below 32 and one above, so a conversion that handled just the first 32 flags
    // would fail.
    flags.Set(1);
    flags.Set(33);
    column.SetScriptFlags(flags);
    VRefPtr<VGridDataArray> styles(new VGridDataArray(VString("aColors"), 2), false);
    column.SetDataStyle(VGridColumn::kStyle_BackColor, styles.Get());
    column.GetMainCellDisplayer()->SetChoiceListID(&view, 5);
    column.GetColumnModel()->SetAutomaticRowHeight(true);

    VValueBag bag;
    VString kind;
    ASSERT_EQ(column.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_EQ(kind.ToStdString(), "column");
    // The element must be written, because loading applies the saved width and its limits only
    // when it is present; SizingRulesOfLoading shows the difference.
    ASSERT_NE(bag.GetUniqueElement(GridBagKeys::sizing), nullptr);
    VString text;
    EXPECT_TRUE(bag.GetUniqueElement(GridBagKeys::language)->GetString(GridBagKeys::script_flags, text));
    // Character n stands for flag n: "0" and "1" for flags 0 and 1, 31 zeros for flags 2 to 32,
    // "1" for flag 33 and 30 zeros for flags 34 to 63, which makes 64 characters.
    EXPECT_EQ(text.ToStdString(), "01" + std::string(31, '0') + "1" + std::string(30, '0'));

    // This column gets a column model of its own, since the automatic row height is kept there and
    // would otherwise have nowhere to be loaded to.
    VGridColumn loaded(model.AddColumnModel(), &view);
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    EXPECT_EQ(loaded.GetName().ToStdString(), "Column1");
    EXPECT_EQ(loaded.GetWidth(), 150);
    EXPECT_FALSE(loaded.IsLayoutVisible());
    // Nothing else was done to hide the column, so the hidden state follows from the layout
    // visibility that was loaded.
    EXPECT_TRUE(loaded.IsHidden());
    EXPECT_EQ(loaded.GetFormatKind(), 2);
    // The format kind has to reach the main cell displayer too, not just the column.
    EXPECT_EQ(loaded.GetMainCellDisplayer()->GetFormatKind(), 2);
    EXPECT_FALSE(loaded.IsEnterable());
    EXPECT_EQ(loaded.GetMainCellDisplayer()->GetChoiceListID(), 5);
    EXPECT_TRUE(loaded.GetColumnModel()->GetAutomaticRowHeight());
    EXPECT_TRUE(loaded.GetScriptFlags().IsSet(33));
    EXPECT_EQ(loaded.GetScript(), 12);
    ASSERT_NE(loaded.GetDataStyle(VGridColumn::kStyle_BackColor), nullptr);
    // One style was saved, so the other slots must stay empty; a value here would mean that styles
    // are loaded into the wrong slot.
    EXPECT_EQ(loaded.GetDataStyle(VGridColumn::kStyle_FontFace), nullptr);
    VString defaults;
    loaded.GetDefaultValues(defaults);
    // The values come back as one text, in the order they were added, with a carriage return
    // between them.
    EXPECT_EQ(defaults.ToStdString(), "a\rb");
    // Both columns share this view. The width 150 lies between 20 and 400, so loading has nothing
    // to correct, and setting a width does not notify by itself.
    EXPECT_EQ(view.GetColsWidthChangedCount(), 0);

    VValueBag again;
    ASSERT_EQ(loaded.SaveToBag(again, kind), ovak::VE_OK);
    EXPECT_EQ(Xml(again), Xml(bag));

    // A plain column leaves its defaults out.
    VGridColumn plain(nullptr, &view);
    VValueBag plainBag;
    ASSERT_EQ(plain.SaveToBag(plainBag, kind), ovak::VE_OK);
    EXPECT_EQ(plainBag.GetAttribute(GridBagKeys::width.GetKey()), nullptr);
    // Nothing to save means no element at all, so a reader of the bag has to expect null here
    // rather than an empty element.
    EXPECT_EQ(plainBag.GetUniqueElement(GridBagKeys::data_style), nullptr);
    EXPECT_EQ(plainBag.GetElements(GridBagKeys::default_values), nullptr);
}

TEST(GridColumn, SizingRulesOfLoading)
{
    struct Case {
        bool sizing;
        int16_t width, min, max;
        int16_t loaded;
        int notices;
    };
    // Without the sizing element the column stays at 120: neither the saved 300 nor the maximum of
    // 100 is applied. With it, 5 is raised to 10 and 300 is cut to 100, each with one notice, and
    // 50 is taken as it is without a notice.
    for (const Case& c : {Case{false, 300, 10, 100, 120, 0}, Case{true, 5, 10, 100, 10, 1},
                          Case{true, 300, 10, 100, 100, 1}, Case{true, 50, 10, 100, 50, 0}}) {
        SCOPED_TRACE(c.width);
        VGridView view(nullptr, nullptr);
        VGridColumn column(nullptr, &view);
        VValueBag bag;
        GridBagKeys::SetForced(&bag, GridBagKeys::width, c.width);
        GridBagKeys::SetForced(&bag, GridBagKeys::min_width, c.min);
        GridBagKeys::SetForced(&bag, GridBagKeys::max_width, c.max);
        if (c.sizing) {
            // The element is left empty, because its presence alone decides whether the sizes
            // count.
            VRefPtr<VValueBag> sizing(new VValueBag, false);
            ASSERT_TRUE(bag.AddElement(GridBagKeys::sizing, sizing.Get()));
        }
        ASSERT_EQ(column.LoadFromBag(bag), ovak::VE_OK);
        EXPECT_EQ(column.GetWidth(), c.loaded);
        EXPECT_EQ(view.GetColsWidthChangedCount(), c.notices);
    }
}

// The first half reads styles per row from different kinds of style data, where everything
// unusable must give kNoRowStyle. The second half checks which value types can be typed into and
// which can merely take the focus.
TEST(GridColumn, RowDataStylesAndEditing)
{
    ArrayController controller;
    VGridView view(&controller, nullptr);
    ArrayStore store;
    VGridColumn column(nullptr, &view);
    EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_FontColor, 1), VGridColumn::kNoRowStyle);
    VRefPtr<VGridDataArray> colors = ArrayOfKind(store, CV_LongArray, 3);
    column.SetDataStyle(VGridColumn::kStyle_FontColor, colors.Get());
    column.SetDataStyle(7, colors.Get());   // ignored
    column.SetRowDataStyle(VGridColumn::kStyle_FontColor, 2, 0xFF00);
    EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_FontColor, 2), 0xFF00);
    // Rows count from 1 and the array has 3 elements, so row 0 and row 9 are both outside it and
    // give no style instead of an error.
    EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_FontColor, 0), VGridColumn::kNoRowStyle);
    EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_FontColor, 9), VGridColumn::kNoRowStyle);
    // A text array as style array: only texts that are numbers are styles.
    VRefPtr<VGridDataArray> texts = ArrayOfKind(store, CV_StrUnicodeArray, 5);
    const char* const kTexts[] = {"12", " 255 ", "abc", "", "7px"};
    // Blanks around a number are accepted, as in " 255 ". Letters after it are not, so "7px" is no
    // style rather than 7, and an empty text is no style rather than 0.
    const int32_t kStyles[] = {12, 255, VGridColumn::kNoRowStyle, VGridColumn::kNoRowStyle, VGridColumn::kNoRowStyle};
    for (int32_t row = 1; row <= 5; ++row) {
        const VString text(kTexts[row - 1]);
        ASSERT_EQ(texts->SetRowValue(row, VGridCellValue(&text), 0, nullptr), 0);
    }
    column.SetDataStyle(VGridColumn::kStyle_FontFace, texts.Get());
    for (int32_t row = 1; row <= 5; ++row)
        EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_FontFace, row), kStyles[row - 1]) << kTexts[row - 1];
    // A picture array reads no style.
    column.SetDataStyle(VGridColumn::kStyle_FontFace, ArrayOfKind(store, CV_PictArray, 2).Get());
    // The array was passed as a temporary, so this read works only because the column keeps a
    // reference of its own.
    EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_FontFace, 1), VGridColumn::kNoRowStyle);
    // A variable in the style slot instead of an array has no style for a row either.
    VRefPtr<VGridDataVariable> variable(new VGridDataVariable(), false);
    column.SetDataStyle(VGridColumn::kStyle_BackColor, variable.Get());
    EXPECT_EQ(column.GetRowDataStyle(VGridColumn::kStyle_BackColor, 1), VGridColumn::kNoRowStyle);

    struct Case {
        uint8_t arrayKind;
        uint8_t formatKind;
        bool requiredList;
        bool textEditable, focusable;
    };
    // A long integer column loses text editing with format kind 2 but keeps the focus, and so does
    // a boolean column. Pictures allow neither. A required list stops typing even in a text
    // column, though the column can still be focused.
    for (const Case& c : {Case{CV_StrUnicodeArray, 1, false, true, true}, Case{CV_DateArray, 1, false, true, true},
                          Case{CV_LongArray, 1, false, true, true}, Case{CV_LongArray, 2, false, false, true},
                          Case{CV_BoolArray, 1, false, false, true}, Case{CV_PictArray, 1, false, false, false},
                          Case{CV_StrUnicodeArray, 1, true, false, true}}) {
        SCOPED_TRACE(int(c.arrayKind));
        VGridColumn editable(nullptr, &view);
        EXPECT_FALSE(editable.IsTextEditable(1));   // no data
        editable.SetDataSource(ArrayOfKind(store, c.arrayKind, 2).Get());
        editable.SetFormatKind(c.formatKind);
        if (c.requiredList) {
            // A default value with the required usage is enough to make a required list; no list
            // number or reference is involved.
            editable.GetMainCellDisplayer()->AddDefaultValue(VString("only"));
            editable.GetMainCellDisplayer()->SetDefaultValuesUsage(VGridListDataProvider::kUsage_RequiredList);
        }
        EXPECT_EQ(editable.IsTextEditable(1), c.textEditable);
        EXPECT_EQ(editable.IsFocusable(), c.focusable);
        // Turning entry off overrides the value type: it holds for each case, including those that
        // were editable a moment before.
        editable.SetEnterable(false);
        EXPECT_FALSE(editable.IsEditable(1));
        EXPECT_FALSE(editable.IsFocusable());
    }
    // The context menu needs a multi-style column.
    VGridColumn menu(nullptr, &view);
    menu.SetContextualMenu(true);
    EXPECT_FALSE(menu.HasContextualMenu());
    VGridFormat styled;
    styled.SetMultiStyle(true);
    // The menu setting made earlier is still stored, so adding the multi-style format is enough to
    // make the menu available.
    menu.SetFormat(&view, styled, kGridFormat_MultiStyle, 0);
    EXPECT_TRUE(menu.HasContextualMenu());
}

// The text has one character per flag, and the first and last flags check both ends of it.
TEST(GridColumn, ScriptFlagsText)
{
    ovak::VBitField<64> flags;
    flags.Set(0);
    flags.Set(63);
    VString text;
    ScriptFlagsToVString(flags, text);
    EXPECT_EQ(text.GetLength(), 64);
    ovak::VBitField<64> back;
    // Flag 5 is set beforehand to show that a "0" in the text really clears a flag and is not just
    // skipped.
    back.Set(5);
    VStringToScriptFlags(text, back);
    EXPECT_TRUE(back.IsSet(0) && back.IsSet(63));
    EXPECT_FALSE(back.IsSet(5));
    // "0" clears, "1" sets; another character and the flags past the text
    // keep what they were.
    back.Set(2);
    // Flag 0 is cleared, flag 1 set, flag 2 left set by the "x" and flag 3 set. Flag 63 lies past
    // the four characters and keeps its value.
    VStringToScriptFlags(VString("01x1"), back);
    EXPECT_TRUE(back.IsSet(1) && back.IsSet(2) && back.IsSet(3) && back.IsSet(63));
    EXPECT_FALSE(back.IsSet(0));
    // An empty text covers no flag, so it changes nothing; it does not clear the flags.
    VStringToScriptFlags(VString(""), back);
    EXPECT_TRUE(back.IsSet(1) && back.IsSet(2) && back.IsSet(3) && back.IsSet(63));
    // The "0" at position 1 still clears flag 1: an unknown character before it is passed over
    // without ending the reading.
    VStringToScriptFlags(VString("x0"), back);
    EXPECT_TRUE(back.IsSet(2) && !back.IsSet(1));
}

TEST(GridHeader, TipSortOrderAndVariable)
{
    VGridHeader header(nullptr);
    VString tip("kept");
    header.GetTipText(tip);
    // GetTipText leaves the caller's string alone when there is no tip, so a caller must set it
    // beforehand to a text it can accept.
    EXPECT_EQ(tip.ToStdString(), "kept");   // no tip text set
    header.SetTipText(VString(std::string(600, 'x').c_str()));
    header.GetTipText(tip);
    // Tips are cut at 512 characters; the other 88 of the 600 are dropped.
    EXPECT_EQ(tip.GetLength(), 512);

    ArrayStore store;
    ArrayController grid;
    header.DoCreateVariable(&grid);   // unnamed: a temporary variable holding 0
    ASSERT_NE(header.GetVariable()->GetDataSource(), nullptr);
    // The -1 makes sure that the 0 expected below was really read from the variable.
    int32_t value = -1;
    EXPECT_EQ(header.GetVariable()->GetDataSource()->GetLong(value), kDS_OK);
    EXPECT_EQ(value, 0);
    header.SetSortOrder(2, true);
    EXPECT_EQ(header.GetVariable()->GetDataSource()->GetLong(value), kDS_OK);
    EXPECT_EQ(value, 2);
    // Changes the variable without going through the header. The next SetSortOrder compares with
    // the order the header remembers, not with the variable, so the 5 stays.
    ASSERT_EQ(header.GetVariable()->GetDataSource()->SetLong(5), kDS_OK);
    header.SetSortOrder(2, true);   // unchanged: not written again
    EXPECT_EQ(header.GetVariable()->GetDataSource()->GetLong(value), kDS_OK);
    EXPECT_EQ(value, 5);

    header.SetVariableName(VString("<>sort"), VGridVariable::kRangeFromName);
    VString name;
    header.GetFullVariableName(name);
    EXPECT_EQ(name.ToStdString(), "<>sort");
    // The range was left to the name, and the prefix "<>" gives 2. The full name still carries the
    // prefix.
    EXPECT_EQ(header.GetVarRange(), 2);
}

TEST(GridHeader, BagInTheColumn)
{
    VGridView view(nullptr, nullptr);
    VGridColumn column(nullptr, &view);
    // The header is built without a parent and then moved into the column. The local pointer is
    // empty from then on, and SetHeader is what ties the header to its column.
    auto header = std::make_unique<VGridHeader>(nullptr);
    header->SetName(VString("Header1"));
    header->SetTitle(VString("Names"));
    header->SetVariableName(VString("<>hSort"), VGridVariable::kRangeFromName);
    VGridFont font;
    font.SetSize(14);
    header->SetFont(font, kGridFont_Size);
    header->SetIconNameId(VString("aIcon"));
    header->SetIconSource(1);
    header->SetIconLocation(2);
    // The temporary smart pointer gives up its reference at the end of this statement, so the
    // header has to retain the tip itself.
    header->SetHelpTip(VRefPtr<ovak::VTipRef>(ovak::VTipRef::CreateNamedTipRef(VString("Help")), false).Get());
    column.SetHeader(std::move(header));
    EXPECT_EQ(column.GetHeader()->GetParentColumn(), &column);

    VValueBag bag;
    VString kind;
    ASSERT_EQ(column.SaveToBag(bag, kind), ovak::VE_OK);
    VGridColumn loaded(nullptr, &view);
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    VGridHeader* h = loaded.GetHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetTitle().ToStdString(), "Names");
    EXPECT_EQ(h->GetVarRange(), 2);
    VGridFont read;
    h->GetFont(read);
    EXPECT_EQ(read.GetSize(), 14);
    EXPECT_EQ(h->GetIconSource(), 1);
    EXPECT_EQ(h->GetIconLocation(), 2);
    EXPECT_EQ(h->GetIconNameId().ToStdString(), "aIcon");
    ASSERT_NE(h->GetHelpTip(), nullptr);
    EXPECT_EQ(h->GetHelpTip()->GetName().ToStdString(), "Help");
    VValueBag again;
    ASSERT_EQ(loaded.SaveToBag(again, kind), ovak::VE_OK);
    EXPECT_EQ(Xml(again), Xml(bag));

    // A header bag without "icon" keeps the icon settings it had; a column
    // bag without "header" keeps its header.
    VValueBag plain;
    ASSERT_TRUE(plain.SetString(GridBagKeys::title, VString("T")));
    ASSERT_EQ(h->LoadFromBag(plain), ovak::VE_OK);
    EXPECT_EQ(h->GetIconSource(), 1);
    EXPECT_EQ(h->GetTitle().ToStdString(), "T");
    VValueBag noHeader;
    // Comparing the pointers shows that the header object itself survives, so h remains usable
    // after this load.
    ASSERT_EQ(loaded.LoadFromBag(noHeader), ovak::VE_OK);
    EXPECT_EQ(loaded.GetHeader(), h);
}

// SetContentType weighs the column's array kind against the kind of the footer's variable. A
// result of 0 accepts the calculation; in this table a refused sum gives 2 and a refused count or
// maximum gives 1.
TEST(GridFooter, CalculationsThatFitTheColumn)
{
    struct Case {
        uint8_t columnKind;   // the column's array kind
        uint8_t footerKind;   // the footer variable's kind (5: none)
        uint8_t type;
        int32_t result;
    };
    const Case cases[] = {
        {CV_StrUnicodeArray, CV_Real, VGridFooter::kFooter_Sum, 2},   // texts: only a count
        {CV_StrUnicodeArray, CV_Real, VGridFooter::kFooter_Count, 0},
        {CV_StrUnicodeArray, CV_Text, VGridFooter::kFooter_Count, 1},
        {CV_LongArray, CV_Real, VGridFooter::kFooter_Average, 0},
        {CV_LongArray, CV_StrUnicode, VGridFooter::kFooter_Sum, 2},
        {CV_LongArray, CV_Time, VGridFooter::kFooter_Sum, 0},
        {CV_DateArray, CV_Date, VGridFooter::kFooter_Max, 0},
        {CV_DateArray, CV_Real, VGridFooter::kFooter_Max, 1},
        {CV_DateArray, CV_Real, VGridFooter::kFooter_Count, 0},
        {CV_DateArray, CV_Real, VGridFooter::kFooter_Sum, 2},
        {CV_BoolArray, CV_Real, VGridFooter::kFooter_Sum, 0},
        {CV_ObjectArray, CV_Real, VGridFooter::kFooter_Count, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columnKind) + " " + std::to_string(c.footerKind) + " " + std::to_string(c.type));
        ArrayStore store;
        VGridView view(nullptr, nullptr);
        VGridColumn column(nullptr, &view);
        column.SetDataSource(ArrayOfKind(store, c.columnKind, 2).Get());
        VGridFooter* footer = column.GetFooter();
        if (c.footerKind != CV_Undefined) {
            VDataSource* own = store.NewSource();
            VDSCell cell;
            // The cell starts zeroed, and BuildEmptyCV then makes it an empty value of the wanted
            // kind. It is handed over to the source, so it is not cleared here afterwards.
            std::memset(&cell, 0, sizeof cell);
            BuildEmptyCV(c.footerKind, 0, &cell);
            ASSERT_EQ(own->SetValue(cell, kDSOpt_HandOver), kDS_OK);
            footer->GetVariable()->SetDataSource(own);
            // The footer's variable must hold the source from here on, since SetContentType still
            // needs its kind.
            own->Release();
        }
        EXPECT_EQ(footer->SetContentType(c.type, true), c.result);
        // A refused calculation is not kept: the footer falls back to custom, so a caller has to
        // look at the result to notice it.
        EXPECT_EQ(footer->GetContentType(), c.result == 0 ? c.type : uint8_t(VGridFooter::kFooter_Custom));
    }
    VGridFooter alone(nullptr);
    // With the check on, a footer that has no column cannot sum. With the check off, the same type
    // is accepted, which lets a type be set before a column is there.
    EXPECT_EQ(alone.SetContentType(VGridFooter::kFooter_Sum, true), 1);
    EXPECT_EQ(alone.SetContentType(VGridFooter::kFooter_Sum, false), 0);
}

TEST(GridFooter, VariableAndBag)
{
    ArrayController grid;
    VGridFooter custom(nullptr);
    custom.SetValueKind(5);   // time
    // A custom footer has no calculation to derive a type from, so the kind set on it decides, and
    // the variable is then created with that type.
    EXPECT_EQ(custom._ResolveVarTypeKind(), CV_Time);
    custom.DoCreateVariable(&grid);
    EXPECT_EQ(grid.fCreatedType, CV_Time);
    int16_t length = 0;
    ASSERT_NE(custom.GetVariable()->GetDataSource(), nullptr);
    EXPECT_EQ(custom.GetVariable()->GetDataSource()->GetValueKind(length), CV_Time);

    ArrayStore store;
    VGridView view(nullptr, nullptr);
    VGridColumn column(nullptr, &view);
    column.SetDataSource(ArrayOfKind(store, CV_BoolArray, 1).Get());
    VGridFooter* footer = column.GetFooter();
    // The check is off because the footer has no variable yet; its type is what the following
    // lines work out from the calculation and the column.
    ASSERT_EQ(footer->SetContentType(VGridFooter::kFooter_Sum, false), 0);
    EXPECT_EQ(footer->_ResolveVarTypeKind(), CV_Real);   // a sum of booleans is a real
    ASSERT_EQ(footer->SetContentType(VGridFooter::kFooter_Count, false), 0);
    EXPECT_EQ(footer->_ResolveVarTypeKind(), CV_Long);

    footer->SetName(VString("Footer1"));
    footer->SetVariableName(VString("vTotal"), 1);
    VGridFormat format;
    format.SetNumericFormat(VString("#,##0"));
    footer->SetFormat(format, kGridFormat_Numeric);
    VValueBag bag;
    VString kind;
    ASSERT_EQ(column.SaveToBag(bag, kind), ovak::VE_OK);
    VGridColumn loaded(nullptr, &view);
    // Kept for the comparison alone. Loading puts another footer in its place, so a footer pointer
    // must be fetched again after a load, as the lines below do.
    VGridFooter* before = loaded.GetFooter();
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    EXPECT_NE(loaded.GetFooter(), before);   // always a new footer
    EXPECT_EQ(loaded.GetFooter()->GetContentType(), VGridFooter::kFooter_Count);
    VString name;
    loaded.GetFooter()->GetVariableName(name);
    EXPECT_EQ(name.ToStdString(), "vTotal");
    VGridFormat read;
    loaded.GetFooter()->GetFormat(read);
    EXPECT_EQ(read.GetNumericFormat().ToStdString(), "#,##0");
    VValueBag again;
    ASSERT_EQ(loaded.SaveToBag(again, kind), ovak::VE_OK);
    EXPECT_EQ(Xml(again), Xml(bag));

    VValueBag empty;
    // A bag without a footer resets it: the count loaded before is gone. The header behaves
    // differently and survives a column bag that lacks it.
    ASSERT_EQ(loaded.LoadFromBag(empty), ovak::VE_OK);
    EXPECT_EQ(loaded.GetFooter()->GetContentType(), VGridFooter::kFooter_Custom);
}
