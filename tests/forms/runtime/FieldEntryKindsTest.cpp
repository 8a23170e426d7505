// Typing into the fields of a record through a table's form over a real
// engine base: each kind of field (text, real, integer, date, time and
// object as JSON) shows what is typed while it has the focus, takes the
// converted value when the focus leaves, runs On Data Change once per
// validated change and shows its display form afterwards; the record
// saved holds the values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VIntlMgr.h"
#include "values/context/VApplicationDatabases.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VWindowServer.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/forms/support/KeyInput.h"

using namespace ovak;
using formstest::kReturn;
using formstest::kTab;

namespace {

constexpr int16_t kKinds = 3;

// One entry per field, in the entry order; each logs its On Data Change.
const char* kKindsForm = R"({
  "width": 300, "height": 220,
  "pages": [null, {"objects": {
    "label": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20, "dataSource": "[Kinds]Label",
              "method": "log.8Zm", "events": ["onDataChange"]},
    "amount": {"type": "input", "left": 5, "top": 35, "width": 150, "height": 20, "dataSource": "[Kinds]Amount",
               "numberFormat": "###0.00", "method": "log.8Zm", "events": ["onDataChange"]},
    "count": {"type": "input", "left": 5, "top": 65, "width": 150, "height": 20, "dataSource": "[Kinds]Count",
              "method": "log.8Zm", "events": ["onDataChange"]},
    "day": {"type": "input", "left": 5, "top": 95, "width": 150, "height": 20, "dataSource": "[Kinds]Day",
            "method": "log.8Zm", "events": ["onDataChange"]},
    "at": {"type": "input", "left": 5, "top": 125, "width": 150, "height": 20, "dataSource": "[Kinds]At",
           "method": "log.8Zm", "events": ["onDataChange"]},
    "data": {"type": "input", "left": 5, "top": 155, "width": 150, "height": 20, "dataSource": "[Kinds]Data",
             "method": "log.8Zm", "events": ["onDataChange"]}
  }}]
})";

class FieldEntryKindsTest : public datatest::DataFixture {
protected:
    static void SetUpTestSuite()
    {
        // Before the first harness makes the language definition.
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        DataFixture::SetUp();
        VWindowServer::Get().Reset();
        fManager = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fManager.get());
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> kinds(
            fBase->CreateTable(VString("Kinds"),
                               {datatest::FieldDef("Label", DB8Z_String, 20), datatest::FieldDef("Amount", DB8Z_Real),
                                datatest::FieldDef("Count", DB8Z_Long), datatest::FieldDef("Day", DB8Z_Time),
                                datatest::FieldDef("At", DB8Z_Duration), datatest::FieldDef("Data", DB8Z_Object),
                                datatest::FieldDef("Notes", DB8Z_Text)},
                               err),
            false);
        ASSERT_TRUE(kinds) << err;
        ASSERT_TRUE(InitTableProxies());
        std::string pattern = (std::filesystem::temp_directory_path() / "fieldkindsXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        std::ofstream(fFolder + "/form.8ZForm") << kKindsForm;
        std::ofstream(fFolder + "/log.8Zm") << "vEvents:=vEvents+Form event.objectName+\";\"";
    }
    void TearDown() override
    {
        if (fEntry) {
            fEntry->Cancel();
            fEntry->Close();
        }
        fEntry.reset();
        fForm = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
        V8ZWindowManager::SetApplicationManager(nullptr);
        fManager.reset();
        VWindowServer::Get().Reset();
        DataFixture::TearDown();
    }

    // The form of Kinds over a new record, opened in a window.
    void Open()
    {
        ASSERT_EQ(fHarness->Run("vEvents:=\"\""), 0);
        ASSERT_TRUE(Table(kKinds)->CreateRecord(0));
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString((fFolder + "/form.8ZForm").c_str()))));
        VDB8ZTableProxy* kinds = fDatabase.Get()->GetCritHandle(kKinds);
        fForm =
            AdoptRef(VJSONFormLoader::CreateForm(env, fDatabase.Get(), kinds, file.Get(), VString("Kinds"), nullptr));
        ASSERT_TRUE(fForm);
        fWindow = VWindowServer::Get().CreateWindow(VRect{100, 100, 300, 220}, VString("kinds"), 8, 0);
        fEntry = std::make_unique<saisierec_runtime>(fDatabase.Get(), kinds, &fHarness->Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        fEntry->Resize(300, 220);
    }
    // The form of Kinds with these objects only, in place of the one with
    // an entry per field.
    void WriteForm(const std::string& inObjects)
    {
        std::ofstream(fFolder + "/form.8ZForm")
            << R"({"width": 300, "height": 220, "pages": [null, {"objects": {)" + inObjects + "}}]}";
    }
    void Close()
    {
        fEntry->Cancel();
        fEntry->Close();
        fEntry.reset();
        ASSERT_TRUE(Table(kKinds)->UnloadCurrentRecord(false));
    }
    // Keys through the data entry's event road, one character at a time.
    void Key(uint16_t inCode, const VString& inText, uint32_t inModifiers = 0)
    {
        auto key = AdoptRef(new VKeyEvent(kEventSub_KeyDown, fWindow, fTicks += 10, inText, inCode, inModifiers));
        V8ZApplicationEvent event(key.Get());
        (void)fEntry->HandleEvent(&event);
    }
    void Type(const std::string& inText)
    {
        for (char c : inText)
            Key(0, VString(std::string(1, c).c_str()), kModifier_TextInput);
    }
    std::string FocusedText()
    {
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(fEntry->GetFocus());
        return edit != nullptr && edit->HasTextEdit() ? edit->GetVFrameTextEdit()->GetText().ToStdString()
                                                      : "<no entry>";
    }
    std::string Shown(const char* inName)
    {
        auto* control = dynamic_cast<VFormObject_Control*>(fEntry->FindObjectByName(VString(inName)));
        VString shown;
        if (control == nullptr || !control->GetTextValueForDisplay(shown, nullptr))
            return "<none>";
        return shown.ToStdString();
    }
    // The field's value as the language gives it as text.
    std::string Field(const char* inField)
    {
        const std::string command = std::string(inField) == "Data" ? "JSON Stringify" : "Value to text";
        if (fHarness->Run("vFieldText:=" + command + "([Kinds]" + inField + ")") != 0)
            return "<error>";
        return fHarness->Text("vFieldText");
    }

    std::unique_ptr<V8ZWindowManager> fManager;
    std::string fFolder;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    uint32_t fTicks = 1000;
};

}   // namespace

TEST_F(FieldEntryKindsTest, TypedTextOfEachFieldKindIsStoredOnceAndShownInItsDisplayFormAfterLeaving)
{
    struct Case {
        const char* name;
        const char* field;
        const char* typed;
        const char* shown;    // the display form once left
        const char* stored;   // the field's value as text, after the record is saved and read again
    };
    const Case cases[] = {
        {"label", "Label", "hello", "hello", "hello"},
        {"amount", "Amount", "2.5", "2.50", "2.5"},
        {"count", "Count", "42", "42", "42"},
        {"day", "Day", "12/17/2026", "12/17/2026", "12/17/26"},
        {"at", "At", "10:30:00", "10:30:00", "10:30:00"},
        {"data", "Data", R"({"a":1})", "{\n\t\"a\": 1\n}", R"({"a":1})"},   // shown indented
    };
    Open();
    ASSERT_NE(fEntry->GetFocus(), nullptr);
    std::vector<std::string> focused, shown, events;
    for (const Case& c : cases) {
        ASSERT_EQ(fEntry->GetFocus()->GetName().ToStdString(), c.name);
        Type(c.typed);
        focused.push_back(FocusedText());
        Key(kTab, VString("\t"));
        shown.push_back(Shown(c.name));
        events.push_back(fHarness->Text("vEvents"));
    }
    // Round the form again without typing: nothing changes, no event.
    for (size_t i = 0; i < std::size(cases); ++i)
        Key(kTab, VString("\t"));
    const std::string eventsAfterRound = fHarness->Text("vEvents");
    (void)fEntry->MoveFocus(nullptr);
    std::string expectedEvents;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(focused[i], cases[i].typed);   // the entry form while focused
        EXPECT_EQ(shown[i], cases[i].shown);
        expectedEvents += std::string(cases[i].name) + ";";
        EXPECT_EQ(events[i], expectedEvents);   // On Data Change once, when it was left
    }
    EXPECT_EQ(eventsAfterRound, expectedEvents);
    // The record goes to the engine and comes back with the typed values.
    VDBTableContext* t = Table(kKinds);
    ASSERT_TRUE(t->SaveCurrentRecord(0));
    ASSERT_TRUE(t->UnloadCurrentRecord(false));
    t->AllRecords(0);
    ASSERT_EQ(t->CountSelectedRecords(), 1);
    ASSERT_TRUE(t->GotoSelectedRecord(0, 4));
    for (const Case& c : cases)
        EXPECT_EQ(Field(c.field), c.stored) << c.name;
    ASSERT_TRUE(t->UnloadCurrentRecord(false));
}

// Typed text a field's kind refuses: one alert, the field keeps its value,
// the entry keeps the focus with the typed text selected, and no On Data
// Change runs; the field's value comes back as the entry form when the
// entry is focused again.
TEST_F(FieldEntryKindsTest, TextAFieldsKindRefusesLeavesTheFieldAndKeepsTheTypedTextSelected)
{
    struct Case {
        const char* name;
        const char* field;
        int tabs;   // from the first entry
        const char* typed;
        const char* message;
        const char* kept;   // the field's value as text
    };
    const Case cases[] = {
        {"count", "Count", 2, "12a", "The value must be a whole number from -2147483648 to 2147483647.", "0"},
        {"data", "Data", 5, "[1, 2]", "Needs a JSON object or undefined.", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        for (int i = 0; i < c.tabs; ++i)
            Key(kTab, VString("\t"));
        ASSERT_EQ(fEntry->GetFocus()->GetName().ToStdString(), c.name);
        VScriptedAnswers::Get().Reset();
        Type(c.typed);
        Key(kTab, VString("\t"));
        std::vector<std::string> alerts;
        for (const VScriptedQuestion& q : VScriptedAnswers::Get().GetQuestions())
            if (q.fKind == EQuestionKind::kAlert)
                alerts.push_back(q.fMessage.ToStdString());
        EXPECT_EQ(alerts, std::vector<std::string>{c.message});
        EXPECT_EQ(fEntry->GetFocus()->GetName().ToStdString(), c.name);
        EXPECT_EQ(FocusedText(), c.typed);
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(fEntry->GetFocus());
        ASSERT_NE(edit, nullptr);
        int32_t start = -1, end = -1;
        edit->GetVFrameTextEdit()->GetSelection(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, int32_t(std::string(c.typed).size()));
        EXPECT_EQ(fHarness->Text("vEvents"), "");
        EXPECT_EQ(Field(c.field), c.kept);
        fEntry->Cancel();
        fEntry->Close();
        fEntry.reset();
        ASSERT_TRUE(Table(kKinds)->UnloadCurrentRecord(false));
    }
}

// Return in a multi-line entry (asked for, or tall enough when automatic)
// is a line break only over a text or object field, whatever the kind a
// form's input without a type hint declares; over any other field, and in
// a single-line entry, it validates the record.
TEST_F(FieldEntryKindsTest, ReturnBreaksALineOnlyInAMultiLineTextOrObjectField)
{
    struct Field {
        const char* name;
        const char* typed;   // a value the field's kind takes
    } const fields[] = {{"Label", "hello"},    {"Notes", "hello"}, {"Amount", "2.5"},     {"Count", "42"},
                        {"Day", "12/17/2026"}, {"At", "10:30:00"}, {"Data", R"({"a":1})"}};
    struct Setting {
        const char* name;
        const char* key;   // added to the entry's definition
        int height;
        bool multiLine;
    } const settings[] = {
        {"multi-line", R"("multiline": "yes",)", 60, true},
        {"automatic and tall", "", 60, true},
        {"single-line", R"("multiline": "no",)", 60, false},
        {"automatic and short", "", 20, false},
    };
    for (const Setting& setting : settings) {
        for (const Field& field : fields) {
            SCOPED_TRACE(std::string(setting.name) + " " + field.name);
            const std::string name(field.name);
            const bool breaks = setting.multiLine && (name == "Notes" || name == "Data");
            WriteForm(R"("e": {"type": "input", "left": 5, "top": 5, "width": 150, )" + std::string(setting.key) +
                      R"( "height": )" + std::to_string(setting.height) + R"(, "dataSource": "[Kinds])" + name +
                      R"("})");
            Open();
            ASSERT_EQ(fEntry->GetFocus()->GetName().ToStdString(), "e");
            Key(kTab, VString("\t"));   // back to itself, its text selected
            Type(field.typed);
            Key(kReturn, VString("\r"));
            EXPECT_EQ(fEntry->IsDone(), !breaks);
            if (breaks) {
                Type("2");
                // (An empty object field shows "undefined" before it.)
                EXPECT_TRUE(FocusedText().ends_with(field.typed + std::string("\r2"))) << FocusedText();
            }
            Close();
        }
    }
}

// The entry filter of a field's entry without a type hint is read for the
// field's kind: a number filter's neutral separators become the settings'
// ones on a real field, and stay as written on a text field.
TEST_F(FieldEntryKindsTest, AFieldsEntryFilterIsReadForTheFieldsKind)
{
    struct Restore {
        VRefPtr<VIntlMgr> fBefore{VIntlMgr::GetDefaultMgr()};
        ~Restore()
        {
            VIntlMgr::SetDefaultMgr(fBefore.Get());
            SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
        }
    } restore;
    // Formats are localized for the application's database (its settings
    // keep the default: neutral separators).
    static V8ZDatabase* sDatabase;
    sDatabase = fDatabase.Get();
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return sDatabase; };
    SetApplicationDatabaseHooks(hooks);
    VRefPtr<VIntlMgr> german = AdoptRef(VIntlMgr::Create("de_DE"));
    ASSERT_TRUE(german);
    VIntlMgr::SetDefaultMgr(german.Get());
    WriteForm(R"("amount": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 20,
                            "dataSource": "[Kinds]Amount", "entryFilter": "###.##"},
                 "label": {"type": "input", "left": 5, "top": 35, "width": 150, "height": 20,
                           "dataSource": "[Kinds]Label", "entryFilter": "###.##"})");
    Open();
    std::vector<std::string> filters;
    for (const char* name : {"amount", "label"}) {
        ASSERT_EQ(fEntry->GetFocus()->GetName().ToStdString(), name);
        auto* control = dynamic_cast<VFormObject_Control*>(fEntry->GetFocus());
        ASSERT_NE(control, nullptr);
        VRefPtr<VEntryFilterMask> mask = AdoptRef(control->RetainEntryFilterMask());
        filters.push_back(mask ? mask->GetFilter().ToStdString() : "<none>");
        Key(kTab, VString("\t"));
    }
    Close();
    EXPECT_EQ(filters, (std::vector<std::string>{"###,##", "###.##"}));
}
