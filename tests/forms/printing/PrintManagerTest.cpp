// The print manager shared by language processes: the printer owned by one
// process at a time (a second one waits, told who prints, and prints once
// the first closes the printer; an owner that ended frees it), printing
// jobs gathering several printings in one document, document naming,
// preview, the printable area within the margins and the progress stop,
// checked on the PDF files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingFormContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/ipc/VTask.h"
#include "tests/forms/printing/PdfTools.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> gEvents;   // written by cooperative processes only, one at a time
std::string gWaitMessage;

void PrintPage(const char* inText)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    ASSERT_TRUE(manager.OpenDocPage());
    VRefPtr<VGraphicContext> gc = manager.RetainGraphicContext();
    ASSERT_TRUE(gc);
    gc->DrawText(VString(inText), VPoint{72, 100});
    manager.CloseDocPage();
}

// Takes the printer, prints a page, then keeps it until another process
// waits for it.
void FirstPrinter(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    ASSERT_TRUE(manager.OpenPrinter());
    gEvents.push_back("first opened");
    manager.SetDocumentName(VString("First"));
    PrintPage("printed by the first");
    for (int i = 0; i < 100000 && manager.GetWaitMessage().IsEmpty(); ++i)
        VTaskMgr::YieldNow();
    gWaitMessage = manager.GetWaitMessage().ToStdString();
    gEvents.push_back("first closes");
    manager.ClosePrinter();
}

void SecondPrinter(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    // Asks only once the first holds the printer (the scheduler may start
    // either process first).
    for (int i = 0; i < 100000 && gEvents.empty(); ++i)
        VTaskMgr::YieldNow();
    gEvents.push_back("second asks");
    ASSERT_TRUE(manager.OpenPrinter());
    gEvents.push_back("second opened");
    manager.SetDocumentName(VString("Second"));
    PrintPage("printed by the second");
    manager.ClosePrinter();
}

// Takes the printer and a page, and ends without closing anything.
void EndsWhilePrinting(V8ZTaskConcrete*, IRefCountable*)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    ASSERT_TRUE(manager.OpenPrinter());
    manager.SetDocumentName(VString("Lost"));
    ASSERT_TRUE(manager.OpenDocPage());
    gEvents.push_back("lost ends");
}

void WaitsInVain(V8ZTaskConcrete*, IRefCountable*)
{
    gEvents.push_back(V8ZPrintManager_OVAK::Get().OpenPrinter() ? "took it" : "gave up");
}

// Runs scheduler passes until no process is left or the time is up.
bool RunUntilIdle(int inMs = 60000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

class PrintManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        (void)VTaskMgr::Init();
        if (V8ZTaskManager::Get() == nullptr) {
            new V8ZTaskManager;
            initprocesses();
        }
    }
    void SetUp() override
    {
        fDir = fs::temp_directory_path() / ("print-manager-" + std::to_string(::getpid()));
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.SetPrintSettings(VPrintSettings());   // A4, no file: "<document name>.pdf"
        manager.SetDefaultFolder(fDir);
        manager.SetDocumentName(VString());
        manager.SetProgressHook(nullptr);
        ReinitPrintMargin();
        gEvents.clear();
        gWaitMessage.clear();
    }
    void TearDown() override
    {
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.EndPrintingJob();
        manager.ClosePrinter();
        manager.SetProgressHook(nullptr);
        manager.SetDefaultFolder(fs::path());
        GetCurrentTaskPrinting().fPreviewRequest = false;
        fs::remove_all(fDir);
    }
    std::string File(const char* inName) const { return (fDir / inName).string(); }

    fs::path fDir;
};

}   // namespace

TEST_F(PrintManager, TheSecondProcessWaitsNamingTheFirstAndPrintsAfterIt)
{
    int32_t first = 0, second = 0;
    ASSERT_TRUE(New8ZTask(&FirstPrinter, 0, VString("Invoices run"), 4, nullptr, nullptr, &first));
    ASSERT_TRUE(New8ZTask(&SecondPrinter, 0, VString("Labels run"), 4, nullptr, nullptr, &second));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"first opened", "second asks", "first closes", "second opened"}));
    EXPECT_NE(gWaitMessage.find("Invoices run"), std::string::npos) << gWaitMessage;
    EXPECT_NE(gWaitMessage.find("Labels run"), std::string::npos) << gWaitMessage;
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
    EXPECT_EQ(pdftest::PageCount(File("First.pdf")), 1);
    EXPECT_EQ(pdftest::PageCount(File("Second.pdf")), 1);
    EXPECT_NE(pdftest::Text(File("First.pdf")).find("printed by the first"), std::string::npos);
    EXPECT_NE(pdftest::Text(File("Second.pdf")).find("printed by the second"), std::string::npos);
    EXPECT_EQ(pdftest::Title(File("Second.pdf")), "Second");
}

TEST_F(PrintManager, AProcessThatEndedWhileOwningThePrinterFreesItForTheNext)
{
    ASSERT_TRUE(New8ZTask(&EndsWhilePrinting, 0, VString("Lost run"), 4, nullptr, nullptr));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_FALSE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
    ASSERT_TRUE(New8ZTask(&SecondPrinter, 0, VString("Labels run"), 4, nullptr, nullptr));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"lost ends", "second asks", "second opened"}));
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
    EXPECT_EQ(pdftest::PageCount(File("Second.pdf")), 1);
    // What the ended process printed is dropped, not left half-written.
    EXPECT_FALSE(fs::exists(File("Lost.pdf")));
}

TEST_F(PrintManager, TheMainTaskWaitsRunningTheProcessThatPrints)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    ASSERT_TRUE(New8ZTask(&FirstPrinter, 0, VString("Invoices run"), 4, nullptr, nullptr));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 60000;
    while (gEvents.empty() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_EQ(gEvents, std::vector<std::string>{"first opened"});
    EXPECT_TRUE(manager.OpenPrinter());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"first opened", "first closes"}));
    EXPECT_NE(gWaitMessage.find("Invoices run"), std::string::npos) << gWaitMessage;
    EXPECT_TRUE(manager.IsCurrentTaskPrinting());
    manager.ClosePrinter();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(pdftest::PageCount(File("First.pdf")), 1);
}

TEST_F(PrintManager, AWaitingProcessAskedToStopGivesUp)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    ASSERT_TRUE(manager.OpenPrinter());   // the main task prints
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&WaitsInVain, 0, VString("Waiter"), 4, nullptr, nullptr, &number));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 60000;
    while (manager.GetWaitMessage().IsEmpty() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_FALSE(manager.GetWaitMessage().IsEmpty());
    VRefPtr<V8ZTaskConcrete> waiter = AdoptRef(Get8ZTask(number));
    ASSERT_TRUE(waiter);
    waiter->Abort();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gEvents, std::vector<std::string>{"gave up"});
    EXPECT_TRUE(manager.IsCurrentTaskPrinting());
    EXPECT_TRUE(manager.GetWaitMessage().IsEmpty());
    manager.ClosePrinter();
    EXPECT_TRUE(manager.IsPrinterFree());
}

TEST_F(PrintManager, OwnershipAndPrintingJobs)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    // Opening twice keeps the printer once; one close frees it.
    EXPECT_TRUE(manager.OpenPrinter());
    EXPECT_FALSE(manager.OpenPrinter());
    EXPECT_TRUE(manager.IsCurrentTaskPrinting());
    manager.ClosePrinter();
    EXPECT_TRUE(manager.IsPrinterFree());
    // Without a job the line and page read 0 and setting the line does nothing.
    manager.SetCurrentLine(40);
    EXPECT_EQ(manager.GetCurrentLine(), 0);
    EXPECT_EQ(manager.GetCurrentPage(), 0);

    // A printing job: two printings, each opening and closing the printer
    // and its document, make one document, written when the job ends.
    ASSERT_TRUE(manager.StartPrintingJob());
    EXPECT_TRUE(manager.StartPrintingJob());   // already open
    VRefPtr<VPrintSettings> other(new VPrintSettings(), false);
    EXPECT_FALSE(manager.UsePrintSettings(other.Get()));
    for (const char* text : {"first printing", "second printing"}) {
        StOpenPrinter printer;
        EXPECT_FALSE(printer.OwnsOpening());
        manager.SetDocumentName(VString("ignored"));
        PrintPage(text);
        manager.ClosePrinterDoc();
        manager.ClosePrinter();
        EXPECT_TRUE(manager.IsCurrentTaskPrinting());
    }
    manager.EndPrintingJob();
    EXPECT_TRUE(manager.IsPrinterFree());
    EXPECT_FALSE(manager.IsPrintingJobOpen());
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fDir))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("Printing job ", 0), 0u) << files[0];
    EXPECT_EQ(pdftest::PageCount(files[0].string()), 2);
    const std::string text = pdftest::Text(files[0].string());
    EXPECT_NE(text.find("first printing"), std::string::npos);
    EXPECT_NE(text.find("second printing"), std::string::npos);

    // Outside a job the settings can be replaced.
    other->SetCopies(4);
    EXPECT_TRUE(manager.UsePrintSettings(other.Get()));
    EXPECT_EQ(manager.GetPrintSettings().GetCopies(), 4);
    manager.SetPrintSettings(VPrintSettings());

    // No job starts while a printed form's events run.
    GetCurrentTaskPrinting().fPrinting = true;
    EXPECT_FALSE(manager.StartPrintingJob());
    GetCurrentTaskPrinting().fPrinting = false;
}

TEST_F(PrintManager, WithoutPrinterNoDocumentOrPageOpens)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    VPrintSettings none;
    none.SetVPrinter(nullptr);
    manager.SetPrintSettings(none);
    ASSERT_TRUE(manager.OpenPrinter());
    VErrorContext::Current().Clear();
    EXPECT_FALSE(manager.OpenPrinterDoc());
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_PRINT_NO_PAPER);
    EXPECT_FALSE(manager.OpenDocPage());
    EXPECT_EQ(manager.GetLastError(), VE_PRINT_NO_PAPER);
    EXPECT_FALSE(manager.IsPageOpened());
    VErrorContext::Current().Clear();
    manager.ClosePrinter();
    EXPECT_TRUE(manager.IsPrinterFree());
    EXPECT_TRUE(fs::is_empty(fDir));
}

TEST_F(PrintManager, PreviewNamingMarginsAndTheProgressStop)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    // With the preview asked for and no document name, the job is "Preview".
    GetCurrentTaskPrinting().fPreviewRequest = true;
    {
        StOpenPrinter printer;
        ASSERT_TRUE(printer.OwnsOpening());
        PrintPage("previewed");
        EXPECT_TRUE(manager.GetJobSettings().GetPrintPreview());
    }
    GetCurrentTaskPrinting().fPreviewRequest = false;
    EXPECT_TRUE(manager.IsPrinterFree());
    EXPECT_EQ(pdftest::Title(File("Preview.pdf")), "Preview");

    // Margins unset give the page; a left margin of 20 counts from the paper.
    const VRect page = manager.GetPageBounds(), paper = manager.GetPaperBounds();
    VRect area = manager.GetPrintAreaMargin();
    EXPECT_NEAR(area.width, page.width, 1);
    EXPECT_NEAR(area.height, page.height, 1);
    GetCurrentTaskPrinting().fMargins[0] = 20;
    area = manager.GetPrintAreaMargin();
    EXPECT_NEAR(area.width, page.GetRight() - (paper.GetLeft() + 20), 1);
    ReinitPrintMargin();

    // The progress window shows the pages; the user's stop drops the
    // document: no file, and the window closes with the printer.
    ASSERT_TRUE(manager.OpenPrinter());
    manager.SetDocumentName(VString("Stopped"));
    EXPECT_TRUE(manager.OpenDocPage());
    VProgressIndicator* progress = manager.GetProgressIndicator();
    ASSERT_NE(progress, nullptr);
    VProgressSessionInfo info;
    ASSERT_TRUE(progress->GetSessionInfo(info));
    ASSERT_GT(info.fCurrentLevel, 0);
    const std::string message = info.fLevels[info.fCurrentLevel - 1].fMessage.ToStdString();
    EXPECT_NE(message.find(" 1"), std::string::npos) << message;
    EXPECT_FALSE(manager.IsCancelled());
    (void)progress->ExchangeStopRequest(1);
    manager.DoBackGround();
    EXPECT_TRUE(manager.IsCancelled());
    EXPECT_TRUE(manager.IsAborted());
    manager.ClosePrinter();
    EXPECT_EQ(manager.GetProgressIndicator(), nullptr);
    manager.SetCancelled(false);
    EXPECT_FALSE(fs::exists(File("Stopped.pdf")));
}
