// Project forms edited by methods with no editor window: a temporary copy of
// a small project (a form with buttons and a text, an object method file) is
// opened by the form document commands run through the interpreter, edited,
// undone and redone, saved and closed; the saved form is compared by jq -S
// and the method files are checked on disk. Bad references, unknown names
// and properties, and paths leaving the form's folder are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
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
#include "platform/core/VLog.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "tests/formeditor/support/TestWidgets.h"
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
std::string SortedJSON(const fs::path& inFile)
{
    std::string output;
    // The document stamps what it saves with its "$8z" kind and version,
    // and "geometryStamp" only ever grows (what caches the objects'
    // geometry watches it): neither is part of the form's content.
    const std::string command = "jq -S 'del(.\"$8z\", .geometryStamp)' '" + inFile.string() + "' 2>/dev/null";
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

std::string SortedJSONText(const fs::path& inScratch, const std::string& inJSON)
{
    WriteBytes(inScratch, inJSON);
    return SortedJSON(inScratch);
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
// changed and its method file made.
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
        "B3": GOLDEN_B3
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
        R"({"type": "button", "left": 100, "top": 100, "width": 50, "height": 20, "text": "Button"})";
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
    EXPECT_EQ(fHarness->Text("vNames"), "H0,B2,T1,B3,T2");
    EXPECT_EQ(layouteditor_GetOpenReferences().size(), 0u);

    EXPECT_EQ(SortedJSON(FormFile()), Edited());
    EXPECT_FALSE(fs::exists(Method("B1.8zm")));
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
    EXPECT_EQ(fHarness->Real("vUndone"), 9);
    EXPECT_FALSE(fHarness->Bool("vMore"));
    ASSERT_NE(Document(), nullptr);
    ASSERT_TRUE(Document()->Save());
    EXPECT_EQ(SortedJSON(FormFile()), fOriginal);
    EXPECT_EQ(ReadBytes(Method("B1.8zm")), kB1Method);
    EXPECT_FALSE(fs::exists(Method("B2.8zm")));
    EXPECT_FALSE(fs::exists(FormFolder() / "method.8zm"));

    // Redone: the edited state again.
    ASSERT_EQ(fHarness->Run("vRedone:=0\nWhile (_8Z FORM REDO(vRef))\nvRedone:=vRedone+1\nEnd while\n"), 0);
    EXPECT_EQ(fHarness->Real("vRedone"), 9);
    ASSERT_TRUE(Document()->Save());
    EXPECT_EQ(SortedJSON(FormFile()), Edited());
    EXPECT_FALSE(fs::exists(Method("B1.8zm")));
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
    // Reading changed nothing: closing with a save writes the same form.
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
