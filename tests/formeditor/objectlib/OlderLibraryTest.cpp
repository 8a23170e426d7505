// Older object libraries, written by the test as resource-map files of the
// older structure format: opened through the manager they are rebuilt as
// current libraries beside a backup of the legacy file and its catalog;
// the rebuilt library opens with its tables, subtable and relations and
// the converted resources. Files that are no older library of a version
// that converts are refused with their alert, and nothing is made.
#include <set>

#include "ObjectLibFixture.h"
#include "conversion/legacy/VLibraryConversion.h"
#include "designlists/VTreeMenu.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VHandleStreams.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResFileFixture.h"
#include "values/VLocalizedStrings.h"

namespace objlibtest {
namespace {

using ovak::FourCC;
using ovak::VObjectLibManager;
using ovak::VString;
using ovak::restest::FixtureRes;
using ovak::restest::Raw;
using Bytes = std::vector<uint8_t>;

void Word(Bytes& ioBytes, size_t inAt, int16_t inValue) { std::memcpy(&ioBytes[inAt], &inValue, 2); }

void Pascal(Bytes& ioBytes, size_t inAt, const std::string& inText)
{
    ioBytes[inAt] = uint8_t(inText.size());
    std::memcpy(&ioBytes[inAt + 1], inText.data(), inText.size());
}

Bytes Words(const std::vector<int16_t>& inWords)
{
    Bytes out(inWords.size() * 2);
    for (size_t k = 0; k < inWords.size(); ++k)
        Word(out, 2 * k, inWords[k]);
    return out;
}

struct LegacyField {
    std::string fName;
    uint8_t fType = 0;
    int16_t fWord48 = 0;   // the flag word, or a subtable field's record
    int16_t fRelatedTable = 0, fRelatedField = 0;
    int16_t fLength = 0;
};

Bytes TableRecord(const std::vector<LegacyField>& inFields, int16_t inFirst, int16_t inSecond)
{
    Bytes b(30 + 66 * inFields.size(), 0);
    Word(b, 0, int16_t(inFields.size()));
    Word(b, 2, inFirst);
    Word(b, 4, inSecond);
    for (size_t k = 0; k < inFields.size(); ++k) {
        const size_t r = 30 + 66 * k;
        Pascal(b, r, inFields[k].fName);
        b[r + 32] = inFields[k].fType;
        Word(b, r + 34, inFields[k].fLength);
        Word(b, r + 40, inFields[k].fRelatedTable);
        Word(b, r + 42, inFields[k].fRelatedField);
        Word(b, r + 48, inFields[k].fWord48);
    }
    return b;
}

// The legacy parameters: the table count, the version at byte 4, the
// signature at byte 10, the tables' records from byte 78, 14 bytes each.
Bytes Parameters(uint8_t inVersion, const std::vector<int16_t>& inTables, size_t inSize = 0, int16_t inMark = 4444)
{
    Bytes p(std::max<size_t>(inSize != 0 ? inSize : 78 + 14 * inTables.size() + 14, 0), 0);
    Word(p, 0, int16_t(inTables.size()));
    p[4] = inVersion;
    Word(p, 10, inMark);
    for (size_t t = 0; t < inTables.size(); ++t)
        Word(p, 78 + 14 * t, inTables[t]);
    return p;
}

FixtureRes Res(const char* inType, int16_t inID, Bytes inBytes)
{
    const uint32_t type = uint32_t(uint8_t(inType[0])) << 24 | uint32_t(uint8_t(inType[1])) << 16 |
                          uint32_t(uint8_t(inType[2])) << 8 | uint32_t(uint8_t(inType[3]));
    return {type, inID, {Raw(std::move(inBytes))}};
}

// A library of version 14: Invoice (Code related to Customer's Code, and
// the subtable Lines), Customer, a menu, a bar needing the Edit menu in
// the bar list, a style sheet and a group list.
std::vector<FixtureRes> Version14Library()
{
    Bytes menu(24 + 86, 0);
    Word(menu, 0, 1);
    Pascal(menu, 2, "File");
    Pascal(menu, 24, "Quit");
    Word(menu, 24 + 64, int16_t(0x0100 | 0x0400 | 0x001E));
    menu[24 + 68] = 'Q';
    Bytes bar(12 + 6, 0);
    Word(bar, 0, 1);
    Word(bar, 12, 128);
    Bytes sheets(4 + 376, 0);
    Word(sheets, 0, 1);
    Pascal(sheets, 4, "Titles");
    Word(sheets, 4 + 32, 1);
    Bytes names(64, 0);
    Pascal(names, 0, "Invoice");
    Pascal(names, 32, "Customer");
    return {
        Res("PR8Z", 0, Parameters(14, {10, 11})),
        Res("WN8Z", 0, names),
        Res("FI8Z", 10, TableRecord({{"Code", 0, int16_t(0x0C04), 2, 1, 10}, {"Lines", 7, 20}}, 0, 0)),
        Res("FI8Z", 11, TableRecord({{"Code", 0, int16_t(0xCC00), 0, 0, 10}, {"Name", 0, 0, 0, 0, 30}}, 0, 0)),
        Res("FI8Z", 20, TableRecord({{"Item", 0, 0, 0, 0, 20}}, 0, 0)),
        Res("MEN8", 128, menu),
        Res("BA8Z", 1, bar),
        Res("LIBA", 0, Words({1, 1})),
        Res("Stlx", 0, sheets),
        Res("#GRP", 0, Words({252, 2, 9, -1})),
        // Empty method and form lists of the older layout.
        Res("TP8Z", 0, Bytes()),
        Res("TF8Z", 0, Bytes(6, 0)),
        // What the current format no longer keeps.
        Res("tmpf", -1, Bytes(4, 0)),
    };
}

class OlderLibraryTest : public ObjectLibTest {
protected:
    void SetUp() override
    {
        ObjectLibTest::SetUp();
        ASSERT_EQ(ovak::InstallResourceByteOrder(ovak::VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
        ::Localize8ZString(1012, 58, fBackupName);
    }
    // The legacy file, little-endian as this machine writes it.
    fs::path WriteLegacy(const std::vector<FixtureRes>& inResources, const std::string& inName = "Old.8QL")
    {
        const fs::path file = fRoot / inName;
        const Bytes bytes = ovak::restest::BuildResFile(inResources, false);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    // The files of the test's folder (names), the home folders aside.
    std::set<std::string> Listing(const fs::path& inFolder)
    {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(inFolder)) {
            const std::string name = entry.path().filename().string();
            if (name != "home" && name != "tmp" && name != "app")
                out.insert(name);
        }
        return out;
    }
    bool Convert(const fs::path& inFile)
    {
        ovak::VFile source{ovak::VFilePath(Text(inFile))};
        ovak::VFile* converted = nullptr;
        const bool done = ovak::ConvertLibraryToFP(&source, converted);
        if (converted != nullptr)
            converted->Release();
        return done;
    }
    VString fBackupName;
};

// One resource of the converted library's store, or empty.
Bytes ResourceOf(ovak::CPseudoResContainer* inStore, uint32_t inType, int32_t inID)
{
    ovak::VBlobWithPtr blob;
    bool swap = false;
    if (inStore == nullptr || inStore->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
    return Bytes(bytes, bytes + blob.GetSize());
}

ovak::VRefPtr<ovak::VTreeMenu> MenuOf(const Bytes& inBytes)
{
    ovak::VValueBag bag;
    if (inBytes.empty() || !bag.ReadFromBytes(inBytes.data(), inBytes.size()))
        return nullptr;
    ovak::VRefPtr<ovak::VTreeMenu> menu = ovak::AdoptRef(new ovak::VTreeMenu(0));
    menu->LoadFromBag(bag, false);
    return menu;
}

}   // namespace

TEST_F(OlderLibraryTest, AnOlderLibraryIsRebuiltBesideItsBackupAndOpens)
{
    const fs::path legacy = WriteLegacy(Version14Library());
    const uintmax_t legacySize = fs::file_size(legacy);
    fUser->fAlerts.clear();
    ASSERT_TRUE(VObjectLibManager::Open(Text(legacy), false));
    VString offer, automatic;
    gs(offer, 600, 11);
    ::Localize8ZString("AutomaticEditMenu", automatic);
    EXPECT_EQ(fUser->fAlerts, (std::vector<std::string>{offer.ToStdString(), automatic.ToStdString() + "(1)  "}));

    // The backup folder holds the legacy file and the catalog, nothing else.
    const fs::path backup = fRoot / fBackupName.ToStdString();
    ASSERT_TRUE(fs::is_directory(backup));
    EXPECT_EQ(Listing(backup), (std::set<std::string>{"Old.8QL", "temporary_catalog.xml"}));
    EXPECT_EQ(fs::file_size(backup / "Old.8QL"), legacySize);
    auto lint = testsupport::ProgramOutput({"xmllint", "--noout", (backup / "temporary_catalog.xml").string()});
    EXPECT_TRUE(lint.has_value()) << "the catalog is well-formed XML";

    // The converted library stands where the legacy file was, open.
    ASSERT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
    EXPECT_NE(VObjectLibManager::Find(Text(legacy)), nullptr);
    VObjectLibManager::Close(Text(legacy));
    EXPECT_EQ(Listing(fRoot), (std::set<std::string>{fBackupName.ToStdString(), "Old.8QL", "Old.8QL-resources",
                                                     "Old.8QL-resources-data"}));

    // Its tables: the subtable is a table of its own with the key field the
    // conversion added, related to the field that held it.
    {
        ovak::VError error = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZBase> base =
            ovak::AdoptRef(ovak::CDB8ZManager::Get()->OpenBase(Text(legacy), 0, false, error));
        ASSERT_TRUE(base) << error;
        EXPECT_EQ(base->CountTables(), 3);
        ovak::VRefPtr<ovak::CDB8ZTable> lines = ovak::AdoptRef(base->RetainTableByName(VString("Invoice_Lines")));
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->CountFields(), 2);
        EXPECT_TRUE(ovak::AdoptRef(lines->RetainFieldByName(VString("id_added_by_converter"))));
        EXPECT_EQ(base->CountRelations(), 2) << "Code to Customer, and the subtable to Invoice";
        base->Close();
    }

    // Its resources, read back by the sqlite3 tool and through the library.
    EXPECT_EQ(CountResources(legacy, FourCC("FI8Z")), 0);
    EXPECT_EQ(CountResources(legacy, FourCC("WN8Z")), 0);
    EXPECT_EQ(CountResources(legacy, FourCC("tmpf")), 0);
    EXPECT_EQ(CountResources(legacy, FourCC("mem!")), 5) << "the cache settings of a version-14 library";
    EXPECT_EQ(CountResources(legacy, FourCC("LiHe")), 1);
    EXPECT_EQ(CountResources(legacy, FourCC("FOV5")), 0) << "no form of the older format";
    EXPECT_EQ(CountResources(legacy, FourCC("MEN8")), 2) << "the menu and the Edit menu";
    EXPECT_EQ(CountResources(legacy, FourCC("StlN")), 1);
    {
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library =
            ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(Text(legacy))), true));
        ASSERT_TRUE(library);
        ovak::CPseudoResContainer* store = library->GetFirstResourceContainer();
        ASSERT_NE(store, nullptr);
        const Bytes params = ResourceOf(store, FourCC("PR8Z"), 0);
        ASSERT_GE(params.size(), 94u + 24 * 3);
        int32_t version = 0;
        std::memcpy(&version, &params[4], 4);
        EXPECT_EQ(version, 25);
        const Bytes groups = ResourceOf(store, FourCC("#GRP"), 0);
        EXPECT_EQ(groups.size(), 16u) << "(251, 2, 9, -1) as 32-bit values";
        ovak::VRefPtr<ovak::VTreeMenu> bar = MenuOf(ResourceOf(store, FourCC("BA8Z"), 1));
        ASSERT_TRUE(bar);
        ASSERT_EQ(bar->GetMenuItemCount(), 2);
        EXPECT_EQ(bar->GetMenuItemAt(1)->GetDistantMenuID(), 128);
        EXPECT_EQ(bar->GetMenuItemAt(2)->GetDistantMenuID(), 33000) << "the Edit menu second";
        ovak::VRefPtr<ovak::VTreeMenu> file = MenuOf(ResourceOf(store, FourCC("MEN8"), 128));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetMenuItemCount(), 1);
        EXPECT_EQ(file->GetMenuItemAt(1)->GetMenuItemTitle().ToStdString(), "Quit");
        EXPECT_EQ(file->GetMenuItemAt(1)->GetMenuItemKey().ToStdString(), "Q");
        ovak::VRefPtr<ovak::VTreeMenu> edit = MenuOf(ResourceOf(store, FourCC("MEN8"), 33000));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->GetMenuItemCount(), 9);
        EXPECT_FALSE(ResourceOf(store, FourCC("StlN"), 0).empty());
    }
    // Opened again, the library is of the current generation.
    EXPECT_TRUE(VObjectLibManager::CheckLibrary(Text(legacy)));
}

TEST_F(OlderLibraryTest, FilesThatDoNotConvertAreLeftAsTheyWere)
{
    struct Case {
        const char* fWhat;
        std::vector<FixtureRes> fResources;
        std::vector<std::string> fAlerts;
    };
    VString compiled, plugins;
    ::Localize8ZString(400, 5, compiled);
    ::Localize8ZString(1012, 39, plugins);
    const Case cases[] = {
        {"version 9", {Res("PR8Z", 0, Parameters(9, {}))}, {"too old!"}},
        {"77-byte parameters", {Res("PR8Z", 0, Parameters(14, {}, 77))}, {}},
        {"another signature", {Res("PR8Z", 0, Parameters(14, {}, 0, 4445))}, {}},
        {"no parameters", {Res("WN8Z", 0, Bytes(32, 0))}, {}},
        {"compiled code without methods",
         {Res("PR8Z", 0, Parameters(14, {})), Res("IX86", 0, Bytes(8, 1))},
         {compiled.ToStdString()}},
        {"older plug-ins", {Res("PR8Z", 0, Parameters(14, {})), Res("MOZ8", 1, Bytes(8, 1))}, {plugins.ToStdString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const fs::path legacy = WriteLegacy(c.fResources);
        const uintmax_t size = fs::file_size(legacy);
        fUser->fAlerts.clear();
        EXPECT_FALSE(Convert(legacy));
        EXPECT_EQ(fUser->fAlerts, c.fAlerts);
        EXPECT_EQ(Listing(fRoot), std::set<std::string>{"Old.8QL"}) << "nothing made";
        EXPECT_EQ(fs::file_size(legacy), size);
    }
    // A file that is no resource file at all.
    fs::remove(fRoot / "Old.8QL");
    Write(fRoot / "Plain.8QL", "plain text");
    EXPECT_FALSE(Convert(fRoot / "Plain.8QL"));
    EXPECT_EQ(Listing(fRoot), std::set<std::string>{"Plain.8QL"});
}

TEST_F(OlderLibraryTest, TheBackupFolderTakesAFreeNameAndTheCacheSettingsFollowTheVersion)
{
    // Version 10 is the oldest that converts; 15 gets no cache settings.
    const std::string name = fBackupName.ToStdString();
    fs::create_directories(fRoot / name);
    fs::create_directories(fRoot / (name + " 1"));
    const fs::path ten = WriteLegacy({Res("PR8Z", 0, Parameters(10, {}))}, "Ten.8QL");
    // A companion resource file of the legacy library is not split again
    // and stays where it is.
    Write(fRoot / "Ten.RSR", "fork");
    ASSERT_TRUE(Convert(ten));
    EXPECT_TRUE(fs::exists(fRoot / (name + " 2") / "Ten.8QL"));
    EXPECT_TRUE(fs::exists(fRoot / (name + " 2") / "temporary_catalog.xml"));
    EXPECT_EQ(CountResources(ten, FourCC("mem!")), 5);
    std::ifstream fork(fRoot / "Ten.RSR");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fork), {}), "fork");

    const fs::path fifteen = WriteLegacy({Res("PR8Z", 0, Parameters(15, {}))}, "Fifteen.8QL");
    ASSERT_TRUE(Convert(fifteen));
    EXPECT_TRUE(fs::exists(fRoot / (name + " 3") / "Fifteen.8QL"));
    EXPECT_EQ(CountResources(fifteen, FourCC("mem!")), 0);
    EXPECT_TRUE(fs::is_directory(fRoot / name) && fs::is_empty(fRoot / name)) << "folders of others are not touched";
}

}   // namespace objlibtest
