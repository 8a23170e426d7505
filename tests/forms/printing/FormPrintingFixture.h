// The fixture of the form printing tests: a project with a Sales table
// (region, city, amount, notes) whose forms a test writes, the print
// manager writing into a PDF that poppler-utils read back, and the helpers
// that read the text of its pages.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/V8ZDatabase_engine.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "values/datasources/VDataSources.h"
#include "tests/support/GoldenImage.h"
#include "tests/forms/printing/PdfTools.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "toolbox/tasks/VPreferences.h"

namespace printtest {

using namespace ovak;
namespace fs = std::filesystem;

// Has to match the number the database gives the table made in SetUp; the form folders in SetUp
// and WriteForm repeat it as a literal 3.
constexpr int16_t kSales = 3;

using pdftest::RunTool;

// The search resumes one character after each match, so overlapping matches count ("aa" in "aaa"
// gives 2) and so do prefixes: "Order 1" is also found in "Order 10", which is why callers append
// a space or a newline to numbered words.
inline int Count(const std::string& inText, const std::string& inWord)
{
    int n = 0;
    for (size_t at = inText.find(inWord); at != std::string::npos; at = inText.find(inWord, at + 1))
        ++n;
    return n;
}

// The first group of every match of the pattern.
inline std::vector<std::string> Matches(const std::string& inText, const char* inPattern)
{
    std::vector<std::string> found;
    // The iterator keeps a pointer to the regex, so the regex must be a named object that outlives
    // the loop.
    const std::regex pattern(inPattern);
    for (auto it = std::sregex_iterator(inText.begin(), inText.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

inline std::vector<std::string> Pages(const std::string& inText)
{
    std::vector<std::string> pages;
    std::stringstream in(inText);
    std::string page;
    while (std::getline(in, page, '\f'))
        pages.push_back(page);
    // Text left after the last form feed, if only spaces and newlines, is not a page. Blank pages
    // before it stay, so pages[i] is page i + 1.
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    return pages;
}

class FormPrinting : public datatest::DataFixture {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        InstallPrintingCommands();
    }
    void SetUp() override
    {
        DataFixture::SetUp();
        VError err = VE_OK;
        // The order of the definitions gives the field numbers that AddSale writes to: Region 1,
        // City 2, Amount 3, Notes 4.
        VRefPtr<CDB8ZTable> sales(
            fBase->CreateTable(VString("Sales"),
                               {datatest::FieldDef("Region", DB8Z_String, 20),
                                datatest::FieldDef("City", DB8Z_String, 20), datatest::FieldDef("Amount", DB8Z_Real),
                                datatest::FieldDef("Notes", DB8Z_Text)},
                               err),
            false);
        ASSERT_TRUE(sales) << err;
        ASSERT_TRUE(InitTableProxies());
        fProject = fDir + "/Project/";
        fs::create_directories(fProject + "Sources/TableForms/3");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before _Init_Project is given it.
        std::ofstream(fProject + "Sales.8ZProject") << "{}";
        VFile project(VFilePath(VString((fProject + "Sales.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
        fHarness->SetTables(fDatabase.Get());
        fPDF = fDir + "/out.pdf";
        VPrintSettings settings;
        settings.SetOutputPath(fPDF);
        // The print manager is shared by all tests, so each one points it at its own output file
        // and drops the settings of the test before.
        V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
        ReinitPrintMargin();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before it can remove its own hook; a hook left behind that
        // returns true would cancel the runs of later tests.
        V8ZPrintManager_OVAK::Get().SetProgressHook(nullptr);
        DataFixture::TearDown();
    }

    // Also makes the form the output form of Sales, so with several forms the one written last is
    // printed first. Writing a name again replaces its JSON, but without inMethod an earlier
    // method file stays.
    void WriteForm(const char* inName, const char* inJSON, const char* inMethod = nullptr)
    {
        const std::string folder = fProject + "Sources/TableForms/3/" + inName + "/";
        fs::create_directories(folder);
        std::ofstream(folder + "form.8ZForm") << inJSON;
        if (inMethod != nullptr)
            std::ofstream(folder + "method.8Zm") << inMethod;
        Table(kSales)->GetOutputForm().SetFormName(VString(inName));
    }

    // Writes a form of the Orders table and leaves the output forms alone: a subform reaches it by
    // the name in its "listForm".
    void WriteListForm(const char* inName, const char* inJSON)
    {
        const std::string folder = fProject + "Sources/TableForms/2/" + inName + "/";
        fs::create_directories(folder);
        std::ofstream(folder + "form.8ZForm") << inJSON;
    }
    // inFirst continues an earlier numbering: AddOrders(25) then AddOrders(45, 26) gives orders 1
    // to 70. A failed ASSERT only leaves this helper; the calling test goes on.
    void AddOrders(int inCount, int inFirst = 1)
    {
        VDBTableContext* t = Table(kOrders);
        for (int i = inFirst; i < inFirst + inCount; ++i) {
            ASSERT_TRUE(t->CreateRecord(0));
            ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(1, VString(("Order " + std::to_string(i)).c_str())), 0);
            ASSERT_TRUE(t->SaveCurrentRecord(0));
            ASSERT_TRUE(t->UnloadCurrentRecord(false));
        }
    }

    void AddSale(const std::string& inRegion, const std::string& inCity, double inAmount,
                 const std::string& inNotes = std::string())
    {
        VDBTableContext* t = Table(kSales);
        ASSERT_TRUE(t->CreateRecord(0));
        VDBRecord* r = t->GetCurrentRecord();
        ASSERT_EQ(r->SetFieldString(1, VString(inRegion.c_str())), 0);
        ASSERT_EQ(r->SetFieldString(2, VString(inCity.c_str())), 0);
        // The real is written through a raw cell: BuildEmptyCV makes it an empty real first, then
        // the double goes in at the payload offset.
        datatest::Cell amount{};
        BuildEmptyCV(CV_Real, 0, &amount);
        cv_Set<double>(amount, kCVOffPayload, inAmount);
        ASSERT_EQ(r->SetFieldValue(3, &amount, 2), 0);
        ASSERT_EQ(r->SetFieldString(4, VString(inNotes.c_str())), 0);
        ASSERT_TRUE(t->SaveCurrentRecord(0));
        ASSERT_TRUE(t->UnloadCurrentRecord(false));
    }

    // 120 sales: 3 regions of 4 cities of 10 sales; the amounts 1 to 120.
    void AddSales()
    {
        const char* regions[] = {"East", "North", "West"};
        // Never reset between groups, so city k (from 0) holds 10k + 1 to 10k + 10 and sums to
        // 100k + 55: Ncity1 is k = 4, amounts 41 to 50, sum 455. The expected totals rest on this.
        int amount = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < 10; ++i)
                    AddSale(regions[r], std::string(regions[r]).substr(0, 1) + "city" + std::to_string(c + 1),
                            ++amount);
    }

    std::string PDFInfo() { return RunTool({"pdfinfo", fPDF}); }
    int PageCount()
    {
        std::smatch m;
        // Kept in a named string because the match results point into it. Without a "Pages:" line,
        // as when there is no PDF to read, the count is -1.
        const std::string info = PDFInfo();
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }
    // "-layout" keeps objects printed side by side on one text line, so a pattern can read a total
    // after its label; "-" sends the text to standard output.
    std::string PDFText() { return RunTool({"pdftotext", "-layout", fPDF, "-"}); }

    std::string fProject;
    std::string fPDF;
};

}   // namespace printtest
