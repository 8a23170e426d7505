// The list report generator over the fixture's Clients (Name, Code,
// Amount), driving an output that records every call as a line of text:
// the order of break rows around the records, the grand total, hidden
// detail rows that still accumulate, repeated values in sorted columns, the
// sort of the selection and the selection put back after the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "database/VDBTableContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "quickreport/QRCommands.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "plugins/V8ZPluginCalls.h"
#include "values/VLocalizedStrings.h"
#include "quickreport/detail/VQRController.h"
#include "quickreport/detail/VQRCrossTable.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputGenerator.h"
#include "quickreport/detail/VQRSylk.h"
#include "platform/gui/MacLegacyTypes.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/support/InterceptingPresenter.h"
#include "tests/support/PackedField.h"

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
    void EndRow() override
    {
        fLog.push_back(fLine);
        if (fOnRow)
            fOnRow(fLine);
    }
    bool NeedsProgressBarDuringGeneration() override { return fProgress; }

    static std::string Text(const ovak::VValueSingle& inValue)
    {
        ovak::VString s;
        inValue.GetString(s);
        return s.ToStdString();
    }

    bool fStart = true;
    bool fProgress = false;
    // Called after each row with its text.
    std::function<void(const std::string&)> fOnRow;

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
        fStrings = std::make_unique<ApplicationStrings>();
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
    void TearDown() override
    {
        fStrings.reset();
        DataFixture::TearDown();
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

    std::unique_ptr<ApplicationStrings> fStrings;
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

TEST_F(QRGeneratorTest, ProgressFollowsTheRecordsAndInterruptionsEndThem)
{
    fDoc.SetSorts({1});
    SumCodes();
    fDoc.SetColRepeat(0, false);
    fDoc.SetRowHidden(-1, true);
    ovak::VString message;
    Localize8ZString("QR_MSG_Progress_generation", message);
    ASSERT_FALSE(message.IsEmpty());

    struct Case {
        const char* name;
        int action;   // after the second detail row: 0 nothing, 1 the stop button, 2 the interrupt flag
        Log expected;
    };
    const Case cases[] = {
        {"whole run",
         0,
         {"start", "page", "row 1: a|20|3", "row 1: ~|10|1", "row 1: ~|10|2", "row 2: ||6", "row 1: b|5|4",
          "row 2: ||4", "row 3: ||10", "end page", "end"}},
        // The stop button ends the records; the breaks still close the
        // report over what was read.
        {"stop button",
         1,
         {"start", "page", "row 1: a|20|3", "row 1: ~|10|1", "row 2: ||4", "row 3: ||4", "end page", "end"}},
        // The interrupt flag ends the detail rows; every record still counts
        // in the subtotals.
        {"interrupt flag",
         2,
         {"start", "page", "row 1: a|20|3", "row 1: ~|10|1", "row 2: ||6", "row 2: ||4", "row 3: ||10", "end page",
          "end"}},
    };
    for (const Case& c : cases) {
        Table(kClients)->AllRecords(0);
        Log log;
        std::vector<std::string> seen;
        auto* output = new RecordingOutput(log);
        output->fProgress = true;
        VQROutputGenerator_ListReport generator(fDoc);
        int details = 0;
        output->fOnRow = [&](const std::string& inRow) {
            ovak::V8ZProgressIndicator* progress = generator.GetProgressIndicator();
            ASSERT_NE(progress, nullptr);
            ovak::VProgressSessionInfo info;
            ASSERT_TRUE(progress->GetSessionInfo(info));
            seen.push_back(std::to_string(info.fLevels[0].fValue) + "/" + std::to_string(info.fLevels[0].fMax) +
                           (info.fLevels[0].fMessage == message ? "" : " wrong message"));
            if (inRow.rfind("row 1:", 0) == 0 && ++details == 2) {
                if (c.action == 1)
                    progress->ExchangeStopRequest(1);
                else if (c.action == 2)
                    ovak::escape = true;
            }
        };
        (void)generator.RunInto(output, &fHarness->Context());
        ovak::escape = false;
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(generator.GetProgressIndicator(), nullptr) << c.name;
        ASSERT_GE(seen.size(), 2u) << c.name;
        EXPECT_EQ(seen[0], "1/4") << c.name;
        EXPECT_EQ(seen[1], "2/4") << c.name;
        EXPECT_FALSE(fDoc.IsInRun()) << c.name;
    }
}

TEST_F(QRGeneratorTest, TheRunReadsTheRecordsAsTheyWereWhenItStarted)
{
    // Another process changes the third record and deletes the fourth while
    // the report prints its first row: the report shows every record as it
    // was, and once it ends its process reads the changes.
    VDBTableContext* clients = Table(kClients);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < clients->CountSelectedRecords(); ++i)
        ids.push_back(clients->GetRecordNumber(i));
    ASSERT_EQ(ids.size(), 4u);
    ovak::VRefPtr<ovak::CDB8ZTable> table(fBase->RetainTable(kClients), false);
    ovak::VRefPtr<ovak::CDB8ZBaseContext> other(fBase->NewContext(), false);
    auto otherWrites = [&](int32_t inID, double inAmount, bool inDelete) {
        ovak::VError err = ovak::VE_OK;
        if (inDelete) {
            EXPECT_EQ(table->DeleteRecord(inID, other.Get()), ovak::VE_OK);
            return;
        }
        ovak::VRefPtr<ovak::CDB8ZRecord> r(table->LoadRecord(inID, ovak::DB8Z_Lock, other.Get(), err), false);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->SetFieldValue(3, ovak::VReal(inAmount)), ovak::VE_OK);
        EXPECT_EQ(r->Save(), ovak::VE_OK);
    };
    auto amountSeenByTheRun = [&](int32_t inID) {
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZRecord> r(
            table->LoadRecord(inID, ovak::DB8Z_ReadOnly, clients->GetDB8ZBaseContext(), err), false);
        return r ? r->GetFieldValue(3)->GetReal() : -1.0;
    };

    Log log;
    auto* output = new RecordingOutput(log);
    bool changed = false;
    output->fOnRow = [&](const std::string&) {
        if (changed)
            return;
        changed = true;
        otherWrites(ids[2], 99, false);
        otherWrites(ids[3], 0, true);
    };
    VQROutputGenerator_ListReport generator(fDoc);
    EXPECT_TRUE(generator.RunInto(output, &fHarness->Context()));
    Log rows;
    for (const std::string& line : log)
        if (line.rfind("row 1:", 0) == 0)
            rows.push_back(line);
    EXPECT_EQ(rows, (Log{"row 1: b|5|4", "row 1: a|20|3", "row 1: a|10|1", "row 1: a|10|2"}));
    EXPECT_EQ(amountSeenByTheRun(ids[2]), 99);
    EXPECT_EQ(amountSeenByTheRun(ids[3]), -1.0);

    // A run refused by its output ends its snapshot too.
    EXPECT_EQ(amountSeenByTheRun(ids[1]), 20);
    clients->AllRecords(0);
    log.clear();
    auto* refusing = new RecordingOutput(log);
    refusing->fStart = false;
    refusing->fOnRow = nullptr;
    VQROutputGenerator_ListReport again(fDoc);
    EXPECT_FALSE(again.RunInto(refusing, &fHarness->Context()));
    otherWrites(ids[1], 21, false);
    EXPECT_EQ(amountSeenByTheRun(ids[1]), 21);
}

// Lines relate to clients by code, items to lines by their id; notes
// relate to clients too. Every relation loads automatically both ways.
class QRAutoJoinTest : public QRGeneratorTest {
protected:
    static constexpr int16_t kLines = 3, kItems = 4, kNotes = 5;
    void SetUp() override
    {
        QRGeneratorTest::SetUp();
        using ovak::VRefPtr;
        ovak::VError err = ovak::VE_OK;
        VRefPtr<ovak::CDB8ZTable> lines(fBase->CreateTable(ovak::VString("Lines"),
                                                           {datatest::FieldDef("Client", ovak::DB8Z_Long),
                                                            datatest::FieldDef("Id", ovak::DB8Z_Long)},
                                                           err),
                                        false);
        ASSERT_TRUE(lines) << err;
        VRefPtr<ovak::CDB8ZTable> items(fBase->CreateTable(ovak::VString("Items"),
                                                           {datatest::FieldDef("Line", ovak::DB8Z_Long),
                                                            datatest::FieldDef("Price", ovak::DB8Z_Real)},
                                                           err),
                                        false);
        ASSERT_TRUE(items) << err;
        VRefPtr<ovak::CDB8ZTable> notes(
            fBase->CreateTable(ovak::VString("Notes"), {datatest::FieldDef("Client", ovak::DB8Z_Long)}, err), false);
        ASSERT_TRUE(notes) << err;
        VRefPtr<ovak::CDB8ZTable> clients(fBase->RetainTable(kClients), false);
        const std::pair<ovak::CDB8ZField*, ovak::CDB8ZField*> relations[] = {
            {lines->GetField(1), clients->GetField(2)},
            {items->GetField(1), lines->GetField(2)},
            {notes->GetField(1), clients->GetField(2)},
        };
        for (const auto& [from, to] : relations)
            ASSERT_TRUE(VRefPtr<ovak::CDB8ZRelation>(
                fBase->CreateRelation(from, to, ovak::VString("n1"), ovak::VString("1n"), err), false))
                << err;
        ASSERT_TRUE(InitTableProxies());
        for (int16_t table : {kLines, kItems, kNotes})
            ASSERT_TRUE(Table(table)->SetLinkAutoLoad(1, kLinkAutoLoad_Automatic, kLinkAutoLoad_Automatic));
        // Clients 1 and 2 are "a", 4 is "b"; item 4 belongs to no line.
        ASSERT_EQ(fHarness->Run(
                      "Create new record([Lines])\n[Lines]Client:=1\n[Lines]Id:=10\nSave current record([Lines])\n"
                      "Create new record([Lines])\n[Lines]Client:=4\n[Lines]Id:=40\nSave current record([Lines])\n"
                      "Create new record([Lines])\n[Lines]Client:=2\n[Lines]Id:=20\nSave current record([Lines])\n"
                      "Create new record([Items])\n[Items]Line:=10\n[Items]Price:=1.5\nSave current record([Items])\n"
                      "Create new record([Items])\n[Items]Line:=40\n[Items]Price:=2.5\nSave current record([Items])\n"
                      "Create new record([Items])\n[Items]Line:=10\n[Items]Price:=4\nSave current record([Items])\n"
                      "Create new record([Items])\n[Items]Line:=99\n[Items]Price:=7\nSave current record([Items])\n"
                      "Create new record([Notes])\n[Notes]Client:=4\nSave current record([Notes])\n"),
                  0);
        for (int16_t table : {kLines, kItems, kNotes})
            Table(table)->AllRecords(0);
        fDoc.DeleteColumn(2);
        fDoc.DeleteColumn(1);
        ASSERT_EQ(fDoc.CountColumns(), 1);
    }
    void Columns(std::initializer_list<const char*> inSources)
    {
        while (fDoc.CountColumns() > 1)
            fDoc.DeleteColumn(1);
        for (const char* source : inSources)
            ASSERT_TRUE(fDoc.InsertColumn(fDoc.CountColumns(), ovak::VString(source))) << source;
    }
};

TEST_F(QRAutoJoinTest, ColumnsOfAManySideTableMakeTheRunWalkIt)
{
    fDoc.SetRowHidden(-1, true);
    fDoc.SetRowHidden(-3, true);
    // Clients only: the report's own records.
    EXPECT_EQ(Run(), (Log{"start", "page", "row 1: b", "row 1: a", "row 1: a", "row 1: a", "end page", "end"}));

    // Through two relations the items of the selected clients are the rows
    // (not the item of no line), each with its line and client.
    Columns({"[Lines]Id", "[Items]Price"});
    Table(kClients)->ReduceCurrentSelection(3);   // b, a(3), a(1): client 2's line drops out
    std::vector<VDBTableContext*> contexts;
    std::vector<ovak::CDB8ZSelection*> before;
    std::vector<int32_t> counts;
    for (int16_t table : {kClients, kLines, kItems, kNotes}) {
        contexts.push_back(Table(table));
        before.push_back(Table(table)->GetDB8ZSelection());
        counts.push_back(Table(table)->CountSelectedRecords());
    }
    EXPECT_EQ(Run(), (Log{"start", "page", "row 1: a|10|1.5", "row 1: b|40|2.5", "row 1: a|10|4", "end page", "end"}));
    for (size_t i = 0; i < contexts.size(); ++i) {
        EXPECT_EQ(contexts[i]->GetDB8ZSelection(), before[i]) << i;
        EXPECT_EQ(contexts[i]->CountSelectedRecords(), counts[i]) << i;
    }
    // One relation: the lines of the selected clients.
    Columns({"[Lines]Id"});
    EXPECT_EQ(Run(), (Log{"start", "page", "row 1: a|10", "row 1: b|40", "end page", "end"}));
}

TEST_F(QRAutoJoinTest, RelationChainsThatPartWaysAreRefused)
{
    InterceptingPresenter presenter;
    Columns({"[Items]Price", "[Notes]Client"});
    VDBTableContext* items = Table(kItems);
    ovak::CDB8ZSelection* before = items->GetDB8ZSelection();
    EXPECT_TRUE(Run().empty());
    ASSERT_EQ(presenter.Texts().size(), 1u);
    ovak::VString text;
    gs(text, 14920, 4);
    EXPECT_EQ(presenter.Texts()[0], text.ToStdString());
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_EQ(items->GetDB8ZSelection(), before);
    EXPECT_FALSE(fDoc.IsInRun());

    // A relation that is not automatic both ways is not followed: the
    // clients are the rows, and the notes column has no value to show.
    ASSERT_TRUE(Table(kNotes)->SetLinkAutoLoad(1, kLinkAutoLoad_Manual, kLinkAutoLoad_Unchanged));
    Columns({"[Notes]Client"});
    fDoc.SetRowHidden(-1, true);
    fDoc.SetRowHidden(-3, true);
    const Log log = Run();
    EXPECT_EQ(log.size(), 8u);
    EXPECT_EQ(presenter.Texts().size(), 1u);
}

// Invoices with a subtable of lines: one row per subrecord, the master's
// fields on the first one only, the subfield summed over every subrecord.
class QRSubrecordTest : public QRGeneratorTest {
protected:
    void SetUp() override
    {
        QRGeneratorTest::SetUp();
        using ovak::VRefPtr;
        ovak::VError err = ovak::VE_OK;
        VRefPtr<ovak::CDB8ZTable> invoices(fBase->CreateTable(ovak::VString("Invoices"),
                                                              {datatest::FieldDef("Number", ovak::DB8Z_Long),
                                                               datatest::FieldDef("Lines", ovak::DB8Z_SubTable)},
                                                              err),
                                           false);
        ASSERT_TRUE(invoices) << err;
        VRefPtr<ovak::CDB8ZTable> lines(fBase->CreateTable(ovak::VString("LineItems"),
                                                           {datatest::FieldDef("Link", ovak::DB8Z_SubTableKey),
                                                            datatest::FieldDef("Qty", ovak::DB8Z_Long)},
                                                           err),
                                        false);
        ASSERT_TRUE(lines) << err;
        ASSERT_TRUE(VRefPtr<ovak::CDB8ZRelation>(
            fBase->CreateRelation(lines->GetField(1), invoices->GetField(2), ovak::VString(), ovak::VString(), err),
            false))
            << err;
        ASSERT_TRUE(InitTableProxies());
        ASSERT_EQ(fHarness->Run("Create new record([Invoices])\n[Invoices]Number:=1\n"
                                "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=2\n"
                                "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=3\n"
                                "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=5\n"
                                "Save current record([Invoices])\n"
                                "Create new record([Invoices])\n[Invoices]Number:=2\nSave current record([Invoices])\n"
                                "Create new record([Invoices])\n[Invoices]Number:=3\n"
                                "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=7\n"
                                "Save current record([Invoices])\n"),
                  0);
        Table(3)->AllRecords(0);
        while (fDoc.CountColumns() > 0)
            fDoc.DeleteColumn(0);
        ASSERT_TRUE(fDoc.SetCurrentTable(3));
        for (const char* source : {"[Invoices]Number", "[Invoices]Lines'Qty"})
            ASSERT_TRUE(fDoc.InsertColumn(fDoc.CountColumns(), ovak::VString(source))) << source;
    }
};

TEST_F(QRSubrecordTest, EachSubrecordIsARowAndCounts)
{
    fDoc.SetRowHidden(-1, true);
    fDoc.SetBreakComputation(1, 0, kQRSum);
    EXPECT_EQ(Run(), (Log{"start", "page", "row 1: 1|2", "row 1: |3", "row 1: |5", "row 1: 2|", "row 1: 3|7",
                          "row 2: |17", "end page", "end"}));
    // Hidden detail rows: the subrecords still count.
    fDoc.SetRowHidden(-2, true);
    EXPECT_EQ(Run(), (Log{"start", "page", "row 2: |17", "end page", "end"}));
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

TEST_F(QRFileOutputTest, FileNamesFromTheSaveDialogAndTheDatabaseFolder)
{
    ovak::VScriptedAnswers::Get().Reset();
    // No name: the save dialog asks for one, proposing the default name; a
    // cancel runs nothing.
    ASSERT_EQ(fHarness->Run("Report set output(vArea;2;\"\")\nReport run(vArea)"), 0);
    ovak::VScriptedQuestion asked;
    ASSERT_TRUE(ovak::VScriptedAnswers::Get().GetLastQuestion(asked));
    EXPECT_EQ(asked.fKind, ovak::EQuestionKind::kFileSave);
    EXPECT_EQ(asked.fDetail.ToStdString(), "My Report.txt");
    EXPECT_FALSE(fController->GetDocument()->IsInRun());
    const std::string chosen = Path("chosen.txt");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    ovak::VScriptedAnswers::Get().Push(
        ovak::VScriptedAnswer::Path(ovak::EQuestionKind::kFileSave, ovak::VString(chosen.c_str())));
    ASSERT_EQ(fHarness->Run("Report run(vArea)\nReport get output(vArea;vT;vN)"), 0);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(fHarness->Text("vN"), chosen);
    // The name stays for the next runs: no more question.
    const size_t questions = ovak::VScriptedAnswers::Get().GetQuestionCount();
    std::filesystem::remove(chosen);
    ASSERT_EQ(fHarness->Run("Report run(vArea)"), 0);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(ovak::VScriptedAnswers::Get().GetQuestionCount(), questions);

    // A relative name is taken in the database's folder; without one it has
    // no place: nothing is written in the folder the process runs in.
    const char* relative = "Report set output(vArea;5;\"page-rel.html\")\nReport get output(vArea;vT;vN)\n"
                           "Report run(vArea)";
    ASSERT_EQ(fHarness->Run(relative), 0);
    EXPECT_EQ(fHarness->Text("vN"), "page-rel.html");
    EXPECT_FALSE(std::filesystem::exists("page-rel.html"));
    EXPECT_FALSE(fController->GetDocument()->IsInRun());

    std::filesystem::create_directories(fDir + "/db");
    ovak::St8ZFolderDatabase folders;
    folders.fStructureFile =
        ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fDir + "/db/Shop.8ZP").c_str()))));
    folders.fPackageFolder = ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(ovak::VString((fDir + "/db/").c_str()))));
    const ovak::St8ZFolderDatabase* previous = ovak::Get8ZApplicationFolderDatabase();
    ovak::Set8ZApplicationFolderDatabase(&folders);
    ASSERT_EQ(fHarness->Run(relative), 0);
    ovak::Set8ZApplicationFolderDatabase(previous);
    EXPECT_EQ(fHarness->Text("vN"), fDir + "/db/page-rel.html");
    EXPECT_TRUE(std::filesystem::exists(fDir + "/db/page-rel.html"));
    ovak::VScriptedAnswers::Get().Reset();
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

TEST_F(QRFileOutputTest, ALongPageGoesToItsFileAsItIsWritten)
{
    // Enough rows for the page to reach its file in several writes: the
    // page reads as one, the rows in order between its two halves.
    const std::string padding(700, 'x');
    for (int i = 0; i < 1600; ++i)
        AddClient(("c" + std::to_string(i)).c_str(), 100 + i, i);
    Table(kClients)->AllRecords(0);
    VQRDocument& doc = *fController->GetDocument();
    doc.SetSorts({});
    doc.SetRowHidden(-3, true);
    const std::string path = Path("long.html");
    ASSERT_EQ(fHarness->Run(("Report set output(vArea;5;\"" + path + "\")").c_str()), 0);
    auto* settings = dynamic_cast<VQROutput_HtmlFile::Settings*>(doc.GetOutputSettings());
    ASSERT_NE(settings, nullptr);
    settings->SetHTMLTemplate(ovak::VString(("<html><head><meta charset=\"<!--#8ZQRCharSet-->\"></head><body><table>"
                                             "<!--#8ZQRHeader--><tr><!--#8ZQRCol--><th><!--#8ZQRData--></th>"
                                             "<!--/#8ZQRCol--></tr><!--/#8ZQRHeader--><!--#8ZQRRow--><tr><td>" +
                                             padding +
                                             "</td><!--#8ZQRCol--><td><!--#8ZQRData--></td><!--/#8ZQRCol--></tr>\n"
                                             "<!--/#8ZQRRow--></table></body></html>")
                                                .c_str()));
    ASSERT_EQ(fHarness->Run("Report run(vArea)"), 0);
    std::string expected = "<html><head><meta charset=\"UTF-8\"></head><body><table>"
                           "<tr><th><p>Name</p></th><th><p>Amount</p></th><th><p>Code</p></th></tr>";
    auto row = [&](const std::string& inName, int inAmount, int inCode) {
        expected += "<tr><td>" + padding + "</td><td><p>" + inName + "</p></td><td><p>" + std::to_string(inAmount) +
                    "</p></td><td><p>" + std::to_string(inCode) + "</p></td></tr><br>";
    };
    row("b", 5, 4);
    row("a", 20, 3);
    row("a", 10, 1);
    row("a", 10, 2);
    for (int i = 0; i < 1600; ++i)
        row("c" + std::to_string(i), i, 100 + i);
    expected += "</table></body></html>";
    ASSERT_GT(expected.size(), size_t(1) << 20);
    const std::string page = Slurp(path);
    EXPECT_EQ(page.size(), expected.size());
    EXPECT_TRUE(page == expected) << page.substr(0, 600);
}

TEST_F(QRFileOutputTest, TheDefaultPagePassesTheHtmlChecker)
{
    VQRDocument& doc = *fController->GetDocument();
    // Bold and italic titles, underlined details: the face tags go inside
    // each cell's paragraph.
    for (int32_t row : {0, 1}) {
        VQRFontInfo font;
        doc.GetFontInfo(0, row, font);
        font.style = row == 0 ? (1 | 2) : 4;
        doc.SetFontInfo(0, row, font);
    }
    VQRFontInfo title = doc.GetColumn(0)->titleFont;
    title.style = 1 | 2;
    doc.GetColumn(0)->titleFont = title;
    const std::string path = Path("default.html");
    ASSERT_EQ(fHarness->Run(("Report set output(vArea;5;\"" + path + "\")\nReport run(vArea)").c_str()), 0);
    const std::string page = Slurp(path);
    EXPECT_NE(page.find("<meta charset=\"UTF-8\">"), std::string::npos) << page;
    EXPECT_NE(page.find("\"><B><I>Name</I></B></font></span></p></th>"), std::string::npos) << page;
    EXPECT_NE(page.find("\"><U>a</U></font></span></p></td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<p></p>"), std::string::npos) << page;
    int status = 0;
    const std::string lint = Shell("xmllint --html --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    EXPECT_EQ(lint, "") << page;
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

namespace {

std::vector<std::string> SylkRecords(const ovak::VString& inText)
{
    std::vector<std::string> records;
    std::string record;
    for (char c : inText.ToStdString()) {
        if (c == '\r') {
            records.push_back(record);
            record.clear();
        } else {
            record += c;
        }
    }
    EXPECT_TRUE(record.empty()) << "an unterminated record: " << record;
    return records;
}

TEST(QRSylk, RecordsNameOnlyWhatChangedAndDeclaredKeys)
{
    SylkReport writer(1);
    writer.AppendHeader();
    writer.DeclareFont(7, ovak::VString("Sans"), 12, StyleToFontFace(1 | 2));
    writer.DeclareFont(8, ovak::VString("Mono"), 9, 0);
    writer.DeclareFormat(3, ovak::VString("###"));
    writer.DeclareFont(7, ovak::VString("Serif"), 10, 0);   // 7 now names font 3
    writer.AppendFormatAndFont(1, 1, 3, 7, 'R');
    writer.AppendValue(1, 1, ovak::VString("a"));
    writer.AppendFormatAndFont(2, 1, 99, 98, 'L');   // keys never declared
    writer.AppendValue(2, 1, ovak::VString("b"));
    writer.AppendFormatAndFont(1, 2, 0, 8, 'C');
    writer.AppendTrailer();
    EXPECT_EQ(
        SylkRecords(writer.GetText()),
        (std::vector<std::string>{"ID;P8ZREPORT;N;E", "P;FSans;M240;SBI", "P;FMono;M180;", "P;P###", "P;FSerif;M200;",
                                  "F;X1;Y1;P1;SM3R;", "C;Ka", "F;X2;", "C;Kb", "F;X1;Y2;SM2C;", "E"}));
}

// The spreadsheet output over the clients, its text given to a target.
class QRSpreadsheetTest : public QRGeneratorTest {
protected:
    std::vector<std::string> RunToText(ovak::VString& outText)
    {
        VQROutput_Gridora::Settings settings;
        settings.target = &outText;
        VQROutputGenerator_ListReport generator(fDoc);
        EXPECT_TRUE(generator.RunInto(settings.RetainNewOutputObject(&fDoc), &fHarness->Context()));
        return SylkRecords(outText);
    }
};

TEST_F(QRSpreadsheetTest, CellsFollowTheRowsAndHiddenColumnsDeclareNothing)
{
    fDoc.SetRowHidden(-3, true);
    fDoc.GetColumn(0)->hidden = true;   // Name
    fDoc.GetColumn(1)->titleFont.style = 1 | 2;
    fDoc.GetColumn(2)->titleFont.justification = 9;   // right
    ovak::VString text;
    const std::vector<std::string> records = RunToText(text);
    ASSERT_GE(records.size(), 12u);
    EXPECT_EQ(records.front(), "ID;P8ZREPORT;N;E");
    EXPECT_EQ(records.back(), "E");
    int formats = 0, fonts = 0;
    for (const std::string& r : records) {
        formats += r.rfind("P;P", 0) == 0;
        fonts += r.rfind("P;F", 0) == 0;
        EXPECT_EQ(r.find("Name"), std::string::npos) << r;
    }
    // Amount and Code: one format each, then title, detail and one break
    // font each.
    EXPECT_EQ(formats, 2);
    EXPECT_EQ(fonts, 6);
    const std::string name = fDoc.GetColumn(1)->titleFont.fontName.ToStdString();
    EXPECT_EQ(records[3], "P;F" + name + ";M240;SBI");
    const std::vector<std::string> cells(records.begin() + 9, records.end() - 1);
    // The header at sheet row 1 from column 1, the records below it; the
    // format keys follow the document's columns (2 and 3: formats 1 and
    // 2), the fonts each column's title (1, 4) and detail (2, 5) font.
    EXPECT_EQ(cells, (std::vector<std::string>{"F;X1;Y1;SM1L;",    "C;KAmount", "F;X2;SM4R;",    "C;KCode",   //
                                               "F;X1;Y2;P1;SM2L;", "C;K5",      "F;X2;P2;SM5L;", "C;K4",      //
                                               "F;X1;Y3;P1;SM2L;", "C;K20",     "F;X2;P2;SM5L;", "C;K3",      //
                                               "F;X1;Y4;P1;SM2L;", "C;K10",     "F;X2;P2;SM5L;", "C;K1",      //
                                               "F;X1;Y5;P1;SM2L;", "C;K10",     "F;X2;P2;SM5L;", "C;K2"}));
}

TEST_F(QRSpreadsheetTest, CarriageReturnsAndRepeatsInCells)
{
    AddClient("x\ry", 5, 1);
    Table(kClients)->AllRecords(0);
    fDoc.SetRowHidden(-1, true);
    fDoc.SetRowHidden(-3, true);
    fDoc.SetSorts({-1});   // Name descending: x\ry, b, a, a, a
    fDoc.SetColRepeat(0, false);
    ovak::VString text;
    const std::vector<std::string> records = RunToText(text);
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].rfind("F;X1;", 0) == 0 && records[i + 1].rfind("C;", 0) == 0)
            names.push_back(records[i + 1].substr(records[i + 1].find('K') + 1));
    // A hidden repeat still writes its cell, empty.
    EXPECT_EQ(names, (std::vector<std::string>{"x\x1b :y", "b", "a", "", ""}));
}

// A plug-in makes a report of the clients through its callback entry:
// columns of two fields (the second its sort), a title and a hidden row
// changed by code, a run into the spreadsheet plug-in's text, a copy read
// from the stored report, and both released; references these services
// did not make, or released ones, are refused.
TEST_F(QRSpreadsheetTest, APluginBuildsRunsAndReleasesAReport)
{
    // Plug-ins are served on the application's tasks.
    if (ovak::VTask::GetCurrent() == nullptr)
        ASSERT_TRUE(ovak::VTaskMgr::Init());
    ovak::V8ZPluginContext call(1, &fHarness->Context());
    parm made{};
    made.tableNum = kClients;
    ovak::entreeexterne(-cbReportNew, &made);
    void* report = made.handle;   // copied: a field of the packed block
    ASSERT_NE(report, nullptr) << made.error;
    for (int16_t field : {1, 2}) {
        parm add{};
        add.handle = report;
        add.tableNum = kClients;
        add.fieldNum = field;
        add.flagA = field == 2 ? 1 : 0;
        ovak::entreeexterne(-cbReportAddField, &add);
        EXPECT_EQ(add.error, 0);
    }
    struct Change {
        int64_t fCode, fValue2, fValue3;
        const char* fName;
        int16_t fError;
    } changes[] = {
        {0x5449544C, 1, -1, "Who", 0},     // TITL: the title of column 1
        {0x48494445, -3, 0, "", 0},        // HIDE the grand total row
        {0x5449544C, 9, -1, "None", -1},   // no column 9
        {0x48494445, 0, 0, "", -1},        // no row 0
        {0x57484154, 1, 0, "", -1},        // no such change
    };
    for (const Change& c : changes) {
        parm change{};
        change.handle = report;
        change.value1 = c.fCode;
        change.value2 = c.fValue2;
        change.value3 = c.fValue3;
        change.name[0] = uint8_t(std::strlen(c.fName));
        std::memcpy(change.name + 1, c.fName, change.name[0]);
        ovak::entreeexterne(-cbQuickReportSet, &change);
        EXPECT_EQ(change.error, c.fError) << std::hex << c.fCode << " " << c.fValue2;
    }
    parm run{};
    run.handle = report;
    ovak::entreeexterne(-cbReportRunSylk, &run);
    EXPECT_EQ(run.error, 4001) << "the process has no default table";
    run.tableNum = kClients;
    ovak::entreeexterne(-cbReportRunSylk, &run);
    ASSERT_EQ(run.error, 0);
    auto** handle = reinterpret_cast<char**>(static_cast<intptr_t>(run.value1));
    ASSERT_NE(handle, nullptr);
    const std::string sylk(*handle, strnlen(*handle, size_t(GetHandleSize(handle))));
    EXPECT_LT(sylk.size(), size_t(GetHandleSize(handle))) << "a NUL ends the text";
    effhandle(handle);
    const std::vector<std::string> records = SylkRecords(ovak::VString(sylk.c_str()));
    std::vector<std::string> values;
    for (const std::string& r : records)
        if (r.rfind("C;K", 0) == 0)
            values.push_back(r.substr(3));
    // The title given and the empty one of an added column, then the
    // clients by code.
    EXPECT_EQ(values, (std::vector<std::string>{"Who", "", "a", "1", "a", "2", "a", "3", "b", "4"}));

    // The stored report read into a new one.
    auto* controller = *reinterpret_cast<VQRController**>(static_cast<char*>(report) + 8);
    ovak::VPtrStream stored;
    ASSERT_TRUE(controller->SaveToStream(&stored));
    parm loaded{};
    loaded.handle = const_cast<void*>(stored.GetDataPtr());
    loaded.value1 = int64_t(stored.GetDataSize());
    ovak::entreeexterne(-cbReportLoadFromData, &loaded);
    ASSERT_NE(testsupport::Unpacked(loaded.handle), nullptr);
    auto* copy = *reinterpret_cast<VQRController**>(static_cast<char*>(loaded.handle) + 8);
    EXPECT_EQ(copy->GetDocument()->CountColumns(), 2);

    // Without the editor's component the editor cannot show: the user is
    // told, and the plug-in gets no report.
    {
        InterceptingPresenter presenter;
        parm edited{};
        edited.tableNum = kClients;
        ovak::entreeexterne(-cbReportLoadFromDialog, &edited);
        EXPECT_EQ(edited.error, -1);
        EXPECT_EQ(testsupport::Unpacked(edited.handle), nullptr);
        EXPECT_FALSE(presenter.Texts().empty());
    }

    // A block with the right words that these services did not make.
    struct {
        uint32_t zero = 0, mark = 0x4E515220;
        void* controller;
    } forged{0, 0x4E515220, controller};
    parm bad{};
    bad.handle = &forged;
    bad.value1 = 0x48494445;
    bad.value2 = -3;
    ovak::entreeexterne(-cbQuickReportSet, &bad);
    EXPECT_EQ(bad.error, -1);
    for (void* reference : {report, loaded.handle}) {
        parm release{};
        release.handle = reference;
        ovak::entreeexterne(-cbReportDelete, &release);
        EXPECT_EQ(release.error, 0);
        parm again{};
        again.handle = reference;
        ovak::entreeexterne(-cbReportDelete, &again);
        EXPECT_EQ(again.error, -1) << "released already";
    }
}

}   // namespace
