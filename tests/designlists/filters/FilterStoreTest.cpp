// The entry filter stores: the identifier rules of a store, the default and
// copy names, the legacy records (whole records only, lengths clamped), the
// project's filters file read, edited, written in identifier order and read
// back, and a "|name" format resolved through the registered store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VDesignLists.h"
#include "designlists/filters/VFilterManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/mac/MacHandles.h"
#include "values/ChampVar.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

// The application strings a store names its new filters with.
class FilterStoreStrings : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList == 358 && inIndex == 8)
            outText = VString("Filter");
        else if (inList == 358 && inIndex == 9)
            outText = VString("&9");
        else if (inList == 357 && inIndex == 7)
            outText = VString("copy");
        else
            return false;
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

class FilterStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fPreviousStrings = GetLocalizedStringSource();
        SetLocalizedStringSource(&fStrings);
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-filterstore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl + "/";
    }
    void TearDown() override
    {
        DropDesignLists(&fDatabase);
        SetLocalizedStringSource(fPreviousStrings);
        std::filesystem::remove_all(fRoot);
    }
    // A project whose sources folder holds the filters file.
    void MakeProject()
    {
        std::filesystem::create_directories(fRoot + "Project/Sources");
        std::ofstream(fRoot + "Project/Shop.8ZProject") << "{}";
        VFile project(VFilePath(VString((fRoot + "Project/Shop.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase._Init_Project(&project));
    }
    std::string FiltersPath() const { return fRoot + "Project/Sources/filters.json"; }
    std::string ReadFilters() const
    {
        std::ifstream in(FiltersPath());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    FilterStoreStrings fStrings;
    const VLocalizedStringSource* fPreviousStrings = nullptr;
    std::string fRoot;
    V8ZDatabase fDatabase;
};

// "id:name=value;" for each filter, in identifier order.
std::string FilterStoreContents(const VFilterManager& inStore)
{
    std::string out;
    for (VFilterIterator it(&inStore); it; it.Next())
        out += std::to_string(it.CurrentID()) + ":" + it.Current()->GetName().ToStdString() + "=" +
               it.Current()->GetValue().ToStdString() + ";";
    return out;
}

TEST_F(FilterStoreTest, IdentifiersAreReusedAndNamesStayUnique)
{
    VFilterManager store(&fDatabase);
    ASSERT_EQ(store.AddFilter(VString("Phone"), VString("###")), 1);
    ASSERT_EQ(store.AddFilter(VString("Zip"), VString("#####")), 2);
    ASSERT_EQ(store.AddFilter(VString("Code"), VString("~A##")), 3);
    VFilterIterator before(&store);

    store.DeleteFilter(VString("zip"));
    EXPECT_EQ(store.FindIndex(VString("Zip")), 0);
    EXPECT_EQ(store.AddFilter(VString("Money"), VString("0.00")), 2) << "a freed identifier first";
    EXPECT_EQ(store.AddFilter(VString("Date"), VString("##/##")), 4) << "then the count plus one";

    // A second filter of a name would be lost when the file is written.
    EXPECT_EQ(store.AddFilter(VString("phone"), VString("x")), -1);
    EXPECT_FALSE(store.ReplaceFilter(VString("Money"), VString("Code"), VString("x")));
    EXPECT_TRUE(store.ReplaceFilter(VString("Money"), VString("Cash"), VString("0")));
    EXPECT_TRUE(store.ReplaceFilter(VString("Cash"), VString("CASH"), VString("00"))) << "its own name";
    EXPECT_FALSE(store.ReplaceFilter(VString("None"), VString("Other"), VString("x")));
    EXPECT_EQ(FilterStoreContents(store), "1:Phone=###;2:CASH=00;3:Code=~A##;4:Date=##/##;");

    VString name("stale");
    EXPECT_FALSE(store.FindName(9, name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(store.FindByName(VString("nothing")), nullptr);
    VString value("kept");
    EXPECT_FALSE(store.GetFilterValue(VString("nothing"), value));
    EXPECT_EQ(value.ToStdString(), "kept");

    // The snapshot taken before does not move with the store.
    std::string snapshot;
    for (; before; before.Next())
        snapshot += before.Current()->GetName().ToStdString() + ";";
    EXPECT_EQ(snapshot, "Phone;Zip;Code;");
}

TEST_F(FilterStoreTest, DefaultAndCopyNamesAreNumbered)
{
    VFilterManager store(&fDatabase);
    std::vector<std::string> defaults;
    for (int i = 0; i < 3; ++i) {
        VRefPtr<VFilter> made = store.CreateDefaultFilter();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetValue().ToStdString(), "&9");
        defaults.push_back(made->GetName().ToStdString());
    }
    EXPECT_EQ(defaults, (std::vector<std::string>{"Filter", "Filter1", "Filter2"}));

    std::vector<std::string> copies;
    for (int i = 0; i < 3; ++i) {
        const int32_t id = store.DuplicateFilter(VString("Filter1"));
        VString name;
        ASSERT_TRUE(store.FindName(id, name));
        copies.push_back(name.ToStdString());
    }
    EXPECT_EQ(copies, (std::vector<std::string>{"Filter1 - copy ", "Filter1 - copy 1", "Filter1 - copy 2"}));
    // A copy of a copy does not pile up suffixes.
    VString name;
    ASSERT_TRUE(store.FindName(store.DuplicateFilter(VString("Filter1 - copy 1")), name));
    EXPECT_EQ(name.ToStdString(), "Filter1 - copy 3");
    EXPECT_EQ(store.DuplicateFilter(VString("Unknown")), -1);
}

// One legacy record: a name and a value, each a length byte and its field.
std::string FilterStoreLegacyRecord(const std::string& inName, const std::string& inValue, uint8_t inNameLength = 0)
{
    std::string record(VFilterManager_resource::kLegacyRecordSize, '\0');
    record[0] = char(inNameLength != 0 ? inNameLength : uint8_t(inName.size()));
    record.replace(1, inName.size(), inName);
    record[32] = char(inValue.size());
    record.replace(33, inValue.size(), inValue);
    return record;
}

std::string FilterStoreLegacyHandle(int16_t inCount, const std::vector<std::string>& inRecords, size_t inCut = 0)
{
    std::string bytes(2, '\0');
    std::memcpy(bytes.data(), &inCount, sizeof inCount);
    for (const std::string& record : inRecords)
        bytes += record;
    bytes.resize(bytes.size() - inCut);
    return bytes;
}

TEST_F(FilterStoreTest, LegacyRecordsReadOnlyWholeEntriesInsideTheHandle)
{
    const std::string phone = FilterStoreLegacyRecord("Phone", "(###) ###-####");
    const std::string zip = FilterStoreLegacyRecord("Zip", "#####");
    // A name length byte past its 31-byte field reads the field only.
    const std::string wide = FilterStoreLegacyRecord(std::string(31, 'N'), "#", 200);
    struct Case {
        const char* what;
        std::string bytes;
        std::string contents;
    };
    const Case cases[] = {
        {"empty", FilterStoreLegacyHandle(0, {}), ""},
        {"two records", FilterStoreLegacyHandle(2, {phone, zip}), "1:Phone=(###) ###-####;2:Zip=#####;"},
        {"count beyond the handle", FilterStoreLegacyHandle(40, {phone, zip}), "1:Phone=(###) ###-####;2:Zip=#####;"},
        {"truncated last record", FilterStoreLegacyHandle(2, {phone, zip}, 1), "1:Phone=(###) ###-####;"},
        {"negative count", FilterStoreLegacyHandle(-3, {phone}), ""},
        {"clamped name", FilterStoreLegacyHandle(1, {wide}), "1:" + std::string(31, 'N') + "=#;"},
        {"no count", std::string(1, '\x01'), ""},
    };
    for (const Case& c : cases) {
        VFilterManager_resource store(&fDatabase);
        ASSERT_GT(store.AddFilter(VString("Old"), VString("x")), 0);
        char** handle = nouvhandle(int32_t(c.bytes.size()));
        ASSERT_NE(handle, nullptr);
        std::memcpy(*handle, c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(store.InitFromOldHandle(handle)) << c.what;
        EXPECT_EQ(FilterStoreContents(store), c.contents) << c.what;
        effhandle(handle);
    }
    VFilterManager_resource store(&fDatabase);
    ASSERT_GT(store.AddFilter(VString("Old"), VString("x")), 0);
    EXPECT_FALSE(store.InitFromOldHandle(nullptr));
    EXPECT_EQ(store.CountFilters(), 0);
}

TEST_F(FilterStoreTest, TheProjectFileSurvivesEditsAndReopening)
{
    MakeProject();
    std::ofstream(FiltersPath()) << R"({"Phone":"###-####","Count":3,"Code":"~A##","List":["a"]})";
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    VRefPtr<VFilterManager> store = VFilterManager::GetFilterManager(&fDatabase);
    ASSERT_TRUE(store);
    EXPECT_EQ(FilterStoreContents(*store), "1:Phone=###-####;2:Code=~A##;") << "values that are no text are skipped";
    EXPECT_FALSE(store->IsLocked());

    store->DeleteFilter(VString("Phone"));
    ASSERT_EQ(store->AddFilter(VString("Zip"), VString("#####")), 1);
    ASSERT_EQ(store->AddFilter(VString("Money"), VString("0.00")), 3);
    ASSERT_TRUE(store->ReplaceFilter(VString("Code"), VString("Ref"), VString("~A#")));
    ASSERT_TRUE(store->Save());

    // Valid JSON, one property a filter, in identifier order.
    const std::string text = ReadFilters();
    VJSONValue written;
    ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), written), VE_OK) << text;
    ASSERT_TRUE(written.IsObject()) << text;
    EXPECT_LT(text.find("\"Zip\""), text.find("\"Ref\"")) << text;
    EXPECT_LT(text.find("\"Ref\""), text.find("\"Money\"")) << text;
    EXPECT_EQ(text.find("Count"), std::string::npos) << text;

    // Closed and opened again: the same filters, renumbered in file order.
    DropDesignLists(&fDatabase);
    EXPECT_FALSE(VFilterManager::GetFilterManager(&fDatabase));
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    store = VFilterManager::GetFilterManager(&fDatabase);
    ASSERT_TRUE(store);
    EXPECT_EQ(FilterStoreContents(*store), "1:Zip=#####;2:Ref=~A#;3:Money=0.00;");

    // A "|name" format resolves through the store.
    VString format("|money");
    transformat_sub(nullptr, &fDatabase, format, CV_Text);
    EXPECT_EQ(format.ToStdString(), "0.00");
    format = VString("|Unknown");
    transformat_sub(nullptr, &fDatabase, format, CV_Text);
    EXPECT_EQ(format.ToStdString(), "");

    // A file that is no object gives an empty store; the project without a
    // file starts empty and writes one on saving.
    std::ofstream(FiltersPath()) << R"(["Phone"])";
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    EXPECT_EQ(VFilterManager::GetFilterManager(&fDatabase)->CountFilters(), 0);
    std::filesystem::remove(FiltersPath());
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    store = VFilterManager::GetFilterManager(&fDatabase);
    ASSERT_EQ(store->CountFilters(), 0);
    ASSERT_GT(store->AddFilter(VString("Zip"), VString("#####")), 0);
    ASSERT_TRUE(store->Save());
    EXPECT_NE(ReadFilters().find("\"Zip\""), std::string::npos);
}

TEST_F(FilterStoreTest, AReadOnlyFileLocksTheProjectStore)
{
    MakeProject();
    std::ofstream(FiltersPath()) << R"({"Zip":"#####"})";
    ASSERT_EQ(::chmod(FiltersPath().c_str(), 0444), 0);
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    VRefPtr<VFilterManager> store = VFilterManager::GetFilterManager(&fDatabase);
    ASSERT_TRUE(store);
    if (::access(FiltersPath().c_str(), W_OK) != 0) {
        EXPECT_TRUE(store->IsLocked());
        EXPECT_FALSE(store->Save());
        return;
    }
    // Rights that write read-only files (the super-user): the store is
    // asked by a thread that has become an ordinary user, who may read the
    // project's folders but write nothing in them. The kernel keeps
    // credentials per thread; the system calls (not the library's wrappers,
    // which change every thread) drop them for that thread alone, and no
    // child process is forked from this program, whose other threads may
    // hold locks.
    ASSERT_EQ(::geteuid(), 0u) << "a read-only file that its user may write";
    for (std::filesystem::path folder = std::filesystem::path(FiltersPath()).parent_path();
         folder.string().size() >= fRoot.size() - 1; folder = folder.parent_path())
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    int outcome = -1;
    std::thread([&] {
        const bool dropped =
            ::syscall(SYS_setresgid, 65534, 65534, 65534) == 0 && ::syscall(SYS_setresuid, 65534, 65534, 65534) == 0;
        outcome = !dropped ? 3 : !store->IsLocked() ? 4 : store->Save() ? 5 : 0;
    }).join();
    EXPECT_EQ(outcome, 0) << "3: could not become an ordinary user, 4: not locked, 5: saved";
    EXPECT_NE(ReadFilters().find("\"Zip\""), std::string::npos);
}

}   // namespace
