// An older binary structure opened by the opening chain: a structure of
// version 16 (form and method lists of the version-6 layout, legacy
// settings resources, the dropped "IN8Z"), written in either byte order by
// a writer of the test's own straight into the structure's resource table
// (the sqlite3 program), is converted in place when the start-up
// parameters allow it and refused when they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VTypes.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VSwapResource.h"
#include "tests/importexport/RunProgram.h"
#include "toolbox/tasks/VPreferences.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

using Bytes = std::vector<uint8_t>;

// Values written in the order of the fixture (big-endian or the machine's).
struct Writer {
    bool fBig;
    Bytes fBytes;
    void Put16(size_t inAt, uint16_t inValue)
    {
        fBytes[inAt] = uint8_t(fBig ? inValue >> 8 : inValue);
        fBytes[inAt + 1] = uint8_t(fBig ? inValue : inValue >> 8);
    }
    void Put32(size_t inAt, uint32_t inValue)
    {
        for (int i = 0; i < 4; ++i)
            fBytes[inAt + size_t(i)] = uint8_t(inValue >> (fBig ? 24 - 8 * i : 8 * i));
    }
    void PutName(size_t inAt, const char* inName)
    {
        fBytes[inAt] = uint8_t(std::strlen(inName));
        std::memcpy(&fBytes[inAt + 1], inName, std::strlen(inName));
    }
};

uint32_t TypeOf(const char* inType)
{
    return uint32_t(uint8_t(inType[0])) << 24 | uint32_t(uint8_t(inType[1])) << 16 | uint32_t(uint8_t(inType[2])) << 8 |
           uint32_t(uint8_t(inType[3]));
}

std::string Hex(const Bytes& inBytes)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : inBytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

Bytes FromHex(const std::string& inHex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < inHex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(inHex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class OlderStructureOpening : public ::testing::TestWithParam<bool> {
public:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() /
                ("older_structure_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        VErrorContext::Current().Clear();
        // The byte order of the product's resources: the rules, and the
        // form lists of both layouts (their print records are empty here).
        ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
        SetResourceTypeSwapper(FourCC("TF8Z"), [](bool inToNative, int32_t inSize, void* ioData) {
            VFormList_resource::ByteSwapResource(ioData, inSize, inToNative, nullptr);
            return true;
        });
        SetLegacyResourceTypeSwapper(FourCC("TF8Z"), [](bool inToNative, int32_t inSize, void* ioData) {
            VFormList_resource::ByteSwapV6Resource(ioData, inSize, inToNative, nullptr);
            return true;
        });
        SetResourceTypeSwapper(FourCC("TP8Z"), [](bool inToNative, int32_t inSize, void* ioData) {
            VMethodList_resource::ByteSwapResource(ioData, inSize, inToNative);
            return true;
        });
        std::ofstream(fRoot / "def.xml") << "<base name=\"Old\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                            "</table></base>";
        fStructure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Old.8ZB").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
        ASSERT_NO_FATAL_FAILURE(WriteOlderStructure());
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        SetLegacyResourceTypeSwapper(FourCC("TF8Z"), nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }

    V8ZDatabase_application* Open(int32_t inMode)
    {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        params->SetDataless(true);
        params->SetStructureConversionMode(inMode);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }

    // The rows of the structure's resource table: "type id" to the stored
    // bytes and their byte-order flag.
    std::map<std::string, std::pair<std::string, int>> Rows()
    {
        std::string text;
        EXPECT_EQ(ietest::RunProgram(
                      {"/usr/bin/sqlite3", fData.string(), "SELECT type, id, hex(data), little_endian FROM Resources;"},
                      &text, fRoot.string()),
                  0);
        std::map<std::string, std::pair<std::string, int>> rows;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            const size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
            if (c == std::string::npos)
                continue;
            rows[line.substr(0, b)] = {line.substr(b + 1, c - b - 1), std::atoi(line.substr(c + 1).c_str())};
        }
        return rows;
    }
    using RowMap = std::map<std::string, std::pair<std::string, int>>;
    // The rows of the given types only.
    static RowMap Only(const RowMap& inRows, std::initializer_list<const char*> inTypes)
    {
        RowMap rows;
        for (const char* type : inTypes) {
            const std::string prefix = std::to_string(int32_t(TypeOf(type))) + "|";
            for (const auto& [key, row] : inRows)
                if (key.rfind(prefix, 0) == 0)
                    rows[key] = row;
        }
        return rows;
    }
    static std::string Key(const char* inType, int32_t inID)
    {
        return std::to_string(int32_t(TypeOf(inType))) + "|" + std::to_string(inID);
    }
    void Sql(const std::string& inStatement)
    {
        ASSERT_EQ(ietest::RunProgram({"/usr/bin/sqlite3", fData.string(), inStatement}, nullptr, fRoot.string()), 0)
            << inStatement;
    }
    void Store(const char* inType, int32_t inID, const Bytes& inBytes)
    {
        Sql("UPDATE Resources SET data = X'" + Hex(inBytes) + "', little_endian = " + (GetParam() ? "0" : "1") +
            " WHERE type = " + std::to_string(int32_t(TypeOf(inType))) + " AND id = " + std::to_string(inID) + ";");
    }
    int32_t OnlyID(const char* inType)
    {
        std::vector<int32_t> ids;
        const std::string prefix = std::to_string(int32_t(TypeOf(inType))) + "|";
        for (const auto& [key, row] : Rows())
            if (key.rfind(prefix, 0) == 0)
                ids.push_back(std::atoi(key.substr(prefix.size()).c_str()));
        EXPECT_EQ(ids.size(), 1u) << inType;
        return ids.empty() ? 0 : ids.front();
    }

    // A current structure made by the product, then given the resources of
    // version 16 in the fixture's byte order.
    void WriteOlderStructure()
    {
        int32_t tableList = 0, &projectList = fProjectList;
        {
            V8ZDatabase_application* db = Open(0);
            ASSERT_NE(db, nullptr);
            const std::vector<uint8_t>& block = db->GetParamBlock();
            projectList = db_GetParamLong(block, kParamOffset_ProjectFormList);
            tableList = db_GetParamLong(block, db_GetParamTableEntryOffset(block, 1) + kParamEntryOffset_FormList);
            // The rows the legacy resources go into.
            CPseudoResContainer* store = db->GetFirstResourceContainer();
            ASSERT_NE(store, nullptr);
            const char zeros[16] = {};
            ASSERT_EQ(store->AddResData(zeros, 4, FourCC("IN8Z"), 0, nullptr, nullptr, true), 0);
            ASSERT_EQ(store->AddResData(zeros, 12, FourCC("KEYS"), -1, nullptr, nullptr, true), 0);
            ASSERT_EQ(store->AddResData(zeros, 4, FourCC("mem!"), -2, nullptr, nullptr, true), 0);
            SetHostDatabase(nullptr);
        }
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(fRoot)) {
            if (e.path().string().ends_with("-data") && e.path().filename().string().rfind("Old.8ZB", 0) == 0) {
                std::string out;
                (void)ietest::RunProgram({"/usr/bin/sqlite3", e.path().string(), ".tables"}, &out, fRoot.string());
                if (out.find("Resources") != std::string::npos)
                    fData = e.path();
            }
        }
        ASSERT_FALSE(fData.empty());
        fMethodList = OnlyID("TP8Z");
        const bool big = GetParam();

        // The parameters: version 16, settings of version 16.
        auto rows = Rows();
        ASSERT_TRUE(rows.count(Key("PR8Z", 0)));
        Bytes params = FromHex(rows[Key("PR8Z", 0)].first);
        ASSERT_GE(params.size(), 88u);
        const int32_t sixteen = 16;
        std::memcpy(&params[4], &sixteen, 4);
        std::memcpy(&params[8], &sixteen, 4);
        if (big) {
            ASSERT_EQ(SwapResource(false, FourCC("PR8Z"), int32_t(params.size()), params.data()), 1);
        }
        Store("PR8Z", 0, params);

        // Form lists of version 6: three 16-bit values, records of 270 bytes.
        auto formList = [&](const char* inName, int16_t inForm) {
            Writer w{big, Bytes(6 + 270, 0)};
            w.Put16(0, 1);
            w.Put16(2, 0);
            w.Put16(4, 0);
            w.PutName(6, inName);
            w.Put16(6 + 32, uint16_t(inForm));
            w.Put16(6 + 40, 7);         // its method
            w.Put32(6 + 198, 4242);     // not marked: the help number is not kept
            w.Put16(6 + 222, 0x0102);   // the first line of the form
            return w.fBytes;
        };
        Store("TF8Z", tableList, formList("Input", 12));
        Store("TF8Z", projectList, formList("Dialog", 30));
        // A method list of version 6: records of 44 bytes, no header.
        Writer methods{big, Bytes(2 * 44, 0)};
        methods.PutName(0, "Hello");
        methods.Put16(32, 3);
        methods.fBytes[34] = 0x40;   // shared with components
        methods.PutName(44, "Hidden");
        methods.Put16(44 + 32, 4);
        methods.fBytes[44 + 34] = 0x01;   // invisible
        Store("TP8Z", fMethodList, methods.fBytes);

        // Legacy settings: the shortcuts of the subform, accept and cancel
        // keys, the largest cache (200 MB), the dropped resource.
        Writer keys{big, Bytes(12, 0)};
        keys.Put16(0, 0x41);
        keys.Put16(2, 0x0100 | 0x0200);   // command and shift
        keys.Put16(4, 0x0D);
        keys.Put16(8, 0x1B);
        Store("KEYS", -1, keys.fBytes);
        Writer cache{big, Bytes(4, 0)};
        cache.Put32(0, 200u << 20);
        Store("mem!", -2, cache.fBytes);
        Store("IN8Z", 0, Bytes{1, 2, 3, 4});
    }

    int32_t StoredVersion()
    {
        Bytes params = FromHex(Rows()[Key("PR8Z", 0)].first);
        if (params.size() < 8)
            return -1;
        if (Rows()[Key("PR8Z", 0)].second == 0)
            return int32_t(uint32_t(params[4]) << 24 | uint32_t(params[5]) << 16 | uint32_t(params[6]) << 8 |
                           params[7]);
        int32_t version = 0;
        std::memcpy(&version, &params[4], 4);
        return version;
    }

    fs::path fRoot, fData;
    VRefPtr<VFile> fStructure;
    int32_t fMethodList = 0, fProjectList = 0;
};

std::vector<std::string> gLogged;

}   // namespace

// Mode 2 converts without asking: the lists load in today's layout, the
// settings layer holds the converted keys, the parameters say 25 and the
// dropped resource is gone; the next opening (even with mode 1) finds a
// current structure and changes none of it.
TEST_P(OlderStructureOpening, ConvertsOnceWhenTheStartupParametersAllowIt)
{
    ASSERT_EQ(StoredVersion(), 16);
    RowMap converted;
    {
        V8ZDatabase_application* db = Open(2);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db_GetParamLong(db->GetParamBlock(), kParamOffset_StructureVersion), 25);
        VDB8ZTableProxy* person = db->GetCritHandle(1);
        ASSERT_NE(person, nullptr);
        auto* forms = dynamic_cast<VFormList_resource*>(person->GetFormList());
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->GetCount(), 1);
        EXPECT_EQ(forms->GetFormIDFromName(VString("Input")), 12);
        rform record;
        ASSERT_TRUE(forms->GetNthLegacyInfo(1, record));
        EXPECT_EQ(record.methodID, 7);
        EXPECT_EQ(record.helpID, 0);
        EXPECT_EQ(record.lineArray[0], 0x0102);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetFormIDFromName(VString("Dialog")), 30);
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        ASSERT_NE(methods, nullptr);
        EXPECT_EQ(methods->GetMethodIDFromName(VString("Hello")), 3);
        EXPECT_EQ(methods->GetMethodIDFromName(VString("Hidden")), 4);

        VPreferences* own = db->GetSettings().fStructure.Get();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->GetValue(SettingsCacheDB8Z::size_maximum), 200);
        EXPECT_EQ(own->GetValue(SettingsShorcuts::AddSubform::key_code), 0x41);
        EXPECT_TRUE(own->GetValue(SettingsShorcuts::AddSubform::command));
        EXPECT_TRUE(own->GetValue(SettingsShorcuts::AddSubform::shift));
        EXPECT_FALSE(own->GetValue(SettingsShorcuts::AddSubform::alt));
        EXPECT_EQ(own->GetValue(SettingsShorcuts::AcceptInputform::key_code), 0x0D);
        EXPECT_EQ(own->GetValue(SettingsShorcuts::CancelInputForm::key_code), 0x1B);
        EXPECT_FALSE(db->GetFirstResourceContainer()->FindID(FourCC("IN8Z"), 0));
        SetHostDatabase(nullptr);
        converted = Rows();
    }
    EXPECT_EQ(StoredVersion(), 25);
    EXPECT_FALSE(converted.count(Key("IN8Z", 0)));
    for (const auto& [key, row] : Only(converted, {"TF8Z", "TP8Z"}))
        EXPECT_EQ(row.second, 1) << key << ": rewritten in the machine's order";

    V8ZDatabase_application* again = Open(1);
    ASSERT_NE(again, nullptr);
    auto* methods = dynamic_cast<VMethodList_resource*>(again->GetProjectMethodList());
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->GetMethodIDFromName(VString("Hello")), 3);
    SetHostDatabase(nullptr);
    EXPECT_EQ(Only(Rows(), {"TF8Z", "TP8Z", "PR8Z"}), Only(converted, {"TF8Z", "TP8Z", "PR8Z"}));
}

// Mode 1 never converts, and mode 0 asks (a headless run answers no): the
// opening fails and the structure is left as it was.
TEST_P(OlderStructureOpening, IsRefusedUnchangedWithoutConsent)
{
    const auto before = Rows();
    for (int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Open(mode), nullptr);
        SetHostDatabase(nullptr);
        EXPECT_EQ(StoredVersion(), 16);
        EXPECT_EQ(Only(Rows(), {"TF8Z", "TP8Z", "IN8Z", "KEYS", "mem!"}),
                  Only(before, {"TF8Z", "TP8Z", "IN8Z", "KEYS", "mem!"}));
    }
    // Mode 1 reports the opening's failure; a refused question does not.
    EXPECT_EQ(Open(1), nullptr);
    EXPECT_FALSE(VErrorContext::Current().IsEmpty());
}

// A structure newer than this application is refused before any change,
// whatever the mode.
TEST_P(OlderStructureOpening, ANewerStructureIsNeverConverted)
{
    Bytes params = FromHex(Rows()[Key("PR8Z", 0)].first);
    const bool big = GetParam();
    if (big) {
        ASSERT_EQ(SwapResource(true, FourCC("PR8Z"), int32_t(params.size()), params.data()), 1);
    }
    const int32_t newer = 26;
    std::memcpy(&params[4], &newer, 4);
    if (big) {
        ASSERT_EQ(SwapResource(false, FourCC("PR8Z"), int32_t(params.size()), params.data()), 1);
    }
    Store("PR8Z", 0, params);
    const auto before = Rows();
    EXPECT_EQ(Open(2), nullptr);
    SetHostDatabase(nullptr);
    EXPECT_EQ(Only(Rows(), {"TF8Z", "TP8Z", "IN8Z", "KEYS", "PR8Z"}),
              Only(before, {"TF8Z", "TP8Z", "IN8Z", "KEYS", "PR8Z"}));
}

// A list that cannot be converted keeps its old bytes and gives one line in
// the log naming it, code included; the conversion still ends with the
// current version (the list then fails to load as any damaged list does).
TEST_P(OlderStructureOpening, AListThatFailsToConvertIsLoggedAndKept)
{
    Writer claims{GetParam(), Bytes(6 + 270, 0)};
    claims.Put16(0, 5);   // five records in a block of one
    Store("TF8Z", fProjectList, claims.fBytes);
    const auto before = Rows();
    VOpeningHost host;
    host.fLog = [](int32_t, const VString& inText) { gLogged.push_back(inText.ToStdString()); };
    opening_SetHost(host);
    gLogged.clear();
    (void)Open(2);
    opening_SetHost(VOpeningHost());
    SetHostDatabase(nullptr);
    const std::string key = Key("TF8Z", fProjectList);
    EXPECT_EQ(Rows()[key], before.at(key));
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_NE(gLogged[0].find("\"TF8Z\" " + std::to_string(fProjectList)), std::string::npos) << gLogged[0];
    EXPECT_NE(gLogged[0].find(std::to_string(VFormList_resource::kV6BlockDamaged)), std::string::npos) << gLogged[0];
    EXPECT_EQ(StoredVersion(), 25);
    // The other lists were converted.
    for (const auto& [k, row] : Only(Rows(), {"TF8Z", "TP8Z"})) {
        if (k != key) {
            EXPECT_EQ(row.second, 1) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, OlderStructureOpening, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& inInfo) {
                             return inInfo.param ? std::string("BigEndian") : std::string("LittleEndian");
                         });
