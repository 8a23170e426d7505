// Cell painting and measuring: where a text lands in its cell, the text
// options of a format, password masking, dates, pictures, colours, line
// dashes and events drawn into the recording context, footer values, best
// sizes with their insets and padding, and the display description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/RecordingController.h"
#include "designlists/VDesignLists.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VBlob.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VLookHandler.h"
#include "platform/text/VDocCache8ZExp.h"

using namespace gridtest;
using ovak::VRecordingGraphicContext;
using ovak::VRect;
using ovak::VString;

namespace {

// The lines of the log that contain the word.
std::vector<std::string> Lines(const VRecordingGraphicContext& inLog, const std::string& inWord)
{
    std::vector<std::string> lines;
    for (const std::string& line : inLog.GetLines())
        if (line.find(inWord) != std::string::npos)
            lines.push_back(line);
    return lines;
}

class CellPainting : public ::testing::Test {
protected:
    CellPainting() : fModel(&fController), fView(&fController, &fModel), fDisplayer(true, &fView)
    {
        fController.SetGridModel(&fModel);
    }

    VGridFormat& Format() { return const_cast<VGridFormat&>(*fDisplayer.GetFormat()); }

    std::unique_ptr<VGridCellValue> Text(const char* inText)
    {
        VString text(inText);
        return std::make_unique<VGridCellValue>(&text);
    }

    void Draw(const VGridCellValue& inValue, const VRect& inRect, bool inEnabled = true)
    {
        fDisplayer.DrawValue(&fView, nullptr, fLog, &inValue, 1, 1, inRect, fFont, false, inEnabled);
    }

    Recording<ArrayController> fController;
    VGridModel fModel;
    VGridView fView;
    VGridCellDisplayer fDisplayer;
    VGridFont fFont;
    VRecordingGraphicContext fLog;
};

}   // namespace

TEST(GridCellUtils, AdjustTextBoundsPlacesTheTextVerticallyAndHorizontally)
{
    struct Case {
        int32_t v, h;
        bool clamp, skip;
        double textW, textH;
        VRect expected;
    } cases[] = {
        {0, 0, false, true, 30, 10, {10, 20, 100, 10}},     // top
        {1, 0, false, true, 30, 11, {10, 34, 100, 11}},     // centre, rounded down: 20 + floor(29 / 2)
        {2, 0, false, true, 30, 10, {10, 50, 100, 10}},     // bottom
        {7, 0, false, true, 30, 10, {10, 50, 100, 10}},     // any other value is the bottom
        {2, 0, true, true, 30, 60, {10, 20, 100, 60}},      // taller than the cell: clamped to the top
        {2, 0, false, true, 30, 70, {10, -10, 100, 70}},    // unclamped, above the top
        {0, 1, false, false, 30, 10, {45, 20, 30, 10}},     // centred: 10 + floor(70 / 2)
        {0, 2, false, false, 30, 10, {80, 20, 30, 10}},     // right
        {0, 5, false, false, 30, 10, {10, 20, 30, 10}},     // unknown: left
        {0, 2, false, false, 120, 10, {10, 20, 100, 10}},   // wider than the cell: left as it is
    };
    for (const Case& c : cases) {
        VRect rect{10, 20, 100, 40};
        GridCellUtils::AdjustTextBounds(rect, c.textW, c.textH, c.v, c.h, c.clamp, c.skip);
        EXPECT_EQ(rect.x, c.expected.x) << c.v << "," << c.h;
        EXPECT_EQ(rect.y, c.expected.y) << c.v << "," << c.h;
        EXPECT_EQ(rect.width, c.expected.width) << c.v << "," << c.h;
        EXPECT_EQ(rect.height, c.expected.height) << c.v << "," << c.h;
    }
}

TEST(GridCellUtils, TextOptionsFollowTheFormat)
{
    VGridFormat format;
    format.SetAllowWordWrap(true);
    format.SetTruncateWithEllipsis(true);
    EXPECT_EQ(GridCellUtils::TextOptions(format), 0x4000u);   // wrap wins
    format.SetAllowWordWrap(false);
    EXPECT_EQ(GridCellUtils::TextOptions(format), 0x4003u);
    format.SetTruncateWithEllipsis(false);
    EXPECT_EQ(GridCellUtils::TextOptions(format), 0x6001u);

    ovak::VTextLayout layout(VString("some words"));
    GridCellUtils::ApplyTextOptions(layout, 0x4000 | 0x1000, 80);
    EXPECT_TRUE(layout.IsWrapping());
    EXPECT_EQ(layout.GetMaxWidth(), 80);
    GridCellUtils::ApplyTextOptions(layout, 0x4003 | 0x1000, 80);
    EXPECT_FALSE(layout.IsWrapping());
    EXPECT_EQ(layout.GetTruncation(), ovak::VTextLayout::ETruncation::kEnd);
    GridCellUtils::ApplyTextOptions(layout, 0x6001, 80);
    EXPECT_EQ(layout.GetTruncation(), ovak::VTextLayout::ETruncation::kNone);
}

TEST_F(CellPainting, ATextIsInsetClippedAPointWiderAndDrawnInTheDrawnTextColour)
{
    fDisplayer.SetTextColors(ovak::VColor(0, 0, 0), ovak::VColor(200, 10, 10));
    fFont.SetVAlignment(0);
    Draw(*Text("Hello"), VRect{10, 10, 100, 20});
    const std::string log = fLog.GetLog();
    // The cell inset by 2 is 12,12,96,16; the clip is a point wider each side.
    EXPECT_NE(log.find("clip-rect 11,12,98,16"), std::string::npos) << log;
    const auto texts = Lines(fLog, "text-layout");
    ASSERT_EQ(texts.size(), 1u) << log;
    EXPECT_NE(texts[0].find("text-layout 12,12 width=96"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("color=#C80A0AFF"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("\"Hello\""), std::string::npos) << texts[0];
    // The clip does not outlive the cell.
    EXPECT_EQ(fLog.GetStateDepth(), 0);
}

TEST_F(CellPainting, PasswordColumnsShowOneStarACharacter)
{
    Format().SetPassword(true);
    Draw(*Text("0123456789"), VRect{0, 0, 200, 20});
    const auto texts = Lines(fLog, "text-layout");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"**********\""), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("0123"), std::string::npos) << texts[0];
}

TEST_F(CellPainting, ATallBottomAlignedTextStartsAtTheTopOfItsCell)
{
    Format().SetAllowWordWrap(true);
    for (int32_t align : {2, 7}) {
        fLog.ClearLog();
        fFont.SetVAlignment(align);
        Draw(*Text("a long text that wraps over many lines in a narrow cell"), VRect{0, 40, 40, 18});
        const auto texts = Lines(fLog, "text-layout");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("text-layout 2,42 width=36 align=0 wrap=1"), std::string::npos) << texts[0];
    }
    // A short one sits at the bottom.
    fLog.ClearLog();
    Draw(*Text("a"), VRect{0, 40, 40, 100});
    const auto texts = Lines(fLog, "text-layout");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("text-layout 2,42 "), std::string::npos) << texts[0];
}

TEST_F(CellPainting, NullValuesAndEmptyDatesDrawNothing)
{
    VGridCellValue empty;
    Draw(empty, VRect{0, 0, 100, 20});
    ovak::VTime none;
    VGridCellValue date(&none);
    Draw(date, VRect{0, 0, 100, 20});
    EXPECT_TRUE(Lines(fLog, "text").empty()) << fLog.GetLog();
    VRect size{0, 0, 100, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &date, 1, size, fFont);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
}

TEST_F(CellPainting, NumbersAreFormattedAndStandAtTheRight)
{
    ovak::VReal real(3.5);
    VGridCellValue value(&real);
    Format().SetNumericFormat(VString("##0.00"));
    Draw(value, VRect{0, 0, 100, 20});
    const auto texts = Lines(fLog, "text-layout");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("align=2"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("3.50\""), std::string::npos) << texts[0];
}

TEST_F(CellPainting, ColoursFillTheInsetCellPlainOrGreyedWhenDisabled)
{
    ovak::VLong rgb(0x00FF8000);
    VGridCellValue value(&rgb);
    auto drawn = [&](bool inEnabled) {
        fLog.ClearLog();
        fDisplayer.SetValueType(kLBValue_Color);
        // A colour cell is an object cell of that type.
        ovak::VJSONValue object;
        ASSERT_EQ(ovak::VJSONImporter::ParseString(VString(R"({"valueType":"color","value":16744448})"), object),
                  ovak::VE_OK);
        VGridCellValue cell(object.GetObject());
        Draw(cell, VRect{10, 10, 30, 20}, inEnabled);
    };
    drawn(true);
    std::string log = fLog.GetLog();
    EXPECT_NE(log.find("fill-rect 11,11,27,17 color=#FF8000FF"), std::string::npos) << log;
    EXPECT_EQ(log.find("fill-std-pattern"), std::string::npos) << log;
    drawn(false);
    log = fLog.GetLog();
    // Disabled: the light grey pattern, set before the fill and gone after.
    const size_t pattern = log.find("fill-std-pattern 3");
    const size_t fill = log.find("fill-rect 11,11,27,17 color=#FF8000FF");
    EXPECT_NE(pattern, std::string::npos) << log;
    EXPECT_NE(fill, std::string::npos) << log;
    EXPECT_LT(pattern, fill) << log;
    EXPECT_EQ(fLog.GetFillStdPattern(), ovak::VGraphicContext::kFillStdPatternPlain);
}

TEST_F(CellPainting, LineDashesNeedMoreThanEightPoints)
{
    ovak::VJSONValue object;
    ASSERT_EQ(ovak::VJSONImporter::ParseString(VString(R"({"valueType":"linedash","value":"4 2"})"), object),
              ovak::VE_OK);
    VGridCellValue cell(object.GetObject());
    Draw(cell, VRect{0, 0, 14, 20});   // 8 wide after the inset of 3
    EXPECT_NE(fLog.GetLog().find("fill-rect 3,3,8,14 color=#FFFFFFFF"), std::string::npos) << fLog.GetLog();
    EXPECT_TRUE(Lines(fLog, "line ").empty()) << fLog.GetLog();
    fLog.ClearLog();
    Draw(cell, VRect{0, 0, 40, 20});
    const auto lines = Lines(fLog, "dash=4,2");
    ASSERT_FALSE(lines.empty()) << fLog.GetLog();
    EXPECT_NE(fLog.GetLog().find("4,10"), std::string::npos) << fLog.GetLog();
}

TEST_F(CellPainting, FootersDrawTheirValueByKind)
{
    // A boolean footer with the check-box format shows as a number.
    Format().SetBooleanFormat(VGridFormat::kBoolean_CheckBox);
    ovak::VBoolean yes(true);
    fDisplayer.DrawValueAsString(&fView, fLog, &yes, VRect{0, 0, 60, 20}, fFont);
    auto texts = Lines(fLog, "text-layout");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"1\""), std::string::npos) << texts[0];
    // With the texts format: the true text.
    fLog.ClearLog();
    Format().SetBooleanFormat(VGridFormat::kBoolean_Texts);
    Format().SetTrueBooleanString(VString("Yes"));
    fDisplayer.DrawValueAsString(&fView, fLog, &yes, VRect{0, 0, 60, 20}, fFont);
    texts = Lines(fLog, "text-layout");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"Yes\""), std::string::npos) << texts[0];
    // Nothing for a missing value or a BLOB.
    fLog.ClearLog();
    fDisplayer.DrawValueAsString(&fView, fLog, nullptr, VRect{0, 0, 60, 20}, fFont);
    ovak::VBlobWithPtr blob;
    fDisplayer.DrawValueAsString(&fView, fLog, &blob, VRect{0, 0, 60, 20}, fFont);
    EXPECT_TRUE(fLog.GetLines().empty()) << fLog.GetLog();
}

TEST_F(CellPainting, BestSizesAddTheInsetAndPadding)
{
    // A text: its measured size plus 4 each way.
    auto text = Text("Hello");
    VRect size{0, 0, 0, 0};
    fDisplayer.GetValueBestSize(&fView, nullptr, text.get(), 1, size, fFont);
    EXPECT_GT(size.width, 4);
    EXPECT_GT(size.height, 4);
    // Wrapping within the cell's width less the inset.
    Format().SetAllowWordWrap(true);
    VRect wrapped{0, 0, 44, 0};
    auto longText = Text("one two three four five six seven");
    fDisplayer.GetValueBestSize(&fView, nullptr, longText.get(), 1, wrapped, fFont);
    EXPECT_LE(wrapped.width, 44);
    EXPECT_GT(wrapped.height, size.height);
}

TEST_F(CellPainting, StyledCellsDrawTheirRunsAndTheirComputedExpressions)
{
    Format().SetMultiStyle(true);
    // Expressions are computed once each through the cache; one that
    // cannot be computed shows its source.
    ovak::VRefPtr<ovak::VDocCache8ZExp> cache =
        ovak::AdoptRef(new ovak::VDocCache8ZExp(nullptr, [](const VString& inSource, VString& outValue) {
            if (inSource.ToStdString() != "vName")
                return false;
            outValue = VString("Ada");
            return true;
        }));
    fDisplayer.SetAndRetainDocCache8ZExp(cache.Get());
    struct Case {
        const char* markup;
        const char* drawn;
        const char* runs;
    } cases[] = {
        {"<span>a<span style=\"font-weight:bold\">b</span></span>", "\"ab\"", "runs=1"},
        {"plain text", "\"plain text\"", "runs=0"},
        // Markup that does not parse is drawn as it was given.
        {"<span>broken <b", "\"<span>broken <b\"", "runs=0"},
        {"<span>Hi <span 8Z-ref-kind=\"0\" 8Z-ref-src=\"vName\">?</span></span>", "\"Hi Ada\"", "runs="},
        {"<span><span 8Z-ref-kind=\"0\" 8Z-ref-src=\"vMissing\">?</span></span>", "\"vMissing\"", "runs="},
    };
    for (const Case& c : cases) {
        fLog.ClearLog();
        Draw(*Text(c.markup), VRect{0, 0, 200, 20});
        const auto texts = Lines(fLog, "text-layout");
        ASSERT_EQ(texts.size(), 1u) << c.markup;
        EXPECT_NE(texts[0].find(c.drawn), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(c.runs), std::string::npos) << texts[0];
    }
    // Drawing the same expression again uses the kept value.
    const size_t computed = cache->GetEvaluationCount();
    Draw(*Text("<span>Hi <span 8Z-ref-kind=\"0\" 8Z-ref-src=\"vName\">?</span></span>"), VRect{0, 0, 200, 20});
    EXPECT_EQ(cache->GetEvaluationCount(), computed);

    // Measuring computes its expressions afresh and measures the styled
    // text, not its markup.
    auto styled = Text("<span>Hi <span 8Z-ref-kind=\"0\" 8Z-ref-src=\"vName\">?</span></span>");
    VRect size{0, 0, 0, 0};
    fDisplayer.GetValueBestSize(&fView, nullptr, styled.get(), 1, size, fFont);
    EXPECT_EQ(cache->GetEvaluationCount(), computed + 1);
    EXPECT_TRUE(cache->IsPassDone());
    auto plain = Text("Hi Ada");
    VRect plainSize{0, 0, 0, 0};
    fDisplayer.GetValueBestSize(&fView, nullptr, plain.get(), 1, plainSize, fFont);
    EXPECT_EQ(size.width, plainSize.width);
}

TEST_F(CellPainting, AVeryLongTextIsClippedToItsCell)
{
    std::string longText(5000, 'W');
    Draw(*Text(longText.c_str()), VRect{10, 10, 60, 20});
    const std::string log = fLog.GetLog();
    EXPECT_NE(log.find("clip-rect 11,12,58,16"), std::string::npos) << log.substr(0, 400);
    EXPECT_EQ(fLog.GetStateDepth(), 0);
}

TEST_F(CellPainting, ListPositionsMeasureTheirItem)
{
    fDisplayer.SetFormatKind(1);
    fDisplayer.SetChoiceListSaveMode(kChoiceList_SaveReference);
    for (const char* item : {"a", "bb", "a much longer third item"})
        fDisplayer.AddDefaultValue(VString(item));
    fDisplayer.SetDefaultValuesUsage(VGridListDataProvider::kUsage_RequiredList);
    ovak::VReal third(3), fourth(4);
    VGridCellValue three(&third), four(&fourth);
    auto item = Text("a much longer third item");
    VRect expected{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, item.get(), 1, expected, fFont);
    VRect size{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &three, 1, size, fFont);
    EXPECT_EQ(size.width, expected.width);
    EXPECT_EQ(size.height, expected.height);
    // Position 4 is not in the list: the rectangle keeps its size.
    VRect kept{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &four, 1, kept, fFont);
    EXPECT_EQ(kept.width, 300);
    EXPECT_EQ(kept.height, 24);
}

// A number column saved as list positions and shown in a pop-up takes the
// pop-up's size with the item on it, not the bare text's.
TEST_F(CellPainting, ListPositionsInAPopUpTakeThePopUpsSize)
{
    fDisplayer.SetValueType(kLBValue_Real);
    fDisplayer.SetFormatKind(1);
    fDisplayer.SetChoiceListSaveMode(kChoiceList_SaveReference);
    for (const char* item : {"a", "bb", "a much longer third item"})
        fDisplayer.AddDefaultValue(VString(item));
    fDisplayer.SetDefaultValuesUsage(VGridListDataProvider::kUsage_RequiredList);
    ovak::VReal third(3), first(1), fourth(4);
    VGridCellValue three(&third), one(&first), four(&fourth);
    VRect size{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &three, 1, size, fFont);
    const VGridControl* control = fDisplayer.GetCellControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->IsDropDown());
    EXPECT_EQ(control->GetTitle(), VString("a much longer third item"));
    int32_t w = 0, h = 0;
    control->GetBestSize(w, h);
    EXPECT_EQ(size.width, w + 4);
    EXPECT_EQ(size.height, h + 4);
    // Wider than the bare text by the pop-up's arrow and margins.
    auto item = Text("a much longer third item");
    VRect text{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, item.get(), 1, text, fFont);
    EXPECT_GT(size.width, text.width + 16);
    // A shorter item, a narrower pop-up; a position not in the list keeps
    // the rectangle.
    VRect small{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &one, 1, small, fFont);
    EXPECT_LT(small.width, size.width);
    VRect kept{0, 0, 300, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &four, 1, kept, fFont);
    EXPECT_EQ(kept.width, 300);
    EXPECT_EQ(kept.height, 24);
}

TEST_F(CellPainting, PicturesSizeTheRowsOfAutomaticHeights)
{
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"></svg>)";
    ovak::VPicture picture;
    ASSERT_EQ(picture.FromPtr(svg.data(), svg.size(), VString("image/svg+xml")), ovak::VE_OK);
    VGridCellValue value(&picture);
    // Without automatic heights a picture keeps the rectangle.
    VRect size{0, 0, 104, 20};
    fDisplayer.GetValueBestSize(&fView, nullptr, &value, 1, size, fFont);
    EXPECT_EQ(size.width, 104);
    EXPECT_EQ(size.height, 24);

    // A column whose model has automatic heights.
    fView.InsertColumns(1, 1);
    VGridColumn* column = fView.GetColumn(1);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(column->GetColumnModel(), nullptr);
    column->GetColumnModel()->SetAutomaticRowHeight(true);
    Format().SetPictureFormat(1);   // truncated: its own size
    size = VRect{0, 0, 104, 20};
    fDisplayer.GetValueBestSize(&fView, column, &value, 1, size, fFont);
    EXPECT_EQ(size.width, 44);
    EXPECT_EQ(size.height, 34);
    Format().SetPictureFormat(4);   // proportional: 30 * 100 / 40
    size = VRect{0, 0, 104, 20};
    fDisplayer.GetValueBestSize(&fView, column, &value, 1, size, fFont);
    EXPECT_EQ(size.height, 79);

    // Drawn clipped to the cell, a point shorter under horizontal grid lines.
    Draw(value, VRect{0, 0, 50, 20});
    EXPECT_NE(fLog.GetLog().find("clip-rect 0,0,50,19"), std::string::npos) << fLog.GetLog();
}

TEST_F(CellPainting, DumpDisplayDescribesTheCell)
{
    auto text = [](ovak::VJSONObject* inObject, const char* inKey) {
        ovak::VJSONValue value;
        VString out;
        if (inObject->GetProperty(VString(inKey), value))
            value.GetString(out);
        return out.ToStdString();
    };
    fDisplayer.SetValueType(kLBValue_Long);
    fDisplayer.SetFormatKind(2);
    ovak::VLong two(2);
    VGridCellValue value(&two);
    ovak::VRefPtr<ovak::VJSONObject> json = ovak::AdoptRef(fDisplayer.DumpDisplay(&value, &fView));
    EXPECT_EQ(text(json.Get(), "valueType"), "integer");
    EXPECT_EQ(text(json.Get(), "behavior"), "threeStates");
    EXPECT_EQ(text(json.Get(), "value"), "2");
    EXPECT_EQ(text(json.Get(), "saveAs"), "");

    // A required list of values saved as positions.
    fDisplayer.SetFormatKind(1);
    fDisplayer.AddDefaultValue(VString("x"));
    fDisplayer.SetDefaultValuesUsage(VGridListDataProvider::kUsage_RequiredList);
    fDisplayer.SetChoiceListSaveMode(kChoiceList_SaveReference);
    json = ovak::AdoptRef(fDisplayer.DumpDisplay(&value, &fView));
    EXPECT_EQ(text(json.Get(), "saveAs"), "reference");
    ovak::VJSONValue list;
    ASSERT_TRUE(json->GetProperty(VString("requiredList"), list));
    ASSERT_TRUE(list.IsArray());
    EXPECT_EQ(list.GetArray()->GetCount(), 1u);
}

TEST_F(CellPainting, CheckBoxAndPopUpCellsAreMadeForTheirFormatAndTakeClicks)
{
    // A boolean column with the check box format gets a two-state box when
    // its controls are shown; a number column of format kind 2 a
    // three-state one; a text column none.
    fDisplayer.SetValueType(kLBValue_Boolean);
    Format().SetBooleanFormat(VGridFormat::kBoolean_CheckBox);
    fDisplayer.SetControlVisible(&fView, true, 0, false);
    auto* box = dynamic_cast<VGridCheckBox*>(fDisplayer.GetCellControl());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsThreeStates());
    // Back to texts: a new boolean look rebuilds the control, a pop-up of
    // the true and false texts.
    VGridFormat texts(*fDisplayer.GetFormat());
    texts.SetBooleanFormat(VGridFormat::kBoolean_Texts);
    fDisplayer.SetFormat(&fView, texts, kGridFormat_Boolean, nullptr);
    auto* popUp = dynamic_cast<VGridDropDown*>(fDisplayer.GetCellControl());
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->GetItems().size(), 2u);
    fDisplayer.SetValueType(kLBValue_Text);
    fDisplayer.SetControlVisible(&fView, true, 0, true);
    EXPECT_EQ(fDisplayer.GetCellControl(), nullptr);
    fDisplayer.SetValueType(kLBValue_Long);
    fDisplayer.SetFormatKind(2);
    auto* three = dynamic_cast<VGridCheckBox*>(fDisplayer.GetCellControl());
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(three->IsThreeStates());

    // Look states by value, enabled, under the mouse and disabled.
    struct Case {
        int32_t value;
        int32_t enabled, hot, disabled;
    } cases[] = {{0, 0, 5, 3},  {1, 6, 10, 8}, {2, 12, 16, 14},  {-1, -1, -1, -1},
                 {-2, 3, 3, 3}, {-3, 8, 8, 8}, {-4, 14, 14, 14}, {7, 12, 12, 14}};
    for (const Case& c : cases) {
        ovak::VLong number(c.value);
        const VGridCellValue cell(&number);
        three->SetValue(&cell, false);
        three->SetControlEnabled(true);
        three->SetHot(false);
        EXPECT_EQ(three->GetLookState(), c.enabled) << c.value;
        three->SetHot(true);
        EXPECT_EQ(three->GetLookState(), c.value == 7 ? 12 : c.hot) << c.value;
        three->SetControlEnabled(false);
        EXPECT_EQ(three->GetLookState(), c.disabled) << c.value;
    }
    three->SetControlEnabled(true);
    three->SetHot(false);

    // Clicks: unchecked, checked, mixed, unchecked; without the mixed state
    // checked goes back to unchecked. Only a press on the box counts.
    ovak::VLong zero(0);
    VGridCellValue cell(&zero);
    const VRect bounds{0, 0, 40, 20};
    three->SetPlacement(1, 1);
    const VRect part = three->GetCtrlRect(bounds);
    EXPECT_EQ(part.width, 11);
    EXPECT_EQ(part.x, 14);   // centred in the cell inset by 2
    const ovak::VPoint on{part.x + 2, part.y + 2};
    EXPECT_FALSE(fDisplayer.HandleControlClic(&fView, 1, &cell, ovak::VPoint{1, 1}, bounds));
    for (int32_t expected : {1, 2, 0}) {
        ASSERT_TRUE(fDisplayer.HandleControlClic(&fView, 1, &cell, on, bounds));
        EXPECT_TRUE(three->UpdateValue(cell));
        EXPECT_EQ(cell.GetLong(), expected);
    }
    ovak::VLong hidden(-1);
    VGridCellValue hiddenCell(&hidden);
    EXPECT_FALSE(three->UpdateValue(hiddenCell)) << "a hidden box does not change";
    VGridCheckBox noMixed(&fDisplayer, true, false);
    noMixed.SetPlacement(1, 1);
    for (int32_t expected : {1, 0}) {
        noMixed.SetValue(&cell, true);
        ASSERT_TRUE(noMixed.HandleClic(on, bounds, 1));
        EXPECT_TRUE(noMixed.UpdateValue(cell));
        EXPECT_EQ(cell.GetLong(), expected);
    }
    // A check box cell measures as its box plus the padding.
    VRect size{0, 0, 0, 0};
    fDisplayer.GetValueBestSize(&fView, nullptr, &cell, 1, size, fFont);
    EXPECT_EQ(size.width, 14 + 4);
    EXPECT_EQ(size.height, 16 + 4);
    // A disabled box takes no click.
    three->SetControlEnabled(false);
    EXPECT_FALSE(fDisplayer.IsControlClic(on, bounds));
    EXPECT_FALSE(fDisplayer.HandleControlClic(&fView, 1, &cell, on, bounds));
}

namespace {

// A look handler that records the push buttons it is asked for.
class ButtonLook : public ovak::VLookHandler {
public:
    void DrawPushButton(ovak::VGraphicContext&, const VRect& inRect, const VString& inTitle, ovak::VFont* inFont,
                        const ovak::VColor&, int32_t inLookState, ovak::AlignStyle inVertical) const override
    {
        fDrawn.push_back(inTitle.ToStdString() + " " + std::to_string(int(inRect.x)) + "," +
                         std::to_string(int(inRect.y)) + "," + std::to_string(int(inRect.width)) + "," +
                         std::to_string(int(inRect.height)) + " state " + std::to_string(inLookState) + " v " +
                         std::to_string(int(inVertical)) + (inFont != nullptr ? " font" : ""));
    }
    mutable std::vector<std::string> fDrawn;
};

}   // namespace

TEST_F(CellPainting, EventCellsAreThePushButtonsOfTheLookHandler)
{
    ovak::VJSONValue object;
    ASSERT_EQ(ovak::VJSONImporter::ParseString(VString(R"({"valueType":"event","label":"Go"})"), object), ovak::VE_OK);
    VGridCellValue cell(object.GetObject());
    // The built-in look: a face with the label centred inside the cell
    // inset by one point.
    Draw(cell, VRect{10, 10, 60, 20});
    EXPECT_NE(fLog.GetLog().find("fill-round-rect 11,11,58,18"), std::string::npos) << fLog.GetLog();
    EXPECT_FALSE(Lines(fLog, "\"Go\"").empty()) << fLog.GetLog();
    // An installed look draws them: hot (5) under the mouse, the font's
    // vertical alignment (automatic as bottom).
    ButtonLook look;
    ovak::VLookHandler::SetDefaultLookHandler(&look);
    const std::string first = std::to_string(GridCellUtils::VerticalAlignment(fFont.GetVAlignment()));
    Draw(cell, VRect{10, 10, 60, 20});
    fView.SetHotCell(1, 1);
    fFont.SetVAlignment(7);
    Draw(cell, VRect{10, 10, 60, 20});
    fView.SetHotCell(0, 0);
    ovak::VLookHandler::SetDefaultLookHandler(nullptr);
    EXPECT_EQ(look.fDrawn, (std::vector<std::string>{"Go 11,11,58,18 state 0 v " + first + " font",
                                                     "Go 11,11,58,18 state 5 v 2 font"}));
}
