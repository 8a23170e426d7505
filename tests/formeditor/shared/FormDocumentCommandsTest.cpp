// Project forms edited by methods with no editor window: a temporary copy of
// a small project (a form with buttons and a text, an object method file) is
// opened by the form document commands run through the interpreter, edited,
// undone and redone, saved and closed; the saved form is compared by jq -S
// and the method files are checked on disk. Bad references, unknown names
// and properties, and paths leaving the form's folder are refused.
#include <gtest/gtest.h>
#include <unistd.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "tests/support/ApplicationStrings.h"
#include "project/V8ZProductFolders.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/detail/VLayoutClipboard.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "formeditor/shared/cmd_layouteditor.h"
#include "language/definition/VCommandRegistration.h"
#include "forms/records/VFormInfo.h"
#include "methods/V8ZRepository.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_json.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VLog.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "tests/support/GoldenImage.h"
#include "tests/interpreter/support/InterpreterHarness.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

class CommandsProjectDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

std::string ReadBytes(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream out(inPath, std::ios::binary);
    out << inText;
}

// The sorted form of a JSON file or text, as jq prints it; empty when jq
// refuses it.
// The document stamps what it saves with its "$8z" kind and version, and
// "geometryStamp" only ever grows (what caches the objects' geometry
// watches it): neither is part of the form's content.
constexpr const char* kFormFilter = "del(.\"$8z\", .geometryStamp)";

std::string SortedJSON(const fs::path& inFile, const char* inFilter = kFormFilter)
{
    std::string output;
    const std::string command = std::string("jq -S '") + inFilter + "' '" + inFile.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> buffer{};
    size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    (void)::pclose(pipe);
    return output;
}

std::string SortedJSONText(const fs::path& inScratch, const std::string& inJSON, const char* inFilter = kFormFilter)
{
    WriteBytes(inScratch, inJSON);
    return SortedJSON(inScratch, inFilter);
}

constexpr const char* kForm = R"({
  "destination": "detailScreen",
  "windowTitle": "Orders",
  "keptByNobody": {"a": [1, 2]},
  "pages": [
    {
      "objects": {
        "H0": {"type": "text", "left": 0, "top": 0, "width": 200, "height": 16, "text": "Head"}
      }
    },
    {
      "objects": {
        "B1": {"type": "button", "left": 10, "top": 10, "width": 80, "height": 22,
               "method": "ObjectMethods/B1.8zm"},
        "B2": {"type": "button", "left": 10, "top": 40, "width": 80, "height": 22},
        "T1": {"type": "text", "left": 10, "top": 70, "width": 100, "height": 16, "text": "Hello"}
      }
    }
  ]
})";

constexpr const char* kB1Method = "ALERT(\"one\")\n";

// What the edit script leaves: B2 moved, focusable and with its standard
// method file, a new button B3, B1 deleted with its method file, T1
// duplicated 20 points down and right, H0 of page 0 moved, the form's title
// changed and its method file made; B2 copied and pasted back under the
// first free name (B1 again) with a method file of its own.
constexpr const char* kEdited = R"({
  "destination": "detailScreen",
  "windowTitle": "Invoices",
  "method": "method.8zm",
  "keptByNobody": {"a": [1, 2]},
  "pages": [
    {
      "objects": {
        "H0": {"type": "text", "left": 5, "top": 0, "width": 200, "height": 16, "text": "Head"}
      }
    },
    {
      "objects": {
        "B2": {"type": "button", "left": 30, "top": 40, "width": 80, "height": 22, "focusable": true,
               "method": "ObjectMethods/B2.8zm"},
        "T1": {"type": "text", "left": 10, "top": 70, "width": 100, "height": 16, "text": "Hello"},
        "T2": {"type": "text", "left": 30, "top": 90, "width": 100, "height": 16, "text": "Hello"},
        "B3": GOLDEN_B3,
        "B1": {"type": "button", "left": 30, "top": 40, "width": 80, "height": 22, "focusable": true,
               "method": "ObjectMethods/B1.8zm"}
      }
    }
  ]
})";

// The edit script: one change of each kind, each an undo step.
constexpr const char* kEditScript = "vRef:=_8Z Form Open(\"F\")\n"
                                    "vBefore:=_8Z Form Get Objects List(vRef)\n"
                                    "vLeft:=30\n"
                                    "vOK1:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n"
                                    "vFocusable:=True\n"
                                    "vOK2:=_8Z Form Set Object Property(vRef;\"B2\";247;vFocusable)\n"
                                    "vTitle:=\"Invoices\"\n"
                                    "vOK3:=_8Z Form Set Object Property(vRef;\"\";101;vTitle)\n"
                                    "vHeadLeft:=5\n"
                                    "vOK4:=_8Z Form Set Object Property(vRef;\"H0\";210;vHeadLeft)\n"
                                    "vNew:=_8Z Form New Object(vRef;\"button\";\"B2\";100;100;50;20)\n"
                                    "vNames:=JSON Parse(\"[\\\"B2\\\", \\\"Nobody\\\"]\")\n"
                                    "_8Z FORM CREATE OBJECT METHOD(vRef;vNames)\n"
                                    "vNone:=New collection\n"
                                    "_8Z FORM CREATE OBJECT METHOD(vRef;vNone)\n"
                                    "vDoomed:=JSON Parse(\"[\\\"B1\\\"]\")\n"
                                    "_8Z FORM DELETE OBJECTS(vRef;vDoomed)\n"
                                    "vCopied:=JSON Parse(\"[\\\"T1\\\"]\")\n"
                                    "_8Z FORM DUPLICATE OBJECTS(vRef;vCopied)\n"
                                    "vClipped:=JSON Parse(\"[\\\"B2\\\"]\")\n"
                                    "_8Z FORM COPY OBJECTS(vRef;vClipped)\n"
                                    "vPasted:=_8Z Form Paste(vRef)\n"
                                    "vAfter:=_8Z Form Get Objects List(vRef)\n"
                                    "vNames:=vAfter.join(\",\")\n";

// The entries the application's log received.
class CommandsTestLogger : public ILogger {
public:
    bool ShouldLog(int32_t) const override { return true; }
    void Log(const VLogEntry& inEntry) override { fEntries.push_back(inEntry); }
    std::vector<VLogEntry> fEntries;
};

CommandsTestLogger* sCommandsLogger = nullptr;

class FormDocumentCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        testwidgets::RegisterTestWidgets();
        InstallFormInfoProcs();
        InstallLayoutEditorCommands();
        fHarness = std::make_unique<interp_test::Harness>();
        VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
        std::string pattern = (fs::temp_directory_path() / "formcommandsXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        WriteBytes(fRoot / "Project" / "Shop.8ZProject", "{}");
        fs::create_directories(fRoot / "Project" / "Sources" / "Methods");
        WriteBytes(FormFolder() / "form.8ZForm", kForm);
        WriteBytes(FormFolder() / "ObjectMethods" / "B1.8zm", kB1Method);
        WriteBytes(FormFolder("Broken") / "form.8ZForm", "{\"pages\": [null, ");
        fDatabase = AdoptRef(new CommandsProjectDatabase());
        VFile projectFile(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").string().c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&projectFile));
        fForms = VFormList_json::Create(fDatabase.Get(), 0);
        fDatabase->SetProjectFormList(fForms);
        fRepository = AdoptRef(V8ZRepository_file::Create(fDatabase.Get(), fDatabase->GetProject(), false));
        fList = fRepository->CreateProjectMethodList(false);
        fRepository->SetMethodList(fList);
        fDatabase->SetProjectMethodList(fList);
        fSource = std::make_unique<VRepositoryDatabaseMethods>(fRepository.Get());
        SetDatabaseMethods(fDatabase.Get(), fSource.get());
        db_SetHostDatabase(fDatabase.Get());
        fOriginal = SortedJSON(FormFile());
        ASSERT_FALSE(fOriginal.empty());
    }
    void TearDown() override
    {
        (void)fHarness->Run("_8Z FORM CLOSE(-1)");
        fHarness.reset();
        db_SetHostDatabase(nullptr);
        SetDatabaseMethods(fDatabase.Get(), nullptr);
        fRepository->SetMethodList(nullptr);
        fDatabase->SetProjectMethodList(nullptr);
        fDatabase->SetProjectFormList(nullptr);
        fSource.reset();
        fRepository = nullptr;
        fDatabase = nullptr;
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    fs::path FormFolder(const char* inName = "F") const { return fRoot / "Project" / "Sources" / "Forms" / inName; }
    fs::path FormFile() const { return FormFolder() / "form.8ZForm"; }
    fs::path Method(const char* inName) const { return FormFolder() / "ObjectMethods" / inName; }
    std::string Edited()
    {
        // The new button is what its template gives, at the bounds asked.
        std::string edited = kEdited;
        const std::string marker = "GOLDEN_B3";
        edited.replace(edited.find(marker), marker.size(), fNewButton);
        return SortedJSONText(fRoot / "edited.json", edited);
    }
    VJSONLayoutDocument* Document() { return layouteditor_GetDocument(int32_t(fHarness->Real("vRef"))); }

    // The named objects of the open form as the command gives them, one
    // "name=JSON" line each: the form's state at one point of a history.
    std::string ObjectsState(std::initializer_list<const char*> inNames)
    {
        std::string all;
        for (const char* name : inNames) {
            EXPECT_EQ(
                fHarness->Run(std::string("vState:=JSON Stringify(_8Z Form Get Object(vRef;\"") + name + "\"))\n"), 0);
            all += name + std::string("=") + fHarness->Text("vState") + "\n";
        }
        return all;
    }

    // Made once the commands are installed: the language binds them then.
    std::unique_ptr<interp_test::Harness> fHarness;
    fs::path fRoot;
    VRefPtr<CommandsProjectDatabase> fDatabase;
    VFormList_json* fForms = nullptr;
    VRefPtr<V8ZRepository_file> fRepository;
    VMethodList_json* fList = nullptr;
    std::unique_ptr<VRepositoryDatabaseMethods> fSource;
    std::string fOriginal;
    std::string fNewButton =
        R"({"type": "button", "left": 100, "top": 100, "width": 50, "height": 20, "text": "Button",)"
        R"( "events": ["onClick"]})";
};

}   // namespace

TEST_F(FormDocumentCommands, AMethodEditsAFormHeadlessAndSavesIt)
{
    ASSERT_EQ(fHarness->Run(kEditScript + std::string("_8Z FORM CLOSE(vRef;True)\n")), 0);
    EXPECT_GT(fHarness->Real("vRef"), 0);
    EXPECT_TRUE(fHarness->Bool("vOK1"));
    EXPECT_TRUE(fHarness->Bool("vOK2"));
    EXPECT_TRUE(fHarness->Bool("vOK3"));
    // An object of page 0 is changed with its own undo step too.
    EXPECT_TRUE(fHarness->Bool("vOK4"));
    // The name asked for was taken: the new object got the next free one.
    EXPECT_EQ(fHarness->Text("vNew"), "B3");
    EXPECT_TRUE(fHarness->Bool("vPasted"));
    EXPECT_EQ(fHarness->Text("vNames"), "H0,B2,T1,B3,T2,B1");
    EXPECT_EQ(layouteditor_GetOpenReferences().size(), 0u);

    EXPECT_EQ(SortedJSON(FormFile()), Edited());
    // B1's method file is the pasted copy's: B2's text, not the old one.
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), "");
    EXPECT_EQ(ReadBytes(Method("B2.8zm")), "");
    EXPECT_TRUE(fs::exists(FormFolder() / "method.8zm"));
    EXPECT_FALSE(fs::exists(Method("Nobody.8zm")));
}

TEST_F(FormDocumentCommands, UndoingEveryStepGivesTheFormAndItsFilesBack)
{
    ASSERT_EQ(fHarness->Run(kEditScript), 0);
    // Every step undone, one by one, then the form saved: as it was read,
    // and the method files as they were, byte for byte.
    ASSERT_EQ(fHarness->Run("vUndone:=0\nWhile (_8Z FORM UNDO(vRef))\nvUndone:=vUndone+1\nEnd while\n"
                            "vMore:=_8Z FORM UNDO(vRef)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vUndone"), 10);
    EXPECT_FALSE(fHarness->Bool("vMore"));
    ASSERT_NE(Document(), nullptr);
    ASSERT_TRUE(Document()->Save());
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
    EXPECT_FALSE(fs::exists(Method("B2.8zm")));
    EXPECT_FALSE(fs::exists(FormFolder() / "method.8zm"));

    // Redone: the edited state again.
    ASSERT_EQ(fHarness->Run("vRedone:=0\nWhile (_8Z FORM REDO(vRef))\nvRedone:=vRedone+1\nEnd while\n"), 0);
    EXPECT_EQ(fHarness->Real("vRedone"), 10);
    ASSERT_TRUE(Document()->Save());
    EXPECT_EQ(SortedJSON(FormFile()), Edited());
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), "");
    EXPECT_TRUE(fs::exists(Method("B2.8zm")));
    EXPECT_TRUE(fs::exists(FormFolder() / "method.8zm"));

    // Further edits after that save, then back to the saved state.
    ASSERT_EQ(fHarness->Run("vLeft:=200\nvOK:=_8Z Form Set Object Property(vRef;\"T1\";210;vLeft)\n"
                            "vDoomed:=JSON Parse(\"[\\\"B2\\\"]\")\n_8Z FORM DELETE OBJECTS(vRef;vDoomed)\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vOK"));
    EXPECT_FALSE(fs::exists(Method("B2.8zm")));
    ASSERT_TRUE(Document()->GetUndoLayout().RevertToSaved());
    ASSERT_TRUE(Document()->Save());
    EXPECT_EQ(SortedJSON(FormFile()), Edited());
    EXPECT_EQ(ReadBytes(Method("B2.8zm")), "");
}

TEST_F(FormDocumentCommands, PagesObjectsAndPropertiesAreRead)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vAgain:=_8Z Form Open(\"F\")\n"
                            "vPages:=_8Z Form Get Page Count(vRef)\n"
                            "vPage:=_8Z Form Set Current Page(vRef;1)\n"
                            "vB2:=_8Z Form Get Object(vRef;\"B2\")\n"
                            "vLeft:=vB2.left\n"
                            "vForm:=_8Z Form Get Object(vRef;\"\")\n"
                            "vTitle:=vForm.windowTitle\n"
                            "vProp:=_8Z Form Get Object JSON Prop(vRef;\"B1\";\"method\")\n"
                            "vMethod:=vProp.method\n"
                            "vCan:=_8Z Form Object Can Handle Prop(vRef;\"B2\";247)\n"
                            "vCanForm:=_8Z Form Object Can Handle Prop(vRef;\"\";101)\n"
                            "vEvents:=_8Z FORM GET EVENTS KEYS\n"
                            "vEventCount:=vEvents.events.length\n"
                            "vKeys:=_8Z Form Get Registered JSON Props(\"button\")\n"
                            "vKeyText:=vKeys.join(\",\")\n"
                            "vNoKeys:=_8Z Form Get Registered JSON Props(\"spaceship\")\n"
                            "vNoKeyText:=JSON Stringify(vNoKeys)\n"
                            "vDefaults:=_8Z Form Get Object Default Val(vRef;\"Nobody\")\n"
                            "vDefaultText:=JSON Stringify(vDefaults)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vAgain"), fHarness->Real("vRef"));
    EXPECT_EQ(fHarness->Real("vPages"), 1);
    EXPECT_EQ(fHarness->Real("vPage"), 1);
    EXPECT_EQ(fHarness->Real("vLeft"), 10);
    EXPECT_EQ(fHarness->Text("vTitle"), "Orders");
    EXPECT_EQ(fHarness->Text("vMethod"), "ObjectMethods/B1.8zm");
    EXPECT_EQ(fHarness->Real("vCan"), 1);
    EXPECT_EQ(fHarness->Real("vCanForm"), 1);
    EXPECT_EQ(fHarness->Real("vEventCount"), 61);
    // The keys a button registers, from a throw-away document: its method
    // and focus keys after the common geometry keys.
    const std::string keys = fHarness->Text("vKeyText");
    EXPECT_NE(keys.find("left"), std::string::npos) << keys;
    EXPECT_NE(keys.find("method"), std::string::npos) << keys;
    EXPECT_NE(keys.find("focusable"), std::string::npos) << keys;
    EXPECT_EQ(fHarness->Text("vNoKeyText"), "undefined");
    EXPECT_EQ(fHarness->Text("vDefaultText"), "{}");

    // The parts of a list box register their own keys, not the list box's.
    ASSERT_EQ(fHarness->Run("vListBox:=_8Z Form Get Registered JSON Props(\"listbox\").join(\",\")\n"
                            "vColumn:=_8Z Form Get Registered JSON Props(\"listboxColumn\").join(\",\")\n"
                            "vHeader:=_8Z Form Get Registered JSON Props(\"listboxHeader\").join(\",\")\n"
                            "vFooter:=_8Z Form Get Registered JSON Props(\"listboxFooter\").join(\",\")\n"),
              0);
    struct Part {
        const char* variable;
        const char* has;
        const char* lacks;
    };
    const Part parts[] = {
        {"vListBox", ",listboxType,", ",minWidth,"},
        {"vColumn", ",minWidth,", ",listboxType,"},
        {"vHeader", ",text,", ",listboxType,"},
        {"vFooter", ",variableCalculation,", ",text,"},
    };
    for (const Part& part : parts) {
        const std::string keys = "," + fHarness->Text(part.variable) + ",";
        EXPECT_NE(keys.find(part.has), std::string::npos) << part.variable << ": " << keys;
        EXPECT_EQ(keys.find(part.lacks), std::string::npos) << part.variable << ": " << keys;
    }
    // Reading changed nothing: closing with a save writes the same form.
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef;True)\n"), 0);
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);
}

TEST_F(FormDocumentCommands, ValuesFollowTheirKindAndFormNumbersGoToTheForm)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vReal:=2.9\n"
                            "vOK1:=_8Z Form Set Object Property(vRef;\"B2\";210;vReal)\n"
                            "vLeft:=_8Z Form Get Object(vRef;\"B2\").left\n"
                            "vName:=\"Orders2\"\n"
                            "vOK2:=_8Z Form Set Object Property(vRef;\"B2\";100;vName)\n"
                            "vObjectName:=_8Z Form Get Objects List(vRef).join(\",\")\n"
                            "vNone:=New collection\n"
                            "_8Z FORM CREATE OBJECT METHOD(vRef;vNone)\n"),
              0);
    // A real is cut to its integer.
    EXPECT_TRUE(fHarness->Bool("vOK1"));
    EXPECT_EQ(fHarness->Real("vLeft"), 2);
    // A form number with an object's name renames the form; its folder
    // keeps the old name until the form is saved.
    EXPECT_TRUE(fHarness->Bool("vOK2"));
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->GetName().ToStdString(), "Orders2");
    EXPECT_EQ(fHarness->Text("vObjectName"), "H0,B1,B2,T1");
    // The form has its method now: asking again makes no file and no step.
    EXPECT_TRUE(fs::exists(FormFolder("F") / "method.8zm"));
    EXPECT_FALSE(fs::exists(FormFolder("Orders2")));
    const size_t steps = Document()->CountUndoSteps();
    ASSERT_EQ(fHarness->Run("_8Z FORM CREATE OBJECT METHOD(vRef;vNone)\n"), 0);
    EXPECT_EQ(Document()->CountUndoSteps(), steps);
    // Saved, the folder moves with the method in it.
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef;True)\n"), 0);
    EXPECT_TRUE(fs::exists(FormFolder("Orders2") / "method.8zm"));
    EXPECT_FALSE(fs::exists(FormFolder("F")));
}

TEST_F(FormDocumentCommands, ARenameIsOneUndoStepAndATakenNameIsRefused)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vNew:=\"Renamed\"\n"
                            "vOK:=_8Z Form Set Object Property(vRef;\"B2\";201;vNew)\n"
                            "vAfter:=_8Z Form Get Objects List(vRef).join(\",\")\n"
                            "vTaken:=\"B1\"\n"
                            "vRefused:=_8Z Form Set Object Property(vRef;\"Renamed\";201;vTaken)\n"
                            "vStill:=_8Z Form Get Objects List(vRef).join(\",\")\n"
                            "vUndone:=_8Z FORM UNDO(vRef)\n"
                            "vBack:=_8Z Form Get Objects List(vRef).join(\",\")\n"
                            "vRedone:=_8Z FORM REDO(vRef)\n"
                            "vAgain:=_8Z Form Get Objects List(vRef).join(\",\")\n"
                            "vUndone2:=_8Z FORM UNDO(vRef)\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vOK"));
    EXPECT_EQ(fHarness->Text("vAfter"), "H0,B1,Renamed,T1");
    // Another object's name: refused, nothing renamed and no step.
    EXPECT_FALSE(fHarness->Bool("vRefused"));
    EXPECT_EQ(fHarness->Text("vStill"), "H0,B1,Renamed,T1");
    EXPECT_TRUE(fHarness->Bool("vUndone"));
    EXPECT_EQ(fHarness->Text("vBack"), "H0,B1,B2,T1");
    EXPECT_TRUE(fHarness->Bool("vRedone"));
    EXPECT_EQ(fHarness->Text("vAgain"), "H0,B1,Renamed,T1");
    EXPECT_TRUE(fHarness->Bool("vUndone2"));
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef;True)\n"), 0);
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);
}

TEST_F(FormDocumentCommands, BadReferencesNamesAndValuesAreRefused)
{
    // Each line sets vR; the answer is read back as a number, a text or a
    // boolean.
    enum Read { kNumber, kText, kBool };
    struct Case {
        const char* what;
        const char* line;
        Read read;
        const char* expected;
    };
    const Case cases[] = {
        {"page count of no document", "vR:=_8Z Form Get Page Count(vBad)", kNumber, "-1"},
        {"current page of no document", "vR:=_8Z Form Get Current Page(vBad)", kNumber, "-1"},
        {"page set on no document", "vR:=_8Z Form Set Current Page(vBad;1)", kNumber, "-1"},
        {"objects of no document", "vL:=_8Z Form Get Objects List(vBad)\nvR:=vL.length", kNumber, "0"},
        {"object of no document", "vO:=_8Z Form Get Object(vBad;\"B1\")\nvR:=JSON Stringify(vO)", kText, "{}"},
        {"unknown object", "vO:=_8Z Form Get Object(vRef;\"Nobody\")\nvR:=JSON Stringify(vO)", kText, "{}"},
        {"property of no document", "vR:=_8Z Form Set Object Property(vBad;\"B1\";210;vOne)", kBool, "false"},
        {"property of an unknown object", "vR:=_8Z Form Set Object Property(vRef;\"Nobody\";210;vOne)", kBool, "false"},
        {"property number beyond the list", "vR:=_8Z Form Set Object Property(vRef;\"B1\";634;vOne)", kBool, "false"},
        {"negative property number", "vR:=_8Z Form Set Object Property(vRef;\"B1\";-1;vOne)", kBool, "false"},
        {"text matching no choice of the list", "vR:=_8Z Form Set Object Property(vRef;\"\";106;vNoChoice)", kBool,
         "false"},
        {"value of an unsupported kind", "vR:=_8Z Form Set Object Property(vRef;\"B1\";210;vDate)", kBool, "false"},
        {"can handle on no document", "vR:=_8Z Form Object Can Handle Prop(vBad;\"B1\";210)", kNumber, "-1"},
        {"can handle of an unknown object", "vR:=_8Z Form Object Can Handle Prop(vRef;\"Nobody\";210)", kNumber, "-1"},
        // A null object, which the language writes as "undefined".
        {"JSON property of an unknown object",
         "vO:=_8Z Form Get Object JSON Prop(vRef;\"Nobody\";\"left\")\nvR:=JSON Stringify(vO)", kText, "undefined"},
        {"JSON property of no document",
         "vO:=_8Z Form Get Object JSON Prop(vBad;\"B1\";\"left\")\nvR:=JSON Stringify(vO)", kText, "undefined"},
        {"undo of no document", "vR:=_8Z FORM UNDO(vBad)", kBool, "false"},
        {"redo with nothing to redo", "vR:=_8Z FORM REDO(vRef)", kBool, "false"},
        {"new object of an unknown kind", "vR:=_8Z Form New Object(vRef;\"spaceship\";\"S1\";0;0;10;10)", kText, ""},
        {"new object without a name", "vR:=_8Z Form New Object(vRef;\"button\";\"\";0;0;10;10)", kText, ""},
        {"an unknown form", "vR:=_8Z Form Open(\"Nowhere\")", kNumber, "0"},
        {"a form that is not JSON", "vR:=_8Z Form Open(\"Broken\")", kNumber, "0"},
    };
    ASSERT_EQ(fHarness->Run("_8Z Form Init\nvRef:=_8Z Form Open(\"F\")\nvOne:=1\nvDate:=!2020-01-01!\n"
                            "vNoChoice:=\"nowhere\"\n"),
              0);
    // The destinations a project form offers, as the editor's lists give
    // them: a text that is none of them is refused.
    ASSERT_NE(VFormEditorMgr_JSON::Get(), nullptr);
    VFormEditorMgr_JSON::Get()->GetGlobals().SetChoiceListEx(VString("projectform::destination"),
                                                             {{VJSONValue(VString("detailScreen")), VString("Detail")},
                                                              {VJSONValue(VString("listScreen")), VString("List")}});
    for (const char* bad : {"0", "-5", "99999"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " with reference " + bad);
            ASSERT_EQ(fHarness->Run(std::string("vBad:=") + bad + "\n" + c.line + "\n"), 0);
            switch (c.read) {
                case kNumber:
                    EXPECT_EQ(std::to_string(int(fHarness->Real("vR"))), c.expected);
                    break;
                case kText:
                    EXPECT_EQ(fHarness->Text("vR"), c.expected);
                    break;
                case kBool:
                    EXPECT_EQ(fHarness->Bool("vR") ? "true" : "false", std::string(c.expected));
                    break;
            }
        }
    }
    // A size below zero gives an empty object, never one inside out.
    ASSERT_EQ(fHarness->Run("vName:=_8Z Form New Object(vRef;\"button\";\"Flat\";10;10;-30;-5)\n"
                            "vFlat:=_8Z Form Get Object(vRef;vName)\nvW:=vFlat.width\nvH:=vFlat.height\n"
                            "vL:=vFlat.left\nvUndone:=_8Z FORM UNDO(vRef)\n"),
              0);
    EXPECT_EQ(fHarness->Text("vName"), "Flat");
    EXPECT_EQ(fHarness->Real("vW"), 0);
    EXPECT_EQ(fHarness->Real("vH"), 0);
    EXPECT_EQ(fHarness->Real("vL"), 10);
    EXPECT_TRUE(fHarness->Bool("vUndone"));
    // A text of the list is taken.
    ASSERT_EQ(fHarness->Run("vChoice:=\"listScreen\"\nvR:=_8Z Form Set Object Property(vRef;\"\";106;vChoice)\n"
                            "vUndone:=_8Z FORM UNDO(vRef)\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vR"));
    EXPECT_TRUE(fHarness->Bool("vUndone"));
    // Nothing of that changed the form.
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef;True)\n"), 0);
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);
}

TEST_F(FormDocumentCommands, FileRecordsStayInsideTheFormFolder)
{
    VJSONLayoutDocument document(fDatabase.Get(), VFilePath(VString(FormFile().string().c_str())));
    ASSERT_TRUE(document.ReadLayout());
    WriteBytes(fRoot / "Project" / "Sources" / "Methods" / "Outside.8zm", "kept\n");
    for (const char* path :
         {"../../Methods/Outside.8zm", "/etc/passwd", "ObjectMethods/../../../Methods/Outside.8zm"}) {
        SCOPED_TRACE(path);
        VErrorContext::Current().Clear();
        VJSONUndo_File record(&document, VString(path));
        EXPECT_TRUE(record.IsRefused());
        EXPECT_NE(vGetLastError(), VE_OK);
        std::unique_ptr<VUndoCmd> reverse(record.Run());
        EXPECT_EQ(reverse, nullptr);
    }
    EXPECT_EQ(ReadBytes(fRoot / "Project" / "Sources" / "Methods" / "Outside.8zm"), "kept\n");

    // A record of a file that existed writes its bytes back and gives the
    // record that takes the change back again.
    VJSONUndo_File record(&document, VString("ObjectMethods/B1.8zm"));
    ASSERT_FALSE(record.IsRefused());
    EXPECT_TRUE(record.Existed());
    WriteBytes(Method("B1.8zm"), "changed\n");
    std::unique_ptr<VUndoCmd> reverse(record.Run());
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
    std::unique_ptr<VUndoCmd> again(reverse->Run());
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), "changed\n");

    // A file a paste brought: undone, the copy the paste made is deleted,
    // as a plain file even with a method's extension, and redone it comes
    // back; a file that was there gets its bytes back. Paths leaving the
    // folder are refused as for any file record.
    VJSONUndo_ExternalDependency refused(&document, VString("../../Methods/Outside.8zm"));
    EXPECT_TRUE(refused.IsRefused());
    VJSONUndo_ExternalDependency made(&document, VString("Images/logo.png"));
    ASSERT_FALSE(made.IsRefused());
    EXPECT_FALSE(made.Existed());
    WriteBytes(FormFolder() / "Images" / "logo.png", "png bytes");
    std::unique_ptr<VUndoCmd> redo(made.Run());
    EXPECT_FALSE(fs::exists(FormFolder() / "Images" / "logo.png"));
    ASSERT_NE(dynamic_cast<VJSONUndo_ExternalDependency*>(redo.get()), nullptr);
    std::unique_ptr<VUndoCmd> undo(redo->Run());
    EXPECT_EQ(ReadBytes(FormFolder() / "Images" / "logo.png"), "png bytes");
    VJSONUndo_ExternalDependency script(&document, VString("Shared.8zm"));
    WriteBytes(FormFolder() / "Shared.8zm", "pasted\n");
    std::unique_ptr<VUndoCmd> scriptRedo(script.Run());
    EXPECT_FALSE(fs::exists(FormFolder() / "Shared.8zm"));
    WriteBytes(FormFolder() / "Images" / "logo.png", "overwritten");
    std::unique_ptr<VUndoCmd> back(undo->Run());
    EXPECT_FALSE(fs::exists(FormFolder() / "Images" / "logo.png")) << "undone again, whatever it holds now";
}

TEST_F(FormDocumentCommands, APreemptiveProcessIsRefused)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    ASSERT_GT(fHarness->Real("vRef"), 0);
    // The documents are shared without locks: only cooperative processes,
    // which run one at a time, may reach them.
    fHarness->Context().SetPreemptive(true);
    VErrorContext::Current().Clear();
    const int err = fHarness->Run("vPages:=_8Z Form Get Page Count(vRef)\n");
    fHarness->Context().SetPreemptive(false);
    // The method stops on the error: nothing was read from the document.
    EXPECT_NE(err, 0);
    EXPECT_EQ(fHarness->Real("vPages"), 0);
    EXPECT_EQ(fHarness->Run("vPages:=_8Z Form Get Page Count(vRef)\n"), 0);
    EXPECT_EQ(fHarness->Real("vPages"), 1);
}

TEST_F(FormDocumentCommands, AnotherCooperativeProcessSharesTheOpenForms)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\nvTitle:=\"Shared\"\n"
                            "vOK:=_8Z Form Set Object Property(vRef;\"\";101;vTitle)\n"),
              0);
    ASSERT_TRUE(fHarness->Bool("vOK"));
    // A second process opens the same form: the same document, with the
    // first one's unsaved change; what it undoes the first sees undone.
    interp_test::Harness second;
    ASSERT_FALSE(second.Context().IsPreemptive());
    ASSERT_EQ(second.Run("vRef:=_8Z Form Open(\"F\")\nvTitle:=_8Z Form Get Object(vRef;\"\").windowTitle\n"
                         "vUndone:=_8Z FORM UNDO(vRef)\n"),
              0);
    EXPECT_EQ(second.Real("vRef"), fHarness->Real("vRef"));
    EXPECT_EQ(second.Text("vTitle"), "Shared");
    EXPECT_TRUE(second.Bool("vUndone"));
    ASSERT_EQ(fHarness->Run("vTitle:=_8Z Form Get Object(vRef;\"\").windowTitle\n"), 0);
    EXPECT_EQ(fHarness->Text("vTitle"), "Orders");
    // Closed by one, gone for both.
    ASSERT_EQ(second.Run("_8Z FORM CLOSE(vRef)\n"), 0);
    ASSERT_EQ(fHarness->Run("vPages:=_8Z Form Get Page Count(vRef)\n"), 0);
    EXPECT_EQ(fHarness->Real("vPages"), -1);
}

TEST_F(FormDocumentCommands, ClosingEveryFormLogsTheChangesThrownAway)
{
    VRefPtr<CommandsTestLogger> logger = AdoptRef(new CommandsTestLogger());
    sCommandsLogger = logger.Get();
    SetApplicationLoggerGetter([]() -> ILogger* { return sCommandsLogger; });
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\nvLeft:=99\n"
                            "vOK:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n_8Z FORM CLOSE(-1)\n"
                            "vPages:=_8Z Form Get Page Count(vRef)\n"),
              0);
    SetApplicationLoggerGetter(nullptr);
    sCommandsLogger = nullptr;
    EXPECT_TRUE(fHarness->Bool("vOK"));
    EXPECT_EQ(fHarness->Real("vPages"), -1);
    EXPECT_TRUE(layouteditor_GetOpenReferences().empty());
    ASSERT_EQ(logger->fEntries.size(), 1u);
    ASSERT_EQ(logger->fEntries[0].fFields.size(), 1u);
    EXPECT_EQ(logger->fEntries[0].fFields[0].fValue.ToStdString(), "F");
    // Nothing was saved.
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);
}

TEST_F(FormDocumentCommands, ObjectMethodsAreRemovedWithUndoAndTheStoredAnswerDecidesSharedFiles)
{
    WriteBytes(Method("Shared.8zm"), "// shared\n");
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vB1:=JSON Parse(\"[\\\"B1\\\"]\")\n"
                            "_8Z FORM DELETE OBJECTS METHOD(vRef;vB1)\n"
                            "vProp:=_8Z Form Get Object JSON Prop(vRef;\"B1\";\"method\")\n"
                            "vGone:=JSON Stringify(vProp)\n"),
              0);
    // The standard method file goes with the reference.
    EXPECT_FALSE(fs::exists(Method("B1.8zm")));
    EXPECT_EQ(fHarness->Text("vGone"), "undefined");
    ASSERT_EQ(fHarness->Run("vBack:=_8Z FORM UNDO(vRef)\n"
                            "vProp:=_8Z Form Get Object JSON Prop(vRef;\"B1\";\"method\")\n"
                            "vMethod:=vProp.method\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vBack"));
    EXPECT_EQ(fHarness->Text("vMethod"), "ObjectMethods/B1.8zm");
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);

    // Another file of the object methods' folder: kept unless the stored
    // answer says to delete it with its object.
    struct Case {
        const char* answer;
        bool kept;
    };
    for (const Case& c : {Case{"0", true}, Case{"1", false}}) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(fHarness->Run(std::string("vShared:=\"ObjectMethods/Shared.8zm\"\n"
                                            "vOK:=_8Z Form Set Object Property(vRef;\"B2\";245;vShared)\n"
                                            "_8Z FORM SET DIALOG ANSWER(vRef;2;") +
                                c.answer +
                                ")\n"
                                "vB2:=JSON Parse(\"[\\\"B2\\\"]\")\n"
                                "_8Z FORM DELETE OBJECTS(vRef;vB2)\n"),
                  0);
        EXPECT_TRUE(fHarness->Bool("vOK"));
        EXPECT_EQ(fs::exists(Method("Shared.8zm")), c.kept);
        // Undone, the object and the file are back.
        ASSERT_EQ(fHarness->Run("vBack:=_8Z FORM UNDO(vRef)\nvBack2:=_8Z FORM UNDO(vRef)\n"), 0);
        EXPECT_TRUE(fHarness->Bool("vBack"));
        EXPECT_EQ(ReadBytes(Method("Shared.8zm")), "// shared\n");
    }
}

TEST_F(FormDocumentCommands, PagesResetsAndTheUndoHistoryAreDrivenByMethods)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vMaster:=_8Z Form Set Current Page(vRef;0)\n"
                            "vBeyond:=_8Z Form Set Current Page(vRef;7)\n"
                            "vNow:=_8Z Form Get Current Page(vRef)\n"
                            "vReset:=_8Z Form Reset Object Prop(vRef;\"B1\";\"method\")\n"
                            "vB1:=_8Z Form Get Object(vRef;\"B1\")\n"
                            "vText:=JSON Stringify(vB1)\n"
                            "vNoSlot:=_8Z Form Reset Object Prop(vRef;\"T1\";\"text\")\n"
                            "vNoObject:=_8Z Form Reset Object Prop(vRef;\"Nobody\";\"text\")\n"
                            "vLeft:=44\n"
                            "vOK:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n"
                            "_8Z FORM Clear UndoRedo(vRef)\n"
                            "vUndo:=_8Z FORM UNDO(vRef)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vMaster"), 0);
    // A page beyond the last is not taken: the current page stays.
    EXPECT_EQ(fHarness->Real("vBeyond"), 0);
    EXPECT_EQ(fHarness->Real("vNow"), 0);
    EXPECT_TRUE(fHarness->Bool("vReset"));
    EXPECT_EQ(fHarness->Text("vText").find("method"), std::string::npos) << fHarness->Text("vText");
    EXPECT_FALSE(fHarness->Bool("vNoObject"));
    // A key no slot of the object reads (kept as read) is not reset.
    EXPECT_FALSE(fHarness->Bool("vNoSlot"));
    EXPECT_TRUE(fHarness->Bool("vOK"));
    // The history is gone: the change stays.
    EXPECT_FALSE(fHarness->Bool("vUndo"));
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef;True)\n"), 0);
    const std::string saved = ReadBytes(FormFile());
    EXPECT_NE(saved.find("\"left\": 44"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("ObjectMethods/B1.8zm"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Hello\""), std::string::npos) << saved;
}

// ---- Copy and paste

namespace {

// A pasteboard as another copy left it: the clipboard document (UTF-16,
// ended by a zero unit), the resources blob and the source's identity.
void PutClipboard(VScrap& ioScrap, const std::string& inJSON, const std::string& inBlob, const VString& inSource)
{
    ioScrap.ClearAllData();
    VRefPtr<VValueBag> bag(new VValueBag(), false);
    (void)bag->SetString(VValueBag::StKey("source_database_uuid"), inSource);
    ASSERT_TRUE(ioScrap.PutBag(VString(kLayoutScrapKindEditor), *bag));
    VString text;
    text.FromStdString(inJSON);
    std::vector<uint8_t> units(size_t(text.GetLength() + 1) * 2, 0);
    std::memcpy(units.data(), text.GetCPointer(), size_t(text.GetLength()) * 2);
    ASSERT_TRUE(ioScrap.PutData(VString(kLayoutScrapKindObjectJSON), units));
    if (!inBlob.empty())
        ASSERT_TRUE(ioScrap.PutData(VString(kLayoutScrapKindResources), inBlob.data(), inBlob.size()));
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> FileTree(const fs::path& inRoot)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(inRoot))
        if (entry.is_regular_file() || entry.is_symlink())
            tree[fs::relative(entry.path(), inRoot).string()] = ReadBytes(entry.path());
    return tree;
}

std::string MethodOf(VJsonLayoutObject* inObject)
{
    VString path;
    return inObject != nullptr && inObject->GetObjectMethod(path) ? path.ToStdString() : std::string("-");
}

std::string IconOf(VJsonLayoutObject* inObject)
{
    std::vector<VString> files;
    inObject->GetListExternalDependencies(files);
    return files.empty() ? std::string() : files.front().ToStdString();
}

std::string PageNames(VJSONLayoutDocument& inDocument)
{
    std::string names;
    for (::LayoutObject* object = inDocument.GetFirstObject(); object != nullptr; object = object->GetNextObject())
        names += (names.empty() ? "" : ",") + object->GetName().ToStdString();
    return names;
}

}   // namespace

TEST_F(FormDocumentCommands, ACopiedButtonPastedIntoItsFormGetsANewNameAndItsOwnMethodFile)
{
    VScrap::GetPublicScrap().ClearAllData();
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vNames:=JSON Parse(\"[\\\"B1\\\"]\")\n"
                            "_8Z FORM COPY OBJECTS(vRef;vNames)\n"
                            "vOK:=_8Z Form Paste(vRef)\n"
                            "vList:=_8Z Form Get Objects List(vRef)\n"
                            "vText:=vList.join(\",\")\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vOK"));
    // The copy is in front of every other object, under a free name.
    EXPECT_EQ(fHarness->Text("vText"), "H0,B1,B2,T1,B3");
    VJSONLayoutDocument* document = Document();
    ASSERT_NE(document, nullptr);
    auto* copy = static_cast<VJsonLayoutObject*>(document->GetLastOfPage(1));
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_FALSE(document->FindObject(VString("B1"))->IsSelected());
    EXPECT_EQ(MethodOf(copy), "ObjectMethods/B3.8zm");
    EXPECT_EQ(ReadBytes(Method("B3.8zm")), kB1Method);
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
    // The page's entry order is implicit: it stays so.
    EXPECT_FALSE(document->GetEntryOrder(-1)->IsExplicit());

    // One undo: the copy and its file are gone, the form as it was.
    ASSERT_EQ(fHarness->Run("vUndone:=_8Z FORM UNDO(vRef)\n"), 0);
    EXPECT_TRUE(fHarness->Bool("vUndone"));
    EXPECT_EQ(PageNames(*document), "B1,B2,T1");
    EXPECT_FALSE(fs::exists(Method("B3.8zm")));
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);

    // Redone: the copy and its file are back.
    ASSERT_EQ(fHarness->Run("vRedone:=_8Z FORM REDO(vRef)\n"), 0);
    EXPECT_TRUE(fHarness->Bool("vRedone"));
    EXPECT_EQ(PageNames(*document), "B1,B2,T1,B3");
    EXPECT_EQ(ReadBytes(Method("B3.8zm")), kB1Method);

    // The source: this application and database, and the form's file.
    VValueBag source;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetBag(VString(kLayoutScrapKindEditor), source));
    int32_t version = 0, system = 0;
    EXPECT_TRUE(source.GetLong(VValueBag::StKey("application_version"), version));
    EXPECT_EQ(version, 0x1900);
    EXPECT_TRUE(source.GetLong(VValueBag::StKey("application_system_id"), system));
    EXPECT_EQ(system, int32_t(::getpid()));
    VString formFile;
    EXPECT_TRUE(source.GetString(VValueBag::StKey("form_json_filepath"), formFile));
    EXPECT_EQ(formFile.ToStdString(), FormFile().string());
    // A picture of the button for other applications.
    VString pictureKind;
    std::vector<uint8_t> picture;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetPictureData(pictureKind, picture));
    EXPECT_EQ(pictureKind.ToStdString(), SCRAP_KIND_PNG);
    ASSERT_GT(picture.size(), 24u);
    EXPECT_EQ(picture[19], 80);   // the PNG's width: 80 points
    // The clipboard document: the object, its method text, the source form.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetData(VString(SCRAP_KIND_UTF16_TEXT), bytes));
    VString text(reinterpret_cast<const UniChar*>(bytes.data()), VIndex(bytes.size() / 2 - 1));
    EXPECT_EQ(SortedJSONText(fRoot / "clip.json", text.ToStdString()),
              SortedJSONText(fRoot / "want.json", R"({"objects": {"B1": {"type": "button", "left": 10, "top": 10,
                  "width": 80, "height": 22, "method": "ObjectMethods/B1.8zm"}},
                  "methods": {"ObjectMethods/B1.8zm": "ALERT(\"one\")\n"},
                  "externalData": {"info": {"formName": "F"}, "data": []}})"));
}

TEST_F(FormDocumentCommands, CopyingAnEmptySelectionLeavesThePasteboardAlone)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VScrap scrap;
    ASSERT_TRUE(scrap.PutText(VString("kept")));
    Document()->DeselectAll();
    EXPECT_FALSE(Document()->CopyLayoutObjectToScrap(&scrap, true));
    VString text;
    EXPECT_TRUE(scrap.GetText(text));
    EXPECT_EQ(text.ToStdString(), "kept");
    EXPECT_FALSE(scrap.IsDataAvailable(VString(kLayoutScrapKindObjectJSON)));
}

TEST_F(FormDocumentCommands, ACustomMethodFileThereAlreadyIsSharedOrDuplicatedAsAnswered)
{
    WriteBytes(Method("Shared.8zm"), "// there\n");
    const std::string clip = R"({"objects": {
        "P1": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "method": "ObjectMethods/Shared.8zm"},
        "P2": {"type": "button", "left": 0, "top": 20, "width": 10, "height": 10, "method": "ObjectMethods/Shared.8zm"}},
        "methods": {"ObjectMethods/Shared.8zm": "// copied\n"}})";
    struct Case {
        const char* fName;
        int fDialog;        // -1 no dialog (the silent answer), else its answer
        bool fApplyToAll;   // what the dialog chooses
        int fSilent;
        int fQuestions;         // how often the dialog is asked
        const char* fMethods;   // of P1 and P2
    };
    const Case kCases[] = {
        {"silent use", -1, false, 0, 0, "ObjectMethods/Shared.8zm,ObjectMethods/Shared.8zm"},
        {"silent duplicate", -1, false, 1, 0, "ObjectMethods/P1.8zm,ObjectMethods/P2.8zm"},
        {"asked per object", 1, false, 0, 2, "ObjectMethods/P1.8zm,ObjectMethods/P2.8zm"},
        {"asked once for all", 0, true, 1, 1, "ObjectMethods/Shared.8zm,ObjectMethods/Shared.8zm"},
    };
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.fName);
        int questions = 0;
        if (test.fDialog < 0)
            document.SetUseOrDuplicateDialog(nullptr);
        else
            document.SetUseOrDuplicateDialog([&](const VString&, const VString&, bool inOffer, bool& outAll) {
                ++questions;
                EXPECT_TRUE(inOffer);
                outAll = test.fApplyToAll;
                return test.fDialog;
            });
        document.RequestUserActionDialog_SetSilentAnswer(VJSONLayoutDocument::kQuestionUseOrDuplicate, test.fSilent);
        VScrap scrap;
        PutClipboard(scrap, clip, "", VString("elsewhere"));
        std::vector<VJsonLayoutObject*> pasted;
        ASSERT_TRUE(document.DoPaste(&scrap, &pasted));
        ASSERT_EQ(pasted.size(), 2u);
        EXPECT_EQ(questions, test.fQuestions);
        EXPECT_EQ(MethodOf(pasted[0]) + "," + MethodOf(pasted[1]), test.fMethods);
        EXPECT_EQ(ReadBytes(Method("Shared.8zm")), "// there\n");
        const bool duplicated = MethodOf(pasted[0]) != "ObjectMethods/Shared.8zm";
        EXPECT_EQ(fs::exists(Method("P1.8zm")), duplicated);
        if (duplicated)
            EXPECT_EQ(ReadBytes(Method("P2.8zm")), "// copied\n");
        ASSERT_TRUE(document.Undo());
        EXPECT_FALSE(fs::exists(Method("P1.8zm")));
        EXPECT_FALSE(fs::exists(Method("P2.8zm")));
        EXPECT_EQ(PageNames(document), "B1,B2,T1");
    }
}

TEST_F(FormDocumentCommands, PastedMethodsFilesAndGroupsFollowTheirRules)
{
    WriteBytes(FormFolder() / "Images" / "pic.png", "old picture");
    WriteBytes(FormFolder() / "Images" / "pic_1.png", "older picture");
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    const auto before = FileTree(fRoot);
    // From another database: the picture there already is written beside it
    // under the next free name; "methods": null names the file without
    // making it; a new custom file is made at its reference; the group goes
    // with its members, a group naming nothing pasted is not made.
    const std::string clip = R"({"objects": {
        "X1": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "method": "ObjectMethods/X1.8zm",
               "icon": "Images/pic.png"},
        "X2": {"type": "button", "left": 0, "top": 20, "width": 10, "height": 10, "method": "Own/x2.8zm"},
        "B1": {"type": "text", "left": 0, "top": 40, "width": 10, "height": 10, "text": "T"}},
        "methods": {"ObjectMethods/X1.8zm": null, "Own/x2.8zm": "// two\n"},
        "externalData": {"info": {"formName": "F"},
                         "data": [{"path": "Images/pic.png", "size": 4, "targets": ["X1"]}]},
        "editor": {"groups": {"B2": ["X1", "X2"], "Lonely": ["Nobody"], "Odd": 3}}})";
    VScrap scrap;
    PutClipboard(scrap, clip, "PNG!", VString("another database"));
    std::vector<VJsonLayoutObject*> pasted;
    (void)document.NeedsRedraw(true);
    ASSERT_TRUE(document.DoPaste(&scrap, &pasted));
    EXPECT_TRUE(document.NeedsRedraw(true)) << "the whole form is drawn again";
    EXPECT_FALSE(document.NeedsRedraw(true)) << "once";
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(PageNames(document), "B1,B2,T1,X1,X2,B3");
    EXPECT_EQ(MethodOf(pasted[0]), "ObjectMethods/X1.8zm");
    EXPECT_FALSE(fs::exists(Method("X1.8zm")));
    EXPECT_EQ(MethodOf(pasted[1]), "Own/x2.8zm");
    EXPECT_EQ(ReadBytes(FormFolder() / "Own" / "x2.8zm"), "// two\n");
    EXPECT_EQ(IconOf(pasted[0]), "Images/pic_2.png");
    EXPECT_EQ(ReadBytes(FormFolder() / "Images" / "pic_2.png"), "PNG!");
    EXPECT_EQ(ReadBytes(FormFolder() / "Images" / "pic.png"), "old picture");
    for (VJsonLayoutObject* object : pasted)
        EXPECT_TRUE(object->IsSelected());
    // The group's name was an object's: it took the next free one.
    VLayoutNamedSelectionMgr* groups = document.GetNamedSelections(-1);
    ASSERT_EQ(groups->GetCount(), 1u);
    EXPECT_EQ(groups->GetGroups()[0]->GetName().ToStdString(), "B4");
    EXPECT_EQ(groups->GetGroups()[0]->GetMembers().size(), 2u);
    EXPECT_EQ(pasted[0]->GetNamedSelection(), groups->GetGroups()[0].get());

    // One undo: objects, group and every file written are gone.
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(PageNames(document), "B1,B2,T1");
    EXPECT_EQ(groups->GetCount(), 0u);
    EXPECT_EQ(FileTree(fRoot), before);

    // From the same form of the same database the picture file is used as
    // it is.
    PutClipboard(scrap, clip, "PNG!", document.GetDatabaseIdentity());
    ASSERT_TRUE(document.DoPaste(&scrap, &pasted));
    EXPECT_EQ(IconOf(pasted[0]), "Images/pic.png");
    EXPECT_FALSE(fs::exists(FormFolder() / "Images" / "pic_2.png"));
}

TEST_F(FormDocumentCommands, APasteboardWithoutAClipboardObjectChangesNothing)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;   // of the JSON kind; none: the kind is absent
        bool fPut;
    };
    auto units = [](const char* inText) {
        VString text(inText);
        std::vector<uint8_t> bytes(size_t(text.GetLength()) * 2);
        std::memcpy(bytes.data(), text.GetCPointer(), bytes.size());
        return bytes;
    };
    const Case kCases[] = {
        {"no JSON kind", {}, false},
        {"empty data", {}, true},
        {"only a zero unit", {0, 0}, true},
        {"not JSON", units("{\"objects\": "), true},
        {"an array", units("[{\"objects\": {}}]"), true},
        {"a text", units("\"objects\""), true},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.fName);
        VScrap scrap;
        ASSERT_TRUE(scrap.PutText(VString("{\"objects\": {\"Z\": {\"type\": \"button\"}}}")));
        if (test.fPut)
            (void)scrap.PutData(VString(kLayoutScrapKindObjectJSON), test.fBytes);
        std::vector<VJsonLayoutObject*> pasted{nullptr};
        EXPECT_FALSE(document.DoPaste(&scrap, &pasted));
        EXPECT_TRUE(pasted.empty());
        EXPECT_EQ(document.GetLayoutObjectsFromScrap(scrap), nullptr);
        EXPECT_EQ(document.CountUndoSteps(), 0u);
        EXPECT_EQ(PageNames(document), "B1,B2,T1");
    }
    // A clipboard object whose "objects" is no object pastes nothing.
    VScrap scrap;
    PutClipboard(scrap, R"({"objects": ["B1"]})", "", VString());
    EXPECT_TRUE(document.DoPaste(&scrap, nullptr));
    EXPECT_EQ(document.CountUndoSteps(), 0u);
}

TEST_F(FormDocumentCommands, AHostileClipboardWritesNothingOutsideTheFormFolder)
{
    WriteBytes(fRoot / "Project" / "Resources" / "logo.png", "resource");
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    const auto before = FileTree(fRoot);
    // References leaving the form's folder every way there is, methods
    // among them, then an entry past the blob's end and one after it.
    const std::string clip = R"({"objects": {
        "H1": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "../../../../escape.txt",
               "method": "../../../../evil.8zm"},
        "H2": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "/tmp/absolute.txt",
               "method": "/SOURCES/evil.8zm"},
        "H3": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "Images/../../G/x.png"},
        "H4": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "/RESOURCES/logo.png"},
        "H5": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "/RESOURCES/../../up.txt"},
        "H6": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "Images/ok.png"},
        "H7": {"type": "button", "left": 0, "top": 0, "width": 10, "height": 10, "icon": "Images/late.png"},
        "Bad": 12},
        "methods": {"../../../../evil.8zm": "bad", "/SOURCES/evil.8zm": "bad"},
        "externalData": {"info": {"formName": "G"}, "data": [
            {"path": "../../../../escape.txt", "size": 2, "targets": ["H1"]},
            {"path": "/tmp/absolute.txt", "size": 2, "targets": ["H2"]},
            {"path": "Images/../../G/x.png", "size": 2, "targets": ["H3"]},
            {"path": "/RESOURCES/logo.png", "size": 2, "targets": ["H4"]},
            {"path": "/RESOURCES/../../up.txt", "size": 2, "targets": ["H5"]},
            {"path": "Images/ok.png", "size": 2, "targets": ["H6"]},
            {"path": "Images/late.png", "size": 1e12, "targets": ["H7"]},
            {"path": "Images/after.png", "size": 1, "targets": ["H7"]}]},
        "editor": {"groups": {"G1": ["Bad", 7, null]}}})";
    VScrap scrap;
    PutClipboard(scrap, clip, "aabbccddeeffgg", VString("elsewhere"));
    std::vector<VJsonLayoutObject*> pasted;
    ASSERT_TRUE(document.DoPaste(&scrap, &pasted));
    EXPECT_EQ(pasted.size(), 7u);
    EXPECT_EQ(document.GetNamedSelections(-1)->GetCount(), 0u);
    auto after = FileTree(fRoot);
    // The one file written is the valid one, inside the form's folder, with
    // its own bytes; nothing else changed or appeared.
    const std::string written = fs::path("Project/Sources/Forms/F/Images/ok.png").string();
    ASSERT_EQ(after.count(written), 1u);
    EXPECT_EQ(after[written], "ff");
    after.erase(written);
    EXPECT_EQ(after, before);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(FileTree(fRoot), before);

    // Sizes that are no whole number stop the files there.
    for (const char* size : {"-2", "1.5", "\"2\""}) {
        SCOPED_TRACE(size);
        PutClipboard(scrap,
                     std::string(R"({"objects": {"S": {"type": "button", "icon": "Images/s.png"}},
                     "externalData": {"data": [{"path": "Images/s.png", "size": )") +
                         size + R"(, "targets": ["S"]}]}})",
                     "abc", VString("elsewhere"));
        ASSERT_TRUE(document.DoPaste(&scrap, nullptr));
        EXPECT_EQ(FileTree(fRoot), before);
        ASSERT_TRUE(document.Undo());
    }
}

TEST_F(FormDocumentCommands, DroppedObjectsArePastedWithoutTheirFiles)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    VScrap scrap;
    PutClipboard(scrap, R"({"objects": {"B1": {"type": "button", "left": 5, "top": 5, "width": 10, "height": 10,
        "method": "ObjectMethods/B1.8zm"}, "B9": {"type": "button"}, "X": "no object"},
        "methods": {"ObjectMethods/B1.8zm": "// dropped\n"}})",
                 "", VString());
    ::LayoutObject* chain = document.GetLayoutObjectsFromScrap(scrap);
    ASSERT_NE(chain, nullptr);
    document.PasteLayoutObjects(chain, false);
    EXPECT_EQ(PageNames(document), "B1,B2,T1,B3,B9");
    EXPECT_TRUE(document.GetLastOfPage(1)->IsSelected());
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
    EXPECT_FALSE(fs::exists(Method("B3.8zm")));
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(PageNames(document), "B1,B2,T1");
}

// ---- Named groups

namespace {

// The current page's groups as "name:member+member", in order.
std::string GroupsOf(VJSONLayoutDocument& inDocument)
{
    std::string text;
    for (const auto& group : inDocument.GetNamedSelections(-1)->GetGroups()) {
        text += (text.empty() ? "" : " ") + group->GetName().ToStdString() + ":";
        for (size_t i = 0; i < group->GetMembers().size(); ++i)
            text += (i == 0 ? "" : "+") + group->GetMembers()[i]->GetName().ToStdString();
    }
    return text;
}

void SelectOnly(VJSONLayoutDocument& ioDocument, std::initializer_list<const char*> inNames)
{
    ioDocument.DeselectAll();
    ioDocument.GetNamedSelections(-1)->Deselect();
    for (const char* name : inNames)
        ioDocument.FindObject(VString(name))->SelectObject(nullptr, true);
}

}   // namespace

TEST_F(FormDocumentCommands, GroupsTakeFreeNamesAndNeverKeepASingleMember)
{
    // A method file of that name takes the name too.
    WriteBytes(Method("Group1.8zm"), "");
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    SelectOnly(document, {"B1"});
    EXPECT_FALSE(document.Group());
    SelectOnly(document, {"B1", "B2"});
    ASSERT_TRUE(document.Group());
    EXPECT_EQ(GroupsOf(document), "Group:B1+B2");
    // B2 leaves "Group" for a new group, which leaves B1 alone: "Group"
    // goes. The new name skips the group there and the method file.
    SelectOnly(document, {"B2", "T1"});
    ASSERT_TRUE(document.Group());
    EXPECT_EQ(GroupsOf(document), "Group2:B2+T1");
    EXPECT_EQ(document.FindObject(VString("B1"))->GetNamedSelection(), nullptr);

    // Ungrouped with the group selected as a whole, then undone step by step.
    document.GetNamedSelections(-1)->GetGroups()[0]->SetSelected(true);
    ASSERT_TRUE(document.UnGroup());
    EXPECT_EQ(GroupsOf(document), "");
    EXPECT_EQ(document.FindObject(VString("T1"))->GetNamedSelection(), nullptr);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(GroupsOf(document), "Group2:B2+T1");
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(GroupsOf(document), "Group:B1+B2");
    EXPECT_EQ(document.FindObject(VString("B2"))->GetNamedSelection(),
              document.GetNamedSelections(-1)->GetGroups()[0].get());
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(GroupsOf(document), "");

    const struct {
        const char* fName;
        const char* fFree;
    } kNames[] = {{"", "Group"}, {"B1", "B3"}, {"Gr\toup", "Group"}, {"Group1", "Group2"}, {"Free7", "Free7"}};
    for (const auto& test : kNames) {
        VString name(test.fName);
        const bool unchanged = document.MakeUniqueGroupName(name, nullptr);
        EXPECT_EQ(name.ToStdString(), test.fFree) << test.fName;
        EXPECT_EQ(unchanged, std::string(test.fName) == test.fFree) << test.fName;
    }
}

TEST_F(FormDocumentCommands, DeletingAGroupMemberOrTheSizeAnchorIsUndoneWithIt)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    SelectOnly(document, {"B1", "B2"});
    ASSERT_TRUE(document.Group());
    VLayoutDocumentProps& props = document.GetProps();
    props.fFormSizeAnchor.Set(VString("B2"), props.GetAccessor(), nullptr);

    // B2 goes: its group would keep B1 alone and goes too, and the form
    // sizes itself again, in the same step.
    SelectOnly(document, {"B2"});
    ASSERT_TRUE(document.DelObjects(1));
    EXPECT_EQ(GroupsOf(document), "");
    EXPECT_EQ(document.FindObject(VString("B1"))->GetNamedSelection(), nullptr);
    EXPECT_EQ(props.Get_FormSizeAnchor().ToStdString(), "");

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(PageNames(document), "B1,B2,T1");
    EXPECT_EQ(GroupsOf(document), "Group:B1+B2");
    EXPECT_EQ(document.FindObject(VString("B2"))->GetNamedSelection(),
              document.GetNamedSelections(-1)->GetGroups()[0].get());
    EXPECT_EQ(props.Get_FormSizeAnchor().ToStdString(), "B2");
}

TEST_F(FormDocumentCommands, DuplicatingAMovedCopyRepeatsTheMoveAndCopiesStayInView)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    auto where = [&](const char* inName) {
        const Rect& r = document.FindObject(VString(inName))->GetBounds();
        return std::to_string(r.left) + "," + std::to_string(r.top);
    };
    SelectOnly(document, {"T1"});   // at 10, 70
    ASSERT_TRUE(document.DuplicateObjects(20));
    EXPECT_EQ(where("T2"), "30,90");
    EXPECT_TRUE(document.FindObject(VString("T2"))->IsSelected());
    // The copy moved 50 further right, then duplicated: the same 70, 20.
    document.FindObject(VString("T2"))->Move(50, 0);
    ASSERT_TRUE(document.DuplicateObjects(20));
    EXPECT_EQ(where("T3"), "150,110");
    // Another object: the plain offset again.
    SelectOnly(document, {"B2"});   // at 10, 40
    ASSERT_TRUE(document.DuplicateObjects(20));
    EXPECT_EQ(where("B3"), "30,60");
    // Pushed out past the left and top edges: back at 0, 0.
    SelectOnly(document, {"T1"});
    ASSERT_TRUE(document.DuplicateObjects(-200));
    EXPECT_EQ(where("T4"), "0,0");
    EXPECT_EQ(PageNames(document), "B1,B2,T1,T2,T3,B3,T4");
    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE(document.Undo());
    EXPECT_EQ(PageNames(document), "B1,B2,T1");
    // An undo in between forgets the move: the plain offset again.
    SelectOnly(document, {"T1"});
    ASSERT_TRUE(document.DuplicateObjects(20));
    document.FindObject(VString("T2"))->Move(50, 0);
    ASSERT_TRUE(document.MoveToBack());
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.DuplicateObjects(20));
    EXPECT_EQ(where("T3"), "100,110");
}

TEST_F(FormDocumentCommands, NewObjectsOfEachKindTakeTheirDefaultOrBestSize)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    const Point at{20, 30};   // v, h
    struct Case {
        int fKind;
        const char* fType;     // null: nothing is made
        int fWidth, fHeight;   // -1: the template's (best) size
    };
    const Case kCases[] = {
        {1, "rectangle", 100, 50}, {8, "groupBox", 100, 50}, {4, "line", 100, -1}, {14, "button", -1, -1},
        {150, "plugin", 100, -1},  {46, nullptr, 0, 0},      {99, nullptr, 0, 0},  {2, nullptr, 0, 0},
        {0, nullptr, 0, 0},        {-3, nullptr, 0, 0},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.fKind);
        std::unique_ptr<VJsonLayoutObject> object(document.CreateNewObject(test.fKind, at, true, false));
        if (test.fType == nullptr) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        VString type;
        object->GetObjectType(type);
        EXPECT_EQ(type.ToStdString(), test.fType);
        EXPECT_FALSE(object->GetName().IsEmpty());
        short bestWidth = 0, bestHeight = 0;
        object->BestSize(bestWidth, bestHeight);
        const Rect& r = object->GetBounds();
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.left, 30);
        EXPECT_EQ(r.right - r.left, test.fWidth < 0 ? bestWidth : test.fWidth);
        EXPECT_EQ(r.bottom - r.top, test.fHeight < 0 ? bestHeight : test.fHeight);
    }
    // Without a size: an empty rectangle at the point.
    std::unique_ptr<VJsonLayoutObject> empty(document.CreateNewObject(1, at, false, false));
    EXPECT_EQ(empty->GetBounds().right, 30);
    EXPECT_EQ(empty->GetBounds().bottom, 20);
    EXPECT_EQ(PageNames(document), "B1,B2,T1");

    // Inserted: in front of every other object, under its kind's default
    // name, as one step.
    const size_t steps = document.CountUndoSteps();
    VJsonLayoutObject* button = document.CreateNewObject(14, at, true, true);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(document.GetLastOfPage(1), button);
    EXPECT_EQ(button->GetName().ToStdString(), "Button1");
    EXPECT_EQ(document.CountUndoSteps(), steps + 1);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(PageNames(document), "B1,B2,T1");
}

TEST_F(FormDocumentCommands, MethodFilesAreMadeAndReadInsideTheFormFolderOnly)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    VString reference;
    EXPECT_EQ(document.CreateStdObjectMethodFile(VString("Button"), VString("// made\n"), reference, false), VE_OK);
    EXPECT_EQ(reference.ToStdString(), "ObjectMethods/Button.8zm");
    EXPECT_EQ(ReadBytes(Method("Button.8zm")), "// made\n");
    EXPECT_EQ(document.CreateStdObjectMethodFile(VString("Button"), VString("// again\n"), reference, false),
              MakeError(kCOMPONENT_TOOLBOX, 616));
    EXPECT_EQ(ReadBytes(Method("Button.8zm")), "// made\n");

    const struct {
        const char* fReference;
        VError fError;
        bool fFound;
        const char* fText;
    } kReads[] = {
        {"ObjectMethods/B1.8zm", VE_OK, true, kB1Method},
        {"ObjectMethods/None.8zm", VE_OK, false, ""},
        {"", MakeError(kCOMPONENT_TOOLBOX, 1), false, ""},
        {"../../../../Shop.8ZProject", MakeError(kCOMPONENT_TOOLBOX, 682), false, ""},
        {"/etc/hostname", MakeError(kCOMPONENT_TOOLBOX, 682), false, ""},
    };
    for (const auto& test : kReads) {
        SCOPED_TRACE(test.fReference);
        VString text;
        bool found = true;
        EXPECT_EQ(document.GetMethodContent(VString(test.fReference), text, found), test.fError);
        EXPECT_EQ(found, test.fFound);
        EXPECT_EQ(text.ToStdString(), test.fText);
    }
}

TEST_F(FormDocumentCommands, ClearingMethodsDeletesStandardFilesAndKeepsSharedOnesAsAnswered)
{
    WriteBytes(Method("Shared.8zm"), "// shared\n");
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument& document = *Document();
    document.FindObject(VString("B2"))->PropSet_ObjectMethod(VString("ObjectMethods/Shared.8zm"));
    SelectOnly(document, {"T1"});
    EXPECT_FALSE(document.ClearObjectScripts());
    SelectOnly(document, {"B1", "B2", "T1"});
    ASSERT_TRUE(document.ClearObjectScripts());
    EXPECT_EQ(MethodOf(document.FindObject(VString("B1"))), "");
    EXPECT_EQ(MethodOf(document.FindObject(VString("B2"))), "");
    EXPECT_FALSE(fs::exists(Method("B1.8zm")));
    EXPECT_EQ(ReadBytes(Method("Shared.8zm")), "// shared\n");
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(MethodOf(document.FindObject(VString("B1"))), "ObjectMethods/B1.8zm");
    EXPECT_EQ(MethodOf(document.FindObject(VString("B2"))), "ObjectMethods/Shared.8zm");
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
}

namespace {

// A form with a check box and a list box whose one column has its header
// and footer, for the property command lists.
constexpr const char* kListsForm = R"({
  "destination": "detailScreen",
  "windowTitle": "Lists",
  "pages": [
    null,
    {
      "objects": {
        "C1": {"type": "checkbox", "left": 10, "top": 10, "width": 100, "height": 20, "text": "Tick"},
        "LB": {"type": "listbox", "left": 10, "top": 40, "width": 200, "height": 100, "listboxType": "array",
               "columns": [{"name": "Col1", "dataSource": "arr1", "width": 90,
                            "header": {"name": "Head1", "text": "First"}, "footer": {"name": "Foot1"}}]}
      }
    }
  ]
})";

}   // namespace

TEST_F(FormDocumentCommands, CommandListsMatchTheirGoldensAndAListOfNumbersTakesOnlyItsNumbers)
{
    // The project editor's description comes from the resources; a manager
    // another test left read none, so it is made again here. The names of
    // the commands are the application's, as a user reads them.
    ApplicationStrings strings;
    const fs::path bundle = fRoot / "bundle";
    fs::create_directories(bundle / "bin");
    fs::create_directories(bundle / "Resources");
    for (const char* file : {"PropertyListJson.json", "DefaultJsonForm.json", "templateJsonFormObjects.json"})
        fs::copy_file(fs::path(OVAK_SOURCE_DIR) / "app_resources" / file, bundle / "Resources" / file);
    SetExecutablePathForTesting(VFilePath(VString((bundle / "bin" / "test_formeditor").string().c_str())));
    int references = 0;
    while (VFormEditorMgr_JSON::Get() != nullptr) {
        VFormEditorMgr_JSON::DeInit();
        ++references;
    }
    WriteBytes(FormFile(), kListsForm);
    ASSERT_EQ(fHarness->Run("_8Z Form Init\n"
                            "vRef:=_8Z Form Open(\"F\")\n"
                            "vCheckBox:=JSON Stringify(_8Z Form Get Command List(vRef;\"C1\"))\n"
                            "vColumn:=JSON Stringify(_8Z Form Get Command List(vRef;\"Col1\"))\n"
                            "vForm:=JSON Stringify(_8Z Form Get Command List(vRef;\"\"))\n"
                            "vNobody:=JSON Stringify(_8Z Form Get Command List(vRef;\"Nobody\"))\n"
                            "vNoForm:=JSON Stringify(_8Z Form Get Command List(0;\"\"))\n"
                            "vToolbar:=\"toolbar\"\nvNowhere:=\"nowhere\"\nvGradient:=13\nvOne:=1\n"
                            "vByText:=_8Z Form Set Object Property(vRef;\"C1\";500;vToolbar)\n"
                            "vStyle1:=_8Z Form Get Object(vRef;\"C1\").style\n"
                            "vByNoText:=_8Z Form Set Object Property(vRef;\"C1\";500;vNowhere)\n"
                            "vByNumber:=_8Z Form Set Object Property(vRef;\"C1\";500;vGradient)\n"
                            "vStyle2:=_8Z Form Get Object(vRef;\"C1\").style\n"
                            "vByNoNumber:=_8Z Form Set Object Property(vRef;\"C1\";500;vOne)\n"
                            "vStyle3:=_8Z Form Get Object(vRef;\"C1\").style\n"),
              0);
    // The check box's styles are a list of numbers (regular 2, toolbar 3,
    // ... gradientBevel 13): a text or number is taken only when the list
    // has it, a number as the list's number, never as a position in it.
    EXPECT_TRUE(fHarness->Bool("vByText"));
    EXPECT_EQ(fHarness->Text("vStyle1"), "toolbar");
    EXPECT_FALSE(fHarness->Bool("vByNoText"));
    EXPECT_TRUE(fHarness->Bool("vByNumber"));
    EXPECT_EQ(fHarness->Text("vStyle2"), "gradientBevel");
    EXPECT_FALSE(fHarness->Bool("vByNoNumber"));
    EXPECT_EQ(fHarness->Text("vStyle3"), "gradientBevel");
    // With the editor's tables read, a nameless object takes its kind's
    // name and the document's next number.
    VJSONLayoutDocument* document = Document();
    ASSERT_NE(document, nullptr);
    std::unique_ptr<testwidgets::TestButton> nameless(testwidgets::MakeButton(R"({"type":"button"})", document, ""));
    document->NameObject(14, nameless.get());
    EXPECT_EQ(nameless->GetName().ToStdString(), "Button1");
    nameless.reset();
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef)\n_8Z Form DeInit\n"), 0);
    for (int i = 0; i < references; ++i)
        (void)VFormEditorMgr_JSON::Init(false);
    SetExecutablePathForTesting(VFilePath(VString(testwidgets::DefaultsBundleExecutable().c_str())));
    EXPECT_EQ(fHarness->Text("vNobody"), "undefined");
    EXPECT_EQ(fHarness->Text("vNoForm"), "undefined");

    struct Golden {
        const char* variable;
        const char* file;
    };
    for (const Golden& golden :
         {Golden{"vCheckBox", "checkbox.json"}, Golden{"vColumn", "column.json"}, Golden{"vForm", "form.json"}}) {
        SCOPED_TRACE(golden.file);
        const std::string dump = fHarness->Text(golden.variable);
        const fs::path file =
            fs::path(OVAK_SOURCE_DIR) / "tests" / "formeditor" / "data" / "commandlists" / golden.file;
        const std::string sorted = SortedJSONText(fRoot / golden.file, dump, ".");
        ASSERT_FALSE(sorted.empty()) << dump;
        if (ovak_test::UpdatingGoldenImages()) {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << sorted;
        }
        EXPECT_EQ(sorted, SortedJSON(file, "."));
    }
    // Every entry of an object's list is one the object handles; the form
    // lists its own numbers and those it shares with objects.
    VJSONValue form;
    const std::string text = fHarness->Text("vForm");
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), form), VE_OK);
    ASSERT_NE(form.GetArray(), nullptr);
    ASSERT_FALSE(form.GetArray()->IsEmpty());
    for (size_t i = 0; i < form.GetArray()->GetCount(); ++i) {
        const VJSONObject* entry = form.GetArray()->GetAt(i).GetObject();
        ASSERT_NE(entry, nullptr);
        const int id = int(entry->GetProperty(VString("commandID")).GetNumber());
        EXPECT_TRUE((id >= 60 && id <= 168) || (id >= 355 && id <= 415)) << id;
        EXPECT_EQ(entry->GetProperty(VString("commandStatus")).GetStringPtr()->ToStdString(), "PropCanBeHandled");
    }
}

namespace {

// The commands' rule, walked: every page in order, each chain depth first,
// entering containers but not groups.
VJsonLayoutObject* WalkFirstNamed(::LayoutObject* inFirst, const VString& inName)
{
    for (::LayoutObject* object = inFirst; object != nullptr; object = object->GetNextObject()) {
        if (object->GetName().EqualToStringRaw(inName))
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
                return json;
        if (object->CanContainSubObject() && !object->IsGroup())
            if (VJsonLayoutObject* found = WalkFirstNamed(object->GetFirst(), inName))
                return found;
    }
    return nullptr;
}

VJsonLayoutObject* WalkFirstNamed(const VJSONLayoutDocument& inDocument, const VString& inName)
{
    for (int page = 0; page <= inDocument.GetPageCount(); ++page)
        if (VJsonLayoutObject* found = WalkFirstNamed(inDocument.GetFirstOfPage(page), inName))
            return found;
    return nullptr;
}

// A list box whose column bears the name of a button after it, on a page
// between two others.
constexpr const char* kNamesForm = R"({
  "destination": "detailScreen",
  "pages": [
    {"objects": {"P0": {"type": "text", "left": 0, "top": 0, "width": 50, "height": 16, "text": "Head"}}},
    {
      "objects": {
        "LB": {"type": "listbox", "left": 10, "top": 10, "width": 200, "height": 100, "listboxType": "array",
               "columns": [{"name": "Dup", "dataSource": "arr1", "width": 90,
                            "header": {"name": "Head1", "text": "First"}, "footer": {"name": "Foot1"}}]},
        "Dup": {"type": "button", "left": 10, "top": 120, "width": 80, "height": 22},
        "A": {"type": "button", "left": 10, "top": 150, "width": 80, "height": 22},
        "B": {"type": "button", "left": 10, "top": 180, "width": 80, "height": 22}
      }
    },
    {"objects": {"C": {"type": "button", "left": 10, "top": 10, "width": 80, "height": 22},
                 "ButtonNum": {"type": "button", "left": 10, "top": 40, "width": 80, "height": 22},
                 "ButtonNumberOne": {"type": "button", "left": 10, "top": 70, "width": 80, "height": 22},
                 "ButtonNumberTwo": {"type": "button", "left": 10, "top": 100, "width": 80, "height": 22}}}
  ]
})";

}   // namespace

TEST_F(FormDocumentCommands, ObjectsFoundByNameFollowRenamesMovesDeletionsAndUndo)
{
    WriteBytes(FormFile(), kNamesForm);
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\nvX:=\"X\"\n"), 0);
    VJSONLayoutDocument* document = Document();
    ASSERT_NE(document, nullptr);
    auto found = [&](const char* inName) { return document->FindFirstNamed(VString(inName)); };
    // After each step every name gives what the walk gives.
    auto same = [&](const char* inStep) {
        // Long names alike in their first units, or as long as another.
        for (const char* name : {"P0", "LB", "Dup", "Head1", "Foot1", "A", "B", "C", "X", "Nobody", "", "ButtonNum",
                                 "ButtonNumberOne", "ButtonNumberTwo", "ButtonNumberOnf", "ButtonNu", "ButtonNumb"})
            EXPECT_EQ(found(name), WalkFirstNamed(*document, VString(name))) << inStep << ": " << name;
    };
    same("opened");
    ASSERT_NE(found("ButtonNumberTwo"), nullptr);
    EXPECT_EQ(found("ButtonNumberTwo")->GetName().ToStdString(), "ButtonNumberTwo");
    EXPECT_EQ(found("ButtonNumberOnf"), nullptr);
    // The list box is entered: its column comes before the button.
    VJsonLayoutObject* column = found("Dup");
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->IsSubObject());

    // Renamed by the command, and back.
    VJsonLayoutObject* a = found("A");
    ASSERT_EQ(fHarness->Run("vOK:=_8Z Form Set Object Property(vRef;\"A\";201;vX)\n"), 0);
    ASSERT_TRUE(fHarness->Bool("vOK"));
    same("A renamed X");
    EXPECT_EQ(found("A"), nullptr);
    EXPECT_EQ(found("X"), a);
    ASSERT_EQ(fHarness->Run("vA:=\"A\"\nvOK:=_8Z Form Set Object Property(vRef;\"X\";201;vA)\n"), 0);
    ASSERT_TRUE(fHarness->Bool("vOK"));
    same("X renamed A");
    EXPECT_EQ(found("A"), a);

    // Two objects of one name: the first in the chain is found; once it is
    // taken out the other, and put back at the end of its page it comes
    // second.
    VJsonLayoutObject* b = found("B");
    ASSERT_NE(b, nullptr);
    b->SetName(VString("A"));
    same("B renamed A");
    EXPECT_EQ(found("A"), a);
    ASSERT_TRUE(document->RemoveObject(a));
    same("first A taken out");
    EXPECT_EQ(found("A"), b);
    document->AddObjectToPage(a, 1);
    same("first A put back last");
    EXPECT_EQ(found("A"), b);
    // A page before wins over the pages after it.
    VJsonLayoutObject* head = found("P0");
    ASSERT_NE(head, nullptr);
    head->SetName(VString("A"));
    same("page 0 renamed A");
    EXPECT_EQ(found("A"), head);

    // The list box deleted by the command: the button of the column's name
    // is found; the deletion undone, the column again.
    ASSERT_EQ(fHarness->Run("vDoomed:=JSON Parse(\"[\\\"LB\\\"]\")\n_8Z FORM DELETE OBJECTS(vRef;vDoomed)\n"), 0);
    same("list box deleted");
    ASSERT_NE(found("Dup"), nullptr);
    EXPECT_FALSE(found("Dup")->IsSubObject());
    EXPECT_EQ(found("Head1"), nullptr);
    ASSERT_EQ(fHarness->Run("vOK:=_8Z FORM UNDO(vRef)\n"), 0);
    ASSERT_TRUE(fHarness->Bool("vOK"));
    same("deletion undone");
    EXPECT_EQ(found("Dup"), column);
}

// The object's name as the method gives it: a constant, a variable, a
// text computed or read from a collection; a name alike in length and
// first units finds nothing. The flag lands in a new variable and in one
// holding a flag already.
TEST_F(FormDocumentCommands, TheObjectNameIsTakenInEachFormItIsGiven)
{
    WriteBytes(FormFile(), kNamesForm);
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\nvName:=\"ButtonNumberTwo\"\n"
                            "vNames:=JSON Parse(\"[\\\"C\\\",\\\"ButtonNumberTwo\\\"]\")\n"),
              0);
    struct Case {
        const char* fName;
        const char* fExpected;
    };
    const Case cases[] = {
        {"\"ButtonNumberTwo\"", "ButtonNumberTwo"},
        {"vName", "ButtonNumberTwo"},
        {"\"ButtonNumber\"+\"Two\"", "ButtonNumberTwo"},
        {"vNames[1]", "ButtonNumberTwo"},
        {"vNames[0]", "C"},
        {"\"ButtonNumberOnf\"", nullptr},
        {"\"ButtonNumberTw\"+\"o \"", nullptr},
    };
    int left = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ++left;
        const std::string set = std::string("_8Z Form Set Object Property(vRef;") + c.fName + ";210;vValue)";
        const std::string fresh = "vFresh" + std::to_string(left);
        ASSERT_EQ(fHarness->Run("vValue:=" + std::to_string(left) + "\nvOK:=False\nvOK:=" + set + "\n" + fresh +
                                ":=" + set + "\n"),
                  0);
        EXPECT_EQ(fHarness->Bool("vOK"), c.fExpected != nullptr);
        EXPECT_EQ(fHarness->Bool(fresh), c.fExpected != nullptr);
        if (c.fExpected == nullptr)
            continue;
        ASSERT_EQ(fHarness->Run(std::string("vObject:=_8Z Form Get Object(vRef;\"") + c.fExpected +
                                "\")\nvLeft:=vObject.left\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vLeft"), left);
    }
}

// Each kind of property change undone and redone twice: the object's JSON
// and its bounds are those before and after the change each time; a record
// that swaps its values in place stays the same record across the runs
// and holds what a new record of the object would have taken just before
// each run. A change of geometry is a step held by the stack itself, which
// holds what a new step of the object would take, a key the change brought
// (the right edge) taken away and given back with it.
TEST_F(FormDocumentCommands, PropertyChangesOfEachKindAreUndoneAndRedoneInPlace)
{
    struct Case {
        const char* what;
        const char* object;
        int property;
        const char* value;             // language expression
        bool inPlace;                  // the undo runs the record itself
        const char* first = nullptr;   // a value set before, its own step
    };
    const Case cases[] = {
        {"left of a button", "B2", 210, "37", true},
        {"width of a button", "B2", 214, "91", true},
        {"top of a text of page 0", "H0", 211, "3", true},
        {"horizontal sizing over a sizing", "B2", 216, "\"grow\"", true, "\"move\""},
        {"visibility over a visibility", "T1", 180, "\"hidden\"", true, "\"visible\""},
        {"height of a button over its width", "B2", 215, "30", true, "91"},
        {"focusable over a focusable", "B2", 247, "False", true, "True"},
        // Keys the object did not have: the undo takes them away again,
        // which a swap cannot do.
        {"focusable, a new key", "B2", 247, "True", false},
        {"horizontal sizing, a new key", "B2", 216, "\"grow\"", false},
        {"visibility, a new key", "T1", 180, "\"hidden\"", false},
        {"right edge of a button, a new key", "B2", 212, "150", false},
        {"bottom edge over a right edge", "B2", 213, "80", false, "150"},
    };
    const auto state = [this](const std::string& inObject) {
        EXPECT_EQ(fHarness->Run("vState:=JSON Stringify(_8Z Form Get Object(vRef;" + inObject + "))\n"), 0);
        return fHarness->Text("vState");
    };
    const auto sameRecord = [](const VJSONUndo_JSONProp& inHeld, const VJSONUndo_JSONProp& inMade) {
        ASSERT_EQ(inHeld.CountProperties(), inMade.CountProperties());
        for (size_t i = 0; i < inMade.CountProperties(); ++i) {
            EXPECT_TRUE(inHeld.GetNthKey(i).EqualToStringRaw(inMade.GetNthKey(i)));
            VString held, made;
            VJSONWriter writer;
            ASSERT_EQ(writer.StringifyValue(inHeld.GetNthValue(i), held), VE_OK);
            ASSERT_EQ(writer.StringifyValue(inMade.GetNthValue(i), made), VE_OK);
            EXPECT_EQ(held.ToStdString(), made.ToStdString()) << inMade.GetNthKey(i).ToStdString();
        }
    };
    // Every slot of the object shows what a fresh load of its key gives (a
    // copy of the slot reloaded from scratch): the slots an undo or a redo
    // did not reload hold their keys' values still.
    const auto expectSlotsAsLoaded = [](VJsonLayoutObject& ioObject, const char* inWhen) {
        const auto shown = [](const VJSONLayoutProp& inSlot) {
            VJSONValue raw, native;
            inSlot.GetKeyValue(raw);
            inSlot.Get(native);
            VString rawText, nativeText;
            VJSONWriter writer;
            (void)writer.StringifyValue(raw, rawText);
            (void)writer.StringifyValue(native, nativeText);
            return std::string(inSlot.IsDefault() ? "default " : "own ") +
                   (inSlot.HasNoDefaultValue() ? "no-default " : "") + "error " + std::to_string(inSlot.GetError()) +
                   " " + rawText.ToStdString() + " " + nativeText.ToStdString();
        };
        for (const VJSONLayoutProp* slot : ioObject.GetSlots()) {
            std::unique_ptr<VJSONLayoutProp> fresh(slot->Clone());
            fresh->Reload(ioObject.GetAccessor());
            EXPECT_EQ(shown(*slot), shown(*fresh)) << inWhen << ": " << slot->GetKey()->ToStdString();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string object = std::string("\"") + c.object + "\"";
        ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(-1)\nvRef:=_8Z Form Open(\"F\")\n"), 0);
        if (c.first != nullptr) {
            ASSERT_EQ(fHarness->Run(std::string("vValue:=") + c.first + "\nvOK:=_8Z Form Set Object Property(vRef;" +
                                    object + ";" + std::to_string(c.property) + ";vValue)\n"),
                      0);
            ASSERT_TRUE(fHarness->Bool("vOK"));
        }
        const std::string before = state(object);
        ASSERT_EQ(fHarness->Run(std::string("vValue:=") + c.value + "\nvOK:=_8Z Form Set Object Property(vRef;" +
                                object + ";" + std::to_string(c.property) + ";vValue)\n"),
                  0);
        ASSERT_TRUE(fHarness->Bool("vOK"));
        const std::string after = state(object);
        ASSERT_NE(before, after);
        VJSONLayoutDocument* document = Document();
        ASSERT_NE(document, nullptr);
        VJsonLayoutObject* target = document->FindObject(VString(c.object));
        ASSERT_NE(target, nullptr);
        const Rect boundsAfter = target->GetBounds();
        const auto topRecord = [&]() -> const VUndoRecord* {
            const VUndoCmdContainer* group = document->GetUndoLayout().GetUndoGroup();
            return group != nullptr && !group->fCommands.empty() ? &group->fCommands.back() : nullptr;
        };
        const auto top = [&]() -> VJSONUndo_JSONProp* {
            const VUndoRecord* held = topRecord();
            return held != nullptr ? dynamic_cast<VJSONUndo_JSONProp*>(held->GetCommand()) : nullptr;
        };
        const bool geometry = c.property >= 210 && c.property <= 215;
        // The geometry step the object would take now, against the one the
        // stack holds.
        const auto sameStep = [&](const VUndoGeometryStep& inMade) {
            const VUndoRecord* held = topRecord();
            ASSERT_NE(held, nullptr);
            ASSERT_TRUE(held->IsGeometryStep());
            const VUndoGeometryStep step = held->GetGeometryStep();
            EXPECT_EQ(step.fObject, inMade.fObject);
            EXPECT_EQ(step.fLeft, inMade.fLeft);
            EXPECT_EQ(step.fTop, inMade.fTop);
            EXPECT_EQ(step.fRight, inMade.fRight);
            EXPECT_EQ(step.fBottom, inMade.fBottom);
            EXPECT_EQ(step.fKeys, inMade.fKeys);
        };
        // The record run in place by hand, twice: back to the state before,
        // then to the state after, the stack as it was.
        VJSONUndo_JSONProp* record = top();
        if (geometry) {
            ASSERT_EQ(record, nullptr);
            ASSERT_NE(topRecord(), nullptr);
            ASSERT_TRUE(topRecord()->IsGeometryStep());
        } else {
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->RunInPlace(), c.inPlace);
        }
        if (!geometry && c.inPlace) {
            EXPECT_EQ(state(object), before);
            expectSlotsAsLoaded(*target, "run in place");
            ASSERT_TRUE(record->RunInPlace());
            EXPECT_EQ(state(object), after);
        }
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
            ASSERT_TRUE(fHarness->Bool("vU"));
            EXPECT_EQ(state(object), before) << "undo " << round;
            expectSlotsAsLoaded(*target, "undo");
            // A record made now is what the undo side must hold once the
            // change is redone.
            std::unique_ptr<VJSONUndo_JSONProp> made;
            VUndoGeometryStep madeStep;
            if (geometry) {
                ASSERT_TRUE(target->MakeGeometryStep(c.property, madeStep));
            } else {
                made.reset(target->CreateUndoCommand(c.property));
                ASSERT_NE(made, nullptr);
            }
            ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\n"), 0);
            ASSERT_TRUE(fHarness->Bool("vR"));
            EXPECT_EQ(state(object), after) << "redo " << round;
            expectSlotsAsLoaded(*target, "redo");
            if (geometry) {
                sameStep(madeStep);
                continue;
            }
            const VJSONUndo_JSONProp* now = top();
            ASSERT_NE(now, nullptr);
            sameRecord(*now, *made);
        }
        const Rect bounds = target->GetBounds();
        EXPECT_EQ(bounds.left, boundsAfter.left);
        EXPECT_EQ(bounds.top, boundsAfter.top);
        EXPECT_EQ(bounds.right, boundsAfter.right);
        EXPECT_EQ(bounds.bottom, boundsAfter.bottom);
    }
}

// A rename between a move and its undo: the move's record follows its
// object under the new name, and the undo of both gives the object, its
// name and its place back.
TEST_F(FormDocumentCommands, AMoveIsUndoneInPlaceAfterTheObjectIsRenamed)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"
                            "vBefore:=JSON Stringify(_8Z Form Get Object(vRef;\"B2\"))\n"
                            "vLeft:=55\nvOK1:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n"
                            "vNew:=\"Moved\"\nvOK2:=_8Z Form Set Object Property(vRef;\"B2\";201;vNew)\n"
                            "vMoved:=_8Z Form Get Object(vRef;\"Moved\").left\n"
                            "vU1:=_8Z FORM UNDO(vRef)\nvU2:=_8Z FORM UNDO(vRef)\n"
                            "vAfter:=JSON Stringify(_8Z Form Get Object(vRef;\"B2\"))\n"
                            "vGone:=JSON Stringify(_8Z Form Get Object(vRef;\"Moved\"))\n"
                            "vR1:=_8Z FORM REDO(vRef)\nvR2:=_8Z FORM REDO(vRef)\n"
                            "vRedone:=_8Z Form Get Object(vRef;\"Moved\").left\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vOK1"));
    EXPECT_TRUE(fHarness->Bool("vOK2"));
    EXPECT_EQ(fHarness->Real("vMoved"), 55);
    EXPECT_TRUE(fHarness->Bool("vU1"));
    EXPECT_TRUE(fHarness->Bool("vU2"));
    EXPECT_EQ(fHarness->Text("vAfter"), fHarness->Text("vBefore"));
    EXPECT_EQ(fHarness->Text("vGone"), "{}");
    EXPECT_TRUE(fHarness->Bool("vR1"));
    EXPECT_TRUE(fHarness->Bool("vR2"));
    EXPECT_EQ(fHarness->Real("vRedone"), 55);
    ASSERT_NE(Document(), nullptr);
    VJsonLayoutObject* moved = Document()->FindObject(VString("Moved"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetBounds().left, 55);
    EXPECT_EQ(moved->GetBounds().right, 55 + 80);
}

// A long history of steps of every kind the commands record (geometry, keys
// the objects did not have, keys over keys, a rename, objects of both
// pages) is walked all the way back and forth, each step giving the form
// and the step's text as they were; a new change half-way back drops the
// steps that were undone, and the history before it still undoes.
TEST_F(FormDocumentCommands, ALongHistoryIsWalkedBothWaysAndANewChangeDropsTheRedoSteps)
{
    struct Step {
        const char* object;
        int property;
        const char* value;   // language expression
    };
    const Step table[] = {
        {"B2", 210, "37"},          {"B2", 214, "91"},    {"H0", 211, "3"},         {"B2", 216, "\"grow\""},
        {"T1", 180, "\"hidden\""},  {"B2", 247, "True"},  {"B2", 212, "150"},       {"B2", 216, "\"move\""},
        {"T1", 180, "\"visible\""}, {"B2", 247, "False"}, {"B2", 201, "\"Moved\""}, {"Moved", 211, "44"},
        {"Moved", 215, "30"},       {"T1", 210, "12"},    {"Moved", 201, "\"B2\""},
    };
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument* document = Document();
    ASSERT_NE(document, nullptr);
    const VUndoLayout& undo = document->GetUndoLayout();
    const auto state = [this]() { return ObjectsState({"H0", "B1", "B2", "T1", "Moved"}); };
    const auto undoText = [&undo]() {
        VString text;
        undo.GetUndoString(text);
        return text.ToStdString();
    };
    const auto change = [this](const Step& inStep, int inRound) {
        // The numbers move on each round, so that every step changes the form.
        std::string value = inStep.value;
        if (value[0] != '"' && value != "True" && value != "False")
            value = std::to_string(std::stoi(value) + inRound);
        ASSERT_EQ(fHarness->Run(std::string("vValue:=") + value + "\nvOK:=_8Z Form Set Object Property(vRef;\"" +
                                inStep.object + "\";" + std::to_string(inStep.property) + ";vValue)\n"),
                  0);
        ASSERT_TRUE(fHarness->Bool("vOK")) << inStep.object << " " << inStep.property;
    };
    std::vector<std::string> states{state()};
    std::vector<std::string> texts{""};
    for (int round = 0; round < 3; ++round)
        for (const Step& step : table) {
            change(step, round);
            states.push_back(state());
            texts.push_back(undoText());
            ASSERT_NE(states.back(), states[states.size() - 2]) << step.object << " " << step.property;
        }
    const size_t steps = states.size() - 1;
    ASSERT_EQ(undo.CountUndoSteps(), steps);
    // Back to the start, then forth to the end, the form and the step's
    // text at every step as they were.
    for (size_t i = steps; i > 0; --i) {
        EXPECT_EQ(undoText(), texts[i]) << "undo " << i;
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vU"));
        EXPECT_EQ(state(), states[i - 1]) << "undo " << i;
    }
    ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vU"));
    for (size_t i = 1; i <= steps; ++i) {
        ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vR"));
        EXPECT_EQ(state(), states[i]) << "redo " << i;
        EXPECT_EQ(undoText(), texts[i]) << "redo " << i;
    }
    ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vR"));
    // Five steps back, then a new change: nothing is left to redo, and the
    // undo goes through the new change, then the steps before it.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
    ASSERT_EQ(undo.CountRedoSteps(), 5u);
    change({"T1", 214, "77"}, 0);
    EXPECT_EQ(undo.CountRedoSteps(), 0u);
    ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vR"));
    ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
    EXPECT_EQ(state(), states[steps - 5]);
    for (size_t i = steps - 5; i > 0; --i) {
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vU"));
        EXPECT_EQ(state(), states[i - 1]) << "undo after the new change " << i;
    }
    EXPECT_EQ(undo.CountUndoSteps(), 0u);
}

// One step of three objects' changes, as a change of the selection records
// it: two geometry steps the stack holds by value around a record of
// another kind. Undo and redo run all three, twice, the step crossing
// sides whole; the stack cleared leaves nothing to run; and a form closed
// with steps on both sides lets go of every record (run under the address
// sanitizer as well).
TEST_F(FormDocumentCommands, GeometryStepsAndRecordsOfOtherKindsShareAStepAndLeaveWithTheForm)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument* document = Document();
    ASSERT_NE(document, nullptr);
    const VUndoLayout& undo = document->GetUndoLayout();
    const auto state = [this]() { return ObjectsState({"B1", "B2", "T1"}); };
    struct Change {
        const char* object;
        int property;
        VJSONValue value;
    };
    const Change changes[] = {
        {"B1", 210, VJSONValue(25.0)},
        {"B2", 216, VJSONValue(VString("grow"))},
        {"T1", 215, VJSONValue(40.0)},
    };
    const std::string before = state();
    for (const Change& c : changes) {
        VJsonLayoutObject* object = document->FindObject(VString(c.object));
        ASSERT_NE(object, nullptr) << c.object;
        ASSERT_TRUE(document->AddObjectUndo(*object, c.property, &c == changes)) << c.object;
        VJSONLayoutCommand command(c.property);
        command.SetValue(c.value, false);
        bool refresh = false, redraw = false;
        ASSERT_TRUE(object->SetProperty(c.property, &command, refresh, redraw)) << c.object;
    }
    const std::string after = state();
    ASSERT_NE(after, before);
    ASSERT_EQ(undo.CountUndoSteps(), 1u);
    const auto expectKinds = [&undo](const char* inWhen) {
        const VUndoCmdContainer* group = undo.GetUndoGroup();
        ASSERT_NE(group, nullptr) << inWhen;
        ASSERT_EQ(group->fCommands.size(), 3u) << inWhen;
        EXPECT_TRUE(group->fCommands[0].IsGeometryStep()) << inWhen;
        EXPECT_NE(dynamic_cast<const VJSONUndo_JSONProp*>(group->fCommands[1].GetCommand()), nullptr) << inWhen;
        EXPECT_TRUE(group->fCommands[2].IsGeometryStep()) << inWhen;
    };
    expectKinds("made");
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vU"));
        EXPECT_EQ(state(), before) << "undo " << round;
        EXPECT_EQ(undo.CountUndoSteps(), 0u);
        ASSERT_EQ(undo.CountRedoSteps(), 1u);
        ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vR"));
        EXPECT_EQ(state(), after) << "redo " << round;
        expectKinds("redone");
    }
    // Cleared, the stack runs nothing, and the form stays as it is.
    ASSERT_EQ(fHarness->Run("_8Z FORM Clear UndoRedo(vRef)\nvU:=_8Z FORM UNDO(vRef)\nvR:=_8Z FORM REDO(vRef)\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vU"));
    EXPECT_FALSE(fHarness->Bool("vR"));
    EXPECT_EQ(state(), after);
    // Steps of both kinds on both sides when the form closes.
    ASSERT_EQ(fHarness->Run("vV:=60\nvOK:=_8Z Form Set Object Property(vRef;\"B1\";210;vV)\n"
                            "vV:=\"hidden\"\nvOK:=_8Z Form Set Object Property(vRef;\"T1\";180;vV)\n"
                            "vV:=170\nvOK:=_8Z Form Set Object Property(vRef;\"B2\";212;vV)\n"
                            "vV:=True\nvOK:=_8Z Form Set Object Property(vRef;\"B2\";247;vV)\n"
                            "vU:=_8Z FORM UNDO(vRef)\nvU:=_8Z FORM UNDO(vRef)\n"),
              0);
    ASSERT_TRUE(fHarness->Bool("vOK"));
    ASSERT_TRUE(fHarness->Bool("vU"));
    EXPECT_EQ(undo.CountUndoSteps(), 2u);
    EXPECT_EQ(undo.CountRedoSteps(), 2u);
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef)\n"), 0);
    EXPECT_EQ(Document(), nullptr);
}

// A form closed and opened again keeps its reference: each command then
// reaches the document opened last, never the one closed, whether one form
// or every form was closed; a closed reference reaches nothing.
TEST_F(FormDocumentCommands, AReferenceReachesTheFormOpenedLastUnderIt)
{
    const char* const closings[] = {"_8Z FORM CLOSE(vRef)\n", "_8Z FORM CLOSE(-1)\n"};
    for (const char* closing : closings) {
        SCOPED_TRACE(closing);
        ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\nvLeft:=37\n"
                                "vOK:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n"),
                  0);
        ASSERT_TRUE(fHarness->Bool("vOK"));
        const int32_t reference = int32_t(fHarness->Real("vRef"));
        ASSERT_EQ(fHarness->Run(std::string(closing) + "vOK:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n"
                                                       "vU:=_8Z FORM UNDO(vRef)\n"),
                  0);
        EXPECT_FALSE(fHarness->Bool("vOK"));
        EXPECT_FALSE(fHarness->Bool("vU"));
        EXPECT_EQ(layouteditor_GetDocument(reference), nullptr);

        // Opened again from the file the change was never saved to.
        ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\nvLeft:=55\n"
                                "vOK:=_8Z Form Set Object Property(vRef;\"B2\";210;vLeft)\n"
                                "vB2:=_8Z Form Get Object(vRef;\"B2\")\nvAt:=vB2.left\n"),
                  0);
        ASSERT_EQ(int32_t(fHarness->Real("vRef")), reference);
        EXPECT_TRUE(fHarness->Bool("vOK"));
        EXPECT_EQ(fHarness->Real("vAt"), 55);
        VJSONLayoutDocument* document = Document();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetUndoLayout().CountUndoSteps(), 1u);
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\nvB2:=_8Z Form Get Object(vRef;\"B2\")\nvAt:=vB2.left\n"
                                "vU2:=_8Z FORM UNDO(vRef)\n"),
                  0);
        EXPECT_TRUE(fHarness->Bool("vU"));
        EXPECT_EQ(fHarness->Real("vAt"), 10);
        EXPECT_FALSE(fHarness->Bool("vU2"));
        ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(-1)\n"), 0);
    }
}

// An object whose JSON gives only some of its geometry: each geometry
// property set on it writes the keys its rectangle needs (the others come
// from its type's defaults), the other objects untouched, and its undo takes
// the new keys away again.
TEST_F(FormDocumentCommands, GeometrySetOnAnObjectLackingKeysWritesThemAndItsUndoRemovesThem)
{
    struct Case {
        const char* what;
        int property;
        int value;
        const char* object;   // the object's JSON once changed, sorted
    };
    const Case cases[] = {
        {"left", 210, 30, R"({"left":30,"top":0,"type":"button","width":W,"height":H})"},
        {"top", 211, 44, R"({"left":5,"top":44,"type":"button","width":W,"height":H})"},
        {"width", 214, 70, R"({"left":5,"top":0,"type":"button","width":70,"height":H})"},
        {"height", 215, 33, R"({"left":5,"top":0,"type":"button","width":W,"height":33})"},
        {"right edge", 212, 90, R"({"left":5,"right":90,"top":0,"type":"button","width":85,"height":H})"},
        {"bottom edge", 213, 60, R"({"bottom":60,"left":5,"top":0,"type":"button","width":W,"height":60})"},
    };
    WriteBytes(FormFile(), R"({"pages": [null, {"objects": {
        "Bare": {"type": "button", "left": 5},
        "Full": {"type": "button", "left": 10, "top": 40, "width": 80, "height": 22}}}]})");
    const auto object = [this](const char* inName) {
        EXPECT_EQ(fHarness->Run(std::string("vState:=JSON Stringify(_8Z Form Get Object(vRef;\"") + inName + "\"))\n"),
                  0);
        return SortedJSONText(fRoot / "object.json", fHarness->Text("vState"), ".");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(-1)\nvRef:=_8Z Form Open(\"F\")\n"), 0);
        VJSONLayoutDocument* document = Document();
        ASSERT_NE(document, nullptr);
        VJsonLayoutObject* bare = document->FindObject(VString("Bare"));
        ASSERT_NE(bare, nullptr);
        const Rect defaults = bare->GetBounds();
        const std::string bareBefore = object("Bare");
        const std::string fullBefore = object("Full");
        ASSERT_EQ(fHarness->Run("vValue:=" + std::to_string(c.value) +
                                "\nvOK:=_8Z Form Set Object Property(vRef;\"Bare\";" + std::to_string(c.property) +
                                ";vValue)\n"),
                  0);
        ASSERT_TRUE(fHarness->Bool("vOK"));
        // The extents the type gives, where the case keeps them.
        std::string expected = c.object;
        for (const auto& [mark, extent] : {std::pair<std::string, int>{"W", defaults.right - defaults.left},
                                           std::pair<std::string, int>{"H", defaults.bottom - defaults.top}})
            if (const size_t at = expected.find(":" + mark); at != std::string::npos)
                expected.replace(at + 1, mark.size(), std::to_string(extent));
        EXPECT_EQ(object("Bare"), SortedJSONText(fRoot / "expected.json", expected, "."));
        EXPECT_EQ(object("Full"), fullBefore);
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vU"));
        EXPECT_EQ(object("Bare"), bareBefore);
        const Rect back = bare->GetBounds();
        EXPECT_EQ(back.left, defaults.left);
        EXPECT_EQ(back.top, defaults.top);
        EXPECT_EQ(back.right, defaults.right);
        EXPECT_EQ(back.bottom, defaults.bottom);
        // Redone, the keys the undo took come back with their numbers; undone
        // again, they go.
        ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vR"));
        EXPECT_EQ(object("Bare"), SortedJSONText(fRoot / "expected.json", expected, "."));
        EXPECT_EQ(object("Full"), fullBefore);
        ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\n"), 0);
        ASSERT_TRUE(fHarness->Bool("vU"));
        EXPECT_EQ(object("Bare"), bareBefore);
    }
}

// Groups of every kind the commands make, one after the other: a geometry
// step, a rename, a key the object did not have, a reset that takes a
// method file away, a group of geometry steps around a record, and a swap
// in place. Undo and redo alternate across them in an uneven walk, the form
// as it was at each position every time; all undone, a new change leaves
// nothing to redo; the form then closes with groups on both sides (run
// under the address sanitizer as well).
TEST_F(FormDocumentCommands, UndoAndRedoAlternateAcrossGroupsOfMixedKinds)
{
    ASSERT_EQ(fHarness->Run("vRef:=_8Z Form Open(\"F\")\n"), 0);
    VJSONLayoutDocument* document = Document();
    ASSERT_NE(document, nullptr);
    const VUndoLayout& undo = document->GetUndoLayout();
    const auto state = [this]() { return ObjectsState({"B1", "B2", "T1", "Moved", "N1"}); };
    const auto run = [this](const std::string& inCode) {
        ASSERT_EQ(fHarness->Run(inCode + "\n"), 0) << inCode;
        ASSERT_TRUE(fHarness->Bool("vOK")) << inCode;
    };
    std::vector<std::string> states{state()};
    run("vV:=31\nvOK:=_8Z Form Set Object Property(vRef;\"B1\";210;vV)");
    states.push_back(state());
    run("vV:=\"Moved\"\nvOK:=_8Z Form Set Object Property(vRef;\"B2\";201;vV)");
    states.push_back(state());
    run("vV:=\"hidden\"\nvOK:=_8Z Form Set Object Property(vRef;\"T1\";180;vV)");
    states.push_back(state());
    run("vOK:=True\nvNames:=JSON Parse(\"[\\\"Moved\\\"]\")\n_8Z FORM CREATE OBJECT METHOD(vRef;vNames)");
    states.push_back(state());
    {
        struct Change {
            const char* object;
            int property;
            VJSONValue value;
        };
        const Change changes[] = {
            {"B1", 211, VJSONValue(17.0)},
            {"Moved", 216, VJSONValue(VString("grow"))},
            {"T1", 215, VJSONValue(40.0)},
        };
        for (const Change& c : changes) {
            VJsonLayoutObject* object = document->FindObject(VString(c.object));
            ASSERT_NE(object, nullptr) << c.object;
            ASSERT_TRUE(document->AddObjectUndo(*object, c.property, &c == changes)) << c.object;
            VJSONLayoutCommand command(c.property);
            command.SetValue(c.value, false);
            bool refresh = false, redraw = false;
            ASSERT_TRUE(object->SetProperty(c.property, &command, refresh, redraw)) << c.object;
        }
        states.push_back(state());
    }
    run("vV:=True\nvOK:=_8Z Form Set Object Property(vRef;\"Moved\";247;vV)");
    states.push_back(state());
    run("vV:=False\nvOK:=_8Z Form Set Object Property(vRef;\"Moved\";247;vV)");
    states.push_back(state());
    run("vOK:=True\nvNew:=_8Z Form New Object(vRef;\"button\";\"N1\";100;100;50;20)");
    states.push_back(state());
    run("vOK:=True\nvDoomed:=JSON Parse(\"[\\\"B1\\\"]\")\n_8Z FORM DELETE OBJECTS(vRef;vDoomed)");
    states.push_back(state());
    const size_t steps = states.size() - 1;
    for (size_t i = 1; i <= steps; ++i)
        ASSERT_NE(states[i], states[i - 1]) << "step " << i;
    ASSERT_EQ(undo.CountUndoSteps(), steps);

    // u: undo, r: redo; the walk reaches both ends and turns in between.
    size_t at = steps;
    const auto walk = [&](const std::string& inMoves) {
        for (char move : inMoves) {
            const bool back = move == 'u';
            ASSERT_EQ(fHarness->Run(back ? "vDone:=_8Z FORM UNDO(vRef)\n" : "vDone:=_8Z FORM REDO(vRef)\n"), 0);
            const bool possible = back ? at > 0 : at < steps;
            ASSERT_EQ(fHarness->Bool("vDone"), possible) << move << " at " << at;
            if (possible)
                at = back ? at - 1 : at + 1;
            ASSERT_EQ(state(), states[at]) << move << " to " << at;
            ASSERT_EQ(undo.CountUndoSteps(), at);
            ASSERT_EQ(undo.CountRedoSteps(), steps - at);
        }
    };
    walk("uuruurrruuuuuurrruruuuuuuuuuuu");
    ASSERT_EQ(at, 0u);
    walk("rrrrrrrrrrrruurrurruuuuuuuuuuuuu");
    ASSERT_EQ(at, 0u);

    // All undone, a new change: nothing to redo, and its undo gives the
    // form as opened.
    run("vV:=77\nvOK:=_8Z Form Set Object Property(vRef;\"T1\";214;vV)");
    EXPECT_EQ(undo.CountUndoSteps(), 1u);
    EXPECT_EQ(undo.CountRedoSteps(), 0u);
    ASSERT_EQ(fHarness->Run("vR:=_8Z FORM REDO(vRef)\nvU:=_8Z FORM UNDO(vRef)\n"), 0);
    EXPECT_FALSE(fHarness->Bool("vR"));
    EXPECT_TRUE(fHarness->Bool("vU"));
    EXPECT_EQ(state(), states[0]);

    // Closed with groups of several kinds on both sides.
    run("vV:=\"Moved\"\nvOK:=_8Z Form Set Object Property(vRef;\"B2\";201;vV)");
    run("vV:=52\nvOK:=_8Z Form Set Object Property(vRef;\"Moved\";210;vV)");
    run("vOK:=True\nvDoomed:=JSON Parse(\"[\\\"B1\\\"]\")\n_8Z FORM DELETE OBJECTS(vRef;vDoomed)");
    run("vV:=\"hidden\"\nvOK:=_8Z Form Set Object Property(vRef;\"T1\";180;vV)");
    ASSERT_EQ(fHarness->Run("vU:=_8Z FORM UNDO(vRef)\nvU:=_8Z FORM UNDO(vRef)\n"), 0);
    ASSERT_TRUE(fHarness->Bool("vU"));
    EXPECT_EQ(undo.CountUndoSteps(), 2u);
    EXPECT_EQ(undo.CountRedoSteps(), 2u);
    ASSERT_EQ(fHarness->Run("_8Z FORM CLOSE(vRef)\n"), 0);
    EXPECT_EQ(Document(), nullptr);
}
