// Windows opened by method code in a language process: a window sized,
// titled and placed for a project form, on the process's window stack; a
// plain window from coordinates and a type; a form that does not exist
// gives its error and leaves no window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VFormWindows.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

const char* kFormWindowForm = R"({
  "windowTitle": "Customers",
  "width": 320, "height": 180,
  "windowSizingX": "fixed", "windowMinHeight": 100, "windowMaxHeight": 400,
  "pages": [null, {"objects": {
    "first": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vFirst"}
  }}]
})";

// A resizable form whose method ends the busy loop of its process once it
// has taken a new size.
const char* kBusyForm = R"({
  "width": 320, "height": 180,
  "method": "method.8Zm",
  "events": ["onResize"],
  "pages": [null, {"objects": {
    "wide": {"type": "input", "left": 10, "top": 10, "width": 100, "height": 20, "dataSource": "vWide",
             "sizingX": "grow"}
  }}]
})";

// A toolbar: three buttons in a strip.
const char* kToolsForm = R"({
  "width": 300, "height": 36,
  "pages": [null, {"objects": {
    "new": {"type": "button", "text": "New", "left": 6, "top": 6, "width": 80, "height": 24, "focusable": false},
    "find": {"type": "button", "text": "Find", "left": 92, "top": 6, "width": 80, "height": 24, "focusable": false},
    "print": {"type": "button", "text": "Print", "left": 178, "top": 6, "width": 80, "height": 24,
              "focusable": false}
  }}]
})";

// List forms: a record row of 20 points (header marker to detail marker);
// one without limits, one whose maximum window height is smaller than 19
// more rows, one of fixed height that takes the rows past its maximum.
// The first one's title names a variable.
const char* kListForm = R"({
  "destination": "listScreen", "windowTitle": "Rows of <vWho>",
  "width": 300, "height": 180, "markerHeader": 20, "markerBody": 40,
  "pages": [null, {"objects": {}}]
})";
const char* kShortListForm = R"({
  "destination": "listScreen", "width": 300, "height": 180, "markerHeader": 20, "markerBody": 40,
  "windowMaxHeight": 400,
  "pages": [null, {"objects": {}}]
})";
const char* kFixedListForm = R"({
  "destination": "listScreen", "width": 300, "height": 180, "markerHeader": 20, "markerBody": 40,
  "windowSizingY": "fixed", "windowMaxHeight": 400,
  "pages": [null, {"objects": {}}]
})";

class FormWindowTest : public WindowsTest {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        WindowsTest::SetUp();
        server.SetEventDispatcher(&fDispatcher);
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-formwindow-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = std::string(tmpl) + "/";
        for (const char* d : {"Project", "Project/Sources", "Project/Sources/Forms", "Project/Sources/Forms/Entry",
                              "Project/Sources/Forms/Busy", "Project/Sources/Forms/Tools", "Project/Sources/Forms/Rows",
                              "Project/Sources/Forms/ShortRows", "Project/Sources/Forms/FixedRows"})
            ::mkdir((fRoot + d).c_str(), 0755);
        Write("Project/Entry.8ZProject", "{}");
        Write("Project/Sources/Forms/Entry/form.8ZForm", kFormWindowForm);
        Write("Project/Sources/Forms/Busy/form.8ZForm", kBusyForm);
        Write("Project/Sources/Forms/Busy/method.8Zm", "<>vStop:=True");
        Write("Project/Sources/Forms/Tools/form.8ZForm", kToolsForm);
        Write("Project/Sources/Forms/Rows/form.8ZForm", kListForm);
        Write("Project/Sources/Forms/ShortRows/form.8ZForm", kShortListForm);
        Write("Project/Sources/Forms/FixedRows/form.8ZForm", kFixedListForm);
    }
    void TearDown() override
    {
        db_SetHostDatabase(nullptr);
        (void)VFolder(VFilePath(VString(fRoot.c_str()))).Delete(true);
        server.SetEventDispatcher(nullptr);
        WindowsTest::TearDown();
    }
    void Write(const std::string& inPath, const std::string& inText)
    {
        std::ofstream(fRoot + inPath, std::ios::binary) << inText;
    }

    // Runs the check in a language process with the project as host database.
    // inWhileRunning, when given, plays the main task until it answers true.
    void InProcess(std::function<void(interp_test::Harness&, V8ZTaskConcrete*)> inCheck,
                   std::function<bool()> inWhileRunning = nullptr)
    {
        fCheck = std::move(inCheck);
        fDone = false;
        sCurrent = this;
        ASSERT_TRUE(New8ZTask(&Body, 0, VString("windows"), 4, nullptr, nullptr, nullptr));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 30000;
        while (inWhileRunning && !fDone && !inWhileRunning() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        while (!fDone && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        EXPECT_TRUE(fDone);
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 5000)
            scanprocess(true, true);
    }
    static void Body(V8ZTaskConcrete* inTask, IRefCountable*)
    {
        FormWindowTest* self = sCurrent;
        interp_test::Harness h;
        auto database = AdoptRef(new V8ZDatabase());
        VFile project(VFilePath(VString((self->fRoot + "Project/Entry.8ZProject").c_str())));
        EXPECT_TRUE(database->_Init_Project(&project));
        db_SetHostDatabase(database.Get());
        self->fCheck(h, inTask);
        db_SetHostDatabase(nullptr);
        self->fDone = true;
    }

    static FormWindowTest* sCurrent;
    V8ZEventDispatcher fDispatcher;
    std::string fRoot;
    std::function<void(interp_test::Harness&, V8ZTaskConcrete*)> fCheck;
    std::atomic<bool> fDone{false};
};

FormWindowTest* FormWindowTest::sCurrent = nullptr;

size_t WindowCount()
{
    size_t count = 0;
    if (V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager())
        for (V8ZWindowState* state : m->GetSlots())
            count += state != nullptr ? 1 : 0;
    return count;
}

}   // namespace

TEST_F(FormWindowTest, AFormWindowTakesTheFormsSizeTitleAndLimitsOnTheProcessStack)
{
    InProcess([&](interp_test::Harness& h, V8ZTaskConcrete* inTask) {
        ASSERT_EQ(h.Run("vW:=Open form window(\"Entry\";8;100;262144)"), 0);
        VWindow w = LanguageWindowIDToWindow(int32_t(h.Real("vW")));
        ASSERT_FALSE(w.IsNull());
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->GetTopWindow(), w);
        const VRect content = w.GetContentRect();
        EXPECT_EQ(content.width, 320);
        EXPECT_EQ(content.height, 180);
        EXPECT_EQ(content.x, 100);   // a coordinate stays; only the vertical side is centred
        VRect area;
        ASSERT_TRUE(server.GetScreenWorkingArea(server.GetMainScreenIndex(), area));
        const VRect frame = w.GetFrame();
        EXPECT_NEAR(frame.y - area.y, (area.height - frame.height) / 2, 1.0);
        EXPECT_EQ(w.GetTitle().ToStdString(), "Customers");
        EXPECT_TRUE(w.IsVisible());
        EXPECT_EQ(GetWindowLevel(w), kWindowLevel_Document);
        // A fixed width: the form's width is both limits; the height keeps the form's.
        V8ZWindowState* state = Get8ZWindowState(w);
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->GetSizeConstraints(), nullptr);
        int32_t value = 0;
        VValueBag* limits = state->GetSizeConstraints();
        EXPECT_TRUE(limits->GetLong(VValueBag::StKey("minWidth"), value) && value == 320);
        EXPECT_TRUE(limits->GetLong(VValueBag::StKey("maxWidth"), value) && value == 320);
        EXPECT_TRUE(limits->GetLong(VValueBag::StKey("minHeight"), value) && value == 100);
        EXPECT_TRUE(limits->GetLong(VValueBag::StKey("maxHeight"), value) && value == 400);

        // A form that does not exist: its error, and no new window.
        const size_t before = WindowCount();
        EXPECT_EQ(h.Run("vBad:=Open form window(\"Missing\")"), -9988);
        EXPECT_EQ(stack->GetTopWindow(), w);
        EXPECT_EQ(WindowCount(), before);

        // A plain window of type 9: a modal window (level 4) at the rectangle.
        ASSERT_EQ(h.Run("vP:=Open window(20;40;220;140;9;\"Plain\")"), 0);
        VWindow plain = LanguageWindowIDToWindow(int32_t(h.Real("vP")));
        ASSERT_FALSE(plain.IsNull());
        EXPECT_EQ(stack->GetTopWindow(), plain);
        EXPECT_EQ(GetWindowLevel(plain), kWindowLevel_Modal);
        EXPECT_EQ(plain.GetContentRect().width, 200);
        EXPECT_EQ(plain.GetContentRect().height, 100);
        EXPECT_EQ(WindowCount(), before + 1);

        // A negative type opens what its absolute value opens: a resizable
        // form asked as type 5 becomes a resizable window at the modal level.
        ASSERT_EQ(h.Run("vN:=Open form window(\"Entry\";-5)"), 0);
        VWindow modal = LanguageWindowIDToWindow(int32_t(h.Real("vN")));
        ASSERT_FALSE(modal.IsNull());
        EXPECT_EQ(GetWindowLevel(modal), kWindowLevel_Modal);
        EXPECT_EQ(stack->GetTopWindow(), modal);
    });
}

// A form shown in a window leaves its title as the window was made: the
// form's own window keeps the form's "windowTitle" (its references
// resolved), a window opened with a title of its caller keeps that one.
TEST_F(FormWindowTest, AFormShownInAWindowKeepsTheTitleTheWindowWasMadeWith)
{
    InProcess([&](interp_test::Harness& h, V8ZTaskConcrete*) {
        struct Case {
            const char* code;
            const char* title;
            const char* form;
        } cases[] = {
            {"vW:=Open form window(\"Entry\")\nOpen dialog(\"Entry\";*)", "Customers", "Entry"},
            {"vWho:=\"Ann\"\nvW:=Open form window(\"Rows\")\nOpen dialog(\"Rows\";*)", "Rows of Ann", "Rows"},
            {"vW:=Open window(20;40;360;240;8;\"Plain\")\nOpen dialog(\"Entry\";*)", "Plain", "Entry"},
        };
        for (const Case& c : cases) {
            ASSERT_EQ(h.Run(c.code), 0) << c.code;
            const VWindow w = LanguageWindowIDToWindow(int32_t(h.Real("vW")));
            ASSERT_FALSE(w.IsNull()) << c.code;
            auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
            ASSERT_NE(entry, nullptr) << c.code;
            EXPECT_EQ(w.GetTitle().ToStdString(), c.title) << c.code;
            // The window's activity names the form it shows, a project
            // form of the host by its name alone.
            V8ZWindowState* state = Get8ZWindowState(w);
            ASSERT_NE(state, nullptr) << c.code;
            ASSERT_TRUE(state->fActivityToken.has_value()) << c.code;
            EXPECT_EQ(state->fActivityToken->ToStdString(), std::string("Form: ") + c.form) << c.code;
            // The dialog closes while its variables exist: the end of the
            // process would wait for a user to close one without close box.
            entry->Cancel();
            IdleModelessDialogs();
            EXPECT_TRUE(w.IsClosed()) << c.code;
        }
    });
}

// A list form's window has room for 19 more record rows, within its window
// height limits unless its height is fixed; its title shows the value of
// the variable it names.
TEST_F(FormWindowTest, AListFormWindowOpensWithRoomForMoreRowsAndItsTitleShowsItsReferences)
{
    InProcess([&](interp_test::Harness& h, V8ZTaskConcrete*) {
        struct Case {
            const char* form;
            double height;
        } cases[] = {
            {"Rows", 180 + 19 * 20},
            {"ShortRows", 400},
            {"FixedRows", 180 + 19 * 20},
        };
        for (const Case& c : cases) {
            const std::string code = std::string("vWho:=\"Ann\"\nvR:=Open form window(\"") + c.form + "\")";
            ASSERT_EQ(h.Run(code.c_str()), 0) << c.form;
            VWindow w = LanguageWindowIDToWindow(int32_t(h.Real("vR")));
            ASSERT_FALSE(w.IsNull()) << c.form;
            EXPECT_EQ(w.GetContentRect().width, 300) << c.form;
            EXPECT_EQ(w.GetContentRect().height, c.height) << c.form;
        }
        ASSERT_EQ(h.Run("vWho:=\"Bob\"\nvR:=Open form window(\"Rows\")"), 0);
        const VWindow rows = LanguageWindowIDToWindow(int32_t(h.Real("vR")));
        EXPECT_EQ(rows.GetTitle().ToStdString(), "Rows of Bob");
    });
}

// A toolbar window opened by a method shows its form across the top of the
// main screen's working area; its height is what Get tool bar height
// answers while it shows, 0 once it is hidden. Its picture is written for
// people to look at ("pictures/Toolbar.png" under the test's folder).
TEST_F(FormWindowTest, AToolbarWindowSpansTheScreenTopAndGivesTheToolbarHeight)
{
    // The buttons draw with the screen look, as in the application.
    if (VI_Manager::GetScreenHandler() == nullptr)
        (void)VI_Manager::Init();
    InProcess([&](interp_test::Harness& h, V8ZTaskConcrete*) {
        ASSERT_EQ(h.Run("vH:=Get tool bar height"), 0);
        EXPECT_EQ(h.Real("vH"), 0);
        ASSERT_EQ(h.Run("vT:=Open form window(\"Tools\";35)\nOpen dialog(\"Tools\";*)\nvH:=Get tool bar height"), 0);
        VWindow toolbar = LanguageWindowIDToWindow(int32_t(h.Real("vT")));
        ASSERT_FALSE(toolbar.IsNull());
        EXPECT_EQ(GetWindowLevel(toolbar), kWindowLevel_Toolbar);
        VRect area;
        ASSERT_TRUE(server.GetScreenWorkingArea(server.GetMainScreenIndex(), area));
        const VRect frame = toolbar.GetFrame();
        EXPECT_EQ(frame.y, area.y);
        EXPECT_EQ(frame.width, area.width);
        EXPECT_EQ(toolbar.GetContentRect().height, 36);
        EXPECT_EQ(h.Real("vH"), frame.height);

        auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(toolbar));
        ASSERT_NE(entry, nullptr);
        // The buttons are drawn with their titles.
        VRecordingGraphicContext gc;
        entry->DrawRegion(gc, VRegion(entry->GetFormBounds()));
        for (const char* title : {"New", "Find", "Print"})
            EXPECT_NE(gc.GetLog().find(title), std::string::npos) << title;
        // The picture of the strip.
        const VRect content = toolbar.GetLocalContentRect();
        VImageGraphicContext image{int32_t(content.width), int32_t(content.height)};
        entry->DrawRegion(image, VRegion(content));
        // Beside the test program (in the build folder), whatever folder it runs from.
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
        std::filesystem::create_directories(folder);
        const std::filesystem::path png = folder / "Toolbar.png";
        ASSERT_TRUE(image.SaveAsPNG(png));
        std::ifstream in(png, std::ios::binary);
        char header[24] = {};
        in.read(header, sizeof header);
        EXPECT_EQ(std::string(header + 1, 3), "PNG");
        auto be32 = [&header](int inAt) {
            return (uint32_t(uint8_t(header[inAt])) << 24) | (uint32_t(uint8_t(header[inAt + 1])) << 16) |
                   (uint32_t(uint8_t(header[inAt + 2])) << 8) | uint32_t(uint8_t(header[inAt + 3]));
        };
        EXPECT_EQ(be32(16), uint32_t(area.width));
        EXPECT_EQ(be32(20), 36u);

        myHideWindow(toolbar);
        ASSERT_EQ(h.Run("vH:=Get tool bar height"), 0);
        EXPECT_EQ(h.Real("vH"), 0);
        // The toolbar's dialog closes while its variables still exist.
        entry->Cancel();
        IdleModelessDialogs();
    });
}

TEST(FormWindowKinds, TheTypeAskedForAndResizingGiveTheWindowKind)
{
    struct Case {
        int32_t fAsked;
        bool fResizable;
        int32_t fType;
        int32_t fLevel;
        bool fCloseBox;
    };
    const Case cases[] = {
        {1, true, 1, 0, true},        {5, false, 5, 0, true}, {5, true, 8, 4, true},   {32, true, 32, 7, false},
        {33, false, 1, 4, true},      {34, true, 8, 4, true}, {35, true, 35, 2, true}, {720, true, 1990, 0, true},
        {1984, false, 1984, 0, true}, {8, false, 4, 0, true}, {4, true, 8, 0, true},
    };
    for (const Case& c : cases) {
        const VFormWindowKind kind = GetFormWindowKind(c.fAsked, c.fResizable);
        EXPECT_EQ(kind.fType, c.fType) << c.fAsked;
        EXPECT_EQ(kind.fLevel, c.fLevel) << c.fAsked;
        EXPECT_EQ(kind.fCloseBox, c.fCloseBox) << c.fAsked;
    }
}

// The process is busy in a loop after opening its form: the main task still
// gets the window drawn (the frame count grows) and resized (the growing
// object follows and the form's onResize runs, which ends the loop).
TEST_F(FormWindowTest, ABusyProcessStillGetsItsWindowDrawnAndResized)
{
    std::atomic<bool> busy{false};
    VWindow window;
    uint64_t framesBefore = 0, framesAfter = 0;
    double wideAfter = 0;
    int step = 0;
    InProcess(
        [&](interp_test::Harness& h, V8ZTaskConcrete*) {
            ASSERT_EQ(h.Run("<>vStop:=False\nvW:=Open form window(\"Busy\")"), 0);
            window = LanguageWindowIDToWindow(int32_t(h.Real("vW")));
            ASSERT_FALSE(window.IsNull());
            V8ZDatabase* database = db_GetHostDatabase();
            VRefPtr<VFormInfo> info =
                AdoptRef(VJSONFormLoader::CreateFormInfo(database, nullptr, nullptr, VString("Busy")));
            ASSERT_TRUE(info);
            saisierec_runtime entry(database, nullptr, &h.Context(), window);
            ASSERT_TRUE(entry.LoadForm(const_cast<VJSONForm*>(info->GetJSONForm())));
            entry.Open();
            busy = true;
            EXPECT_EQ(h.Run("vI:=0\nRepeat\nvI:=vI+1\nUntil ((<>vStop) | (vI>5000000))"), 0);
            EXPECT_TRUE(h.Bool("<>vStop"));
            VFormObject_runtime* wide = entry.FindObjectByName(VString("wide"));
            ASSERT_NE(wide, nullptr);
            wideAfter = wide->GetDesignRect().width;
            entry.Close();
        },
        [&] {
            if (!busy)
                return false;
            V8ZWindowState* state = Get8ZWindowState(window);
            if (state == nullptr)
                return false;
            if (step == 0)
                framesBefore = state->fFrameCount;
            // What the main loop does on a display: the dirty windows draw.
            server.Invalidate(window, VRegion(window.GetLocalContentRect()));
            server.UpdateAll();
            if (++step < 3)
                return false;
            framesAfter = state->fFrameCount;
            server.UserResizeTo(window, 400, 180);
            server.EndUserDrag();
            return true;
        });
    EXPECT_GT(framesAfter, framesBefore);
    EXPECT_EQ(wideAfter, 180);   // 100 wide, plus the 80 the window grew
}

namespace {

// The texts a drawing of the data entry shows, each with its baseline.
std::vector<std::pair<std::string, double>> DrawnTexts(saisierec_runtime& inEntry, const VRect& inBounds)
{
    VRecordingGraphicContext gc;
    inEntry.DrawRegion(gc, VRegion(inBounds));
    std::vector<std::pair<std::string, double>> texts;
    for (const std::string& line : gc.GetLines()) {
        if (line.rfind("text", 0) != 0)
            continue;
        const size_t open = line.rfind(" \""), close = line.rfind('"');
        if (open == std::string::npos || close <= open + 1)
            continue;
        double x = 0, y = 0;
        (void)std::sscanf(line.c_str() + line.find(' '), " %lf,%lf", &x, &y);
        texts.emplace_back(line.substr(open + 2, close - open - 2), y);
    }
    return texts;
}

}   // namespace

// Messages written into the process's window: as on a terminal when the
// process has windows above its first, in a framed box when it has one;
// the text position follows what is written, moves with Move text cursor
// and comes back with Erase window; at the bottom the lines move up.
TEST_F(FormWindowTest, MessagesWriteIntoTheProcessWindowAsOnATerminal)
{
    InProcess([&](interp_test::Harness& h, V8ZTaskConcrete* inTask) {
        // Alone in its window, a message is a framed box below the top.
        ASSERT_EQ(h.Run("vBase:=Open window(10;10;410;310)\nShow message(\"Boxed\")\n"), 0);
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        auto* boxed = dynamic_cast<saisierec_runtime*>(stack->GetTopZ());
        ASSERT_NE(boxed, nullptr);
        {
            VRecordingGraphicContext gc;
            boxed->DrawRegion(gc, VRegion(boxed->GetFormBounds()));
            EXPECT_NE(gc.GetLog().find("Boxed"), std::string::npos);
            EXPECT_EQ(boxed->GetMessageDialogInfo()->fPosition.x, 0);
        }

        ASSERT_EQ(h.Run("vTop:=Open window(20;40;320;140)\n"), 0);
        ASSERT_EQ(h.Run("Show message(\"Hello\"+Character of code(13)+\"World\")\n"), 0);
        auto* entry = dynamic_cast<saisierec_runtime*>(stack->GetTopZ());
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->IsMessageWindow());
        VMessageDialogInfo* info = entry->GetMessageDialogInfo();
        ASSERT_NE(info, nullptr);
        ASSERT_GT(info->fLineHeight, 0);
        // The window kept its size; the text position is after "World",
        // one line down.
        EXPECT_EQ(stack->GetTopWindow().GetContentRect().width, 300);
        EXPECT_EQ(info->fPosition.x, info->TextWidth(VString("World")));
        EXPECT_EQ(info->fPosition.y, info->fLineHeight);
        const VRect bounds = entry->GetFormBounds();
        auto texts = DrawnTexts(*entry, bounds);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].first, "Hello");
        EXPECT_EQ(texts[1].first, "World");
        EXPECT_NEAR(texts[1].second - texts[0].second, info->fLineHeight, 0.01);

        // Written again at (2; 3) in characters and lines; Erase window
        // clears everything and puts the position back.
        ASSERT_EQ(h.Run("Move text cursor(2;3)\n"), 0);
        EXPECT_EQ(info->fPosition.x, 2 * info->fCharWidth);
        EXPECT_EQ(info->fPosition.y, 3 * info->fLineHeight);
        ASSERT_EQ(h.Run("Erase window\n"), 0);
        EXPECT_EQ(info->fPosition.x, 0);
        EXPECT_TRUE(DrawnTexts(*entry, bounds).empty());

        // Twenty lines in a window of about six: the last lines show, the
        // first moved out at the top; a line too long goes on the next.
        ASSERT_EQ(h.Run("$t:=\"\"\nFor ($i;1;20)\n$t:=$t+\"Line \"+Value to text($i)+Character of code(13)\nEnd "
                        "for\nShow message($t)\n"),
                  0);
        texts = DrawnTexts(*entry, bounds);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().first, "Line 20");
        EXPECT_NE(texts.front().first, "Line 1");
        EXPECT_LE(texts.size(), size_t(bounds.height / info->fLineHeight));
        EXPECT_LE(info->CountOperations(), 4 * texts.size() + 4);
        ASSERT_EQ(h.Run("Erase window\nShow message(\"" + std::string(60, 'w') + "\")\n"), 0);
        texts = DrawnTexts(*entry, bounds);
        ASSERT_GE(texts.size(), 2u);
        size_t written = 0;
        for (const auto& [text, baseline] : texts)
            written += text.size();
        EXPECT_EQ(written, 60u);

        // The progress messages of the process go off and on again.
        ASSERT_EQ(h.Run("Message on off\n"), 0);
        EXPECT_TRUE(inTask->IsProgressHidden());
        ASSERT_EQ(h.Run("Hide progress messages\n"), 0);
        EXPECT_FALSE(inTask->IsProgressHidden());

        // Forms are files here: they have no binary layout to make user
        // forms of.
        V8ZDatabase* host = db_GetHostDatabase();
        ASSERT_NE(host, nullptr);
        host->SetProjectFormList(VFormList_json::Create(host, 0));
        EXPECT_EQ(h.Run("Create delete user form(\"Entry\";\"Mine\")\n"), -9750);
        EXPECT_EQ(h.Run("Create delete user form(\"Nothing\";\"Mine\")\n"), -9753);
    });
}

// Close window closes the front-most window of the process's stack; by
// reference only that window, and a window below it raises error 69 and
// stays; Open window without parameters gives the front-most one again.
TEST_F(FormWindowTest, CloseWindowClosesOnlyTheFrontMostWindow)
{
    InProcess([&](interp_test::Harness& h, V8ZTaskConcrete* inTask) {
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        ASSERT_EQ(h.Run("vFirst:=Open window(10;10;210;110)\nvSecond:=Open window(20;20;220;120)\n"
                        "vFront:=Open window"),
                  0);
        EXPECT_EQ(h.Real("vFront"), h.Real("vSecond"));
        const VWindow first = LanguageWindowIDToWindow(int32_t(h.Real("vFirst")));
        const VWindow second = LanguageWindowIDToWindow(int32_t(h.Real("vSecond")));
        EXPECT_EQ(h.Run("Close window(vFirst)"), 69);
        EXPECT_TRUE(stack->FindWindow(first));
        EXPECT_FALSE(first.IsClosed());
        ASSERT_EQ(h.Run("Close window(vSecond)"), 0);
        EXPECT_TRUE(second.IsClosed());
        EXPECT_EQ(stack->GetTopWindow(), first);
        ASSERT_EQ(h.Run("Close window"), 0);
        EXPECT_TRUE(first.IsClosed());
        EXPECT_FALSE(stack->FindWindow(first));
    });
}
