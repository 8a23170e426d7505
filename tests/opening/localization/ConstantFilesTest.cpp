// Constant lists read from where constants are written: the "x-8ZK#"
// groups of XLIFF files (a file that does not parse is reported once and
// the others still load), the "8ZK#" resources of a resource chain, and the
// constant groups the application ships.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <filesystem>
#include <string>
#include <vector>

#include "language/definition/V8ZConstantsManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValues.h"
#include "resources/CPseudoResContainer.h"
#include "tests/opening/support/TempFiles.h"

using namespace ovak;
using opening_test::RemoveEntry;
using opening_test::WriteFile;

namespace {

// Wraps body markup in a complete XLIFF 1.2 document. The root element binds the z8 prefix because
// the bodies use z8:groupID, z8:value and the like, and an unbound prefix would not be well-formed
// for a namespace-aware parser.
std::string ConstantsXliff(const std::string& inBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" xmlns:z8=\"urn:8z:constants\">"
           "<file original=\"t\" source-language=\"en\" datatype=\"plaintext\"><body>" +
           inBody + "</body></file></xliff>\n";
}

// Builds a manager for dialect 1033, the English that en.lproj serves. AdoptRef takes over the
// reference that new and Create hand out, so no extra release is needed. The result can be null,
// so callers assert it before use.
VRefPtr<V8ZLocalizationManager> ManagerOn(const std::string& inFolder)
{
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((inFolder + "/").c_str()))));
    return AdoptRef(V8ZLocalizationManager::Create(nullptr, 1033, folder.Get()));
}

// A null value gives an empty string, so a failed lookup shows up as a text mismatch instead of a
// crash.
std::string TextOf(const VValueSingle* inValue)
{
    VString s;
    if (inValue != nullptr)
        inValue->GetString(s);
    return s.ToStdString();
}

// Gives each test a temporary folder of its own with an empty en.lproj; the test writes its XLIFF
// files there before it creates a manager.
class ConstantFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a modifiable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak-k-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists; if mkdtemp fails, fRoot stays empty.
        fRoot = pattern;
        ::mkdir((fRoot + "/en.lproj").c_str(), 0700);
    }
    // FTW_DEPTH visits the contents before their folder, since a folder must be empty to be
    // removed. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    void TearDown() override { ::nftw(fRoot.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS); }
    std::string fRoot;
};

}  // namespace

TEST_F(ConstantFiles, GroupsOfTheXliffFilesBecomeConstants)
{
    // Group k1 carries everything inline: its ID, its title in unit "t" and a value on each unit.
    // Group k2 refers to keys instead: z8:groupName and z8:valueName point to the two units after
    // the groups, which hold the group's title and the constant's value.
    WriteFile(
        fRoot + "/en.lproj/a.xlf",
        ConstantsXliff("<group resname=\"k1\" restype=\"x-8ZK#\" z8:groupID=\"40\">"
                       "<trans-unit resname=\"t\"><source>Sizes</source></trans-unit>"
                       "<trans-unit resname=\"1\" z8:value=\"1:L\"><source>Size small</source></trans-unit>"
                       "<trans-unit resname=\"2\" z8:value=\"3,5:R\"><source>Size half</source>"
                       "<target>Size medium</target></trans-unit>"
                       "</group>"
                       "<group resname=\"k2\" restype=\"x-8ZK#\" z8:groupName=\"shop.group\">"
                       "<trans-unit resname=\"1\" z8:valueName=\"shop.tax\"><source>Shop tax</source></trans-unit>"
                       "</group>"
                       "<trans-unit resname=\"shop.group\"><source>Shop</source></trans-unit>"
                       "<trans-unit resname=\"shop.tax\"><source>twenty</source></trans-unit>"));
    // Does not parse: reported once, naming the file; the others still load.
    WriteFile(fRoot + "/en.lproj/b.xlf", "<xliff><file><body><group restype=\"x-8ZK#\">");
    // This group has neither an ID nor a title, and its value has no type suffix, so "true" itself
    // has to lead to a boolean.
    WriteFile(fRoot + "/en.lproj/c.xlf",
              ConstantsXliff("<group resname=\"k3\" restype=\"x-8ZK#\">"
                             "<trans-unit resname=\"1\" z8:value=\"true\"><source>Shop open</source></trans-unit>"
                             "</group>"));
    // The error context is shared state that may already hold entries, so the test compares
    // depths. The first one must be taken before the manager loads the files.
    VErrorContext& errors = VErrorContext::Current();
    const size_t depth = errors.GetDepth();
    VRefPtr<V8ZLocalizationManager> mgr = ManagerOn(fRoot);
    ASSERT_TRUE(mgr);
    // Exactly one more entry: b.xlf adds one error, a.xlf and c.xlf none.
    ASSERT_EQ(errors.GetDepth(), depth + 1);
    VString file;
    EXPECT_TRUE(errors.GetLast()->GetString("file", file));
    EXPECT_EQ(file.ToStdString(), fRoot + "/en.lproj/b.xlf");
    // Drops the expected error so that it does not outlive the test; the entry has to be read
    // before this.
    errors.TruncateTo(depth);

    VRefPtr<V8ZConstantList> list = AdoptRef(V8ZConstantList::Create(mgr.Get(), nullptr, nullptr));
    ASSERT_TRUE(list);
    // Declared after the list, so it is destroyed first and the registered list outlives it.
    V8ZConstantsManager manager;
    manager.Register(list.Get());
    const VValueSingle* small = manager.GetValue(VString("Size small"));
    ASSERT_NE(small, nullptr);
    // The suffix decides the type: "1:L" becomes the long 1.
    EXPECT_EQ(small->GetValueKind(), VK_LONG);
    EXPECT_EQ(small->GetLong(), 1);
    // The target names a unit when there is one.
    EXPECT_EQ(manager.GetValue(VString("Size half")), nullptr);
    ASSERT_NE(manager.GetValue(VString("Size medium")), nullptr);
    // "3,5:R" is a real whose comma is read as the decimal separator, giving 3.5.
    EXPECT_DOUBLE_EQ(manager.GetValue(VString("Size medium"))->GetReal(), 3.5);
    // The value comes from the unit with the key shop.tax, not from the text of the constant's own
    // unit.
    EXPECT_EQ(TextOf(manager.GetValue(VString("Shop tax"))), "twenty");
    ASSERT_NE(manager.GetValue(VString("Shop open")), nullptr);
    EXPECT_EQ(manager.GetValue(VString("Shop open"))->GetValueKind(), VK_BOOLEAN);
    // "Sizes" is the text of unit "t" inside the group, "Shop" the text found through the key
    // shop.group.
    EXPECT_NE(manager.GetGroupContents(VString("Sizes")), nullptr);
    EXPECT_NE(manager.GetGroupContents(VString("Shop")), nullptr);
    VString name;
    // Looks up by group ID and unit number: 40 is the z8:groupID and 2 the unit's resname, not its
    // value 3.5.
    EXPECT_TRUE(manager.GetName(40, 2, name));
    EXPECT_EQ(name.ToStdString(), "Size medium");
    // Constant units are not localized texts of their own.
    VString text;
    // shop.tax stands outside the groups and stays an ordinary text, while "t" belongs to a
    // constant group and cannot be found by key.
    EXPECT_TRUE(mgr->LocalizeStringWithKey(VString("shop.tax"), text));
    EXPECT_FALSE(mgr->LocalizeStringWithKey(VString("t"), text));
}

TEST_F(ConstantFiles, NoGroupNoList)
{
    WriteFile(fRoot + "/en.lproj/a.xlf", ConstantsXliff("<trans-unit resname=\"x\"><source>X</source></trans-unit>"));
    VRefPtr<V8ZLocalizationManager> mgr = ManagerOn(fRoot);
    ASSERT_TRUE(mgr);
    // With no constants to hold, Create returns null and not an empty list, so callers must check
    // the result.
    EXPECT_EQ(V8ZConstantList::Create(mgr.Get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(V8ZConstantList::Create(nullptr, nullptr, nullptr), nullptr);
}

namespace {

// Two "8ZK#" resources as legacy bytes (big-endian count), one cut short.
class ConstantChain : public CPseudoResContainer {
public:
    // Other types also return OK, but leave ioIDs as it came in.
    int16_t GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs) override
    {
        if (inType == FourCC("8ZK#"))
            ioIDs = {31, 30};
        return kPseudoRes_OK;
    }
    int16_t GetResName(uint32_t, int32_t inID, VString& outName) override
    {
        // The resource name becomes the title of the constant group, as the lookup of "Legacy
        // colours" below shows.
        outName = inID == 30 ? VString("Legacy colours") : VString("Cut");
        return kPseudoRes_OK;
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (inType != FourCC("8ZK#"))
            return kPseudoRes_NotFound;
        // Each string has the form name:value, with an optional type suffix. Resource 30 is well
        // formed. In resource 31 the second string announces 40 bytes, but only the 5 of "short"
        // follow.
        std::string bytes;
        if (inID == 30)
            bytes = Strings(3, {"Red:1:L", "Caf\x8E:2", "Blue:3.5:R"});
        else
            bytes = Strings(9, {"Whole:7"}) + char(40) + "short";   // claims 9, the second runs past the end
        // Tells the reader to swap the count, which Strings writes high byte first.
        if (outSwap != nullptr)
            *outSwap = true;
        (void)ioBlob.SetSize(bytes.size());
        (void)ioBlob.PutData(bytes.data(), bytes.size());
        return kPseudoRes_OK;
    }
    // Writes a two-byte count, then each string as a length byte and its characters: "Red:1:L"
    // becomes 7 and seven characters. The count is passed separately so that a test can claim more
    // strings than it supplies.
    static std::string Strings(uint16_t inCount, std::initializer_list<std::string> inStrings)
    {
        std::string bytes;
        bytes += char(inCount >> 8);
        bytes += char(inCount & 0xFF);
        for (const std::string& s : inStrings)
            (bytes += char(s.size())) += s;
        return bytes;
    }
};

}  // namespace

TEST(ConstantResources, LegacyResourcesOfTheChain)
{
    ConstantChain chain;
    // The chain is the only source here. It lives on the stack and is declared before the list, so
    // it outlives it.
    VRefPtr<V8ZConstantList> list = AdoptRef(V8ZConstantList::Create(nullptr, nullptr, &chain));
    ASSERT_TRUE(list);
    ASSERT_NE(list->GetByName(VString("Red")), nullptr);
    EXPECT_EQ(list->GetByName(VString("Red"))->GetValue()->GetLong(), 1);
    ASSERT_NE(list->GetByName(VString("Caf\xC3\xA9")), nullptr);   // legacy text converted
    // Indexes count from 1, and this is the second string of resource 30.
    EXPECT_EQ(list->GetByName(VString("Caf\xC3\xA9"))->GetIndex(), 2);
    EXPECT_DOUBLE_EQ(list->GetByName(VString("Blue"))->GetValue()->GetReal(), 3.5);
    // The damaged tail costs only the strings it touches: the one before it is kept, under its
    // resource ID 31 as group.
    ASSERT_NE(list->GetByName(VString("Whole")), nullptr);
    EXPECT_EQ(list->GetByName(VString("Whole"))->GetGroup(), 31);
    EXPECT_NE(list->GetGroupContents(VString("Legacy colours")), nullptr);
    // One entry, although the resource claims nine: reading ends at the string that runs past the
    // end.
    EXPECT_EQ(list->GetFirstGroupContentsByResourceID(31)->size(), 1u);
}

// The constant groups the application ships, one line per group: a name of
// the group and its value. A new group adds its file to the application's
// resources and its line here.
TEST(ShippedConstants, EveryGroupLoadsFromTheApplicationResources)
{
    struct Line {
        int16_t fGroup;
        const char* fName;
        int32_t fValue;
    } lines[] = {
        {1, "Kind longint", 9},
        {1, "Kind collection", 42},
        {2, "Event load", 1},
        {2, "Event row resize", 60},
        {3, "Log to standard output", 6},
    };
    VErrorContext& errors = VErrorContext::Current();
    const size_t depth = errors.GetDepth();
    VRefPtr<V8ZLocalizationManager> mgr = ManagerOn(std::string(OVAK_SOURCE_DIR) + "/app_resources");
    ASSERT_TRUE(mgr);
    // A file that failed to parse would have added an error here, as b.xlf does in the first test.
    EXPECT_EQ(errors.GetDepth(), depth);   // every shipped file parses
    VRefPtr<V8ZConstantList> list = AdoptRef(V8ZConstantList::Create(mgr.Get(), nullptr, nullptr));
    ASSERT_TRUE(list);
    V8ZConstantsManager manager;
    manager.Register(list.Get());
    // Checks each line both ways: from the name to group, type and value, then from group and
    // value back to a name. The second step only asks that a name is found, not which one.
    for (const Line& l : lines) {
        const V8ZConstant* c = list->GetByName(VString(l.fName));
        ASSERT_NE(c, nullptr) << l.fName;
        EXPECT_EQ(c->GetGroup(), l.fGroup) << l.fName;
        EXPECT_EQ(c->GetValue()->GetValueKind(), VK_LONG) << l.fName;
        EXPECT_EQ(c->GetValue()->GetLong(), l.fValue) << l.fName;
        VString name;
        EXPECT_TRUE(manager.GetNameFromValue(l.fGroup, l.fValue, name)) << l.fName;
    }
    // No two shipped constants share a name.
    int count = 0;
    // The callback counts the constants. Its result is true each time, because the count is at
    // least 1 once incremented.
    EXPECT_TRUE(manager.Enumerate([](void* inCount, const V8ZConstant&) { return ++*static_cast<int*>(inCount) > 0; },
                                  &count));
    std::vector<VString> names;
    // An empty prefix excludes no name, so the number of names found can be compared with the
    // number of constants enumerated.
    manager.FindBeginsWith(VString(""), names, true);
    EXPECT_EQ(size_t(count), names.size());
}
