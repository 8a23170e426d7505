// The sample form: every control kind in every draw state, enabled and
// disabled, in an active and an inactive window, drawn by the screen
// handler in light and dark and by the printing handler, compared with
// golden PNG files by a count of differing pixels; the printed form also
// goes to PDF and is read back with pdftoppm and pdftotext.
//
// To make the golden files again (after a deliberate change of the look),
// run the test with OVAK_UPDATE_GOLDEN=1 in the environment: it writes
// data/sample-*.png in the source tree instead of comparing, and a second
// run without it must pass.
#include <gtest/gtest.h>

#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"
#include "tests/forms/drawing/FlatDrawingSupport.h"
#include "tests/support/GoldenImage.h"

extern char** environ;

namespace fs = std::filesystem;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

constexpr int kWidth = 708;
constexpr int kColumn = 100;   // one variant
constexpr int kHeight = 1120;
constexpr int kChannelTolerance = 24;
constexpr double kMaxDifferingShare = 0.002;

bool UpdatingGolden() { return ovak_test::UpdatingGoldenImages(); }

fs::path DataFile(const std::string& inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

// One control of the sample: its description set-up.
struct Control {
    const char* name;
    std::function<void(VIObj&)> setUp;
    double width, height;
};

// One column: a state applied to every control.
struct Variant {
    const char* name;
    uint16_t flags;   // added to or, for "disabled", taken from the enabled flag
    bool disabled;
    int window;   // 1 active, 2 inactive
    int drawState;
};

std::vector<Control> Controls()
{
    auto titled = [](uint16_t inKind, int8_t inType, const char* inTitle, int inValue = 0) {
        return [=](VIObj& o) {
            o.fKind = inKind;
            o.fObjectType = inType;
            o.fTitle = VString(inTitle);
            o.fValue = inValue;
        };
    };
    auto shape = [](uint16_t inKind, uint16_t inStyle) {
        return [=](VIObj& o) {
            o.fKind = inKind;
            o.fStyle = inStyle;
            o.fObjectType = 2;
        };
    };
    auto range = [](uint16_t inKind, const char* inParams, double inValue) {
        return [=](VIObj& o) {
            o.fKind = inKind;
            o.fObjectType = 12;
            o.fTitle = VString(inParams);
            o.fFormat = o.fTitle;
            o.fRealValue = inValue;
        };
    };
    // A tab control owning a block of inCount tabs, the current one inCurrent.
    auto tabs = [](int inCount, int inCurrent) {
        return [=](VIObj& o) {
            o.fKind = kVI_TabControl;
            o.fObjectType = 16;
            auto* block = new VI_TabInfoBlock(short(inCount));
            const char* const titles[] = {"A", "B", "C"};
            for (int i = 0; i < inCount; ++i)
                block->SetTabItem(short(i), VString(titles[i % 3]), i == inCurrent, i != 2, nullptr, nullptr);
            block->fCurrentTab = int16_t(inCurrent);
            o.fTabBlock = block;
            o.fOwnsTabBlock = true;
        };
    };
    return {
        {"push", titled(kVI_PushButton, 2, "Push"), 64, 20},
        {"small push", titled(kVI_PushButton, 2, "Small"), 64, 17},
        {"check off", titled(kVI_CheckBox, 4, "Check"), 70, 18},
        {"check on", titled(kVI_CheckBox, 4, "Check", 1), 70, 18},
        {"check mixed", titled(kVI_CheckBox, 4, "Mixed", 2), 70, 18},
        {"radio off", titled(kVI_Radio, 3, "Radio"), 70, 18},
        {"radio on", titled(kVI_Radio, 3, "Radio", 1), 70, 18},
        {"drop-down", titled(kVI_DropDown, 21, "Choice"), 72, 20},
        {"combo", titled(kVI_Combo, 25, "Combo"), 72, 20},
        {"stepper", titled(kVI_Stepper, 2, ""), 15, 22},
        {"field",
         [](VIObj& o) {
             o.fKind = kVI_Area;
             o.fObjectType = 0;
             o.fStyle = 6;
             o.fFlags |= kVI_FlagEnterable;
         },
         72, 18},
        {"list",
         [](VIObj& o) {
             o.fKind = kVI_Area;
             o.fObjectType = 23;
             o.fStyle = 6;
         },
         72, 18},
        {"rect sunken", shape(kVI_Rect, 4), 60, 18},
        {"rect double", shape(kVI_Rect, 5), 60, 18},
        {"line raised", shape(kVI_Line, 3), 60, 0},
        {"group", titled(kVI_GroupBox, 20, "Group"), 72, 30},
        {"progress", range(kVI_ProgressBar, "0;100;10;1;0;;0", 40), 72, 16},
        {"scroll bar",
         [](VIObj& o) {
             o.fKind = kVI_ScrollBar;
             o.fTitle = VString("0;100;1;10;10;0");
             o.fRealValue = 30;
         },
         72, 16},
        {"grid",
         [](VIObj& o) {
             o.fKind = kVI_ButtonGrid;
             o.fTitle = VString("3;2");
             o.fFormat = o.fTitle;
             o.fValue = 2;
         },
         60, 30},
        {"tabs", tabs(3, 1), 78, 40},
        {"collapsed tabs", tabs(9, 4), 72, 40},
        {"ruler", range(kVI_Ruler, "0;100;10;1;0;;0", 30), 72, 24},
        {"dial", range(kVI_Dial, "0;100;10;1;0;;0", 25), 30, 30},
        {"bevel",
         [](VIObj& o) {
             o.fKind = kVI_Bevel;
             o.fObjectType = 2;
             o.fFormat = VString("Bevel;;;4;1;0;8;4;4");
         },
         72, 22},
        {"oval", shape(kVI_Oval, 1), 60, 18},
        {"round rect", shape(kVI_RoundRect, 1), 60, 18},
        {"bool", titled(kVI_Bool, 6, "N;Y", 1), 96, 18},
        {"array pop-up", titled(kVI_ArrayPopup, 5, "Row"), 72, 20},
        {"splitter", shape(kVI_Splitter, 1), 60, 6},
        {"inversable", titled(kVI_Inversable, 2, ""), 40, 18},
        {"radio picture", titled(kVI_RadioPicture, 2, "", 1), 40, 18},
    };
}

const Variant kVariants[] = {
    {"normal", 0, false, 1, 0},
    {"pressed", 0, false, 1, 1},
    {"focused", kVI_FlagFocusRing | kVI_FlagFocus, false, 1, 0},
    {"default", kVI_FlagDefaultButton, false, 1, 0},
    {"disabled", 0, true, 1, 0},
    {"inactive", 0, false, 2, 0},
    {"disabled inactive", 0, true, 2, 0},
};

// Draws the sample form: a background, then one row per control and one
// column per variant.
void DrawSample(GCVI_Handler& ioHandler, ovak::VGraphicContext& ioContext)
{
    {
        VIObj background;
        background.fKind = kVI_Background;
        background.SetVRect(VRect{0, 0, kWidth, kHeight});
        flattest::DrawInWindow(ioHandler, &ioContext, background, 1);
    }
    const std::vector<Control> controls = Controls();
    double y = 8;
    for (const Control& control : controls) {
        double x = 8;
        for (const Variant& variant : kVariants) {
            VIObj obj;
            obj.fFlags = kVI_FlagEnabled;
            control.setUp(obj);
            obj.fFlags = uint16_t(obj.fFlags | variant.flags);
            if (variant.disabled)
                obj.fFlags = uint16_t(obj.fFlags & ~kVI_FlagEnabled);
            obj.fDrawState = variant.drawState;
            obj.SetVRect(VRect{x + 4, y + 4, control.width, control.height});
            flattest::DrawInWindow(ioHandler, &ioContext, obj, variant.window);
            x += kColumn;
        }
        y += std::max(control.height, 16.0) + 14;
        if (y > kHeight - 20)
            break;
    }
}

using Image = ovak_test::GoldenImage;

cairo_surface_t* ReadPNG(const fs::path& inPath) { return ovak_test::ReadGoldenPNG(inPath); }

long CountDiffering(const Image& inExpected, const Image& inActual)
{
    return ovak_test::CountDifferingPixels(inExpected, inActual, kChannelTolerance);
}

// Runs a program with an argument vector (no shell); its exit status, or -1.
int RunProgram(const std::vector<std::string>& inArguments, std::string* outOutput = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : inArguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (outOutput != nullptr && pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outOutput != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outOutput != nullptr) {
        close(pipeFds[1]);
        if (spawned == 0) {
            char buf[4096];
            ssize_t n = 0;
            while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
                outOutput->append(buf, size_t(n));
        }
        close(pipeFds[0]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SampleForm : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ovak::VFontMgr::IsConfigured()) << ovak::VFontMgr::GetConfigurationError().ToStdString();
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        fScreen.Init();
        fPrinter.Init();
        fDir = fs::path(testing::TempDir()) / ("sample-form-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        fScreen.Deinit();
        fPrinter.Deinit();
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
    }

    void SetDark(bool inDark)
    {
        GCVI_Handler_Screen::SetRequestedAppearance(VString(inDark ? "dark" : "light"));
        fScreen.DoSystemAppearanceChanged();
    }

    // Draws into a new image and compares it with the golden file.
    void CompareWithGolden(GCVI_Handler& ioHandler, const std::string& inName)
    {
        ovak::VImageGraphicContext gc(kWidth, kHeight);
        ASSERT_TRUE(gc.IsValid());
        DrawSample(ioHandler, gc);
        const fs::path golden = DataFile(inName);
        if (UpdatingGolden()) {
            fs::create_directories(golden.parent_path());
            ASSERT_TRUE(gc.SaveAsPNG(golden));
        }
        const fs::path actualPath = fDir / inName;
        ASSERT_TRUE(gc.SaveAsPNG(actualPath));
        Image expected(ReadPNG(golden));
        ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
        Image actual(ReadPNG(actualPath));
        ASSERT_TRUE(actual.Valid());
        const long differing = CountDiffering(expected, actual);
        const long allowed = long(kMaxDifferingShare * kWidth * kHeight);
        if (differing > allowed) {
            const fs::path kept = fs::path(testing::TempDir()) / ("failed-" + inName);
            fs::copy_file(actualPath, kept, fs::copy_options::overwrite_existing);
            ADD_FAILURE() << differing << " pixels differ (at most " << allowed << " may): see " << kept;
        }
    }

    // Prints the sample form to a one-page PDF through the printing handler.
    fs::path PrintSample(const std::string& inName)
    {
        ovak::VPrintSettings settings;
        const fs::path pdf = fDir / inName;
        settings.SetOutputPath(pdf);
        settings.SetJobName(VString("Sample form"));
        ovak::VPrintJob job(settings);
        EXPECT_TRUE(job.BeginDocument()) << job.GetLastError();
        EXPECT_TRUE(job.BeginPage());
        ovak::VGraphicContext* gc = job.GetGraphicContext();
        EXPECT_NE(gc, nullptr);
        if (gc != nullptr)
            DrawSample(fPrinter, *gc);
        EXPECT_TRUE(job.EndDocument()) << job.GetLastError();
        return pdf;
    }

    static bool HavePoppler() { return fs::exists("/usr/bin/pdftoppm") && fs::exists("/usr/bin/pdftotext"); }

    GCVI_Handler_Screen fScreen;
    GCVI_Handler_Printer fPrinter;
    fs::path fDir;
};

}  // namespace

TEST_F(SampleForm, LightScreenMatchesGolden) { CompareWithGolden(fScreen, "sample-light.png"); }

TEST_F(SampleForm, DarkScreenMatchesGolden)
{
    SetDark(true);
    CompareWithGolden(fScreen, "sample-dark.png");
}

TEST_F(SampleForm, PrintedLookMatchesGolden) { CompareWithGolden(fPrinter, "sample-print.png"); }

// Drawn twice, the form gives the same bytes; light and dark differ.
TEST_F(SampleForm, DrawingIsStable)
{
    ovak::VImageGraphicContext first(kWidth, kHeight), second(kWidth, kHeight), dark(kWidth, kHeight);
    DrawSample(fScreen, first);
    DrawSample(fScreen, second);
    SetDark(true);
    DrawSample(fScreen, dark);
    cairo_surface_flush(first.GetSurface());
    cairo_surface_flush(second.GetSurface());
    cairo_surface_flush(dark.GetSurface());
    const size_t bytes = size_t(cairo_image_surface_get_stride(first.GetSurface())) * kHeight;
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(first.GetSurface()),
                          cairo_image_surface_get_data(second.GetSurface()), bytes),
              0);
    EXPECT_NE(std::memcmp(cairo_image_surface_get_data(first.GetSurface()),
                          cairo_image_surface_get_data(dark.GetSurface()), bytes),
              0);
}

// The printed form read back from the PDF: the printing handler's flat
// look with its greys and print colours, the titles as text, and no focus
// ring; the screen's dark appearance changes nothing on paper.
TEST_F(SampleForm, PrintedPdfShowsThePrintingLook)
{
    // scripts/install-deps.sh installs poppler-utils: a missing tool is a
    // broken set-up, not a reason to skip.
    ASSERT_TRUE(HavePoppler()) << "poppler-utils missing (scripts/install-deps.sh installs it)";
    const fs::path light = PrintSample("light.pdf");
    SetDark(true);
    const fs::path dark = PrintSample("dark.pdf");

    const fs::path lightPng = fDir / "light", darkPng = fDir / "dark";
    ASSERT_EQ(RunProgram({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", light.string(), lightPng.string()}), 0);
    ASSERT_EQ(RunProgram({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", dark.string(), darkPng.string()}), 0);
    Image a(ReadPNG(lightPng.string() + ".png")), b(ReadPNG(darkPng.string() + ".png"));
    ASSERT_TRUE(a.Valid());
    ASSERT_TRUE(b.Valid());
    EXPECT_EQ(CountDiffering(a, b), 0);

    // Count the colours of the page: the progress bar's two blues, the
    // relief greys, and nothing of the screen's focus colour or accent.
    long darkBlue = 0, lightBlue = 0, grey163 = 0, grey191 = 0, focus = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.At(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            darkBlue += r == 0 && g == 27 && bl == 176;
            lightBlue += r == 192 && g == 202 && bl == 255;
            grey163 += r == 163 && g == 163 && bl == 163;
            grey191 += r == 191 && g == 191 && bl == 191;
            focus += bl > 200 && r < 60 && g > 80 && g < 180;
        }
    }
    EXPECT_GT(darkBlue, 100);
    EXPECT_GT(lightBlue, 100);
    EXPECT_GT(grey163, 50);
    EXPECT_GT(grey191, 50);
    EXPECT_EQ(focus, 0);

    std::string text;
    ASSERT_EQ(RunProgram({"/usr/bin/pdftotext", light.string(), "-"}, &text), 0);
    for (const char* title : {"Push", "Check", "Radio", "Choice", "Group"})
        EXPECT_NE(text.find(title), std::string::npos) << title << " in " << text;
}
