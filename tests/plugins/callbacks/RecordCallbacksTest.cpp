// A plug-in working on the records of the calling process through the
// callback entries, in both forms: the C11 test plug-in walks, reads and
// writes a selection, queries by lines, keeps sets and named selections
// that the language's commands use, turns a selection into arrays it owns
// and packs records into bytes and back; methods and the data file itself
// (read through SQLite) see what it did. The edge cases of designations,
// the kept handle of the short-form reads and damaged packed records are
// driven through the entries directly, inside a plug-in call's context.
#include "plugins/detail/SystemCallbacks.h"
#include "platform/gui/VMenu.h"
#include "database/VDBFieldMenus.h"
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CallbacksFixture.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDBPackedRecord.h"
#include "database/dbdefinition.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBVirtualStructure.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "values/calling/VDialogPresenter.h"
#include "values/ProcessNumbers8Z.h"
#include "tests/support/PackedField.h"

using namespace ovak;
using namespace callbacks_test;
namespace fs = std::filesystem;

namespace {

using RecordCallbacks = CallbacksFixture;

class RecordCallbacksMainTask : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(VTaskMgr::Init()); }
};
const auto* sRecordCallbacksMainTask = ::testing::AddGlobalTestEnvironment(new RecordCallbacksMainTask);

// The query dialog played by the test: validated or cancelled, answering
// the query text it is given.
class RecordQueryDialog : public V8ZDialog {
public:
    RecordQueryDialog(I8ZDialogDelegate* inDelegate, bool inValidate, const std::string& inQuery)
        : fDelegate(inDelegate), fValidate(inValidate), fQuery(inQuery)
    {}
    bool IsValidated() const override { return fValidate; }
    bool GetReal(const VString& inName, double& outValue) override
    {
        if (inName.ToStdString() != "C_QueryDestination")
            return false;
        outValue = 1;
        return true;
    }
    bool GetString(const VString& inName, VString& outValue) override
    {
        if (inName.ToStdString() != "C_QueryString")
            return false;
        outValue = VString(fQuery.c_str());
        return true;
    }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    void RunEventLoop() override { fDelegate->DoDialogClosed(this); }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    void Release() override { delete this; }

private:
    I8ZDialogDelegate* fDelegate;
    bool fValidate;
    std::string fQuery;
};

class RecordQueryPresenter : public I8ZDialogPresenter {
public:
    RecordQueryPresenter() : fPrevious(Current()) { Current() = this; }
    ~RecordQueryPresenter() override { Current() = fPrevious; }
    RecordQueryPresenter(const RecordQueryPresenter&) = delete;
    RecordQueryPresenter& operator=(const RecordQueryPresenter&) = delete;
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject*, bool) override
    {
        fNames.push_back(inName.ToStdString());
        return new RecordQueryDialog(inDelegate, fValidate, fQuery);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool IsHeadless() const override { return false; }

    bool fValidate = true;
    std::string fQuery;
    std::vector<std::string> fNames;

private:
    I8ZDialogPresenter* fPrevious;
};

}   // namespace

// The plug-in walks 10,000 records with 8 and 3, sums a real field with 17,
// writes an alpha field with 18 and saves with 2; a method then finds the
// new values, and so does the data file.
TEST_F(RecordCallbacks, APluginWalksASelectionReadsWritesAndSaves)
{
    AddClients(10000);
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        // In one transaction, so that the data file is written once.
        ASSERT_EQ(fHarness->Run(
                      "Select all records([Clients])\nStart transaction\nvSum:=CT_Walk(1;3;1;" + std::to_string(form) +
                      ")\nCommit transaction\nQuery records([Clients];[Clients]Name;=;\"W10000\")\nvFound:=Records in "
                      "selection([Clients])\nvCode:=[Clients]Code\nQuery records([Clients];[Clients]Name;=;"
                      "\"C@\")\nvLeft:=Records in selection([Clients])\n"),
                  0);
        EXPECT_DOUBLE_EQ(fHarness->Real("vSum"), 10000.0 * 10001.0 / 4.0);
        EXPECT_EQ(fHarness->Real("vFound"), 1);
        EXPECT_EQ(fHarness->Real("vCode"), 10000) << "the records are walked in selection order";
        EXPECT_EQ(fHarness->Real("vLeft"), 0) << "every record was written and saved";
    }
    // The data file holds the written names.
    const auto rows = DataFileRows("SELECT * FROM \"Clients\"");
    ASSERT_EQ(rows.size(), 10000u);
    size_t written = 0;
    for (const std::string& row : rows)
        written += row.find("|W") != std::string::npos || row.rfind("W", 0) == 0 ? 1 : 0;
    EXPECT_EQ(written, 10000u);
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [](const std::string& inRow) { return inRow.find("W10000") != std::string::npos; }),
              rows.end());
}

// Two query lines in both forms: a real line and an "and" alpha line; OK is
// the query's. Negative line counts do nothing.
TEST_F(RecordCallbacks, APluginQueriesByLinesInBothForms)
{
    AddClients(100);
    // Amounts above 38 (codes 77..100) and names not "C100": 23 records.
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        ASSERT_EQ(fHarness->Run("Select all records([Clients])\nOK:=0\nvError:=CT_Query(1;" + std::to_string(form) +
                                ";2;3;3;38;1;2;\"C100\")\nvOK:=OK\nvFound:=Records in selection([Clients])\n"
                                "OK:=7\nvNegative:=CT_Query(1;" +
                                std::to_string(form) +
                                ";-1;3;3;38;1;2;\"C100\")\nvOKAfter:=OK\nvStill:=Records in selection([Clients])\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vError"), 0);
        EXPECT_EQ(fHarness->Real("vOK"), 1);
        EXPECT_EQ(fHarness->Real("vFound"), 23);
        EXPECT_EQ(fHarness->Real("vNegative"), 0);
        EXPECT_EQ(fHarness->Real("vOKAfter"), 7) << "a negative line count changes nothing";
        EXPECT_EQ(fHarness->Real("vStill"), 23);
    }
    // The short form's string is cut to what its area holds: a 60-byte
    // name finds the 41 bytes' prefix only when written with "@".
    ASSERT_EQ(fHarness->Run("vLong:=\"C1\"*30\nvError:=CT_Query(1;1;2;3;4;0;1;1;vLong)\nvFound:=Records in "
                            "selection([Clients])\n"),
              0);
    EXPECT_EQ(fHarness->Real("vError"), 0);
    EXPECT_EQ(fHarness->Real("vFound"), 0);
    // A bad table or field is refused before anything runs.
    ASSERT_EQ(
        fHarness->Run("vBadTable:=CT_Query(9;0;2;3;3;38;1;2;\"C\")\nvBadField:=CT_Query(1;0;2;9;3;38;1;2;\"C\")\n"), 0);
    EXPECT_EQ(fHarness->Real("vBadTable"), 4001);
    EXPECT_EQ(fHarness->Real("vBadField"), 4003);
}

// A query without lines opens the query editor on the table: validated, its
// query runs (OK 1); cancelled, OK is 0 and the selection stays.
TEST_F(RecordCallbacks, AQueryWithoutLinesOpensTheQueryEditor)
{
    AddClients(10);
    fProcess->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness->Context()));
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        RecordQueryPresenter presenter;
        presenter.fQuery = "[Clients]Amount>3";
        ASSERT_EQ(fHarness->Run("Select all records([Clients])\nvError:=CT_Query(1;" + std::to_string(form) +
                                ";0;0;0;0;0;0;\"\")\nvOK:=OK\nvFound:=Records in selection([Clients])\n"),
                  0);
        EXPECT_EQ(presenter.fNames, std::vector<std::string>{"Query"});
        EXPECT_EQ(fHarness->Real("vError"), 0);
        EXPECT_EQ(fHarness->Real("vOK"), 1);
        EXPECT_EQ(fHarness->Real("vFound"), 4);
        presenter.fValidate = false;
        ASSERT_EQ(fHarness->Run("OK:=1\nvError:=CT_Query(1;" + std::to_string(form) +
                                ";0;0;0;0;0;0;\"\")\nvOK:=OK\nvFound:=Records in selection([Clients])\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_EQ(fHarness->Real("vFound"), 4) << "a cancelled editor changes nothing";
    }
}

// Sets and named selections made by the plug-in are the language's, and
// the other way round.
TEST_F(RecordCallbacks, SetsAndNamedSelectionsAreSharedWithTheLanguage)
{
    AddClients(10);
    const std::string text =
        "Query records([Clients];[Clients]Code;<=;4)\n"
        // The plug-in makes a set of the selection, the language uses it.
        "vE1:=CT_Db(" +
        Sel(cbCreateSet) +
        ";0;1;0;0;0;\"low\";0)\nSelect all records([Clients])\n"
        "vInSet:=Records in set(\"low\")\nUse set as selection(\"low\")\nvUsed:=Records in selection([Clients])\n"
        // The language makes a set, the plug-in uses it (short form).
        "Query records([Clients];[Clients]Code;>;7)\nMake set([Clients];\"high\")\nSelect all records([Clients])\n"
        "vE2:=CT_Db(" +
        Sel(cbUseSet) +
        ";1;1;0;0;0;\"high\";0)\nvHigh:=Records in selection([Clients])\n"
        // An empty set, a record added to it, then deleted.
        "vE3:=CT_Db(" +
        Sel(cbCreateEmptySet) +
        ";0;1;0;0;0;\"one\";0)\nGo to first record([Clients])\n"
        "vE4:=CT_Db(" +
        Sel(cbAddToSet) +
        ";1;1;0;0;0;\"one\";0)\nvOne:=Records in set(\"one\")\n"
        "vE5:=CT_Db(" +
        Sel(cbDeleteSet) +
        ";0;0;0;0;0;\"one\";0)\n"
        // Named selections both ways.
        "Query records([Clients];[Clients]Code;=;5)\n"
        "vE6:=CT_Db(" +
        Sel(cbCopyNamedSelection) +
        ";0;1;0;1;0;\"five\";0)\nSelect all records([Clients])\n"
        "Use named selection(\"five\")\nvFive:=Records in selection([Clients])\n"
        "Query records([Clients];[Clients]Code;<;3)\nCopy named selection([Clients];\"two\")\n"
        "Select all records([Clients])\n"
        "vE7:=CT_Db(" +
        Sel(cbUseNamedSelection) +
        ";1;0;0;0;0;\"two\";0)\nvTwo:=Records in selection([Clients])\n"
        "vE8:=CT_Db(" +
        Sel(cbClearNamedSelection) +
        ";0;0;0;0;0;\"two\";0)\n"
        "vE9:=CT_Db(" +
        Sel(cbCreateSet) +
        ";0;9;0;0;0;\"bad\";0)\n"
        "vE10:=CT_Db(" +
        Sel(cbCreateEmptySet) + ";1;0;0;0;0;\"bad\";0)\n";
    ASSERT_EQ(fHarness->Run(text), 0);
    for (const char* e : {"vE1", "vE2", "vE3", "vE4", "vE5", "vE6", "vE7", "vE8"})
        EXPECT_EQ(fHarness->Real(e), 0) << e;
    EXPECT_EQ(fHarness->Real("vInSet"), 4);
    EXPECT_EQ(fHarness->Real("vUsed"), 4);
    EXPECT_EQ(fHarness->Real("vHigh"), 3);
    EXPECT_EQ(fHarness->Real("vOne"), 1);
    EXPECT_EQ(fHarness->Real("vFive"), 1);
    EXPECT_EQ(fHarness->Real("vTwo"), 2);
    EXPECT_EQ(fHarness->Real("vE9"), 4001);
    EXPECT_EQ(fHarness->Real("vE10"), 4001);
}

// The record moves and counts of both forms, and the designations that are
// refused without moving.
TEST_F(RecordCallbacks, RecordMovesCountsAndRefusedDesignations)
{
    AddClients(5);
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        const std::string f = std::to_string(form);
        const std::string text = "Select all records([Clients])\n"
                                 "vE1:=CT_Db(" +
                                 Sel(cbFirstRecord) + ";" + f +
                                 ";1;0;0;0;\"\";0)\n"
                                 "vBefore:=0\nvE2:=CT_Db(" +
                                 Sel(cbBeforeSelection) + ";" + f +
                                 ";1;0;vBefore;0;\"\";0)\n"
                                 "vCount:=0\nvE3:=CT_Db(" +
                                 Sel(cbRecordsInSelection) + ";" + f +
                                 ";1;0;vCount;0;\"\";0)\n"
                                 "vE4:=CT_Db(" +
                                 Sel(cbGotoSelectedRecord) + ";" + f +
                                 ";1;0;0;3;\"\";0)\n"
                                 "vPos:=0\nvE5:=CT_Db(" +
                                 Sel(cbSelectedRecordNumber) + ";" + f +
                                 ";1;0;vPos;0;\"\";0)\n"
                                 "vRec:=0\nvE6:=CT_Db(" +
                                 Sel(cbRecordNumber) + ";" + f +
                                 ";1;0;0;vRec;\"\";0)\n"
                                 "vCode:=[Clients]Code\n"
                                 "vE7:=CT_Db(" +
                                 Sel(cbGotoSelectedRecord) + ";" + f +
                                 ";1;0;0;5;\"\";0)\n"
                                 "vStay:=[Clients]Code\n"
                                 "vE8:=CT_Db(" +
                                 Sel(cbGotoRecord) + ";" + f +
                                 ";1;0;0;vRec;\"\";0)\n"
                                 "vOnly:=Records in selection([Clients])\n"
                                 "vE9:=CT_Db(" +
                                 Sel(cbGotoRecord) + ";" + f +
                                 ";1;0;0;-1;\"\";0)\n"
                                 "vE10:=CT_Db(" +
                                 Sel(cbNextRecord) + ";" + f +
                                 ";0;0;0;0;\"\";0)\n"
                                 "vE11:=CT_Db(" +
                                 Sel(cbNextRecord) + ";" + f +
                                 ";4;0;0;0;\"\";0)\n"
                                 "vEnd:=0\nvE12:=CT_Db(" +
                                 Sel(cbNextRecord) + ";" + f +
                                 ";1;0;0;0;\"\";0)\n"
                                 "vE13:=CT_Db(" +
                                 Sel(cbEndSelection) + ";" + f +
                                 ";1;0;vEnd;0;\"\";0)\n"
                                 "vAccess:=2\nvE14:=CT_Db(" +
                                 Sel(cbCanAccessTable) + ";" + f +
                                 ";1;0;vAccess;0;\"\";0)\n"
                                 "vNoAccess:=2\nvE15:=CT_Db(" +
                                 Sel(cbCanAccessTable) + ";" + f + ";7;0;vNoAccess;0;\"\";0)\n";
        ASSERT_EQ(fHarness->Run(text), 0);
        for (const char* e : {"vE1", "vE2", "vE3", "vE4", "vE5", "vE6", "vE8", "vE12", "vE13", "vE14", "vE15"})
            EXPECT_EQ(fHarness->Real(e), 0) << e;
        EXPECT_EQ(fHarness->Real("vBefore"), 0);
        EXPECT_EQ(fHarness->Real("vCount"), 5);
        EXPECT_EQ(fHarness->Real("vPos"), 3) << "0-based";
        EXPECT_EQ(fHarness->Real("vCode"), 4);
        EXPECT_EQ(fHarness->Real("vE7"), 4002) << "position equal to the count";
        EXPECT_EQ(fHarness->Real("vStay"), 4) << "the refused move leaves the record";
        EXPECT_EQ(fHarness->Real("vOnly"), 1);
        EXPECT_EQ(fHarness->Real("vE9"), 4002);
        EXPECT_EQ(fHarness->Real("vE10"), 4001);
        EXPECT_EQ(fHarness->Real("vE11"), 4001);
        EXPECT_EQ(fHarness->Real("vEnd"), 1);
        EXPECT_EQ(fHarness->Real("vAccess"), 1);
        EXPECT_EQ(fHarness->Real("vNoAccess"), 0);
    }
}

// Every kind of field read and written by the plug-in in both forms, the
// attributes of a field and the name of a table.
TEST_F(RecordCallbacks, FieldValuesOfEveryKindInBothForms)
{
    struct Case {
        int16_t fField;
        int fKind;
        int32_t fNumber;   // the number written (dates as yyyymmdd)
        const char* fText;
        double fReal;
    };
    const Case cases[] = {
        {1, 2, 0, "body text", 0}, {2, 30, 0, "blob!", 0}, {4, 6, 1, "", 0}, {5, 8, -1234, "", 0}, {6, 11, 3723, "", 0},
    };
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        const std::string f = std::to_string(form);
        ASSERT_EQ(fHarness->Run("Create new record([Notes])\nSave current record([Notes])\n"), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fField);
            const std::string field = std::to_string(c.fField);
            ASSERT_EQ(fHarness->Run("vKind:=0\nvSetE:=CT_Db(" + Sel(cbSetFieldValue) + ";" + f + ";3;" + field +
                                    ";vKind;" + std::to_string(c.fNumber) + ";\"" + c.fText +
                                    "\";0)\nSave current record([Notes])\nvText:=\"" + std::string(20, '.') +
                                    "\"\nvNumber:=0\nvGetE:=CT_Db(" + Sel(cbGetFieldValue) + ";" + f + ";3;" + field +
                                    ";vKind;vNumber;vText;0)\n"),
                      0);
            EXPECT_EQ(fHarness->Real("vSetE"), 0);
            EXPECT_EQ(fHarness->Real("vGetE"), 0);
            EXPECT_EQ(fHarness->Real("vKind"), c.fKind);
            if (c.fText[0] != 0)
                EXPECT_EQ(fHarness->Text("vText").substr(0, std::strlen(c.fText)), c.fText);
            else
                EXPECT_EQ(fHarness->Real("vNumber"), c.fNumber);
        }
        ASSERT_EQ(fHarness->Run("vE:=CT_Db(" + Sel(cbSetFieldValue) + ";" + f +
                                ";1;3;0;0;\"\";12.5)\nvAfter:=[Clients]Amount\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vE"), 4004) << "no current record";
    }
    // The attributes of a field and the table's name.
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        const std::string f = std::to_string(form);
        ASSERT_EQ(fHarness->Run("vName:=\"" + std::string(10, '.') + "\"\nvKind:=0\nvLength:=0\nvE1:=CT_Db(" +
                                Sel(cbFieldAttributes) + ";" + f + ";1;1;vKind;0;vName;0)\nvTable:=\"" +
                                std::string(10, '.') + "\"\nvHidden:=9\nvE2:=CT_Db(" + Sel(cbTableName) + ";" + f +
                                ";3;0;vHidden;0;vTable;0)\nvOther:=\"\"\nvE3:=CT_Db(" + Sel(cbTableName) + ";" + f +
                                ";0;0;0;0;vOther;0)\nvE4:=CT_Db(" + Sel(cbFieldAttributes) + ";" + f +
                                ";8;1;0;0;vOther;0)\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vE1"), 0);
        EXPECT_EQ(fHarness->Text("vName"), "Name......");
        EXPECT_EQ(fHarness->Real("vKind"), 0);
        EXPECT_EQ(fHarness->Real("vE2"), 0);
        EXPECT_EQ(fHarness->Text("vTable"), "Notes.....");
        EXPECT_EQ(fHarness->Real("vHidden"), 0);
        EXPECT_EQ(fHarness->Real("vE3"), 4001);
        EXPECT_EQ(fHarness->Real("vE4"), 4001);
    }
}

// 504 of three fields: arrays the plug-in owns, with the selection's
// values, for the whole selection or a range.
TEST_F(RecordCallbacks, SelectionToArraysGivesArraysThePluginOwns)
{
    AddClients(6);
    char** (*take)() = nullptr;
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        ASSERT_EQ(fHarness->Run("Query records([Clients];[Clients]Code;>;1)\nvAll:=CT_Arrays(1;1;2;3;0;0;" +
                                std::to_string(form) + ")\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vAll"), 0);
        if (take == nullptr) {
            void* symbol = nullptr;
            for (const auto& entry : fs::recursive_directory_iterator(fPluginRoot / "Plugins"))
                if (entry.path().filename() == "TestPluginC") {
                    void* handle = ::dlopen(entry.path().string().c_str(), RTLD_NOW | RTLD_NOLOAD);
                    ASSERT_NE(handle, nullptr);
                    symbol = ::dlsym(handle, "CT_TakeArrays");
                    ::dlclose(handle);
                }
            take = reinterpret_cast<char** (*)()>(symbol);
            ASSERT_NE(take, nullptr);
        }
        char** result = take();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetHandleSize(result), 2 + 3 * 14);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*result);
        int16_t count = 0;
        std::memcpy(&count, bytes, 2);
        ASSERT_EQ(count, 3);
        struct Entry {
            int16_t fKind;
            int32_t fCount;
            char** fData;
        } entries[3];
        for (int n = 0; n < 3; ++n) {
            std::memcpy(&entries[n].fKind, bytes + 2 + 14 * n, 2);
            std::memcpy(&entries[n].fCount, bytes + 4 + 14 * n, 4);
            std::memcpy(&entries[n].fData, bytes + 8 + 14 * n, 8);
            EXPECT_EQ(entries[n].fCount, 5);
            ASSERT_NE(entries[n].fData, nullptr);
        }
        EXPECT_EQ(entries[0].fKind, form == 0 ? CV_StrUnicodeArray : CV_StrFixArray) << "alpha 40 in the short form";
        EXPECT_EQ(entries[1].fKind, CV_LongArray);
        EXPECT_EQ(entries[2].fKind, CV_RealArray);
        // Element 0 first, then the records in selection order.
        const auto* codes = reinterpret_cast<const int32_t*>(*entries[1].fData);
        const auto* amounts = reinterpret_cast<const double*>(*entries[2].fData);
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(codes[n], n + 1);
            EXPECT_DOUBLE_EQ(amounts[n], (n + 1) / 2.0);
        }
        // The plug-in's to dispose of.
        datatest::Cell names{};
        BuildEmptyCV(CV_Undefined, 0, &names);
        names.fKind = uint8_t(entries[0].fKind);
        cv_SetArrayCount(names, entries[0].fCount);
        cv_SetArrayHandle(names, entries[0].fData);
        DisposeCV(&names);
        effhandle(entries[1].fData);
        effhandle(entries[2].fData);
        effhandle(result);
    }
    // A range: records 2 and 3 of the selection.
    ASSERT_EQ(fHarness->Run("vRange:=CT_Arrays(1;1;2;3;2;2;0)\n"), 0);
    EXPECT_EQ(fHarness->Real("vRange"), 0);
    char** result = take();
    ASSERT_NE(result, nullptr);
    int32_t elements = 0;
    char** data = nullptr;
    std::memcpy(&elements, *result + 4 + 14, 4);
    std::memcpy(&data, *result + 8 + 14, 8);
    EXPECT_EQ(elements, 2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<const int32_t*>(*data)[1], 3);
    for (int n = 0; n < 3; ++n) {
        std::memcpy(&data, *result + 8 + 14 * n, 8);
        if (n == 0) {
            datatest::Cell names{};
            BuildEmptyCV(CV_Undefined, 0, &names);
            names.fKind = CV_StrUnicodeArray;
            cv_SetArrayCount(names, 2);
            cv_SetArrayHandle(names, data);
            DisposeCV(&names);
        } else {
            effhandle(data);
        }
    }
    effhandle(result);
    ASSERT_EQ(fHarness->Run("vBad:=CT_Arrays(1;1;2;9;0;0;0)\n"), 0);
    EXPECT_EQ(fHarness->Real("vBad"), 4003);
    EXPECT_EQ(take(), nullptr);
}

// A record packed by the plug-in and unpacked into a new record; a cut
// block is refused and no record is half written (the data file agrees).
TEST_F(RecordCallbacks, PackedRecordsComeBackWholeOrNotAtAll)
{
    AddClients(1);
    ASSERT_EQ(fHarness->Run("Select all records([Clients])\nGo to first record([Clients])\nvSize:=CT_Pack(1;0;0)\n"
                            "Unload current record([Clients])\nReduce selection([Clients];0)\n"
                            "vCut:=CT_Pack(1;1;5)\nvCount:=Records in table([Clients])\n"
                            "vWhole:=CT_Pack(1;1;0)\n[Clients]Code:=2\nSave current record([Clients])\n"
                            "vAfter:=Records in table([Clients])\nvBadTable:=CT_Pack(12;0;0)\n"),
              0);
    EXPECT_GT(fHarness->Real("vSize"), 0);
    EXPECT_EQ(fHarness->Real("vCut"), ovak::kUnpackRecord_Failed);
    EXPECT_EQ(fHarness->Real("vCount"), 1) << "nothing half written";
    EXPECT_EQ(fHarness->Real("vWhole"), 0);
    EXPECT_EQ(fHarness->Real("vAfter"), 2);
    EXPECT_EQ(fHarness->Real("vBadTable"), 4001);
    const auto rows = DataFileRows("SELECT * FROM \"Clients\"");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[1].find("C1"), std::string::npos) << rows[1];
}

// The handle a short-form read hands over is kept per process: the next
// read disposes of it, another process's read does not, and the end of the
// process does. A text above 32000 bytes gives -1 and the whole handle.
TEST_F(RecordCallbacks, ShortFormReadsKeepTheirHandleForTheProcess)
{
    ASSERT_EQ(fHarness->Run("Create new record([Notes])\n[Notes]Body:=\"x\"*40000\nSave current record([Notes])\n"
                            "vLength:=Length of a text([Notes]Body)\n"),
              0);
    ASSERT_EQ(fHarness->Real("vLength"), 40000);
    DirectCall call(*fHarness);
    call.Short().tableNum = kNotes;
    call.Short().fieldNum = 1;
    call.ShortForm(cbGetFieldValue);
    ASSERT_EQ(call.Short().error, 0);
    char** first = call.Short().textHandle;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(call.Short().textLength, -1);
    EXPECT_EQ(GetHandleSize(first), 40000);
    EXPECT_EQ(plugins_detail::data_KeptBlobOfProcess(processid()), first);

    // Another process's handle is not touched by this process's reads.
    const int32_t other = processid() + 1000;
    char** theirs = nouvhandle(8);
    plugins_detail::data_KeepBlobForProcess(other, theirs);
    call.Short().fieldNum = 1;
    call.ShortForm(cbGetFieldValue);
    char** second = call.Short().textHandle;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(plugins_detail::data_KeptBlobOfProcess(processid()), second);
    EXPECT_EQ(plugins_detail::data_KeptBlobOfProcess(other), theirs);
    EXPECT_EQ(GetHandleSize(theirs), 8);
    // A read of a field that gives no handle still lets the kept one go.
    call.Short().fieldNum = 5;
    call.ShortForm(cbGetFieldValue);
    EXPECT_EQ(testsupport::Unpacked(call.Short().textHandle), nullptr);
    EXPECT_EQ(call.Short().textLength, 0);
    EXPECT_EQ(plugins_detail::data_KeptBlobOfProcess(processid()), nullptr);
    // The process's end disposes of its handle.
    plugins_SendProcessEvent(false, other);
    EXPECT_EQ(plugins_detail::data_KeptBlobOfProcess(other), nullptr);
}

// Designations in the field services: a table 0 without a proxy, fields
// out of range, an error on entry, and a field with no value form.
TEST_F(RecordCallbacks, FieldServicesRefuseBadDesignations)
{
    ASSERT_EQ(fHarness->Run("Create new record([Clients])\n"), 0);
    struct Case {
        int16_t fTable;
        int16_t fField;
        int16_t fEntryError;
        int16_t fError;
    };
    const Case cases[] = {
        {0, 1, 0, 4001}, {-1, 1, 0, 4001}, {4, 1, 0, 4001}, {1, 0, 0, 4003}, {1, 4, 0, 4003}, {1, 1, 77, 77},
    };
    for (int selector : {cbGetFieldValue, cbSetFieldValue, cbRelations}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << selector << " " << c.fTable << " " << c.fField);
            DirectCall call(*fHarness);
            call.Short().tableNum = c.fTable;
            call.Short().fieldNum = c.fField;
            call.Short().value1 = 99;
            call.Short().error = c.fEntryError;
            // The extended entry clears the error before the service: set it
            // after the entry's own reset through a service of the same row.
            if (c.fEntryError != 0 && selector == cbRelations)
                plugins_detail::data_ServeRelations(selector, *call.block, true);
            else if (c.fEntryError != 0)
                plugins_detail::data_ServeFieldValue(selector, *call.block, true);
            else
                call.Extended(selector);
            EXPECT_EQ(call.Short().error, c.fError);
            if (c.fError == 4001) {
                EXPECT_EQ(testsupport::Unpacked(call.Short().value1), 99) << "nothing changed";
            }
        }
    }
    // The field attributes do not check the field: kind 5, empty name.
    DirectCall call(*fHarness);
    call.Short().tableNum = 1;
    call.Short().fieldNum = 40;
    call.Extended(cbFieldAttributes);
    EXPECT_EQ(call.Short().error, 0);
    EXPECT_EQ(testsupport::Unpacked(call.Short().value1), CV_Undefined);
    EXPECT_EQ(testsupport::Unpacked(call.Short().value2), 0);
    EXPECT_EQ(call.block->uniName[0], 0);
}

// Pointers made for the plug-in: to a table, to a field, from a variable's
// name; the target read and written through the pointer; a deep copy of a
// variable, and of one that does not exist.
TEST_F(RecordCallbacks, PointersAndCopiesOfVariables)
{
    struct Case {
        int16_t fTable;
        int16_t fField;
        int16_t fError;
    };
    const Case cases[] = {{3, 0, 0}, {1, 2, 0}, {1, 9, 4003}, {9, 0, 4001}, {-2, 0, 4001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fTable << " " << c.fField);
        DirectCall call(*fHarness);
        call.Short().tableNum = c.fTable;
        call.Short().fieldNum = c.fField;
        call.ShortForm(cbGetPointer);
        EXPECT_EQ(call.Short().error, c.fError);
        char** handle = static_cast<char**>(call.Short().handle);
        if (c.fError != 0) {
            EXPECT_EQ(handle, nullptr);
            continue;
        }
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(GetHandleSize(handle), 42);
        int16_t words[3];
        std::memcpy(words, *handle, sizeof words);
        EXPECT_EQ(words[0], 0);
        EXPECT_EQ(words[1], c.fField);
        EXPECT_EQ(words[2], c.fTable);
        effhandle(handle);
    }
    // From a name, then its target read and written through the record.
    ASSERT_EQ(fHarness->Run("vTarget:=41\n"), 0);
    DirectCall call(*fHarness);
    std::memcpy(call.Short().name, "\007vTarget", 8);
    call.ShortForm(cbGetPointer);
    ASSERT_EQ(call.Short().error, 0);
    char** record = static_cast<char**>(call.Short().handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)[0], 1) << "a variable pointer";
    datatest::Cell value{};
    BuildEmptyCV(CV_Undefined, 0, &value);
    DirectCall get(*fHarness);
    get.Short().value1 = int64_t(reinterpret_cast<intptr_t>(*record));
    get.Short().handle = &value;
    get.Extended(cbGetPointerValue);
    EXPECT_EQ(get.Short().error, 0);
    int32_t number = 0;
    EXPECT_TRUE(CVToLong(value, &number, true, nullptr));
    EXPECT_EQ(number, 41);
    DisposeCV(&value);
    BuildEmptyCV(CV_Long, 0, &value);
    cv_Set<int32_t>(value, kCVOffPayload, 99);
    DirectCall set(*fHarness);
    set.Short().value1 = int64_t(reinterpret_cast<intptr_t>(*record));
    set.Short().handle = &value;
    set.Extended(cbSetPointerValue);
    EXPECT_EQ(set.Short().error, 0);
    EXPECT_EQ(fHarness->Real("vTarget"), 99);
    effhandle(record);

    // Deep copies: the plug-in owns them; an unknown variable is undefined.
    ASSERT_EQ(fHarness->Run("vWords:=\"copied text\"\n"), 0);
    for (const char* name : {"vWords", "vMissing"}) {
        SCOPED_TRACE(name);
        datatest::Cell copy{};
        BuildEmptyCV(CV_Long, 0, &copy);
        DirectCall copyCall(*fHarness);
        const size_t length = std::strlen(name);
        for (size_t i = 0; i < length; ++i)
            copyCall.block->uniName[i] = uint16_t(name[i]);
        copyCall.Short().handle = &copy;
        copyCall.Extended(cbCopyVariableValue);
        EXPECT_EQ(copyCall.Short().error, 0);
        if (name[1] == 'M') {
            EXPECT_EQ(copy.fKind, CV_Undefined);
            continue;
        }
        ovak::VString text;
        EXPECT_TRUE(CVToString(copy, text));
        EXPECT_EQ(text.ToStdString(), "copied text");
        DisposeCV(&copy);
        EXPECT_EQ(fHarness->Text("vWords"), "copied text") << "the variable keeps its own";
    }
}

// The structure's counts and relations, the default table, the automatic
// relations and the real sizes, through the short entry.
TEST_F(RecordCallbacks, StructureCountsAndShortValueServices)
{
    struct Count {
        int fSelector;
        int16_t fTable;
        int64_t fValue4;
        int64_t fValue1;
        int16_t fError;
    };
    const Count counts[] = {
        {cbCountTables, 0, 0, 3, 0},        {cbCountTables, 0, 912, 3, 0},    {cbCountTables, 0, 911, 3, 0},
        {cbCountFields, 1, 0, 3, 0},        {cbCountFields, kNotes, 0, 8, 0}, {cbCountFields, 9, 0, 0, 4001},
        {cbCountFields, 2, 912, 1, 0},      {cbCountFields, 4, 912, 0, 4001}, {cbCountFieldsVisible, 1, 912, 3, 0},
        {cbIsVirtualStructure, 0, 0, 0, 0},
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(testing::Message() << c.fSelector << " " << c.fTable << " " << c.fValue4);
        DirectCall call(*fHarness);
        call.Short().tableNum = c.fTable;
        call.Short().value4 = c.fValue4;
        call.Short().value1 = 77;
        call.ShortForm(c.fSelector);
        EXPECT_EQ(call.Short().error, c.fError);
        EXPECT_EQ(testsupport::Unpacked(call.Short().value1), c.fValue1);
    }
    // A table proxy in handle stands for tableNum 0.
    DirectCall byProxy(*fHarness);
    byProxy.Short().handle = GetCritHandle(kNotes);
    byProxy.ShortForm(cbCountFields);
    EXPECT_EQ(testsupport::Unpacked(byProxy.Short().value1), 8);
    DirectCall noProxy(*fHarness);
    noProxy.ShortForm(cbCountFields);
    EXPECT_EQ(noProxy.Short().error, 4001);

    DirectCall target(*fHarness);
    target.Short().tableNum = 1;
    target.Short().fieldNum = 2;
    target.Short().value1 = target.Short().value2 = target.Short().value3 = 5;
    target.ShortForm(cbFieldRelationTarget);
    EXPECT_EQ(target.Short().error, 0);
    EXPECT_EQ(testsupport::Unpacked(target.Short().value1), 0) << "no relation";
    target.Short().fieldNum = 9;
    target.ShortForm(cbFieldRelationTarget);
    EXPECT_EQ(target.Short().error, 4003);

    fHarness->Context().SetDefaultTable(2, db_GetBaseContext(&fHarness->Context()));
    DirectCall defaultTable(*fHarness);
    defaultTable.ShortForm(cbDefaultTable);
    EXPECT_EQ(defaultTable.Short().tableNum, 2);

    struct Size {
        int32_t fCode;
        int16_t fWord;
        int16_t fError;
    };
    for (const Size& s :
         {Size{0x7265616C, 8, 0}, Size{0x7265656C, 8, 0}, Size{0x70617373, 0, -9941}, Size{0x41424344, 99, -9941}}) {
        DirectCall call(*fHarness);
        call.Short().longValue = s.fCode;
        call.Short().wordValue = 99;
        call.ShortForm(cbRealSize);
        EXPECT_EQ(call.Short().wordValue, s.fWord) << s.fCode;
        EXPECT_EQ(call.Short().error, s.fError) << s.fCode;
    }

    // Reals of an array handle to 10 bytes and back, in the same handle.
    const double reals[3] = {0, 1.5, -2.25};
    char** array = nouvhandle(int32_t(sizeof reals));
    std::memcpy(*array, reals, sizeof reals);
    DirectCall widen(*fHarness);
    widen.Short().handle = array;
    widen.ShortForm(cbArrayRealsToExtended);
    EXPECT_EQ(widen.Short().error, 0);
    EXPECT_EQ(testsupport::Unpacked(widen.Short().handle), array);
    EXPECT_EQ(GetHandleSize(array), 30);
    widen.ShortForm(cbArrayRealsToDouble);
    EXPECT_EQ(GetHandleSize(array), 24);
    EXPECT_EQ(std::memcmp(*array, reals, sizeof reals), 0);
    effhandle(array);
}

// Sort lines in the short block: one descending criterion sorts at once;
// no line opens the order-by editor (cancelled here: nothing moves).
TEST_F(RecordCallbacks, SortLinesAndTheOrderByEditor)
{
    AddClients(5);
    ASSERT_EQ(fHarness->Run("Select all records([Clients])\n"), 0);
    DirectCall call(*fHarness);
    call.Short().tableNum = 1;
    call.block->lineCount = 1;
    const int16_t field = 3;
    std::memcpy(call.block->lines + 2, &field, 2);
    call.block->lines[6] = 5;
    call.ShortForm(cbSort);
    EXPECT_EQ(call.Short().error, 0);
    ASSERT_EQ(fHarness->Run("Go to first record([Clients])\nvFirst:=[Clients]Code\n"), 0);
    EXPECT_EQ(fHarness->Real("vFirst"), 5);

    RecordQueryPresenter presenter;
    presenter.fValidate = false;
    DirectCall editor(*fHarness);
    editor.Short().tableNum = 1;
    editor.ShortForm(cbSort);
    EXPECT_EQ(editor.Short().error, 0);
    EXPECT_EQ(presenter.fNames, std::vector<std::string>{"Order By"});
    ASSERT_EQ(fHarness->Run("Go to first record([Clients])\nvFirst:=[Clients]Code\n"), 0);
    EXPECT_EQ(fHarness->Real("vFirst"), 5) << "a cancelled editor sorts nothing";

    DirectCall negative(*fHarness);
    negative.Short().tableNum = 1;
    negative.block->lineCount = -1;
    negative.ShortForm(cbSort);
    EXPECT_EQ(negative.Short().error, 0);
    EXPECT_TRUE(presenter.fNames.size() == 1) << "a negative count opens nothing";
    DirectCall bad(*fHarness);
    bad.Short().tableNum = 12;
    bad.ShortForm(cbSort);
    EXPECT_EQ(bad.Short().error, 4001);
}

// A plug-in adds a table of three fields from its 66-byte records: the
// language sees it, its fields have the types of the legacy type table, and
// the data file holds it; a handle shorter than its count says is refused.
namespace {
std::vector<int> sDefaultFormsMade;
}   // namespace

TEST_F(RecordCallbacks, APluginAddsATableWithItsFields)
{
    // The new table is given to the maker of default forms, once.
    sDefaultFormsMade.clear();
    plugins_SetDefaultFormsMaker([](V8ZDatabase*, int16_t inTable) { sDefaultFormsMade.push_back(inTable); });
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        const std::string name = form == 0 ? "Books" : "Tools";
        ASSERT_EQ(fHarness->Run("vCut:=CT_AddTable(\"" + name + "\";" + std::to_string(form) +
                                ";10)\nvBefore:=Last table number\nvNew:=CT_AddTable(\"" + name + "\";" +
                                std::to_string(form) + ";0)\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vCut"), -50 - 1000) << "refused, nothing added";
        const int table = int(fHarness->Real("vNew"));
        ASSERT_EQ(table, int(fHarness->Real("vBefore")) + 1);
        EXPECT_EQ(sDefaultFormsMade, std::vector<int>{table});
        sDefaultFormsMade.clear();
        ASSERT_TRUE(InitTableProxies());
        ASSERT_EQ(fHarness->Run("vLast:=Last table number\nvFields:=Count of fields(" + std::to_string(table) +
                                ")\nvName:=Table name(" + std::to_string(table) + ")\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vLast"), table);
        EXPECT_EQ(fHarness->Real("vFields"), 3);
        EXPECT_EQ(fHarness->Text("vName"), name);
        VDB8ZTableProxy* proxy = GetCritHandle(int16_t(table));
        ASSERT_NE(proxy, nullptr);
        const struct {
            int16_t fField;
            const char* fName;
            int16_t fType;
        } fields[] = {{1, "Title", DB8Z_String}, {2, "Price", DB8Z_Real}, {3, "Count", DB8Z_Long}};
        for (const auto& f : fields) {
            VRefPtr<CDB8ZField> field(proxy->RetainDB8ZField(f.fField), false);
            ASSERT_TRUE(field) << f.fName;
            EXPECT_EQ(field->GetName().ToStdString(), f.fName);
            EXPECT_EQ(field->GetTyp(), f.fType) << f.fName;
        }
        EXPECT_TRUE(VRefPtr<CDB8ZField>(proxy->RetainDB8ZField(3), false)->IsUnique()) << "the unique bit";
        EXPECT_EQ(VRefPtr<CDB8ZField>(proxy->RetainDB8ZField(1), false)->GetLimitingLength(), 30);
        const auto rows = DataFileRows("SELECT count(*) FROM sqlite_master WHERE name='" + name + "'");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], "1") << "the data file holds the new table";
    }
    plugins_SetDefaultFormsMaker(nullptr);
}

// A relation made by the plug-in ("Link"/"Link_return") is the field's
// relation target afterwards; missing fields give -50; XML that is not well
// formed gives -50 and changes nothing, a definition in XML adds its table.
TEST_F(RecordCallbacks, RelationsAndElementsFromDefinitions)
{
    DirectCall missing(*fHarness);
    missing.Short().value1 = 1;
    missing.Short().value2 = 9;
    missing.Short().value3 = 2;
    missing.Short().value4 = 1;
    missing.ShortForm(cbCreateRelation);
    EXPECT_EQ(missing.Short().error, -50);

    DirectCall relate(*fHarness);
    relate.Short().value1 = 2;
    relate.Short().value2 = 1;
    relate.Short().value3 = 1;
    relate.Short().value4 = 1;
    relate.ShortForm(cbCreateRelation);
    ASSERT_EQ(relate.Short().error, 0);
    ASSERT_TRUE(InitTableProxies());
    DirectCall target(*fHarness);
    target.Short().tableNum = 2;
    target.Short().fieldNum = 1;
    target.ShortForm(cbFieldRelationTarget);
    EXPECT_EQ(target.Short().error, 0);
    EXPECT_EQ(testsupport::Unpacked(target.Short().value1), 1);
    EXPECT_EQ(testsupport::Unpacked(target.Short().value2), 1);
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(GetCritHandle(2), 1), false);
    ASSERT_TRUE(relation);

    const int16_t before = GetLastTableNo();
    const struct {
        const char* fXML;
        int16_t fError;
        int16_t fTables;
    } cases[] = {
        {"<base><table name=\"Broken\"></base>", -50, 0},
        {"<base><table name=\"FromXml\"><field name=\"Label\" type=\"10\" limiting_length=\"20\"/></table></base>", 0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fXML);
        const VString xml(c.fXML);
        DirectCall call(*fHarness);
        call.block->uniText.fLength = xml.GetLength();
        call.block->uniText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(xml.GetCPointer()));
        call.Extended(cbCreateElementsFromXml);
        EXPECT_EQ(call.Short().error, c.fError);
        ASSERT_TRUE(InitTableProxies());
        EXPECT_EQ(GetLastTableNo(), before + c.fTables);
    }
}

// Selections related through a relation the plug-in made, both ways, and
// statistics over a selection.
TEST_F(RecordCallbacks, RelatedSelectionsAndStatistics)
{
    AddClients(5);
    DirectCall relate(*fHarness);
    relate.Short().value1 = 2;   // Orders.Label -> Clients.Name
    relate.Short().value2 = 1;
    relate.Short().value3 = 1;
    relate.Short().value4 = 1;
    relate.ShortForm(cbCreateRelation);
    ASSERT_EQ(relate.Short().error, 0);
    ASSERT_TRUE(InitTableProxies());
    ASSERT_EQ(fHarness->Run("Create new record([Orders])\n[Orders]Label:=\"C2\"\nSave current record([Orders])\n"
                            "Create new record([Orders])\n[Orders]Label:=\"C4\"\nSave current record([Orders])\n"
                            "Select all records([Orders])\n"),
              0);
    DirectCall one(*fHarness);
    one.Short().fieldNum = 1;   // the clients of the orders
    one.Short().tableNum = 2;
    one.ShortForm(cbRelateOneSelection);
    EXPECT_EQ(one.Short().flagA, 1);
    ASSERT_EQ(fHarness->Run("vClients:=Records in selection([Clients])\n"
                            "Query records([Clients];[Clients]Code;<=;3)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vClients"), 2);
    DirectCall many(*fHarness);
    many.Short().tableNum = 2;   // the orders of clients 1 to 3
    many.Short().fieldNum = 1;
    many.ShortForm(cbRelateManySelection);
    EXPECT_EQ(many.Short().error, 0);
    ASSERT_EQ(fHarness->Run("vOrders:=Records in selection([Orders])\n"), 0);
    EXPECT_EQ(fHarness->Real("vOrders"), 1);
    DirectCall none(*fHarness);
    none.Short().tableNum = 1;
    none.Short().fieldNum = 2;
    none.ShortForm(cbRelateManySelection);
    EXPECT_EQ(none.Short().error, -9951) << "no relation from that field";

    ASSERT_EQ(fHarness->Run("Select all records([Clients])\n"), 0);
    const struct {
        int64_t fFunction;
        double fValue;
    } statistics[] = {{1, 7.5}, {2, 1.5}, {3, 2.5}, {4, 0.5}, {5, 0}};
    for (const auto& s : statistics) {
        DirectCall call(*fHarness);
        call.Short().tableNum = 1;
        call.Short().fieldNum = 3;
        call.Short().value1 = s.fFunction;
        call.ShortForm(cbStatistics);
        double value = -1;
        std::memcpy(&value, call.Short().realValue, sizeof value);
        EXPECT_DOUBLE_EQ(value, s.fValue) << s.fFunction;
    }
}

// The short form's selection into language arrays: names and record
// numbers of records 2 and 3 of the selection; a missing table gives -1.
TEST_F(RecordCallbacks, SubselectionsGoIntoLanguageArrays)
{
    AddClients(4);
    ASSERT_EQ(fHarness->Run("Select all records([Clients])\n"), 0);
    auto entries = [](const std::vector<std::pair<std::string, std::pair<int16_t, int16_t>>>& inEntries) {
        char** handle = nouvhandle(int32_t(42 * inEntries.size()), 0);
        for (size_t i = 0; i < inEntries.size(); ++i) {
            uint8_t* entry = reinterpret_cast<uint8_t*>(*handle) + 42 * i;
            entry[0] = uint8_t(inEntries[i].first.size());
            std::memcpy(entry + 1, inEntries[i].first.data(), entry[0]);
            entry[36] = 1;
            std::memcpy(entry + 38, &inEntries[i].second.first, 2);
            std::memcpy(entry + 40, &inEntries[i].second.second, 2);
        }
        return handle;
    };
    char** handle = entries({{"aNames", {1, 1}}, {"aNumbers", {1, 0}}});
    DirectCall call(*fHarness);
    call.Short().handle = handle;
    call.Short().value1 = 2;
    call.Short().value2 = 3;
    call.Short().value3 = 2;
    call.ShortForm(cbSubselectionToArray);
    EXPECT_EQ(call.Short().error, 0);
    effhandle(handle);
    ASSERT_EQ(fHarness->Run("vCount:=Array length(aNames)\nvFirst:=aNames{1}\nvLast:=aNames{2}\n"
                            "vNumbers:=Array length(aNumbers)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vCount"), 2);
    EXPECT_EQ(fHarness->Text("vFirst"), "C2");
    EXPECT_EQ(fHarness->Text("vLast"), "C3");
    EXPECT_EQ(fHarness->Real("vNumbers"), 2);

    char** bad = entries({{"aNames", {9, 1}}});
    DirectCall refused(*fHarness);
    refused.Short().handle = bad;
    refused.Short().value1 = 1;
    refused.Short().value2 = 4;
    refused.Short().value3 = 1;
    refused.ShortForm(cbSubselectionToArray);
    EXPECT_EQ(refused.Short().error, -1);
    effhandle(bad);
}

// What a pointer designates: an array's kind and element count, a
// variable's kind; a nil record gives -1.
namespace {

// What 713 answers for the variable of a Pascal name, through a pointer
// made by 513 (-2 when no pointer could be made).
int64_t DeprecatedPictureAnswerOf(interp_test::Harness& ioHarness, const char* inPascalName)
{
    DirectCall make(ioHarness);
    std::memcpy(make.Short().name, inPascalName, size_t(inPascalName[0]) + 1);
    make.ShortForm(cbGetPointer);
    if (make.Short().error != 0 || make.Short().handle == nullptr)
        return -2;
    char** record = static_cast<char**>(make.Short().handle);
    DirectCall deprecated(ioHarness);
    deprecated.Short().value1 = int64_t(reinterpret_cast<intptr_t>(*record));
    deprecated.ShortForm(cbIsDeprecatedPicture);
    effhandle(record);
    return deprecated.Short().value2;
}

}   // namespace

TEST_F(RecordCallbacks, PropertiesOfWhatAPointerDesignates)
{
    ASSERT_EQ(fHarness->Run("Declare longint array(aList;7)\nvWord:=\"w\"\n"), 0);
    const struct {
        const char* fName;
        int64_t fKind;
        int64_t fCount;
    } cases[] = {{"\005aList", CV_LongArray, 7}, {"\005vWord", CV_StrUnicode, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName + 1);
        DirectCall make(*fHarness);
        std::memcpy(make.Short().name, c.fName, size_t(c.fName[0]) + 1);
        make.ShortForm(cbGetPointer);
        ASSERT_EQ(make.Short().error, 0);
        char** record = static_cast<char**>(make.Short().handle);
        DirectCall properties(*fHarness);
        properties.Short().value1 = int64_t(reinterpret_cast<intptr_t>(*record));
        properties.ShortForm(cbPointerValueProperties);
        EXPECT_EQ(properties.Short().error, 0);
        EXPECT_EQ(testsupport::Unpacked(properties.Short().value1), c.fKind);
        EXPECT_EQ(testsupport::Unpacked(properties.Short().value3), c.fCount);
        effhandle(record);
    }
    std::vector<uint8_t> nil(42, 0);
    DirectCall none(*fHarness);
    none.Short().value1 = int64_t(reinterpret_cast<intptr_t>(nil.data()));
    none.ShortForm(cbPointerValueProperties);
    EXPECT_EQ(none.Short().error, -1);

    // Whether a picture is of a deprecated kind: a readable value that holds
    // no picture (a text, an empty picture) answers 1, a nil pointer 0; a
    // PNG picture is tested with the fields' pictures below.
    ASSERT_EQ(fHarness->Run("Declare picture(vEmpty)\n"), 0);
    for (const char* name : {"\005vWord", "\006vEmpty"}) {
        SCOPED_TRACE(name + 1);
        EXPECT_EQ(DeprecatedPictureAnswerOf(*fHarness, name), 1);
    }
    DirectCall noPicture(*fHarness);
    noPicture.Short().value1 = int64_t(reinterpret_cast<intptr_t>(nil.data()));
    noPicture.ShortForm(cbIsDeprecatedPicture);
    EXPECT_EQ(testsupport::Unpacked(noPicture.Short().value2), 0);
}

// Pictures and objects between a field and the plug-in: a picture handle
// of the short form becomes the field's picture and comes back as a kept
// handle; the extended form gets a picture object of its own; an object
// field hands over its object, retained.
TEST_F(RecordCallbacks, PicturesAndObjectsOfFields)
{
    static const uint8_t kPNG[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                   0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
                                   0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                   0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    ASSERT_EQ(fHarness->Run("Create new record([Notes])\n[Notes]Extra:=Json parse(\"{\\\"a\\\":1}\")\n"), 0);
    char** png = nouvhandle(int32_t(sizeof kPNG));
    std::memcpy(*png, kPNG, sizeof kPNG);
    DirectCall write(*fHarness);
    write.Short().tableNum = kNotes;
    write.Short().fieldNum = 7;
    write.Short().textHandle = png;
    write.ShortForm(cbSetFieldValue);
    EXPECT_EQ(write.Short().error, 0);
    EXPECT_EQ(GetHandleSize(png), int32_t(sizeof kPNG)) << "the plug-in's handle stays as it was";
    effhandle(png);
    // A PNG picture is of no deprecated kind.
    ASSERT_EQ(fHarness->Run("vPng:=[Notes]Photo\n"), 0);
    EXPECT_EQ(DeprecatedPictureAnswerOf(*fHarness, "\004vPng"), 0);

    DirectCall readShort(*fHarness);
    readShort.Short().tableNum = kNotes;
    readShort.Short().fieldNum = 7;
    readShort.ShortForm(cbGetFieldValue);
    EXPECT_EQ(readShort.Short().error, 0);
    ASSERT_NE(testsupport::Unpacked(readShort.Short().textHandle), nullptr);
    EXPECT_GT(GetHandleSize(readShort.Short().textHandle), 8);
    EXPECT_EQ(plugins_detail::data_KeptBlobOfProcess(processid()), testsupport::Unpacked(readShort.Short().textHandle));

    DirectCall readExtended(*fHarness);
    readExtended.Short().tableNum = kNotes;
    readExtended.Short().fieldNum = 7;
    readExtended.Extended(cbGetFieldValue);
    EXPECT_EQ(readExtended.Short().error, 0);
    ASSERT_NE(testsupport::Unpacked(readExtended.block->picture), nullptr);
    // The plug-in's copy goes back into the field, and is then deleted; a
    // picture pointer the services did not lend is refused.
    DirectCall writeBack(*fHarness);
    writeBack.Short().tableNum = kNotes;
    writeBack.Short().fieldNum = 7;
    writeBack.block->picture = readExtended.block->picture;
    writeBack.Extended(cbSetFieldValue);
    EXPECT_EQ(writeBack.Short().error, 0);
    writeBack.Extended(cbDeletePicture);
    EXPECT_EQ(writeBack.Short().error, 0);
    VPicture foreign;
    writeBack.block->picture = &foreign;
    writeBack.Extended(cbSetFieldValue);
    EXPECT_EQ(writeBack.Short().error, -1);
    DirectCall readAgain(*fHarness);
    readAgain.Short().tableNum = kNotes;
    readAgain.Short().fieldNum = 7;
    readAgain.ShortForm(cbGetFieldValue);
    ASSERT_NE(testsupport::Unpacked(readAgain.Short().textHandle), nullptr);
    EXPECT_EQ(GetHandleSize(readAgain.Short().textHandle), int32_t(sizeof kPNG)) << "the field keeps its picture";

    DirectCall object(*fHarness);
    object.Short().tableNum = kNotes;
    object.Short().fieldNum = 8;
    object.Extended(cbGetFieldValue);
    EXPECT_EQ(object.Short().error, 0);
    EXPECT_EQ(testsupport::Unpacked(object.Short().value1), CV_Object);
    auto* json = static_cast<VJSONObject*>(object.block->object);
    ASSERT_NE(json, nullptr);
    json->Release();   // retained for the plug-in
}

// Field references parsed from their names, and virtual positions: numbers
// stay without a virtual structure; with one (Orders shown first, Clients
// second with its fields Amount then Name) positions and numbers convert
// both ways, and positions outside it give 4001 and 4003 (on a structure
// of the test's own: the fixture's database defines none).
namespace {

std::vector<std::string> sPopUpShown;
int sPopUpPick = -1, sPopUpSubPick = -1;

const VMenuItem* PickFromPopUp(VMenu& inMenu, const VMouseEvent&, const VWindow&)
{
    sPopUpShown.clear();
    for (size_t i = 0; i < inMenu.GetCount(); ++i)
        sPopUpShown.push_back(inMenu.GetItem(i)->GetTitle().ToStdString());
    VMenuItem* item = sPopUpPick >= 0 ? inMenu.GetItem(size_t(sPopUpPick)) : nullptr;
    if (item == nullptr || sPopUpSubPick < 0)
        return item;
    return item->GetSubMenu() != nullptr ? item->GetSubMenu()->GetItem(size_t(sPopUpSubPick)) : nullptr;
}

}   // namespace

// The pop-up menus of fields: one table's fields (pictures left out with
// 17272, BLOBs and objects never listed) and every table's, the choice
// coming back as numbers and a name; a cancelled menu gives 0 and no name.
TEST_F(RecordCallbacks, PopUpMenusOfFieldsGiveTheChosenField)
{
    dbfm_detail::SetPopUpMenuProc(&PickFromPopUp);
    auto uniName2 = [](DirectCall& inCall) {
        return plugins_detail::sys_UniField(inCall.block->uniName2, 256).ToStdString();
    };
    {
        sPopUpPick = 1;
        DirectCall one(*fHarness);
        one.Short().tableNum = kNotes;
        one.Extended(cbPopupMenuFiles);
        EXPECT_EQ(sPopUpShown, (std::vector<std::string>{"Body", "When", "Flag", "Small", "Clock", "Photo"}));
        EXPECT_EQ(one.Short().fieldNum, 3);
        EXPECT_EQ(uniName2(one), "When");
    }
    {
        DirectCall noPictures(*fHarness);
        noPictures.Short().tableNum = kNotes;
        noPictures.Short().fieldNum = 17272;
        noPictures.Extended(cbPopupMenuFiles);
        EXPECT_EQ(sPopUpShown.size(), 5u);
        EXPECT_EQ(std::find(sPopUpShown.begin(), sPopUpShown.end(), "Photo"), sPopUpShown.end());
    }
    {
        sPopUpPick = 2;
        sPopUpSubPick = 0;
        DirectCall all(*fHarness);
        all.Extended(cbPopupMenuAll);
        EXPECT_EQ(all.Short().tableNum, kNotes);
        EXPECT_EQ(all.Short().fieldNum, 1);
        EXPECT_EQ(uniName2(all), "[Notes]Body");
    }
    {
        sPopUpPick = -1;
        DirectCall cancelled(*fHarness);
        cancelled.Short().tableNum = kNotes;
        cancelled.Short().fieldNum = 4;
        std::memcpy(cancelled.block->uniName2, u"stale", 12);
        cancelled.Extended(cbPopupMenuAll);
        EXPECT_EQ(cancelled.Short().fieldNum, 0);
        EXPECT_EQ(cancelled.Short().tableNum, 0);
        EXPECT_EQ(uniName2(cancelled), "");
    }
    dbfm_detail::SetPopUpMenuProc(nullptr);
}

TEST_F(RecordCallbacks, FieldNamesAndVirtualPositions)
{
    const struct {
        const char* fText;
        int16_t fTable;
        int16_t fField;
    } names[] = {{"[Clients]Amount", 1, 3}, {"[Orders]Label", 2, 1}, {"vNothing", 0, 0}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.fText);
        DirectCall call(*fHarness);
        for (size_t i = 0; n.fText[i] != 0; ++i)
            call.block->uniName[i] = uint16_t(n.fText[i]);
        call.Extended(cbFieldName);
        EXPECT_EQ(call.Short().tableNum, n.fTable);
        EXPECT_EQ(call.Short().fieldNum, n.fField);
    }
    // Names looked up among virtual tables find nothing without them.
    DirectCall byName(*fHarness);
    std::memcpy(byName.Short().name, "\007Clients", 8);
    byName.ShortForm(cbTableNumberByName);
    EXPECT_EQ(testsupport::Unpacked(byName.Short().value1), -1);
    EXPECT_EQ(byName.Short().error, 0);
    int64_t record[4] = {5, 5, 0, 911};
    DirectCall fieldByName(*fHarness);
    std::memcpy(fieldByName.Short().name, "\007Clients", 8);
    std::memcpy(fieldByName.Short().shortString, "\004Name", 5);
    fieldByName.Short().value1 = int64_t(reinterpret_cast<intptr_t>(record));
    fieldByName.ShortForm(cbFieldNumberByName);
    EXPECT_EQ(record[0], -1);
    EXPECT_EQ(record[1], -1);

    DirectCall unchanged(*fHarness);
    unchanged.Short().tableNum = 2;
    unchanged.Short().fieldNum = 1;
    unchanged.ShortForm(cbFromVirtualField);
    EXPECT_EQ(unchanged.Short().error, 0);
    EXPECT_EQ(unchanged.Short().tableNum, 2);

    VVirtualStructure structure;
    ASSERT_TRUE(
        structure.SetVirtualTables({{VString("Orders"), GetCritHandle(2)}, {VString("Clients"), GetCritHandle(1)}}));
    auto* fields = new VectorOfStVirtualField;
    fields->fFields = {{VString("Amount"), 3}, {VString("Name"), 1}};
    ASSERT_TRUE(structure.SetVirtualFields(GetCritHandle(1), fields));
    fields->Release();
    const struct {
        bool fToReal;
        bool fWithField;
        int16_t fTable, fField;
        int16_t fError, fTableOut, fFieldOut;
    } cases[] = {
        {true, false, 1, 0, 0, 2, 0},    {true, true, 2, 1, 0, 1, 3},      {true, true, 2, 3, 4003, 0, 0},
        {true, false, 5, 0, 4001, 0, 0}, {false, true, 1, 1, 0, 2, 2},     {false, false, 2, 0, 0, 1, 0},
        {false, true, 1, 2, 4003, 2, 0}, {false, false, 3, 0, 4001, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fToReal << " " << c.fTable << " " << c.fField);
        short table = c.fTable, field = c.fField;
        const int16_t error = c.fToReal
                                  ? _ConvertFromVirtualFieldNum(&structure, table, c.fWithField ? &field : nullptr)
                                  : _ConvertToVirtualFieldNum(&structure, table, c.fWithField ? &field : nullptr);
        EXPECT_EQ(error, c.fError);
        EXPECT_EQ(table, c.fTableOut);
        if (c.fWithField) {
            EXPECT_EQ(field, c.fFieldOut);
        }
    }
}
