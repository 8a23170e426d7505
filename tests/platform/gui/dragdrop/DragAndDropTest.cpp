// Drag and drop between frames of two windows through the window server's
// mouse road: the drag threshold, the target found under the mouse among
// the views that accept a kind of the data, enter/over/leave/drop on it,
// the data received, the source told of the end, and tick times.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/VPictureData.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

const char* const kText = "public.utf8-plain-text";

class SourceFrame : public VFrame {
public:
    using VFrame::VFrame;
    bool DoMouseDown(const VPoint&, const VMouseInfo&) override { return true; }
    bool DoGetDragData(VScrap& outScrap) override
    {
        return outScrap.PutData(VString("private.color"), std::vector<uint8_t>{1, 2, 3}) &&
               outScrap.PutData(VString(kText), std::vector<uint8_t>{'h', 'i'});
    }
    void DoDragFinished(bool inDropped) override { fFinished.push_back(inDropped ? "dropped" : "not dropped"); }
    std::vector<std::string> fFinished;
};

class TargetFrame : public VFrame {
public:
    TargetFrame(const VRect& inBounds, const char* inKind, bool inTakes = true) : VFrame(inBounds), fTakes(inTakes)
    {
        SetDropKinds({VString(inKind)});
    }
    void DoDragEnter(const VPoint& p, const VScrap&) override { fCalls.push_back("enter " + Pt(p)); }
    void DoDragOver(const VPoint& p, const VScrap&) override { fCalls.push_back("over " + Pt(p)); }
    void DoDragLeave() override { fCalls.push_back("leave"); }
    bool DoDrop(const VPoint& p, const VScrap& inItems) override
    {
        fCalls.push_back("drop " + Pt(p));
        fKinds = inItems.GetKinds().size();
        (void)inItems.GetData(VString(kText), fData);
        return fTakes;
    }
    static std::string Pt(const VPoint& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

    bool fTakes;
    std::vector<std::string> fCalls;
    std::vector<uint8_t> fData;
    size_t fKinds = 0;
};

class DragAndDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        mgr.Reset();
        server.SetEventDispatcher(&mgr);
        left = mgr.CreateWindow({0, 50, 200, 200}, VString("Left"));
        right = mgr.CreateWindow({300, 50, 200, 200}, VString("Right"));
        source = left.GetContentView()->Add<SourceFrame>(VRect{10, 10, 50, 50});
        wrongKind = left.GetContentView()->Add<TargetFrame>(VRect{100, 10, 50, 50}, "public.png");
        target = right.GetContentView()->Add<TargetFrame>(VRect{20, 20, 100, 100}, kText);
        // A frame inside the target that accepts nothing: the drop goes to its parent.
        inside = target->Add<VFrame>(VRect{50, 50, 20, 20});
        server.Show(left);
        server.Show(right);
    }
    void TearDown() override
    {
        server.Reset();
        mgr.Reset();
    }

    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
    VDragAndDrop& drag = VDragAndDrop::Get();
    VWindow left, right;
    SourceFrame* source = nullptr;
    TargetFrame* wrongKind = nullptr;
    TargetFrame* target = nullptr;
    VView* inside = nullptr;
};

TEST_F(DragAndDropTest, DragBetweenWindowsDeliversTheData)
{
    VManualTickClock clock(200);
    mgr.SetDragThreshold(4);
    ASSERT_TRUE(server.PostMouse(kEventSub_MouseDown, {20, 70}));
    (void)server.PostMouse(kEventSub_MouseMoved, {24, 74});   // at the threshold: no drag yet
    EXPECT_FALSE(drag.IsDragging());
    clock.Advance(3);
    (void)server.PostMouse(kEventSub_MouseMoved, {25, 70});   // beyond it
    ASSERT_TRUE(drag.IsDragging());
    EXPECT_EQ(drag.GetSource(), source);
    EXPECT_EQ(drag.GetStartTicks(), 203u);
    EXPECT_EQ(mgr.GetTrackedView(), nullptr);   // the drag has the mouse now

    (void)server.PostMouse(kEventSub_MouseMoved, {120, 70});   // over the frame of the wrong kind
    EXPECT_TRUE(wrongKind->fCalls.empty());
    (void)server.PostMouse(kEventSub_MouseMoved, {330, 80});   // into the target
    (void)server.PostMouse(kEventSub_MouseMoved, {372, 122});  // over the frame inside it
    (void)server.PostMouse(kEventSub_MouseMoved, {250, 80});   // between the windows
    (void)server.PostMouse(kEventSub_MouseMoved, {340, 90});   // back
    EXPECT_EQ(drag.GetTarget(), target);
    clock.Advance(10);
    (void)server.PostMouse(kEventSub_MouseUp, {341, 91});

    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(drag.GetEndTicks(), 213u);
    EXPECT_EQ(target->fCalls, (std::vector<std::string>{"enter 10,10", "over 10,10", "over 52,52", "leave",
                                                         "enter 20,20", "over 20,20", "over 21,21", "drop 21,21"}));
    EXPECT_EQ(target->fData, (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(target->fKinds, 2u);
    EXPECT_EQ(source->fFinished, (std::vector<std::string>{"dropped"}));
}

TEST_F(DragAndDropTest, RefusedOrMissedDropsEndTheDragUndropped)
{
    VScrap items;
    ASSERT_TRUE(items.PutData(VString(kText), std::vector<uint8_t>{'x'}));
    // Dropped outside every accepting frame.
    EXPECT_FALSE(drag.Run(source, items, {{20, 70}, {330, 80}, {120, 70}}));
    EXPECT_EQ(target->fCalls, (std::vector<std::string>{"enter 10,10", "over 10,10", "leave"}));
    // A target that refuses the data it accepted a kind of.
    target->fTakes = false;
    target->fCalls.clear();
    EXPECT_FALSE(drag.Run(source, items, {{20, 70}, {330, 80}}));
    EXPECT_EQ(target->fCalls, (std::vector<std::string>{"enter 10,10", "over 10,10", "drop 10,10"}));
    EXPECT_EQ(source->fFinished, (std::vector<std::string>{"not dropped", "not dropped"}));
    // No items, no source, a path too short: nothing starts.
    EXPECT_FALSE(drag.Run(source, VScrap(), {{20, 70}, {330, 80}}));
    EXPECT_FALSE(drag.Run(nullptr, items, {{20, 70}, {330, 80}}));
    EXPECT_FALSE(drag.Run(source, items, {{20, 70}}));
    EXPECT_FALSE(drag.IsDragging());
    // A disabled frame accepts nothing.
    target->SetEnabled(false);
    EXPECT_EQ(drag.FindTarget({330, 80}), nullptr);
}

// What another program drops where no frame takes it goes to the
// application's handler; a drop of the application's own drag, or one a
// frame takes, never does.
TEST_F(DragAndDropTest, OnlyOutsideDropsNoFrameTakesGoToTheApplication)
{
    static std::vector<std::string> sHandled;
    sHandled.clear();
    VDragAndDrop::SetApplicationDropHandler([](const VScrap& inScrap) {
        std::vector<uint8_t> data;
        (void)inScrap.GetData(VString(kText), data);
        sHandled.emplace_back(data.begin(), data.end());
        return true;
    });
    VScrap items;
    ASSERT_TRUE(items.PutData(VString(kText), std::vector<uint8_t>{'x'}));
    ASSERT_TRUE(drag.StartFromOutside(items, {600, 600}));
    EXPECT_TRUE(drag.Drop({600, 600}));   // nowhere: the application takes it
    ASSERT_TRUE(drag.StartFromOutside(items, {330, 80}));
    EXPECT_TRUE(drag.Drop({330, 80}));                               // on the target
    EXPECT_FALSE(drag.Run(source, items, {{20, 70}, {600, 600}}));   // the application's own drag
    VDragAndDrop::SetApplicationDropHandler(nullptr);
    EXPECT_EQ(sHandled, (std::vector<std::string>{"x"}));
    EXPECT_EQ(target->fCalls.back(), "drop 10,10");
}

TEST_F(DragAndDropTest, TargetRemovedDuringTheDragIsForgotten)
{
    ASSERT_TRUE(server.PostMouse(kEventSub_MouseDown, {20, 70}));
    (void)server.PostMouse(kEventSub_MouseMoved, {330, 80});
    ASSERT_EQ(drag.GetTarget(), target);
    std::unique_ptr<VView> gone = right.GetContentView()->RemoveChild(target);
    gone.reset();
    EXPECT_EQ(drag.GetTarget(), nullptr);
    (void)server.PostMouse(kEventSub_MouseUp, {330, 80});
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(source->fFinished, (std::vector<std::string>{"not dropped"}));
}

TEST_F(DragAndDropTest, DriverDragThatMovesTheMouseWithoutEventsStillDrops)
{
    // The driver moves the held mouse and gives idle time: the manager reads it.
    VGuiDriver driver;
    EXPECT_TRUE(driver.Drag(left, {20, 20}, {330, 30}, 5));
    EXPECT_EQ(target->fData, (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(source->fFinished, (std::vector<std::string>{"dropped"}));
    ASSERT_FALSE(target->fCalls.empty());
    EXPECT_EQ(target->fCalls.front(), "enter 10,10");
    EXPECT_EQ(target->fCalls.back(), "drop 10,10");
}

}  // namespace

// The drag image shows in a frameless window at the mouse less its offset,
// follows the mouse, lets the mouse reach the windows under it, draws the
// picture, and goes with the end of the drag; the next drag has none.
TEST_F(DragAndDropTest, TheDragImageFollowsTheMouseInAWindowTheMousePassesThrough)
{
    cairo_surface_t* red = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10);
    cairo_t* cr = cairo_create(red);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    VRefPtr<VPictureData> data;
    ASSERT_EQ(VPictureData::CreateFromImage(red, data), VE_OK);
    cairo_surface_destroy(red);
    VPicture picture;
    ASSERT_EQ(data->ToPicture(picture), VE_OK);

    VScrap items;
    ASSERT_TRUE(items.PutData(VString(kText), std::vector<uint8_t>{'x'}));
    drag.SetDragImage(picture, {5, 5});
    ASSERT_TRUE(drag.Start(source, items, {20, 70}));
    const VWindow image = drag.GetImageWindow();
    ASSERT_FALSE(image.IsNull());
    EXPECT_TRUE(image.IsVisible());
    EXPECT_EQ(image.GetContentRect(), (VRect{15, 65, 20, 10}));
    EXPECT_EQ(server.FindWindowAt({20, 70}), left);

    drag.Track({340, 90});
    EXPECT_EQ(image.GetContentRect(), (VRect{335, 85, 20, 10}));
    EXPECT_EQ(drag.GetTarget(), target);
    const std::filesystem::path png =
        std::filesystem::temp_directory_path() / ("drag-image-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(server.SaveContentAsPNG(image, png));
    cairo_surface_t* shown = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(shown), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(shown);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shown));
    const int stride = cairo_image_surface_get_stride(shown) / 4;
    EXPECT_EQ(pixels[5 * stride + 10] & 0x00FFFFFFu, 0xFF0000u);
    cairo_surface_destroy(shown);
    std::filesystem::remove(png);

    EXPECT_TRUE(drag.Drop({340, 90}));
    EXPECT_TRUE(image.IsClosed());
    EXPECT_TRUE(drag.GetImageWindow().IsNull());
    ASSERT_TRUE(drag.Start(source, items, {20, 70}));
    EXPECT_TRUE(drag.GetImageWindow().IsNull());
    drag.Cancel();
}
