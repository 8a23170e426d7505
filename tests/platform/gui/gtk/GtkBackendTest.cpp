// The GTK backend under a private Xvfb: a window shows the same pixels as
// its headless image, clicks and typing sent through XTEST (xdotool) reach
// its views, the window types and hints that xprop reads follow the window's
// level, a resize by the display stays within the delegate's limits, a
// lost display closes every window and tells the application, and a pop-up
// menu shows its items' pictures (a screenshot to look at). The tests
// skip when Xvfb or xdotool is absent (the deps script installs them).
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VScrollView.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/XMacEvent.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/app/support/TextMatch.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/WaitUntil.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

xvfb::Server* sServer = nullptr;

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool") ||
            !xvfb::HasProgram("/usr/bin/xprop") || !xvfb::HasProgram("/usr/bin/import"))
            return;
        sServer = xvfb::StartForProcess();
    }
    void TearDown() override
    {
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
        delete sServer;
        sServer = nullptr;
    }
};

const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// A coloured frame that records the clicks and keys it gets.
class Pad : public VFrame {
public:
    Pad(const VRect& inBounds, const VColor& inColor) : VFrame(inBounds), fColor(inColor) { SetFocusable(true); }
    Pad(const Pad&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<Pad>::Clone(*this); }
    void DrawSelf(VGraphicContext& ioContext, const VRegion&) override
    {
        ioContext.SetFillColor(fColor);
        ioContext.FillRect(GetLocalBounds());
        ioContext.SetLineColor(VColor(0, 0, 0));
        ioContext.FrameRect(GetLocalBounds().Inset(4, 4));
    }
    bool DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        fClicks.push_back(inLocal);
        fCounts.push_back(inInfo.fClickCount);
        return true;
    }
    bool DoKeyDown(const VKeyEvent& inEvent) override
    {
        fTyped += inEvent.GetText().ToStdString();
        return true;
    }
    VColor fColor;
    std::vector<VPoint> fClicks;
    std::vector<int32_t> fCounts;
    std::string fTyped;
};

// Keeps the content within 400 × 300.
class Limits : public IWindowDelegate {
public:
    void WindowWillResize(const VWindow&, double& ioWidth, double& ioHeight) override
    {
        ioWidth = std::min(ioWidth, 400.0);
        ioHeight = std::min(ioHeight, 300.0);
    }
};

class GtkBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool") ||
            !xvfb::HasProgram("/usr/bin/xprop") || !xvfb::HasProgram("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool, xprop or import is not installed";
        // Installed, the display must start: one that does not is a failure.
        ASSERT_TRUE(sServer != nullptr && sServer->IsRunning()) << "Xvfb did not start";
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        server.Reset();
        ASSERT_TRUE(server.IsOnDisplay());
        mgr.Reset();
        server.SetEventDispatcher(&mgr);
    }
    void TearDown() override
    {
        mgr.Reset();
        server.SetEventDispatcher(nullptr);
    }
    // Serves the display until the condition holds (at most 30 s).
    void Serve()
    {
        (void)server.ServePlatformEvents();
        SyncGtkDisplay();
    }
    bool ServeUntil(const std::function<bool()>& inCondition)
    {
        return xvfb::ServeUntil([this] { Serve(); }, inCondition);
    }
    // Shows the window and waits until its image has been painted on the display.
    void ShowAndPaint(const VWindow& inWindow)
    {
        uint64_t before = GetGtkPaintCount();
        server.Show(inWindow);
        server.MakeKey(inWindow);
        server.Update(inWindow);
        ASSERT_TRUE(ServeUntil([&] { return GetGtkWindowXID(inWindow) != 0 && GetGtkPaintCount() > before; }));
        SyncGtkDisplay();
    }
    std::string Xid(const VWindow& inWindow) { return std::to_string(GetGtkWindowXID(inWindow)); }
    std::string Display() const { return sServer->GetDisplay(); }

    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
};

// The share of pixels whose colour differs between two PNG files of one size.
double DifferingShare(const fs::path& inA, const fs::path& inB)
{
    cairo_surface_t* a = cairo_image_surface_create_from_png(inA.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(inB.c_str());
    double share = 1;
    if (cairo_surface_status(a) == CAIRO_STATUS_SUCCESS && cairo_surface_status(b) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(a) == cairo_image_surface_get_width(b) &&
        cairo_image_surface_get_height(a) == cairo_image_surface_get_height(b)) {
        int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
        size_t differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto at = [&](cairo_surface_t* s) {
                    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
                    return *reinterpret_cast<const uint32_t*>(row + x * 4) & 0xFFFFFFu;
                };
                differing += at(a) != at(b);
            }
        share = double(differing) / double(w * h);
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return share;
}

TEST_F(GtkBackendTest, ARealWindowShowsTheSamePixelsAsItsHeadlessImage)
{
    VWindow w = mgr.CreateWindow({120, 140, 320, 200}, VString("Pixels"));
    w.GetContentView()->Add<Pad>(VRect{0, 0, 320, 200}, VColor(240, 240, 240));
    w.GetContentView()->Add<Pad>(VRect{20, 30, 120, 60}, VColor(200, 40, 40));
    w.GetContentView()->Add<Pad>(VRect{160, 90, 140, 90}, VColor(30, 120, 220));
    ShowAndPaint(w);

    fs::path dir = fs::temp_directory_path() / ("ovak-gtk-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(server.TakeScreenshot(w, dir / "headless.png"));
    int status = -1;
    xvfb::Run({"import", "-display", Display(), "-window", Xid(w), "png24:" + (dir / "x11.png").string()}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_LE(DifferingShare(dir / "headless.png", dir / "x11.png"), 0.001);
    fs::remove_all(dir);
}

// The tests' own screen grab, which takes the pictures asked of import,
// gives the very pixels import gives: of a window covered in part by
// another program's, of that program's native child window, of a window
// reaching past the screen's right and bottom edges (cut to the screen),
// and of the root; a window that is gone gives no picture.
#ifndef OVAK_SCREEN_GRAB
#error "the gtk tests are built with the tests' screen grab (ovak_uses_screen_grab)"
#endif
TEST_F(GtkBackendTest, TheScreenGrabGivesThePixelsImportGives)
{
    VWindow covered = mgr.CreateWindow({120, 140, 320, 200}, VString("Covered"));
    covered.GetContentView()->Add<Pad>(VRect{0, 0, 320, 200}, VColor(240, 240, 240));
    covered.GetContentView()->Add<Pad>(VRect{20, 30, 120, 60}, VColor(200, 40, 40));
    ShowAndPaint(covered);
    VWindow edge = mgr.CreateWindow({1300, 820, 320, 200}, VString("Edge"));
    edge.GetContentView()->Add<Pad>(VRect{0, 0, 320, 200}, VColor(30, 120, 220));
    edge.GetContentView()->Add<Pad>(VRect{10, 10, 100, 40}, VColor(250, 200, 0));
    ShowAndPaint(edge);

    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("Covering"));
    gtk_widget_set_size_request(box, 200, 150);
    gtk_container_set_border_width(GTK_CONTAINER(other), 12);
    gtk_container_add(GTK_CONTAINER(other), box);
    gtk_window_move(GTK_WINDOW(other), 340, 260);
    gtk_widget_show_all(other);
    ASSERT_TRUE(ServeUntil([&] { return gtk_widget_get_mapped(box) != 0; }));
    ASSERT_TRUE(gdk_window_ensure_native(gtk_widget_get_window(box)));
    for (int i = 0; i < 20; ++i)
        Serve();
    const std::string otherXid = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(other)));
    const std::string childXid = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(box)));
    ASSERT_NE(otherXid, childXid);

    fs::path dir = fs::temp_directory_path() / ("ovak-grab-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char* fName;
        std::string fWindow;
    } cases[] = {
        {"covered", Xid(covered)}, {"edge", Xid(edge)}, {"other", otherXid}, {"child", childXid}, {"root", "root"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const fs::path grab = dir / (std::string(c.fName) + "-grab.png");
        const fs::path import = dir / (std::string(c.fName) + "-import.png");
        int status = -1;
        xvfb::Run({"import", "-display", Display(), "-window", c.fWindow, "png24:" + grab.string()}, &status);
        ASSERT_EQ(status, 0);
        // ImageMagick's own import, by its path: the arguments are not handed on.
        xvfb::Run({"/usr/bin/import", "-display", Display(), "-window", c.fWindow, "png24:" + import.string()},
                  &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DifferingShare(grab, import), 0.0);
        if (c.fName == std::string("edge")) {
            cairo_surface_t* picture = cairo_image_surface_create_from_png(grab.c_str());
            EXPECT_LT(cairo_image_surface_get_width(picture), 320);
            EXPECT_LT(cairo_image_surface_get_height(picture), 200);
            cairo_surface_destroy(picture);
        }
    }

    gtk_widget_destroy(other);
    for (int i = 0; i < 5; ++i)
        Serve();
    int status = 0;
    xvfb::Run({"import", "-display", Display(), "-window", otherXid, "png24:" + (dir / "gone.png").string()}, &status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(dir / "gone.png"));
    fs::remove_all(dir);
}

TEST_F(GtkBackendTest, ClicksAndTypingSentThroughXTestReachTheViews)
{
    VWindow w = mgr.CreateWindow({200, 150, 300, 200}, VString("Input"));
    auto* pad = w.GetContentView()->Add<Pad>(VRect{50, 40, 200, 100}, VColor(220, 220, 120));
    ShowAndPaint(w);
    VPoint target = w.LocalToGlobal({70, 60});
    int status = -1;
    xvfb::Run(
        {"xdotool", "mousemove", "--sync", std::to_string(int(target.x)), std::to_string(int(target.y)), "click", "1"},
        &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(ServeUntil([&] { return !pad->fClicks.empty(); }));
    EXPECT_EQ(pad->fClicks[0], (VPoint{20, 20}));

    xvfb::Run({"xdotool", "windowfocus", "--sync", Xid(w)}, &status);
    xvfb::Run({"xdotool", "type", "--delay", "20", "ab1"}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(ServeUntil([&] { return pad->fTyped.size() >= 3; }));
    EXPECT_EQ(pad->fTyped, "ab1");
}

// What the other program's drag carries: one file.
void GiveDraggedFile(GtkWidget*, GdkDragContext*, GtkSelectionData* inData, guint, guint, gpointer)
{
    const gchar* uris[] = {"file:///tmp/dropped%20file.txt", nullptr};
    gtk_selection_data_set_uris(inData, const_cast<gchar**>(uris));
}

// A drag that another program brings over a window goes the application's
// drag road: the view under the mouse that accepts its data hears it
// enter, pass over and drop, with the files it carries; over a view that
// accepts nothing it is refused. The other program is played by a GTK
// window of this process dragging a file, moved by XTEST.
TEST_F(GtkBackendTest, ADragFromAnotherProgramDropsItsFilesOnTheViewUnderTheMouse)
{
    struct Catcher : VFrame {
        explicit Catcher(const VRect& inBounds) : VFrame(inBounds) { SetDropKinds({VString(SCRAP_KIND_FILE_URL)}); }
        void DoDragEnter(const VPoint&, const VScrap&) override { fLog += "enter;"; }
        void DoDragLeave() override { fLog += "leave;"; }
        bool DoDrop(const VPoint& inLocal, const VScrap& inScrap) override
        {
            for (const VFilePath& p : inScrap.GetFilePaths())
                fLog += "drop " + p.GetPath().ToStdString() + ";";
            fAt = inLocal;
            return true;
        }
        std::string fLog;
        VPoint fAt;
    };
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* handle = gtk_event_box_new();
    gtk_widget_set_size_request(handle, 100, 100);
    gtk_container_add(GTK_CONTAINER(other), handle);
    gtk_drag_source_set(handle, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(handle);
    g_signal_connect(handle, "drag-data-get", G_CALLBACK(&GiveDraggedFile), nullptr);
    gtk_window_move(GTK_WINDOW(other), 900, 100);
    gtk_widget_show_all(other);

    VWindow w = mgr.CreateWindow({200, 150, 400, 200}, VString("Drops"));
    auto* catcher = w.GetContentView()->Add<Catcher>(VRect{20, 20, 150, 100});
    ShowAndPaint(w);
    ASSERT_TRUE(ServeUntil([&] { return gtk_widget_get_mapped(handle) != 0; }));
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(handle), &x, &y);

    auto drag = [&](const VPoint& inTo) {
        const std::string tx = std::to_string(int(inTo.x)), ty = std::to_string(int(inTo.y));
        std::string out;
        EXPECT_TRUE(xvfb::RunServing(
            {"xdotool",
             "mousemove",
             "--sync",
             std::to_string(x + 50),
             std::to_string(y + 50),
             "mousedown",
             "1",
             "sleep",
             "0.2",
             "mousemove",
             std::to_string(x + 60),
             std::to_string(y + 60),
             "sleep",
             "0.2",
             "mousemove",
             tx,
             ty,
             "sleep",
             "0.3",
             "mousemove",
             std::to_string(int(inTo.x) + 3),
             ty,
             "sleep",
             "0.3",
             "mouseup",
             "1",
             "sleep",
             "0.3"},
            [&] {
                (void)server.ServePlatformEvents();
                return false;
            },
            out));
        (void)ServeUntil([&] { return !VDragAndDrop::Get().IsDragging(); });
    };
    drag(w.LocalToGlobal({60, 60}));
    ASSERT_TRUE(ServeUntil([&] { return catcher->fLog.find("drop") != std::string::npos; })) << catcher->fLog;
    EXPECT_EQ(catcher->fLog, "enter;drop /tmp/dropped file.txt;");
    EXPECT_NEAR(catcher->fAt.x, 43, 2);
    EXPECT_NEAR(catcher->fAt.y, 40, 2);
    EXPECT_FALSE(VDragAndDrop::Get().IsDragging());

    catcher->fLog.clear();
    drag(w.LocalToGlobal({300, 150}));   // outside the catcher: nobody takes it
    for (int i = 0; i < 50; ++i) {
        (void)server.ServePlatformEvents();
        ::usleep(10000);
    }
    EXPECT_EQ(catcher->fLog, "");
    EXPECT_FALSE(VDragAndDrop::Get().IsDragging());
    gtk_widget_destroy(other);
}

// The wheel turned through XTEST scrolls a scroll view the way the user
// turns it: down (button 5) shows what lies below, up (4) comes back, right
// (7) shows what lies to the right.
TEST_F(GtkBackendTest, TheWheelScrollsAScrollViewTheWayItIsTurned)
{
    VWindow w = mgr.CreateWindow({200, 150, 300, 200}, VString("Wheel"));
    auto* scroll = w.GetContentView()->Add<VScrollView>(VRect{0, 0, 300, 200});
    (void)scroll->SetDocument(std::make_unique<Pad>(VRect{0, 0, 900, 900}, VColor(200, 220, 240)));
    scroll->SetVScrollStep(10);
    scroll->SetHScrollStep(10);
    ShowAndPaint(w);
    const VPoint over = w.LocalToGlobal({100, 100});
    struct Turn {
        const char* fButton;
        VPoint fExpected;
    };
    const Turn kTurns[] = {{"5", {0, 30}}, {"4", {0, 20}}, {"7", {10, 20}}, {"6", {0, 20}}};
    int status = -1;
    xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(over.x)), std::to_string(int(over.y))}, &status);
    ASSERT_EQ(status, 0);
    bool first = true;
    for (const Turn& turn : kTurns) {
        xvfb::Run({"xdotool", "click", "--repeat", first ? "3" : "1", "--delay", "30", turn.fButton}, &status);
        ASSERT_EQ(status, 0);
        first = false;
        EXPECT_TRUE(ServeUntil([&] { return scroll->GetScrollPos() == turn.fExpected; }))
            << "button " << turn.fButton << ": " << scroll->GetScrollPos().x << "," << scroll->GetScrollPos().y;
    }
}

// Clicks count by when they were made, not by when the application read
// them: the two clicks of a double click read a second later still make a
// double click, two clicks 0.7 s apart read in one round make two clicks.
TEST_F(GtkBackendTest, ClicksCountByWhenTheyWereMade)
{
    VWindow w = mgr.CreateWindow({200, 150, 300, 200}, VString("Clicks"));
    auto* pad = w.GetContentView()->Add<Pad>(VRect{0, 0, 300, 200}, VColor(200, 220, 240));
    ShowAndPaint(w);
    // Each pair at a point of its own (a synchronous move to where the
    // pointer already is waits for a move that never comes).
    auto clickTwice = [&](int inDelay, double inX) {
        VPoint target = w.LocalToGlobal({inX, 100});
        int status = -1;
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(target.x)), std::to_string(int(target.y)),
                   "click", "--repeat", "2", "--delay", std::to_string(inDelay), "1"},
                  &status);
        ASSERT_EQ(status, 0);
    };
    clickTwice(60, 150);
    ::usleep(1000000);   // the application is busy
    ASSERT_TRUE(ServeUntil([&] { return pad->fCounts.size() >= 2; }));
    EXPECT_EQ(pad->fCounts, (std::vector<int32_t>{1, 2}));

    pad->fCounts.clear();
    clickTwice(700, 160);   // not served meanwhile: both are read in one round
    ASSERT_TRUE(ServeUntil([&] { return pad->fCounts.size() >= 2; }));
    EXPECT_EQ(pad->fCounts, (std::vector<int32_t>{1, 1}));
}

// A key held before the display opens (Option while the application
// starts, to be asked about its data) is seen at once, before any event of
// a window; let go, it is not.
TEST_F(GtkBackendTest, KeysHeldWhenTheDisplayOpensCountAtOnce)
{
    struct Release {
        ~Release() { xvfb::Run({"xdotool", "keyup", "alt"}); }
    } release;
    int status = -1;
    xvfb::Run({"xdotool", "keydown", "alt"}, &status);
    ASSERT_EQ(status, 0);
    server.Reset();
    ASSERT_TRUE(server.IsOnDisplay());
    EXPECT_TRUE(XMacEvent::IsCurrentAlternateKeyDown());
    EXPECT_FALSE(XMacEvent::IsCurrentShiftKeyDown());

    xvfb::Run({"xdotool", "keyup", "alt"}, &status);
    ASSERT_EQ(status, 0);
    server.Reset();
    EXPECT_FALSE(XMacEvent::IsCurrentAlternateKeyDown());
    server.SetEventDispatcher(&mgr);
}

TEST_F(GtkBackendTest, WindowTypesAndHintsFollowTheLevel)
{
    auto make = [&](int32_t inBackendLevel, uint32_t inStyle, const VWindow& inParent = {}) {
        VWindowAttributes a;
        a.fBackendLevel = inBackendLevel;
        a.fStyle = inStyle;
        a.fParentSerial = inParent.IsNull() ? 0 : inParent.GetData()->GetSerial();
        a.fMinWidth = 200;
        a.fMinHeight = 100;
        VWindow w = server.CreateWindow({300, 300, 300, 200}, VString("Level"), 8, 0, &a);
        ShowAndPaint(w);
        return w;
    };
    auto props = [&](const VWindow& inWindow) {
        return xvfb::Run({"xprop", "-display", Display(), "-id", Xid(inWindow)});
    };
    VWindow document = make(kBackendLevel_Normal, kWindowStyle_Titled | kWindowStyle_Resizable | kWindowStyle_Closable);
    VWindow palette = make(kBackendLevel_Floating, 0x11);
    VWindow modal = make(kBackendLevel_ModalPanel, kWindowStyle_Titled, document);
    VWindow popup = make(kBackendLevel_PopUpMenu, 0);

    std::string d = props(document);
    EXPECT_NE(d.find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << d;
    EXPECT_NE(d.find("program specified minimum size: 200 by 100"), std::string::npos) << d;
    EXPECT_NE(d.find("WM_NAME(UTF8_STRING) = \"Level\""), std::string::npos) << d;
    // A window whose document holds unsaved changes shows them as a "*"
    // before its title, until they are saved.
    server.SetModified(document, true);
    SyncGtkDisplay();
    d = props(document);
    EXPECT_NE(d.find("WM_NAME(UTF8_STRING) = \"*Level\""), std::string::npos) << d;
    server.SetModified(document, false);
    SyncGtkDisplay();
    d = props(document);
    EXPECT_NE(d.find("WM_NAME(UTF8_STRING) = \"Level\""), std::string::npos) << d;
    std::string p = props(palette);
    EXPECT_NE(p.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << p;
    // A palette is kept above nothing: what opens later shows in front.
    EXPECT_EQ(p.find("_NET_WM_STATE_ABOVE"), std::string::npos) << p;
    std::string m = props(modal);
    EXPECT_NE(m.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << m;
    EXPECT_NE(m.find("_NET_WM_STATE_MODAL"), std::string::npos) << m;
    char transient[64];
    std::snprintf(transient, sizeof transient, "WM_TRANSIENT_FOR(WINDOW): window id # 0x%llx",
                  static_cast<unsigned long long>(GetGtkWindowXID(document)));
    EXPECT_NE(m.find(transient), std::string::npos) << m;
    std::string u = props(popup);
    EXPECT_NE(u.find("_NET_WM_WINDOW_TYPE_POPUP_MENU"), std::string::npos) << u;
    std::string info = xvfb::Run({"xwininfo", "-display", Display(), "-id", Xid(popup)});
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
}

TEST_F(GtkBackendTest, AResizeByTheDisplayStaysWithinTheDelegatesLimits)
{
    VWindowAttributes a;
    a.fStyle = kWindowStyle_Titled | kWindowStyle_Resizable;
    VWindow w = server.CreateWindow({100, 100, 300, 200}, VString("Resize"), 8, 0, &a);
    w.GetData()->SetDelegate(std::make_unique<Limits>());
    ShowAndPaint(w);
    int status = -1;
    xvfb::Run({"xdotool", "windowsize", "--sync", Xid(w), "700", "250"}, &status);
    ASSERT_TRUE(ServeUntil([&] { return w.GetContentRect().width != 300; }));
    EXPECT_EQ(w.GetContentRect().width, 400);
    EXPECT_EQ(w.GetContentRect().height, 250);
    ASSERT_TRUE(ServeUntil([&] {
        std::string info = xvfb::Run({"xwininfo", "-display", Display(), "-id", Xid(w)});
        return info.find("Width: 400") != std::string::npos;
    }));
}

TEST_F(GtkBackendTest, ThePasteboardIsTheDisplaysClipboardBothWays)
{
    if (!xvfb::HasProgram("/usr/bin/xclip"))
        GTEST_SKIP() << "xclip is not installed";
    auto serve = [&] {
        (void)server.ServePlatformEvents();
        return false;
    };
    // Written by the application, read by another program.
    VPasteboard& board = VPasteboard::Get();
    board.Clear();
    board.SetText(VString("from the application"));
    std::string text;
    ASSERT_TRUE(xvfb::RunServing({"xclip", "-display", Display(), "-o", "-selection", "clipboard"}, serve, text));
    EXPECT_EQ(text, "from the application");

    // Written by another program (which keeps the clipboard until it is
    // stopped), read by the application.
    std::string ignored;
    int32_t before = board.GetChangeCount();
    bool got = false;
    (void)xvfb::RunServing(
        {"xclip", "-display", Display(), "-quiet", "-selection", "clipboard", "-i"},
        [&] {
            (void)server.ServePlatformEvents();
            VString now;
            got = board.GetChangeCount() != before && board.GetText(now) && now.ToStdString() == "from xclip";
            return got;
        },
        ignored, "from xclip");
    EXPECT_TRUE(got);
}

// A window manager's full screen, as it marks it on the window: the window
// server hears the window enter full screen and leave it.
// The tip the tool tip manager shows is a pop-up on the display, below
// and right of the point it was asked at, with the tip's lines; it goes
// with the tip.
TEST_F(GtkBackendTest, TheShownTipIsAPopUpBesideTheMouse)
{
    static const int sItem = 0;
    VToolTipManager& tips = VToolTipManager::Get();
    tips.RelaunchTip(&sItem, VString("$1 = 42\rsecond line"), VPoint{200, 150});
    std::string text;
    VRect frame;
    ASSERT_TRUE(ServeUntil([&] { return GetGtkToolTip(text, frame) && frame.width > 0; }));
    EXPECT_EQ(text, "$1 = 42\nsecond line");
    EXPECT_EQ(frame.x, 212);
    EXPECT_EQ(frame.y, 166);
    tips.RelaunchTip(&sItem, VString("other"), VPoint{300, 100});
    ASSERT_TRUE(ServeUntil([&] { return GetGtkToolTip(text, frame) && text == "other"; }));
    EXPECT_EQ(frame.x, 312);
    tips.Hide();
    ASSERT_TRUE(ServeUntil([&] { return !GetGtkToolTip(text, frame); }));
}

TEST_F(GtkBackendTest, AWindowManagersFullScreenReachesTheWindowsDelegate)
{
    struct Recorder : IWindowDelegate {
        void WindowWillEnterFullScreen(const VWindow&) override { fLog += "willEnter;"; }
        void WindowDidEnterFullScreen(const VWindow&) override { fLog += "didEnter;"; }
        void WindowWillExitFullScreen(const VWindow&) override { fLog += "willExit;"; }
        void WindowDidExitFullScreen(const VWindow&) override { fLog += "didExit;"; }
        std::string fLog;
    };
    VWindow w = mgr.CreateWindow({150, 150, 300, 200}, VString("Full"));
    auto recorder = std::make_unique<Recorder>();
    Recorder* log = recorder.get();
    w.GetData()->SetDelegate(std::move(recorder));
    ShowAndPaint(w);
    int status = -1;
    xvfb::Run({"xprop", "-display", Display(), "-id", Xid(w), "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE",
               "_NET_WM_STATE_FULLSCREEN"},
              &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(ServeUntil([&] { return w.GetData()->fFullScreen; }));
    EXPECT_EQ(log->fLog, "willEnter;didEnter;");
    xvfb::Run({"xprop", "-display", Display(), "-id", Xid(w), "-remove", "_NET_WM_STATE"}, &status);
    ASSERT_TRUE(ServeUntil([&] { return !w.GetData()->fFullScreen; }));
    EXPECT_EQ(log->fLog, "willEnter;didEnter;willExit;didExit;");
}

// The menu commands that reach the application, as "code:title;".
class RecordingMenuDispatcher : public IMenuCommandDispatcher {
public:
    bool DispatchMenuCommand(const VMenuCommand& inCommand) override
    {
        for (int s = 24; s >= 0; s -= 8)
            fLog += char((inCommand.fCommand >> s) & 0xFF);
        fLog += ":" + inCommand.fTitle.ToStdString() + ";";
        return true;
    }
    std::string fLog;
};

// A bar of two menus: File (an item with a shortcut, a separator, a
// disabled item, a marked item, a submenu, a hidden item) and Edit.
struct SampleBar {
    SampleBar()
    {
        file->Append(VMenuItem(VString("Open"), FourCC("open"), VString("O")));
        file->Append(VMenuItem(VString("-")));
        file->Append(VMenuItem(VString("Locked"), FourCC("lock"))).SetEnabled(false);
        file->Append(VMenuItem(VString("Marked"), FourCC("mark"))).SetChecked(true);
        recent->Append(VMenuItem(VString("One"), FourCC("one1")));
        file->Append(VMenuItem(VString("Recent"))).SetSubMenu(recent.Get());
        file->Append(VMenuItem(VString("Hidden"), FourCC("hide"))).SetVisible(false);
        edit->Append(VMenuItem(VString("Copy"), FourCC("copy"), VString("C")));
        bar->Append(file.Get());
        bar->Append(edit.Get());
    }
    VRefPtr<VMenu> file = AdoptRef(new VMenu(VString("File")));
    VRefPtr<VMenu> recent = AdoptRef(new VMenu(VString("Recent")));
    VRefPtr<VMenu> edit = AdoptRef(new VMenu(VString("Edit")));
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar);
};

class GtkMenuBarTest : public GtkBackendTest {
protected:
    void SetUp() override
    {
        GtkBackendTest::SetUp();
        if (IsSkipped())
            return;
        VMenuManager::SetCommandDispatcher(&fDispatcher);
        VMenuBar::Install(fSample.bar.Get());
        ASSERT_TRUE(ServeUntil([] {
            VRect title;
            return GetGtkMenuBarXID() != 0 && GetGtkMenuTitleFrame(0, title);
        }));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            (void)xvfb::Run({"xdotool", "key", "Escape"});
            VMenuBar::Install(nullptr);
            (void)ServeUntil([] { return true; });
            VMenuManager::SetCommandDispatcher(nullptr);
        }
        GtkBackendTest::TearDown();
    }
    VGtkMenuItemState State(const VMenu& inMenu, int32_t inIndex)
    {
        VGtkMenuItemState state;
        EXPECT_TRUE(GetGtkMenuItemState(inMenu, inIndex, state)) << inIndex;
        return state;
    }
    // Clicks the middle of a rectangle through XTEST.
    void Click(const VRect& inGlobal)
    {
        int status = -1;
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(inGlobal.x + inGlobal.width / 2)),
                   std::to_string(int(inGlobal.y + inGlobal.height / 2)), "click", "1"},
                  &status);
        ASSERT_EQ(status, 0);
    }
    // Opens the bar's first menu and waits until the item is on the screen.
    VRect OpenFileMenuAt(const VMenu& inMenu, int32_t inIndex)
    {
        VRect title, item;
        EXPECT_TRUE(GetGtkMenuTitleFrame(0, title));
        Click(title);
        EXPECT_TRUE(ServeUntil([&] { return GetGtkMenuItemFrame(inMenu, inIndex, item); }));
        return item;
    }
    // A few rounds, for what should not happen.
    void ServeAWhile()
    {
        for (int i = 0; i < 30; ++i) {
            (void)server.ServePlatformEvents();
            SyncGtkDisplay();
            ::usleep(10000);
        }
    }

    RecordingMenuDispatcher fDispatcher;
    SampleBar fSample;
};

TEST_F(GtkMenuBarTest, TheBarShowsTheModelAndFollowsItsChanges)
{
    std::string props = xvfb::Run({"xprop", "-display", Display(), "-id", std::to_string(GetGtkMenuBarXID())});
    EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE_DOCK"), std::string::npos) << props;
    // The strip along the top is reserved for it, over the screen's width.
    size_t strut = props.find("_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, ");
    ASSERT_NE(strut, std::string::npos) << props;
    EXPECT_GT(std::atoi(props.c_str() + strut + 40), 10) << props;
    EXPECT_NE(props.find(", 0, 0, 0, 0, 0, 0, 1439, 0, 0", strut), std::string::npos) << props;
    VRect title;
    ASSERT_TRUE(GetGtkMenuTitleFrame(1, title));
    EXPECT_LT(title.y, 40);   // along the top of the screen

    VMenu& file = *fSample.file;
    VGtkMenuItemState open = State(file, 0);
    EXPECT_EQ(open.fLabel, "Open");
    EXPECT_EQ(open.fAccel, "Ctrl+O");
    EXPECT_TRUE(open.fSensitive);
    EXPECT_FALSE(open.fChecked);
    EXPECT_TRUE(State(file, 1).fSeparator);
    EXPECT_FALSE(State(file, 2).fSensitive);
    EXPECT_TRUE(State(file, 3).fChecked);
    EXPECT_TRUE(State(file, 4).fHasSubmenu);
    EXPECT_EQ(State(*fSample.recent, 0).fLabel, "One");
    EXPECT_FALSE(State(file, 5).fShown);
    EXPECT_EQ(State(*fSample.edit, 0).fAccel, "Ctrl+C");

    // Titles, states and visibility change in place; marks and new items
    // give the bar a new shape.
    file.GetItem(0)->SetTitle(VString("Open…"));
    file.GetItem(2)->SetEnabled(true);
    file.GetItem(5)->SetVisible(true);
    ASSERT_TRUE(ServeUntil([&] { return State(file, 0).fLabel == "Open…"; }));
    EXPECT_TRUE(State(file, 2).fSensitive);
    EXPECT_TRUE(State(file, 5).fShown);
    file.GetItem(3)->SetChecked(false);
    fSample.edit->Append(VMenuItem(VString("Paste"), FourCC("past")));
    ASSERT_TRUE(ServeUntil([&] {
        VGtkMenuItemState paste;
        return GetGtkMenuItemState(*fSample.edit, 1, paste) && paste.fLabel == "Paste";
    }));
    EXPECT_FALSE(State(file, 3).fChecked);
    // A hidden menu shows no title until it is shown again.
    fSample.edit->SetVisible(false);
    ASSERT_TRUE(ServeUntil([&] { return !GetGtkMenuTitleFrame(1, title); }));
    fSample.edit->SetVisible(true);
    ASSERT_TRUE(ServeUntil([&] { return GetGtkMenuTitleFrame(1, title); }));

    // Another bar installed replaces it; none hides it.
    VRefPtr<VMenu> other = AdoptRef(new VMenu(VString("Other")));
    other->Append(VMenuItem(VString("Only"), FourCC("only")));
    VRefPtr<VMenuBar> second = AdoptRef(new VMenuBar);
    second->Append(other.Get());
    VMenuBar::Install(second.Get());
    ASSERT_TRUE(ServeUntil([&] {
        VGtkMenuItemState only;
        return GetGtkMenuItemState(*other, 0, only) && only.fLabel == "Only";
    }));
    VGtkMenuItemState gone;
    EXPECT_FALSE(GetGtkMenuItemState(file, 0, gone));
    VMenuBar::Install(nullptr);
    ASSERT_TRUE(ServeUntil([&] { return !GetGtkMenuTitleFrame(0, title); }));
}

TEST_F(GtkMenuBarTest, AChoiceClickedOnTheBarTakesTheMenuRoad)
{
    VMenu& file = *fSample.file;
    Click(OpenFileMenuAt(file, 0));
    ASSERT_TRUE(ServeUntil([&] { return !fDispatcher.fLog.empty(); }));
    EXPECT_EQ(fDispatcher.fLog, "open:Open;");

    // A disabled item closes nothing and sends nothing.
    fDispatcher.fLog.clear();
    Click(OpenFileMenuAt(file, 2));
    ServeAWhile();
    EXPECT_EQ(fDispatcher.fLog, "");
    (void)xvfb::Run({"xdotool", "key", "Escape"});
    VRect item;
    ASSERT_TRUE(ServeUntil([&] { return !GetGtkMenuItemFrame(file, 2, item); }));

    // An item of a submenu.
    VRect recent = OpenFileMenuAt(file, 4);
    Click(recent);
    VRect one;
    ASSERT_TRUE(ServeUntil([&] { return GetGtkMenuItemFrame(*fSample.recent, 0, one); }));
    Click(one);
    ASSERT_TRUE(ServeUntil([&] { return !fDispatcher.fLog.empty(); }));
    EXPECT_EQ(fDispatcher.fLog, "one1:One;");

    // The marked item: chosen, and still marked as the model says.
    fDispatcher.fLog.clear();
    Click(OpenFileMenuAt(file, 3));
    ASSERT_TRUE(ServeUntil([&] { return !fDispatcher.fLog.empty(); }));
    EXPECT_EQ(fDispatcher.fLog, "mark:Marked;");
    ASSERT_TRUE(ServeUntil([&] { return State(file, 3).fChecked; }));

    // An item's own delegate takes its choice first, as for any menu.
    class Taker : public IMenuDelegate {
    public:
        bool DoMenuItemSelected(int32_t inIndex, VMenuItem*) override
        {
            fIndex = inIndex;
            return true;
        }
        int32_t fIndex = -1;
    } taker;
    file.GetItem(0)->SetDelegate(&taker);
    fDispatcher.fLog.clear();
    Click(OpenFileMenuAt(file, 0));
    ASSERT_TRUE(ServeUntil([&] { return taker.fIndex == 0; }));
    EXPECT_EQ(fDispatcher.fLog, "");
    file.GetItem(0)->SetDelegate(nullptr);
}

TEST_F(GtkMenuBarTest, AShortcutTypedInAWindowChoosesItsItem)
{
    VWindow w = mgr.CreateWindow({200, 150, 300, 200}, VString("Keys"));
    auto* pad = w.GetContentView()->Add<Pad>(VRect{0, 0, 300, 200}, VColor(220, 220, 120));
    ShowAndPaint(w);
    VPoint inside = w.LocalToGlobal({100, 100});
    Click(VRect{inside.x, inside.y, 2, 2});   // the pad takes the focus
    ASSERT_TRUE(ServeUntil([&] { return !pad->fClicks.empty(); }));
    int status = -1;
    xvfb::Run({"xdotool", "windowfocus", "--sync", Xid(w)}, &status);
    xvfb::Run({"xdotool", "key", "ctrl+o"}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(ServeUntil([&] { return !fDispatcher.fLog.empty(); }));
    EXPECT_EQ(fDispatcher.fLog, "open:Open;");
    EXPECT_EQ(pad->fTyped, "");

    // The shortcut of a disabled item is the window's key.
    fSample.file->GetItem(0)->SetEnabled(false);
    fDispatcher.fLog.clear();
    xvfb::Run({"xdotool", "key", "ctrl+o"}, &status);
    ASSERT_TRUE(ServeUntil([&] { return !pad->fTyped.empty(); }));
    EXPECT_EQ(pad->fTyped, "o");
    EXPECT_EQ(fDispatcher.fLog, "");
}

// Last (a suite of its own, after every other): the display goes away for good.
int sLostCalls = 0;

class GtkDisplayLossTest : public GtkBackendTest {};

TEST_F(GtkDisplayLossTest, ALostDisplayClosesEveryWindowAndTellsTheApplication)
{
    VWindow w = mgr.CreateWindow({100, 100, 200, 100}, VString("Lost"));
    ShowAndPaint(w);
    server.SetDisplayLostHandler([] { ++sLostCalls; });
    sServer->Stop();
    ASSERT_TRUE(ServeUntil([] { return sLostCalls > 0; }));
    EXPECT_EQ(sLostCalls, 1);
    EXPECT_TRUE(w.IsClosed());
    EXPECT_TRUE(server.GetWindows().empty());
    EXPECT_FALSE(server.IsOnDisplay());
    // Headless from now on; a new reset does not try the display again.
    server.SetDisplayLostHandler(nullptr);
    server.Reset();
    EXPECT_FALSE(server.IsOnDisplay());
    VWindow after = server.CreateWindow({0, 30, 50, 50}, VString("After"), 8, 0);
    EXPECT_FALSE(after.IsClosed());
}

}   // namespace

// For people to look at, no assertion on its pixels: a pop-up menu of the
// colour swatches with their pictures, one item checked and one mixed, as
// the display shows it, saved as "gtk-swatch-menu.png" beside the test
// program (in the build folder, whatever folder it runs from). Escape
// closes it: nothing is chosen.
TEST_F(GtkBackendTest, APopUpMenuShowsItsItemPictures)
{
    VWindow w = mgr.CreateWindow({100, 100, 300, 200}, VString("Swatches"));
    w.GetContentView()->Add<Pad>(VRect{0, 0, 300, 200}, VColor(240, 240, 240));
    ShowAndPaint(w);
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Color")));
    for (int n = 0; n < 18; ++n) {
        std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/app_resources/Images/Colors/FrontColor_" + std::to_string(n) +
                             ".png",
                         std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VRefPtr<VPictureData> picture;
        ASSERT_EQ(VPictureData::Create(bytes.data(), bytes.size(), VString("image/png"), picture), VE_OK) << n;
        VMenuItem& item = menu->Append(VMenuItem(VString(("Colour " + std::to_string(n + 1)).c_str())));
        item.SetIcon(picture.Get());
        item.SetChecked(n == 4);
        item.SetMixed(n == 6);
    }
    // Once the menu is up the screen is taken, then Escape closes it (the
    // shot outlives the test, should the menu not show).
    struct Shot {
        std::string fDisplay;
        fs::path fFile;
        bool fTaken = false;
    };
    static Shot sShot;
    sShot = {Display(), fs::read_symlink("/proc/self/exe").parent_path() / "gtk-swatch-menu.png", false};
    const guint timer = g_timeout_add(
        800,
        +[](gpointer inShot) -> gboolean {
            auto* shot = static_cast<Shot*>(inShot);
            int status = -1;
            xvfb::Run({"import", "-display", shot->fDisplay, "-window", "root", "png24:" + shot->fFile.string()},
                      &status);
            xvfb::Run({"xdotool", "key", "Escape"}, &status);
            shot->fTaken = true;
            return G_SOURCE_REMOVE;
        },
        &sShot);
    EXPECT_EQ(menu->TrackPopUp(w.LocalToGlobal({20, 20}), w), nullptr);
    if (!sShot.fTaken)
        (void)g_source_remove(timer);
    else
        std::printf("The swatch menu as the display shows it: %s\n", sShot.fFile.c_str());
}

namespace {

// Runs xdotool with inArgs 800 ms from now, from the display's own loop
// (a pop-up holds the caller until it closes).
void XdotoolSoon(std::vector<std::string> inArgs)
{
    static std::vector<std::string> sArgs;
    sArgs = std::move(inArgs);
    sArgs.insert(sArgs.begin(), "xdotool");
    (void)g_timeout_add(
        800,
        +[](gpointer) -> gboolean {
            int status = -1;
            xvfb::Run(sArgs, &status);
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

}   // namespace

// A pop-up menu on a display is a real pop-up window that takes the keys and
// the mouse: from the current first item Down and Return choose the second;
// Escape, or a click outside the menu, closes it without a choice.
TEST_F(GtkBackendTest, APopUpMenuTakesTheKeysAndClosesOnEscapeOrAClickOutside)
{
    VWindow w = mgr.CreateWindow({100, 100, 300, 200}, VString("Menu"));
    w.GetContentView()->Add<Pad>(VRect{0, 0, 300, 200}, VColor(240, 240, 240));
    ShowAndPaint(w);
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Pick")));
    for (const char* title : {"First", "Second", "Third"})
        (void)menu->Append(VMenuItem(VString(title)));
    const VPoint outside = w.LocalToGlobal({280, 190});
    struct Case {
        std::vector<std::string> fInput;
        const char* fChosen;
    } cases[] = {
        {{"key", "--delay", "200", "Down", "Return"}, "Second"},
        {{"key", "Escape"}, nullptr},
        {{"mousemove", std::to_string(int(outside.x)), std::to_string(int(outside.y)), "click", "1"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fInput.front());
        XdotoolSoon(c.fInput);
        VMenuItem* chosen = menu->TrackPopUp(w.LocalToGlobal({20, 20}), w, 0);
        EXPECT_EQ(chosen != nullptr ? chosen->GetTitle().ToStdString() : std::string(),
                  c.fChosen != nullptr ? c.fChosen : "");
    }
}

// A contextual menu asked for after its click's press was handled, while
// the release is still on its way (a process opening it on a busy machine),
// stays open: the release of the click that opened it is no click outside.
// Escape then closes it.
TEST_F(GtkBackendTest, APopUpMenuOpenedBetweenItsClicksPressAndReleaseStaysOpen)
{
    VWindow w = mgr.CreateWindow({100, 100, 300, 200}, VString("Context"));
    w.GetContentView()->Add<Pad>(VRect{0, 0, 300, 200}, VColor(240, 240, 240));
    ShowAndPaint(w);
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Context")));
    for (const char* title : {"Cut", "Copy", "Paste"})
        (void)menu->Append(VMenuItem(VString(title)));
    const VPoint at = w.LocalToGlobal({150, 100});
    xvfb::Run(
        {"xdotool", "mousemove", "--sync", std::to_string(int(at.x)), std::to_string(int(at.y)), "mousedown", "3"});
    ASSERT_TRUE(ServeUntil([&] { return server.IsMouseButtonDown(); }));
    // The release comes once the menu is up; Escape much later, noting
    // whether the menu was still open then.
    struct Steps {
        bool fReleased = false, fOpenAtEscape = false, fClosed = false;
    };
    static Steps sSteps;
    sSteps = {};
    (void)g_timeout_add(
        50,
        +[](gpointer) -> gboolean {
            int status = -1;
            xvfb::Run({"xdotool", "mouseup", "3"}, &status);
            sSteps.fReleased = true;
            return G_SOURCE_REMOVE;
        },
        nullptr);
    const guint escape = g_timeout_add(
        1500,
        +[](gpointer) -> gboolean {
            sSteps.fOpenAtEscape = !sSteps.fClosed;
            int status = -1;
            xvfb::Run({"xdotool", "key", "Escape"}, &status);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    VMenuItem* chosen = menu->TrackPopUp(VPoint{at.x, at.y + 4}, w, -1);
    sSteps.fClosed = true;
    if (!sSteps.fOpenAtEscape)
        (void)g_source_remove(escape);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_TRUE(sSteps.fReleased);
    EXPECT_TRUE(sSteps.fOpenAtEscape) << "the release of the opening click closed the menu";
}

// A submenu of a pop-up menu is a real GTK submenu: the mouse resting on
// its line opens it beside the menu, and a click on one of its items
// chooses that item, which names its own menu; nothing opens a second
// pop-up in its place.
TEST_F(GtkBackendTest, APopUpMenusSubmenuOpensOnHover)
{
    VWindow w = mgr.CreateWindow({100, 100, 400, 300}, VString("Nested"));
    w.GetContentView()->Add<Pad>(VRect{0, 0, 400, 300}, VColor(240, 240, 240));
    ShowAndPaint(w);
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Pick")));
    menu->SetMinimumWidth(150);
    VRefPtr<VMenu> more = AdoptRef(new VMenu(VString("More")));
    for (const char* title : {"Inner one", "Inner two"})
        (void)more->Append(VMenuItem(VString(title)));
    VMenuItem& holder = menu->Append(VMenuItem(VString("More")));
    holder.SetSubMenu(more.Get());
    (void)menu->Append(VMenuItem(VString("Plain")));
    // The menu opens at (20, 21) of the window, 150 points wide: the mouse
    // rests on its first line, then goes right onto the submenu's first
    // item and clicks. Each step is a command of its own, at its time, so
    // that the display's loop runs between them (a menu takes no notice
    // of the first motion after it opened).
    const VPoint onMore = w.LocalToGlobal({60, 34});
    const VPoint onInner = w.LocalToGlobal({20 + 150 + 40, 34});
    const auto at = [](guint inMs, std::vector<std::string> inArgs) {
        inArgs.insert(inArgs.begin(), "xdotool");
        (void)g_timeout_add(
            inMs,
            +[](gpointer inData) -> gboolean {
                std::unique_ptr<std::vector<std::string>> args(static_cast<std::vector<std::string>*>(inData));
                int status = -1;
                xvfb::Run(*args, &status);
                return G_SOURCE_REMOVE;
            },
            new std::vector<std::string>(std::move(inArgs)));
    };
    const auto move = [](const VPoint& inAt, int inDX) {
        return std::vector<std::string>{"mousemove", std::to_string(int(inAt.x) + inDX), std::to_string(int(inAt.y))};
    };
    at(800, move(onMore, -4));
    at(1000, move(onMore, 0));
    at(1800, move(onInner, 0));
    at(2100, move(onInner, 4));
    at(2500, {"click", "1"});
    VMenu* owner = nullptr;
    VMenuItem* chosen = menu->TrackPopUp(w.LocalToGlobal({20, 20}), w, -1, &owner);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetTitle().ToStdString(), "Inner one");
    EXPECT_EQ(owner, more.Get());
}

namespace {

// The first visible window of that exact title on the display, empty when none.
std::string ShownWindowTitled(const std::string& inTitle)
{
    std::string found = xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "^" + inTitle + "$"});
    return found.substr(0, found.find('\n'));
}

// Where a text that GTK drew shows in a window, in screen pixels: the best
// match of the text at the sizes GTK's default font takes at 96 dpi.
bool FindGtkText(const std::string& inWindow, const fs::path& inShot, const char* inText, VPoint& outWhere)
{
    xvfb::Run({"import", "-window", inWindow, inShot.string()});
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    double best = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const VRect all{0, 0, double(cairo_image_surface_get_width(image)),
                        double(cairo_image_surface_get_height(image))};
        for (double size : {13.33, 13.0, 13.67}) {
            VPoint where;
            const double score = apptest::BestMatch(image, inText, all, kFontFaceNormal, size, &where);
            if (score > best)
                best = score, outWhere = where;
        }
    }
    cairo_surface_destroy(image);
    if (best <= 0.8)
        return false;
    std::string geometry = xvfb::Run({"xdotool", "getwindowgeometry", "--shell", inWindow});
    for (const char* axis : {"X=", "Y="}) {
        const size_t at = geometry.find(std::string("\n") + axis);
        if (at == std::string::npos)
            return false;
        (axis[0] == 'X' ? outWhere.x : outWhere.y) += std::stod(geometry.substr(at + 3));
    }
    return true;
}

}   // namespace

// An alert on the display is a modal dialog with its texts and buttons:
// Return chooses the default (the first) button, Escape the cancel one, a
// click the button under it; the answer is what the user chose.
TEST_F(GtkBackendTest, AnAlertAsksInADialogAndAnswersTheButtonChosen)
{
    VWindow w = mgr.CreateWindow({100, 100, 300, 200}, VString("Owner"));
    ShowAndPaint(w);
    const fs::path dir = fs::temp_directory_path() / ("ovak-gtk-alert-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* fHow;   // "key:<keysym>" or "click:<button title>"
        int32_t fChosen;
    };
    for (const Case& c : {Case{"key:Return", 0}, Case{"key:Escape", 2}, Case{"click:Discard", 1}}) {
        SCOPED_TRACE(c.fHow);
        std::atomic<bool> textShown{false}, driven{false};
        std::thread user([&] {
            std::string dialog;
            for (int i = 0; i < 300 && dialog.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                dialog = ShownWindowTitled("Closing");
            }
            if (dialog.empty())
                return;
            // The dialog is answered once its first drawing shows the message.
            VPoint where;
            textShown = testsupport::WaitUntil(
                [&] { return FindGtkText(dialog, dir / "alert.png", "before it closes", where); },
                std::chrono::seconds(20));
            const std::string how = c.fHow;
            if (how.rfind("key:", 0) == 0) {
                xvfb::Run({"xdotool", "windowfocus", "--sync", dialog});
                xvfb::Run({"xdotool", "key", how.substr(4)});
            } else if (FindGtkText(dialog, dir / "alert.png", how.substr(6).c_str(), where)) {
                xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(where.x)), std::to_string(int(where.y)),
                           "click", "1"});
            }
            driven = true;
        });
        VAlertDescription alert;
        alert.fTitle = VString("Closing");
        alert.fMessage = VString("The form has unsaved changes.");
        alert.fDetail = VString("Save them before it closes?");
        alert.fButtons = {VString("Save"), VString("Discard"), VString("Cancel")};
        alert.fCancelButton = 2;
        alert.fParent = w;
        // A dialog the user's thread could not answer is cancelled with
        // Escape, so that a failure never hangs the run.
        std::thread closer([&] {
            user.join();
            for (int i = 0; i < 10; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const std::string left = ShownWindowTitled("Closing");
                if (left.empty())
                    return;
                xvfb::Run({"xdotool", "windowfocus", "--sync", left});
                xvfb::Run({"xdotool", "key", "Escape"});
            }
        });
        const int32_t chosen = VAlert::Run(alert);
        closer.join();
        EXPECT_TRUE(driven) << "no dialog titled Closing showed";
        EXPECT_TRUE(textShown) << "the dialog did not show its message";
        EXPECT_EQ(chosen, c.fChosen);
        VScriptedQuestion asked;
        ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
        EXPECT_EQ(asked.fMessage.ToStdString(), "The form has unsaved changes.");
    }
    fs::remove_all(dir);
}
