// Variable objects of binary forms drawn as the editor shows them: an
// input variable and a 3D button into real cairo bitmaps compared with
// golden PNGs (OVAK_UPDATE_GOLDEN=1 makes them again), and in the
// recording context the frames of invisible buttons and highlight areas,
// the caption of an unnamed variable, the plain buttons without title and
// the appearance frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/support/GoldenImage.h"

namespace fs = std::filesystem;

namespace {

void InitVar(VarObject& ioVar, int32_t inSubtype, const char* inVariable, const Rect& inBounds)
{
    ioVar.fSubType = inSubtype;
    ioVar.fVariable = ovak::VString(inVariable);
    ioVar.SetBounds(inBounds);
}

// Draws the object into a white bitmap of its size plus a margin and
// compares it with the golden file of that name.
void ExpectGolden(const VarObject& inVar, int inWidth, int inHeight, const char* inName)
{
    ovak::VImageGraphicContext context(inWidth, inHeight);
    context.SetFillColor(ovak::VColor(255, 255, 255));
    context.FillRect(ovak::VRect{0, 0, double(inWidth), double(inHeight)});
    inVar.DrawObject(context, nullptr, 0, 0, false);
    const fs::path actual = fs::path(testing::TempDir()) / (std::string(inName) + ".png");
    ASSERT_TRUE(context.SaveAsPNG(actual));
    ovak_test::GoldenImage shot(nullptr);
    const long differing =
        ovak_test::CompareWithGolden(actual, fs::path(OVAK_TEST_DATA_DIR) / (std::string(inName) + ".png"), 24, shot);
    ASSERT_GE(differing, 0) << inName << ": run with OVAK_UPDATE_GOLDEN=1 to make the golden file";
    EXPECT_LE(differing, inWidth * inHeight / 200) << "see " << actual;
}

int CountPrefix(const ovak::VRecordingGraphicContext& inContext, const std::string& inPrefix)
{
    int n = 0;
    for (const std::string& line : inContext.GetLines())
        n += line.rfind(inPrefix, 0) == 0 ? 1 : 0;
    return n;
}

// The drawing handlers the application installs when it starts.
class LayoutVariableDrawing : public ::testing::Test {
protected:
    void SetUp() override { (void)VI_Manager::Init(); }
};

TEST_F(LayoutVariableDrawing, AnInputAndA3DButtonMatchTheirGoldens)
{
    VarObject input;
    InitVar(input, 0, "vName", Rect{5, 5, 27, 125});
    auto fill = ovak::AdoptRef(new ovak::VValueBag());
    input.fDescriptions.drawing = fill;   // white fill, black line
    input.SetAppearance(6);
    ExpectGolden(input, 130, 32, "variable-input");

    VarObject bevel;
    InitVar(bevel, 18, "bOK", Rect{5, 5, 45, 105});
    // Title "OK" shown without icon, style 2 (bevel).
    VStringToDisplayFormat(ovak::VString("OK;;;4;1;0;2;0;0;0;0;0;4"), bevel.fFormat);
    ExpectGolden(bevel, 110, 50, "variable-3d-button");
}

TEST_F(LayoutVariableDrawing, FramesCaptionsAndPlainButtons)
{
    struct Case {
        int32_t subtype;
        const char* expect;   // the start of a line the drawing logs
    };
    const Case frames[] = {{8, "frame-rect 10.5,10.5,99,19"}, {9, "frame-rect 11,11,98,18"}};
    for (const Case& c : frames) {
        VarObject var;
        InitVar(var, c.subtype, "", Rect{10, 10, 30, 110});
        ovak::VRecordingGraphicContext recording;
        var.DrawObject(recording, nullptr, 0, 0, false);
        EXPECT_EQ(CountPrefix(recording, c.expect), 1) << c.subtype << "\n" << recording.GetLog();
    }

    // An unnamed variable shows its object name in quotes.
    VarObject unnamed;
    InitVar(unnamed, 0, "", Rect{0, 0, 20, 100});
    unnamed.SetName(ovak::VString("Field7"));
    EXPECT_EQ(unnamed.GetCaption(), ovak::VString("\"Field7\""));
    ovak::VRecordingGraphicContext text;
    unnamed.DrawObject(text, nullptr, 0, 0, false);
    EXPECT_NE(text.GetLog().find("\\\"Field7\\\""), std::string::npos) << text.GetLog();

    // A push button shows its title unless drawn plain.
    VarObject button;
    InitVar(button, 2, "bGo", Rect{0, 0, 24, 90});
    VStringToDisplayFormat(ovak::VString("Go ahead"), button.fFormat);
    ovak::VRecordingGraphicContext titled, plain;
    button.DrawObject(titled, nullptr, 0, 0, false);
    button.DrawObject(plain, nullptr, 0, 0, true);
    EXPECT_NE(titled.GetLog().find("Go ahead"), std::string::npos) << titled.GetLog();
    EXPECT_EQ(plain.GetLog().find("Go ahead"), std::string::npos) << plain.GetLog();

    // The appearance adds its frame; moved drawings move every line.
    ovak::VRecordingGraphicContext framed, moved;
    VarObject area;
    InitVar(area, 8, "", Rect{0, 0, 20, 40});
    area.DrawObject(framed, nullptr, 0, 0, false);
    area.SetAppearance(6);
    area.DrawObject(moved, nullptr, 100, 50, false);
    EXPECT_GT(moved.GetLines().size(), framed.GetLines().size());
    EXPECT_EQ(CountPrefix(moved, "frame-rect 100.5,50.5,39,19"), 1) << moved.GetLog();
}

}   // namespace
