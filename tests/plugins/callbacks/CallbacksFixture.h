// The fixture of the callback tests: the data fixture's engine base with a
// third table of the other field kinds, the C11 test plug-in loaded from a
// Plugins folder of its own and given to the methods, the data file read
// back through SQLite, and blocks for calling the entries directly inside
// a plug-in call of the fixture's process.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "database/V8ZDatabase_engine.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ProcessNumbers8Z.h"

namespace callbacks_test {

using namespace ovak;
namespace fs = std::filesystem;

constexpr int16_t kNotes = 3;   // Body text, Data BLOB, When date, Flag boolean, Small integer, Clock time,
                                // Photo picture, Extra object

// The fixture's database with a third table of the other field kinds, the
// C11 test plug-in loaded from a Plugins folder of its own and given to
// the methods.
class CallbacksFixture : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        if (HasFatalFailure())
            return;
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> notes(
            fBase->CreateTable(VString("Notes"),
                               {datatest::FieldDef("Body", DB8Z_Text), datatest::FieldDef("Data", DB8Z_Blob),
                                datatest::FieldDef("When", DB8Z_Time), datatest::FieldDef("Flag", DB8Z_Bool),
                                datatest::FieldDef("Small", DB8Z_Word), datatest::FieldDef("Clock", DB8Z_Duration),
                                datatest::FieldDef("Photo", DB8Z_Image), datatest::FieldDef("Extra", DB8Z_Object)},
                               err),
            false);
        ASSERT_TRUE(notes) << err;
        ASSERT_TRUE(InitTableProxies());
        std::string pattern = (fs::temp_directory_path() / "ovak-plugin-data-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fPluginRoot = pattern;
        fs::create_directories(fPluginRoot / "Plugins");
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", fPluginRoot / "Plugins" / "TestPluginC.bundle",
                 fs::copy_options::recursive);
        fList = std::make_unique<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString((fPluginRoot / "Plugins").string().c_str())), 3));
        fList->SetReady();
        (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
        fHarness->SetPlugins(fList.get());
    }
    void TearDown() override
    {
        plugins_detail::data_ForgetProcessBlob(processid());
        DataFixture::TearDown();
        fList.reset();
        std::error_code ec;
        fs::remove_all(fPluginRoot, ec);
    }

    // Rows of a query on the data file, read through a connection of its
    // own, each row's columns joined by "|".
    std::vector<std::string> DataFileRows(const std::string& inSQL)
    {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((fDir + "/d.8zd").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, inSQL.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::string row;
                    for (int c = 0; c < sqlite3_column_count(st); ++c) {
                        const unsigned char* text = sqlite3_column_text(st, c);
                        row += (c > 0 ? "|" : "") +
                               std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
                    }
                    rows.push_back(row);
                }
                sqlite3_finalize(st);
            } else {
                rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
            }
        }
        sqlite3_close(db);
        return rows;
    }

    // Clients "C1".."Cn" with codes 1..n and amounts n/2, in one call.
    void AddClients(int inCount)
    {
        ASSERT_EQ(
            fHarness->Run("Declare text array(aName;" + std::to_string(inCount) + ")\nDeclare longint array(aCode;" +
                          std::to_string(inCount) + ")\nDeclare real array(aAmount;" + std::to_string(inCount) +
                          ")\nFor($i;1;" + std::to_string(inCount) +
                          ")\naName{$i}:=\"C\"+Value to text($i)\naCode{$i}:=$i\naAmount{$i}:=$i/2\nEnd for\n"
                          "Arrays to selection(aName;[Clients]Name;aCode;[Clients]Code;aAmount;[Clients]Amount)\n"),
            0);
    }

    fs::path fPluginRoot;
    std::unique_ptr<V8ZLoadedPluginList> fList;
};

// The selector numbers the methods pass, as text.
inline std::string Sel(int inSelector) { return std::to_string(inSelector); }

// A block for calling the entries directly, inside a plug-in call of the
// fixture's process.
struct DirectCall {
    explicit DirectCall(interp_test::Harness& ioHarness) : fContext(1, &ioHarness.Context())
    {
        block = std::make_unique<parmex>();
        std::memset(block.get(), 0, sizeof *block);
    }
    parm& Short() { return block->shortBlock; }
    void Extended(int inSelector) { entreeexterneex(inSelector, block.get()); }
    // Doubles in realValue.
    void ShortForm(int inSelector) { entreeexterne(-inSelector, &block->shortBlock); }

    V8ZPluginContext fContext;
    std::unique_ptr<parmex> block;
};

}   // namespace callbacks_test
