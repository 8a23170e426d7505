// Picture buttons and picture pop-up menus of a running form, over a PNG
// grid of six coloured cells: parameter texts read with their defaults,
// the frame of the value drawn (the last cell for a disabled button), the
// automatic animation on the tick clock, and the pop-up's grid of cells
// chosen by the scripted menu answer, with "gotoPage".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_PictureControls.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "pictures/V8ZPictureProxy.h"
#include "values/datasources/VDataSources.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindowServer.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;

namespace {

// The six cells of the grid, row by row (3 columns, 2 rows of 20 × 10).
const VColor kPictureCells[] = {VColor(255, 0, 0),   VColor(0, 255, 0),   VColor(0, 0, 255),
                                VColor(255, 255, 0), VColor(0, 255, 255), VColor(255, 0, 255)};

class PictureControls : public ovak_test::WindowsTest {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        WindowsTest::SetUp();
        VScriptedAnswers::Get().Reset();
        fGrid = (std::filesystem::temp_directory_path() / ("ovak-grid-" + std::to_string(::getpid()) + ".png"));
        VImageGraphicContext grid(60, 20);
        for (int i = 0; i < 6; ++i) {
            grid.SetFillColor(kPictureCells[i]);
            grid.FillRect(VRect{double(i % 3) * 20, double(i / 3) * 10, 20, 10});
        }
        ASSERT_TRUE(grid.SaveAsPNG(fGrid));
        ASSERT_EQ(fHarness.Run("vButton:=0\nvMenu:=0\nvBare:=0"), 0);
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        std::filesystem::remove(fGrid);
        VScriptedAnswers::Get().Reset();
        WindowsTest::TearDown();
    }

    // A form with a button (animated, the last frame disabled), a pop-up
    // menu going to the page of its cell, and a button without a picture.
    void OpenForm(const std::string& inButtonOptions = R"("useLastFrameAsDisabled":true)",
                  const std::string& inPicture = "")
    {
        const std::string picture = "\"picture\":\"" + (inPicture.empty() ? fGrid.string() : inPicture) + "\"";
        const std::string form = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "button":{"type":"pictureButton","dataSource":"vButton","columnCount":3,"rowCount":2,"frameDelay":0.5,)" +
                                 inButtonOptions + "," + picture + R"(,"left":10,"top":10,"width":40,"height":20},
 "menu":{"type":"picturePopup","dataSource":"vMenu","columnCount":3,"rowCount":2,"action":"gotoPage",)" +
                                 picture + R"(,"left":100,"top":10,"width":40,"height":20},
 "bare":{"type":"pictureButton","dataSource":"vBare","left":200,"top":10,"width":40,"height":20}
}},{"objects":{}},{"objects":{}}]})";
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(form.c_str()), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Pictures"), nullptr, definition.GetObject()));
        fWindow = WindowsTest::Open(kWindowLevel_Document);
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        // The mouse far from every object.
        server.SetMouse(fWindow.LocalToGlobal(VPoint{290, 190}), false);
    }
    template <class T>
    T& Object(const char* inName)
    {
        auto* object = dynamic_cast<T*>(fEntry->FindObjectByName(VString(inName)));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    // The colour in the middle of an object as the form draws it.
    VColor Drawn(VFormObject_runtime& inObject)
    {
        VImageGraphicContext image(300, 200);
        fEntry->DrawRegion(image, VRegion(VRect{0, 0, 300, 200}));
        const VRect r = inObject.GetViewRect(-1);
        return image.GetPixel(int(r.x + r.width / 2), int(r.y + r.height / 2));
    }
    void Click(const VPoint& inLocal)
    {
        server.SetMouse(fWindow.LocalToGlobal(inLocal), true);
        const auto pressed =
            AdoptRef(new VMouseEvent(kEventSub_MouseDown, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), 0));
        V8ZApplicationEvent down(pressed.Get());
        (void)fEntry->HandleEvent(&down);
        server.SetMouse(fWindow.LocalToGlobal(inLocal), false);
        const auto released =
            AdoptRef(new VMouseEvent(kEventSub_MouseUp, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), 0));
        V8ZApplicationEvent up(released.Get());
        (void)fEntry->HandleEvent(&up);
    }

    interp_test::Harness fHarness;
    std::filesystem::path fGrid;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    uint32_t fTicks = 1000;
};

}   // namespace

TEST(PictureButtonParameters, MissingEmptyAndWrongItemsKeepTheirDefaults)
{
    struct Case {
        const char* fText;
        bool fMenu;
        int32_t fColumns, fRows, fFlags, fDelay, fHorizontal, fVertical;
        const char* fReference;
    };
    const Case cases[] = {
        {"", false, 1, 1, 0, 0, 0, 0, ""},
        {"0;0", false, 1, 1, 0, 0, 0, 0, ""},   // no grid of zero cells
        {"a;;x;y;z", false, 1, 1, 0, 0, 0, 0, "var:x"},
        {"3;2;path:/p.png;128;30", false, 3, 2, 128, 30, 0, 0, "path:/p.png"},
        {"3;2;;4;-30", false, 3, 2, 4, 0, 0, 0, ""},              // no negative delay
        {"4;5;pic;6;7;16", true, 4, 5, 16, 0, 6, 7, "var:pic"},   // a bare name is a variable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fText);
        VPictureButtonInfoBlock info;
        info.Init(nullptr, nullptr, VString(c.fText), c.fMenu, false);
        EXPECT_TRUE(info.fInitialized);
        EXPECT_EQ(info.fColumns, c.fColumns);
        EXPECT_EQ(info.fRows, c.fRows);
        EXPECT_EQ(info.fFlags, c.fFlags);
        EXPECT_EQ(info.fDelay, c.fDelay);
        EXPECT_EQ(info.fHorizontalMargin, c.fHorizontal);
        EXPECT_EQ(info.fVerticalMargin, c.fVertical);
        EXPECT_EQ(info.fReference.ToStdString(), std::string(c.fReference));
        // A reference that loads nothing leaves no picture, never a crash.
        EXPECT_TRUE(info.IsEmptyPicture());
        EXPECT_GE(info.AnimationFrameCount(), 1);
    }
}

// The cells of a grid in real numbers: a width (height) leaving a
// remainder of 1 by the column (row) count is cut one narrower and every
// cell made one wider; gaps come between the cells.
TEST(PictureGrid, CellsFollowTheRemainderRuleAndTheGaps)
{
    struct Case {
        VRect fGrid;
        int32_t fItem;
        int16_t fColumns, fRows, fHorizontalGap, fVerticalGap;
        bool fFound;
        VRect fCell;
    };
    const Case cases[] = {
        {{0, 0, 99, 60}, 5, 3, 2, 0, 0, true, {33, 30, 33, 30}},
        {{0, 0, 99, 60}, 7, 3, 2, 0, 0, false, {}},
        {{0, 0, 99, 60}, 0, 3, 2, 0, 0, false, {}},
        {{0, 0, 100, 60}, 5, 3, 2, 0, 0, true, {33, 30, 34, 30}},
        {{0, 0, 101, 10}, 1, 4, 1, 0, 0, true, {0, 0, 26, 10}},
        {{0, 0, 101, 10}, 4, 4, 1, 0, 0, true, {75, 0, 26, 10}},
        {{10, 20, 90, 40}, 3, 3, 1, 5, 0, true, {77.5, 20, 22.5, 40}},
        {{0, 0, 60, 20}, 6, 3, 2, 0, 0, true, {40, 10, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fItem);
        VRect cell{-1, -1, -1, -1};
        ASSERT_EQ(FindRect4ItemInGrid(c.fGrid, c.fItem, c.fColumns, c.fRows, c.fHorizontalGap, c.fVerticalGap, cell),
                  c.fFound);
        if (!c.fFound)
            continue;
        EXPECT_DOUBLE_EQ(cell.x, c.fCell.x);
        EXPECT_DOUBLE_EQ(cell.y, c.fCell.y);
        EXPECT_DOUBLE_EQ(cell.width, c.fCell.width);
        EXPECT_DOUBLE_EQ(cell.height, c.fCell.height);
    }
}

// Which active objects act as push buttons: the button kinds, and a
// picture button only with its switch-back option.
TEST(PictureGrid, PushButtonsByKindAndPictureButtonOption)
{
    struct Case {
        uint8_t fType, fKind;
        const char* fFormat;
        bool fPush;
    };
    const Case cases[] = {
        {9, 2, "", true},         {9, 7, "", true},         {9, 8, "", true},          {9, 18, "", true},
        {9, 28, "", true},        {9, 29, "", true},        {9, 3, "", false},         {9, 4, "", false},
        {9, 27, "3;2;;0", false}, {9, 27, "3;2;;32", true}, {9, 27, "3;2;;160", true}, {10, 2, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fKind) + " " + c.fFormat);
        lienobj record;
        record.type = c.fType;
        record.controlKind = c.fKind;
        BinaryUnion format;
        VStringToDisplayFormat(VString(c.fFormat), format);
        std::memcpy(record.format, format.bytes, sizeof record.format);
        obj* handle = &record;
        EXPECT_EQ(IsPushButton(&handle), c.fPush);
    }
    EXPECT_FALSE(IsPushButton(nullptr));
}

TEST_F(PictureControls, TheButtonDrawsTheFrameOfItsValueAndTheLastCellWhenDisabled)
{
    OpenForm();
    auto& button = Object<VFormObject_PictureButton>("button");
    EXPECT_EQ(button.GetUserType(), 19);
    EXPECT_FALSE(button.GetPictureInfo().IsEmptyPicture());
    EXPECT_EQ(Drawn(button), kPictureCells[0]);
    ASSERT_EQ(fHarness.Run("vButton:=4"), 0);
    EXPECT_EQ(Drawn(button), kPictureCells[4]);
    // Disabled with the last frame as its look: the sixth cell, in colour.
    button.SetEnabled(false);
    EXPECT_EQ(Drawn(button), kPictureCells[5]);
}

TEST_F(PictureControls, TheButtonAnimatesByItsFrameDelayAndPausesUnderTheMouse)
{
    // 3 × 2 cells, the last one disabled: five frames, one every 30 ticks.
    OpenForm();
    auto& button = Object<VFormObject_PictureButton>("button");
    button.DoIdle(1000);   // the clock starts
    std::string seen;
    for (uint32_t t = 1015; t <= 1000 + 30 * 6; t += 15) {
        button.DoIdle(t);
        seen += std::to_string(int(fHarness.Real("vButton")));
    }
    EXPECT_EQ(seen, "011223344001");
}

TEST_F(PictureControls, ARolloverButtonHasOneFrameLessAndWaitsWhileTheMouseIsOverIt)
{
    OpenForm(R"("useLastFrameAsDisabled":true,"switchWhenRollover":true)");
    auto& button = Object<VFormObject_PictureButton>("button");
    EXPECT_EQ(button.GetPictureInfo().AnimationFrameCount(), 4);
    button.DoIdle(1000);
    button.DoIdle(1030);
    EXPECT_EQ(fHarness.Real("vButton"), 1);
    // Under the mouse: no frame moves, and the roll-over cell (the fifth)
    // is shown.
    server.SetMouse(fWindow.LocalToGlobal(VPoint{30, 20}), false);
    button.DoIdle(1060);
    button.DoIdle(1090);
    EXPECT_EQ(fHarness.Real("vButton"), 1);
    EXPECT_EQ(Drawn(button), kPictureCells[4]);
}

// A picture given by a variable ("var:" in the form, or a bare name in a
// format set later) shows what the variable holds, and follows it when the
// variable changes: nothing to draw before it holds a picture, then the
// grid's cells, then a new picture assigned to it.
TEST_F(PictureControls, ButtonsAndPopUpsShowThePictureOfTheirVariable)
{
    ASSERT_EQ(fHarness.Run("Declare picture(vGrid)\nDeclare picture(<>vShared)"), 0);
    OpenForm(R"("useLastFrameAsDisabled":true)", "var:vGrid");
    auto& button = Object<VFormObject_PictureButton>("button");
    auto& menu = Object<VFormObject_PictureMenu>("menu");
    ASSERT_NE(button.GetPictureInfo().GetPictureProxy(), nullptr);
    EXPECT_TRUE(button.GetPictureInfo().IsEmptyPicture());
    const auto assign = [&](const char* inName, uint8_t inScope, const std::filesystem::path& inFile) {
        std::ifstream in(inFile, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VPicture picture;
        ASSERT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString(".png")), VE_OK);
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(
            new VDataSource_variable(&fHarness.Context(), inScope, VString(inName), kDSOpt_Convert));
        ASSERT_EQ(source->SetVPicture(picture), 0);
    };
    assign("vGrid", 1, fGrid);
    button.Synchronize();
    menu.Synchronize();
    EXPECT_FALSE(button.GetPictureInfo().IsEmptyPicture());
    ASSERT_EQ(fHarness.Run("vButton:=2\nvMenu:=4"), 0);
    EXPECT_EQ(Drawn(button), kPictureCells[2]);
    EXPECT_EQ(Drawn(menu), kPictureCells[3]);
    // Another picture in the variable: a grey grid of the same size.
    const std::filesystem::path grey = fGrid.string() + ".grey.png";
    VImageGraphicContext other(60, 20);
    other.SetFillColor(VColor(128, 128, 128));
    other.FillRect(VRect{0, 0, 60, 20});
    ASSERT_TRUE(other.SaveAsPNG(grey));
    assign("vGrid", 1, grey);
    button.Synchronize();
    EXPECT_EQ(Drawn(button), VColor(128, 128, 128));
    // A bare name of an interprocess variable, given as the format.
    assign("vShared", 2, fGrid);
    menu.SetFormat(VString("3;2;<>vShared;0;0;0"));
    menu.Synchronize();
    EXPECT_EQ(menu.GetPictureInfo().fReference.ToStdString(), "var:<>vShared");
    EXPECT_EQ(Drawn(menu), kPictureCells[3]);
    std::filesystem::remove(grey);
}

TEST_F(PictureControls, AButtonWithoutPictureDrawsItsOutline)
{
    OpenForm();
    auto& bare = Object<VFormObject_PictureButton>("bare");
    EXPECT_TRUE(bare.GetPictureInfo().IsEmptyPicture());
    VImageGraphicContext image(300, 200);
    image.SetFillColor(VColor(255, 255, 255));
    image.FillRect(VRect{0, 0, 300, 200});
    bare.DoPaint(&image, false);
    const VRect r = bare.GetViewRect(-1);
    // A dotted frame: some pixels of its top edge are dark, the inside is not.
    int dark = 0;
    for (int x = int(r.x); x < int(r.GetRight()); ++x)
        dark += image.GetPixel(x, int(r.y)).GetRed() < 128 ? 1 : 0;
    EXPECT_GT(dark, 0);
    EXPECT_EQ(image.GetPixel(int(r.x + r.width / 2), int(r.y + r.height / 2)), VColor(255, 255, 255));
}

TEST_F(PictureControls, ThePopUpOffersItsCellsAndGoesToThePageOfTheOneChosen)
{
    OpenForm();
    auto& menu = Object<VFormObject_PictureMenu>("menu");
    EXPECT_EQ(menu.GetUserType(), 14);
    ASSERT_TRUE(fEntry->GotoPage(1));
    // Cancelled: the value stays 0 and nothing runs.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    Click(VPoint{120, 20});
    EXPECT_EQ(fHarness.Real("vMenu"), 0);
    EXPECT_EQ(fEntry->GetCurrentPage(), 1);
    VScriptedQuestion asked;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
    ASSERT_EQ(asked.fChoices.size(), 6u);
    EXPECT_EQ(asked.fChoices[0].ToStdString(), "1");
    // While the last menu is kept, a press shows none; the data entry's
    // idle moment drops it.
    ASSERT_NE(menu.GetMenu(), nullptr);
    fEntry->Idle(fTicks += 5);
    EXPECT_EQ(menu.GetMenu(), nullptr);
    // The second cell: value 2, "gotoPage?value=2".
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("2")));
    Click(VPoint{120, 20});
    EXPECT_EQ(fHarness.Real("vMenu"), 2);
    EXPECT_EQ(fEntry->GetCurrentPage(), 2);
    ASSERT_NE(menu.GetMenu(), nullptr);
    EXPECT_EQ(menu.GetMenu()->GetItem(0)->GetKind(), int32_t(VMenuItem::kKind_Picture));
    // The value's cell shows.
    ASSERT_TRUE(fEntry->GotoPage(1));
    EXPECT_EQ(Drawn(menu), kPictureCells[1]);
    // Another action than "gotoPage" is kept as "none".
    menu.SetAutomaticActionEx(VString("cancel"));
    EXPECT_EQ(menu.GetActiveRecord()->action.ToStdString(), "none");
}
