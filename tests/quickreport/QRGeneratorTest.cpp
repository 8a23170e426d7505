// The list report generator over the fixture's Clients (Name, Code,
// Amount), driving an output that records every call as a line of text:
// the order of break rows around the records, the grand total, hidden
// detail rows that still accumulate, repeated values in sorted columns, the
// sort of the selection and the selection put back after the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/VDBTableContext.h"
#include "platform/core/VValue.h"
#include "quickreport/VQRDocument.h"
#include "quickreport/VQROutputGenerator.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

namespace {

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
        VQROutputGenerator_ListReport generator(fDoc);
        (void)generator.RunInto(output, &fHarness->Context());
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

}   // namespace
