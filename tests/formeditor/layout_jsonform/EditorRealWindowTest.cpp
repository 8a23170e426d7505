// The project form editor in a real GTK window under a private Xvfb: the
// form opens through the editor manager, a drag sent through XTEST
// (xdotool) moves a member of a named group with its group, and the form
// saved when the window closes holds the move. Skipped when Xvfb or xdotool
// is absent (the deps script installs them).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <functional>
#include <string>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VFile.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Shared by the environment, which creates and deletes the server, and the fixture, which only
// reads it. Null means that a program is absent or that no server was started, so both SetUp and
// TearDown of the fixture test it before they touch the display.
xvfb::Server* sEditorXvfb = nullptr;

// Gives the whole test process one X server: GoogleTest calls SetUp before the first test and
// TearDown after the last one.
class EditorXvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
            return;
        sEditorXvfb = xvfb::StartForProcess();
    }
    void TearDown() override
    {
        // The window server goes back to the headless backend before the X server is deleted, so
        // the display is not taken away while the GTK backend is still selected.
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
        delete sEditorXvfb;
        sEditorXvfb = nullptr;
    }
};

// The initializer registers the environment before main runs. GoogleTest owns the object from then
// on, so nothing here may delete it.
const auto* const sEditorEnvironment = ::testing::AddGlobalTestEnvironment(new EditorXvfbEnvironment);

class RealWindowDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

class EditorRealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, but GoogleTest
        // still calls TearDown, which therefore has to cope with a fixture that is only partly set
        // up.
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // Installed, the display must start: one that does not is a failure.
        ASSERT_TRUE(sEditorXvfb != nullptr && sEditorXvfb->IsRunning()) << "Xvfb did not start";
        (void)VI_Manager::Init();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "editorrealXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        // This also creates the Project directory, which the project file written next needs.
        fs::create_directories(FormFile().parent_path());
        std::ofstream(fRoot / "Project" / "Shop.8ZProject") << "{}";
        std::ofstream(FormFile()) << editortests::kGroupedForm;
        fDatabase = AdoptRef(new RealWindowDatabase());
        VFile projectFile(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").string().c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&projectFile));
        // The backend is chosen before the reset, and IsOnDisplay then confirms that the server
        // really reached the display.
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        fServer.Reset();
        ASSERT_TRUE(fServer.IsOnDisplay());
        VWindowMgr::Get().Reset();
        VFormEditorDialogDelegate_JSONForm::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        // The editor's windows are shown by its language process, which
        // serves the display between its turns.
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
        fProcess->SetServe([this] { Serve(); });
    }
    void TearDown() override
    {
        // In this case SetUp stopped before it created anything, so there is nothing to undo.
        if (sEditorXvfb == nullptr || !sEditorXvfb->IsRunning())
            return;
        // Null when SetUp failed before it started the process. The test closes the editors
        // itself, so this call matters when an assertion ended it early.
        if (fProcess) {
            (void)fProcess->Run([] { VFormEditorMgr_JSON::CloseAllEditors(); });
            fProcess.reset();
        }
        VFormEditorMgr_JSON::DeInit();
        VWindowMgr::Get().Reset();
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        fServer.Reset();
        fDatabase = nullptr;
        // With an error code, a directory that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    fs::path FormFile() const { return fRoot / "Project" / "Sources" / "Forms" / "F" / "form.8ZForm"; }
    void Serve()
    {
        (void)fServer.ServePlatformEvents();
        SyncGtkDisplay();
    }
    // The display and the editor's process served until inCondition holds.
    bool ServeUntil(const std::function<bool()>& inCondition)
    {
        return xvfb::ServeUntil([this] { fProcess->Turn(); }, inCondition);
    }
    void Xdotool(const std::vector<std::string>& inArgs)
    {
        // A failed xdotool command is recorded as a failure, but the test goes on. The process
        // takes turns meanwhile, so the editor can handle the input.
        EXPECT_TRUE(xvfb::XdotoolServing(inArgs, [this] { fProcess->Turn(); }));
    }

    fs::path fRoot;
    VRefPtr<RealWindowDatabase> fDatabase;
    VWindowServer& fServer = VWindowServer::Get();
    std::unique_ptr<formtest::EditorProcess> fProcess;
};

}   // namespace

TEST_F(EditorRealWindow, ADragWithTheMouseMovesAGroupAndTheSavedFormShowsIt)
{
    const VFilePath form(VString(FormFile().string().c_str()));
    // Taken before the form opens, so that a higher count later proves a paint that happened
    // since.
    const uint64_t painted = GetGtkPaintCount();
    bool opened = false;
    ASSERT_TRUE(fProcess->Run([&] { opened = VFormEditorMgr_JSON::Get()->EditForm(fDatabase.Get(), form); }));
    ASSERT_TRUE(opened);
    auto* window = dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->FindDelegate(form));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ServeUntil([&] {
        return window->GetLayoutEditor() != nullptr && GetGtkWindowXID(window->GetWindow()) != 0 &&
               GetGtkPaintCount() > painted;
    }));

    // B (120,30 to 170,60) of the group G, pressed in its middle and dragged
    // 40 right and 30 down: where the editing area shows it in the window.
    Point middle{45, 145};
    // Point takes the vertical value first: (30 + 60) / 2 = 45, then (120 + 170) / 2 = 145. The
    // call converts the point in place.
    window->GetLayoutEditor()->FormToScreen(&middle);
    const VRect area = window->GetEditingArea()->GetViewRect(-1);
    // xdotool moves the pointer in screen coordinates, so the editing area's origin is added first
    // and the window's position after it.
    const VPoint from = window->GetWindow().LocalToGlobal({area.x + middle.h, area.y + middle.v});
    const std::string x = std::to_string(int(from.x)), y = std::to_string(int(from.y));
    Xdotool({"mousemove", "--sync", x, y});
    Xdotool({"mousedown", "1"});
    // The steps go right by 10, 20, 30 and 40 and down by 8, 16, 24 and 32. The move after the
    // loop comes back from 32 to 30, so the button is released at exactly 40, 30.
    for (int step = 1; step <= 4; ++step)
        Xdotool(
            {"mousemove", "--sync", std::to_string(int(from.x) + 10 * step), std::to_string(int(from.y) + 8 * step)});
    Xdotool({"mousemove", "--sync", std::to_string(int(from.x) + 40), std::to_string(int(from.y) + 30)});
    Xdotool({"mouseup", "1"});
    // C was not pressed itself, so its move shows that the group followed B: 120,90 plus 40,30
    // gives the awaited 160,120.
    VJsonLayoutObject* c = window->GetDocument()->FindObject(VString("C"));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(ServeUntil([&] { return c->GetBounds().left == 160 && c->GetBounds().top == 120; }))
        << editortests::EditorForm::Bounds(c);

    ASSERT_TRUE(fProcess->Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
    // A new document reads the form back from disk, so the checks below do not depend on the
    // editor's own copy. B, for example, goes from 120,30,170,60 to 160,60,210,90.
    VJSONLayoutDocument saved(fDatabase.Get(), form);
    ASSERT_TRUE(saved.ReadLayout(0, false));
    EXPECT_EQ(editortests::EditorForm::Bounds(saved.FindObject(VString("B"))), "160,60,210,90");
    EXPECT_EQ(editortests::EditorForm::Bounds(saved.FindObject(VString("C"))), "160,120,210,150");
    EXPECT_EQ(editortests::EditorForm::Bounds(saved.FindObject(VString("A"))), "20,20,80,60");
}
