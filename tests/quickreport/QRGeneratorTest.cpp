// The list report generator over the fixture's Clients (Name, Code,
// Amount), driving an output that records every call as a line of text:
// the order of break rows around the records, the grand total, hidden
// detail rows that still accumulate, repeated values in sorted columns, the
// sort of the selection and the selection put back after the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/VDBTableContext.h"
#include "platform/core/VValue.h"
#include "quickreport/QRCommands.h"
#include "quickreport/VQRController.h"
#include "quickreport/VQRCrossTable.h"
#include "quickreport/VQRDocument.h"
#include "quickreport/VQROutputGenerator.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

namespace {

// The handlers go into the command table before the language is built.
const bool sQRRunInstalled = [] {
    quickreport_InstallCommands();
    return true;
}();

// Logs "header Name|Amount", "row 1: a|10|1" (a hidden repeat as "~"),
// "row 3: ||3" and the page and document calls.
class RecordingOutput : public VQROutput {
public:
    explicit RecordingOutput(std::vector<std::string>& ioLog) : fLog(ioLog) {}
    bool StartDocument() override
    {
        fLog.push_back("start");
        return fStart;
    }
    void EndDocument() override { fLog.push_back("end"); }
    bool StartPage() override
    {
        fLog.push_back("page");
        return VQROutput::StartPage();
    }
    void EndPage() override
    {
        fLog.push_back("end page");
        VQROutput::EndPage();
    }
    void StartHeader() override { _Start("header "); }
    void AddHeaderCol(const ovak::VValueSingle* inValue, VQRDocument_Column*, int16_t, uint8_t, uint8_t) override
    {
        _Cell(inValue != nullptr ? Text(*inValue) : std::string());
    }
    void EndHeader() override { fLog.push_back(fLine); }
    void StartRow(int16_t inKind) override { _Start("row " + std::to_string(inKind) + ": "); }
    void AddRowCol(VQRValueList& inValues, VQRDocument_Column*, int16_t, uint8_t inHide) override
    {
        std::string cell;
        for (const auto& v : inValues)
            cell += v != nullptr ? Text(*v) : std::string();
        _Cell(inHide ? "~" : cell);
    }
    void EndRow() override { fLog.push_back(fLine); }
    bool NeedsProgressBarDuringGeneration() override { return false; }

    static std::string Text(const ovak::VValueSingle& inValue)
    {
        ovak::VString s;
        inValue.GetString(s);
        return s.ToStdString();
    }

    bool fStart = true;

private:
    void _Start(const std::string& inLine)
    {
        fLine = inLine;
        fCells = 0;
    }
    void _Cell(const std::string& inText)
    {
        if (fCells++ > 0)
            fLine += "|";
        fLine += inText;
    }

    std::vector<std::string>& fLog;
    std::string fLine;
    int fCells = 0;
};

class QRGeneratorTest : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // Out of order, so that the run's sort shows.
        AddClient("b", 4, 5);
        AddClient("a", 3, 20);
        AddClient("a", 1, 10);
        AddClient("a", 2, 10);
        Table(kClients)->AllRecords(0);
        fDoc.SetOutputSettings(new VQROutput_Printer::Settings());
        ASSERT_TRUE(fDoc.SetCurrentTable(kClients));
        for (const char* source : {"[Clients]Name", "[Clients]Amount", "[Clients]Code"})
            ASSERT_TRUE(fDoc.InsertColumn(fDoc.CountColumns(), ovak::VString(source)));
    }
    // The sums of Code on every break row.
    void SumCodes()
    {
        for (int32_t b = 0; b < fDoc.GetBreakCount(); ++b)
            fDoc.SetBreakComputation(2, b, kQRSum);
    }
    std::vector<std::string> Run(bool inStart = true)
    {
        std::vector<std::string> log;
        auto* output = new RecordingOutput(log);
        output->fStart = inStart;
        if (fDoc.GetReportKind() == kQRCrossTable) {
            VQROutputGenerator_CrossTable generator(fDoc);
            (void)generator.RunInto(output, &fHarness->Context());
        } else {
            VQROutputGenerator_ListReport generator(fDoc);
            (void)generator.RunInto(output, &fHarness->Context());
        }
        return log;
    }

    VQRDocument fDoc;
};

using Log = std::vector<std::string>;

TEST_F(QRGeneratorTest, BreaksPrintInnermostFirstAndEndWithTheGrandTotal)
{
    fDoc.SetSorts({1, 2});   // Name, then Amount
    SumCodes();
    EXPECT_EQ(Run(), (Log{"start", "page", "header Name|Amount|Code", "row 1: a|10|1", "row 1: a|10|2",
                          // Amount changes: its level only.
                          "row 2: ||3", "row 1: a|20|3",
                          // Name changes: Amount's level, then Name's.
                          "row 2: ||3", "row 3: ||6", "row 1: b|5|4",
                          // After the last record every level, the grand total last.
                          "row 2: ||4", "row 3: ||4", "row 4: ||10", "end page", "end"}));
    EXPECT_FALSE(fDoc.IsInRun());
}

TEST_F(QRGeneratorTest, HiddenRowsAndRepeatedValues)
{
    fDoc.SetSorts({1});   // Name only
    SumCodes();
    fDoc.SetColRepeat(0, false);
    fDoc.SetColRepeat(1, false);
    fDoc.SetRowHidden(-1, true);
    EXPECT_EQ(Run(), (Log{"start", "page",
                          // Name is sorted: hidden after the first row of its
                          // group; Amount is not: always shown. The sort keeps
                          // the selection's order inside a group.
                          "row 1: a|20|3", "row 1: ~|10|1", "row 1: ~|10|2", "row 2: ||6", "row 1: b|5|4", "row 2: ||4",
                          "row 3: ||10", "end page", "end"}));

    // Without detail rows the subtotals still count every record.
    fDoc.SetRowHidden(-2, true);
    EXPECT_EQ(Run(), (Log{"start", "page", "row 2: ||6", "row 2: ||4", "row 3: ||10", "end page", "end"}));
}

TEST_F(QRGeneratorTest, BreakTitlesShowTheGroupValue)
{
    fDoc.SetSorts({1});
    fDoc.SetBreakTitle(0, 0, ovak::VString("Total #"));
    EXPECT_EQ(Run(), (Log{"start", "page", "header Name|Amount|Code", "row 1: a|20|3", "row 1: a|10|1", "row 1: a|10|2",
                          "row 2: Total a||", "row 1: b|5|4", "row 2: Total b||", "end page", "end"}));
}

TEST_F(QRGeneratorTest, TheSelectionComesBackAndARefusedDocumentWritesNothing)
{
    VDBTableContext* clients = Table(kClients);
    ovak::CDB8ZSelection* before = clients->GetDB8ZSelection();
    fDoc.SetSorts({-3});   // Code descending
    const Log log = Run();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3], "row 1: b|5|4");
    EXPECT_EQ(clients->GetDB8ZSelection(), before);
    EXPECT_EQ(clients->CountSelectedRecords(), 4);

    // A refused start: no page, no rows, no end.
    EXPECT_EQ(Run(false), (Log{"start"}));
    EXPECT_FALSE(fDoc.IsInRun());

    // An empty selection makes no call at all.
    clients->ReduceCurrentSelection(0);
    EXPECT_TRUE(Run().empty());
    // A document already running is refused.
    clients->AllRecords(0);
    fDoc.SetInRun(true);
    EXPECT_TRUE(Run().empty());
    fDoc.SetInRun(false);
}

// "Report run" over an offscreen area whose document is set up directly.
class QRFileOutputTest : public QRGeneratorTest {
protected:
    void SetUp() override
    {
        QRGeneratorTest::SetUp();
        ASSERT_EQ(fHarness->Run("vArea:=Report new offscreen"), 0);
        fController =
            VQRControllerFactory::Get(&fHarness->Context())->GetControllerById(int32_t(fHarness->Real("vArea")));
        ASSERT_NE(fController, nullptr);
        VQRDocument& doc = *fController->GetDocument();
        for (const char* source : {"[Clients]Name", "[Clients]Amount", "[Clients]Code"})
            ASSERT_TRUE(doc.InsertColumn(doc.CountColumns(), ovak::VString(source)));
        doc.SetSorts({1});
        for (int32_t b = 0; b < doc.GetBreakCount(); ++b)
            doc.SetBreakComputation(2, b, kQRSum);
        doc.SetColRepeat(0, false);
    }
    std::string Path(const char* inName) const { return fDir + "/" + inName; }
    static std::string Slurp(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The command's standard output and its status.
    static std::string Shell(const std::string& inCommand, int* outStatus)
    {
        std::string text;
        FILE* pipe = popen(inCommand.c_str(), "r");
        if (pipe == nullptr) {
            *outStatus = -1;
            return text;
        }
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        *outStatus = pclose(pipe);
        return text;
    }

    VQRController* fController = nullptr;
};

TEST_F(QRFileOutputTest, TextFilesReadBackAsDelimitedRows)
{
    struct Case {
        const char* name;
        const char* output;   // the delimiters set on the area
        const char* python;   // csv reader arguments
    };
    for (const Case& c : {
             Case{"tabs.txt", "", "delimiter='\\t'"},
             Case{"semi.txt", "Report set document option(vArea;3;59)\n", "delimiter=';'"},
         }) {
        const std::string path = Path(c.name);
        const std::string code =
            std::string(c.output) + "Report set output(vArea;2;\"" + path + "\")\nReport run(vArea)";
        ASSERT_EQ(fHarness->Run(code.c_str()), 0) << code;
        int status = 0;
        const std::string rows = Shell("python3 -c \"import csv,sys\n"
                                       "for r in csv.reader(open(sys.argv[1],newline='',encoding='utf-8-sig')," +
                                           std::string(c.python) + "): print('|'.join(r))\" '" + path + "'",
                                       &status);
        ASSERT_EQ(status, 0) << rows;
        // A repeated sorted value is dropped after the first written row;
        // break rows keep a delimiter before each empty cell.
        EXPECT_EQ(rows, "Name|Amount|Code\n"
                        "a|20|3\n|10|1\n|10|2\n||6\n"
                        "b|5|4\n||4\n||10\n")
            << c.name;
    }
    EXPECT_FALSE(fController->GetDocument()->IsInRun());
}

TEST_F(QRFileOutputTest, HtmlPagesFillTheirBlocks)
{
    VQRDocument& doc = *fController->GetDocument();
    doc.SetSorts({});
    doc.SetRowHidden(-3, true);
    VQRFontInfo font;
    doc.GetFontInfo(1, 1, font);
    font.fontName = ovak::VString("A&B \"Sans\"");
    font.style = 1 | 2 | 4;
    doc.SetFontInfo(1, 1, font);
    const std::string path = Path("page.html");
    ASSERT_EQ(fHarness->Run(("Report set output(vArea;5;\"" + path + "\")").c_str()), 0);
    // Column 2 goes into its numbered block, the others before the
    // unnumbered one, in column order; an opening tag without its closing
    // one is left alone.
    auto* settings = dynamic_cast<VQROutput_HtmlFile::Settings*>(doc.GetOutputSettings());
    ASSERT_NE(settings, nullptr);
    settings->SetHTMLTemplate(ovak::VString(
        "<html><head><meta charset=\"<!--#8ZQRCharSet-->\"><title>t</title></head><body><table>"
        "<!--#8ZQRHeader--><tr><!--#8ZQRCol--><th><!--#8ZQRData--></th><!--/#8ZQRCol--></tr><!--/#8ZQRHeader-->"
        "<!--#8ZQRRow--><tr><!--#8ZQRCol;2--><td class=\"two\"><!--#8ZQRFont--><!--#8ZQRFace-->*"
        "<!--/#8ZQRFace--><!--/#8ZQRFont--><!--#8ZQRData--></td><!--/#8ZQRCol--><!--#8ZQRCol--><td><!--#8ZQRData--></"
        "td>"
        "<!--/#8ZQRCol--></tr><!--/#8ZQRRow--></table><!--#8ZQRCol--></body></html>"));
    ASSERT_EQ(fHarness->Run("Report run(vArea)"), 0);
    const std::string page = Slurp(path);
    const std::string two = "<td class=\"two\"><span ><font name=\"A&amp;B &quot;Sans&quot;\" color=\"#000000\">"
                            "<B><I><U>*</U></I></B></font></span><p>";
    const std::string end = "</p></td>";
    EXPECT_EQ(page, "<html><head><meta charset=\"UTF-8\"><title>t</title></head><body><table>"
                    "<tr><th><p>Name</p></th><th><p>Amount</p></th><th><p>Code</p></th></tr>"
                    "<tr>" +
                        two + "5" + end +
                        "<td><p>b</p></td><td><p>4</p></td></tr>"
                        "<tr>" +
                        two + "20" + end +
                        "<td><p>a</p></td><td><p>3</p></td></tr>"
                        "<tr>" +
                        two + "10" + end +
                        "<td><p>a</p></td><td><p>1</p></td></tr>"
                        "<tr>" +
                        two + "10" + end +
                        "<td><p>a</p></td><td><p>2</p></td></tr>"
                        "</table><!--#8ZQRCol--></body></html>");
    int status = 0;
    const std::string lint = Shell("xmllint --html --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    EXPECT_EQ(lint, "");
}

TEST(QRHtmlEscapes, MarkupControlsAndNonAscii)
{
    ovak::VString out;
    ovak::VString in("<a & \"b\">\r");
    in.AppendUniChar(233);
    VQROutput_HtmlFile::OutputHTMLString(in, out);
    EXPECT_EQ(out.ToStdString(), "&lt;a &amp; &quot;b&quot;&gt;<br>&#233;");
}

}   // namespace

namespace {

// Cross tables over the same records: Name chooses the cross column,
// Amount the row, Code is summed.
class QRCrossTableTest : public QRGeneratorTest {
protected:
    void SetUp() override
    {
        QRGeneratorTest::SetUp();
        fDoc.SetReportKind(kQRCrossTable);
        ASSERT_EQ(fDoc.CountColumns(), 3);
        const char* sources[] = {"[Clients]Name", "[Clients]Amount", "[Clients]Code"};
        for (int32_t c = 0; c < 3; ++c)
            ASSERT_TRUE(fDoc.SetDataSource(c, ovak::VString(sources[c])));
        fDoc.SetBreakComputation(1, 1, kQRSum);
    }
};

TEST_F(QRCrossTableTest, KeysSortsAndTotals)
{
    struct Case {
        std::vector<int16_t> sorts;
        bool totalsColumn;   // level-1 data on the third column
        bool totalsRow;      // level-2 data on the second
        Log expected;
    };
    const Case cases[] = {
        // First appearance: b, then a; rows 5, 20, 10. An empty cell
        // shows nothing.
        {{},
         false,
         false,
         {"start", "page", "header |b|a", "row 1: 5|4|", "row 1: 20||3", "row 1: 10||3", "end page", "end"}},
        // Two entries: the first orders the cross columns, the second the
        // selection (and so the rows).
        {{1, 2},
         false,
         false,
         {"start", "page", "header |a|b", "row 1: 5||4", "row 1: 10|3|", "row 1: 20|3|", "end page", "end"}},
        {{-1, 2},
         false,
         false,
         {"start", "page", "header |b|a", "row 1: 5|4|", "row 1: 10||3", "row 1: 20||3", "end page", "end"}},
        // One entry sorts the selection: a comes first.
        {{1},
         false,
         false,
         {"start", "page", "header |a|b", "row 1: 20|3|", "row 1: 10|3|", "row 1: 5||4", "end page", "end"}},
        // The totals column and the totals row.
        {{},
         true,
         true,
         {"start", "page", "header |b|a|", "row 1: 5|4||4", "row 1: 20||3|3", "row 1: 10||3|3", "row 0: |4|6|10",
          "end page", "end"}},
    };
    for (const Case& c : cases) {
        // A run leaves the selection sorted: each case starts from the
        // order of creation.
        Table(kClients)->AllRecords(0);
        fDoc.SetSorts(c.sorts);
        fDoc.SetBreakComputation(2, 1, c.totalsColumn ? kQRSum : 0);
        fDoc.SetBreakComputation(1, 2, c.totalsRow ? kQRSum : 0);
        EXPECT_EQ(Run(), c.expected) << c.sorts.size() << (c.totalsColumn ? " totals" : "");
    }
}

}   // namespace
