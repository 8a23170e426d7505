// The localization suite: the toolbox localization manager over XLIFF files
// of its own ("tests.xlf" and "testsCA.xlf", in selfcheck/files): the
// three kinds of key, which of two files of one language wins, filtering by
// language, the reload of a scanned folder and the ordered strings of a
// named group. The files ship in the application's resources, in
// "SelfTests"; RESOURCES_PATH, a path relative to the executable's folder,
// names another place for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "project/V8ZProductFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/xml/VLocalizationManager.h"

namespace ovak {

namespace {

// The table part of the form-object keys, and the separator of their parts.
constexpr const char* kTablePart = "[Table1]";
constexpr const char* kSeparator = "#}[{@";

// Joins table, form and object with the separator between them, so FormObjectKey("Form 7", "Nice
// Object") gives "[Table1]#}[{@Form 7#}[{@Nice Object". Changing the order or the separator
// changes every form-object key of the fixture at once.
VString FormObjectKey(const char* inForm, const char* inObject)
{
    VString key(kTablePart);
    key.AppendCString(kSeparator);
    key.AppendCString(inForm);
    key.AppendCString(kSeparator);
    key.AppendCString(inObject);
    return key;
}

}   // namespace

// The test resources folder of that name, retained; null when it cannot
// be located: under RESOURCES_PATH when it is set, else in the
// application's own resources.
VFolder* RetainTestResourcesFolder(const VString& inName)
{
    // An empty name is refused before any path is built.
    if (inName.IsEmpty())
        return nullptr;
    // The returned text belongs to the environment and is not freed. A variable that is set but
    // empty is not null, so it takes the second branch and adds nothing to the executable's
    // folder.
    const char* relative = std::getenv("RESOURCES_PATH");
    if (relative == nullptr) {
        VFilePath resources;
        if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
            return nullptr;
        // The calls change the path object itself, which is why their result is dropped and the
        // folder is then built from the same variable.
        resources.ToFolder().ToSubFolder(VString("SelfTests")).ToSubFolder(inName);
        // A non-null result means that a path could be built, not that a folder is there on disk.
        // The caller owns the reference and has to release it.
        return new VFolder(resources);
    }
    VFilePath executableFolder;
    if (!GetToolboxFolderPath(FourCC("EXEC"), executableFolder))
        return nullptr;
    VString text = executableFolder.ToFolder().GetPath();
    text.AppendCString(relative);
    // The joined text is read as a POSIX path, so a value with several levels separates them with
    // "/".
    VFilePath path(text, FPS_POSIX);
    path.ToFolder().ToSubFolder(inName);
    return new VFolder(path);
}

// The framework builds a new fixture object for each test, so strings loaded into a manager by one
// test can't be found by the next. Only what a test leaves on disk outlives it, which concerns
// testAutomaticUpdate.
class LocalizationTests : public testing::Test {
protected:
    void SetUp() override
    {
        // Each manager is created for one language code. The same file is later loaded into both
        // to show that the code given here decides which strings can be found.
        localizationManagerFrancais = new VLocalizationManager(1036);
        localizationManagerEnglish = new VLocalizationManager(1033);
        // May stay null. SetUp doesn't stop on that, so each test body checks the pointer before
        // it touches a file.
        testResourcesFolder = RetainTestResourcesFolder(VString("Localization"));
    }

    // Runs after a fatal assertion in a test body too, so the three references taken in SetUp are
    // given back whether the test passes or stops early.
    void TearDown() override
    {
        ReleaseRefCountable(&localizationManagerFrancais);
        ReleaseRefCountable(&localizationManagerEnglish);
        ReleaseRefCountable(&testResourcesFolder);
    }

    // Uses testResourcesFolder without a check, so OVAK_NEEDS_RESOURCES must come first in the
    // test. The new object carries one reference, which callers hand to AdoptRef; the file itself
    // need not exist.
    VFile* NewTestFile(const char* inName) const
    {
        // A local copy of the path is extended, since ToSubFile changes the object it is called
        // on.
        VFilePath path = testResourcesFolder->GetPath();
        return new VFile(path.ToSubFile(VString(inName)));
    }

    // Before every lookup the text is emptied.
    bool Key(VLocalizationManager* inManager, const VString& inKey)
    {
        // Without this, a lookup that answered true but wrote nothing could pass on the text of
        // the lookup before it: in testAutomaticUpdate the code (1001, 1) and the key "object1"
        // are expected to give the same string.
        localizedString.Clear();
        return inManager->LocalizeStringWithKey(inKey, localizedString);
    }

    // The counterpart of Key for strings addressed by a list ID and an index in that list; it
    // leaves its text in the same member.
    bool Codes(VLocalizationManager* inManager, int32_t inID, int32_t inIndex)
    {
        localizedString.Clear();
        return inManager->LocalizeStringWithSTRSharpCodes(STRSharpCodes(inID, inIndex), localizedString);
    }

    VLocalizationManager* localizationManagerFrancais = nullptr;
    VLocalizationManager* localizationManagerEnglish = nullptr;
    VFolder* testResourcesFolder = nullptr;
    // Holds the text of the latest lookup only, so it has to be compared before the next call of
    // Key or Codes.
    VString localizedString;

    const VString greatObjectKey = FormObjectKey("Form 7", "My great object");
    const VString anotherGreatObjectKey = FormObjectKey("Form 7", "Another great object");
    const VString coolTextFieldKey = FormObjectKey("Form 7", "Cool Textfield");
    const VString niceObjectKey = FormObjectKey("Form 7", "Nice Object");
    const VString lastObjectKey = FormObjectKey("Form 15", "Last Object");
    // A key meant to be absent: the form name is the one of lastObjectKey, but the object name is
    // made of punctuation and the two UTF-8 bytes of one accented letter.
    const VString wrongObjectKey = FormObjectKey("Form 15", "Garbage$^$`\xC3\xB9$^$^");
    // Looked up only in testReadPriorities, once testsCA.xlf has been loaded.
    const VString canadianObjectKey = FormObjectKey("Form 15", "Canadian object");
};

// A fatal assertion returns from the function it stands in. As a macro it ends the test body
// itself; inside a helper function it would end only the helper, and the test would go on with a
// null folder.
#define OVAK_NEEDS_RESOURCES() ASSERT_TRUE(testResourcesFolder != nullptr) << "Resources folder doesn't exist"
// The name has to be a string literal, because it is joined with the message text at compile time.
#define OVAK_LOADS(inManager, inFile, inName)                                                                          \
    ASSERT_EQ(VE_OK, (inManager)->LoadFile(inFile, false)) << inName " coulnd't be loaded"

// Checks only that loading an existing file throws nothing. The returned error code is dropped
// here; the tests that need the strings check it through OVAK_LOADS.
TEST_F(LocalizationTests, testFileLoading)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    ASSERT_TRUE(frenchXLFTestFile->Exists());
    ASSERT_NO_THROW((void)localizationManagerFrancais->LoadFile(frenchXLFTestFile.Get(), false));
}

TEST_F(LocalizationTests, testXLFOOSyntax)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    OVAK_LOADS(localizationManagerFrancais, frenchXLFTestFile.Get(), "tests.xlf");
    ASSERT_TRUE(Key(localizationManagerFrancais, greatObjectKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Le texte de mon super objet!"), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, anotherGreatObjectKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Un autre texte!!"), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, coolTextFieldKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Ce champ texte pierres!"), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, niceObjectKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Texte a traduire"), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, lastObjectKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Dernier objet de cette table"), true));
    // Five keys have been found by now, so a miss here is due to the key and not to a file that
    // was not loaded.
    ASSERT_FALSE(Key(localizationManagerFrancais, wrongObjectKey))
        << "This key shouldn't exist and thus shouldn't be found";
}

TEST_F(LocalizationTests, testXLFXLIFFSyntax)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    OVAK_LOADS(localizationManagerFrancais, frenchXLFTestFile.Get(), "tests.xlf");
    ASSERT_TRUE(Key(localizationManagerFrancais, VString("object1")));
    ASSERT_TRUE(localizedString.EqualToString(VString("A propos de..."), true));
    // Differs from the key just found by its first letter only, so key lookup must respect case.
    ASSERT_FALSE(Key(localizationManagerFrancais, VString("Object1")))
        << "The localization manager is not case sensitive though it should be";
    ASSERT_TRUE(Key(localizationManagerFrancais, VString("object2")));
    // The refused text is the one testXLFStrSharpSyntax expects at index 2 of list 1001, while
    // "object2" must give the text of index 3. The number in a key name is thus no index. The
    // negative check comes first so that such a mix-up fails on its own line.
    ASSERT_FALSE(localizedString.EqualToString(VString("Informations sur le programme"), true));
    ASSERT_TRUE(localizedString.EqualToString(VString("Nom du programme :"), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, VString("A great resname")));
    ASSERT_FALSE(localizedString.EqualToString(VString("Informations sur le volume"), true));
    ASSERT_TRUE(localizedString.EqualToString(VString("8Z dans le monde"), true));
}

TEST_F(LocalizationTests, testXLFStrSharpSyntax)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    OVAK_LOADS(localizationManagerFrancais, frenchXLFTestFile.Get(), "tests.xlf");
    ASSERT_TRUE(Codes(localizationManagerFrancais, 1001, 1));
    ASSERT_TRUE(localizedString.EqualToString(VString("A propos de..."), true));
    ASSERT_TRUE(Codes(localizationManagerFrancais, 1001, 2));
    ASSERT_TRUE(localizedString.EqualToString(VString("Informations sur le programme"), true));
    ASSERT_TRUE(Codes(localizationManagerFrancais, 1001, 3));
    ASSERT_TRUE(localizedString.EqualToString(VString("Nom du programme :"), true));
    // The indexes asked for jump from 3 to 50, so a high index must be found by its own value.
    ASSERT_TRUE(Codes(localizationManagerFrancais, 1001, 50));
    ASSERT_TRUE(localizedString.EqualToString(VString("https://www.example.org/"), true));
    // Index 1 is the lowest one found in this test. Zero, a negative index, a negative list ID and
    // zero for both must each answer false, not fall back on a neighbouring string.
    ASSERT_FALSE(Codes(localizationManagerFrancais, 1001, 0)) << "This STR# code should not exist";
    ASSERT_FALSE(Codes(localizationManagerFrancais, 1001, -100)) << "This STR# code should not exist";
    ASSERT_FALSE(Codes(localizationManagerFrancais, -1001, 1)) << "This STR# code should not exist";
    ASSERT_FALSE(Codes(localizationManagerFrancais, 0, 0)) << "This STR# code should not exist";
}

TEST_F(LocalizationTests, testReadPriorities)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    VRefPtr<VFile> canadianXLFTestFile = AdoptRef(NewTestFile("testsCA.xlf"));
    // tests.xlf goes in first, and for the keys checked in both files its texts must still be the
    // ones returned after the second load. Keep this order, as the expectations below are written
    // for it.
    OVAK_LOADS(localizationManagerFrancais, frenchXLFTestFile.Get(), "tests.xlf");
    OVAK_LOADS(localizationManagerFrancais, canadianXLFTestFile.Get(), "testsCA.xlf");
    ASSERT_TRUE(Codes(localizationManagerFrancais, 1001, 1));
    ASSERT_FALSE(localizedString.EqualToString(VString("A propos de... (CA)"), true));
    ASSERT_TRUE(localizedString.EqualToString(VString("A propos de..."), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, VString("object1")));
    ASSERT_FALSE(localizedString.EqualToString(VString("A propos de... (CA)"), true));
    ASSERT_TRUE(localizedString.EqualToString(VString("A propos de..."), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, greatObjectKey));
    ASSERT_FALSE(localizedString.EqualToString(VString("Le texte de mon super objet! Calice!"), true))
        << "The translation should not be canadian french";
    ASSERT_TRUE(localizedString.EqualToString(VString("Le texte de mon super objet!"), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, anotherGreatObjectKey));
    ASSERT_FALSE(localizedString.EqualToString(VString("Un autre texte!! (mais du quebec)"), true))
        << "The translation should not be canadian french";
    ASSERT_TRUE(localizedString.EqualToString(VString("Un autre texte!!"), true));
    // The second file must not be ignored as a whole: this text is expected along with the ones
    // kept from tests.xlf.
    ASSERT_TRUE(Key(localizationManagerFrancais, canadianObjectKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Le sirop d'erable c'est crisse de bon taberouech."), true));
}

TEST_F(LocalizationTests, testLanguages)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    // The load must succeed although the manager is for another language. VE_OK therefore doesn't
    // promise that any string can be found, and all three kinds of lookup have to miss.
    OVAK_LOADS(localizationManagerEnglish, frenchXLFTestFile.Get(), "tests.xlf");
    ASSERT_FALSE(Codes(localizationManagerEnglish, 1001, 1)) << "This STR# code should not be translated";
    ASSERT_FALSE(Key(localizationManagerEnglish, VString("object1")))
        << "This :xliff: syntax code should not be translated";
    ASSERT_FALSE(Key(localizationManagerEnglish, greatObjectKey)) << "This OO syntax code should not be translated";
}

TEST_F(LocalizationTests, testAutomaticUpdate)
{
    OVAK_NEEDS_RESOURCES();
    VFilePath autoUpdatePath = testResourcesFolder->GetPath();
    VRefPtr<VFolder> autoUpdateFolder = AdoptRef(new VFolder(autoUpdatePath.ToSubFolder(VString("AutoUpdate"))));
    // The folder is removed only by the last line of this test, so a run that stopped at a failed
    // check leaves it behind, perhaps with a copy of tests.xlf. Emptying it makes the misses below
    // meaningful. The test writes here, so the resources folder must be writable.
    if (autoUpdateFolder->Exists())
        ASSERT_EQ(VE_OK, autoUpdateFolder->DeleteContents());
    else
        ASSERT_EQ(VE_OK, autoUpdateFolder->Create());
    // The folder is scanned while still empty. The file copied in later is never passed to
    // LoadFile, so its strings can only arrive through UpdateIfNeeded.
    ASSERT_EQ(VE_OK, localizationManagerFrancais->ScanAndLoadFolder(autoUpdateFolder.Get(), false));
    ASSERT_FALSE(Codes(localizationManagerFrancais, 1001, 1)) << "This STR# code should not be translated";
    ASSERT_FALSE(Key(localizationManagerFrancais, VString("object1")))
        << "This :xliff: syntax code should not be translated";
    ASSERT_FALSE(Key(localizationManagerFrancais, greatObjectKey)) << "This OO syntax code should not be translated";

    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    VFile* copy = nullptr;
    ASSERT_EQ(VE_OK, frenchXLFTestFile->CopyTo(*autoUpdateFolder, &copy, false));
    // Only the copy on disk matters; the file object handed back by CopyTo is released at once.
    ReleaseRefCountable(&copy);
    localizationManagerFrancais->UpdateIfNeeded();
    ASSERT_TRUE(Codes(localizationManagerFrancais, 1001, 1));
    ASSERT_TRUE(localizedString.EqualToString(VString("A propos de..."), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, VString("object1")));
    ASSERT_TRUE(localizedString.EqualToString(VString("A propos de..."), true));
    ASSERT_TRUE(Key(localizationManagerFrancais, greatObjectKey));
    ASSERT_TRUE(localizedString.EqualToString(VString("Le texte de mon super objet!"), true));

    // The second half takes the file away again: after the next update the three strings found
    // above must be gone, so a reload has to drop strings as well as add them.
    if (autoUpdateFolder->Exists()) {
        VFilePath copyPath = autoUpdateFolder->GetPath();
        VRefPtr<VFile> copied = AdoptRef(new VFile(copyPath.ToSubFile(VString("tests.xlf"))));
        ASSERT_EQ(VE_OK, copied->Delete());
    }
    localizationManagerFrancais->UpdateIfNeeded();
    ASSERT_FALSE(Codes(localizationManagerFrancais, 1001, 1)) << "This STR# code should not be translated";
    ASSERT_FALSE(Key(localizationManagerFrancais, VString("object1")))
        << "This :xliff: syntax code should not be translated";
    ASSERT_FALSE(Key(localizationManagerFrancais, greatObjectKey)) << "This OO syntax code should not be translated";
    // Reached only when every check above has passed.
    ASSERT_EQ(VE_OK, autoUpdateFolder->Delete(true));
}

TEST_F(LocalizationTests, testGroups)
{
    OVAK_NEEDS_RESOURCES();
    VRefPtr<VFile> frenchXLFTestFile = AdoptRef(NewTestFile("tests.xlf"));
    OVAK_LOADS(localizationManagerFrancais, frenchXLFTestFile.Get(), "tests.xlf");
    std::vector<VString> list;
    (void)localizationManagerFrancais->GetOrderedStringsOfGroup(VString("UnorderedGroup"), list);
    // Guards the indexing below, which reads six entries. A longer group is accepted and its
    // further strings are not looked at.
    ASSERT_GE(list.size(), 6u);
    // The numbered names must come in the order 1, 2, 3, 5, 17, which is not plain text order,
    // where "Objet 17" would stand before "Objet 2". The different spelling of the fourth entry is
    // part of the expected text.
    const char* const expected[] = {"Objet X", "Objet 1", "Objet 2", "Object 3", "Objet 5", "Objet 17"};
    for (size_t i = 0; i < 6; ++i) {
        localizedString = list[i];
        ASSERT_TRUE(localizedString.EqualToString(VString(expected[i]), true));
    }
}

#undef OVAK_LOADS
#undef OVAK_NEEDS_RESOURCES

}   // namespace ovak
