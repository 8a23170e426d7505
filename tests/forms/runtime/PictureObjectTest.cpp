// Picture fields and variables of a running form: the view area's layout
// rule by mode and picture size, the mode kept in the display format, point
// mapping into picture pixels, keyboard and programmatic scrolling, the
// picture moved on its background, pasteboard edits, and the drawing
// checked by pixels. Static pictures: the frames of an animated GIF, and
// their play by display mode.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/objects/framed/VFromObject_StaticPicture.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"
#include "tests/forms/commands/PictureLibraryFixture.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// A picture of the size: red on its left half, blue on its right half.
VPicture MakePicture(int inWidth, int inHeight)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, inWidth / 2.0, inHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, inWidth / 2.0, 0, inWidth / 2.0, inHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    VRefPtr<VPictureData> data;
    VPicture picture;
    EXPECT_EQ(VPictureData::CreateFromImage(image, data), VE_OK);
    cairo_surface_destroy(image);
    if (data) {
        EXPECT_EQ(data->ToPicture(picture), VE_OK);
    }
    return picture;
}

VKeyEvent Key(uint16_t inCode, uint32_t inModifiers = 0)
{
    return VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(), inCode, inModifiers);
}

TEST(PictureViewArea, TheLayoutRuleShowsScrollBarsOnlyWhereTheTruncatedPictureDoesNotFit)
{
    struct Case {
        const char* fName;
        PictureDrawingMode_8Z fMode;
        int fWidth, fHeight;   // 0: a picture that cannot be drawn
        PictAreaScrollbarMode fHorizontal, fVertical;
        bool fShowsH, fShowsV;
        double fFrameWidth, fFrameHeight;
    };
    const Case kCases[] = {
        // The width does not fit, so the height left is 435, where 400 fits.
        {"wide", kPictureMode_TruncatedTopLeft, 500, 400, kPictAreaScrollbar_Automatic, kPictAreaScrollbar_Automatic,
         true, false, 300, 435},
        // As wide as the viewer and taller: the vertical bar makes it too wide.
        {"tall", kPictureMode_TruncatedTopLeft, 300, 500, kPictAreaScrollbar_Automatic, kPictAreaScrollbar_Automatic,
         true, true, 285, 435},
        {"fits", kPictureMode_TruncatedTopLeft, 100, 100, kPictAreaScrollbar_Automatic, kPictAreaScrollbar_Automatic,
         false, false, 300, 450},
        {"hidden bars", kPictureMode_TruncatedTopLeft, 500, 900, kPictAreaScrollbar_Hidden, kPictAreaScrollbar_Hidden,
         false, false, 300, 450},
        {"visible bars", kPictureMode_TruncatedTopLeft, 100, 100, kPictAreaScrollbar_Visible,
         kPictAreaScrollbar_Visible, true, true, 300, 450},
        {"undrawable", kPictureMode_TruncatedTopLeft, 0, 0, kPictAreaScrollbar_Automatic, kPictAreaScrollbar_Automatic,
         false, false, 300, 450},
        {"scaled", kPictureMode_Scaled, 500, 900, kPictAreaScrollbar_Visible, kPictAreaScrollbar_Visible, false, false,
         300, 450},
        {"on background", kPictureMode_TruncatedTopLeftOld, 500, 900, kPictAreaScrollbar_Automatic,
         kPictAreaScrollbar_Automatic, false, false, 300, 450},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VPictureViewer viewer(nullptr, nullptr, true, true, false);
        viewer.SetBounds({0, 0, 300, 450}, false);
        VPictureViewArea& area = *viewer.GetArea();
        area.SetPictureDrawingMode(c.fMode, false);
        area.SetPictureScrollbarMode(c.fHorizontal, c.fVertical, false);
        VPicture picture;
        if (c.fWidth > 0) {
            picture = MakePicture(c.fWidth, c.fHeight);
        } else {
            const char junk[] = "\x89PNG\r\n\x1a\n not really";
            ASSERT_EQ(picture.FromPtr(junk, sizeof junk, VString("image/png")), VE_OK);
        }
        area.SetPicture(&picture, false);
        EXPECT_EQ(viewer.GetHScrollBar()->IsVisible(), c.fShowsH);
        EXPECT_EQ(viewer.GetVScrollBar()->IsVisible(), c.fShowsV);
        EXPECT_EQ(area.GetFrameRect().width, c.fFrameWidth);
        EXPECT_EQ(area.GetFrameRect().height, c.fFrameHeight);
        if (c.fMode == kPictureMode_TruncatedTopLeft && c.fWidth > c.fFrameWidth) {
            EXPECT_EQ(area.GetVirtualWidth(), c.fWidth);
        }
    }
}

TEST(PictureViewArea, PointsMapIntoPicturePixelsByModeAndScrollPosition)
{
    VPictureViewer viewer(nullptr, nullptr, true, true, false);
    viewer.SetBounds({0, 0, 100, 100}, false);
    VPictureViewArea& area = *viewer.GetArea();
    const VRect object{50, 20, 100, 100};
    // Without data: relative to the object's corner with the fallback only.
    VPoint point{60, 30};
    EXPECT_TRUE(area.MapPoint(point, object, true));
    EXPECT_EQ(point, (VPoint{10, 10}));
    point = {60, 30};
    EXPECT_FALSE(area.MapPoint(point, object, false));

    const VPicture picture = MakePicture(400, 300);
    area.SetPicture(&picture, false);
    area.SetPictureDrawingMode(kPictureMode_TruncatedTopLeft, true);
    point = {60, 30};
    ASSERT_TRUE(area.MapPoint(point, object, false));
    EXPECT_EQ(point, (VPoint{10, 10}));
    area.ScrollTo(100, 50);
    point = {60, 30};
    ASSERT_TRUE(area.MapPoint(point, object, false));
    EXPECT_EQ(point, (VPoint{110, 60}));
    // Scaled to fit: the whole picture in the 100 by 100 points.
    area.SetPictureDrawingMode(kPictureMode_Scaled, true);
    point = {75, 45};
    ASSERT_TRUE(area.MapPoint(point, object, false));
    EXPECT_EQ(point, (VPoint{100, 75}));
    // Centred at its size: the corner of the object is outside the picture.
    area.SetPictureDrawingMode(kPictureMode_TruncatedCenter, true);
    point = {50, 20};
    ASSERT_TRUE(area.MapPoint(point, object, false));
    EXPECT_EQ(point, (VPoint{150, 100}));
    // Proportional and centred: the bands above and below hit nothing.
    area.SetPictureDrawingMode(kPictureMode_ProportionalCenter, true);
    point = {100, 22};
    EXPECT_FALSE(area.MapPoint(point, object, false));
    // Mirrored: the left edge of the frame is the picture's right edge.
    area.SetPictureDrawingMode(kPictureMode_Scaled, true);
    area.SetPicture(&picture, true);
    point = {51, 21};
    ASSERT_TRUE(area.MapPoint(point, object, false));
    EXPECT_EQ(point, (VPoint{396, 3}));
}

TEST(PictureViewArea, KeysScrollByPageStepPointAndToTheEnds)
{
    VPictureViewer viewer(nullptr, nullptr, true, true, false);
    viewer.SetBounds({0, 0, 200, 200}, false);
    VPictureViewArea& area = *viewer.GetArea();
    const VPicture picture = MakePicture(1000, 800);
    area.SetPicture(&picture, false);
    const VRect visible = viewer.GetVisibleRect();
    ASSERT_EQ(visible.width, 185);
    struct Step {
        uint16_t fKey;
        uint32_t fModifiers;
        VPoint fAfter;
    };
    const Step kSteps[] = {
        {121, 0, {0, 185}},                    // page down
        {121, kModifier_Shift, {185, 185}},    // page down with Shift: right
        {124, kModifier_Option, {186, 185}},   // Option-arrow: one point
        {124, 0, {202, 185}},                  // arrow: one step
        {115, kModifier_Shift, {0, 185}},      // home with Shift: the left end
        {119, 0, {0, 800 - 185}},              // end: the bottom
        {116, 0, {0, 800 - 370}},              // page up
        {115, 0, {0, 0}},                      // home: the top
    };
    for (const Step& s : kSteps) {
        EXPECT_TRUE(viewer.DoKeyDown(Key(s.fKey, s.fModifiers))) << s.fKey;
        EXPECT_EQ(viewer.GetScrollPos(), s.fAfter) << s.fKey << " " << s.fModifiers;
    }
    EXPECT_FALSE(viewer.DoKeyDown(Key(0)));   // a letter: not the viewer's
}

const char* kPictureObjectForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "pict":{"type":"input","dataSource":"vPict","dataSourceTypeHint":"picture","pictureFormat":"scaled",
         "scrollbarHorizontal":"automatic","scrollbarVertical":"automatic","left":10,"top":10,"width":100,"height":80},
 "frozen":{"type":"input","dataSource":"vOther","dataSourceTypeHint":"picture","enterable":false,
         "left":200,"top":10,"width":100,"height":80}
}}]})";

class PictureObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("Declare picture(vPict)\nDeclare picture(vOther)"), 0);
        SetPicture("vPict", MakePicture(400, 300));
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kPictureObjectForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Pictures"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        ASSERT_TRUE(fContext.GotoPage(1));
    }
    VDataSource_variable Source(const char* inName)
    {
        return VDataSource_variable(&fHarness.Context(), uint8_t(1), VString(inName), kDSOpt_Convert);
    }
    void SetPicture(const char* inName, const VPicture& inPicture)
    {
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(
            new VDataSource_variable(&fHarness.Context(), uint8_t(1), VString(inName), kDSOpt_Convert));
        ASSERT_EQ(source->SetVPicture(inPicture), 0);
    }
    VPicture GetPicture(const char* inName)
    {
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(
            new VDataSource_variable(&fHarness.Context(), uint8_t(1), VString(inName), kDSOpt_Convert));
        VPicture picture;
        (void)source->GetVPicture(picture);
        return picture;
    }
    VFormObject_Picture& Picture(const char* inName)
    {
        auto* object = dynamic_cast<VFormObject_Picture*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

TEST_F(PictureObjects, TheModeLivesInTheDisplayFormatAndReachesTheArea)
{
    VFormObject_Picture& pict = Picture("pict");
    ASSERT_NE(pict.GetPictureViewArea(), nullptr);                  // made at the page opening
    EXPECT_EQ(pict.GetPictureDrawingMode(), kPictureMode_Scaled);   // "scaled"
    EXPECT_EQ(pict.GetPictureViewArea()->GetPictureDrawingMode(), kPictureMode_Scaled);
    for (PictureDrawingMode_8Z mode :
         {kPictureMode_TruncatedTopLeftOld, kPictureMode_Tiled, kPictureMode_TruncatedTopLeft}) {
        pict.SetPictureDrawingMode(mode);
        EXPECT_EQ(pict.GetPictureDrawingMode(), mode);
        EXPECT_EQ(pict.GetPictureViewArea()->GetPictureDrawingMode(), mode);
        const lienobj* record = pict.GetActiveRecord();
        EXPECT_EQ(record->format[0], 1);
        EXPECT_EQ(record->format[1], mode + 16);
    }
    // A format that is no picture format reads as scaled to fit.
    uint8_t text[256] = {3, '#', '#', '0'};
    pict.SetFormat(text);
    EXPECT_EQ(pict.GetPictureDrawingMode(), kPictureMode_Scaled);
    // Mode 3 written to JSON is "truncatedTopLeft", which reads back as 4.
    PictureDrawingMode_8Z back = kPictureMode_Scaled;
    ASSERT_TRUE(VJSONForm::ConvertPictureFormatFromJSON(
        VJSONForm::ConvertPictureFormatToJSON(kPictureMode_TruncatedTopLeftOld), &back));
    EXPECT_EQ(back, kPictureMode_TruncatedTopLeft);
}

TEST_F(PictureObjects, ScrollPositionsExistOnlyInTheTruncatedModeAndAreClamped)
{
    VFormObject_Picture& pict = Picture("pict");
    int32_t vertical = -1, horizontal = -1;
    pict.SetScrollPosition(50, 50, true);   // scaled: nothing
    pict.GetScrollPosition(vertical, horizontal);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(horizontal, 0);
    bool h = true, v = true;
    pict.GetScrollBarsVisibility(h, v);
    EXPECT_FALSE(h);
    EXPECT_FALSE(v);

    pict.SetPictureDrawingMode(kPictureMode_TruncatedTopLeft);
    pict.GetScrollBarsVisibility(h, v);
    EXPECT_TRUE(h);
    EXPECT_TRUE(v);
    // 400 by 300 in 85 by 65 visible points.
    pict.SetScrollPosition(100, 200, false);
    pict.GetScrollPosition(vertical, horizontal);
    EXPECT_EQ(vertical, 100);
    EXPECT_EQ(horizontal, 200);
    // A point already visible: nothing unless forced.
    pict.SetScrollPosition(110, 210, false);
    pict.GetScrollPosition(vertical, horizontal);
    EXPECT_EQ(vertical, 100);
    pict.SetScrollPosition(110, 210, true);
    pict.GetScrollPosition(vertical, horizontal);
    EXPECT_EQ(vertical, 110);
    EXPECT_EQ(horizontal, 210);
    // Beyond the end: the last part fills the frame; -1 keeps a coordinate.
    pict.SetScrollPosition(5000, -1, true);
    pict.GetScrollPosition(vertical, horizontal);
    EXPECT_EQ(vertical, 300 - 65);
    EXPECT_EQ(horizontal, 210);
}

TEST_F(PictureObjects, APictureOnItsBackgroundFollowsTheMouseIntoTheValue)
{
    VFormObject_Picture& pict = Picture("pict");
    pict.SetPictureDrawingMode(kPictureMode_TruncatedTopLeftOld);
    ASSERT_TRUE(pict.DoFrameMouseDown({20, 20}, 0, false));
    pict.DoMouseMove({20, 20});   // no movement: no offset
    EXPECT_EQ(GetPicture("vPict").GetOffsetX(), 0);
    pict.DoMouseMove({25, 17});
    pict.DoMouseUp({25, 17});
    const VPicture moved = GetPicture("vPict");
    EXPECT_EQ(moved.GetOffsetX(), 5);
    EXPECT_EQ(moved.GetOffsetY(), -3);
    EXPECT_EQ(pict.GetPictureViewArea()->GetPicture().GetOffsetX(), 5);
    // The Mouse variables tell the picture point of the release.
    EXPECT_EQ(fHarness.Real("Mousex"), 10);
    EXPECT_EQ(fHarness.Real("Mousey"), 10);
    // Outside the picture: -1 and -1.
    pict.DoMouseHover({105, 85});
    EXPECT_EQ(fHarness.Real("Mousex"), 90);
    EXPECT_EQ(fHarness.Real("Mousey"), 78);
    pict.SetPictureDrawingMode(kPictureMode_TruncatedTopLeft);
    pict.DoMouseHover({300, 200});
    EXPECT_EQ(fHarness.Real("Mousex"), -1);
    EXPECT_EQ(fHarness.Real("Mousey"), -1);
}

TEST_F(PictureObjects, EditsGoThroughThePasteboardAndNeedAnEnterableObject)
{
    VFormObject_Picture& pict = Picture("pict");
    VFormObject_Picture& frozen = Picture("frozen");
    VPasteboard::Get().Clear();
    EXPECT_TRUE(pict.IAH_InvokeAction(VString("copy")));
    VPicture copied;
    ASSERT_TRUE(VPasteboard::Get().GetPicture(copied));
    EXPECT_EQ(copied.CompareToSameKind(GetPicture("vPict")), CR_EQUAL);
    // Not enterable: paste, cut and clear change nothing and still answer true.
    EXPECT_TRUE(frozen.DoPaste());
    EXPECT_TRUE(frozen.DoClear());
    EXPECT_TRUE(GetPicture("vOther").IsPictEmpty());
    EXPECT_EQ(frozen.GetModificationCount(), 0);
    // Clear, then paste back: two edits.
    EXPECT_TRUE(pict.IAH_InvokeAction(VString("clear")));
    EXPECT_TRUE(GetPicture("vPict").IsPictEmpty());
    EXPECT_TRUE(pict.IAH_InvokeAction(VString("paste")));
    EXPECT_EQ(GetPicture("vPict").CompareToSameKind(copied), CR_EQUAL);
    EXPECT_EQ(pict.GetModificationCount(), 2);
    EXPECT_FALSE(pict.IAH_InvokeAction(VString("print")));
    // A pasteboard picture whose bytes do not decode is refused.
    VPasteboard::Get().Clear();
    ASSERT_TRUE(VPasteboard::Get().PutPictureData(VString(SCRAP_KIND_PNG), {0x89, 'P', 'N', 'G', 1, 2, 3}));
    EXPECT_TRUE(pict.DoPaste());
    EXPECT_EQ(GetPicture("vPict").CompareToSameKind(copied), CR_EQUAL);
    EXPECT_EQ(pict.GetModificationCount(), 2);
    VPasteboard::Get().Clear();
}

TEST_F(PictureObjects, TheDrawingFollowsTheModeWithAndWithoutTheViewer)
{
    VFormObject_Picture& pict = Picture("pict");
    // Scaled: the red half fills the left of the object, the blue the right.
    VImageGraphicContext image(400, 300);
    pict.DoPaint(image, false);
    EXPECT_EQ(image.GetPixel(20, 50).GetRed(), 255);
    EXPECT_EQ(image.GetPixel(100, 50).GetBlue(), 255);
    // Truncated from the top left: only the red half shows in 100 points.
    pict.SetPictureDrawingMode(kPictureMode_TruncatedTopLeft);
    VImageGraphicContext truncated(400, 300);
    pict.DoPaint(truncated, false);
    EXPECT_EQ(truncated.GetPixel(90, 50).GetRed(), 255);
    EXPECT_EQ(truncated.GetPixel(90, 50).GetBlue(), 0);
    // Printed (no viewer): scaled again by the object itself.
    pict.SetPictureDrawingMode(kPictureMode_Scaled);
    VImageGraphicContext printed(400, 300);
    pict.DoPaint(printed, true);
    EXPECT_EQ(printed.GetPixel(100, 50).GetBlue(), 255);
    // Outside the object nothing is drawn.
    EXPECT_EQ(printed.GetPixel(150, 50).GetAlpha(), 0);
}

// ---------------------------------------------------------------------------
// Static pictures

namespace {

std::vector<uint8_t> ReadFixture(const char* inName)
{
    std::ifstream in(std::string(OVAK_TEST_DATA_DIR) + "/" + inName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}   // namespace

TEST(PictureFrames, AnAnimatedGIFGivesEveryFrameAndDamagedOnesGiveNone)
{
    const std::vector<uint8_t> bytes = ReadFixture("two-frames.gif");
    ASSERT_FALSE(bytes.empty());
    VRefPtr<VPictureData> data;
    ASSERT_EQ(VPictureData::Create(bytes.data(), bytes.size(), VString(), data), VE_OK);
    std::vector<VPictureFrame> frames;
    ASSERT_EQ(data->DecodeFrames(frames), VE_OK);
    ASSERT_EQ(frames.size(), 2u);
    for (const VPictureFrame& frame : frames) {
        EXPECT_EQ(frame.fDelay, 100);
        cairo_surface_destroy(frame.fSurface);
    }
    // Cut inside the first frame: an error and no frame; a picture of one
    // frame gives that frame.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    VRefPtr<VPictureData> damaged;
    if (VPictureData::Create(cut.data(), cut.size(), VString(), damaged) == VE_OK) {
        EXPECT_NE(damaged->DecodeFrames(frames), VE_OK);
        EXPECT_TRUE(frames.empty());
    }
    VRefPtr<VPictureData> still;
    const VPicture png = MakePicture(4, 4);
    ASSERT_EQ(VPictureData::CreateFromPicture(png, still), VE_OK);
    ASSERT_EQ(still->DecodeFrames(frames), VE_OK);
    ASSERT_EQ(frames.size(), 1u);
    cairo_surface_destroy(frames[0].fSurface);
}

namespace {

const char* kStaticForm = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "logo":{"type":"picture","pictureFormat":"scaled","left":10,"top":10,"width":40,"height":40},
 "tiles":{"type":"picture","pictureFormat":"tiled","left":100,"top":10,"width":40,"height":40}
}}]})";

class StaticPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kStaticForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Statics"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        ASSERT_TRUE(fContext.GotoPage(1));
    }
    VFromObject_StaticPicture& Picture(const char* inName)
    {
        auto* object = dynamic_cast<VFromObject_StaticPicture*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    VColor PixelOf(VFromObject_StaticPicture& inPicture, int inX, int inY)
    {
        VImageGraphicContext image(300, 200);
        inPicture.DoPaint(image, false);
        return image.GetPixel(inX, inY);
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

TEST_F(StaticPictures, AnAnimatedPicturePlaysUnlessTiled)
{
    const VString url(("path:" + std::string(OVAK_TEST_DATA_DIR) + "/two-frames.gif").c_str());
    VFromObject_StaticPicture& logo = Picture("logo");
    VFromObject_StaticPicture& tiles = Picture("tiles");
    // A text that is no picture URL changes nothing.
    logo.SetFormat(VString("not a url"));
    VString format;
    logo.GetFormat(format);
    EXPECT_TRUE(format.IsEmpty());
    logo.SetFormat(url);
    tiles.SetFormat(url);
    logo.GetFormat(format);
    EXPECT_EQ(format.ToStdString(), url.ToStdString());
    fContext.Synchronize();
    EXPECT_TRUE(logo.GetAnimator().IsPlaying());
    EXPECT_FALSE(tiles.GetAnimator().IsPlaying());
    EXPECT_EQ(tiles.GetAnimator().GetPictureFrameCount(), 2);
    // Scaled over the whole rectangle: red first, blue after a tenth of a second.
    EXPECT_EQ(PixelOf(logo, 30, 30).GetRed(), 255);
    const uint32_t now = VTickClock::GetTicks();
    logo.DoIdle(now + 2);
    EXPECT_EQ(logo.GetAnimator().GetCurrentFrame(), 0);
    logo.DoIdle(now + 7);
    EXPECT_EQ(logo.GetAnimator().GetCurrentFrame(), 1);
    const VColor second = PixelOf(logo, 30, 30);
    EXPECT_EQ(second.GetBlue(), 255);
    EXPECT_EQ(second.GetRed(), 0);
    // Tiled: the first frame over the rectangle, whatever the clock says.
    tiles.DoIdle(now + 7);
    EXPECT_EQ(tiles.GetAnimator().GetCurrentFrame(), 0);
    EXPECT_EQ(PixelOf(tiles, 139, 49).GetRed(), 255);
    // A mode the table does not list draws scaled to fit.
    EXPECT_EQ(VFromObject_StaticPicture::DisplayKindOfMode(7), kPictureScaledToFit);
}

namespace {

const char* kModesForm = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "lib0":{"type":"picture","picture":"pictlib:12","pictureFormat":"scaled","left":10,"top":10,"width":40,"height":40},
 "lib1":{"type":"picture","picture":"pictlib:12","pictureFormat":"truncatedCenter","left":60,"top":10,"width":40,"height":40},
 "lib3":{"type":"picture","picture":"pictlib:12","pictureFormat":"truncatedTopLeft","left":110,"top":10,"width":40,"height":40},
 "svg0":{"type":"picture","pictureFormat":"scaled","left":10,"top":60,"width":40,"height":40},
 "svg1":{"type":"picture","pictureFormat":"truncatedCenter","left":60,"top":60,"width":40,"height":40}
}}]})";

}   // namespace

// Static pictures by source and display mode: a picture-library number
// draws the library's picture (8 by 6) scaled over the rectangle, centred
// or at the top left; an SVG picture draws unclipped when scaled and clipped
// otherwise, as every other picture always is.
TEST(StaticPictureModes, EachModeDrawsWhereItSaysAndOnlyAScaledSVGIsLeftUnclipped)
{
    (void)VI_Manager::Init();
    forms_test::LibraryFixture pictures;
    ASSERT_NE(pictures.Library(), nullptr);
    int32_t id = 12;
    ASSERT_EQ(
        pictures.Library()->AddPicture(nullptr, id, VString("Twelve"), pictures.Square(8, 6, VColor(255, 0, 0)), 0),
        VE_OK);
    const std::string svg = pictures.fDir + "/green.svg";
    {
        std::ofstream out(svg);
        out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
               R"(<rect width="20" height="20" fill="#00ff00"/></svg>)";
    }
    interp_test::Harness harness;
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kModesForm), definition), VE_OK);
    VRefPtr<VJSONForm> form =
        AdoptRef(new VJSONForm(pictures.fDatabase.Get(), nullptr, VString("Modes"), nullptr, definition.GetObject()));
    VFormContext_runtime context{nullptr, nullptr, &harness.Context()};
    ASSERT_TRUE(context.LoadForm(form.Get()));
    ASSERT_TRUE(context.GotoPage(1));

    struct Case {
        const char* name;
        bool svg;
        int16_t mode;
        int insideX, insideY;     // a pixel of the picture
        int outsideX, outsideY;   // a pixel of the rectangle the picture leaves empty (-1: none)
        bool clipped;
    };
    const Case cases[] = {
        {"lib0", false, 0, 30, 30, -1, -1, true},     // scaled over the whole rectangle
        {"lib1", false, 1, 80, 30, 62, 12, true},     // centred: 76-84 by 27-33
        {"lib3", false, 3, 112, 12, 130, 30, true},   // top left: 110-118 by 10-16
        {"svg0", true, 0, 30, 80, -1, -1, false},   {"svg1", true, 1, 80, 80, 62, 62, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* object = dynamic_cast<VFromObject_StaticPicture*>(context.FindObjectByName(VString(c.name)));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetDisplayMode(), c.mode);
        if (c.svg) {
            object->SetFormat(VString(("path:" + svg).c_str()));
            context.Synchronize();
        } else {
            ASSERT_NE(object->GetPictureProxy(), nullptr);
            VString format;
            object->GetFormat(format);
            EXPECT_EQ(format.ToStdString(), "pictlib:12");
        }
        VImageGraphicContext image(300, 200);
        object->DoPaint(image, false);
        const VColor inside = image.GetPixel(c.insideX, c.insideY);
        EXPECT_EQ(inside.GetAlpha(), 255);
        EXPECT_EQ(inside.GetRed(), c.svg ? 0 : 255);
        EXPECT_EQ(inside.GetGreen(), c.svg ? 255 : 0);
        if (c.outsideX >= 0) {
            EXPECT_EQ(image.GetPixel(c.outsideX, c.outsideY).GetAlpha(), 0);
        }
        VRecordingGraphicContext recording;
        object->DoPaint(recording, false);
        const std::string log = recording.GetLog();
        EXPECT_NE(log.find("image src="), std::string::npos) << log;
        EXPECT_EQ(log.find("clip-rect") != std::string::npos, c.clipped) << log;
    }
}

// A library picture of a stored form opens as a library picture record
// (type 21) with its number and name, its picture resolved from the
// database's library, and runs as a static picture drawing that picture;
// a number the library does not have gives a record with no picture that
// draws nothing.
TEST(StaticPictureModes, AStoredLibraryPictureRunsAsAStaticPictureOfTheLibrary)
{
    (void)VI_Manager::Init();
    forms_test::LibraryFixture pictures;
    ASSERT_NE(pictures.Library(), nullptr);
    int32_t id = 12;
    ASSERT_EQ(
        pictures.Library()->AddPicture(nullptr, id, VString("Twelve"), pictures.Square(8, 6, VColor(255, 0, 0)), 0),
        VE_OK);
    auto form = [](int inNumber) {
        using binaryformtest::Bounds;
        using binaryformtest::PString;
        gridtest::Writer chunk{false, {}};
        Bounds(chunk, 10, 10, 50, 50);
        chunk.N(uint16_t(int16_t(inNumber)), 2);
        PString(chunk, "Twelve");
        PString(chunk, "logo");
        gridtest::Writer pages{false, {}};
        pages.N(1, 2);
        gridtest::Writer body{false, {}};
        body.Id("LAYO");
        body.Chunk("PAG#", pages);
        body.Chunk("SPIC", chunk);
        gridtest::Writer doc{false, {}};
        doc.Chunk("FORM", body);
        return doc.b;
    };
    interp_test::Harness harness;
    VFormContext_runtime context{nullptr, nullptr, &harness.Context()};
    for (int number : {12, 40}) {
        SCOPED_TRACE(number);
        const std::vector<uint8_t> bytes = form(number);
        int32_t error = 0;
        binaryformtest::FormHolder holder{
            ReadBinaryFormForRuntime(bytes.data(), bytes.size(), false, &error, pictures.fDatabase.Get())};
        ASSERT_NE(holder.form, nullptr) << error;
        const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 0);
        ASSERT_EQ(chain.size(), 1u);
        const pict& record = *ObjRecord<pict>(chain[0]);
        EXPECT_EQ(record.type, kObjType_LibraryPicture);
        EXPECT_EQ(record.pictureNumber, number);
        EXPECT_EQ(record.pictureName.ToStdString(), "Twelve");
        std::unique_ptr<VFormObject_runtime> object(InstantiatePassiveObject(&context, chain[0], 0, nullptr));
        auto* picture = dynamic_cast<VFromObject_StaticPicture*>(object.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetUserType(), 2);
        VImageGraphicContext image(60, 60);
        picture->DoPaint(image, false);
        const VColor inside = image.GetPixel(30, 30);
        if (number == 12) {
            EXPECT_EQ(inside.GetRed(), 255);
            EXPECT_EQ(inside.GetAlpha(), 255);
        } else {
            EXPECT_EQ(inside.GetAlpha(), 0) << "no picture of that number";
        }
    }
}
