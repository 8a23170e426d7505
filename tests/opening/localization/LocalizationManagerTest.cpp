// The localization manager over a resources folder with language folders:
// the reference forms of texts, the override and default stores, legacy
// string lists of the resource chain, named groups, localized files, and
// the choice of dialect from the environment and a database's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "values/VLocalizedStrings.h"
#include "platform/xml/VDialects.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "resources/CPseudoResContainer.h"
#include "tests/opening/support/TempFiles.h"

using opening_test::RemoveEntry;
using opening_test::WriteFile;
using ovak::V8ZLocalizationManager;
using ovak::VRefPtr;
using ovak::VString;

namespace {

// Wraps body markup in a complete XLIFF 1.2 document. The source language is English in the French
// file too; there the translation stands in the target elements.
std::string Xliff(const std::string& inBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\"><file original=\"t\" "
           "source-language=\"en\" datatype=\"plaintext\"><body>" +
           inBody + "</body></file></xliff>\n";
}

// Saves and restores the locale variables a test changes.
class EnvironmentGuard {
public:
    // Copies each value before unsetting it, since the pointer from getenv need not stay valid
    // once the environment changes. An unset variable is stored as nullopt, which keeps it
    // distinct from one set to an empty string. The test then starts with none of the four set.
    EnvironmentGuard()
    {
        for (const char* v : kNames) {
            const char* value = std::getenv(v);
            fSaved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(v);
        }
    }
    // Entry i belongs to kNames[i]. A variable that was absent before is removed again and not
    // left empty.
    ~EnvironmentGuard()
    {
        for (size_t i = 0; i < fSaved.size(); ++i) {
            if (fSaved[i])
                ::setenv(kNames[i], fSaved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    // The order matters: the environment test fills its array of values in this same order and
    // pairs the two by index.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> fSaved;
};

// Returns an owning reference. When a call uses FolderAt(...).Get() directly, the temporary keeps
// the folder alive until that full expression ends.
VRefPtr<ovak::VFolder> FolderAt(const std::string& inPath)
{
    return ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(VString((inPath + "/").c_str()))));
}

// A resources folder with English, French and a region-only Canadian French.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak-l10n-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        ::mkdir((fRoot + "/en.lproj").c_str(), 0700);
        ::mkdir((fRoot + "/fr.lproj").c_str(), 0700);
        // List 12 deliberately has no index 4, which the gap tests rely on. The last two keys join
        // form and object names with the separator "#}[{@"; one starts with [ProjectForm], the
        // other with a table name.
        WriteFile(fRoot + "/en.lproj/main.xlf",
                  Xliff("<group resname=\"12\" restype=\"x-STR#\">"
                        "<trans-unit resname=\"1\"><source>one</source></trans-unit>"
                        "<trans-unit resname=\"2\"><source>two</source></trans-unit>"
                        "<trans-unit resname=\"3\"><source>three</source></trans-unit>"
                        "<trans-unit resname=\"5\"><source>five</source></trans-unit></group>"
                        "<group resname=\"colours\"><trans-unit resname=\"c1\"><source>red</source></trans-unit>"
                        "<trans-unit resname=\"c2\"><source>green</source></trans-unit></group>"
                        "<trans-unit resname=\"hello\"><source>Hello</source></trans-unit>"
                        "<trans-unit resname=\"onlyEnglish\"><source>English only</source></trans-unit>"
                        "<trans-unit resname=\"[ProjectForm]#}[{@Form1#}[{@ok\"><source>OK</source></trans-unit>"
                        "<trans-unit resname=\"Table_1#}[{@Form1#}[{@ok\"><source>Fine</source></trans-unit>"));
        // The French list holds only index 1 and there is no onlyEnglish unit, so the tests can
        // see texts fall back to English. Its restype also differs from the English one, yet both
        // must answer as list 12.
        WriteFile(fRoot + "/fr.lproj/main.xlf",
                  Xliff("<group resname=\"12\" restype=\"x-8z-strlist\">"
                        "<trans-unit resname=\"1\"><source>one</source><target>un</target></trans-unit></group>"
                        "<trans-unit resname=\"hello\"><source>Hello</source><target>Bonjour</target></trans-unit>"));
        // The same file name with different contents shows which language folder was used.
        // readme.txt lies outside both folders.
        WriteFile(fRoot + "/en.lproj/page.html", "en");
        WriteFile(fRoot + "/fr.lproj/page.html", "fr");
        WriteFile(fRoot + "/readme.txt", "direct");
        fFolder = FolderAt(fRoot);
        // Loads the files written above, so it has to come after them. 1033 selects en.lproj, and
        // its texts remain the fallback when a test sets another dialect.
        fMgr = ovak::AdoptRef(V8ZLocalizationManager::Create(nullptr, 1033, fFolder.Get()));
        ASSERT_TRUE(fMgr);
    }
    void TearDown() override { ::nftw(fRoot.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS); }

    // Runs LocalizeString with optional context strings and returns the resulting text. The output
    // starts empty, so when the input comes back for an unknown reference, LocalizeString itself
    // has put it there.
    std::string Localize(const char* inText, const std::vector<VString>* inContext = nullptr, bool* outFound = nullptr)
    {
        VString out;
        bool found = fMgr->LocalizeString(VString(inText), inContext, nullptr, out);
        if (outFound != nullptr)
            *outFound = found;
        return out.ToStdString();
    }

    std::string fRoot;
    VRefPtr<ovak::VFolder> fFolder;
    VRefPtr<V8ZLocalizationManager> fMgr;
};

}  // namespace

TEST_F(ManagerTest, ReferenceFormsOfLocalizableTexts)
{
    struct Case {
        const char* fText;
        const char* fResult;
        bool fFound;
    };
    // A numeric reference is a colon, a list and an index: ":12,3" is the third text of list 12,
    // "three". A reference that cannot be resolved comes back unchanged, and found is false.
    const Case cases[] = {
        {":12,3", "three", true},
        {":  12 ,  3 ", "three", true},   // spaces around list and index
        {":12,4", ":12,4", false},        // a gap in the list
        {":0,5", ":0,5", false},          // list 0 is no list reference
        {":12,0", ":12,0", false},        // nor is index 0
        {":<>vList,<>vIndex", ":<>vList,<>vIndex", false},   // no language context: both 0
        {":xliff:hello", "Hello", true},
        {":xliff:", ":xliff:", false},    // the prefix alone names no key
        {":xliff:nothing", ":xliff:nothing", false},
        {"plain text", "plain text", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a flag that was never written would
        // fail the check.
        bool found = !c.fFound;
        EXPECT_EQ(Localize(c.fText, nullptr, &found), c.fResult) << c.fText;
        EXPECT_EQ(found, c.fFound) << c.fText;
    }

    // Context strings: object, form and optionally the table.
    std::vector<VString> context = {VString("ok"), VString("Form1")};
    bool found = false;
    // The two strings become the key "[ProjectForm]#}[{@Form1#}[{@ok": the object comes first in
    // the vector but last in the key. The text "Label" is replaced, although it is not a reference
    // itself.
    EXPECT_EQ(Localize("Label", &context, &found), "OK");
    EXPECT_TRUE(found);
    // With a table given, its name takes the place of [ProjectForm] in the key, which leads to the
    // other unit, "Fine".
    context.push_back(VString("Table_1"));
    EXPECT_EQ(Localize("Label", &context), "Fine");
    // An empty form name leads to no text, so the label comes back unchanged.
    context = {VString("ok"), VString()};
    EXPECT_EQ(Localize("Label", &context, &found), "Label");
    EXPECT_FALSE(found);
}

TEST_F(ManagerTest, OverrideStoreFirstThenDefaultStore)
{
    EXPECT_EQ(fMgr->GetDialect(), 1033u);
    ASSERT_TRUE(fMgr->SetDialect(1036));
    EXPECT_EQ(fMgr->GetDialect(), 1036u);
    EXPECT_EQ(Localize(":xliff:hello"), "Bonjour");
    EXPECT_EQ(Localize(":12,1"), "un");
    // Found only in the default store while the override exists.
    EXPECT_EQ(Localize(":xliff:onlyEnglish"), "English only");
    // The fallback works per string, not per list: the French list 12 exists but has no index 2.
    EXPECT_EQ(Localize(":12,2"), "two");

    // A dialect without a language folder keeps the former override.
    EXPECT_FALSE(fMgr->SetDialect(1041));
    // The failed call changes neither the reported dialect nor the texts in use.
    EXPECT_EQ(fMgr->GetDialect(), 1036u);
    EXPECT_EQ(Localize(":xliff:hello"), "Bonjour");

    ASSERT_TRUE(fMgr->SetDialect(1033));
    EXPECT_EQ(Localize(":xliff:hello"), "Hello");

    // 1033 is the current dialect, so the manager hands out itself. It does so with a reference
    // for the caller, which is why this case is adopted as well.
    VRefPtr<V8ZLocalizationManager> same = ovak::AdoptRef(fMgr->RetainLocalizationManagerForDialect(1033));
    EXPECT_EQ(same.Get(), fMgr.Get());
    // 3084 is Canadian French, which has no folder of its own here.
    VRefPtr<V8ZLocalizationManager> french = ovak::AdoptRef(fMgr->RetainLocalizationManagerForDialect(3084));
    ASSERT_TRUE(french);
    EXPECT_NE(french.Get(), fMgr.Get());
    VString text;
    ASSERT_TRUE(french->LocalizeStringWithKey(VString("hello"), text));   // fr.lproj serves Canadian French
    EXPECT_EQ(text.ToStdString(), "Bonjour");
    // Even with a usable folder, a manager cannot be created without a dialect.
    EXPECT_EQ(V8ZLocalizationManager::Create(nullptr, ovak::kDialect_None, fFolder.Get()), nullptr);
}

TEST_F(ManagerTest, GroupsByListAndByName)
{
    std::vector<VString> strings;
    // Collects indexes 1, 2 and 3 and ends there, because index 4 is missing; "five" is not
    // reached.
    ASSERT_TRUE(fMgr->GetOrderedStringsOfGroup(12, strings));
    ASSERT_EQ(strings.size(), 3u);   // stops before the gap at index 4
    EXPECT_EQ(strings[2].ToStdString(), "three");
    // This variant passes over the gap and includes index 5. The vector still held three strings,
    // so a size of 4 also shows that it is replaced and not appended to.
    ASSERT_TRUE(fMgr->LocalizeGroupOfStringsWithAStrSharpID(12, strings));
    EXPECT_EQ(strings.size(), 4u);
    // A named group has no numeric indexes; its strings come in the order of the units c1 and c2.
    ASSERT_TRUE(fMgr->GetOrderedStringsOfGroup(VString("colours"), strings));
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].ToStdString(), "red");
    EXPECT_EQ(strings[1].ToStdString(), "green");
    EXPECT_FALSE(fMgr->GetOrderedStringsOfGroup(VString("shapes"), strings));
    EXPECT_FALSE(fMgr->GetOrderedStringsOfGroup(77, strings));
    // The vector held the two colours before the failed lookups, so failure empties it.
    EXPECT_TRUE(strings.empty());
}

TEST_F(ManagerTest, LocalizedFilesFollowTheDialectAndStayInTheFolder)
{
    // Reads up to 31 bytes of the file and gives up the caller's reference, so the pointer must
    // not be used afterwards. The path is copied before the release. A file that cannot be opened
    // gives an empty string, which matches none of the expected contents.
    auto contentOf = [](ovak::VFile* inFile) {
        std::string path = inFile->GetPath().GetPath().ToStdString();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char buffer[32] = {};
        size_t n = f ? std::fread(buffer, 1, sizeof buffer - 1, f) : 0;
        if (f)
            std::fclose(f);
        inFile->Release();
        return std::string(buffer, n);
    };
    // The raw pointer carries a reference that the caller owns; contentOf releases it.
    ovak::VFile* file = fMgr->RetainLocalizationFile(VString("page.html"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(contentOf(file), "en");
    ASSERT_TRUE(fMgr->SetDialect(1036));
    file = fMgr->RetainLocalizationFile(VString("page.html"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(contentOf(file), "fr");
    // Neither language folder has this file, so it is found directly in the resources folder, even
    // with French as the dialect.
    file = fMgr->RetainLocalizationFile(VString("readme.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(contentOf(file), "direct");
    EXPECT_EQ(fMgr->RetainLocalizationFile(VString("missing.html")), nullptr);
    // The file exists, but a path that climbs out with ".." is refused with null instead of being
    // resolved.
    EXPECT_EQ(fMgr->RetainLocalizationFile(VString("../en.lproj/page.html")), nullptr);
}

TEST_F(ManagerTest, ChangedFilesAreReloaded)
{
    // Also true when nothing has changed, so the result does not tell whether a reload took place.
    EXPECT_TRUE(fMgr->UpdateIfNeeded());
    EXPECT_EQ(Localize(":xliff:hello"), "Hello");
    // The new contents also differ in size, so the change does not show in the modification time
    // alone. The rewrite keeps only the hello unit.
    WriteFile(fRoot + "/en.lproj/main.xlf",
              Xliff("<trans-unit resname=\"hello\"><source>Hello again, a longer text</source></trans-unit>"));
    EXPECT_TRUE(fMgr->UpdateIfNeeded());
    EXPECT_EQ(Localize(":xliff:hello"), "Hello again, a longer text");
    // A reload replaces the old texts and does not merge into them: a unit gone from the file is
    // no longer found.
    EXPECT_EQ(Localize(":xliff:onlyEnglish"), ":xliff:onlyEnglish");
}

namespace {

// A resource chain holding one "STR#" list as legacy bytes.
class StringListChain : public ovak::CPseudoResContainer {
public:
    explicit StringListChain(std::string inBytes) : fBytes(std::move(inBytes)) {}
    // Serves list 400 only. The swap flag is false because LegacyList writes its count in the byte
    // order of the machine.
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, ovak::VBlob& ioBlob, bool* outSwap) override
    {
        if (inType != ovak::FourCC("STR#") || inID != 400)
            return ovak::kPseudoRes_NotFound;
        if (outSwap != nullptr)
            *outSwap = false;
        (void)ioBlob.SetSize(fBytes.size());
        (void)ioBlob.PutData(fBytes.data(), fBytes.size());
        return ovak::kPseudoRes_OK;
    }
    // Public so that a test can put in another list while a manager is already using the chain.
    std::string fBytes;
};

// Builds a two-byte count followed by strings with a length byte each; "last" becomes 4 and four
// characters. The count is independent of the strings given, which allows lists that claim too
// much.
std::string LegacyList(uint16_t inCount, std::initializer_list<std::string> inStrings)
{
    // Copies the count as it lies in memory, hence in native byte order; this has to agree with
    // the swap flag of GetResBlob.
    std::string bytes(reinterpret_cast<const char*>(&inCount), 2);
    for (const std::string& s : inStrings)
        (bytes += char(s.size())) += s;
    return bytes;
}

}  // namespace

TEST(LocalizationLegacyLists, StringsOfTheResourceChain)
{
    StringListChain chain(LegacyList(3, {"Caf\x8E", "", "last"}));   // 0x8E: é in the legacy set
    // A chain is enough to create a manager; no resources folder is needed.
    VRefPtr<V8ZLocalizationManager> mgr = ovak::AdoptRef(V8ZLocalizationManager::Create(&chain, 1033, nullptr));
    ASSERT_TRUE(mgr);
    VString text("stale");
    ASSERT_TRUE(mgr->LocalizeStrSharpCode(400, 1, text));
    EXPECT_EQ(text.ToStdString(), "Caf\xC3\xA9");
    text = "stale";
    // The entry exists, so the stale text is cleared even though the result is false.
    EXPECT_FALSE(mgr->LocalizeStrSharpCode(400, 2, text));   // an empty string is not found
    EXPECT_TRUE(text.IsEmpty());
    text = "stale";
    // Index 4 is past the end of a list of three. Unlike with the empty entry, the output is left
    // untouched.
    EXPECT_FALSE(mgr->LocalizeStrSharpCode(400, 4, text));
    EXPECT_EQ(text.ToStdString(), "stale");
    std::vector<VString> all;
    ASSERT_TRUE(mgr->LocalizeGroupOfStringsWithAStrSharpID(400, all));
    // The group keeps the empty second string, so the positions still match the indexes.
    EXPECT_EQ(all.size(), 3u);

    // A list that claims more than it holds, or a length past its end.
    for (const std::string& bytes : {LegacyList(200, {"a"}), LegacyList(2, {"a"}) + char(50) + "bc",
                                     std::string("\x01", 1)}) {
        // Swaps the data under the living manager, so the checks below hold only if it reads the
        // chain again instead of keeping the first list.
        chain.fBytes = bytes;
        text = "stale";
        // Index 2 is within the claimed count in the first two cases, but no complete string is
        // there: either the data ends after "a", or a length of 50 is followed by two bytes.
        EXPECT_FALSE(mgr->LocalizeStrSharpCode(400, 2, text));
        // The intact first string must still be found. Only the one-byte resource is excused,
        // since it is too short even for the count.
        EXPECT_TRUE(mgr->LocalizeStrSharpCode(400, 1, text) || bytes.size() < 2);
        (void)mgr->LocalizeGroupOfStringsWithAStrSharpID(400, all);
        // The vector held three strings from the earlier call, so it must not keep them when the
        // list is damaged.
        EXPECT_LE(all.size(), 1u);
    }
}

TEST(LocalizationGlobal, FallbackTextsOfTheApplicationLookups)
{
    VRefPtr<ovak::VXliffLocalizationManager> mgr =
        ovak::AdoptRef(ovak::VXliffLocalizationManager::Create(OVAK_TEST_DATA_DIR "/xliff"));
    ASSERT_TRUE(mgr);
    // Localize8ZString takes no manager and uses this application-wide one, so it has to be set
    // before the calls.
    ovak::SetApplicationLocalizationManager(mgr.Get());
    VString text;
    // With no such text, the result names the reference itself: list 91, index 96.
    Localize8ZString(91, 96, text);
    EXPECT_EQ(text.ToStdString(), "STR# 91,96");
    text.Clear();
    Localize8ZString(56, 5, text);
    EXPECT_EQ(text.ToStdString(), "This form");
    Localize8ZString("cmd12", text);
    EXPECT_EQ(text.ToStdString(), "Caf\xC3\xA9 & more");
    // Resets the global manager so that later tests in the same process do not find this one.
    ovak::SetApplicationLocalizationManager(nullptr);

    VString message("Error {errNum} in {component}: {errNum}");
    // Replaces both occurrences of {errNum} in place, here from a number. The next call fills
    // {component} from a string.
    FormatLocalizedParameter(message, VString("errNum"), 1234);
    FormatLocalizedParameter(message, VString("component"), VString("dbmg"));
    // An empty parameter name matches nothing, so "ignored" does not appear in the message.
    FormatLocalizedParameter(message, VString(), VString("ignored"));
    EXPECT_EQ(message.ToStdString(), "Error 1234 in dbmg: 1234");
}

TEST(LocalizationDialects, LanguageFromTheEnvironment)
{
    // Must exist before the first setenv, so that the original values are the ones restored.
    EnvironmentGuard guard;
    struct Case {
        const char* fLanguage;
        const char* fLcAll;
        const char* fLcMessages;
        const char* fLang;
        uint32_t fDialect;   // 0: none detected
    };
    // LANGUAGE comes first, then LC_ALL, LC_MESSAGES and LANG: with "ja:fr" and "de_DE" the result
    // is Japanese, 1041. Encoding and modifier are ignored, so "fr_BE@euro" gives 2060, and both
    // "_" and "-" may separate the region. "C" names no language.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", 1036},
        {nullptr, nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", 1031},
        {nullptr, "es_MX.UTF-8", "de_DE", "fr_FR", 2058},
        {"ja:fr", "de_DE", nullptr, nullptr, 1041},
        {"xx_YY:pt_BR", nullptr, nullptr, "fr_FR", 1046},   // unknown entries are skipped
        {nullptr, nullptr, nullptr, "en-GB", 2057},
        {nullptr, nullptr, nullptr, "fr_BE@euro", 2060},
        {nullptr, nullptr, nullptr, "it_XX", 1040},   // unknown region: the language
        {nullptr, nullptr, nullptr, "C", 0},
        {nullptr, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Same order as EnvironmentGuard::kNames, since the loop pairs them by index.
        const char* values[] = {c.fLanguage, c.fLcAll, c.fLcMessages, c.fLang};
        for (size_t i = 0; i < 4; ++i) {
            // Variables without a value are unset explicitly, or the setting of the previous case
            // would carry over into this one.
            if (values[i] != nullptr)
                ::setenv(EnvironmentGuard::kNames[i], values[i], 1);
            else
                ::unsetenv(EnvironmentGuard::kNames[i]);
        }
        uint32_t dialect = 0;
        bool found = V8ZLocalizationManager::DetectOSLanguage(dialect, nullptr);
        EXPECT_EQ(found, c.fDialect != 0) << (c.fLang ? c.fLang : "-");
        // The dialect is compared only after a successful detection; for the last two cases the
        // result alone counts.
        if (found) {
            EXPECT_EQ(dialect, c.fDialect) << (c.fLang ? c.fLang : "-");
        }
    }
}

TEST_F(ManagerTest, DatabaseLanguageFromItsFolder)
{
    // The user's language is then set to German, for which the folder has no language folder.
    EnvironmentGuard guard;
    ::setenv("LANG", "de_DE.UTF-8", 1);
    uint32_t dialect = 0;
    // With language folders: the requested one when present ...
    EXPECT_TRUE(V8ZLocalizationManager::DetectDatabaseLanguage(fFolder.Get(), 1036, dialect));
    // fr.lproj exists, so the request wins over the German environment.
    EXPECT_EQ(dialect, 1036u);
    // ... else the user's when present, else the application's default.
    EXPECT_TRUE(V8ZLocalizationManager::DetectDatabaseLanguage(fFolder.Get(), 1041, dialect));
    // Neither Japanese nor German has a folder, which leaves 1033.
    EXPECT_EQ(dialect, 1033u);
    ::setenv("LANGUAGE", "fr", 1);
    // LANGUAGE now puts French ahead of the German LANG. With no dialect requested, the user's
    // language decides, and fr.lproj is there.
    EXPECT_TRUE(V8ZLocalizationManager::DetectDatabaseLanguage(fFolder.Get(), ovak::kDialect_None, dialect));
    EXPECT_EQ(dialect, 1036u);

    // A folder with only an unknown language folder: none fits.
    std::string odd = fRoot + "/odd";
    ::mkdir(odd.c_str(), 0700);
    ::mkdir((odd + "/xx.lproj").c_str(), 0700);
    EXPECT_FALSE(V8ZLocalizationManager::DetectDatabaseLanguage(FolderAt(odd).Get(), 1041, dialect));
    // The variable held 1036 before the call, so the default is written even though the result is
    // false. Callers must go by the result and not by the value.
    EXPECT_EQ(dialect, 1033u);

    // Without language folders: the request, else the user's first language.
    std::string bare = fRoot + "/bare";
    ::mkdir(bare.c_str(), 0700);
    // With no language folders to check against, the requested Japanese is accepted as it is,
    // although LANGUAGE still says French.
    EXPECT_TRUE(V8ZLocalizationManager::DetectDatabaseLanguage(FolderAt(bare).Get(), 1041, dialect));
    EXPECT_EQ(dialect, 1041u);
    ::unsetenv("LANGUAGE");
    EXPECT_TRUE(V8ZLocalizationManager::DetectDatabaseLanguage(FolderAt(bare).Get(), ovak::kDialect_None, dialect));
    // With LANGUAGE gone, LANG decides and gives German.
    EXPECT_EQ(dialect, 1031u);
    ::unsetenv("LANG");
    // No folder, no request and no locale variables: detection still succeeds, with the default
    // 1033.
    EXPECT_TRUE(V8ZLocalizationManager::DetectDatabaseLanguage(nullptr, ovak::kDialect_None, dialect));
    EXPECT_EQ(dialect, 1033u);

    // Takes neither a request nor the environment into account here: the folder offers English and
    // French, and English is chosen. The bare folder has no language folder to choose from, so the
    // call fails.
    EXPECT_TRUE(V8ZLocalizationManager::GetArbitraryLanguage(dialect, fFolder.Get()));
    EXPECT_EQ(dialect, 1033u);
    EXPECT_FALSE(V8ZLocalizationManager::GetArbitraryLanguage(dialect, FolderAt(bare).Get()));
}
