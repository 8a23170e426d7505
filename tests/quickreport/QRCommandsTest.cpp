// The report commands through methods run headless on the fixture's tables:
// one table of cases per group of commands, each case a few lines of method
// text, the error it raises (0 for none) and what the getters answer after
// it. A wrong area raises 9850 and a wrong parameter p 9850 + p, and those
// leave the report as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "quickreport/QRCommands.h"
#include "quickreport/detail/VQRController.h"
#include "quickreport/VQRReportEntry.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/forms/printing/PdfTools.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/InterceptingPresenter.h"
#include "values/VLocalizedStrings.h"

namespace {

// The handlers go into the command table before the language is built.
const bool sQRCommandsInstalled = [] {
    quickreport_InstallCommands();
    return true;
}();

struct CommandCase {
    const char* code;
    int error;
    // A variable the code sets and its expected text ("" to skip).
    const char* variable;
    const char* value;
};

class QRCommandsTest : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_EQ(fHarness->Run("vArea:=Report new offscreen"), 0);
        fArea = int32_t(fHarness->Real("vArea"));
        ASSERT_NE(Controller(), nullptr);
    }
    VQRController* Controller() { return VQRControllerFactory::Get(&fHarness->Context())->GetControllerById(fArea); }
    VQRDocument& Doc() { return *Controller()->GetDocument(); }
    // A text variable's text, a number's integer digits.
    std::string Shown(const char* inName, const std::string& inExpected)
    {
        const std::string text = fHarness->Text(inName);
        if (!text.empty() || inExpected.empty())
            return text;
        return std::to_string(int64_t(fHarness->Real(inName)));
    }
    void RunCases(const std::vector<CommandCase>& inCases)
    {
        for (const CommandCase& c : inCases) {
            EXPECT_EQ(fHarness->Run(c.code), c.error) << c.code;
            if (c.variable[0] != 0) {
                EXPECT_EQ(Shown(c.variable, c.value), c.value) << c.code;
            }
        }
    }

    int32_t fArea = 0;
};

TEST_F(QRCommandsTest, AreasKindsAndOutputs)
{
    RunCases({
        {"vK:=Report get report kind(vArea)", 0, "vK", "1"},
        {"Report set report kind(vArea;3)", 9852, "", ""},
        {"Report set report kind(vArea;2)\nvK:=Report get report kind(vArea)", 0, "vK", "2"},
        {"Report set report kind(vArea;1)\nvK:=Report get report kind(vArea)", 0, "vK", "1"},
        {"vK:=Report get report kind(12)", 9850, "", ""},
        {"Report set output(vArea;4;\"x\")", 9852, "", ""},
        {"Report set output(vArea;2;\"out.txt\")\nReport get output(vArea;vT;vN)\nvTN:=Value to text(vT)+\" \"+vN", 0,
         "vTN", "2 out.txt"},
        {"Report set output(vArea;5;\"page.html\")\nReport get output(vArea;vT;vN)\nvTN:=Value to text(vT)+\" \"+vN", 0,
         "vTN", "5 page.html"},
        {"Report set html template(vArea;\"<p>\")\nvH:=Report get html template(vArea)", 0, "vH", "<p>"},
        {"Report set output(vArea;1;\"*\")\nReport get output(vArea;vT;vN)\nvTN:=Value to text(vT)+\" \"+vN", 0, "vTN",
         "1 *"},
        {"vH:=Report get html template(vArea)", 0, "vH", ""},
        {"Report set output(vArea;3;\"\")", 9852, "", ""},   // the spreadsheet plug-in is not there
    });
    // The refused output kept the printer settings.
    EXPECT_EQ(Doc().GetOutputSettings()->GetMenuCommand(), 2500);
    ASSERT_EQ(fHarness->Run("Report delete offscreen(vArea)"), 0);
    EXPECT_EQ(fHarness->Run("Report delete offscreen(vArea)"), 9850);
}

TEST_F(QRCommandsTest, AnAreaOnAVariable)
{
    RunCases({
        {"Report new area(->vOnForm)\nReport insert column(vOnForm;1;\"[Clients]Name\")\n"
         "vN:=Report count columns(vOnForm)",
         0, "vN", "1"},
    });
    const int32_t id = int32_t(fHarness->Real("vOnForm"));
    VQRController* controller = VQRControllerFactory::Get(&fHarness->Context())->GetControllerById(id);
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(id, fArea);
}

TEST_F(QRCommandsTest, ColumnsRowsAndBreaks)
{
    RunCases({
        {"Report set report table(vArea;40)", 9852, "", ""},
        {"Report set report table(vArea;1)\nvT:=Report get report table(vArea)", 0, "vT", "1"},
        {"Report insert column(vArea;1;\"[Clients]Name\")\nReport insert column(vArea;2;\"[Clients]Amount\")\n"
         "vN:=Report count columns(vArea)",
         0, "vN", "2"},
        {"Report insert column(vArea;1;\"\")", 9853, "", ""},
        {"vF:=Report find column(vArea;\"[Clients]Amount\")", 0, "vF", "2"},
        {"vF:=Report find column(vArea;\"[Clients]Code\")", 0, "vF", "-1"},
        {"Report delete column(vArea;3)", 9852, "", ""},
        {"Report move column(vArea;1;3)", 9852, "", ""},
        {"Report move column(vArea;2;1)\nvF:=Report find column(vArea;\"[Clients]Amount\")", 0, "vF", "1"},
        {"Report set break data(vArea;1;-3;1)\nReport get break data(vArea;1;-3;vC;vS)", 0, "vC", "1"},
        {"Report set break data(vArea;2;1;\"All: #\")", 0, "", ""},
        {"Report get break data(vArea;2;1;vC;vS)", 0, "vS", "All: #"},
        {"Report set break data(vArea;3;1;1)", 9852, "", ""},
        {"Report set break data(vArea;1;2;1)", 9853, "", ""},
        {"Report hide row(vArea;0;1)", 9852, "", ""},
        {"Report hide row(vArea;1;1)", 9852, "", ""},   // no sort entry: no subtotal row
        {"Report hide row(vArea;-2;1)\nvH:=Report is row hidden(vArea;-2)", 0, "vH", "1"},
        {"Report set break extra space(vArea;1;5)", 9852, "", ""},
    });
    EXPECT_EQ(Doc().CountColumns(), 2);
    EXPECT_EQ(Doc().GetBreakComputation(0, 0), 1);
    EXPECT_TRUE(Doc().GetRowHidden(-2));
    // A cross table never loses a column.
    RunCases({{"Report set report kind(vArea;2)\nReport delete column(vArea;3)", 9852, "", ""}});
    EXPECT_EQ(Doc().CountColumns(), 3);
}

TEST_F(QRCommandsTest, ColumnInfosAndThePageHeader)
{
    ASSERT_EQ(fHarness->Run("Report insert column(vArea;1;\"[Clients]Name\")"), 0);
    RunCases({
        {"Report set info column(vArea;2;\"T\";\"\";0;0;1;\"\")", 9852, "", ""},
        {"Report set info column(vArea;1;\"Amount\";\"[Clients]Amount*2\";1;-7;0;\"##0.0\")\n"
         "Report get info column(vArea;1;vT;vO;vH;vW;vR;vF;vX)\n"
         "vS:=vT+\"|\"+vF+\"|\"+vX+\"|\"+Value to text(vH)+Value to text(vW)+Value to text(vR)",
         0, "vS", "Amount|##0.0|C1|1-10"},
        {"Report set info column(vArea;1;\"W\";\"\";0;70;1;\"\")\nReport get info column(vArea;1;vT;vO;vH;vW;vR;vF)\n"
         "vS:=vT+Value to text(vW)+vF",
         0, "vS", "W70"},
        {"Report set header and footer(vArea;3;\"a\";\"b\";\"c\";20)", 9852, "", ""},
        {"Declare picture(vPict)\nReport set header and footer(vArea;2;\"a\";\"b\";\"c\";20;vPict;4)", 9858, "", ""},
        {"Report set header and footer(vArea;2;\"l\";\"m\";\"r\";31)\n"
         "Report get header and footer(vArea;2;vHL;vHM;vHR;vHH)\nvS:=vHL+vHM+vHR+Value to text(vHH)",
         0, "vS", "lmr31"},
    });
    ovak::VString text;
    Doc().GetFooterHeaderString(false, 2, text);
    EXPECT_EQ(text.ToStdString(), "r");
    Doc().GetFooterHeaderString(true, 0, text);
    EXPECT_TRUE(text.IsEmpty());
}

// The parameters that take "a text or a pointer" take a pointer to a field
// as the field's text; a wrong parameter's error names the command and the
// parameter.
TEST_F(QRCommandsTest, ColumnsTakeTextsOrPointers)
{
    RunCases({
        {"Report insert column(vArea;1;->[Clients]Name)\nvN:=Report count columns(vArea)", 0, "vN", "1"},
        {"vF:=Report find column(vArea;->[Clients]Name)", 0, "vF", "1"},
        {"Report set info column(vArea;1;\"Amount\";->[Clients]Amount;0;0;0;\"\")\n"
         "Report get info column(vArea;1;vT;vO;vH;vW;vR;vF)",
         0, "vO", "[Clients]Amount"},
        {"vF:=Report find column(vArea;->[Clients]Amount)", 0, "vF", "1"},
    });
    EXPECT_EQ(Doc().CountColumns(), 1);
    ASSERT_EQ(fHarness->Run("Report insert column(vArea;1;\"\")"), 9853);
    ASSERT_FALSE(fHarness->Context().GetLastErrors().empty());
    ovak::VString text;
    fHarness->Context().GetLastErrors().back()->GetErrorDescription(text);
    const std::string message = text.ToStdString();
    EXPECT_NE(message.find("parameter 3"), std::string::npos) << message;
    EXPECT_NE(message.find("Report insert column"), std::string::npos) << message;
}

TEST_F(QRCommandsTest, SortsFromArrays)
{
    ASSERT_EQ(fHarness->Run("Report insert column(vArea;1;\"[Clients]Name\")\n"
                            "Report insert column(vArea;2;\"[Clients]Code\")\n"
                            "Report insert column(vArea;3;\"[Clients]Amount\")"),
              0);
    RunCases({
        {"Declare integer array(aCols;2)\naCols{1}:=3\naCols{2}:=1\nDeclare longint array(aOrd;2)\naOrd{1}:=-1\n"
         "aOrd{2}:=1\nReport set sorts(vArea;aCols;aOrd)",
         0, "", ""},
        {"Report get sorts(vArea;aC;aO)\nvS:=Value to text(aC{1})+Value to text(aO{1})+Value to text(aC{2})+"
         "Value to text(aO{2})",
         0, "vS", "3-111"},
        // Arrays of different sizes change nothing and raise nothing.
        {"Declare longint array(aOrd;1)\nReport set sorts(vArea;aCols;aOrd)", 0, "", ""},
        {"Declare integer array(aMany;31)\nReport set sorts(vArea;aMany)", 9852, "", ""},
        {"Declare real array(aReal;1)\nReport set sorts(vArea;aReal)", 73, "", ""},   // the array error
    });
    EXPECT_EQ(Doc().GetSorts(), std::vector<int16_t>({-3, 1}));
    EXPECT_EQ(Doc().GetBreakCount(), 3);
    // The entries before a wrong column become the sorts.
    ASSERT_EQ(fHarness->Run("Declare integer array(aCols;3)\naCols{1}:=2\naCols{2}:=9\naCols{3}:=1"), 0);
    EXPECT_EQ(fHarness->Run("Report set sorts(vArea;aCols)"), 9852);
    EXPECT_EQ(Doc().GetSorts(), std::vector<int16_t>({2}));
}

TEST_F(QRCommandsTest, TextPropertiesAndBorders)
{
    ASSERT_EQ(fHarness->Run("Report insert column(vArea;1;\"[Clients]Name\")"), 0);
    RunCases({
        {"Report set text properties(vArea;0;-4;2;20)\nvP:=Report get text properties(vArea;0;-4;2)", 0, "vP", "20"},
        {"Report set text properties(vArea;0;-1;2;20)", 9852, "", ""},
        {"Report set text properties(vArea;1;-6;2;20)", 9853, "", ""},
        {"Report set text properties(vArea;1;-1;11;1)", 9854, "", ""},
        {"Report set text properties(vArea;1;-1;3;1)\nvP:=Report get text properties(vArea;1;-1;3)", 0, "vP", "1"},
        {"Report set text properties(vArea;1;-2;6;16711680)\nvP:=Report get text properties(vArea;1;-2;6)", 0, "vP",
         "16711680"},
        {"Report set text properties(vArea;1;-1;7;3)\nvP:=Report get text properties(vArea;1;-1;7)", 0, "vP", "3"},
        {"Report set text properties(vArea;1;-1;7;5)", 9855, "", ""},
        {"vP:=Report get text properties(vArea;1;-1;7)", 0, "vP", "0"},
        {"Report set text properties(vArea;1;-3;10;\"Serif\")\nvP:=Report get text properties(vArea;1;-3;10)", 0, "vP",
         "Serif"},
        {"Report set borders(vArea;1;-1;2;3;16711680)\nReport get borders(vArea;1;-1;2;vL;vC)\n"
         "vLC:=Value to text(vL)+\" \"+Value to text(vC)",
         0, "vLC", "3 16711680"},
        {"Report set borders(vArea;2;-1;2;3)", 9852, "", ""},
        {"Report set borders(vArea;1;0;2;3)", 9853, "", ""},
        {"Report set borders(vArea;1;-1;64;3)", 9854, "", ""},
        {"Report set borders(vArea;1;-1;1;5)", 9855, "", ""},
        {"Report get borders(vArea;1;-1;3;vL;vC)", 9854, "", ""},
    });
    VQRFontInfo font;
    Doc().GetFooterHeaderFont(true, font);
    EXPECT_EQ(font.size, 20);
    Doc().GetFontInfo(0, 1, font);
    EXPECT_EQ(font.textColor, 0x0000FF);   // red, its bytes exchanged
    // The title border's top edge, in the document's byte order.
    VQRBorder border;
    ASSERT_TRUE(Doc().GetBorder(0, -1, border));
    EXPECT_EQ(border.edges[VQRBorder::kTop].lineStyle, 3);
    EXPECT_EQ(border.GetColor(VQRBorder::kTop), 0x0000FF);
}

TEST_F(QRCommandsTest, OptionsSelectionAndBlobs)
{
    RunCases({
        {"Report set document option(vArea;2;3)", 9853, "", ""},
        {"Report set document option(vArea;5;1)", 9852, "", ""},
        {"Report set document option(vArea;3;59)\nvO:=Report get document option(vArea;3)", 0, "vO", "59"},
        {"vO:=Report get document option(vArea;6)", 9852, "", ""},
        {"Report set area option(vArea;8;1)", 9852, "", ""},
        {"Report set area option(vArea;-100;4)\nvD:=Report get last drop(vArea)\nvD2:=Report get last drop(vArea)\n"
         "vDD:=Value to text(vD)+\" \"+Value to text(vD2)",
         0, "vDD", "4 0"},
        {"Report set area option(vArea;1000;1)\nvO:=Report get area option(vArea;1000)", 0, "vO", "1"},
        {"Report insert column(vArea;1;\"[Clients]Name\")\nReport insert column(vArea;2;\"[Clients]Code\")\n"
         "Report set selection(vArea;2;1)\nReport get selection(vArea;vL;vT;vR;vB)\n"
         "vS:=Value to text(vL)+Value to text(vT)+Value to text(vR)+Value to text(vB)",
         0, "vS", "2121"},
        {"Report set selection(vArea;-1;-1;-1;-1)\nReport get selection(vArea;vL;vT;vR;vB)\nvS:=Value to "
         "text(vL)+Value to text(vB)",
         0, "vS", "-1-1"},
        // The delimiters travel with the text file output.
        {"Report set output(vArea;2;\"r.txt\")\nvBlob:=Report report to blob(vArea)\nvOther:=Report new "
         "offscreen\nReport blob to report(vOther;vBlob)\n"
         "vN:=Report count columns(vOther)\nvO:=Report get document option(vOther;3)\nvNO:=Value to text(vN)+\" "
         "\"+Value to text(vO)",
         0, "vNO", "2 59"},
    });
    EXPECT_EQ(Doc().CountColumns(), 2);
    EXPECT_EQ(Doc().GetFieldDelimiter(), 59);
}

}   // namespace

namespace {

TEST_F(QRCommandsTest, TheEditorCommandsActOnTheArea)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    Table(kClients)->AllRecords(0);
    const std::string path = fDir + "/run.txt";
    ASSERT_EQ(fHarness->Run("Report set report table(vArea;1)\nReport insert column(vArea;1;\"[Clients]Name\")\n"
                            "Report set output(vArea;2;\"" +
                            path + "\")"),
              0);
    // Page setup belongs to paper outputs: nothing happens. The preview
    // prints on paper whatever the output, without the print dialog: a PDF
    // named after the table, and no text file.
    ovak::V8ZPrintManager_OVAK& printer = ovak::V8ZPrintManager_OVAK::Get();
    printer.SetPrintSettings(ovak::VPrintSettings());
    printer.SetDefaultFolder(fDir);
    ovak::VScriptedAnswers::Get().Reset();
    const std::string pdf = fDir + "/Clients.pdf";
    EXPECT_EQ(fHarness->Run("Report do command(vArea;2006)"), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(fHarness->Run("Report do command(vArea;2007)"), 0);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove(pdf);
    // The editor's own commands and unknown ones are refused, a wrong area too.
    for (int command : {2001, 2004, 2005, 0})
        EXPECT_EQ(fHarness->Run("Report do command(vArea;" + std::to_string(command) + ")"), 9852) << command;
    EXPECT_EQ(fHarness->Run("Report do command(12;2008)"), 9850);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Run.
    EXPECT_EQ(fHarness->Run("Report do command(vArea;2008)"), 0);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "\xEF\xBB\xBFName\rAnn\rBob\r");   // the UTF-8 mark of a Unicode base

    // The printer with "*" prints without the dialog; without it, the
    // dialog left unanswered cancels the run.
    ASSERT_EQ(fHarness->Run("Report set output(vArea;1)\nReport run(vArea)"), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ASSERT_EQ(fHarness->Run("Report set output(vArea;1;\"*\")\nReport run(vArea)"), 0);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(printer.IsPrinterFree());
    printer.SetDefaultFolder(std::filesystem::path());
}

// Run report: a stored report prints on the table without the editor,
// whatever its name's extension, without the print dialog when the star
// is given; a damaged one prints nothing. A name that names no file, or
// the star alone, opens the editor, whose missing component the user is
// told of; no document and no star asks for a file.
TEST_F(QRCommandsTest, RunReportPrintsAStoredReportOrOpensTheEditor)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    Table(kClients)->AllRecords(0);
    ASSERT_EQ(fHarness->Run("Report set report table(vArea;1)\nReport insert column(vArea;1;\"[Clients]Name\")\n"
                            "Report set output(vArea;1)"),
              0);
    ovak::VPtrStream stream;
    ASSERT_TRUE(Controller()->SaveToStream(&stream));
    const std::string stored = fDir + "/names.8ZQR";
    {
        std::ofstream file(stored, std::ios::binary);
        file.write(static_cast<const char*>(stream.GetDataPtr()), std::streamsize(stream.GetDataSize()));
    }
    ovak::V8ZPrintManager_OVAK& printer = ovak::V8ZPrintManager_OVAK::Get();
    printer.SetPrintSettings(ovak::VPrintSettings());
    printer.SetDefaultFolder(fDir);
    ovak::VScriptedAnswers::Get().Reset();
    struct RestorePrinter {
        ~RestorePrinter() { ovak::V8ZPrintManager_OVAK::Get().SetDefaultFolder(std::filesystem::path()); }
    } restorePrinter;
    const std::string pdf = fDir + "/Clients.pdf";
    VQRControllerFactory* factory = VQRControllerFactory::Get(&fHarness->Context());
    const int32_t controllers = factory->CountControllers();
    for (const std::string& name : {stored, fDir + "/names"}) {
        ASSERT_EQ(fHarness->Run("Run report([Clients];\"" + name + "\";*)\nvOK:=OK"), 0) << name;
        EXPECT_EQ(fHarness->Real("vOK"), 1) << name;
        const std::string text = pdftest::Text(pdf);
        EXPECT_NE(text.find("Ann"), std::string::npos) << name << text;
        EXPECT_NE(text.find("Bob"), std::string::npos) << name << text;
        EXPECT_EQ(factory->CountControllers(), controllers);   // the printing report is gone
        std::filesystem::remove(pdf);
    }
    // Without the star the print dialog shows: unanswered, it cancels.
    ASSERT_EQ(fHarness->Run("Run report([Clients];\"" + stored + "\")\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    {
        std::ofstream file(fDir + "/bad.8ZQR", std::ios::binary);
        file << "not a report";
    }
    ASSERT_EQ(fHarness->Run("Run report([Clients];\"" + fDir + "/bad.8ZQR\";*)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // The editor is a window: headless, it is intercepted.
    const size_t intercepted = fHarness->fDialogs.size();
    ASSERT_EQ(fHarness->Run("Run report([Clients];*)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    ASSERT_EQ(fHarness->fDialogs.size(), intercepted + 1);

    // With a user: this database has no report component.
    interp_test::SetHeadlessLanguage(false);
    struct RestoreHeadless {
        ~RestoreHeadless() { interp_test::SetHeadlessLanguage(true); }
    } restoreHeadless;
    ApplicationStrings strings;
    InterceptingPresenter presenter;
    ovak::VString alert;
    gs(alert, 14920, 5);
    ASSERT_FALSE(alert.IsEmpty());
    for (const std::string& call :
         {std::string("Run report([Clients];*)"), "Run report([Clients];\"" + fDir + "/none\")"}) {
        const size_t before = presenter.Texts().size();
        ASSERT_EQ(fHarness->Run(call + "\nvOK:=OK"), 0) << call;
        EXPECT_EQ(fHarness->Real("vOK"), 1) << call;
        ASSERT_EQ(presenter.Texts().size(), before + 1) << call;
        EXPECT_EQ(presenter.Texts().back(), alert.ToStdString()) << call;
    }
    std::vector<uint8_t> last;
    ovak::VString lastPath;
    EXPECT_FALSE(GetLastReportOfTable(&fHarness->Context(), 1, last, lastPath));
    // Nothing named and no star: the open-file dialog, unanswered, cancels.
    ASSERT_EQ(fHarness->Run("Run report([Clients])\nvOK:=OK\nvDoc:=Document"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Text("vDoc"), "");
}

// A report whose output is a text file writes the file, and says so: OK
// is 1, run on its area or stored and run by the report command.
TEST_F(QRCommandsTest, ATextReportWritesItsFileAndSetsOK)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    Table(kClients)->AllRecords(0);
    const std::string text = fDir + "/clients.txt";
    ASSERT_EQ(fHarness->Run("Report set report table(vArea;1)\nReport insert column(vArea;1;\"[Clients]Name\")\n"
                            "Report set output(vArea;2;\"" +
                            text + "\")"),
              0);
    ovak::VPtrStream stream;
    ASSERT_TRUE(Controller()->SaveToStream(&stream));
    const std::string stored = fDir + "/names.8ZQR";
    {
        std::ofstream file(stored, std::ios::binary);
        file.write(static_cast<const char*>(stream.GetDataPtr()), std::streamsize(stream.GetDataSize()));
    }
    // A report run on its area sets OK too: 1 when its file was written,
    // 0 when it was not (no file name, the save dialog cancelled).
    ASSERT_EQ(fHarness->Run("OK:=0\nReport run(vArea)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_TRUE(std::filesystem::exists(text));
    std::filesystem::remove(text);
    ovak::VScriptedAnswers::Get().Reset();
    ASSERT_EQ(fHarness->Run("Report set output(vArea;2;\"\")\nOK:=1\nReport run(vArea)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    // The stored document keeps no file name: the save dialog gives one.
    ovak::VScriptedAnswers::Get().Reset();
    ovak::VScriptedAnswers::Get().Push(
        ovak::VScriptedAnswer::Path(ovak::EQuestionKind::kFileSave, ovak::VString(text.c_str())));
    ASSERT_EQ(fHarness->Run("OK:=0\nRun report([Clients];\"" + stored + "\")\nvOK:=OK"), 0);
    ovak::VScriptedAnswers::Get().Reset();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    std::ifstream written(text, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("Ann"), std::string::npos) << content;
    EXPECT_NE(content.find("Bob"), std::string::npos) << content;
}

}   // namespace
