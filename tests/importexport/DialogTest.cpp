// The import and export dialogs on the product's own forms, played by a
// scripted user: pages per format and direction, format switches and their
// delimiter and platform effects, the DTD radio buttons, the title rules,
// settings documents saved and loaded back, the character fields, and
// validated dialogs that run the import or the export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabase_engine.h"
#include "importexport/detail/IE.h"
#include "importexport/IECommands.h"
#include "importexport/IEEntryPoints.h"
#include "importexport/dialog/VIEDialogDelegate.h"
#include "importexport/dialog/detail/VIEDialogSettings.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VValueBag.h"
#include "tests/support/VGuiDriver.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/VTree.h"
#include "values/calling/Runtime8zLink.h"
#include "values/context/VCalcBlock.h"
#include "values/calling/VDialogPresenter.h"

namespace {

using namespace ovak::ie;
using ovak::VString;
using ovak::VValueBag;
using Key = VValueBag::StKey;

// Opens the dialogs on the forms of the product and plays the user with
// the script given for each form name (none: the dialog is cancelled).
class ScriptedPresenter : public I8ZDialogPresenter {
public:
    explicit ScriptedPresenter(ovak::V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current())
    {
        Current() = this;
    }
    ~ScriptedPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription,
                      bool) override
    {
        return V8ZDialog::Create(fBase, inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const VString& inText) override
    {
        if (fHeadless)
            fLogged.push_back(inText.ToStdString());
        return fHeadless;
    }
    bool IsHeadless() const override { return fHeadless; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    // Each pass of the modal loop plays the next step; none left: cancelled.
    bool RunModal(V8ZDialog* inDialog) override
    {
        auto it = fScripts.find(inDialog->GetFormName().ToStdString());
        if (it == fScripts.end() || it->second.empty())
            return false;
        auto step = it->second.front();
        it->second.erase(it->second.begin());
        step(inDialog);
        return true;
    }
    void Play(const std::string& inForm, std::vector<std::function<void(V8ZDialog*)>> inSteps)
    {
        fScripts[inForm] = std::move(inSteps);
    }

    ovak::V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
    bool fHeadless = false;
    std::map<std::string, std::vector<std::function<void(V8ZDialog*)>>> fScripts;
    std::vector<std::string> fLogged;
};

// The handlers are installed before the language definition is built.
const bool sInstalled = [] {
    importexport_InstallCommands();
    return true;
}();

class IEDialogTest : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann Lee", 1, 12.5);
        AddClient("Bo", 2, -3.25);
        Table(kClients)->AllRecords(0);
        ovak::VRefPtr<ovak::VFolder> resources = ovak::AdoptRef(
            new ovak::VFolder(ovak::VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fPresenter = std::make_unique<ScriptedPresenter>(fDialogs.Get());
    }
    void TearDown() override
    {
        fPresenter.reset();
        fDialogs = nullptr;
        DataFixture::TearDown();
    }
    std::string Path(const char* inName) const { return fDir + "/" + inName; }
    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static VIEDialogDelegate* Delegate(V8ZDialog* inDialog)
    {
        return dynamic_cast<VIEDialogDelegate*>(inDialog->GetDelegate());
    }
    static std::vector<int32_t> Pages(V8ZDialog* inDialog)
    {
        std::vector<int32_t> out;
        const ovak::VTree* pages = Delegate(inDialog)->GetPages();
        for (size_t i = 0; i < pages->GetChildCount(); ++i)
            out.push_back(pages->GetChildAt(i)->GetIdentifier());
        return out;
    }
    static bool On(V8ZDialog* inDialog, const char* inName)
    {
        bool on = false;
        return inDialog->GetBool(VString(inName), on) && on;
    }
    static std::string Text(V8ZDialog* inDialog, const char* inName)
    {
        VString s;
        (void)inDialog->GetString(VString(inName), s);
        return s.ToStdString();
    }
    // Sets an object's value and fires its action, as the user does.
    static void Choose(V8ZDialog* inDialog, const char* inName, int32_t inElement)
    {
        inDialog->SetLong(VString(inName), inElement);
        inDialog->DoObjectAction(VString(inName));
    }
    static void Type(V8ZDialog* inDialog, const char* inName, const char* inText)
    {
        inDialog->SetString(VString(inName), VString(inText), false);
        inDialog->DoObjectAction(VString(inName));
    }
    static void Tick(V8ZDialog* inDialog, const char* inName, bool inOn)
    {
        inDialog->SetBool(VString(inName), inOn, false);
        inDialog->DoObjectAction(VString(inName));
    }

    ScriptedPresenter& Presenter() { return *fPresenter; }
    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> fDialogs;
    std::unique_ptr<ScriptedPresenter> fPresenter;
    ovak::VGuiDriver fDriver;
};

// The export dialog: pages for each format, the tabs, format switches and
// the field delimiter, the DTD radio buttons, the title; validated, the
// export runs with the dialog's settings.
TEST_F(IEDialogTest, ExportDialogPagesFormatsAndRun)
{
    bool played = false;
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         played = true;
                         VIEDialogDelegate* delegate = Delegate(d);
                         ASSERT_NE(delegate, nullptr);
                         VIEDialogSettings* model = delegate->GetModel();
                         EXPECT_EQ(delegate->GetFormats()->GetChildCount(), 7u);
                         EXPECT_EQ(Pages(d), (std::vector<int32_t>{1, 2, 3, 5}));
                         EXPECT_EQ(d->GetPage(), 1);
                         EXPECT_TRUE(d->GetEnabled(VString("b_OK"), false));   // default fields of the table

                         // Fixed-width text empties the field delimiter; text puts the tab back.
                         Choose(d, "a_Format", 2);
                         EXPECT_EQ(Pages(d), (std::vector<int32_t>{1, 2, 3, 5, 4}));
                         EXPECT_TRUE(model->GetEndField().empty());
                         Choose(d, "a_Format", 1);
                         EXPECT_EQ(model->GetEndField(), "\t");

                         // XML: pages 1, 6, 5 from page 1; the third tab is page 5, a tab
                         // beyond the list its last page.
                         Choose(d, "a_Format", 7);
                         EXPECT_EQ(Pages(d), (std::vector<int32_t>{1, 6, 5}));
                         EXPECT_EQ(d->GetPage(), 1);
                         delegate->SelectPageTab(3);
                         EXPECT_EQ(d->GetPage(), 5);
                         delegate->SelectPageTab(9);
                         EXPECT_EQ(d->GetPage(), 5);
                         delegate->SelectPageTab(2);
                         EXPECT_EQ(d->GetPage(), 6);

                         // The DTD radio buttons.
                         EXPECT_TRUE(On(d, "r_NoDTD"));
                         d->DoObjectAction(VString("r_OutsideDTD"));
                         EXPECT_TRUE(On(d, "r_OutsideDTD"));
                         EXPECT_FALSE(On(d, "r_NoDTD"));
                         EXPECT_TRUE(d->GetEnabled(VString("b_BrowseExternalDTD"), false));
                         d->DoObjectAction(VString("r_InsideDTD"));
                         EXPECT_TRUE(On(d, "r_InsideDTD"));
                         EXPECT_FALSE(On(d, "r_OutsideDTD"));
                         EXPECT_FALSE(d->GetEnabled(VString("b_BrowseExternalDTD"), false));

                         // The own binary format: no settings page.
                         Choose(d, "a_Format", 6);
                         EXPECT_TRUE(Pages(d).empty());

                         // Back to text with a title line; validated.
                         Choose(d, "a_Format", 1);
                         EXPECT_FALSE(d->GetVisible(VString("v_Title"), false));
                         d->SetString(VString("v_Title"), VString("Clients"), false);
                         Tick(d, "ck_Title", true);
                         EXPECT_TRUE(d->GetVisible(VString("v_Title"), false));
                         EXPECT_EQ(Text(d, "v_Title"), "Clients");
                         Tick(d, "ck_BOM", false);
                         Choose(d, "a_EndRec", 3);   // line feed: the platform follows
                         EXPECT_EQ(model->GetPlatform(), kIE_PlatformLF);
                         model->SetFilePath(VString(Path("dialog.txt")));
                         d->DoObjectAction(VString("b_OK"));
                     }});
    VString used;
    ovak::VRefPtr<VValueBag> bag = ovak::AdoptRef(new VValueBag());
    ASSERT_TRUE(DoExport(false, &fHarness->Context(), VString(), kClients, bag.Get(), true, used));
    ASSERT_TRUE(played);
    EXPECT_EQ(used.ToStdString(), Path("dialog.txt"));
    EXPECT_EQ(ReadFile(Path("dialog.txt")), "Clients\nAnn Lee\t1\t12.5\nBo\t2\t-3.25\n");
    // The caller's bag holds the dialog's settings.
    const VValueBag* text = bag->GetUniqueElement(Key("text_settings"));
    ASSERT_NE(text, nullptr);
    VString title;
    EXPECT_TRUE(text->GetString(Key("title"), title));
    EXPECT_EQ(title.ToStdString(), "Clients");

    // Cancelled: false, nothing written. Headless: logged, false.
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(Path("no.txt")), kClients, nullptr, true, used));
    Presenter().fHeadless = true;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(Path("no.txt")), kClients, nullptr, true, used));
    EXPECT_FALSE(std::filesystem::exists(Path("no.txt")));
    ASSERT_EQ(Presenter().fLogged.size(), 1u);
    EXPECT_NE(Presenter().fLogged[0].find("NEW_EXPORT"), std::string::npos);
}

// "b_Save" writes a settings document that "b_Load" reads back to the same
// settings; a document that gives no settings leaves the model as it was.
TEST_F(IEDialogTest, SavedSettingsLoadBack)
{
    const std::string doc = Path("saved.8zie-settings");
    std::string saved, reloaded, afterBad;
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogSettings* model = Delegate(d)->GetModel();
                         Choose(d, "a_Format", 7);
                         d->DoObjectAction(VString("r_InsideDTD"));
                         Tick(d, "ck_Indented", false);
                         Tick(d, "r_all", true);
                         d->DoObjectAction(VString("r_All"));
                         fDriver.AnswerNextSaveFile(VString(doc));
                         d->DoObjectAction(VString("b_Save"));
                         model->GetBag()->DumpXML(saved, VString("settings-import-export"), false);

                         Choose(d, "a_Format", 1);
                         Tick(d, "ck_LineNumber", true);
                         fDriver.AnswerNextOpenFile(VString(doc));
                         d->DoObjectAction(VString("b_Load"));
                         model->GetBag()->DumpXML(reloaded, VString("settings-import-export"), false);
                         EXPECT_EQ(Pages(d), (std::vector<int32_t>{1, 6, 5}));
                         EXPECT_TRUE(On(d, "r_InsideDTD"));
                         EXPECT_FALSE(On(d, "ck_Indented"));
                         EXPECT_TRUE(On(d, "r_all"));

                         std::ofstream(Path("junk.txt")) << "not settings";
                         fDriver.AnswerNextOpenFile(VString(Path("junk.txt")));
                         d->DoObjectAction(VString("b_Load"));
                         model->GetBag()->DumpXML(afterBad, VString("settings-import-export"), false);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(reloaded, saved);
    EXPECT_EQ(afterBad, saved);
    const std::string text = ReadFile(doc);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<settings-import-export"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(doc + ".part"));
}

// The import dialog: its three formats, the column-title rule, a new table
// whose bad name keeps the dialog open; validated, the import runs.
TEST_F(IEDialogTest, ImportDialogRulesAndRun)
{
    VString used;
    ASSERT_TRUE(DoCmdExport(&fHarness->Context(), VString(Path("in.txt")), kClients, kIE_Text, used));
    VDBTableContext* t = Table(kClients);
    t->AllRecords(0);
    ASSERT_TRUE(t->DeleteSelectedRecords(&fHarness->Context()));

    int shown = 0;
    Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                                        ++shown;
                                        VIEDialogDelegate* delegate = Delegate(d);
                                        VIEDialogSettings* model = delegate->GetModel();
                                        EXPECT_EQ(delegate->GetFormats()->GetChildCount(), 3u);
                                        EXPECT_EQ(Pages(d), (std::vector<int32_t>{1, 2, 3, 5}));
                                        EXPECT_EQ(Text(d, "v_FileName"), Path("in.txt"));
                                        // The table and its three fields, enterable.
                                        ASSERT_EQ(delegate->GetFields()->GetChildCount(), 1u);
                                        EXPECT_EQ(delegate->GetFields()->GetChildAt(0)->GetChildren()->GetChildCount(),
                                                  3u);
                                        EXPECT_TRUE(d->GetEnabled(VString("l_Fields"), false));
                                        // Fixed-width text, then back: delimiter emptied, then a tab; the
                                        // platform stays.
                                        const uint8_t platform = model->GetPlatform();
                                        Choose(d, "a_Format", 2);
                                        EXPECT_TRUE(model->GetEndField().empty());
                                        EXPECT_EQ(Pages(d), (std::vector<int32_t>{1, 2, 3, 4}));
                                        Choose(d, "a_Format", 1);
                                        EXPECT_EQ(model->GetEndField(), "\t");
                                        EXPECT_EQ(model->GetPlatform(), platform);

                                        // A new table: the pop-up hides, the name and the column-title box
                                        // show; column titles raise the first line, unticked it comes back.
                                        EXPECT_FALSE(d->GetVisible(VString("ck_ColumnTitle"), false));
                                        Tick(d, "ck_Create", true);
                                        EXPECT_FALSE(d->GetVisible(VString("a_Table"), false));
                                        EXPECT_TRUE(d->GetVisible(VString("v_TableName"), false));
                                        EXPECT_TRUE(d->GetVisible(VString("ck_ColumnTitle"), false));
                                        Tick(d, "ck_ColumnTitle", true);
                                        EXPECT_EQ(model->GetFirstLine(), 2);
                                        EXPECT_EQ(d->GetLong(VString("v_FirstLine")), 2);
                                        Tick(d, "ck_ColumnTitle", false);
                                        EXPECT_EQ(model->GetFirstLine(), 1);
                                        // A bad name (an empty one) keeps the dialog open.
                                        d->SetString(VString("v_TableName"), VString(), false);
                                        d->DoObjectAction(VString("b_OK"));
                                    },
                                    [&](V8ZDialog* d) {
                                        // Still open, with the name the user typed.
                                        ++shown;
                                        VIEDialogSettings* model = Delegate(d)->GetModel();
                                        EXPECT_FALSE(d->IsDone());
                                        EXPECT_TRUE(model->GetTableName().IsEmpty());
                                        Tick(d, "ck_Create", false);
                                        EXPECT_TRUE(d->GetVisible(VString("a_Table"), false));
                                        EXPECT_EQ(model->GetTable(), kClients);
                                        Tick(d, "rb_Replace", true);
                                        EXPECT_EQ(model->GetModeRec(), 1);
                                        d->DoObjectAction(VString("b_OK"));
                                    }});
    const bool imported = DoImport(false, &fHarness->Context(), VString(Path("in.txt")), nullptr, true, used);
    ASSERT_TRUE(imported);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(used.ToStdString(), Path("in.txt"));
    EXPECT_EQ(Table(kClients)->CountRecords(), 2);

    // An interactive import without a file asks for it first; cancelled,
    // the caller's path is left alone.
    used = VString("as passed");
    fDriver.CancelNext(ovak::EQuestionKind::kFileOpen);
    EXPECT_FALSE(DoImport(false, &fHarness->Context(), VString(), nullptr, true, used));
    EXPECT_EQ(used.ToStdString(), "as passed");
}

// Characters in their three display forms, and typed values that do not
// fit the form.
TEST_F(IEDialogTest, CharacterFields)
{
    const struct {
        std::string fChars;
        uint8_t fDisplay;
        const char* fText;
    } kShown[] = {
        {"\r\n", 2, "13/10"}, {"\r\n", 3, "0D/0A"}, {"\t", 3, "09"}, {";", 1, ";"}, {"", 2, ""}, {"ab", 4, ""},
    };
    for (const auto& c : kShown)
        EXPECT_EQ(VIEDialogDelegate::CharsToString(c.fChars, c.fDisplay).ToStdString(), c.fText) << c.fText;
    const struct {
        const char* fText;
        uint8_t fDisplay;
        std::string fChars;
    } kRead[] = {
        {"0D/0A", 3, "\r\n"}, {"0d/0a", 3, "\r\n"}, {"13/10", 2, "\r\n"},
        {"a/b", 1, "ab"},     {"ab", 1, "a"},       {"x9", 2, ""},
        {"zz/0A", 3, ""},     {"300", 2, ","},      {"1/2/3/4/5", 2, "\x01\x02\x03\x04"},
    };
    for (const auto& c : kRead)
        EXPECT_EQ(VIEDialogDelegate::StringToChar(VString(c.fText), c.fDisplay), c.fChars) << c.fText;

    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogSettings* model = Delegate(d)->GetModel();
                         EXPECT_EQ(d->GetLong(VString("a_FormDel")), 2);   // decimal
                         Type(d, "v_EndRec", "13/10");
                         EXPECT_EQ(Text(d, "v_EndRec"), "13/10");
                         EXPECT_EQ(d->GetLong(VString("a_EndRec")), 2);   // "Return and line feed"
                         EXPECT_EQ(model->GetPlatform(), kIE_PlatformCRLF);
                         Type(d, "v_EndRec", "10");
                         EXPECT_EQ(d->GetLong(VString("a_EndRec")), 3);
                         EXPECT_EQ(model->GetPlatform(), kIE_PlatformLF);
                         // Letters in a decimal field count as 0: no delimiter is kept.
                         Type(d, "v_EndField", "tab");
                         EXPECT_TRUE(model->GetEndField().empty());
                         // The hexadecimal form shows every field again.
                         Choose(d, "a_FormDel", 3);
                         EXPECT_EQ(d->GetLong(VString("a_FormPad")), 3);
                         EXPECT_EQ(Text(d, "v_EndRec"), "0A");
                         Type(d, "v_EndField", "3B");
                         EXPECT_EQ(model->GetEndField(), ";");
                         EXPECT_EQ(d->GetLong(VString("a_EndField")), 2);
                         d->DoObjectAction(VString("b_DefaultDel"));
                         EXPECT_EQ(model->GetEndField(), "\t");
                         EXPECT_EQ(model->GetEndRec(), "\r");
                         EXPECT_EQ(model->GetPlatform(), kIE_PlatformCR);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
}

// A method gives its settings with a third parameter: the dialog shows
// them, and after the validated run the variable holds the dialog's
// settings; an empty variable is filled.
TEST_F(IEDialogTest, CommandsWriteTheSettingsBack)
{
    ASSERT_TRUE(fHarness->SetJSON(
        "vS", "\"<?xml version=\\\"1.0\\\"?><settings-import-export table_no=\\\"1\\\" format=\\\"text\\\" "
              "platform=\\\"unix\\\"><text_settings delimiter_field=\\\"124\\\" delimiter_record=\\\"10\\\" "
              "with_bom=\\\"false\\\"/></settings-import-export>\""));
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         EXPECT_EQ(Text(d, "v_EndField"), "124");
                         Tick(d, "ck_LineNumber", true);
                         d->DoObjectAction(VString("b_OK"));
                     }});
    const std::string file = Path("cmd.txt");
    ASSERT_EQ(fHarness->Run("vX:=0\nExport with settings(\"" + file + "\";vS;vX)"), 0);
    EXPECT_TRUE(OK());
    EXPECT_EQ(fHarness->Text("Document"), file);
    // The ticked line numbers lead each record.
    EXPECT_EQ(ReadFile(file).substr(0, 17), "1|Ann Lee|1|12.5\n");
    const std::string back = fHarness->Text("vS");
    EXPECT_EQ(back.rfind("<?xml", 0), 0u);
    EXPECT_NE(back.find("delimiter_field=\"124\""), std::string::npos);
    EXPECT_NE(back.find("with_line_number=\"1\""), std::string::npos);

    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) { d->DoObjectAction(VString("b_OK")); }});
    // The third parameter is not read: an undefined variable will do.
    ASSERT_EQ(fHarness->Run("vE:=\"\"\nExport with settings(\"" + Path("e.txt") + "\";vE;vUndefined)"), 0);
    EXPECT_TRUE(OK());
    EXPECT_NE(fHarness->Text("vE").find("delimiter_field=\"9\""), std::string::npos) << fHarness->Text("vE");
}

// Previews: at most 50 records of the file or of the selection, entries
// added for the columns that had none, the export's record count.
TEST_F(IEDialogTest, PreviewsOfFiftyRecords)
{
    std::string lines;
    for (int i = 1; i <= 120; ++i)
        lines += "name " + std::to_string(i) + "\t" + std::to_string(i) + "\t1.5\r";
    std::ofstream(Path("many.txt"), std::ios::binary) << lines;

    VIEDialogSettings imp(&fHarness->Context(), true, false);
    auto bag = ovak::AdoptRef(new VValueBag());
    (void)bag->SetString(Key("file_path"), VString(Path("many.txt")));
    (void)bag->SetLong(Key("table_no"), kClients);
    ovak::VRefPtr<VValueBag> text = ovak::AdoptRef(new VValueBag());
    (void)text->SetString(Key("delimiter_field"), VString("9"));
    (void)text->SetString(Key("delimiter_record"), VString("13"));
    ASSERT_TRUE(bag->AddElement(Key("text_settings"), text.Get()));
    imp.FromBag(*bag);
    VIEDialogSettings::Preview preview;
    EXPECT_TRUE(imp.BuildImportPreview(preview));
    ASSERT_EQ(preview.size(), 3u);
    ASSERT_EQ(preview[0].size(), 50u);
    EXPECT_EQ(preview[0][0].ToStdString(), "name 1");
    EXPECT_EQ(preview[1][49].ToStdString(), "50");
    EXPECT_EQ(imp.GetXMLFieldsCount(), 3);
    EXPECT_FALSE(imp.BuildImportPreview(preview));   // the entries are there now

    // A missing file: no path, no grid.
    imp.SetFilePath(VString(Path("gone.txt")));
    (void)imp.BuildImportPreview(preview);
    EXPECT_TRUE(preview.empty());
    EXPECT_TRUE(imp.GetFilePath().IsEmpty());

    // The export preview of the current selection, from the dialog.
    AddClient("Cid", 3, 7);
    Table(kClients)->AllRecords(0);
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         (void)delegate->BuildPreview();
                         EXPECT_EQ(d->GetLong(VString("v_SelRec")), 3);
                         const VIEDialogSettings::Preview& grid = delegate->GetPreview();
                         ASSERT_EQ(grid.size(), 3u);
                         ASSERT_EQ(grid[0].size(), 3u);
                         EXPECT_EQ(grid[0][2].ToStdString(), "Cid");
                         EXPECT_EQ(grid[2][0].ToStdString(), "12.5");
                         // All records: the preview shows them, the selection
                         // of one record stays.
                         Table(kClients)->ReduceCurrentSelection(1);
                         Tick(d, "r_all", true);
                         d->DoObjectAction(VString("r_All"));
                         (void)delegate->BuildPreview();
                         EXPECT_EQ(d->GetLong(VString("v_SelRec")), 3);
                         ASSERT_EQ(delegate->GetPreview()[0].size(), 3u);
                         EXPECT_EQ(delegate->GetPreview()[0][2].ToStdString(), "Cid");
                         EXPECT_EQ(Table(kClients)->CountSelectedRecords(), 1);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
}

}   // namespace

namespace {

// The element of a pop-up list whose identifier is given (0: none).
int32_t ElementOf(const ovak::VTree* inList, int32_t inIdentifier)
{
    for (size_t i = 0; i < inList->GetChildCount(); ++i)
        if (inList->GetChildAt(i)->GetIdentifier() == inIdentifier)
            return int32_t(i + 1);
    return 0;
}

}   // namespace

// The paddings of fixed-width text, the encoding pop-up of each format and
// the platform a format switch resets.
TEST_F(IEDialogTest, PaddingsEncodingsAndPlatforms)
{
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         VIEDialogSettings* model = delegate->GetModel();
                         // Text keeps no paddings: "Other" is shown.
                         EXPECT_EQ(model->GetPadNum(), 0);
                         EXPECT_EQ(d->GetLong(VString("a_PadNum")), 3);
                         // Fixed-width text: space by default; "Zero" in the number drop-down.
                         Choose(d, "a_Format", 2);
                         EXPECT_EQ(model->GetPadNum(), ' ');
                         EXPECT_EQ(d->GetLong(VString("a_PadNum")), 1);
                         Choose(d, "a_PadNum", 2);
                         EXPECT_EQ(model->GetPadNum(), '0');
                         EXPECT_EQ(Text(d, "v_PadNum"), "48");   // decimal display
                         // "Other" keeps the padding; an emptied value field shows it again.
                         Choose(d, "a_PadNum", 3);
                         EXPECT_EQ(model->GetPadNum(), '0');
                         Type(d, "v_PadNum", "");
                         EXPECT_EQ(model->GetPadNum(), '0');
                         EXPECT_EQ(Text(d, "v_PadNum"), "48");
                         Choose(d, "a_FormPad", 1);   // characters
                         EXPECT_EQ(d->GetLong(VString("a_FormDel")), 1);
                         Type(d, "v_PadAlpha", "*");
                         EXPECT_EQ(model->GetPadAlpha(), '*');
                         EXPECT_EQ(d->GetLong(VString("a_PadAlpha")), 2);   // "Other"
                         // "Other" in the record delimiter keeps it.
                         const std::string record = model->GetEndRec();
                         Choose(d, "a_EndRec", 5);
                         EXPECT_EQ(model->GetEndRec(), record);

                         // Text: "defined programmatically" (no name) first, then the sets
                         // without the fixed-width Unicode ones.
                         ovak::VRefPtr<ovak::VTree> encodings;
                         auto list = [&] {
                             double ref = 0;
                             EXPECT_TRUE(d->GetReal(VString("a_Encode_list"), ref));
                             encodings = ovak::AdoptRef(ovak::VTree::GetVTree(int32_t(ref), nullptr));
                             return encodings.Get();
                         };
                         ASSERT_NE(list(), nullptr);
                         EXPECT_EQ(encodings->GetChildAt(0)->GetIdentifier(), 0);
                         EXPECT_EQ(ElementOf(encodings.Get(), ovak::VTC_UTF_16), 0);
                         EXPECT_NE(ElementOf(encodings.Get(), ovak::VTC_IBM437), 0);
                         EXPECT_TRUE(d->GetVisible(VString("a_Encode"), false));
                         EXPECT_TRUE(d->GetEnabled(VString("a_Encode"), false));
                         EXPECT_EQ(d->GetLong(VString("a_Encode")), 1);   // the bag names none
                         Choose(d, "a_Encode", ElementOf(encodings.Get(), ovak::VTC_ISO_8859_1));
                         EXPECT_EQ(model->GetEncodeString().ToStdString(), "ISO-8859-1");
                         Choose(d, "a_Encode", 1);
                         EXPECT_TRUE(model->GetEncodeString().IsEmpty());

                         // dBASE: the DOS set alone, shown but not to be changed.
                         Choose(d, "a_Format", 5);
                         ASSERT_NE(list(), nullptr);
                         EXPECT_EQ(encodings->GetChildCount(), 1u);
                         EXPECT_FALSE(d->GetEnabled(VString("a_Encode"), false));
                         EXPECT_EQ(model->GetEncodeString().ToStdString(), "IBM437");
                         EXPECT_FALSE(d->GetVisible(VString("destination.label"), false));
                         // The own format: neither pop-up.
                         Choose(d, "a_Format", 6);
                         EXPECT_FALSE(d->GetVisible(VString("a_Encode"), false));
                         EXPECT_FALSE(d->GetVisible(VString("a_Platform"), false));
                         // Text with a custom record delimiter, then XML: the platform
                         // goes back to automatic and the record delimiter to CR.
                         Choose(d, "a_Format", 1);
                         Type(d, "v_EndRec", "124");
                         EXPECT_EQ(model->GetPlatform(), kIE_PlatformCustom);
                         Choose(d, "a_Format", 7);
                         EXPECT_EQ(model->GetPlatform(), kIE_PlatformAuto);
                         EXPECT_EQ(model->GetEndRec(), "\r");
                         ASSERT_NE(list(), nullptr);
                         EXPECT_EQ(ElementOf(encodings.Get(), ovak::VTC_UTF_7), 0);
                         // The set kept from dBASE is one XML can write: it stays chosen.
                         const int32_t kept = ElementOf(encodings.Get(), ovak::VTextConverters::GetCharSetFromName(
                                                                             model->GetEncodeString().ToStdString()));
                         EXPECT_NE(kept, 0);
                         EXPECT_EQ(d->GetLong(VString("a_Encode")), kept);
                         EXPECT_TRUE(d->GetVisible(VString("a_Platform"), false));
                         // Pictures and BLOBs of XML exports.
                         Tick(d, "ck_EncodePicture", false);
                         EXPECT_FALSE(model->GetEncodePictureAsPNG());
                         EXPECT_TRUE(model->GetEncodeBinaryWithHeader());
                         // The external DTD, chosen in a file dialog.
                         const std::string dtd = Path("mine.dtd");
                         std::ofstream(dtd) << "<!ELEMENT x ANY>";
                         Tick(d, "r_ReferExternalDTD", true);
                         fDriver.AnswerNextOpenFile(VString(dtd));
                         d->DoObjectAction(VString("b_BrowseExternalDTD"));
                         EXPECT_EQ(model->GetExternalDTDString().ToStdString(), "mine.dtd");
                         EXPECT_EQ(Text(d, "v_ReferExternalDTD"), "mine.dtd");
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
}

// The import's validation against an alternate DTD: its controls follow
// the validation box, the chosen file's path is kept and its name shown.
TEST_F(IEDialogTest, AlternateDTDOfAnXMLImport)
{
    const std::string xml = Path("in.xml");
    VString used;
    ASSERT_TRUE(DoCmdExport(&fHarness->Context(), VString(xml), kClients, kIE_XML, used));
    const std::string dtd = Path("other.dtd");
    std::ofstream(dtd) << "<!ELEMENT x ANY>";
    Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                         VIEDialogSettings* model = Delegate(d)->GetModel();
                         EXPECT_EQ(model->GetFileFormat(), kIE_XML);
                         EXPECT_FALSE(d->GetVisible(VString("a_Encode"), false));   // XML import
                         EXPECT_FALSE(d->GetEnabled(VString("ck_ReferAlternalDTD"), false));
                         Tick(d, "ck_Validation", true);
                         EXPECT_TRUE(d->GetEnabled(VString("ck_ReferAlternalDTD"), false));
                         EXPECT_FALSE(d->GetEnabled(VString("b_BrowseAlternalDTD"), false));
                         Tick(d, "ck_ReferAlternalDTD", true);
                         EXPECT_TRUE(d->GetEnabled(VString("b_BrowseAlternalDTD"), false));
                         fDriver.AnswerNextOpenFile(VString(dtd));
                         d->DoObjectAction(VString("b_BrowseAlternalDTD"));
                         EXPECT_EQ(model->GetAlternalDTDString().ToStdString(), dtd);
                         EXPECT_EQ(Text(d, "v_ReferAlternalDTD"), "other.dtd");
                         // A cancelled file dialog changes nothing.
                         fDriver.CancelNext(ovak::EQuestionKind::kFileOpen);
                         d->DoObjectAction(VString("b_BrowseAlternalDTD"));
                         EXPECT_EQ(model->GetAlternalDTDString().ToStdString(), dtd);
                         Tick(d, "ck_Validation", false);
                         EXPECT_FALSE(On(d, "ck_ReferAlternalDTD"));
                         EXPECT_EQ(Text(d, "v_ReferAlternalDTD"), "");
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    EXPECT_FALSE(DoImport(false, &fHarness->Context(), VString(xml), nullptr, true, used));
}

// The Application mode's Export command offers the settings of its last
// export again; its Import command asks for the file, then shows the
// import dialog.
TEST_F(IEDialogTest, MenuExportsOfferTheLastSettingsAgain)
{
    const std::string file = Path("menu.xml");
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         Choose(d, "a_Format", 7);
                         Tick(d, "ck_Indented", false);
                         fDriver.AnswerNextSaveFile(VString(file));
                         d->DoObjectAction(VString("b_Browse"));
                         d->DoObjectAction(VString("b_OK"));
                     }});
    ASSERT_TRUE(ExportFromMenu(&fHarness->Context(), kClients));
    const std::string first = ReadFile(file);
    EXPECT_NE(first.find("Ann Lee"), std::string::npos);
    EXPECT_EQ(first.find("\n  "), std::string::npos);   // not indented
    std::filesystem::remove(file);

    bool offered = false;
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         offered = true;
                         EXPECT_EQ(d->GetLong(VString("a_Format")), 7);
                         EXPECT_FALSE(On(d, "ck_Indented"));
                         EXPECT_EQ(Text(d, "v_FileName"), file);
                         d->DoObjectAction(VString("b_OK"));
                     }});
    ASSERT_TRUE(ExportFromMenu(&fHarness->Context(), kClients));
    EXPECT_TRUE(offered);
    EXPECT_EQ(ReadFile(file), first);

    // The import: the file first (cancelled: no dialog), then the dialog.
    fDriver.CancelNext(ovak::EQuestionKind::kFileOpen);
    EXPECT_FALSE(ImportFromMenu(&fHarness->Context()));
    bool shown = false;
    Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                         shown = true;
                         EXPECT_EQ(Delegate(d)->GetModel()->GetFileFormat(), kIE_XML);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    fDriver.AnswerNextOpenFile(VString(file));
    EXPECT_FALSE(ImportFromMenu(&fHarness->Context()));
    EXPECT_TRUE(shown);
}

// The form's methods build previews through "C_BUILD_PREVIEW": the grid
// lands in the array they point to, one row per column; the export shows
// its record count in "v_SelRec".
TEST_F(IEDialogTest, PreviewCommandFillsThePointedArray)
{
    auto callPreview = [&] {
        champvar_template<256>* pointer = const_cast<champvar_template<256>*>(fHarness->Cell("vP"));
        calcblock block(&fHarness->Context());
        champvar_template<256> result{};
        result.fKind = CV_Undefined;
        ovak::runtime8zLink link;
        link.fResult = &result;
        link.fBlock = &block;
        link.fParameters = &pointer;
        link.fParameterCount = 1;
        VIEDialogDelegate::C_BUILD_PREVIEW(&link);
        return result.fKind == CV_Long ? cv_Get<int32_t>(result, kCVOffPayload) : -1;
    };
    AddClient("Cy", 3, 7);
    Table(kClients)->AllRecords(0);
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         ASSERT_EQ(fHarness->Run("Declare text array(aGrid;2;2)\nvP:=->aGrid\n"), 0);
                         EXPECT_EQ(callPreview(), 0);   // the entries were there
                         EXPECT_EQ(d->GetLong(VString("v_SelRec")), 3);
                         ASSERT_EQ(fHarness->Run("vCols:=Array length(aGrid)\n"), 0);
                         ASSERT_EQ(fHarness->Run("vName:=aGrid{1}{3}\n"), 0);
                         ASSERT_EQ(fHarness->Run("vCode:=aGrid{2}{2}\n"), 0);
                         EXPECT_EQ(fHarness->Real("vCols"), 3);
                         EXPECT_EQ(fHarness->Text("vName"), "Cy");
                         EXPECT_EQ(fHarness->Text("vCode"), "2");
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));

    // An import of a file of two columns into a table of three: the third
    // entry comes with the preview, which answers 2.
    std::ofstream(Path("two.txt"), std::ios::binary) << "a\t1\rb\t2\r";
    Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                         VIEDialogSettings* model = Delegate(d)->GetModel();
                         model->ClearXMLFields();
                         ASSERT_EQ(fHarness->Run("Declare text array(aGrid;0;0)\nvP:=->aGrid\n"), 0);
                         EXPECT_EQ(callPreview(), 2);
                         EXPECT_EQ(model->GetXMLFieldsCount(), 2);
                         ASSERT_EQ(fHarness->Run("vCols:=Array length(aGrid)\nvLast:=aGrid{2}{2}\n"), 0);
                         EXPECT_EQ(fHarness->Real("vCols"), 2);
                         EXPECT_EQ(fHarness->Text("vLast"), "2");
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    EXPECT_FALSE(DoImport(false, &fHarness->Context(), VString(Path("two.txt")), nullptr, true, used));
}

// Form mode: the forms of the table, the first one bound when the mode is
// chosen, another one chosen in the list, back to fields; validated, the
// export writes the form's columns.
TEST_F(IEDialogTest, FormModeBindsTheChosenForm)
{
    const std::string project = fDir + "/Project/";
    auto writeForm = [&](const char* inName, const char* inJSON) {
        const std::string folder = project + "Sources/TableForms/1/" + inName + "/";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "form.8ZForm") << inJSON;
    };
    std::filesystem::create_directories(project + "Sources/TableForms/1");
    std::ofstream(project + "Clients.8ZProject") << "{}";
    ovak::VFile file(ovak::VFilePath(VString((project + "Clients.8ZProject").c_str())));
    ASSERT_TRUE(fDatabase->_Init_Project(&file));
    writeForm("Amounts", R"({"pages":[null,{"objects":{
        "a":{"type":"input","dataSource":"[Clients]Amount","left":10,"top":10,"width":100,"height":16},
        "t":{"type":"text","text":"label","left":10,"top":30,"width":100,"height":16},
        "n":{"type":"input","dataSource":"[Clients]Name","left":10,"top":50,"width":100,"height":16}}}]})");
    writeForm("Short", R"({"pages":[null,{"objects":{
        "c":{"type":"input","dataSource":"[Clients]Code","left":10,"top":10,"width":100,"height":16},
        "k":{"type":"checkbox","dataSource":"[Clients]Name","left":10,"top":30,"width":100,"height":16},
        "v":{"type":"input","dataSource":"vNote","left":10,"top":50,"width":100,"height":16}}}]})");

    auto entries = [](VIEDialogSettings* inModel) {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= inModel->GetXMLFieldsCount(); ++i) {
            VString name;
            inModel->GetNthName(i, name);
            out.push_back(std::to_string(inModel->GetNthTableNo(i)) + ":" + std::to_string(inModel->GetNthFieldNo(i)) +
                          ":" + name.ToStdString() + ":" + std::to_string(inModel->GetNthKind(i)));
        }
        return out;
    };
    const std::string out = Path("form.txt");
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         VIEDialogSettings* model = delegate->GetModel();
                         EXPECT_EQ(delegate->GetModes()->GetChildCount(), 2u);
                         EXPECT_TRUE(d->GetVisible(VString("l_Fields"), false));
                         EXPECT_FALSE(d->GetVisible(VString("l_Form"), false));
                         Choose(d, "t_Mode_selected", 2);
                         d->DoObjectAction(VString("t_Mode"));
                         ASSERT_EQ(delegate->GetForms()->GetChildCount(), 2u);
                         EXPECT_EQ(delegate->GetForms()->GetChildAt(0)->GetText().ToStdString(), "Amounts");
                         EXPECT_EQ(model->GetFormName().ToStdString(), "Amounts");
                         EXPECT_EQ(entries(model), (std::vector<std::string>{"1:3::1", "1:1::0"}));
                         EXPECT_FALSE(d->GetVisible(VString("l_Fields"), false));
                         EXPECT_TRUE(d->GetVisible(VString("l_Form"), false));
                         // The second form: its field, then its variable (the check box
                         // is no input object).
                         d->SetLong(VString("l_Form_selected"), 2);
                         d->DoObjectAction(VString("l_Form"));
                         EXPECT_EQ(model->GetFormName().ToStdString(), "Short");
                         EXPECT_EQ(entries(model), (std::vector<std::string>{"1:2::9", "0:0:vNote:0"}));
                         // Back to fields: no form, the default entries.
                         Choose(d, "t_Mode_selected", 1);
                         d->DoObjectAction(VString("t_Mode"));
                         EXPECT_TRUE(model->GetFormName().IsEmpty());
                         EXPECT_EQ(model->GetXMLFieldsCount(), 3);
                         EXPECT_TRUE(d->GetVisible(VString("l_Fields"), false));
                         // Form mode again; the export runs with the first form.
                         Choose(d, "t_Mode_selected", 2);
                         d->DoObjectAction(VString("t_Mode"));
                         EXPECT_EQ(d->GetLong(VString("l_Form_selected")), 1);
                         fDriver.AnswerNextSaveFile(VString(out));
                         d->DoObjectAction(VString("b_Browse"));
                         d->DoObjectAction(VString("b_OK"));
                     }});
    VString used;
    ASSERT_TRUE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
    EXPECT_EQ(used.ToStdString(), out);
    EXPECT_EQ(ReadFile(out), "12.5\tAnn Lee\r-3.25\tBo\r");

    // A table without forms: form mode leaves the model without a form.
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         Choose(d, "t_Mode_selected", 2);
                         d->DoObjectAction(VString("t_Mode"));
                         EXPECT_EQ(delegate->GetForms()->GetChildCount(), 0u);
                         EXPECT_TRUE(delegate->GetModel()->GetFormName().IsEmpty());
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kOrders, nullptr, true, used));
}

namespace {

// The texts of a list's items, with their children in brackets.
std::string ListText(const ovak::VTree* inList)
{
    std::string out;
    for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i) {
        const ovak::VTree::Item* item = inList->GetChildAt(i);
        if (!out.empty())
            out += ",";
        out += item->GetText().ToStdString();
        if (item->HasChildren())
            out += "[" + ListText(item->GetChildren()) + "]";
    }
    return out;
}

}   // namespace

// The field list of each format and direction: the kinds it leaves out,
// the fields of a related table under the field that leads to it (exports
// only), and the columns of a new table.
TEST_F(IEDialogTest, FieldListsPerFormatAndDirection)
{
    using namespace ovak;
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> kinds(
        fBase->CreateTable(VString("Kinds"),
                           {datatest::FieldDef("Label", DB8Z_String, 20), datatest::FieldDef("Client", DB8Z_Long),
                            datatest::FieldDef("Data", DB8Z_Blob), datatest::FieldDef("Photo", DB8Z_Image),
                            datatest::FieldDef("Extra", DB8Z_Object)},
                           err),
        false);
    ASSERT_TRUE(kinds) << err;
    VRefPtr<CDB8ZTable> clients(fBase->RetainTable(kClients), false);
    ASSERT_TRUE(clients);
    VRefPtr<CDB8ZRelation> relation(
        fBase->CreateRelation(kinds->GetField(2), clients->GetField(2), VString("client"), VString("kinds"), err),
        false);
    ASSERT_TRUE(relation) << err;
    ASSERT_TRUE(InitTableProxies());
    const int16_t kKinds = 3;

    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         // The tables by name, each element with its number.
                         std::vector<VString> numbers;
                         ASSERT_TRUE(d->GetTextArray(VString("a_C_TableID"), numbers));
                         ASSERT_EQ(numbers.size(), 3u);
                         EXPECT_EQ(numbers[0].ToStdString(), "1");   // Clients, Kinds, Orders
                         EXPECT_EQ(numbers[1].ToStdString(), "3");
                         Choose(d, "a_Table", 2);
                         EXPECT_EQ(delegate->GetModel()->GetTable(), kKinds);
                         EXPECT_EQ(ListText(delegate->GetFields()), "Kinds[Label,Client[Name,Code,Amount]]");
                         EXPECT_FALSE(d->GetEnabled(VString("l_Fields"), false));
                         Choose(d, "a_Format", 7);   // XML
                         EXPECT_EQ(ListText(delegate->GetFields()), "Kinds[Label,Client[Name,Code,Amount],Data,Photo]");
                         Choose(d, "a_Format", 6);   // the own format
                         EXPECT_EQ(ListText(delegate->GetFields()),
                                   "Kinds[Label,Client[Name,Code,Amount],Data,Photo,Extra]");
                         const VTree::Item* field = delegate->GetFields()->GetChildAt(0)->GetChildren()->GetChildAt(2);
                         int32_t id = 0, type = 0;
                         ASSERT_TRUE(field->GetCustomData()->GetLong(VValueBag::StKey("field_id"), id));
                         ASSERT_TRUE(field->GetCustomData()->GetLong(VValueBag::StKey("field_type"), type));
                         EXPECT_EQ(id, 3);
                         EXPECT_EQ(type, 30);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kKinds, nullptr, true, used));

    std::ofstream(Path("k.txt"), std::ios::binary) << "a\t1\rb\t2\r";
    Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         EXPECT_EQ(ListText(delegate->GetFields()), "Clients[Name,Code,Amount]");
                         // No related fields, no BLOBs or pictures for text.
                         Choose(d, "a_Table", 2);
                         EXPECT_EQ(ListText(delegate->GetFields()), "Kinds[Label,Client,Extra]");
                         Tick(d, "ck_Create", true);
                         EXPECT_EQ(ListText(delegate->GetFields()), "Field_1,Field_2");
                         EXPECT_TRUE(delegate->GetFields()->GetChildAt(0)->fEditable);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    EXPECT_FALSE(DoImport(false, &fHarness->Context(), VString(Path("k.txt")), nullptr, true, used));
}

// Under the virtual structure: the table pop-up and the field list show
// the titles and leave the hidden field out, the default entries skip it,
// and an entry of the settings bound to it loses its field.
TEST_F(IEDialogTest, TheVirtualStructureHidesItsFields)
{
    ASSERT_EQ(fHarness->Run("Declare text array(aF;2)\naF{1}:=\"Total\"\naF{2}:=\"Who\"\n"
                            "Declare integer array(aFN;2)\naFN{1}:=3\naFN{2}:=1\n"
                            "Set field titles([Clients];aF;aFN)\n"
                            "Declare text array(aT;2)\naT{1}:=\"People\"\naT{2}:=\"Jobs\"\n"
                            "Declare integer array(aTN;2)\naTN{1}:=1\naTN{2}:=2\nSet table titles(aT;aTN)\n"),
              0);
    auto bag = ovak::AdoptRef(new VValueBag());
    (void)bag->SetLong(Key("table_no"), kClients);
    for (int16_t f : {1, 2, 3}) {
        ovak::VRefPtr<VValueBag> entry = ovak::AdoptRef(new VValueBag());
        (void)entry->SetLong(Key("table_no"), kClients);
        (void)entry->SetLong(Key("field_no"), f);
        (void)entry->SetString(Key("kind"), VString("alpha"));
        ASSERT_TRUE(bag->AddElement(Key("field"), entry.Get()));
    }
    VIEDialogSettings model(&fHarness->Context(), false, true);
    model.FromBag(*bag);
    ASSERT_EQ(model.GetXMLFieldsCount(), 3);
    EXPECT_EQ(model.GetNthFieldNo(1), 1);
    EXPECT_EQ(model.GetNthFieldNo(2), 0);   // Code is hidden
    EXPECT_EQ(model.GetNthTableNo(2), 0);
    model.InitToDefaultExportFields(kClients);
    EXPECT_EQ(model.GetXMLFieldsCount(), 2);

    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         EXPECT_EQ(ListText(delegate->GetFields()), "People[Who,Total]");
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(true, &fHarness->Context(), VString(), kClients, nullptr, true, used));
}

// The dialog forms' methods read and replace the settings through
// "C_GET_SETTINGS" and "C_SET_SETTINGS"; a text that gives no settings
// leaves the model as it was and usable.
TEST_F(IEDialogTest, SettingsCommandsOfTheDialogForms)
{
    auto call = [&](void (*inPatch)(ovak::runtime8zLink*), const char* inVariable, std::string& outText) {
        std::vector<champvar_template<256>*> cells;
        if (inVariable != nullptr)
            cells.push_back(const_cast<champvar_template<256>*>(fHarness->Cell(inVariable)));
        calcblock block(&fHarness->Context());
        champvar_template<256> result{};
        result.fKind = CV_Undefined;
        ovak::runtime8zLink link;
        link.fResult = &result;
        link.fBlock = &block;
        link.fParameters = cells.data();
        link.fParameterCount = int32_t(cells.size());
        inPatch(&link);
        VString text;
        if (result.fKind == CV_Long)
            text = VString(std::to_string(cv_Get<int32_t>(result, kCVOffPayload)).c_str());
        else
            (void)CVToString(result, text);
        DisposeCV(&result);
        outText = text.ToStdString();
    };
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         const ovak::VDialogFormInfo* form = d->GetFormInfo();
                         ASSERT_NE(form, nullptr);
                         for (const char* patch : {"C_GET_SETTINGS", "C_SET_SETTINGS", "C_BUILD_PREVIEW"})
                             EXPECT_NE(form->GetDatabase()->GetProjectMethodPatch(VString(patch)), nullptr) << patch;
                         VIEDialogSettings* model = Delegate(d)->GetModel();
                         std::string xml;
                         call(&VIEDialogDelegate::C_GET_SETTINGS, nullptr, xml);
                         EXPECT_NE(xml.find("<settings-import-export"), std::string::npos) << xml;
                         // The method gives XML settings back: the model takes them.
                         ASSERT_TRUE(fHarness->SetJSON(
                             "vSettings",
                             "\"<?xml version=\\\"1.0\\\"?><settings-import-export table_no=\\\"1\\\" "
                             "format=\\\"xml\\\"><field table_no=\\\"1\\\" field_no=\\\"3\\\" kind=\\\"real\\\"/>"
                             "</settings-import-export>\""));
                         std::string answer;
                         call(&VIEDialogDelegate::C_SET_SETTINGS, "vSettings", answer);
                         EXPECT_EQ(answer, "0");
                         EXPECT_EQ(model->GetFileFormat(), kIE_XML);
                         EXPECT_EQ(model->GetXMLFieldsCount(), 1);
                         EXPECT_TRUE(d->GetEnabled(VString("b_OK"), false));
                         // Junk: nothing changes, the dialog goes on.
                         std::string before;
                         model->GetBag()->DumpXML(before, VString("settings-import-export"), false);
                         ASSERT_TRUE(fHarness->SetJSON("vSettings", "\"no settings here\""));
                         call(&VIEDialogDelegate::C_SET_SETTINGS, "vSettings", answer);
                         std::string after;
                         model->GetBag()->DumpXML(after, VString("settings-import-export"), false);
                         EXPECT_EQ(after, before);
                         Choose(d, "a_Format", 1);
                         EXPECT_EQ(model->GetFileFormat(), kIE_Text);
                         d->DoObjectAction(VString("b_Cancel"));
                     }});
    VString used;
    EXPECT_FALSE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
}

// The field buttons of the dialog forms edit the entries: all removed (the
// dialog cannot be validated), one added from the field list, all the
// table's fields, one removed; validated, the export writes those columns.
TEST_F(IEDialogTest, FieldButtonsEditTheEntries)
{
    const std::string out = Path("buttons.txt");
    Presenter().Play("NEW_EXPORT", {[&](V8ZDialog* d) {
                         VIEDialogDelegate* delegate = Delegate(d);
                         VIEDialogSettings* model = delegate->GetModel();
                         // Choosing the file first: it gives the default entries again.
                         fDriver.AnswerNextSaveFile(VString(out));
                         d->DoObjectAction(VString("b_Browse"));
                         d->DoObjectAction(VString("b_DelAll"));
                         EXPECT_EQ(model->GetXMLFieldsCount(), 0);
                         EXPECT_FALSE(d->GetEnabled(VString("b_OK"), false));
                         d->SetLong(VString("l_Fields_selected"), kClients * 65536 + 3);
                         d->DoObjectAction(VString("b_AddField"));
                         EXPECT_EQ(ListText(delegate->GetEntries()), "Amount");
                         EXPECT_TRUE(d->GetEnabled(VString("b_OK"), false));
                         d->DoObjectAction(VString("b_AddAll"));
                         EXPECT_EQ(ListText(delegate->GetEntries()), "Name,Code,Amount");
                         d->SetLong(VString("l_Entries_selected"), 2);
                         d->DoObjectAction(VString("b_DelField"));
                         EXPECT_EQ(ListText(delegate->GetEntries()), "Name,Amount");
                         // Nothing chosen: nothing added.
                         d->SetLong(VString("l_Fields_selected"), 0);
                         d->DoObjectAction(VString("b_AddField"));
                         EXPECT_EQ(model->GetXMLFieldsCount(), 2);
                         d->DoObjectAction(VString("b_OK"));
                     }});
    VString used;
    ASSERT_TRUE(DoExport(false, &fHarness->Context(), VString(), kClients, nullptr, true, used));
    EXPECT_EQ(ReadFile(out), "Ann Lee\t12.5\rBo\t-3.25\r");
}

// The preview of an import that makes its table: the file's column titles
// name the columns; while the database runs compiled, alert 16 and the
// entries stay as they were.
TEST_F(IEDialogTest, NewTablePreviewNamesItsColumns)
{
    std::ofstream(Path("titled.txt"), std::ios::binary) << "Who\tHow many\rAnn\t3\rBo\t4\r";
    auto bag = ovak::AdoptRef(new VValueBag());
    (void)bag->SetString(Key("file_path"), VString(Path("titled.txt")));
    (void)bag->SetBool(Key("create_table"), true);
    ovak::VRefPtr<VValueBag> text = ovak::AdoptRef(new VValueBag());
    (void)text->SetString(Key("delimiter_field"), VString("9"));
    (void)text->SetString(Key("delimiter_record"), VString("13"));
    (void)text->SetBool(Key("with_column_title"), true);
    (void)text->SetLong(Key("first_imported_line"), 2);
    ASSERT_TRUE(bag->AddElement(Key("text_settings"), text.Get()));
    for (int i = 0; i < 2; ++i) {
        ovak::VRefPtr<VValueBag> entry = ovak::AdoptRef(new VValueBag());
        ASSERT_TRUE(bag->AddElement(Key("field"), entry.Get()));
    }
    auto names = [](const VIEDialogSettings& inModel) {
        std::string out;
        for (int32_t i = 1; i <= inModel.GetXMLFieldsCount(); ++i) {
            VString name;
            inModel.GetNthName(i, name);
            out += (i > 1 ? "," : "") + name.ToStdString();
        }
        return out;
    };
    ovak::V8ZDatabase* host = ovak::db_GetHostDatabase();
    ASSERT_NE(host, nullptr);
    {
        VIEDialogSettings model(&fHarness->Context(), true, false);
        model.FromBag(*bag);
        EXPECT_EQ(names(model), "Field_1,Field_2");
        host->SetCompiled(true);
        ovak::VErrorContext::Current().Clear();
        VIEDialogSettings::Preview preview;
        (void)model.BuildImportPreview(preview);
        host->SetCompiled(false);
        EXPECT_EQ(int32_t(ovak::VErrorContext::Current().GetLastErrorCode() & 0xFFFFFFFF), -1);
        EXPECT_EQ(names(model), "Field_1,Field_2");
        ASSERT_EQ(preview.size(), 2u);
        EXPECT_EQ(preview[0][0].ToStdString(), "Ann");
    }
    ovak::VErrorContext::Current().Clear();
    VIEDialogSettings model(&fHarness->Context(), true, false);
    model.FromBag(*bag);
    VIEDialogSettings::Preview preview;
    (void)model.BuildImportPreview(preview);
    EXPECT_EQ(names(model), "Who,How many");
}

// The new-table box shows only for users who may change the structure.
TEST_F(IEDialogTest, TheNewTableBoxFollowsTheStructureAccess)
{
    static bool sAllowed = false;
    VIEDialogDelegate::SetStructureAccessCheck([] { return sAllowed; });
    std::vector<bool> shown;
    for (bool allowed : {false, true}) {
        sAllowed = allowed;
        Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                             shown.push_back(d->GetVisible(VString("ck_Create"), false));
                             d->DoObjectAction(VString("b_Cancel"));
                         }});
        VString used;
        std::ofstream(Path("one.txt"), std::ios::binary) << "a\r";
        EXPECT_FALSE(DoImport(false, &fHarness->Context(), VString(Path("one.txt")), nullptr, true, used));
    }
    VIEDialogDelegate::SetStructureAccessCheck(nullptr);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

// A fixed-width file chosen as such in the import dialog: each entry reads
// the width of its column, and the validated import gives the records back.
TEST_F(IEDialogTest, FixedWidthImportTakesTheFilesWidths)
{
    const std::string file = Path("fixed.txt");
    VString used;
    ASSERT_TRUE(DoCmdExport(&fHarness->Context(), VString(file), kClients, kIE_FixedText, used));
    VDBTableContext* t = Table(kClients);
    t->AllRecords(0);
    ASSERT_TRUE(t->DeleteSelectedRecords(&fHarness->Context()));
    Presenter().Play("NEW_IMPORT", {[&](V8ZDialog* d) {
                         VIEDialogSettings* model = Delegate(d)->GetModel();
                         Choose(d, "a_Format", 2);
                         ASSERT_EQ(model->GetFileFormat(), kIE_FixedText);
                         ASSERT_EQ(model->GetXMLFieldsCount(), 3);
                         EXPECT_GT(model->GetNthFixedLength(1), 0);
                         d->DoObjectAction(VString("b_OK"));
                     }});
    ASSERT_TRUE(DoImport(false, &fHarness->Context(), VString(file), nullptr, true, used));
    t->AllRecords(0);
    EXPECT_EQ(t->CountSelectedRecords(), 2);
    ASSERT_EQ(fHarness->Run("Order selection by([Clients];[Clients]Code;>)\nGo to first record([Clients])\n"
                            "vN:=[Clients]Name\nvA:=[Clients]Amount\n"),
              0);
    EXPECT_EQ(fHarness->Text("vN"), "Ann Lee");
    EXPECT_EQ(fHarness->Real("vA"), 12.5);
}
