// A text entry drawn from its value alone: what it prints (the display
// form, justified, never a password's characters, turned by its angle),
// the height it grows to, its best size, and which texts may turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "designlists/VDesignLists.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/EntryAttributes8Z.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

class PrintedForm : public VFormContext {
public:
    bool IsPrinting() const override { return true; }
};

struct PrintSettingsCase {
    VString text;
    const char* font = "";
    int32_t justification = VLayoutObjectFontSpec::kJust_Default;
    uint8_t multiLine = 0;
    int32_t angle = 0;
    bool enterable = true;
    uint8_t verticalScrollBar = 0;
    Rect bounds{10, 20, 30, 220};   // 200 wide, 20 high
};

class TextEditPrintTest : public ::testing::Test {
protected:
    ~TextEditPrintTest() override
    {
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
        for (VDSCell& cell : fCells)
            DisposeCV(&cell);
    }
    VFormObject_TextEdit& Make(const PrintSettingsCase& inSettings)
    {
        obj** r = newlien();
        lienobj* record = ObjRecord<lienobj>(r);
        record->type = kObjType_Active;
        record->bounds = inSettings.bounds;
        record->valueKind = CV_StrUnicode;
        record->multiLine = inSettings.multiLine;
        record->textAngle = inSettings.angle;
        record->font.SetJustification(inSettings.justification);
        record->font.SetFontName(VString(inSettings.font));
        record->entryAttributes = newsatt();
        (*record->entryAttributes)->enterable = inSettings.enterable ? 1 : 0;
        (*record->entryAttributes)->verticalScrollBar = inSettings.verticalScrollBar;
        fRecords.push_back(r);
        VDSCell& cell = fCells.emplace_back();
        cell.fKind = CV_StrUnicode;
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
        EXPECT_EQ(source->SetString(inSettings.text), kDS_OK);
        fObjects.emplace_back(VFormObject_Control::Instantiate(&fForm, r, 1, source.Get()));
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(fObjects.back().get());
        EXPECT_NE(edit, nullptr);
        return *edit;
    }
    // The text lines the printed object draws.
    static std::vector<std::string> PrintedTexts(VFormObject_TextEdit& inObject)
    {
        VRecordingGraphicContext gc;
        inObject.DoPrint(gc);
        std::vector<std::string> texts;
        for (const std::string& line : gc.GetLines())
            if (line.rfind("text", 0) == 0)
                texts.push_back(line);
        return texts;
    }

    VI_Manager fManager;
    PrintedForm fForm;
    std::vector<obj**> fRecords;
    std::deque<VDSCell> fCells;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

bool Has(const std::string& inLine, const std::string& inPart) { return inLine.find(inPart) != std::string::npos; }

}   // namespace

TEST_F(TextEditPrintTest, PrintsTheDisplayFormJustifiedAndNeverAPassword)
{
    constexpr int32_t kRight = VLayoutObjectFontSpec::kJust_Right, kCenter = VLayoutObjectFontSpec::kJust_Center;
    struct Case {
        const char* what;
        PrintSettingsCase settings;
        const char* box;   // the box the text is drawn in, "" for no text
        int align, wrap;
    } cases[] = {
        {"plain", {VString("Hello")}, "20,10,200,20", AL_LEFT, 1},
        {"right", {VString("Hello"), "", kRight}, "20,10,200,20", AL_RIGHT, 1},
        {"centred", {VString("Hello"), "", kCenter}, "20,10,200,20", AL_CENTER, 1},
        {"single line", {VString("Hello"), "", 0, 2}, "20,10,200,20", AL_LEFT, 0},
        {"password", {VString("secret"), "%password"}, "", 0, 0},
        {"empty", {VString()}, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> texts = PrintedTexts(Make(c.settings));
        if (*c.box == 0) {
            EXPECT_TRUE(texts.empty()) << texts.front();
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(Has(texts[0], std::string("text-box ") + c.box)) << texts[0];
        EXPECT_TRUE(Has(texts[0], " align=" + std::to_string(c.align) + ",")) << texts[0];
        EXPECT_TRUE(Has(texts[0], std::string(" wrap=") + (c.wrap ? "1" : "0"))) << texts[0];
        EXPECT_TRUE(Has(texts[0], "\"" + c.settings.text.ToStdString() + "\"")) << texts[0];
    }
}

// Only a text that is not enterable, takes no focus and has no scroll bar
// turns; a turned text prints in the turned rectangle.
TEST_F(TextEditPrintTest, OnlyTextsThatNeverTakeTheFocusTurn)
{
    struct Case {
        const char* what;
        bool enterable;
        uint8_t focusable;
        uint8_t scrollBar;
        int32_t angle;
    } cases[] = {
        {"a label-like text", false, 0, 0, 90},
        {"enterable", true, 0, 0, 0},
        {"focusable", false, 1, 0, 0},
        {"with a scroll bar", false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettingsCase settings{VString("Turned")};
        settings.enterable = c.enterable;
        settings.verticalScrollBar = c.scrollBar;
        settings.angle = 90;
        VFormObject_TextEdit& text = Make(settings);
        text.GetActiveRecord()->focusable = c.focusable;
        EXPECT_EQ(text.GetTextAngle(), c.angle);
        text.SetTextAngle(180);
        EXPECT_EQ(text.GetTextAngle(), c.angle == 0 ? 0 : 180);
        text.SetTextAngle(45);   // not a quarter turn: nothing changes
        EXPECT_EQ(text.GetTextAngle(), c.angle == 0 ? 0 : 180);
    }
    // Printed or drawn, a turned text's ink runs down; upright, across.
    for (bool printed : {true, false})
        for (int32_t angle : {0, 90}) {
            SCOPED_TRACE(std::to_string(angle) + (printed ? " printed" : " drawn"));
            PrintSettingsCase settings{VString("Turned text")};
            settings.enterable = false;
            settings.angle = angle;
            settings.bounds = Rect{0, 0, 120, 120};
            VFormObject_TextEdit& text = Make(settings);
            text.GetActiveRecord()->focusable = 0;
            VImageGraphicContext image(120, 120);
            image.SetFillColor(VColor(255, 255, 255));
            image.FillRect(VRect{0, 0, 120, 120});
            if (printed)
                text.DoPrint(image);
            else
                text.Draw(image, VRect{0, 0, 120, 120}, false);
            // The ink inside the entry's frame.
            int32_t left = 120, top = 120, right = -1, bottom = -1;
            for (int32_t y = 2; y < 118; ++y)
                for (int32_t x = 2; x < 118; ++x)
                    if (image.GetPixel(x, y).GetRed() < 100) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            ASSERT_GE(right, left);
            if (angle == 0)
                EXPECT_GT(right - left, 3 * (bottom - top));
            else
                EXPECT_GT(bottom - top, 3 * (right - left));
        }
}

TEST_F(TextEditPrintTest, HeightsForPrintingAndBestSizesFollowTheFontMetrics)
{
    const VString longText(std::string(60, 'w').c_str());
    VFormObject_TextEdit& one = Make(PrintSettingsCase{VString("Hi")});
    VFormObject_TextEdit& wrapped = Make(PrintSettingsCase{longText});
    VFormObject_TextEdit& password = Make(PrintSettingsCase{longText, "%password"});
    double lineHeight = 0;
    const double oneHeight = one.GetTextHeightForPrinting(lineHeight);
    EXPECT_GT(lineHeight, 0);
    EXPECT_EQ(oneHeight, std::ceil(lineHeight));
    // Sixty wide letters do not fit in 200 points: more lines, whole ones.
    const double wrappedHeight = wrapped.GetTextHeightForPrinting(lineHeight);
    EXPECT_GE(wrappedHeight, 2 * std::floor(lineHeight));
    EXPECT_EQ(password.GetTextHeightForPrinting(lineHeight), 0);

    int32_t width = 0, height = 0, again = 0, againHeight = 0;
    wrapped.GetBestSize(nullptr, width, height, 0);
    wrapped.GetBestSize(nullptr, again, againHeight, 0);
    EXPECT_EQ(width, again);   // the same on two runs
    EXPECT_EQ(height, againHeight);
    EXPECT_GT(width, 206);   // one line, wider than the object
    EXPECT_EQ(height, int32_t(oneHeight) + 2);
    int32_t narrow = 0, tall = 0;
    wrapped.GetBestSize(nullptr, narrow, tall, 100);
    EXPECT_LE(narrow, 100);
    EXPECT_GT(tall, height);   // wrapped within the maximum
    // A password asks for the room of an empty text: its length stays
    // hidden.
    password.GetBestSize(nullptr, width, height, 0);
    EXPECT_EQ(width, 6);
    // A turned text swaps its sides.
    PrintSettingsCase settings{VString("Hi")};
    settings.enterable = false;
    settings.angle = 270;
    VFormObject_TextEdit& turned = Make(settings);
    one.GetBestSize(nullptr, width, height, 0);
    turned.GetBestSize(nullptr, again, againHeight, 0);
    EXPECT_EQ(again, height);
    EXPECT_EQ(againHeight, width);
}

// An entry whose font names a style sheet of the database draws in the
// sheet's font once its form applies the sheets (as a form does when its
// objects are built), and measures its lines in that font.
TEST_F(TextEditPrintTest, AnEntryOfAStyleSheetDrawsInTheSheetsFont)
{
    VStyleSheetManager_resource sheets(nullptr);
    VStyleSheet_mutable description;
    description.fName = VString("Notes");
    description.SetPlatformInfo(VStyleSheet::kPlatform_Mac, VString("DejaVu Serif"), 16, 1, true);
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(4, description));
    ASSERT_TRUE(sheets._RegisterStyleSheet(sheet.Get()));

    VFormObject_TextEdit& entry = Make(PrintSettingsCase{VString("Sheet")});
    lienobj* record = entry.GetActiveRecord();
    record->font.SetStyleSheetID(4);
    record->font.ApplyStyleSheet(nullptr, &sheets, true);
    VRecordingGraphicContext screen;
    entry.Draw(screen, entry.GetViewRect(-1), false);
    std::string all;
    for (const std::string& line : screen.GetLines())
        all += line + "\n";
    EXPECT_TRUE(Has(all, "font \"DejaVu Serif\"/16/" + std::to_string(kFontFaceBold))) << all;
    // Measured as an entry given that font itself.
    PrintSettingsCase direct{VString("Sheet")};
    direct.font = "DejaVu Serif";
    VFormObject_TextEdit& same = Make(direct);
    same.GetActiveRecord()->font.SetSize(16);
    same.GetActiveRecord()->font.SetFace(1);
    double lineHeight = 0, directHeight = 0;
    (void)entry.GetTextHeightForPrinting(lineHeight);
    (void)same.GetTextHeightForPrinting(directHeight);
    EXPECT_GT(lineHeight, 0);
    EXPECT_EQ(lineHeight, directHeight);
}

// An entry shows, prints and measures its text in the record's font and
// colours; one that names no font uses the standard entry font.
TEST_F(TextEditPrintTest, EntriesUseTheirRecordsFontAndColours)
{
    const VColor red(200, 0, 0), yellow(255, 255, 0);
    PrintSettingsCase settings{VString("Styled")};
    settings.font = "DejaVu Serif";
    VFormObject_TextEdit& styled = Make(settings);
    lienobj* record = styled.GetActiveRecord();
    record->font.SetSize(20);
    record->font.SetFace(1);   // bold
    record->drawing.SetLineColor(V8ZColor(red, V8ZColor::kKind_RGB));
    record->drawing.SetFillColor(V8ZColor(yellow, V8ZColor::kKind_RGB));
    record->drawing.SetFillMode(1);
    VFormObject_TextEdit& plain = Make(PrintSettingsCase{VString("Styled")});

    const std::vector<std::string> printed = PrintedTexts(styled);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(Has(printed[0], "font=\"DejaVu Serif\"/20/" + std::to_string(kFontFaceBold))) << printed[0];
    EXPECT_TRUE(Has(printed[0], "color=#C80000FF")) << printed[0];
    const std::vector<std::string> standard = PrintedTexts(plain);
    ASSERT_EQ(standard.size(), 1u);
    EXPECT_TRUE(Has(standard[0], "font=\"DejaVu Sans\"/12/0")) << standard[0];

    // On screen: the back colour behind the text, the text in its font and
    // colour.
    VRecordingGraphicContext screen;
    styled.Draw(screen, styled.GetViewRect(-1), false);
    std::string all;
    for (const std::string& line : screen.GetLines())
        all += line + "\n";
    EXPECT_TRUE(Has(all, "fill-color #FFFF00FF")) << all;
    EXPECT_TRUE(Has(all, "font \"DejaVu Serif\"/20/" + std::to_string(kFontFaceBold))) << all;
    EXPECT_TRUE(Has(all, "text-color #C80000FF")) << all;
    // A transparent entry leaves what lies behind it.
    record->drawing.SetFillMode(0);
    VRecordingGraphicContext clear;
    styled.Draw(clear, styled.GetViewRect(-1), false);
    for (const std::string& line : clear.GetLines())
        EXPECT_FALSE(Has(line, "#FFFF00FF")) << line;

    // The larger font asks for more room, and the caret follows its glyphs.
    int32_t width = 0, height = 0, plainWidth = 0, plainHeight = 0;
    styled.GetBestSize(nullptr, width, height, 0);
    plain.GetBestSize(nullptr, plainWidth, plainHeight, 0);
    EXPECT_GT(width, plainWidth);
    EXPECT_GT(height, plainHeight);
    double lineHeight = 0, plainLine = 0;
    (void)styled.GetTextHeightForPrinting(lineHeight);
    (void)plain.GetTextHeightForPrinting(plainLine);
    EXPECT_GT(lineHeight, plainLine);
}

// "showSelection": an unfocused entry keeps its selection visible behind
// its text; without it, or for a password, nothing is highlighted.
TEST_F(TextEditPrintTest, AnUnfocusedEntryShowsItsSelectionOnlyWhenItsRecordSaysSo)
{
    struct Case {
        const char* what;
        uint8_t showSelection;
        const char* font;
        bool highlighted;
    } cases[] = {
        {"shown", 1, "", true},
        {"not shown", 0, "", false},
        {"password", 1, "%password", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettingsCase settings{VString("Hello world")};
        settings.font = c.font;
        VFormObject_TextEdit& text = Make(settings);
        text.GetActiveRecord()->showSelection = c.showSelection;
        text.CreateTEFrame();
        text.Select(0, 5);
        VRecordingGraphicContext gc;
        text.Draw(gc, text.GetViewRect(-1), false);
        bool highlighted = false;
        for (const std::string& line : gc.GetLines())
            highlighted = highlighted || (Has(line, "fill-rect") && Has(line, "#B3D7FFFF"));
        EXPECT_EQ(highlighted, c.highlighted);
    }
}
