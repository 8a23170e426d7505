// A binary database written by the application's own opening and method
// repository (project methods with attributes, a trashed one, the start-up
// database method, a choice list, a help tip and an entry filter) is
// converted into a project folder: the files land where the project layout
// puts them and parse as JSON, the result lists its records, the options
// and their bad forms behave, names cannot leave the folder, the log is
// named by the injected clock, and the product opens the converted project
// headless and runs its start-up method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../app/startup/AppTestSupport.h"
#include "InterpreterHarness.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "project/V8ZProductFolders.h"
#include "toolbox/tasks/VPreferences.h"
#include "project/V8ZProject.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/VTreeMenu.h"
#include "compiler/VBuildAppSettings.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/filters/VFilterManager.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "designlists/VTipRef.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VPictureValue.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/model/VJSONForm.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormInfo.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/mac/IFFChunks.h"
#include "database/VCurrentForm.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// A picture of one red pixel, as PNG bytes.
const uint8_t kPixel[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                          0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                          0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                          0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                          0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Decodes the bytes through the ".png" kind and hands the picture back even if decoding fails,
// since the check does not end the test. The library pictures and the form's embedded logo share
// this picture, and the tests compare the size of each exported PNG with sizeof kPixel, so the
// conversion has to write the data at its stored length instead of encoding it anew.
VPicture Pixel()
{
    VPicture pixel;
    EXPECT_EQ(pixel.FromPtr(kPixel, sizeof kPixel, VString(".png")), VE_OK);
    return pixel;
}

// One project method for Open. The members are filled by position, as in {"Greeting", text, false,
// true}, so their order is part of the contract: the third value marks a trashed method, the
// fourth a shared one. Both default to false, which is why Suffix gives a name and a text and
// nothing else.
struct MethodSpec {
    // Copied byte by byte into the name array of a procrec, with its length in a single byte. The
    // name must therefore fit that array, and it must be unique among the methods given, because
    // Open finds the method's ID again by this name.
    std::string fName;
    // Lines are separated by line feeds here, as is convenient in C++ literals. Open passes the
    // text through MethodText before it reaches the tokenizer.
    std::string fText;
    bool fTrashed = false;
    bool fShared = false;
};

// A binary structure with the methods given and the start-up method,
// opened as the host database by the application's opening.
class BinaryFixture : public ::testing::Test {
protected:
    // Gives the process a home folder under the temporary root before any database is opened, so
    // that what is looked up or written per user lands in "writer" and not in the home of whoever
    // runs the tests. Derived fixtures must call this first, as they build on fRoot.
    void SetUp() override
    {
        fRoot = fs::path(fTemp.Path());
        // The value is copied into a string at once, since the storage behind getenv's pointer may
        // change when setenv replaces HOME a few lines below. TearDown puts this copy back.
        fSavedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        fs::create_directories(fRoot / "writer");
        ::setenv("HOME", (fRoot / "writer").c_str(), 1);
    }
    // Detaches the host database that Open installed, so the next test does not find it, and
    // restores HOME. The temporary folder is a member and so still exists while this runs.
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        ::setenv("HOME", fSavedHome.c_str(), 1);
    }

    // Method text as the tokenizer takes it: lines end with carriage returns.
    static VString MethodText(const std::string& inText)
    {
        // Works on a copy and replaces each line feed, so "a\nb" reaches the tokenizer as "a\rb".
        // The conversion turns line ends the other way: the method Suffix, stored with a carriage
        // return, is expected in its .8zm file with a line feed again.
        std::string text = inText;
        for (char& c : text)
            if (c == '\n')
                c = '\r';
        // The text goes over as a C string, so a method text may not hold a zero byte: it would
        // end there.
        return VString(text.c_str());
    }

    // Builds the database in the order its parts depend on each other: a structure from an XML
    // definition, its opening as host, the names of the methods, their tokenized texts, the
    // start-up method when one is given, and a trigger. A null result means the opening or the
    // resource-based stores failed, and the callers test for it with ASSERT_NE. The plain pointer
    // is never released by the tests.
    V8ZDatabase_application* Open(const std::vector<MethodSpec>& inMethods, const std::string& inStartup)
    {
        // The database lives in a folder of its own, "Old", and the definition lies beside that
        // folder. The test about names that point outside the target skips exactly these two paths
        // and "writer" when it looks for stray files, so a path changed here must change there as
        // well.
        const fs::path structure = fRoot / "Old" / "Old.8ZB";
        fs::create_directories(structure.parent_path());
        const fs::path def = fRoot / "def.xml";
        // The order of the fields decides their numbers, which the stored forms use: ID is field
        // 1, Paid 2, Active 3 and Shipped 4. The table is number 1. A field inserted in the middle
        // would silently connect the form objects to other fields.
        apptest::WriteFile(def.string(), "<base name=\"Old\"><table name=\"Customer\"><field name=\"ID\" type=\"4\"/>"
                                         "<field name=\"Paid\" type=\"1\"/><field name=\"Active\" type=\"1\"/>"
                                         "<field name=\"Shipped\" type=\"1\"/>"
                                         "</table></base>");
        auto structureFile = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
        EXPECT_TRUE(CreateDatabaseStructureFromDefinition(structureFile.Get(), definition.Get(), nullptr, false));
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structureFile.Get(), false);
        // The database is opened without a data file. This also decides where a log goes when no
        // project is made: the log test then expects it under a folder "Old/Logs".
        params->SetDataless(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        if (db == nullptr)
            return nullptr;
        // Methods are added below the level of the editor, through calls that belong to the
        // resource-based repository and method list. The casts confirm that a binary database was
        // opened; with any other implementation the function gives up and returns null.
        auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        EXPECT_TRUE(repository != nullptr && methods != nullptr);
        if (repository == nullptr || methods == nullptr)
            return nullptr;
        // First pass: every method gets its ID and name, without text. The texts follow in a
        // second pass because one may call a method listed after it. Greeting uses Suffix, which
        // stands second in kMethods, so its name has to be in the method list by the time Greeting
        // is tokenized.
        for (const MethodSpec& m : inMethods) {
            int32_t id = 0;
            EXPECT_EQ(repository->CreateProjectMethod(id), 0);
            procrec r;
            // Clears the whole record first, so the name bytes after the copied part and the
            // members not set here are zero instead of leftover stack contents.
            std::memset(&r, 0, sizeof r);
            // The name is stored with a separate length and without a terminator: "Greeting" gives
            // a length of 8 and eight bytes. The length is narrowed to one byte, so a name of 256
            // characters would wrap to 0.
            r.nameLength = uint8_t(m.fName.size());
            std::memcpy(r.name, m.fName.data(), m.fName.size());
            r.exported = m.fShared ? 1 : 0;
            r.trashed = m.fTrashed ? 1 : 0;
            EXPECT_TRUE(methods->AddMethodWithLegacyInfo(id, r, nullptr));
        }
        // Second pass: tokenizes each text against the database, which now knows all the names,
        // and saves it. The IDs of the first pass were not kept, so each one is looked up by name.
        for (const MethodSpec& m : inMethods) {
            VRefPtr<V8ZTokens> tokens = AdoptRef(
                V8ZTokens::CreateTokens(db, interp_test::EnglishLanguage(), false, nullptr, MethodText(m.fText)));
            EXPECT_TRUE(tokens) << m.fText;
            EXPECT_EQ(repository->SaveMethod(methods->GetMethodIDFromName(VString(m.fName.c_str())), tokens.Get()), 0);
        }
        // Tests that do not need a start-up method pass an empty string, and then no database
        // method exists at all. The value 1 selects the method that the conversion later writes as
        // DatabaseMethods/onStartup.8zm.
        if (!inStartup.empty()) {
            VRefPtr<V8ZTokens> tokens = AdoptRef(
                V8ZTokens::CreateTokens(db, interp_test::EnglishLanguage(), false, nullptr, MethodText(inStartup)));
            int32_t id = 0;
            EXPECT_EQ(repository->CreateDatabaseMethod(1, tokens.Get(), id), 0);
        }
        // A trigger on the table.
        VRefPtr<V8ZTokens> trigger = AdoptRef(V8ZTokens::CreateTokens(db, interp_test::EnglishLanguage(), false,
                                                                      nullptr, MethodText("$0:=0 // trigger")));
        // Here a value other than 0 means success, unlike the repository calls above, which return
        // 0 when they succeed. The code is found again by its comment "// trigger" in the one file
        // of the project's Triggers folder.
        EXPECT_NE(db->CreateTriggerMethod(db->GetCritHandle(1), trigger.Get()), 0);
        return db;
    }

    // The database's design lists: a choice list, a tip and a filter.
    void AddDesignLists(V8ZDatabase* inDatabase)
    {
        // This function uses ASSERT macros, which leave only this function when they fail; the
        // calling test goes on. It has to run before a stored form is built, because the form
        // refers to the tip, the library picture and the style sheet by numbers that exist only
        // after these calls.
        VRefPtr<VTree> list = AdoptRef(new VTree);
        VJSONValue items;
        ASSERT_EQ(VJSONImporter::ParseString(VString("[\"North\",\"South\"]"), items), VE_OK);
        ASSERT_TRUE(list->LoadFromJSON(items));
        VRefPtr<VEnumManager_resource> lists = AdoptRef(VEnumManager_resource::Create(inDatabase));
        ASSERT_TRUE(lists);
        int number = -1;
        // The database had no choice list before, and the stored forms rely on "Regions" being
        // list number 1: both the pop-up's attributes and the columns of the list box use that
        // number directly instead of the one returned here.
        ASSERT_EQ(lists->SaveByName(list.Get(), VString("Regions"), nullptr, &number), 0);
        VTipsManager_resource tips(inDatabase);
        std::vector<std::pair<VString, int32_t>> problems;
        (void)tips.SanityCheck(true, problems);
        EXPECT_GE(tips.CreateOldTip(VString("Save"), VString("Saves the record"), nullptr), 0);
        VRefPtr<VFilterManager_resource> filters = AdoptRef(new VFilterManager_resource(inDatabase));
        (void)filters->InitFromPseudoResource();
        // A form refers to this filter by its name with a bar in front, "|Zip". The language
        // command replaces the reference by the filter's text, "&9#####", while the project
        // conversion writes that text to filters.json.
        EXPECT_GE(filters->AddFilter(VString("Zip"), VString("&9#####")), 0);
        EXPECT_TRUE(filters->Save());
        // Style sheets: a bold title in a family of letters and blanks, and
        // one whose name starts with a digit in a family that needs quotes.
        VStyleSheetManager_resource sheets(inDatabase);
        (void)sheets.InitFromPseudoResource();
        // Builds a sheet with the same font for each platform from Win2000 to Vista. That is why
        // the class .Big_Title can be expected in the Windows style sheet file as well as in the
        // mac one. The face is a set of bits, of which 1 becomes bold, 2 italic and 4 underline in
        // the CSS.
        auto sheet = [](const char* inName, const char* inFamily, int32_t inSize, int32_t inFace) {
            VStyleSheet_mutable m;
            m.fName = VString(inName);
            for (auto p = VStyleSheet::kPlatform_Win2000; p <= VStyleSheet::kPlatform_Vista; ++p)
                m.SetPlatformInfo(p, VString(inFamily), inSize, inFace, true);
            return m;
        };
        // Receives the ID of each sheet added below and is overwritten by the second. It is not
        // needed afterwards, because TitleSheet finds the sheet it wants by name.
        int32_t id = 0;
        // The picture library: a logo and a picture whose name would leave
        // the folder as a path.
        const VPicture pixel = Pixel();
        // The library assigns the numbers, as kAddNewID asks, and users of a picture find its
        // number through GetIDFromName. On conversion "Logo" becomes Logo.png and "../up" becomes
        // %2E.%2Fup.png, both directly inside the library folder.
        VPictureLibrary library(inDatabase);
        for (const char* name : {"Logo", "../up"}) {
            int32_t pictureID = 0;
            EXPECT_EQ(library.AddPicture(nullptr, pictureID, VString(name), pixel, VPictureLibrary::kAddNewID), VE_OK);
        }
        // Expected in CSS as the class .Big_Title, with the blank turned into an underscore, an
        // unquoted family of letters and blanks, 18px and bold.
        EXPECT_TRUE(sheets.AddStyleSheet(sheet("Big Title", "Times New Roman", 18, 1), &id));
        // A CSS class cannot begin with a plain digit, so "9 Notes" is expected as ".\39 _Notes",
        // where 39 is the hexadecimal code of the character 9 and the blank after it ends the
        // code. Face 2 | 4 gives italic and underlined text.
        EXPECT_TRUE(sheets.AddStyleSheet(sheet("9 Notes", "Font-9", 9, 2 | 4), &id));
    }

    // Parses the options and returns a counted reference to the object. The tests pass
    // Options(...).Get() straight to Convert; the temporary reference lives until the end of that
    // full expression, so the object outlasts the conversion. Text that is valid JSON but not an
    // object gives a null reference, which Convert passes on as no options.
    VRefPtr<VJSONObject> Options(const std::string& inJSON)
    {
        VJSONValue value;
        EXPECT_EQ(VJSONImporter::ParseString(VString(inJSON.c_str()), value), VE_OK) << inJSON;
        return VRefPtr<VJSONObject>(value.GetObject());
    }

    // Runs one conversion and gives back its result object, which is what the tests judge: the
    // return value of ConvertDatabase is dropped on purpose. A null inOptions is allowed and is
    // itself a test case. outLog, when given, receives the log file or stays empty if none was
    // written.
    VRefPtr<VJSONObject> Convert(V8ZDatabase* inDatabase, const fs::path& inFolder, const VJSONObject* inOptions,
                                 VRefPtr<VFile>* outLog = nullptr)
    {
        // The slash at the end makes the path name a folder and not a file. The folder need not
        // exist yet, since most tests name one that the conversion is to create.
        VRefPtr<VFolder> folder(new VFolder(VFilePath(VString((inFolder.string() + "/").c_str()))), false);
        VRefPtr<VJSONObject> result;
        (void)V8ZDatabaseToProjectConverter::ConvertDatabase(inDatabase, folder.Get(), inOptions, result, nullptr,
                                                             outLog);
        return result;
    }

    // Gives the compact form of the result, without blanks after colons, so the tests look for
    // "\"success\":false" here. Files written by the conversion are indented and are searched with
    // a blank, as in "\"dpi\": 96". A null object gives an empty string, which makes the message
    // of a failed check usable.
    static std::string Stringify(const VJSONObject* inObject)
    {
        VString text;
        VJSONWriter writer;
        if (inObject != nullptr)
            (void)writer.StringifyValue(VJSONValue(const_cast<VJSONObject*>(inObject)), text);
        return text.ToStdString();
    }

    // Every JSON file under the folder parses with Python's own reader.
    static void ExpectJSONFilesValid(const fs::path& inFolder)
    {
        // Counts the files examined, so that a folder without any .json file fails instead of
        // passing for lack of something to check.
        size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(inFolder)) {
            if (entry.path().extension() != ".json")
                continue;
            ++count;
            // The path stands in single quotes for the shell, which keeps blanks and percent signs
            // literal. A file name holding a single quote would break the command.
            const std::string command = "python3 -m json.tool '" + entry.path().string() + "' > /dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0) << entry.path();
        }
        EXPECT_GT(count, 0u);
    }

    // The temporary folder of the test, from which SetUp derives fRoot. As the first member it is
    // destroyed after the others.
    apptest::TempDir fTemp;
    fs::path fRoot;
    std::string fSavedHome;
};

// The methods most tests start from. Greeting is shared and calls Suffix, so running it gives
// "converted project" and shows that calls between converted methods still resolve. Suffix begins
// with a comment line, to show that the attributes line is put before it. Old is trashed. Two
// methods are thus left for the Methods folder.
const std::vector<MethodSpec> kMethods = {
    {"Greeting", "$0:=\"converted \"+Suffix", false, true},
    {"Suffix", "// the end of the greeting\n$0:=\"project\""},
    {"Old", "$0:=1", true},
};
// The script the converted project runs in the product. Each LOG EVENT writes a prefix and ends
// with character 10, so that the test can pick out its line by the prefix. The forms "Entry" and
// "Areas" exist only in the test that runs the product; the other tests using this text just
// convert it.
const char* const kStartup =
    "LOG EVENT(6; \"startup: \"+Greeting+Character of code(10))\n"
    "LOG EVENT(6; \"tables: \"+Value to text(Last table number)+\" \"+Table name(1)+Character of code(10))\n"
    "Get form properties(\"Entry\";vWidth;vHeight;vPages;vFixedWidth;vFixedHeight;vTitle)\n"
    "LOG EVENT(6; \"form: \"+Value to text(vPages)+\" \"+vTitle+Character of code(10))\n"
    "Get form properties(\"Areas\";vAreasWidth;vAreasHeight;vAreasPages)\n"
    "LOG EVENT(6; \"areas: \"+Value to text(vAreasPages)+\" \"+Value to text(vAreasWidth)+Character of code(10))";

// The options: what each bad form gives, the filter, a second conversion
// into the same folder, and a folder holding other files.
TEST_F(BinaryFixture, OptionsDecideWhatIsConvertedAndBadOnesTouchNothing)
{
    // One open database serves all the cases, each with a target folder of its own, so that the
    // outcome of one conversion cannot decide the next. Where the folder's contents matter, as for
    // "Twice" and "Busy", the test prepares them itself.
    V8ZDatabase_application* db = Open(kMethods, kStartup);
    ASSERT_NE(db, nullptr);

    // Options that are not an object: nothing is made.
    const fs::path none = fRoot / "None";
    // A null options object is refused before the folder is touched. The result then holds no
    // "messages" member at all, unlike a conversion that ran without anything to report, whose
    // result has an empty array.
    VRefPtr<VJSONObject> result = Convert(db, none, nullptr);
    EXPECT_EQ(Stringify(result.Get()), "{\"success\":false}");
    EXPECT_FALSE(fs::exists(none));

    // A filter that is not an object counts as none: every step runs.
    const fs::path all = fRoot / "All";
    // A filter of the wrong type is ignored, not taken as a refusal: both the project methods and
    // the database methods are converted, as with no filter.
    result = Convert(db, all, Options("{\"filter\":true}").Get());
    EXPECT_TRUE(fs::exists(all / "Sources/Methods/Greeting.8zm")) << Stringify(result.Get());
    EXPECT_TRUE(fs::exists(all / "Sources/DatabaseMethods/onStartup.8zm"));

    // An empty filter converts nothing, and so reports nothing.
    const fs::path nothing = fRoot / "Nothing";
    // An empty object is a valid filter and names no step, so nothing runs. It must not be
    // confused with options that have no filter, such as "{}", which run every step.
    result = Convert(db, nothing, Options("{\"filter\":{}}").Get());
    EXPECT_EQ(Stringify(result.Get()), "{\"messages\":[],\"success\":true}");
    EXPECT_FALSE(fs::exists(nothing / "Sources/Methods"));

    // Only the project methods, without the trashed one.
    const fs::path methods = fRoot / "Methods";
    // Naming one step leaves out the others, so there is no DatabaseMethods folder. No Trash
    // folder appears either, although the trashed method Old is itself a project method; the loop
    // below makes sure its name appears nowhere under the target.
    result = Convert(db, methods, Options("{\"filter\":{\"projectMethods\":true}}").Get());
    EXPECT_TRUE(fs::exists(methods / "Sources/Methods/Greeting.8zm"));
    EXPECT_FALSE(fs::exists(methods / "Sources/DatabaseMethods"));
    EXPECT_FALSE(fs::exists(methods / "Trash"));
    for (const auto& entry : fs::recursive_directory_iterator(methods))
        EXPECT_EQ(entry.path().filename().string().find("Old"), std::string::npos) << entry.path();

    // A second conversion with "makeProject" finds the project file.
    const fs::path twice = fRoot / "Twice";
    // An empty project name falls back to the name of the folder, hence Twice.8ZProject. With
    // "makeProject" the files go under "Project", so sources lie in Project/Sources, whereas
    // without it they lie directly in Sources, as in the cases above.
    result = Convert(db, twice, Options("{\"makeProject\":true,\"projectName\":\"\"}").Get());
    EXPECT_TRUE(fs::exists(twice / "Project/Twice.8ZProject")) << Stringify(result.Get());
    // The first conversion left a project file, and "makeProject" does not write over it. The
    // refusal carries no messages, like the one for missing options.
    result = Convert(db, twice, Options("{\"makeProject\":true}").Get());
    EXPECT_EQ(Stringify(result.Get()), "{\"success\":false}");

    // A folder with other contents and no project is not emptied.
    const fs::path busy = fRoot / "Busy";
    fs::create_directories(busy / "Sources/Methods");
    apptest::WriteFile((busy / "Sources/Methods/keep.txt").string(), "mine");
    // The options are valid and without a filter, so every step would run if the folder were
    // accepted. Unlike the two refusals above, this one gives a message. The file keep.txt and the
    // absence of Greeting.8zm show that the refusal came before any writing or clearing.
    result = Convert(db, busy, Options("{}").Get());
    const std::string text = Stringify(result.Get());
    EXPECT_NE(text.find("\"success\":false"), std::string::npos) << text;
    EXPECT_NE(text.find("is not empty and holds no project"), std::string::npos) << text;
    EXPECT_EQ(apptest::ReadFile((busy / "Sources/Methods/keep.txt").string()), "mine");
    EXPECT_FALSE(fs::exists(busy / "Sources/Methods/Greeting.8zm"));
}

// A step that fails reports an error record, carrying the toolbox errors
// it raised, and the result fails while the other steps still write.
TEST_F(BinaryFixture, AFailingStepIsReportedAndTheOthersStillWrite)
{
    V8ZDatabase_application* db = Open(kMethods, kStartup);
    ASSERT_NE(db, nullptr);
    // The folders made below put a directory in the place of the file lists.json, so writing the
    // lists must fail whatever rights the test runs with, even as an administrator whom file
    // permissions would not stop.
    const fs::path target = fRoot / "Broken";
    // A folder where the lists file goes: it cannot be written.
    fs::create_directories(target / "Project/Sources/lists.json/inside");
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"makeProject\":true}").Get());
    const std::string text = Stringify(result.Get());
    EXPECT_NE(text.find("\"success\":false"), std::string::npos) << text;
    // The record of the failure carries the toolbox error, which is then
    // not reported a second time by the step.
    const size_t failed = text.find("{\"message\":\"Failed to write lists file '");
    // The position of the failure record is the start of the next search, so the error array must
    // come after this message in the text. If the record is not found, the position is npos and
    // the second search fails too.
    EXPECT_NE(failed, std::string::npos) << text;
    EXPECT_NE(text.find("\"severity\":\"error\",\"errors\":[{\"errCode\":", failed), std::string::npos) << text;
    EXPECT_EQ(text.find("An error occurred while converting"), std::string::npos) << text;
    // The methods and the tips are written by other steps, so their files show that the failed
    // step did not end the conversion. The folder "inside" shows that the obstacle was not cleared
    // away.
    EXPECT_TRUE(fs::exists(target / "Project/Sources/Methods/Greeting.8zm"));
    EXPECT_TRUE(fs::exists(target / "Project/Sources/tips.json"));
    EXPECT_TRUE(fs::exists(target / "Project/Sources/lists.json/inside"));
}

// An error the caller had pending neither stops the conversion nor goes
// into its records, and stays the caller's.
TEST_F(BinaryFixture, TheCallersPendingErrorIsLeftAlone)
{
    V8ZDatabase_application* db = Open(kMethods, kStartup);
    ASSERT_NE(db, nullptr);
    // The mark is set before the error is thrown, so HasPushed can see that error among those
    // raised since. The conversion runs in between and must take the pending error neither for its
    // own failure nor for one to report.
    StErrorMark mark;
    (void)vThrowError(VE_UNIMPLEMENTED);
    const fs::path target = fRoot / "Pending";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"filter\":{\"projectMethods\":true}}").Get());
    EXPECT_EQ(Stringify(result.Get()), "{\"messages\":[],\"success\":true}");
    EXPECT_TRUE(fs::exists(target / "Sources/Methods/Greeting.8zm"));
    EXPECT_TRUE(mark.HasPushed(VE_UNIMPLEMENTED));
    // Removes the error raised for this test, so it does not stay pending for the code that runs
    // afterwards.
    mark.Drop();
}

// The Explorer's groups of the binary database become the project's groups
// file with their members by name, as Python's JSON reader reads it.
TEST_F(BinaryFixture, TheGroupsBecomeTheProjectsGroupsFileWithTheirMembers)
{
    V8ZDatabase_application* db = Open(kMethods, kStartup);
    ASSERT_NE(db, nullptr);
    {
        // The manager lives in a block of its own and is gone before the conversion starts, so the
        // groups are read from the database and not from an object still being edited here.
        GroupMgr groups(db);
        Object8ZGroup* tools = groups.NewGroup(VString("Tools"), false);
        Object8ZGroup* inner = groups.NewGroup(VString("Inner"), false);
        ASSERT_TRUE(tools != nullptr && inner != nullptr);
        // Builds two levels: Tools holds the group Inner, and Inner holds the method Greeting. The
        // file must keep both relations, a group as a member of a group and a method as a member
        // by name.
        ASSERT_TRUE(groups.Group(inner, tools, false, false, false));
        ASSERT_TRUE(groups.Group(groups.GetDoublon(eGroupObj_Method, VString("Greeting")), inner, false, false, false));
    }
    const fs::path target = fRoot / "Grouped";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{}").Get());
    const std::string file = (target / "Sources/folders.json").string();
    // The script prints each group as its name, an equals sign and its members by kind, sorted by
    // group name, so the order inside the JSON file does not matter. A group without members
    // prints as "trash=". Capitals sort before small letters, which puts Inner and Tools before
    // trash. Errors of the script go into the same output and so show up in the comparison.
    const std::string command = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                "print(' '.join(k+'='+','.join(kk+':'+'+'.join(v[kk]) for kk in v) for k,v in "
                                "sorted(d.items())))\" '" +
                                file + "' 2>&1";
    std::string out;
    // Reads the output until fread returns 0. If the command cannot be started, the text stays
    // empty and the comparison below fails.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        (void)::pclose(pipe);
    }
    EXPECT_EQ(out, "Inner=methods:Greeting Tools=groups:Inner trash=\n") << Stringify(result.Get());
}

// The user stops the progress: the steps still to come leave their files
// alone and the last record says the conversion was interrupted.
TEST_F(BinaryFixture, AStopByTheUserEndsTheConversionWithAWarning)
{
    V8ZDatabase_application* db = Open(kMethods, kStartup);
    ASSERT_NE(db, nullptr);
    // The user stops as soon as the first step shows its progress.
    class StoppedProgress : public VProgressIndicator {
    protected:
        // The conversion has a session of its own at level 1 and its steps begin at level 2.
        // Asking for the stop from level 2 on lets the conversion start properly and interrupts it
        // when the first step shows its progress, which is the moment the test is about.
        void DoBeginSession(int inLevel) override
        {
            if (inLevel >= 2)
                (void)ExchangeStopRequest(1);
        }
    };
    // The reference takes over the new object without counting it again. The test keeps this
    // reference so it can ask after the conversion whether the sessions were closed.
    VRefPtr<VProgressIndicator> progress(new StoppedProgress, false);
    // The factory hands out a plain pointer, so it retains the object first: the converter can
    // then release what it was given without taking away the test's own reference.
    V8ZDatabaseToProjectConverter::SetProgressFactory([progress] {
        progress->Retain();
        return progress.Get();
    });
    const fs::path target = fRoot / "Stopped";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{}").Get());
    // The factory is set on the class and not on one conversion, so it would stay in force for the
    // tests that follow. Clearing it also lets go of the reference the lambda holds.
    V8ZDatabaseToProjectConverter::SetProgressFactory(nullptr);
    // An interruption is a warning and leaves "success" true; a caller who needs to know whether
    // everything was converted has to look at the messages.
    EXPECT_EQ(Stringify(result.Get()),
              "{\"messages\":[{\"message\":\"Conversion has been interrupted by user\",\"severity\":\"warning\"}],"
              "\"success\":true}");
    EXPECT_FALSE(fs::exists(target / "Sources/Methods/Greeting.8zm"));
    EXPECT_FALSE(fs::exists(target / "Sources/DatabaseMethods"));
    EXPECT_FALSE(fs::exists(target / "Sources/lists.json"));
    EXPECT_EQ(progress->GetLevelCount(), 0);   // its sessions ended
}

// The method editor's preferences (with the written file's stamp) and
// window positions of the binary database go to the project's files; a
// database without any writes neither.
TEST_F(BinaryFixture, MethodPreferencesAndWindowPositionsAreCollected)
{
    // The database has no start-up method and no forms, and neither preferences nor positions have
    // been set yet, so the first conversion shows the empty case. The search for "method" is
    // case-sensitive: the folder "Methods" does not match, while methodPreferences.json and
    // methodWindowPositions.json would.
    V8ZDatabase_application* db = Open(kMethods, "");
    ASSERT_NE(db, nullptr);
    const fs::path bare = fRoot / "Bare";
    (void)Convert(db, bare, Options("{}").Get());
    for (const auto& entry : fs::recursive_directory_iterator(bare))
        EXPECT_EQ(entry.path().filename().string().find("method"), std::string::npos) << entry.path();

    auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
    const int32_t id = db->GetProjectMethodList()->GetMethodIDFromName(VString("Greeting"));
    VJSONValue preferences;
    ASSERT_EQ(VJSONImporter::ParseString(VString("{\"startSelection\":7}"), preferences), VE_OK);
    // Both are set after the first conversion and through the method's ID. In the files the method
    // goes by its path instead, as the key "Sources/Methods/Greeting.8zm" shows.
    repository->SetMethodPreferences(id, preferences);
    // The first value is expected in the file as "left": 10 and the last as "height": 400, so the
    // fourth number is a size and not the bottom edge.
    repository->SetMethodWindowPosition(id, V8ZMethodWindowRect{10, 20, 300, 400});
    const fs::path target = fRoot / "WithPreferences";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{}").Get());
    std::string prefs, positions;
    // The two files are looked for by name in the whole target, which leaves their folder open. A
    // file that is not written leaves its string empty, and the checks below then fail with that
    // empty text.
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        if (entry.path().filename() == "methodPreferences.json")
            prefs = apptest::ReadFile(entry.path().string());
        if (entry.path().filename() == "methodWindowPositions.json")
            positions = apptest::ReadFile(entry.path().string());
    }
    EXPECT_NE(prefs.find("\"Sources/Methods/Greeting.8zm\": {"), std::string::npos) << prefs << Stringify(result.Get());
    // The stored preference comes through unchanged, and beside it stands a "stamp" that was not
    // among the preferences set above: the conversion adds it for the file it has written. Its
    // value is not checked, as it differs from run to run.
    EXPECT_NE(prefs.find("\"startSelection\": 7"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("\"stamp\": \""), std::string::npos) << prefs;
    EXPECT_NE(positions.find("\"left\": 10"), std::string::npos) << positions;
    EXPECT_NE(positions.find("\"height\": 400"), std::string::npos) << positions;
}

// The log: written per "withLog", named by the local clock.
TEST_F(BinaryFixture, TheLogIsWrittenAsAskedAndNamedByTheLocalClock)
{
    V8ZDatabase_application* db = Open(kMethods, "");
    ASSERT_NE(db, nullptr);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // A fixed time in place of the real clock makes the file name predictable. The time zone is
    // set to UTC first and tzset makes it take effect, so reading the time as local time gives the
    // same hours on any machine.
    VTime at;
    at.FromLocalTime(2019, 5, 3, 14, 7, 9, 0);
    V8ZDatabaseToProjectConverter::SetClock([at] { return at; });
    // Each row is one conversion: the options, whether a log is expected and whether the folder
    // holds another file beforehand. "withLog" takes true or a known word. The number 1 does not
    // count as true, and the unknown word "sometimes" writes nothing. "ifNotEmpty" writes only
    // when there are records, and converting this database gives none.
    const struct {
        const char* fOptions;
        bool fWritten;
        bool fBusy = false;
    } cases[] = {
        {"{\"withLog\":true}", true},
        {"{\"withLog\":\"always\",\"logFileName\":\"Mine\"}", true},
        {"{\"withLog\":1}", false},
        {"{\"withLog\":\"sometimes\"}", false},
        {"{\"withLog\":\"ifNotEmpty\"}", false},
        // Refused for a folder with other contents: the record is written
        // into the Logs folder of the binary database, as no project is made.
        {"{\"withLog\":\"ifNotEmpty\"}", true, true},
    };
    // Each row gets a folder of its own, Log0, Log1 and so on, because the files of an earlier
    // conversion would change what the next one finds.
    int n = 0;
    for (const auto& c : cases) {
        const fs::path folder = fRoot / ("Log" + std::to_string(n++));
        // The comma expression inside the call creates the folder first and then yields the path
        // of the file to write in it. The file makes the conversion refuse the folder, and the
        // refusal is the record that "ifNotEmpty" waits for.
        if (c.fBusy)
            apptest::WriteFile((fs::create_directories(folder), folder / "mine.txt").string(), "mine");
        VRefPtr<VFile> log;
        VRefPtr<VJSONObject> result = Convert(db, folder, Options(c.fOptions).Get(), &log);
        // Compares whether a log was handed back with what the row expects. Rows without a log are
        // finished here, as there is no file to look at.
        EXPECT_EQ(bool(log), c.fWritten) << c.fOptions;
        if (!log)
            continue;
        VString name;
        log->GetName(name);
        // The name is the one asked for, or "Conversion" by default, then a blank and the time of
        // the clock. Hours, minutes and seconds are joined by dashes, 14-07-09 for 14:07:09,
        // because a colon is not allowed in file names on every system.
        const std::string expected = std::string(std::strstr(c.fOptions, "Mine") != nullptr ? "Mine" : "Conversion") +
                                     " 2019-05-03T14-07-09.json";
        EXPECT_EQ(name.ToStdString(), expected) << c.fOptions;
        VString path;
        log->GetPath().GetPosixPath(path);
        EXPECT_EQ(std::system(("python3 -m json.tool '" + path.ToStdString() + "' > /dev/null").c_str()), 0);
        EXPECT_NE(apptest::ReadFile(path.ToStdString()).find("\"success\""), std::string::npos);
        // The log goes to the project's Logs folder, or the database's (for
        // this database without data file, the one of the user's folder).
        if (c.fBusy)
            EXPECT_NE(path.ToStdString().find("/Old/Logs/"), std::string::npos) << path.ToStdString();
        else
            EXPECT_EQ(path.ToStdString().rfind((folder / "Logs").string(), 0), 0u) << path.ToStdString();
    }
    // The clock is shared by all conversions of the process, so it goes back to the default for
    // the tests that follow.
    V8ZDatabaseToProjectConverter::SetClock(nullptr);
}

// Names built to leave the folder stay inside it.
TEST_F(BinaryFixture, NamesBuiltToEscapeTheFolderStayInsideIt)
{
    // Adds two methods to the usual ones: one name that climbs two folders up and one that looks
    // like an absolute path. Both are ordinary names for the binary database, so the conversion
    // has to keep the methods and change only how their files are named.
    std::vector<MethodSpec> methods = kMethods;
    methods.push_back({"../../Outside", "$0:=1"});
    methods.push_back({"/abs", "$0:=2"});
    V8ZDatabase_application* db = Open(methods, "");
    ASSERT_NE(db, nullptr);
    const fs::path target = fRoot / "Inside";
    VRefPtr<VJSONObject> result =
        Convert(db, target, Options("{\"makeProject\":true,\"projectName\":\"../../Escaped\"}").Get());
    // The two checks cover both places where the name could be joined. From the Project folder,
    // "../../Escaped" would lead to fRoot; from the target folder it would lead to the parent of
    // fRoot.
    EXPECT_FALSE(fs::exists(fRoot / "Escaped.8ZProject"));
    EXPECT_FALSE(fs::exists(target.parent_path().parent_path() / "Escaped.8ZProject"));
    // Exactly one project file must exist in the Project folder: the name is changed into a usable
    // one, and the project is neither dropped nor written twice.
    size_t projects = 0;
    for (const auto& entry : fs::directory_iterator(target / "Project"))
        if (entry.path().extension() == ".8ZProject")
            ++projects;
    EXPECT_EQ(projects, 1u) << Stringify(result.Get());
    // Every file written lies inside the folder, and the methods whose
    // names look like paths are written all the same.
    size_t written = 0;
    // Goes through the whole temporary root and not just the target, because a file in a wrong
    // place would be beside it. What lay there before the conversion is skipped: the binary
    // database, the home folder and the definition. The call rfind(prefix, 0) == 0 asks whether
    // the path starts with the prefix.
    for (const auto& entry : fs::recursive_directory_iterator(fRoot)) {
        if (!entry.is_regular_file() || entry.path().string().rfind((fRoot / "Old").string(), 0) == 0 ||
            entry.path().string().rfind((fRoot / "writer").string(), 0) == 0 || entry.path() == fRoot / "def.xml")
            continue;
        // The slash after the target belongs to the test: without it a sibling folder such as
        // "Inside2" would pass as lying inside "Inside".
        EXPECT_EQ(entry.path().string().rfind(target.string() + "/", 0), 0u) << entry.path();
        ++written;
    }
    EXPECT_GT(written, 0u);
    // The iteration does not go into subfolders, so a method file that ended up in a folder made
    // from its name would not be counted. The four are Greeting, Suffix and the two added above;
    // the trashed method goes elsewhere.
    size_t methodFiles = 0;
    for (const auto& entry : fs::directory_iterator(target / "Project/Sources/Methods"))
        methodFiles += entry.path().extension() == ".8zm" ? 1 : 0;
    EXPECT_EQ(methodFiles, 4u) << Stringify(result.Get());

    // In "../up" the first dot and the slash are encoded and the second dot stays, giving
    // "%2E.%2Fup": one encoded dot is enough for the name not to mean the parent folder. A tilde
    // in front, a colon and an asterisk are replaced by their codes as well, 7E, 3A and 2A.
    const struct {
        const char* fName;
        const char* fFile;
    } files[] = {{"../up", "%2E.%2Fup"}, {"a/b", "a%2Fb"}, {"~me", "%7Eme"}, {"x:y*z", "x%3Ay%2Az"}};
    for (const auto& c : files)
        EXPECT_EQ(V8ZDatabaseToProjectConverter::EncodeFileName(VString(c.fName)).ToStdString(), c.fFile) << c.fName;
    // In a JSON pointer the tilde becomes "~0" and the slash "~1". The tilde must be treated
    // before the slash, or separately from it: replaced afterwards, the "~1" made from a slash
    // would turn into "~01". The name "~/" covers both at once and gives "~0~1".
    const struct {
        const char* fToken;
        const char* fEscaped;
    } pointers[] = {{"a/b", "a~1b"}, {"~x", "~0x"}, {"~/", "~0~1"}, {"plain", "plain"}};
    for (const auto& c : pointers)
        EXPECT_EQ(V8ZDatabaseToProjectConverter::EscapeJSONPointer(VString(c.fToken)).ToStdString(), c.fEscaped);
}

// Trimming removes a member equal to its default only: another JSON type,
// objects and "type" stay.
TEST(DefaultTrimming, OnlyPlainValuesEqualToTheirDefaultGo)
{
    // Trimming needs neither a database nor a folder, so the converter is made without them and
    // receives its defaults directly through SetDefaultValues instead of from the application's
    // resources.
    V8ZDatabaseToProjectConverter converter(nullptr, nullptr, nullptr);
    VJSONValue defaults;
    ASSERT_EQ(VJSONImporter::ParseString(VString("{\"button\":{\"type\":\"button\",\"width\":80,\"text\":\"\","
                                                 "\"focusable\":true,\"style\":{},\"label\":\"0\",\"n\":null}}"),
                                         defaults),
              VE_OK);
    converter.SetDefaultValues(defaults);
    // Each member stands for one rule. "width", "focusable" and "n" equal their defaults and go,
    // null included. "text" differs. "style" equals its default but is an object and stays.
    // "label" is the number 0 where the default is the string "0", so it stays as well. "left" has
    // no default to compare with.
    VJSONValue object;
    ASSERT_EQ(VJSONImporter::ParseString(VString("{\"type\":\"button\",\"width\":80,\"text\":\"OK\","
                                                 "\"focusable\":true,\"style\":{},\"label\":0,\"n\":null,\"left\":3}"),
                                         object),
              VE_OK);
    // The object is changed in place. The remaining members keep their order, which the comparison
    // with the full text below relies on.
    converter.TrimDefaultValues(object.GetObject(), nullptr);
    VString text;
    VJSONWriter writer;
    (void)writer.StringifyValue(object, text);
    EXPECT_EQ(text.ToStdString(), "{\"type\":\"button\",\"text\":\"OK\",\"style\":{},\"label\":0,\"left\":3}");
    // An unknown type trims nothing.
    VJSONValue other;
    // The defaults are looked up by the object's type. There are none for "oval", so its width of
    // 80 stays although a button's default width has the same value.
    ASSERT_EQ(VJSONImporter::ParseString(VString("{\"type\":\"oval\",\"width\":80}"), other), VE_OK);
    converter.TrimDefaultValues(other.GetObject(), nullptr);
    (void)writer.StringifyValue(other, text);
    EXPECT_EQ(text.ToStdString(), "{\"type\":\"oval\",\"width\":80}");
}

// The language commands: the host binary database converts through the
// command; a project host, a structure named by the options and compiled
// code do not.
TEST_F(BinaryFixture, TheCommandConvertsTheHostBinaryDatabase)
{
    // The commands are registered before a harness is made, so that its scripts know "Convert to
    // project" and "Convert form to json".
    conversion_InstallCommands();
    V8ZDatabase_application* db = Open(kMethods, kStartup);
    ASSERT_NE(db, nullptr);
    const std::string target = (fRoot / "ByCommand").string();
    {
        interp_test::Harness h;
        // One script makes two calls. The first converts to a folder ending in a slash with a
        // filter written as language objects, and must give success without messages. The second
        // names another structure in its options and must fail through its result object, not by a
        // script error, since Run still returns 0.
        ASSERT_EQ(h.Run("vR:=Convert to project(\"" + target +
                        "/\";Object new(\"filter\";Object new(\"projectMethods\";True)))\nvS:=vR.success\n"
                        "vM:=vR.messages.length\nvR2:=Convert to project(\"" +
                        target + "2/\";Object new(\"structurePath\";\"Other.8zb\"))\nvS2:=vR2.success"),
                  0);
        EXPECT_TRUE(h.Bool("vS"));
        EXPECT_EQ(h.Real("vM"), 0);
        EXPECT_FALSE(h.Bool("vS2"));   // another structure is not opened
    }
    EXPECT_TRUE(fs::exists(fs::path(target) / "Sources/Methods/Greeting.8zm"));
    // The refused call left no folder behind, so the structure named in the options was checked
    // before anything was created.
    EXPECT_FALSE(fs::exists(target + "2"));
    // The same database counts as compiled from here on. The command then ends the script with an
    // error, -9762, in place of returning a result object, which is why this call needs a harness
    // and a Run of its own.
    db->SetCompiled(true);
    {
        interp_test::Harness h;
        EXPECT_EQ(h.Run("vR:=Convert to project(\"" + target + "3/\")"), -9762);
    }
    // Puts the flag back, so the database is in its former state when TearDown detaches it.
    db->SetCompiled(false);
    EXPECT_FALSE(fs::exists(target + "3"));
}

TEST(ConversionCommands, AProjectHostIsNotConvertedAndAFormWithoutDefinitionIsNull)
{
    conversion_InstallCommands();
    // The host is constructed directly, without opening any files, as the command is expected to
    // refuse a project host before it reads anything from it.
    auto host = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    SetHostDatabase(host.Get());
    {
        interp_test::Harness h;
        // One script checks both commands: the conversion gives an object with "success" false and
        // an empty list of messages, and a form name without a definition gives a value that Json
        // stringify writes as "undefined". Neither ends the script with an error.
        ASSERT_EQ(h.Run("vR:=Convert to project(\"/tmp/converted-by-project/\")\nvS:=vR.success\n"
                        "vM:=vR.messages.length\nvN:=Convert form to json(\"NoSuchForm\")\nvT:=Json stringify(vN)"),
                  0);
        EXPECT_FALSE(h.Bool("vS"));
        EXPECT_EQ(h.Real("vM"), 0);   // nothing was tried
        EXPECT_EQ(h.Text("vT"), "undefined");
    }
    // This test has no fixture, so it detaches the host itself, while its own reference to the
    // database still exists.
    SetHostDatabase(nullptr);
    EXPECT_FALSE(fs::exists("/tmp/converted-by-project"));
}

// A project's form converts to the JSON of its form file; a form without
// a file, or a database without project, gives none.
TEST(FormConversion, AProjectFormIsReadFromItsFile)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "formconvXXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so the path may be copied only
    // after this call. It also creates the folder, under a name no other run uses.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    const std::string forms = root + "/Shop/Project/Sources/Forms/Entry";
    ASSERT_EQ(std::system(("mkdir -p '" + forms + "'").c_str()), 0);
    // A project file with an empty object is enough for _Init_Project. The form file is found from
    // the place of the project file, through Sources/Forms and the name of the form.
    std::ofstream(root + "/Shop/Project/Shop.8ZProject") << "{}";
    std::ofstream(forms + "/form.8ZForm") << "{\"width\":300,\"pages\":[]}";
    auto database = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    VFile project(VFilePath(VString((root + "/Shop/Project/Shop.8ZProject").c_str())));
    ASSERT_TRUE(database->_Init_Project(&project));

    const struct {
        const char* fName;
        bool fFound;
    } cases[] = {{"Entry", true}, {"Missing", false}};
    // Both rows use the same resource ID, 7, and differ only in the name. The form is therefore
    // found by its name: "Entry" has a file and "Missing" has none.
    for (const auto& c : cases) {
        VCurrentForm form;
        form.SetDatabase(database.Get());
        form.UseFormByResourceID(7, nullptr);
        form.SetFormName(VString(c.fName));
        // The function returns a reference that the caller owns, or null, and AdoptRef takes it
        // over without counting it again.
        VRefPtr<VJSONObject> converted = AdoptRef(V8ZDatabaseToProjectConverter::RetainConvertedForm(form));
        ASSERT_EQ(bool(converted), c.fFound) << c.fName;
        if (converted) {
            double width = 0;
            EXPECT_TRUE(converted->GetPropertyAsNumber(VString("width"), width));
            EXPECT_EQ(width, 300);
        }
    }
    // A form that has a database but neither an ID nor a name is undefined and must give null
    // instead of an arbitrary form.
    VCurrentForm undefined;
    undefined.SetDatabase(database.Get());
    EXPECT_EQ(V8ZDatabaseToProjectConverter::RetainConvertedForm(undefined), nullptr);
    std::system(("rm -rf '" + root + "'").c_str());
}

// ---- forms

template <class T>
T* FormObject(const char* inName, int16_t inLeft, int16_t inTop, int16_t inRight, int16_t inBottom)
{
    // Creates an object with the bounds and name that every object of the fixtures needs. The
    // parameters run left, top, right, bottom, while Rect is filled as top, left, bottom, right,
    // so the values change places on the next line. The plain pointer belongs to the caller until
    // it is appended to a document or linked into a group.
    T* object = new T();
    object->SetBounds(Rect{inTop, inLeft, inBottom, inRight});
    object->SetName(VString(inName));
    return object;
}

// Links objects into one chain, in that order; the first is given back.
::LayoutObject* Chain(std::initializer_list<::LayoutObject*> inObjects)
{
    ::LayoutObject* previous = nullptr;
    // Each object is linked to its predecessor and the predecessor to it, so the chain can be
    // followed both ways. The first has a null predecessor, and the successor of the last is left
    // as it was created.
    for (::LayoutObject* o : inObjects) {
        o->SetPreviousObject(previous);
        if (previous != nullptr)
            previous->SetNextObject(o);
        previous = o;
    }
    // Reads the first element, so the list must not be empty.
    return *inObjects.begin();
}

// The stored form of the fixture: on page 0 a rectangle; on page 1 two
// objects named alike, a group of a text and a button with an object
// method and the click event, a field with a shared entry filter, a help
// tip, sizing and a border, a check box, a group of two radio buttons and
// a hidden pop-up menu with its values; page 2 holds nothing. The window
// title, a right margin of 10 and a height of 300.
std::vector<uint8_t> FixtureForm(int32_t inButtonMethod, int32_t inTip, int16_t inLibraryPicture, int32_t inStyleSheet)
{
    // The four numbers come from the database in which the form will be stored: the button's
    // method, the help tip, the library picture and the style sheet. The form holds only these
    // numbers, so they must exist there before the conversion looks them up. The bytes returned
    // are ready to be stored as a form resource.
    VIFFLayoutContent document;
    // States the last page explicitly, because nothing is appended to page 2. With the background
    // page that makes three pages, which the language command test expects as a "pages" length of
    // 3.
    document.SetLastPage(2);
    VIFFLayoutHeader& header = document.GetHeader();
    header.windowTitle = VString("Entry window");
    // A negative width is a margin to the right of the objects and not a fixed size; the height of
    // 300 is an ordinary one.
    header.sizeX = -10;
    header.sizeY = 300;
    // On load, and the printing of a detail, which only a table form
    // receives.
    header.events = (uint64_t(1) << 1) | (uint64_t(1) << 23);
    header.constraintsOff = true;
    // A print record of its own paper size.
    header.properties.infoVersion = 1;
    // The record is filled word by word at byte offsets, so the four edges of the paper rectangle
    // lie 2 bytes apart in the order top, left, bottom, right. The values must agree with each
    // other: from -18 to 824 is the paper height of 842, and from -18 to 577 the paper width of
    // 595.
    TPrint8Z print;
    print.SetWord(TPrint8Z::kVersion, 3);
    print.SetWord(TPrint8Z::kPaperRect, -18);
    print.SetWord(TPrint8Z::kPaperRect + 2, -18);
    print.SetWord(TPrint8Z::kPaperRect + 4, 824);
    print.SetWord(TPrint8Z::kPaperRect + 6, 577);
    print.SetWord(TPrint8Z::kPaperHeight, 842);
    print.SetWord(TPrint8Z::kPaperWidth, 595);
    print.SetWord(TPrint8Z::kScale, 100);
    // The form header keeps the print record as raw bytes. Exactly TPrint8Z::kSize bytes are
    // copied, so the header's array must be at least that large.
    std::memcpy(header.properties.printRecord.data(), print.fBytes, TPrint8Z::kSize);
    auto* frame = FormObject<RectObject>("Frame", 0, 0, 400, 40);
    {
        // A red fill, no line, a line width of 2.
        VRefPtr<VValueBag> drawing(new VValueBag, false);
        EXPECT_TRUE(drawing->SetLong(VValueBag::StKey("line_width"), 2));
        EXPECT_TRUE(drawing->SetLong(VValueBag::StKey("line_mode"), 0));
        VRefPtr<VValueBag> fill(new VValueBag, false);
        VString kind;
        // SaveToBag stores the colour in a bag and names its kind through the second argument,
        // which is not needed here. The colour bag then becomes the element "fill_color" of the
        // drawing bag, not a plain value in it.
        EXPECT_EQ(V8ZColor(255, 0, 0, 255).SaveToBag(*fill, kind), VE_OK);
        EXPECT_TRUE(drawing->AddElement(VValueBag::StKey("fill_color"), fill.Get()));
        frame->fDescriptions.drawing = drawing;
    }
    document.AppendObject(0, frame);
    // On the background page: a picture, a library picture and a matrix.
    auto* logo = FormObject<ImageObject>("Logo", 410, 0, 430, 20);
    EXPECT_TRUE(logo->SetPict(Pixel()));
    document.AppendObject(0, logo);
    auto* shared = FormObject<LibraryImageObject>("SharedLogo", 440, 0, 460, 20);
    // The object holds just the number of the library picture. The conversion turns it into a
    // path, /RESOURCES/Images/library/Logo.png, unlike the picture embedded in "Logo", which
    // becomes a file beside the form.
    shared->SetPictID(inLibraryPicture);
    document.AppendObject(0, shared);
    document.AppendObject(0, FormObject<MatrixObject>("Grid", 470, 0, 530, 60));
    auto* title = FormObject<TextObject>("Title", 10, 50, 110, 66);
    title->_SetText(VString("Customer"));
    // Builds the font description shared by the title and the button. The last argument is the ID
    // of a style sheet, with -1 for none: the title passes -1 and keeps its own font, while the
    // button passes the sheet "Big Title" and is expected with the class Big_Title when the style
    // sheets are converted.
    auto font = [](int32_t inSize, int32_t inFace, int32_t inJust, int32_t inSheet) {
        VRefPtr<VValueBag> bag(new VValueBag, false);
        EXPECT_TRUE(bag->SetString(VValueBag::StKey("font_name"), VString("Arial")));
        EXPECT_TRUE(bag->SetLong(VValueBag::StKey("font_size"), inSize));
        EXPECT_TRUE(bag->SetLong(VValueBag::StKey("font_face"), inFace));
        EXPECT_TRUE(bag->SetLong(VValueBag::StKey("font_just"), inJust));
        EXPECT_TRUE(bag->SetLong(VValueBag::StKey("font_stylesheet"), inSheet));
        return bag;
    };
    title->fDescriptions.font = font(14, 1 | 4, 11, -1);
    auto* ok = FormObject<VarObject>("bOK", 120, 50, 200, 72);
    ok->fSubType = 2;
    ok->fVariable = VString("bOK");
    VStringToDisplayFormat(VString("OK"), ok->fFormat);
    // The method is attached by its ID. The project conversion writes it to ObjectMethods/bOK.8zm,
    // named after the object, and the language command gives a reference to the stored method
    // instead.
    ok->fNumProc = inButtonMethod;
    ok->fDescriptions.font = font(12, 0, 0, inStyleSheet);
    ok->fScriptFlags = uint64_t(1) << 4;
    auto* group = new GroupObject();
    group->SetName(VString("Header"));
    // The children are linked first and the bounds of the group updated afterwards, as they depend
    // on the children. The children are reached through the group and are not appended to the page
    // themselves.
    group->SetFirst(Chain({title, ok}));
    group->UpdateGroupBounds();
    auto* field = FormObject<FieldObject>("ID", 10, 90, 130, 107);
    field->fTableNumber = 1;
    field->fFieldNumber = 1;
    field->fFlag248 = false;   // the page has an entry order of its own
    // The bar marks a reference to the shared filter of that name, which AddDesignLists created.
    // The language command is expected to write its text, "&9#####", in place of the name.
    field->fEntryFilter = VString("|Zip");
    // Typed with a French keyboard: the entry keeps it as a language code.
    EXPECT_TRUE(VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString("fr-FR"), field->fDialect));
    VStringToDisplayFormat(VString("###,##0"), field->fFormat);
    field->fHelpTip = AdoptRef(VTipRef::CreateOldTipRef(inTip));
    field->SetResizing(2 | 8);
    field->SetAppearance(1);
    auto* north = FormObject<VarObject>("rNorth", 200, 120, 280, 140);
    north->fSubType = 3;
    auto* south = FormObject<VarObject>("rSouth", 200, 150, 280, 170);
    south->fSubType = 3;
    auto* radios = new GroupObject();
    radios->SetName(VString("Choice"));
    radios->SetFirst(Chain({north, south}));
    radios->UpdateGroupBounds();
    auto* region = FormObject<VarObject>("Region", 10, 200, 130, 220);
    region->fSubType = 5;
    region->fVariable = VString("vRegion");
    // The values of the pop-up menu stand in one string, separated by carriage returns, so this
    // makes two entries.
    region->fDefaultValues = VString("North\rSouth");
    // Its entries come from the choice list "Regions" (number 1).
    saisieatt** attributes = newsatt();
    (**attributes).choiceList = 1;
    (**attributes).hasChoiceList = 1;
    region->fDescriptions.SetAttributes(attributes);
    region->SetInvisible(true);
    // Boolean fields: one shown by two strings, one by none.
    auto* paid = FormObject<FieldObject>("Paid", 300, 200, 420, 220);
    paid->fTableNumber = 1;
    paid->fFieldNumber = 2;
    // A semicolon separates the two labels, and a boolean field with such a format is converted
    // into two radio buttons: "Paid_first" for the first label and "Paid", which keeps the name of
    // the object. Active has no format and so covers the field without labels, and Shipped has a
    // reference for its first one.
    VStringToDisplayFormat(VString("Yes;No"), paid->fFormat);
    auto* active = FormObject<FieldObject>("Active", 300, 230, 420, 250);
    active->fTableNumber = 1;
    active->fFieldNumber = 3;
    // And one whose first label is a localization reference.
    auto* shipped = FormObject<FieldObject>("Shipped", 300, 260, 480, 280);
    shipped->fTableNumber = 1;
    shipped->fFieldNumber = 4;
    VStringToDisplayFormat(VString(":xliff:shippedYes;No"), shipped->fFormat);
    auto* check = FormObject<VarObject>("cPaid", 10, 120, 130, 140);
    check->fSubType = 4;
    check->fVariable = VString("cPaid");
    // The two ovals share the name "Box", which a page of a project form cannot hold twice, as
    // objects are keyed by name. The order of appending matters: the first keeps its name and the
    // second becomes "Box1".
    document.AppendObject(1, FormObject<OvalObject>("Box", 300, 90, 340, 130));
    document.AppendObject(1, FormObject<OvalObject>("Box", 300, 140, 340, 180));
    document.AppendObject(1, group);
    document.AppendObject(1, field);
    document.AppendObject(1, check);
    document.AppendObject(1, radios);
    document.AppendObject(1, region);
    document.AppendObject(1, paid);
    document.AppendObject(1, active);
    document.AppendObject(1, shipped);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(document.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// A form with one object of every kind the conversion knows of on page 1:
// the variables by their control type, a subform, a web area and a
// styled-document area; the kinds it does not convert give their messages.
std::vector<uint8_t> KindsForm()
{
    VIFFLayoutContent document;
    // The number is the control type of the variable and the name tells which kind it stands for,
    // so a message or a JSON member can be traced back to its row. The ending "sa#" keeps a scroll
    // area from being read as a list box, so "vScrollsa#" reaches the conversion as a scroll area.
    const struct {
        const char* fName;
        int32_t fSubType;
    } variables[] = {{"vInput", 0},     {"bDefault", 28},  {"b3D", 18},          {"bInvisible", 7},
                     {"bHighlight", 8}, {"bPicture", 27},  {"bGrid", 22},        {"c3D", 19},
                     {"r3D", 20},       {"rPicture", 9},   {"vScrollsa#", 6},    {"vList", 23},
                     {"vCombo", 25},    {"vDropdown", 21}, {"vHierPopup", 24},   {"vPicturePopup", 17},
                     {"vTab", 16},      {"vDial", 14},     {"vThermometer", 12}, {"vRuler", 13},
                     {"vGraph", 10},    {"vSplitter", 29}, {"vMenuForm", 30},    {"vScrollBar", 32},
                     {"vPlugin", 11},   {"vSilent", 15}};
    int16_t top = 0;
    // The objects are stacked in one column, 20 high and 24 apart. The 26 rows take the last one
    // from 600 to 620, well within the 16-bit coordinates. The same order decides the order of the
    // messages, which the test of this form relies on.
    for (const auto& v : variables) {
        auto* object = FormObject<VarObject>(v.fName, 10, top, 110, int16_t(top + 20));
        object->fSubType = v.fSubType;
        object->fVariable = VString(v.fName);
        document.AppendObject(1, object);
        top = int16_t(top + 24);
    }
    // The objects that are not variables stand in a second column from 200 to the right, clear of
    // the variables, which end at 110. Each has a class of its own and needs no control type.
    auto* subform = FormObject<SubformObject>("Lines", 200, 0, 400, 100);
    subform->fTable = 1;
    subform->fListForm = VString("List");
    subform->fDetailForm = VString("Detail");
    document.AppendObject(1, subform);
    auto* web = FormObject<VLayoutWebView>("Browser", 200, 110, 400, 210);
    web->fURLVariable = VString("vURL");
    document.AppendObject(1, web);
    document.AppendObject(1, FormObject<VLayoutWrite>("Letter", 200, 220, 400, 320));
    document.AppendObject(1, FormObject<GroupBoxObj>("Box", 200, 330, 400, 400));
    document.AppendObject(1, FormObject<LineObject>("Rule", 200, 410, 400, 411));
    document.AppendObject(1, FormObject<RoundRectObject>("Round", 200, 420, 260, 460));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(document.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// A form of list boxes and other areas (below); without the list box the
// project cannot hold when asked.
std::vector<uint8_t> AreasForm(bool inWithUnconvertible = true);

// Adds stored forms to the binary database of the base fixture, together with the surroundings
// their conversion needs: the defaults of JSON form objects in a bundle, and the drawing handlers
// that measure labels. Tests that need other forms than "Entry" and "Blank" call Open directly and
// store their own bytes.
class BinaryForms : public BinaryFixture {
protected:
    static int32_t TitleSheet(V8ZDatabase* inDatabase)
    {
        // Looks up the ID of the sheet "Big Title" with a manager of its own, after AddDesignLists
        // has stored it. The ID is read while the manager still exists. If the sheet is not there,
        // -1 comes back, which a font description takes as no style sheet.
        VStyleSheetManager_resource sheets(inDatabase);
        (void)sheets.InitFromPseudoResource();
        const VStyleSheet* sheet = sheets.GetStyleSheetByName(VString("Big Title"));
        EXPECT_NE(sheet, nullptr);
        return sheet != nullptr ? sheet->GetID() : -1;
    }

    // A bundle whose resources hold the application's defaults of JSON
    // form objects, which the conversion trims.
    void SetUp() override
    {
        // The base SetUp comes first because it sets fRoot, under which the bundle is built.
        BinaryFixture::SetUp();
        fs::create_directories(fRoot / "bundle/bin");
        fs::create_directories(fRoot / "bundle/Resources");
        fs::copy_file(fs::path(OVAK_SOURCE_DIR) / "app_resources/DefaultJsonForm.json",
                      fRoot / "bundle/Resources/DefaultJsonForm.json");
        // The resources are found from the place of the executable: with bundle/bin/test as the
        // path, the folder beside "bin" is bundle/Resources, where the defaults were just copied.
        // The file "test" itself need not exist, as only its path is used.
        SetExecutablePathForTesting(VFilePath(VString((fRoot / "bundle/bin/test").c_str())));
        // The controls' drawing handlers, which measure labels, as the
        // application installs them.
        (void)VI_Manager::Init();
    }
    void TearDown() override
    {
        // Clears the replaced executable path before the base fixture finishes, so that later
        // tests do not look for resources in a temporary folder.
        SetExecutablePathForTesting(VFilePath());
        BinaryFixture::TearDown();
    }

    // The form "Entry" of the project forms (resource 501) with a form
    // method, and an empty table form "Blank" of [Customer] whose method
    // holds only empty lines.
    V8ZDatabase_application* OpenWithForms(const std::string& inStartup = "")
    {
        InstallFormInfoProcs();
        V8ZDatabase_application* db = Open(kMethods, inStartup);
        if (db == nullptr)
            return nullptr;
        // The design lists come before the form, because FixtureForm needs the numbers of the tip,
        // the picture and the style sheet created here.
        AddDesignLists(db);
        IDBResourceStore* store = db->GetFirstResourceStore();
        EXPECT_NE(store, nullptr);
        auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
        // Stores a method and returns its ID for a form or an object to refer to. Unlike the
        // methods in Open, it gets no name and no entry in the method list: it belongs to a form,
        // and the conversion writes it into that form's folder.
        auto method = [&](const char* inText) {
            int32_t id = 0;
            EXPECT_EQ(repository->CreateProjectMethod(id), 0);
            VRefPtr<V8ZTokens> tokens = AdoptRef(
                V8ZTokens::CreateTokens(db, interp_test::EnglishLanguage(), false, nullptr, MethodText(inText)));
            EXPECT_EQ(repository->SaveMethod(id, tokens.Get()), 0);
            return id;
        };
        VTipsManager_resource tips(db);
        std::vector<VString> names;
        std::vector<int32_t> numbers;
        // Exactly one tip was created, so the first number is the one wanted. An empty list has
        // already failed the check, and the value 0 then merely avoids reading its first element.
        tips.DoGetOldTipsList(names, numbers);
        EXPECT_EQ(numbers.size(), 1u);
        int32_t logo = 0;
        // Finds the number the library gave to "Logo". It is narrowed to 16 bits in the call
        // below, as that is how the form object stores it.
        EXPECT_TRUE(VPictureLibrary(db).GetIDFromName(VString("Logo"), logo));
        const std::vector<uint8_t> form =
            FixtureForm(method("$y:=2"), numbers.empty() ? 0 : numbers.front(), int16_t(logo), TitleSheet(db));
        EXPECT_EQ(
            store->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 501, nullptr, nullptr, true),
            0);
        // The same bytes are stored a second time for the table form, so "Blank" has the same
        // objects, events and embedded picture as "Entry". Differences between the two converted
        // forms therefore come from their records and from one being a project form and the other
        // a table form.
        EXPECT_EQ(
            store->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 502, nullptr, nullptr, true),
            0);
        auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        EXPECT_NE(projectForms, nullptr);
        // The braces set every member to zero, so what is not assigned below, such as a method or
        // a menu bar, counts as not set.
        rform record{};
        VFormList_resource::SetLegacyName(record, VString("Entry"));
        record.formKind = 1;
        // The form refers to its method by ID. For "Entry" the text becomes method.8zm beside the
        // form file, while the method of "Blank", made of two line ends, gives neither a file nor
        // a "method" member.
        record.methodID = method("$x:=1");
        record.menubarID = 3;   // a bar the database does not have
        record.breakCount = 2;
        record.lineArray[3] = 120;
        record.lineArray[4] = 160;
        EXPECT_TRUE(projectForms->AddFormWithLegacyInfo(501, record, nullptr));
        auto* tableForms = dynamic_cast<VFormList_resource*>(db->GetTableFormList(db->GetCritHandle(1)));
        EXPECT_NE(tableForms, nullptr);
        rform blank{};
        VFormList_resource::SetLegacyName(blank, VString("Blank"));
        blank.methodID = method("\n\n");
        if (tableForms != nullptr)
            EXPECT_TRUE(tableForms->AddFormWithLegacyInfo(502, blank, nullptr));
        return db;
    }

    // Returns the stored text a conversion is compared with. When the environment variable
    // OVAK_UPDATE_GOLDEN starts with 1, the current text is written to the file first, so the
    // comparison passes and the file holds the new state. Such a run proves nothing; the change to
    // the file has to be read by a person.
    static std::string Golden(const std::string& inName, const std::string& inText)
    {
        const fs::path path = fs::path(OVAK_TEST_DATA_DIR) / inName;
        if (const char* update = std::getenv("OVAK_UPDATE_GOLDEN"); update != nullptr && *update == '1')
            apptest::WriteFile(path.string(), inText);
        return apptest::ReadFile(path.string());
    }
};

TEST_F(BinaryForms, FormsBecomeFormFilesWithTheirMethodsPagesGroupsAndUniqueNames)
{
    V8ZDatabase_application* db = OpenWithForms();
    ASSERT_NE(db, nullptr);
    const fs::path target = fRoot / "WithForms";
    // Only the forms are converted and no project is made, so the files lie under Sources/Forms
    // and Sources/TableForms directly in the target.
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"filter\":{\"forms\":true}}").Get());
    const std::string messages = Stringify(result.Get());
    // The second "Box" is renamed, and the record names it.
    EXPECT_NE(messages.find("{\"form\":\"Entry\",\"object\":\"Box1\",\"message\":\"Renamed duplicate form "
                            "object name 'Box' to 'Box1'\",\"severity\":\"warning\"}"),
              std::string::npos)
        << messages;
    // The renamed object and the warnings below do not make the conversion fail; an error record
    // does, as the test of all object kinds shows.
    EXPECT_NE(messages.find("\"success\":true"), std::string::npos) << messages;
    // These records concern the form as a whole and have no "object" member, unlike the renaming
    // above. The bar with number 3 is the one OpenWithForms enters in the record of "Entry"
    // without creating it.
    for (const char* warning :
         {"Compatibility settings 'Window size with constraints' and 'Form size dynamic adjustment' switched on.",
          "Associated menubar becomes active", "Associated menu bar not found for id 3"})
        EXPECT_NE(
            messages.find(std::string("{\"form\":\"Entry\",\"message\":\"") + warning + "\",\"severity\":\"warning\"}"),
            std::string::npos)
            << warning << "\n"
            << messages;

    const fs::path entry = target / "Sources/Forms/Entry";
    const std::string json = apptest::ReadFile((entry / "form.8ZForm").string());
    // The text is passed twice: once as the value to compare and once as what Golden stores when
    // it is asked to update the file.
    EXPECT_EQ(json, Golden("entry-form.json", json));
    EXPECT_EQ(apptest::ReadFile((entry / "method.8zm").string()), "$x:=1");
    EXPECT_EQ(apptest::ReadFile((entry / "ObjectMethods/bOK.8zm").string()), "$y:=2");
    EXPECT_EQ(std::system(("jq -e . '" + (entry / "form.8ZForm").string() + "' > /dev/null").c_str()), 0);
    // A table form whose method has only empty lines gets no method file.
    const fs::path blank = target / "Sources/TableForms/1/Blank";
    EXPECT_TRUE(fs::exists(blank / "form.8ZForm"));
    EXPECT_FALSE(fs::exists(blank / "method.8zm"));
    VJSONValue blankForm;
    ASSERT_EQ(
        VJSONImporter::ParseString(VString(apptest::ReadFile((blank / "form.8ZForm").string()).c_str()), blankForm),
        VE_OK);
    ASSERT_NE(blankForm.GetObject(), nullptr);
    EXPECT_FALSE(blankForm.GetObject()->HasProperty(VString("method")));
    // The project form leaves the printing event out (its golden file
    // lists on load alone); the table form keeps it.
    const VJSONArray* events = blankForm.GetObject()->GetProperty(VString("events")).GetArray();
    // Both forms were stored with the same two event bits, 1 and 23. "Blank" is a table form and
    // keeps both as onLoad and onPrintingDetail, which makes the comparison with the project form
    // "Entry" meaningful.
    ASSERT_NE(events, nullptr);
    std::vector<std::string> names;
    for (size_t i = 0; i < events->GetCount(); ++i) {
        VString name;
        events->GetAt(i).GetString(name);
        names.push_back(name.ToStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"onLoad", "onPrintingDetail"}));
}

// One form for the language command: the method is a reference to the
// stored one and nothing is written.
TEST_F(BinaryForms, OneFormConvertsInlineForTheLanguageCommand)
{
    conversion_InstallCommands();
    V8ZDatabase_application* db = OpenWithForms();
    ASSERT_NE(db, nullptr);
    // The form is named by its resource ID, 501, so it is read from the stored resource of the
    // binary database. The converter is called directly here, and the language command follows at
    // the end.
    VCurrentForm form(db);
    form.UseFormByResourceID(501, nullptr);
    VRefPtr<VJSONObject> converted = AdoptRef(V8ZDatabaseToProjectConverter::RetainConvertedForm(form));
    ASSERT_TRUE(converted);
    VString method;
    EXPECT_TRUE(converted->GetPropertyAsString(VString("method"), method));
    // Nothing is written in this mode, so the method cannot be a file beside the form. It comes as
    // a path that begins with /CC8Z/ and leads to the method inside the database.
    EXPECT_EQ(method.ToStdString().rfind("/CC8Z/", 0), 0u) << method.ToStdString();
    EXPECT_TRUE(converted->GetProperty(VString("pages")).IsArray());
    const std::string inlineText = Stringify(converted.Get());
    // Shared filters and tips are written by value, the object method as
    // a reference to the stored one.
    EXPECT_NE(inlineText.find("\"entryFilter\":\"&9#####\""), std::string::npos) << inlineText;
    EXPECT_NE(inlineText.find("\"tooltip\":\"Saves the record\""), std::string::npos) << inlineText;
    EXPECT_NE(inlineText.find("\"method\":\"/CC8Z/"), std::string::npos) << inlineText;
    EXPECT_NE(inlineText.find("\"choiceList\":\"Regions\""), std::string::npos) << inlineText;
    // The embedded picture and the matrix come as picture objects.
    const VJSONArray* pages = converted->GetProperty(VString("pages")).GetArray();
    ASSERT_NE(pages, nullptr);
    // Page 0 is the background page, where FixtureForm put the embedded picture and the matrix.
    const VJSONObject* background = pages->GetAt(0).GetObject();
    ASSERT_NE(background, nullptr);
    const VJSONObject* objects = background->GetProperty(VString("objects")).GetObject();
    ASSERT_NE(objects, nullptr);
    for (const char* name : {"Logo", "Grid"}) {
        const VJSONObject* object = objects->GetProperty(VString(name)).GetObject();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->GetProperty(VString("picture")).IsObject()) << name << ": " << inlineText;
    }
    // The project conversion may refer to filters and tips in separate files, but there are no
    // such files here. The converted form must be complete in itself, without a "$ref".
    EXPECT_EQ(inlineText.find("$ref"), std::string::npos) << inlineText;
    // Searches the whole temporary root, the folder of the database included, so a form or method
    // file written anywhere in it would be counted.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fRoot))
        if (entry.path().extension() == ".8ZForm" || entry.path().extension() == ".8zm")
            ++files;
    EXPECT_EQ(files, 0u);

    interp_test::Harness h;
    h.SetTables(db);
    // The command finds the form by its name among the project forms and returns an object whose
    // members the script can read. The length of 3 counts the background page and pages 1 and 2,
    // the empty one included.
    ASSERT_EQ(h.Run("vF:=Convert form to json(\"Entry\")\nvT:=vF.windowTitle\nvN:=vF.pages.length"), 0);
    EXPECT_EQ(h.Text("vT"), "Entry window");
    EXPECT_EQ(h.Real("vN"), 3);
}

TEST_F(BinaryForms, ABinaryDatabaseBecomesAProjectThatOpensAndRunsItsStartupMethod)
{
    V8ZDatabase_application* db = OpenWithForms(kStartup);
    ASSERT_NE(db, nullptr);
    // The form of list boxes and areas, which the product loads too.
    const std::vector<uint8_t> areas = AreasForm(false);
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(areas.data(), int32_t(areas.size()), kFormResourceTypeFO8Z, 701,
                                                      nullptr, nullptr, true),
              0);
    rform areasRecord{};
    VFormList_resource::SetLegacyName(areasRecord, VString("Areas"));
    ASSERT_TRUE(
        dynamic_cast<VFormList_resource*>(db->GetProjectFormList())->AddFormWithLegacyInfo(701, areasRecord, nullptr));
    // Settings of an older database: two compatibility settings, one that
    // stays.
    VPreferences& structureSettings = *db->GetSettings().fStructure;
    // The three settings cover three cases: a compatibility setting that is off and gets a warning
    // because the project switches it on, one that is already on and disappears without a word,
    // and an ordinary one that must be kept.
    structureSettings.SetValue(SettingsDatabaseMisc::allow_nested_transactions, false);
    structureSettings.SetValue(SettingsDatabaseMisc::unicode_mode, true);
    structureSettings.SetValue(SettingsDatabaseMisc::quicktime_support, true);
    const fs::path target = fRoot / "Converted";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"makeProject\":true,\"projectName\":\"New\"}").Get());
    ASSERT_TRUE(result);
    bool success = false;
    EXPECT_TRUE(result->GetPropertyAsBool(VString("success"), success));
    EXPECT_TRUE(success) << Stringify(result.Get());
    // The steps not carried over yet say so, as info records.
    const std::string text = Stringify(result.Get());
    EXPECT_NE(text.find("\"severity\":\"info\""), std::string::npos) << text;
    // The absence of the word for an error is checked separately from "success", so that no step
    // can report an error and still let the result succeed.
    EXPECT_EQ(text.find("\"severity\":\"error\""), std::string::npos) << text;

    const fs::path project = target / "Project";
    EXPECT_TRUE(fs::exists(project / "New.8ZProject"));
    const fs::path sources = project / "Sources";
    // Every project method has its attributes line, then its code.
    const std::string suffix = apptest::ReadFile((sources / "Methods/Suffix.8zm").string());
    // The attributes must be at the very start of the file, which is what a search result of 0
    // says. The code follows on the next line, with line feeds in place of the stored carriage
    // returns.
    EXPECT_EQ(suffix.rfind("//%attributes = {", 0), 0u) << suffix;
    EXPECT_NE(suffix.find("\"shared\":false"), std::string::npos) << suffix;
    EXPECT_NE(suffix.find("}\n// the end of the greeting\n$0:=\"project\""), std::string::npos) << suffix;
    // A shared method keeps its attributes, without owner and access.
    const std::string greeting = apptest::ReadFile((sources / "Methods/Greeting.8zm").string());
    EXPECT_EQ(greeting.rfind("//%attributes = {", 0), 0u) << greeting;
    EXPECT_NE(greeting.find("\"shared\":true"), std::string::npos) << greeting;
    EXPECT_EQ(greeting.find("\"owner\""), std::string::npos) << greeting;
    EXPECT_EQ(greeting.find("\"access\""), std::string::npos) << greeting;
    EXPECT_FALSE(fs::exists(sources / "Methods/Old.8zm"));   // trashed: in the trash
    EXPECT_TRUE(fs::exists(project / "Trash/Methods/Old.8zm") || fs::exists(sources / "Methods/Trash/Old.8zm") ||
                !fs::is_empty(project / "Trash"))
        << "the trashed method goes to the project's trash";
    // Counts the files while looking into each: the table has one trigger, so there must be one
    // file, and it must hold the code given in Open.
    size_t triggers = 0;
    for (const auto& entry : fs::directory_iterator(sources / "Triggers")) {
        ++triggers;
        EXPECT_NE(apptest::ReadFile(entry.path().string()).find("// trigger"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(triggers, 1u);
    const std::string startup = apptest::ReadFile((sources / "DatabaseMethods/onStartup.8zm").string());
    EXPECT_NE(startup.find("startup: "), std::string::npos) << startup;
    EXPECT_NE(startup.find("tables: "), std::string::npos) << startup;
    // For each design list a piece of text identifies its contents: the name of the choice list,
    // the text of the tip and the pattern of the filter. The exact layout of the files is left
    // open, and their syntax is checked next for every .json file of the target.
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"lists.json", "Regions"}, {"tips.json", "Saves the record"}, {"filters.json", "&9#####"}}) {
        const std::string content = apptest::ReadFile((sources / file).string());
        EXPECT_NE(content.find(text), std::string::npos) << file << ": " << content;
    }
    ExpectJSONFilesValid(target);
    const std::string css = apptest::ReadFile((sources / "styleSheets_mac.css").string());
    // The whole rule is compared, with its line ends, so an extra or dropped property is noticed.
    // The family name needs no quotes here because it consists of words of letters.
    EXPECT_NE(css.find(".Big_Title {\n\tfont-family: Times New Roman;\n\tfont-size: 18px;\n\tfont-weight: bold;\n}\n"),
              std::string::npos)
        << css;
    EXPECT_NE(css.find(".\\39 _Notes {\n\tfont-family: \"Font-9\";\n\tfont-size: 9px;\n\tfont-style: italic;\n"
                       "\ttext-decoration: underline;\n}\n"),
              std::string::npos)
        << css;
    EXPECT_NE(apptest::ReadFile((sources / "styleSheets_windows.css").string()).find(".Big_Title {"),
              std::string::npos);
    EXPECT_NE(apptest::ReadFile((sources / "menus.json").string()).find("\"bars\""), std::string::npos);
    // The picture library's files, named after the pictures, inside the
    // library folder.
    std::vector<std::string> pictures;
    // Collects the pictures with their paths relative to the target. The list is sorted
    // afterwards, since the order in which a directory is read is not defined. The grid picture is
    // not among them, as it is written as SVG.
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.path().extension() == ".png") {
            pictures.push_back(fs::relative(entry.path(), target).string());
            EXPECT_EQ(apptest::ReadFile(entry.path().string()).size(), sizeof kPixel);
        }
    std::sort(pictures.begin(), pictures.end());
    // The embedded logo appears twice because both forms hold it and each form has its own Images
    // folder. The library pictures are outside the sources, in the Resources folder of the
    // project.
    EXPECT_EQ(pictures, (std::vector<std::string>{"Project/Sources/Forms/Entry/Images/Logo.png",
                                                  "Project/Sources/TableForms/1/Blank/Images/Logo.png",
                                                  "Resources/Images/library/%2E.%2Fup.png",
                                                  "Resources/Images/library/Logo.png"}));
    EXPECT_NE(text.find("Exporting picture id:"), std::string::npos) << text;
    // The form's pictures are files beside it; the matrix is an SVG that
    // renders.
    const fs::path entryForm = sources / "Forms/Entry";
    EXPECT_EQ(apptest::ReadFile((entryForm / "Images/Logo.png").string()).size(), sizeof kPixel);
    const std::string formText = apptest::ReadFile((entryForm / "form.8ZForm").string());
    EXPECT_NE(formText.find("\"picture\": \"Images/Grid.svg\""), std::string::npos) << formText;
    // The print record becomes the page format of the default printer.
    EXPECT_NE(formText.find("\"pageFormat\": {"), std::string::npos) << formText;
    // With the style sheets converted, the button names its sheet's class.
    EXPECT_NE(formText.find("\"class\": \"Big_Title\""), std::string::npos) << formText;
    EXPECT_NE(formText.find("\"picture\": \"/RESOURCES/Images/library/Logo.png\""), std::string::npos) << formText;
    const fs::path png = fRoot / "grid.png";
    // Drawing the SVG with a separate program shows more than a look at its text could: the file
    // is well-formed and can be rendered. The size of the result is checked as well, since an
    // existing but empty file would not count.
    EXPECT_EQ(
        std::system(
            ("rsvg-convert -o '" + png.string() + "' '" + (entryForm / "Images/Grid.svg").string() + "'").c_str()),
        0);
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 0u);
    // The users and groups hold password digests: only the owner reads them.
    size_t directories = 0;
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.path().filename() == "directory.json") {
            ++directories;
            // The permission bits are compared as a whole, so reading and writing by the owner
            // must be set and any bit for the group or others makes the check fail. The mask
            // leaves out the special mode bits.
            EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << entry.path();
        }
    EXPECT_EQ(directories, 1u);
    // The catalog keeps the table, without the code stamps; it and the
    // settings are well-formed XML.
    const std::string catalog = apptest::ReadFile((sources / "catalog.8ZCatalog").string());
    EXPECT_NE(catalog.find("name=\"Customer\""), std::string::npos) << catalog;
    EXPECT_EQ(catalog.find("code_stamp"), std::string::npos) << catalog;
    // The compatibility settings are gone from the project's settings.
    const std::string settings = apptest::ReadFile((sources / "settings.8ZSettings").string());
    EXPECT_EQ(settings.find("unicode_mode"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("allow_nested_transactions"), std::string::npos) << settings;
    EXPECT_NE(settings.find("quicktime_support"), std::string::npos) << settings;
    // "Allow Nested Transactions" was false in the old database, so its behaviour changes in the
    // project and the user is told.
    EXPECT_NE(text.find("{\"message\":\"Compatibility setting 'Allow Nested Transactions' switched on.\","
                        "\"severity\":\"warning\"}"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("'Unicode mode'"), std::string::npos) << text;   // it was on: no warning
    for (const char* file : {"Sources/catalog.8ZCatalog", "Sources/settings.8ZSettings"}) {
        const fs::path path = project / file;
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(std::system(("xmllint --noout --nonet '" + path.string() + "'").c_str()), 0) << path;
    }
    // The rest of the test looks at the files and at another process, so the binary database is
    // detached as host here. TearDown does the same again, which changes nothing.
    SetHostDatabase(nullptr);

    // The product opens the converted project and runs its start-up method.
    const std::string home = (fRoot / "home").string();
    // The product gets a home folder of its own, apart from "writer", so that it starts without
    // anything the conversion may have left for this user.
    fs::create_directories(home);
    // Runs the real program on the converted project. The old database was opened without data,
    // hence the argument that has a data file created. The output is collected for the comparisons
    // below and shown when one of them fails.
    auto r = apptest::Run(
        OVAK_8Z_EXE, {"--headless", "--project", (project / "New.8ZProject").string(), "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // LineStarting gives the rest of the line after the prefix. "converted project" is put
    // together by Greeting and Suffix, so both converted methods must have been loaded, and the
    // call from one to the other must work.
    EXPECT_EQ(apptest::LineStarting(r.fOut, "startup: "), "converted project") << r.fOut << r.fErr;
    EXPECT_EQ(apptest::LineStarting(r.fOut, "tables: "), "1 Customer") << r.fOut << r.fErr;
    // The converted form loads through the project's form loader: pages 1
    // and 2 beside the background page.
    EXPECT_EQ(apptest::LineStarting(r.fOut, "form: "), "2 Entry window") << r.fOut << r.fErr;
    // So does the form of list boxes and areas, as wide as its objects.
    const std::string areasLine = apptest::LineStarting(r.fOut, "areas: ");
    EXPECT_EQ(areasLine.substr(0, 2), "1 ") << r.fOut << r.fErr;
    // The line reads "1 " and then the width, so the number starts at position 2; the length is
    // tested first because the line may be short or empty. The limit of 640 is the right edge of
    // the plug-in areas, and the styled document reaches even further, to 740.
    EXPECT_GE(std::atoi(areasLine.size() > 2 ? areasLine.c_str() + 2 : "0"), 640) << r.fOut << r.fErr;
}

// Every kind of object the dispatch knows: its JSON is pinned by a golden
// file, and the kinds that are not converted give their messages and are
// left out.
TEST_F(BinaryForms, EveryKindOfObjectConvertsOrSaysWhy)
{
    V8ZDatabase_application* db = Open(kMethods, "");
    ASSERT_NE(db, nullptr);
    InstallFormInfoProcs();
    const std::vector<uint8_t> form = KindsForm();
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 601,
                                                      nullptr, nullptr, true),
              0);
    auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(projectForms, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Kinds"));
    ASSERT_TRUE(projectForms->AddFormWithLegacyInfo(601, record, nullptr));
    // A stored form that does not read is skipped without a word.
    const std::string junk = "FORM and then nothing a form holds";
    // The text begins like a stored form and then ends, so the reading fails in the middle and not
    // because the resource is absent.
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(junk.data(), int32_t(junk.size()), kFormResourceTypeFO8Z, 602,
                                                      nullptr, nullptr, true),
              0);
    rform broken{};
    VFormList_resource::SetLegacyName(broken, VString("Broken"));
    ASSERT_TRUE(projectForms->AddFormWithLegacyInfo(602, broken, nullptr));

    const fs::path target = fRoot / "Kinds";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"filter\":{\"forms\":true}}").Get());
    const std::string messages = Stringify(result.Get());
    const struct {
        const char* fObject;
        const char* fSeverity;
        const char* fText;
    } expected[] = {
        {"bHighlight", "warning",
         "Highlight buttons are unsupported and converted as invisible buttons. You may consider using 3D buttons "
         "instead."},
        {"rPicture", "error", "Picture Radio buttons are unsupported. Please convert them to 3D buttons."},
        {"vScrollsa#", "error", "Unsupported form object type."},
        {"vDial", "error", "Dial objects are unsupported. Please convert them to progress indicators."},
        {"vGraph", "error", "Unsupported form object type."},
        {"vMenuForm", "error", "Unsupported form object type."},
        {"vScrollBar", "error", "Unsupported form object type."},
    };
    // Each search starts where the last record was found, so the records must appear in the order
    // of the objects on the page. When one is not found, the position stays, and the following
    // ones can still be checked on their own.
    size_t at = 0;
    for (const auto& e : expected) {
        const std::string record = std::string("{\"form\":\"Kinds\",\"object\":\"") + e.fObject + "\",\"message\":\"" +
                                   e.fText + "\",\"severity\":\"" + e.fSeverity + "\"}";
        const size_t found = messages.find(record, at);
        EXPECT_NE(found, std::string::npos) << record << "\n" << messages;
        if (found != std::string::npos)
            at = found;
    }
    // One error record is enough to make the result fail, although the form itself is written with
    // the objects that could be converted.
    EXPECT_NE(messages.find("\"success\":false"), std::string::npos) << messages;
    const std::string json = apptest::ReadFile((target / "Sources/Forms/Kinds/form.8ZForm").string());
    EXPECT_EQ(json, Golden("kinds-form.json", json));
    EXPECT_FALSE(fs::exists(target / "Sources/Forms/Broken/form.8ZForm"));
    EXPECT_EQ(messages.find("Broken"), std::string::npos) << messages;
    // The objects that gave an error must not appear in the form file. "bHighlight" is not in this
    // list, as its record is a warning and it is converted into an invisible button. "vSilent" is
    // left out of the form too, but is not among the expected records.
    for (const char* absent : {"rPicture", "vScrollsa#", "vDial", "vGraph", "vMenuForm", "vScrollBar", "vSilent"})
        EXPECT_EQ(json.find(std::string("\"") + absent + "\""), std::string::npos) << absent;
}

// ---- list boxes and other areas

// A list box of the binary form editor made from a JSON description by the
// JSON form loader's own reading, so that the fixture states what it holds
// in the words the conversion gives back.
VLayoutGrid* ListboxFrom(const char* inName, int16_t inTop, const std::string& inJSON)
{
    // Goes from JSON to a binary list box in two steps: the form loader makes a bag from the
    // description, and the list box loads itself from that bag. What the bag does not carry for
    // the binary object is then set by hand. The result is a plain pointer, which the document
    // takes over when the object is appended.
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseString(VString(inJSON.c_str()), value), VE_OK) << inJSON;
    VRefPtr<VJSONObject> description(value.GetObject());
    VRefPtr<VJSONForm> form(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, description.Get()), false);
    unsigned char variant = 0;
    std::map<intptr_t, VRefPtr<VTree>> trees;
    VRefPtr<VValueBag> bag = AdoptRef(form->CreateObjGridBag(VString(inName), description.Get(), variant, trees));
    auto* grid = new VLayoutGrid();
    // Each list box is 300 wide and 100 high at the given top, so the fixtures place them 110
    // apart. The round-trip test relies on this size too, as it passes only the top of the
    // converted object back in.
    grid->SetBounds(Rect{inTop, 10, int16_t(inTop + 100), 310});
    grid->SetName(VString(inName));
    if (bag)
        grid->LoadFromBag(*bag);
    // What the list box keeps in its own chunk, or in elements of its bag
    // that the JSON form loader lays out for the run-time record.
    VString text;
    // All calls share one string, which is cleared each time. Without that, a member not in the
    // description would give the value read before it.
    auto string = [&](const char* inKey) {
        text.Clear();
        (void)description->GetPropertyAsString(VString(inKey), text);
        return text;
    };
    // In a collection list box "dataSource" is an expression, such as Form.items, stored beside
    // the expressions for the current item, its position and the selected items. In the other
    // kinds it is the name of the list box variable and goes elsewhere.
    if (grid->GetDataKind() == kGrid_Collection) {
        grid->fCollectionExpr = string("dataSource");
        grid->fCurrentItemExpr = string("currentItemSource");
        grid->fCurrentItemPosExpr = string("currentItemPositionSource");
        grid->fSelectedItemsExpr = string("selectedItemsSource");
    } else {
        grid->SetVariableName(string("dataSource"), 10);
    }
    if (grid->GetDataKind() == kGrid_NamedSelection)
        grid->fSelectionName = string("selectionName");
    return grid;
}

// The description covers several kinds of columns at once: text, a boolean with its two labels, a
// boolean without them, and a number with a total in the footer. Some values are chosen to come
// back changed: colours return in small letters, "#AAAAAA" as "#aaaaaa", and the alternate fill is
// dropped because the main fill is transparent.
const char* const kArrayListbox = R"({"listboxType":"array","dataSource":"lbPeople","rowHeight":"20px",
    "rowHeightSource":"aHeights","fill":"transparent","alternateFill":"#EEEEEE","showFooters":true,
    "selectionMode":"single","sortable":false,"horizontalLineStroke":"transparent","verticalLineStroke":"#AAAAAA",
    "hideSystemHighlight":true,
    "columns":[
     {"name":"cName","dataSource":"aName","width":150,"header":{"name":"hName","text":"Name"},
      "footer":{"name":"fName","dataSource":"vCount","variableCalculation":"count"}},
     {"name":"cPaid","dataSource":"aPaid","dataSourceTypeHint":"boolean","controlType":"popup",
      "booleanFormat":"Yes;No","header":{"name":"hPaid","text":"Paid"},"footer":{"name":"fPaid"}},
     {"name":"cSent","dataSource":"aSent","dataSourceTypeHint":"boolean","controlType":"popup",
      "header":{"name":"hSent","text":"Sent"},"footer":{"name":"fSent"}},
     {"name":"cTotal","dataSource":"aTotal","dataSourceTypeHint":"number","numberFormat":"###,##0.00",
      "wordwrap":"normal","header":{"name":"hTotal","text":"Total"},
      "footer":{"name":"fTotal","dataSource":"vTotal","variableCalculation":"sum","numberFormat":"###,##0.00"}}]})";

// On page 1: a list box on arrays (row heights from an array, a
// transparent background with another alternate colour, boolean columns
// with and without their texts, a header icon from a variable), a list box
// of a named selection in rows of two lines, one of a collection, one
// connected to another from an older scrollable area, a spreadsheet area,
// subforms of a table, a related table and a subtable, and plug-in areas
// with and without their private data.
std::vector<uint8_t> AreasForm(bool inWithUnconvertible)
{
    VIFFLayoutContent document;
    VLayoutGrid* people = ListboxFrom("lbPeople", 0, kArrayListbox);
    // Lists by number: "Regions" is the database's list 1; 77 names none.
    VGridView* peopleView = people->GetGridView();
    // The columns are counted from 1 here: column 1 is cName and column 4 is cTotal. In the
    // converted JSON the same columns have the indexes 0 and 3. The calls need the grid view
    // because the cell displayer does not know it.
    peopleView->GetColumn(1)->GetMainCellDisplayer()->SetChoiceListID(peopleView, 1);
    peopleView->GetColumn(1)->GetMainCellDisplayer()->SetChoiceListAutoInsert(true);
    // No list has this number, so the converted column must leave out "choiceList" instead of
    // naming a list that does not exist. Its excluded list is a real one and is expected by name.
    peopleView->GetColumn(4)->GetMainCellDisplayer()->SetChoiceListID(peopleView, 77);
    peopleView->GetColumn(4)->SetExcludedListID(1);
    // Column 2 is cPaid. The icon comes from a variable, whose name is set on the next line, and
    // is expected as "var:vPaidIcon", placed to the left. The header of cSent is left without an
    // icon for comparison.
    people->GetGridView()->GetColumn(2)->GetHeader()->SetIconSource(1);
    people->GetGridView()->GetColumn(2)->GetHeader()->SetIconNameId(VString("vPaidIcon"));
    people->fNumProc = 0;
    document.AppendObject(1, people);
    document.AppendObject(1,
                          ListboxFrom("lbInvoices", 110, R"({"listboxType":"namedSelection","dataSource":"lbInvoices",
            "selectionName":"Picked","highlightSet":"PickedSet","table":1,"detailForm":"Detail","rowHeight":"2em",
            "doubleClickInRowAction":"editSubrecord","selectionMode":"multiple",
            "columns":[{"name":"cID","dataSource":"[Customer]ID","dataSourceTypeHint":"integer",
                        "header":{"name":"hID","text":"ID"}}]})"));
    document.AppendObject(1, ListboxFrom("lbItems", 220, R"({"listboxType":"collection","dataSource":"Form.items",
            "currentItemSource":"Form.item","currentItemPositionSource":"Form.position",
            "selectedItemsSource":"Form.selected","metaSource":"This.meta",
            "columns":[{"name":"cItem","dataSource":"This.name","header":{"name":"hItem","text":"Item"}}]})"));
    VLayoutGrid* linked = ListboxFrom("lbLinked", 330, R"({"listboxType":"array","dataSource":"lbLinked",
        "columns":[{"name":"cLinked","dataSource":"aLinked"}]})");
    // These settings make a list box that the project cannot hold. Two of them are expected as
    // errors: the link to another list box and the behaviour of an old scrollable area.
    linked->SetLinkGroup(1);
    linked->fFromScrollArea = true;
    linked->fSelectWithElem0 = true;
    linked->fExtendsSingleColumn = true;
    linked->fDragColumn = true;
    // Appending passes the object to the document. When it is left out nobody else owns it, so it
    // is deleted here.
    if (inWithUnconvertible)
        document.AppendObject(1, linked);
    else
        delete linked;
    // A styled document in draft mode with only the vertical ruler,
    // dragged and dropped automatically, showing hidden characters.
    auto* letter = FormObject<VLayoutWrite>("Letter", 540, 0, 740, 100);
    // The numbers are expected as words and truth values in JSON: layout mode 0 as "draft", ruler
    // status 2 as the vertical ruler without the horizontal one, and the scroll bar values 1 and 0
    // as "visible" and "hidden". Dragging becomes "automatic".
    letter->SetVariableName(VString("oLetter"), 1);
    letter->fDocument.dpi = 96;
    letter->fDocument.zoom = 150;
    letter->fDocument.layoutPageMode = 0;
    letter->fDocument.rulerStatus = 2;
    letter->fDocument.showHiddenChars = 1;
    letter->fAutoDrag = 1;
    letter->fAutoDrop = 1;
    letter->fVerticalScrollBar = 1;
    letter->fHorizontalScrollBar = 0;
    document.AppendObject(1, letter);
    auto* sheet = FormObject<VLayoutTabulon>("Sheet", 320, 0, 520, 100);
    sheet->SetVarName(VString("vSheet"));
    sheet->SetUserInterface(VString("toolbar"));
    sheet->SetFormulaBar(true);
    // A click, and the drop and drag-over events a spreadsheet area cannot
    // handle: only the click is written.
    sheet->fScriptFlags = (uint64_t(1) << 4) | (uint64_t(1) << 16) | (uint64_t(1) << 21);
    document.AppendObject(1, sheet);
    // The table number decides what a subform refers to. 0 is written as it is. A negative number
    // stands for a related table: -5 becomes table 5, and the list form is left out while the
    // detail form stays. The value 3 makes a subtable here, for which the table is left out and a
    // warning is given.
    const struct {
        const char* fName;
        int16_t fTable;
        uint16_t fFlags;
    } subforms[] = {
        {"sTable", 0, uint16_t(1 << 11 | 1 << 9 | 1 << 13 | 1 << 6)},
        {"sRelated", -5, uint16_t(1 << 7 | 1 << 15 | 1 << 14 | 1 << 8)},
        {"sSubtable", 3, 0},
    };
    int16_t top = 110;
    for (const auto& sub : subforms) {
        auto* subform = FormObject<SubformObject>(sub.fName, 320, top, 520, int16_t(top + 60));
        subform->fTable = sub.fTable;
        subform->fSubformFlags = sub.fFlags;
        subform->fListForm = VString("List");
        subform->fDetailForm = VString("Detail");
        // The row action and the selection mode are expected as the words "editSubrecord" and
        // "multiple".
        subform->fRowAction = 12;
        subform->fSelectionMode = 2;
        document.AppendObject(1, subform);
        top = int16_t(top + 70);
    }
    // Continues below the subforms with the same counter: the three subforms start at 110, 180 and
    // 250, so the plug-in areas start at 320 and 380. The two differ only in their private data.
    for (const char* name : {"pChart", "pEmpty"}) {
        auto* plugin = FormObject<VarObject>(name, 540, top, 640, int16_t(top + 50));
        plugin->fSubType = 11;
        plugin->fVariable = VString(name);
        VStringToDisplayFormat(VString("!chrt"), plugin->fFormat);
        plugin->fDraggable = true;
        // The bytes include a zero and 0xFF on purpose, so the data cannot be handled as text. In
        // JSON they are written in base64: seven bytes give twelve characters, the last two being
        // padding. The area "pEmpty" must have no "customProperties" member at all.
        if (std::strcmp(name, "pChart") == 0)
            plugin->fCustomProps = {'k', 'i', 'n', 'd', 0, 1, 0xFF};
        document.AppendObject(1, plugin);
        top = int16_t(top + 60);
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(document.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// Adds the form "Areas" and the helpers that read a converted form. The helpers accept null and
// pass it on, so an object or column that was not converted shows up as "<absent>" in the
// comparison for its row and does not crash the whole test.
class BinaryAreas : public BinaryForms {
protected:
    // Field names in formulas are named after the host database's
    // structure, as in the product.
    void SetUp() override
    {
        BinaryForms::SetUp();
        // The tokenizer's callbacks belong to the process. The whole set is saved, then a copy
        // with a single callback replaced is installed, so the others keep working as before.
        fSavedTokenizer = VTokenizer_GetHost();
        VTokenizerHost host = fSavedTokenizer;
        host.fGetApplicationDatabase = [] { return db_GetHostDatabase(); };
        VTokenizer_SetHost(host);
    }
    void TearDown() override
    {
        // Restored before the base fixtures detach the database, so the tokenizer no longer asks
        // for a host that is about to go.
        VTokenizer_SetHost(fSavedTokenizer);
        BinaryForms::TearDown();
    }
    VTokenizerHost fSavedTokenizer;

    // The form "Areas" (resource 701) in a database of one table.
    V8ZDatabase_application* OpenWithAreas()
    {
        // Does what OpenWithForms does, with one form and no form methods. The design lists must
        // be there because two columns and the excluded list refer to list number 1.
        V8ZDatabase_application* db = Open(kMethods, "");
        if (db == nullptr)
            return nullptr;
        AddDesignLists(db);
        InstallFormInfoProcs();
        const std::vector<uint8_t> form = AreasForm();
        EXPECT_EQ(db->GetFirstResourceStore()->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 701,
                                                          nullptr, nullptr, true),
                  0);
        auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        EXPECT_NE(projectForms, nullptr);
        rform record{};
        VFormList_resource::SetLegacyName(record, VString("Areas"));
        if (projectForms != nullptr)
            EXPECT_TRUE(projectForms->AddFormWithLegacyInfo(701, record, nullptr));
        return db;
    }

    // The objects of page 1 of a converted form.
    static const VJSONObject* PageObjects(const VJSONObject* inForm)
    {
        // Page 1 is the second element of the array, after the background page, hence the test for
        // more than one page. The pointer returned belongs to the converted form, which the caller
        // must keep for as long as it is used.
        const VJSONArray* pages = inForm != nullptr ? inForm->GetProperty(VString("pages")).GetArray() : nullptr;
        const VJSONObject* page = pages != nullptr && pages->GetCount() > 1 ? pages->GetAt(1).GetObject() : nullptr;
        return page != nullptr ? page->GetProperty(VString("objects")).GetObject() : nullptr;
    }

    static std::string Member(const VJSONObject* inObject, const char* inKey)
    {
        // Gives a member as JSON text, so strings come with their quotes and a number cannot be
        // mistaken for a string of the same characters. The word "<absent>" is not valid JSON, so
        // no real value can be equal to it, and the tables can use it to demand that a member is
        // missing.
        if (inObject == nullptr || !inObject->HasProperty(VString(inKey)))
            return "<absent>";
        VString text;
        VJSONWriter writer;
        (void)writer.StringifyValue(inObject->GetProperty(VString(inKey)), text);
        return text.ToStdString();
    }

    static const VJSONObject* Column(const VJSONObject* inListbox, size_t inIndex)
    {
        // Counts from 0 and gives null beyond the last column, which is also how a test can state
        // that a list box has no further column.
        const VJSONArray* columns =
            inListbox != nullptr ? inListbox->GetProperty(VString("columns")).GetArray() : nullptr;
        return columns != nullptr && inIndex < columns->GetCount() ? columns->GetAt(inIndex).GetObject() : nullptr;
    }
};

// List boxes become "listbox" objects with their columns, headers and
// footers; what each kind of list box writes and leaves out.
TEST_F(BinaryAreas, ListBoxesBecomeListboxObjectsWithTheirColumnsHeadersAndFooters)
{
    V8ZDatabase_application* db = OpenWithAreas();
    ASSERT_NE(db, nullptr);
    VCurrentForm form(db);
    form.UseFormByResourceID(701, nullptr);
    VRefPtr<VJSONObject> converted = AdoptRef(V8ZDatabaseToProjectConverter::RetainConvertedForm(form));
    ASSERT_TRUE(converted);
    const VJSONObject* objects = PageObjects(converted.Get());
    ASSERT_NE(objects, nullptr) << Stringify(converted.Get());

    // These pointers lead into the converted form and stay valid because "converted" is held until
    // the end of the test.
    const VJSONObject* people = objects->GetProperty(VString("lbPeople")).GetObject();
    ASSERT_NE(people, nullptr);
    const VJSONObject* invoices = objects->GetProperty(VString("lbInvoices")).GetObject();
    const VJSONObject* items = objects->GetProperty(VString("lbItems")).GetObject();
    const struct {
        const VJSONObject* fObject;
        const char* fKey;
        const char* fJSON;
    } cases[] = {
        {people, "type", "\"listbox\""},
        {people, "listboxType", "\"array\""},
        {people, "dataSource", "\"lbPeople\""},
        {people, "dataSourceTypeHint", "<absent>"},
        {people, "rowHeight", "\"20px\""},
        {people, "rowHeightSource", "\"aHeights\""},
        {people, "doubleClickInRowAction", "<absent>"},
        // A transparent background hides the alternate colour.
        {people, "fill", "\"transparent\""},
        {people, "alternateFill", "<absent>"},
        {people, "horizontalLineStroke", "\"transparent\""},
        {people, "verticalLineStroke", "\"#aaaaaa\""},
        {people, "selectionMode", "\"single\""},
        {people, "sortable", "false"},
        {people, "showFooters", "true"},
        {people, "hideSystemHighlight", "true"},
        {invoices, "hideSystemHighlight", "false"},
        {invoices, "listboxType", "\"namedSelection\""},
        {invoices, "rowHeight", "\"2em\""},
        {invoices, "doubleClickInRowAction", "\"editSubrecord\""},
        {invoices, "selectionName", "\"Picked\""},
        {invoices, "highlightSet", "\"PickedSet\""},
        {invoices, "table", "1"},
        {invoices, "detailForm", "\"Detail\""},
        {invoices, "rowHeightSource", "<absent>"},
        {invoices, "rowHeightAutoMin", "<absent>"},
        {items, "listboxType", "\"collection\""},
        {items, "dataSource", "\"Form.items\""},
        {items, "dataSourceTypeHint", "<absent>"},
        {items, "currentItemSource", "\"Form.item\""},
        {items, "currentItemPositionSource", "\"Form.position\""},
        {items, "selectedItemsSource", "\"Form.selected\""},
        {items, "metaSource", "\"This.meta\""},
        // Columns, with their headers and footers on their own column.
        {Column(people, 0), "name", "\"cName\""},
        {Column(people, 0), "width", "150"},
        {Column(people, 0), "dataSource", "\"aName\""},
        {Column(people, 0), "choiceList", "\"Regions\""},
        {Column(people, 0), "automaticInsertion", "true"},
        {Column(people, 3), "choiceList", "<absent>"},
        {Column(people, 3), "automaticInsertion", "<absent>"},
        {Column(people, 3), "excludedList", "\"Regions\""},
        {Column(people, 1), "controlType", "\"popup\""},
        {Column(people, 1), "booleanFormat", "\"Yes;No\""},
        {Column(people, 1), "dataSourceTypeHint", "\"boolean\""},
        {Column(people, 2), "controlType", "\"popup\""},
        {Column(people, 2), "booleanFormat", "<absent>"},
        {Column(people, 3), "numberFormat", "\"###,##0.00\""},
        {Column(people, 3), "wordwrap", "\"normal\""},
        {Column(people, 3), "dataSourceTypeHint", "\"number\""},
        {Column(invoices, 0), "dataSource", "\"[Customer]ID\""},
        {Column(items, 0), "dataSource", "\"This.name\""},
    };
    // All rows go through the same helper, so a missing list box fails its rows one by one. The
    // message names the member and shows the whole object it was expected in.
    for (const auto& c : cases)
        EXPECT_EQ(Member(c.fObject, c.fKey), c.fJSON) << c.fKey << " of " << Stringify(c.fObject);
    // The name is checked together with the value in each row. This proves that a header or footer
    // hangs on its own column, and not merely that its text exists somewhere in the list box.
    const struct {
        size_t fColumn;
        const char* fPart;
        const char* fName;
        const char* fKey;
        const char* fJSON;
    } parts[] = {
        {0, "header", "\"hName\"", "text", "\"Name\""},
        {1, "header", "\"hPaid\"", "icon", "\"var:vPaidIcon\""},
        {1, "header", "\"hPaid\"", "iconPlacement", "\"left\""},
        {2, "header", "\"hSent\"", "icon", "<absent>"},
        {3, "header", "\"hTotal\"", "text", "\"Total\""},
        {0, "footer", "\"fName\"", "variableCalculation", "\"count\""},
        {1, "footer", "\"fPaid\"", "variableCalculation", "<absent>"},
        {3, "footer", "\"fTotal\"", "variableCalculation", "\"sum\""},
        {3, "footer", "\"fTotal\"", "dataSource", "\"vTotal\""},
        {3, "footer", "\"fTotal\"", "numberFormat", "\"###,##0.00\""},
    };
    for (const auto& p : parts) {
        const VJSONObject* part = Column(people, p.fColumn) != nullptr
                                      ? Column(people, p.fColumn)->GetProperty(VString(p.fPart)).GetObject()
                                      : nullptr;
        EXPECT_EQ(Member(part, "name"), p.fName) << p.fColumn << " " << p.fPart;
        EXPECT_EQ(Member(part, p.fKey), p.fJSON) << p.fKey << " of " << Stringify(part);
    }
}

// A list box converted and read back through the JSON form loader into a
// binary list box converts to the same JSON again: nothing is lost or
// turned around on the way.
TEST_F(BinaryAreas, AConvertedListBoxReadsBackIntoTheSameListBox)
{
    V8ZDatabase_application* db = OpenWithAreas();
    ASSERT_NE(db, nullptr);
    // Converts a stored form and returns the text of one object. It returns text and not a pointer
    // because the converted form is released when the function ends.
    auto convertListbox = [&](int32_t inResource, const char* inName) {
        VCurrentForm form(db);
        form.UseFormByResourceID(inResource, nullptr);
        VRefPtr<VJSONObject> converted = AdoptRef(V8ZDatabaseToProjectConverter::RetainConvertedForm(form));
        const VJSONObject* objects = PageObjects(converted.Get());
        return Member(objects, inName);
    };
    for (const char* name : {"lbPeople", "lbInvoices", "lbItems"}) {
        std::string first = convertListbox(701, name);
        ASSERT_NE(first, "<absent>") << name;
        VJSONValue parsed;
        ASSERT_EQ(VJSONImporter::ParseString(VString(first.c_str()), parsed), VE_OK);
        // The columns' lists go by number in a binary list box and by the
        // list itself in the loader's record: they do not come back that way.
        if (const VJSONArray* columns = parsed.GetObject()->GetProperty(VString("columns")).GetArray())
            for (size_t i = 0; i < columns->GetCount(); ++i)
                if (VJSONObject* column = columns->GetAt(i).GetObject())
                    for (const char* key : {"choiceList", "automaticInsertion", "requiredList", "excludedList"})
                        (void)column->RemoveProperty(VString(key));
        // The text is written again after the members are removed, so both sides of the comparison
        // come from the same writer and differ only where the list boxes do.
        first = Stringify(parsed.GetObject());
        // ListboxFrom uses a fixed left edge and size, so the top is the one coordinate that has
        // to be taken from the JSON for the positions to agree.
        double top = 0;
        (void)parsed.GetObject()->GetPropertyAsNumber(VString("top"), top);
        VIFFLayoutContent document;
        document.AppendObject(1, ListboxFrom(name, int16_t(top), first));
        std::vector<uint8_t> bytes;
        ASSERT_EQ(document.PackFormat(bytes), kIFFOkay);
        const int32_t resource = 702;
        // Each pass replaces the stored form under the same number, so the bytes of the last list
        // box must be removed before the new ones are added.
        IDBResourceStore* store = db->GetFirstResourceStore();
        (void)store->RemoveResource(kFormResourceTypeFO8Z, resource);
        ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, resource, nullptr,
                                    nullptr, true),
                  0);
        auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(projectForms, nullptr);
        // The entry in the form list refers to the resource by number and serves all the passes.
        // It is therefore added in the first pass only; an ID of 0 says that the name is not known
        // yet.
        if (projectForms->GetFormIDFromName(VString("Again")) == 0) {
            rform record{};
            VFormList_resource::SetLegacyName(record, VString("Again"));
            ASSERT_TRUE(projectForms->AddFormWithLegacyInfo(resource, record, nullptr));
        }
        EXPECT_EQ(convertListbox(resource, name), first) << name;
    }
}

// Spreadsheet areas, subforms and plug-in areas, and the errors of list
// boxes the project cannot hold, in the project conversion; the form file
// is pinned by a golden file.
TEST_F(BinaryAreas, AreasConvertWithTheirSettingsAndListBoxesTheProjectCannotHoldSaySo)
{
    V8ZDatabase_application* db = OpenWithAreas();
    ASSERT_NE(db, nullptr);
    const fs::path target = fRoot / "Areas";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"filter\":{\"forms\":true}}").Get());
    const std::string messages = Stringify(result.Get());
    // The connected list box gives two errors for one object, one for each property the project
    // cannot hold. The subtable is only a warning, so the failure of the result is due to the list
    // box.
    for (const auto& [object, severity, text] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"lbLinked", "error", "Listbox property 'Scrollable area compatibility mode' not supported."},
             {"lbLinked", "error", "Connecting listboxes is not supported."},
             {"sSubtable", "warning", "Subform on a subtable is not supported"}}) {
        const std::string record = std::string("{\"form\":\"Areas\",\"object\":\"") + object + "\",\"message\":\"" +
                                   text + "\",\"severity\":\"" + severity + "\"}";
        EXPECT_NE(messages.find(record), std::string::npos) << record << "\n" << messages;
    }
    EXPECT_NE(messages.find("\"success\":false"), std::string::npos) << messages;
    const fs::path file = target / "Sources/Forms/Areas/form.8ZForm";
    const std::string json = apptest::ReadFile(file.string());
    EXPECT_EQ(std::system(("jq -e . '" + file.string() + "' > /dev/null").c_str()), 0);
    VJSONValue parsed;
    ASSERT_EQ(VJSONImporter::ParseString(VString(json.c_str()), parsed), VE_OK);
    const VJSONObject* objects = PageObjects(parsed.GetObject());
    ASSERT_NE(objects, nullptr) << json;
    // Looks up an object by name on page 1. A name that was not converted gives null, and Member
    // then returns "<absent>".
    auto object = [&](const char* inName) { return objects->GetProperty(VString(inName)).GetObject(); };
    // The values are those set in AreasForm, as the project writes them. The golden file below
    // pins the whole form; these rows say which of its members matter and remain readable when the
    // file is updated.
    const struct {
        const char* fObject;
        const char* fKey;
        const char* fJSON;
    } cases[] = {
        {"Letter", "type", "\"write\""},
        {"Letter", "dataSource", "\"oLetter\""},
        {"Letter", "dataSourceTypeHint", "\"object\""},
        {"Letter", "dpi", "96"},
        {"Letter", "zoom", "150"},
        {"Letter", "layoutMode", "\"draft\""},
        {"Letter", "showHorizontalRuler", "false"},
        {"Letter", "showVerticalRuler", "true"},
        {"Letter", "showHiddenChars", "true"},
        {"Letter", "showPageFrames", "false"},
        {"Letter", "dragging", "\"automatic\""},
        {"Letter", "scrollbarVertical", "\"visible\""},
        {"Letter", "scrollbarHorizontal", "\"hidden\""},
        {"Sheet", "type", "\"view\""},
        {"Sheet", "dataSource", "\"vSheet\""},
        {"Sheet", "dataSourceTypeHint", "\"object\""},
        {"Sheet", "userInterface", "\"toolbar\""},
        {"Sheet", "withFormulaBar", "true"},
        {"sTable", "table", "0"},
        {"sTable", "listForm", "\"List\""},
        {"sTable", "printFrame", "\"fixedMultiple\""},
        {"sTable", "scrollbarVertical", "\"visible\""},
        {"sTable", "doubleClickInRowAction", "\"editSubrecord\""},
        {"sTable", "selectionMode", "\"multiple\""},
        {"sTable", "hideFocusRing", "false"},
        {"sRelated", "hideFocusRing", "true"},
        {"sRelated", "table", "5"},
        {"sRelated", "listForm", "<absent>"},
        {"sRelated", "detailForm", "\"Detail\""},
        {"sRelated", "printFrame", "\"fixed\""},
        {"sSubtable", "table", "<absent>"},
        {"pChart", "pluginAreaKind", "\"!chrt\""},
        {"pChart", "customProperties", "\"a2luZAAB/w==\""},
        {"pChart", "dragging", "\"automatic\""},
        {"pEmpty", "customProperties", "<absent>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Member(object(c.fObject), c.fKey), c.fJSON) << c.fObject << "." << c.fKey;
    EXPECT_EQ(json, Golden("areas-form.json", json));
}

// An older form's scroll areas convert as the list boxes they read as: one
// column showing the area's array, with its font, colours and format, and
// the error saying the project keeps no scroll area behaviour; an area
// whose name ends with "sa#" stays a scroll area, which no project holds.
TEST_F(BinaryAreas, ScrollAreasOfOlderFormsConvertAsListBoxes)
{
    V8ZDatabase_application* db = OpenWithAreas();
    ASSERT_NE(db, nullptr);
    VIFFLayoutContent document;
    // Two areas that differ only in name, position and variable. The ending "sa#" of the second
    // decides that it stays a scroll area, while the first is read as a list box.
    for (const char* name : {"Items", "keptsa#"}) {
        auto* area = FormObject<VarObject>(name, 10, name[0] == 'I' ? 10 : 200, 160, name[0] == 'I' ? 110 : 300);
        area->fSubType = 6;
        area->fVariable = VString(name[0] == 'I' ? "aNames" : "aKept");
        VRefPtr<VValueBag> font(new VValueBag, false);
        EXPECT_TRUE(font->SetString(VValueBag::StKey("font_name"), VString("Helvetica")));
        EXPECT_TRUE(font->SetLong(VValueBag::StKey("font_size"), 10));
        EXPECT_TRUE(font->SetLong(VValueBag::StKey("font_face"), 1));
        EXPECT_TRUE(font->SetLong(VValueBag::StKey("font_stylesheet"), -1));
        area->fDescriptions.font = font;
        VRefPtr<VValueBag> drawing(new VValueBag, false);
        VRefPtr<VValueBag> fill(new VValueBag, false);
        VString kind;
        EXPECT_EQ(V8ZColor(255, 255, 0, 255).SaveToBag(*fill, kind), VE_OK);
        EXPECT_TRUE(drawing->AddElement(VValueBag::StKey("fill_color"), fill.Get()));
        area->fDescriptions.drawing = drawing;
        VStringToDisplayFormat(VString("###0"), area->fFormat);
        document.AppendObject(1, area);
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(document.PackFormat(bytes), kIFFOkay);
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, 703,
                                                      nullptr, nullptr, true),
              0);
    auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(projectForms, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Scrolls"));
    ASSERT_TRUE(projectForms->AddFormWithLegacyInfo(703, record, nullptr));

    const fs::path target = fRoot / "Scrolls";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"filter\":{\"forms\":true}}").Get());
    const std::string messages = Stringify(result.Get());
    for (const auto& [object, text] : std::vector<std::pair<const char*, const char*>>{
             {"Items", "Listbox property 'Scrollable area compatibility mode' not supported."},
             {"keptsa#", "Unsupported form object type."}}) {
        const std::string line = std::string("{\"form\":\"Scrolls\",\"object\":\"") + object + "\",\"message\":\"" +
                                 text + "\",\"severity\":\"error\"}";
        EXPECT_NE(messages.find(line), std::string::npos) << line << "\n" << messages;
    }
    const std::string json = apptest::ReadFile((target / "Sources/Forms/Scrolls/form.8ZForm").string());
    VJSONValue parsed;
    ASSERT_EQ(VJSONImporter::ParseString(VString(json.c_str()), parsed), VE_OK) << json;
    const VJSONObject* objects = PageObjects(parsed.GetObject());
    ASSERT_NE(objects, nullptr) << json;
    const VJSONObject* items = objects->GetProperty(VString("Items")).GetObject();
    // A list box made from a scroll area shows what the area showed: the fill is taken over, there
    // are no headers, one row can be selected, and the vertical scroll bar is visible.
    EXPECT_EQ(Member(items, "type"), "\"listbox\"") << json;
    EXPECT_EQ(Member(items, "listboxType"), "\"array\"");
    EXPECT_EQ(Member(items, "fill"), "\"#ffff00\"");
    EXPECT_EQ(Member(items, "showHeaders"), "false");
    EXPECT_EQ(Member(items, "selectionMode"), "\"single\"");
    EXPECT_EQ(Member(items, "scrollbarVertical"), "\"visible\"");
    const VJSONObject* column = Column(items, 0);
    // The column is named after the area, as "Items_Column1". The array, the format and the font
    // of the area move to the column, which cannot be edited, as in the area it replaces.
    EXPECT_EQ(Member(column, "name"), "\"Items_Column1\"") << json;
    EXPECT_EQ(Member(column, "dataSource"), "\"aNames\"");
    EXPECT_EQ(Member(column, "numberFormat"), "\"###0\"");
    EXPECT_EQ(Member(column, "fontFamily"), "\"Helvetica\"");
    EXPECT_EQ(Member(column, "fontWeight"), "\"bold\"");
    EXPECT_EQ(Member(column, "enterable"), "false");
    // A scroll area shows one array, so there must be no second column.
    EXPECT_EQ(Column(items, 1), nullptr);
    EXPECT_EQ(Member(objects, "keptsa#"), "<absent>");
}

// The Resources folder is copied whole, a link in it as a link that leads
// nowhere new, and the build settings file beside the structure becomes
// the project's; what the project held there before is gone.
TEST_F(BinaryFixture, ResourcesAndBuildSettingsAreCopiedIntoTheProject)
{
    V8ZDatabase_application* db = Open(kMethods, "");
    ASSERT_NE(db, nullptr);
    // The folder is asked from the database and not assumed, and the test puts its files where the
    // conversion will look for them.
    VRefPtr<VFolder> resources = AdoptRef(db->RetainResourcesFolder());
    ASSERT_TRUE(resources);
    VString resourcesPath;
    resources->GetPath().GetPosixPath(resourcesPath);
    const fs::path source(resourcesPath.ToStdString());
    fs::create_directories(source / "Icons");
    apptest::WriteFile((source / "Icons/open.svg").string(), "<svg/>");
    apptest::WriteFile((source / "strings.xlf").string(), "<xliff/>");
    // The file lies outside the Resources folder and a link inside leads to it. Were the link
    // followed, the contents of a file from elsewhere would end up in the project; the link itself
    // must be copied instead.
    apptest::WriteFile((fRoot / "secret.txt").string(), "outside");
    fs::create_symlink(fRoot / "secret.txt", source / "outside.txt");
    VFilePath settingsPath;
    // The place of the build settings also comes from the product's own function. The path must
    // not be empty, as the folder and the file are created from it.
    GetBuildAppSettingsPath(db, settingsPath);
    ASSERT_FALSE(settingsPath.IsEmpty());
    VString settingsText;
    settingsPath.GetPosixPath(settingsText);
    const fs::path settings(settingsText.ToStdString());
    fs::create_directories(settings.parent_path());
    apptest::WriteFile(settings.string(),
                       "<Preferences><BuildApplicationName>Old</BuildApplicationName></Preferences>");

    const fs::path target = fRoot / "WithResources";
    fs::create_directories(target / "Resources");
    // A file left from an earlier state of the project. It must be gone afterwards, which shows
    // that the folder is replaced and not merged.
    apptest::WriteFile((target / "Resources/stale.txt").string(), "from before");
    // The project file makes the target a folder that holds a project, so it is accepted although
    // it is not empty. Without it the conversion would refuse, as the case "Busy" of the options
    // test shows.
    apptest::WriteFile((target / "Old.8ZProject").string(), "{}");
    VRefPtr<VJSONObject> result =
        Convert(db, target, Options("{\"filter\":{\"resources\":true,\"buildSettings\":true}}").Get());
    EXPECT_EQ(Stringify(result.Get()), "{\"messages\":[],\"success\":true}");
    EXPECT_EQ(apptest::ReadFile((target / "Resources/Icons/open.svg").string()), "<svg/>");
    EXPECT_EQ(apptest::ReadFile((target / "Resources/strings.xlf").string()), "<xliff/>");
    EXPECT_FALSE(fs::exists(target / "Resources/stale.txt"));
    // The type of the entry is tested before its destination is read, because read_symlink fails
    // on anything that is not a link. The destination must be the same path as before.
    ASSERT_TRUE(fs::is_symlink(target / "Resources/outside.txt"));
    EXPECT_EQ(fs::read_symlink(target / "Resources/outside.txt"), fRoot / "secret.txt");
    size_t copies = 0;
    // The settings file is looked for by name in the whole target. It must exist exactly once and
    // hold the contents written above.
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.is_regular_file() && entry.path().filename() == settings.filename()) {
            ++copies;
            EXPECT_NE(apptest::ReadFile(entry.path().string()).find("<BuildApplicationName>Old"), std::string::npos);
        }
    EXPECT_EQ(copies, 1u);
}

// Menu bars of the binary database go to the project's menus file with
// their items; their pictures and icons become picture references, and an
// icon the project cannot refer to is left out with an error for its menu
// and item. A form's menu bar is named.
TEST_F(BinaryForms, MenuBarsAndTheirPicturesBecomeTheProjectsMenus)
{
    V8ZDatabase_application* db = Open(kMethods, "");
    ASSERT_NE(db, nullptr);
    AddDesignLists(db);
    InstallFormInfoProcs();
    int32_t logo = 0;
    ASSERT_TRUE(VPictureLibrary(db).GetIDFromName(VString("Logo"), logo));
    const int32_t emptyList = 0;
    // The list of menu bars has to exist as a resource before it can be loaded and extended, so an
    // empty one is stored first.
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(&emptyList, 4, kMenuBarListType, 0, nullptr, nullptr, true), 0);
    {
        // The lock and the list live in this block and are released before the conversion, which
        // then reads the menus as the database has stored them.
        VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(db, false));
        ASSERT_TRUE(lock);
        VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(db));
        ASSERT_TRUE(list);
        VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
        // The manager returns a reference as text. The menu behind it is filled through the
        // object, and the list is given the same reference when the bar is added.
        const VString reference = manager->Command8Z_CreateMenu(VString());
        VRefPtr<VTreeMenu> bar = AdoptRef(manager->GetVTreeMenu(reference));
        ASSERT_TRUE(bar);
        VJSONValue definition;
        // The items cover three cases: an icon from a file, an icon from a resource that the
        // project cannot refer to, and no icon. The picture of the bar is given by its number in
        // the library, which is why the library has to be filled before.
        const std::string text = "{\"id\":1,\"name\":\"Main\",\"picture\":\"pictlib:" + std::to_string(logo) +
                                 "\",\"items\":[{\"title\":\"Open\",\"icon\":\"file:Icons/open.svg\"},"
                                 "{\"title\":\"Old\",\"icon\":\"cicn:5\"},{\"title\":\"Plain\"}]}";
        ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), definition), VE_OK);
        bar->LoadFromJSON(definition, true);
        bar->SetName(VString("Main"));
        // Adds the menu as bar number 1, after it has received its contents and its name. The form
        // below refers to this number.
        list->AddMenuBarResource(reference, 1);
    }
    VIFFLayoutContent document;
    document.AppendObject(1, FormObject<RectObject>("Frame", 0, 0, 100, 40));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(document.PackFormat(bytes), kIFFOkay);
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, 801,
                                                      nullptr, nullptr, true),
              0);
    auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(projectForms, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("WithBar"));
    // The form's bar is stored as -1 and is expected in the form file by the name of bar 1,
    // "Main". No message about the menu bar may appear, unlike for the number 3 of the form
    // "Entry".
    record.menubarID = -1;
    ASSERT_TRUE(projectForms->AddFormWithLegacyInfo(801, record, nullptr));

    const fs::path target = fRoot / "Menus";
    VRefPtr<VJSONObject> result =
        Convert(db, target, Options("{\"filter\":{\"menus\":true,\"pictures\":true,\"forms\":true}}").Get());
    const std::string messages = Stringify(result.Get());
    // The item is counted from 1 and is named together with its menu, so "Old", the second entry,
    // is reported as item 2.
    EXPECT_NE(messages.find("{\"menu\":\"Main\",\"menuItem\":2,\"message\":\"CICN resources are not supported.\","
                            "\"severity\":\"error\"}"),
              std::string::npos)
        << messages;
    const fs::path file = target / "Sources/menus.json";
    EXPECT_EQ(std::system(("jq -e . '" + file.string() + "' > /dev/null").c_str()), 0);
    VJSONValue menus;
    ASSERT_EQ(VJSONImporter::ParseString(VString(apptest::ReadFile(file.string()).c_str()), menus), VE_OK);
    const VJSONArray* bars =
        menus.GetObject() != nullptr ? menus.GetObject()->GetProperty(VString("bars")).GetArray() : nullptr;
    ASSERT_TRUE(bars != nullptr && bars->GetCount() == 1) << apptest::ReadFile(file.string());
    const VJSONObject* main = bars->GetAt(0).GetObject();
    ASSERT_NE(main, nullptr);
    VString picture;
    EXPECT_TRUE(main->GetPropertyAsString(VString("picture"), picture));
    // The number of the library picture has become the path of the file written by the picture
    // step, which the filter includes.
    EXPECT_EQ(picture.ToStdString(), "/RESOURCES/Images/library/Logo.png");
    const VJSONArray* items = main->GetProperty(VString("items")).GetArray();
    ASSERT_TRUE(items != nullptr && items->GetCount() == 3);
    // A null stands for an item without an "icon" member. The second item had an icon that was
    // refused and the third never had one, and both must look the same in the file.
    const char* const icons[] = {"/RESOURCES/Icons/open.svg", nullptr, nullptr};
    for (size_t i = 0; i < 3; ++i) {
        const VJSONObject* item = items->GetAt(i).GetObject();
        ASSERT_NE(item, nullptr);
        VString icon;
        EXPECT_EQ(item->GetPropertyAsString(VString("icon"), icon), icons[i] != nullptr) << i;
        if (icons[i] != nullptr)
            EXPECT_EQ(icon.ToStdString(), icons[i]);
    }
    const std::string form = apptest::ReadFile((target / "Sources/Forms/WithBar/form.8ZForm").string());
    EXPECT_NE(form.find("\"menuBar\": \"Main\""), std::string::npos) << form;
    EXPECT_EQ(messages.find("Associated menu"), std::string::npos) << messages;
}

// Matrices are SVG pictures of their own lines and fill: the lines of a 3
// by 2 grid at their places, the width left out for plain lines of width
// 1, the hairline as 0.01, a dash pattern, a transparent fill without a
// background and an automatic one in white; each renders.
TEST_F(BinaryForms, MatricesAreDrawnWithTheirOwnLinesAndFill)
{
    V8ZDatabase_application* db = Open(kMethods, "");
    ASSERT_NE(db, nullptr);
    InstallFormInfoProcs();
    // One matrix for each row: its line width, hairline flag, line and fill modes, dash number and
    // the two colours. The rows differ where the SVG is expected to differ.
    struct Drawing {
        const char* fName;
        int32_t fLineWidth;
        bool fHairline;
        int32_t fLineMode, fDash, fFillMode;
        V8ZColor fLine, fFill;
    };
    const Drawing drawings[] = {
        {"mPlain", 1, false, 1, 0, 1, V8ZColor::sBlackColor, V8ZColor(0, 128, 255, 255)},
        {"mHairline", 1, true, 1, 0, 0, V8ZColor::sBlackColor, V8ZColor::sWhiteColor},
        {"mDashed", 3, false, 3, 7, 1, V8ZColor(255, 0, 0, 255), V8ZColor::sAutomaticFillColor},
    };
    VIFFLayoutContent document;
    int16_t left = 0;
    for (const Drawing& d : drawings) {
        auto* matrix = FormObject<MatrixObject>(d.fName, left, 0, int16_t(left + 60), 90);
        // After these two calls the matrix has 3 rows and 2 columns. This follows from the lines
        // checked below: horizontal ones at thirds of the drawing and a vertical one in its
        // middle.
        ASSERT_TRUE(matrix->SetCount(354, 3));
        ASSERT_TRUE(matrix->SetCount(353, 2));
        VRefPtr<VValueBag> drawing(new VValueBag, false);
        EXPECT_TRUE(drawing->SetLong(VValueBag::StKey("line_width"), d.fLineWidth));
        EXPECT_TRUE(drawing->SetBool(VValueBag::StKey("line_hairlined"), d.fHairline));
        EXPECT_TRUE(drawing->SetLong(VValueBag::StKey("line_mode"), d.fLineMode));
        EXPECT_TRUE(drawing->SetLong(VValueBag::StKey("line_dashindex"), d.fDash));
        EXPECT_TRUE(drawing->SetLong(VValueBag::StKey("fill_mode"), d.fFillMode));
        // Both colours are stored in the same way, each as a bag of its own under its key, like
        // the fill colour in FixtureForm.
        for (const auto& [key, color] :
             {std::pair<const char*, V8ZColor>{"line_color", d.fLine}, {"fill_color", d.fFill}}) {
            VRefPtr<VValueBag> bag(new VValueBag, false);
            VString kind;
            EXPECT_EQ(color.SaveToBag(*bag, kind), VE_OK);
            EXPECT_TRUE(drawing->AddElement(VValueBag::StKey(key), bag.Get()));
        }
        matrix->fDescriptions.drawing = drawing;
        document.AppendObject(1, matrix);
        left = int16_t(left + 70);
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(document.PackFormat(bytes), kIFFOkay);
    ASSERT_EQ(db->GetFirstResourceStore()->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, 901,
                                                      nullptr, nullptr, true),
              0);
    auto* projectForms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(projectForms, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Grids"));
    ASSERT_TRUE(projectForms->AddFormWithLegacyInfo(901, record, nullptr));
    const fs::path target = fRoot / "Grids";
    (void)Convert(db, target, Options("{\"filter\":{\"forms\":true}}").Get());
    const fs::path images = target / "Sources/Forms/Grids/Images";
    auto svg = [&](const char* inName) {
        return apptest::ReadFile((images / (std::string(inName) + ".svg")).string());
    };
    // Counts how often the part occurs, moving on by one character after each find. The part must
    // not be empty.
    auto count = [](const std::string& inText, const std::string& inPart) {
        size_t n = 0;
        for (size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
            ++n;
        return n;
    };
    const std::string plain = svg("mPlain");
    // A grid of 3 rows and 2 columns has four horizontal lines, at 0, 333.33, 666.66 and 1000, and
    // three vertical ones, at 0, 500 and 1000, so seven in all. The coordinates belong to a
    // drawing of 1000 by 1000 and not to the object's own size.
    EXPECT_EQ(count(plain, "<line "), 7u) << plain;
    for (const char* line :
         {"<line x1=\"0\" y1=\"0\" x2=\"1000\" y2=\"0\"", "<line x1=\"0\" y1=\"333.33", "<line x1=\"0\" y1=\"666.66",
          "<line x1=\"0\" y1=\"1000\" x2=\"1000\" y2=\"1000\"", "<line x1=\"500\" y1=\"0\" x2=\"500\" y2=\"1000\""})
        EXPECT_NE(plain.find(line), std::string::npos) << line << "\n" << plain;
    EXPECT_EQ(plain.find("stroke-width"), std::string::npos) << plain;
    // The value is half the line width: 0.5 for a width of 1 here, and 0.005 for the hairline of
    // 0.01 below.
    EXPECT_NE(plain.find("ns8Z:shrinkViewport=\"0.5\""), std::string::npos) << plain;
    EXPECT_NE(plain.find("<rect width=\"1000\" height=\"1000\" fill=\"#0080FF\" stroke=\"none\"/>"), std::string::npos)
        << plain;
    const std::string hairline = svg("mHairline");
    // The width is expected eight times although the grid has seven lines, so it also stands at
    // one place other than the lines. The same holds for the dashed matrix.
    EXPECT_EQ(count(hairline, "stroke-width=\"0.01\""), 8u) << hairline;
    EXPECT_NE(hairline.find("ns8Z:shrinkViewport=\"0.005\""), std::string::npos) << hairline;
    // The fill mode is 0, so no rectangle is written although a fill colour is set. The place of
    // the background stays as an empty line, which the search text includes.
    EXPECT_NE(hairline.find(">\n\t\n\t<line"), std::string::npos) << "no background:\n" << hairline;
    const std::string dashed = svg("mDashed");
    // Colour, width and pattern must appear together on the same line, so a line that had the
    // colour but not the pattern would not be counted.
    EXPECT_EQ(count(dashed, "stroke=\"#FF0000\" stroke-width=\"3\" stroke-dasharray=\"2,2\""), 8u) << dashed;
    EXPECT_NE(dashed.find("fill=\"white\" stroke=\"none\""), std::string::npos) << dashed;
    for (const char* name : {"mPlain", "mHairline", "mDashed"}) {
        const fs::path png = fRoot / (std::string(name) + ".png");
        EXPECT_EQ(std::system(("rsvg-convert -o '" + png.string() + "' '" +
                               (images / (std::string(name) + ".svg")).string() + "'")
                                  .c_str()),
                  0)
            << name;
    }
}

// The table forms count in a progress of their own for each table, titled
// with the table's name, inside the progress of the tables; the radio
// pair of a boolean field is laid out after its first label's width.
TEST_F(BinaryForms, TableFormsCountPerTableAndRadioPairsFollowTheirLabels)
{
    // The database localizes the first label of the pair "Shipped".
    apptest::WriteFile((fRoot / "Old/Resources/en.lproj/labels.xlf").string(),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\"><file original=\"labels\" "
                       "source-language=\"en\" datatype=\"plaintext\"><body><trans-unit resname=\"shippedYes\">"
                       "<source>Shipped and paid up</source></trans-unit></body></file></xliff>\n");
    // The labels file is written before the database is opened, so that it is already in the
    // Resources folder when the database looks for its localizations. Creating the structure
    // afterwards accepts the existing folder.
    V8ZDatabase_application* db = OpenWithForms();
    ASSERT_NE(db, nullptr);
    // What is remembered of a progress session when it begins: its level, its message, the message
    // of the session around it and its maximum count.
    struct Session {
        int fLevel;
        std::string fMessage, fOuter;
        int64_t fMax;
    };
    class RecordingProgress : public VProgressIndicator {
    public:
        std::vector<Session> fSessions;

    protected:
        void DoBeginSession(int inLevel) override
        {
            // The levels are counted from 1 and the array from 0, so a session at level 3 is
            // described at index 2 and the session around it at index 1. The level is checked
            // against both ends before it is used as an index, and a session at level 1 has
            // nothing around it.
            VProgressSessionInfo info;
            if (!GetSessionInfo(info) || inLevel < 1 || inLevel > VProgressSessionInfo::kMaxLevels)
                return;
            const VProgressLevelInfo& level = info.fLevels[inLevel - 1];
            fSessions.push_back({inLevel, level.fMessage.ToStdString(),
                                 inLevel >= 2 ? info.fLevels[inLevel - 2].fMessage.ToStdString() : std::string(),
                                 level.fMax});
        }
    };
    VRefPtr<RecordingProgress> progress(new RecordingProgress, false);
    V8ZDatabaseToProjectConverter::SetProgressFactory([progress] {
        progress->Retain();
        return progress.Get();
    });
    const fs::path target = fRoot / "Counted";
    VRefPtr<VJSONObject> result = Convert(db, target, Options("{\"filter\":{\"forms\":true}}").Get());
    V8ZDatabaseToProjectConverter::SetProgressFactory(nullptr);
    // Keeps the sessions whose message names a table and puts message, maximum and outer message
    // into one line. The expected line says that [Customer] has one form, "Blank", and is counted
    // inside the progress of the table forms. At level 3 it lies below the conversion and the
    // step.
    std::vector<std::string> nested;
    for (const Session& s : progress->fSessions)
        if (s.fMessage.rfind("Converting forms for ", 0) == 0) {
            nested.push_back(s.fMessage + " " + std::to_string(s.fMax) + " in " + s.fOuter);
            EXPECT_EQ(s.fLevel, 3);
        }
    EXPECT_EQ(nested, std::vector<std::string>{"Converting forms for [Customer] 1 in Converting table forms"});

    VJSONValue form;
    ASSERT_EQ(VJSONImporter::ParseString(
                  VString(apptest::ReadFile((target / "Sources/Forms/Entry/form.8ZForm").string()).c_str()), form),
              VE_OK);
    const VJSONArray* pages =
        form.GetObject() != nullptr ? form.GetObject()->GetProperty(VString("pages")).GetArray() : nullptr;
    ASSERT_NE(pages, nullptr);
    const VJSONObject* objects = pages->GetAt(1).GetObject()->GetProperty(VString("objects")).GetObject();
    ASSERT_NE(objects, nullptr);
    // The field "Paid" with the labels "Yes" and "No" has become two objects. The first carries
    // the additional ending and the second keeps the name of the field.
    const VJSONObject* first = objects->GetProperty(VString("Paid_first")).GetObject();
    const VJSONObject* second = objects->GetProperty(VString("Paid")).GetObject();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    double firstLeft = 0, firstWidth = 0, secondLeft = 0;
    EXPECT_TRUE(first->GetPropertyAsNumber(VString("left"), firstLeft));
    EXPECT_TRUE(first->GetPropertyAsNumber(VString("width"), firstWidth));
    EXPECT_TRUE(second->GetPropertyAsNumber(VString("left"), secondLeft));
    // The label "Yes" and the button, narrower than half of the object.
    EXPECT_GT(firstWidth, 20);
    // The object is 120 wide, so half of it is 60. A width below 50 shows that the first button
    // follows its label instead of simply taking half of the space.
    EXPECT_LT(firstWidth, 50);
    // The second button starts 20 after the end of the first. For instance, a first button at 300
    // with a width of 40 would put the second at 360.
    EXPECT_EQ(secondLeft, firstLeft + firstWidth + 20);
    // A localized label is measured as it shows, and the stored text keeps
    // the reference.
    const VJSONObject* shipped = objects->GetProperty(VString("Shipped_first")).GetObject();
    ASSERT_NE(shipped, nullptr);
    double shippedWidth = 0;
    EXPECT_TRUE(shipped->GetPropertyAsNumber(VString("width"), shippedWidth));
    // The text shown is "Shipped and paid up", much longer than "Yes", so the button must be
    // clearly wider. Had the reference been left unresolved or the width fixed, this distance
    // would not be a result of the label.
    EXPECT_GT(shippedWidth, firstWidth + 60);
    VString label;
    EXPECT_TRUE(shipped->GetPropertyAsString(VString("text"), label));
    EXPECT_EQ(label.ToStdString(), ":xliff:shippedYes");
}

}   // namespace
