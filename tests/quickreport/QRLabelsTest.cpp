// The product's own labels component, used when the host database has no
// labels component: the wizard of the built-in dialogs base (the
// application's own "8Z Labels" internal component, played by a scripted
// presenter) from the user-mode labels command and from the label command,
// its label documents, and the labels printed into the print job's PDF,
// read back with pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "quickreport/QRCommands.h"
#include "quickreport/detail/VQRLabels.h"
#include "quickreport/VQRReportEntry.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/forms/printing/PdfTools.h"
#include "tests/support/ApplicationStrings.h"
#include "values/calling/VDialogPresenter.h"
#include "values/context/VApplicationDatabases.h"

namespace fs = std::filesystem;
using ovak::V8ZPrintManager_OVAK;
using ovak::VString;

namespace {

ovak::V8ZDatabase* sDialogs = nullptr;

// Plays the dialogs the tests script; any other is cancelled.
class LabelsPresenter : public I8ZDialogPresenter {
public:
    LabelsPresenter() : fPrevious(Current()) { Current() = this; }
    ~LabelsPresenter() override { Current() = fPrevious; }

    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription,
                      bool) override
    {
        return V8ZDialog::Create(ovak::gDatabase_dial8z, inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    bool RunModal(V8ZDialog* inDialog) override
    {
        fShown.push_back(inDialog->GetFormName().ToStdString());
        auto it = fScripts.find(inDialog->GetFormName().ToStdString());
        if (it == fScripts.end())
            return false;
        it->second(inDialog);
        return true;
    }

    std::map<std::string, std::function<void(V8ZDialog*)>> fScripts;
    std::vector<std::string> fShown;

private:
    I8ZDialogPresenter* fPrevious;
};

std::string Text(V8ZDialog* inDialog, const char* inName)
{
    VString s;
    (void)inDialog->GetString(VString(inName), s);
    return s.ToStdString();
}

class QRLabelsTest : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        fStrings = std::make_unique<ApplicationStrings>();
        fOut = fs::path(fDir) / "labels";
        fs::create_directories(fOut);
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.SetPrintSettings(ovak::VPrintSettings());   // A4: "<table name>.pdf"
        manager.SetDefaultFolder(fOut);
        manager.SetDocumentName(VString());
        manager.ClearLastError();
        ovak::VScriptedAnswers::Get().Reset();
        const char* names[] = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus"};
        for (int i = 0; i < 7; ++i)
            AddClient(names[i], 101 + i, 7001 + i);
        Table(kClients)->AllRecords(0);

        // The application's own dialogs base, with its internal components.
        ovak::VRefPtr<ovak::VFolder> resources =
            ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))));
        fDialogs = ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fSavedDialogs = ovak::gDatabase_dial8z;
        ovak::gDatabase_dial8z = fDialogs.Get();
        sDialogs = fDialogs.Get();
        ovak::VApplicationDatabaseHooks hooks;
        hooks.fDialogsDatabase = [] { return sDialogs; };
        ovak::SetApplicationDatabaseHooks(hooks);
        fPresenter = std::make_unique<LabelsPresenter>();
        quickreport_InstallCommands();
        ovak::InstallPrintingCommands();
    }
    void TearDown() override
    {
        fPresenter.reset();
        ovak::SetApplicationDatabaseHooks(ovak::VApplicationDatabaseHooks());
        sDialogs = nullptr;
        ovak::gDatabase_dial8z = fSavedDialogs;
        fDialogs = nullptr;
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.EndPrintingJob();
        manager.ClosePrinter();
        manager.SetDefaultFolder(fs::path());
        manager.ClearLastError();
        manager.SetPrintSettings(ovak::VPrintSettings());
        ovak::VScriptedAnswers::Get().Reset();
        fStrings.reset();
        DataFixture::TearDown();
    }
    std::string Pdf() const { return (fOut / "Clients.pdf").string(); }
    void AcceptNextPrintDialog()
    {
        ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::Fields(ovak::EQuestionKind::kPrint, {}));
    }
    // The wizard's script: checks what it opens with, then fills it in
    // and prints (or cancels with inCancel).
    void ScriptWizard(const std::string& inFields, int inColumns, int inRows, const std::string& inDocument,
                      bool inCancel = false)
    {
        fPresenter->fScripts["LABEL_WIZARD"] = [=, this](V8ZDialog* d) {
            fOpenedTable = d->GetLong(VString("C_MASTER_TABLE"));
            fOpenedFields = Text(d, "vFields");
            fOpenedDocument = Text(d, "C_LABEL_DOCUMENT");
            d->SetString(VString("vFields"), VString(inFields.c_str()), false);
            d->SetLong(VString("vColumns"), inColumns);
            d->SetLong(VString("vRows"), inRows);
            d->SetString(VString("C_LABEL_DOCUMENT"), VString(inDocument.c_str()), false);
            d->DoObjectAction(VString(inCancel ? "bCancel" : "bPrint"));
        };
    }
    static int Count(const std::string& inText, const std::string& inWord)
    {
        int n = 0;
        for (size_t at = inText.find(inWord); at != std::string::npos; at = inText.find(inWord, at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<ApplicationStrings> fStrings;
    fs::path fOut;
    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> fDialogs;
    ovak::V8ZDatabase_dial8z* fSavedDialogs = nullptr;
    std::unique_ptr<LabelsPresenter> fPresenter;
    int32_t fOpenedTable = 0;
    std::string fOpenedFields, fOpenedDocument;
};

// The user-mode command opens the wizard on the table with every field;
// accepted, the layout goes to its document and one label per record to
// paper, two across and three down.
TEST_F(QRLabelsTest, TheUserModeCommandOpensTheWizardWhichSavesAndPrintsItsLayout)
{
    ASSERT_NE(FindBuiltInLabelsComponent(), nullptr);
    const std::string document = (fOut / "clients.lbl").string();
    ScriptWizard("Name, Code", 2, 3, document);
    AcceptNextPrintDialog();
    PrintLabelsInUserMode(&fHarness->Context(), fDatabase.Get(), kClients);

    EXPECT_EQ(fPresenter->fShown, (std::vector<std::string>{"LABEL_WIZARD"}));
    EXPECT_EQ(fOpenedTable, kClients);
    EXPECT_EQ(fOpenedFields, "Name, Code, Amount");
    EXPECT_EQ(fOpenedDocument, "") << "the user-mode command names no document";
    ovak::VScriptedQuestion asked;
    EXPECT_TRUE(ovak::VScriptedAnswers::Get().GetLastQuestion(asked));
    EXPECT_EQ(asked.fKind, ovak::EQuestionKind::kPrint) << "the print dialog was asked";

    std::ifstream saved(document);
    std::stringstream layout;
    layout << saved.rdbuf();
    EXPECT_EQ(layout.str(), R"({"columns":2,"rows":3,"fields":["Name","Code"]})");

    ASSERT_TRUE(fs::exists(Pdf()));
    EXPECT_EQ(pdftest::PageCount(Pdf()), 2) << "seven labels, six a page";
    const std::string text = pdftest::Text(Pdf());
    for (const char* name : {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus", "101", "107"})
        EXPECT_EQ(Count(text, name), 1) << name << "\n" << text;
    EXPECT_EQ(text.find("7001"), std::string::npos) << "the amounts are not on the labels";
    // Two across: Ann and Bob share the first line of labels.
    std::istringstream lines(text);
    bool sideBySide = false;
    for (std::string line; std::getline(lines, line);)
        sideBySide = sideBySide || (line.find("Ann") != std::string::npos && line.find("Bob") != std::string::npos);
    EXPECT_TRUE(sideBySide) << text;
}

// The label command's roads: a label document prints its layout without
// the wizard (and with "*" without the print dialog), the table's output
// form prints the fields that form shows (every field for none), a name
// that names no file opens the wizard on it, and a cancelled wizard prints
// nothing.
TEST_F(QRLabelsTest, TheLabelCommandPrintsADocumentOrTheOutputFormOrOpensTheWizard)
{
    const std::string document = (fOut / "codes.lbl").string();
    {
        std::ofstream out(document);
        out << R"({"columns": 3, "rows": 1, "fields": ["Code", "Unknown"]})";
    }
    ASSERT_EQ(fHarness->Run("Print labels([Clients];\"" + document + "\";*)"), 0);
    EXPECT_TRUE(fPresenter->fShown.empty()) << "no wizard";
    ASSERT_TRUE(fs::exists(Pdf()));
    EXPECT_EQ(pdftest::PageCount(Pdf()), 3) << "three labels a page";
    std::string text = pdftest::Text(Pdf());
    EXPECT_EQ(Count(text, "10"), 7) << text;
    EXPECT_EQ(text.find("Ann"), std::string::npos) << text;

    // No document: the current output form, here none, so every field.
    fs::remove(Pdf());
    AcceptNextPrintDialog();
    ASSERT_EQ(fHarness->Run("Print labels([Clients])"), 0);
    ASSERT_TRUE(fs::exists(Pdf()));
    text = pdftest::Text(Pdf());
    EXPECT_NE(text.find("Ann"), std::string::npos) << text;
    EXPECT_NE(text.find("7001"), std::string::npos) << text;

    // A name of no file: the wizard opens on it; cancelled, nothing prints.
    fs::remove(Pdf());
    const std::string missing = (fOut / "missing.lbl").string();
    ScriptWizard("Name", 1, 1, missing, true);
    ASSERT_EQ(fHarness->Run("Print labels([Clients];\"" + missing + "\")"), 0);
    EXPECT_EQ(fOpenedDocument, missing);
    EXPECT_FALSE(fs::exists(Pdf()));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fHarness->Context().GetOKVariable());
}

}   // namespace
