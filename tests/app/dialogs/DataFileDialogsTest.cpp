// Choosing a data file: the new file's proposed name, the open dialog's
// refusals (another structure's data file, a file that is not a data file),
// the "MissingDataFile" dialog's three choices and its cancel, and the
// opening at start-up that asks for a missing data file and opens the one
// chosen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/detail/V8ZAppFolders.h"
#include "app/dialogs/detail/V8ZDataFileDialogs.h"
#include "project/V8ZProject.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "app/startup/detail/V8ZStartupSelection.h"
#include "DialogPictures.h"
#include "DialogScript.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "tests/app/support/DialogFiles.h"

namespace fs = std::filesystem;
using namespace ovak;
using dialogtest::ScriptedUser;

namespace {

using apptest::Text;
using apptest::Write;

void AnswerOpen(const fs::path& inPath)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, Text(inPath)));
}
void AnswerSave(const fs::path& inPath)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileSave, Text(inPath)));
}

class DataFileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("datafiledlg_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

    // A binary structure and a data file made for it.
    VUUID MakeStructureWithData(const std::string& inName, fs::path* outData)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZBase> base =
            AdoptRef(CDB8ZManager::Get()->CreateBase(Text(fRoot / (inName + ".8zbase")), nullptr, err));
        EXPECT_TRUE(base);
        if (!base)
            return VUUID();
        *outData = fRoot / (inName + ".8ZD");
        EXPECT_EQ(base->CreateDataFile(Text(*outData)), VE_OK);
        base->Close();
        VUUID uuid;
        VFile structure(VFilePath(Text(fRoot / (inName + ".8zbase"))));
        EXPECT_TRUE(GetDatabaseFileProperties(&structure, &uuid, nullptr, nullptr, nullptr));
        return uuid;
    }

    fs::path fRoot;
    ScriptedUser fUser;
};

TEST_F(DataFileDialogs, ANewDataFileIsProposedUnderTheNextFreeName)
{
    const fs::path proposed = fRoot / "data.8ZD";
    EXPECT_EQ(ProposeNewDataFileName(VFilePath(Text(proposed))).ToStdString(), "data.8ZD");
    Write(proposed, "");
    Write(fRoot / "data1.8ZD", "");
    EXPECT_EQ(ProposeNewDataFileName(VFilePath(Text(proposed))).ToStdString(), "data2.8ZD");

    // The save dialog proposes that name in the proposed folder; the chosen
    // path takes the data extension and nothing is created.
    AnswerSave(fRoot / "Other.txt");
    VRefPtr<VFile> file = AdoptRef(SelectNewDataFile(VFilePath(Text(proposed))));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), (fRoot / "Other.8ZD").string());
    EXPECT_FALSE(file->Exists());
    VScriptedQuestion asked;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
    EXPECT_EQ(asked.fDetail.ToStdString(), "data2.8ZD");

    // A file already there is refused with a word and asked again; a
    // cancel gives nothing.
    AnswerSave(proposed);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kFileSave));
    EXPECT_FALSE(AdoptRef(SelectNewDataFile(VFilePath(Text(proposed)))));
    EXPECT_EQ(fUser.fAlerts.size(), 1u);
    EXPECT_TRUE(fs::is_empty(proposed));

    // A folder that cannot be written to (not for root, who writes anywhere).
    if (::geteuid() != 0) {
        fs::create_directories(fRoot / "locked");
        fs::permissions(fRoot / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        AnswerSave(fRoot / "locked" / "new.8ZD");
        EXPECT_FALSE(AdoptRef(SelectNewDataFile(VFilePath(Text(proposed)))));
        EXPECT_EQ(fUser.fAlerts.size(), 2u);
        fs::permissions(fRoot / "locked", fs::perms::owner_all);
    }
}

TEST_F(DataFileDialogs, TheOpenDialogRefusesWhatIsNotThisStructuresDataFile)
{
    fs::path mine, theirs;
    const VUUID structure = MakeStructureWithData("Mine", &mine);
    (void)MakeStructureWithData("Theirs", &theirs);
    ASSERT_FALSE(structure.IsNullUUID());
    Write(fRoot / "notes.8ZD", "these are not records, only words written down by hand");

    AnswerOpen(theirs);
    AnswerOpen(fRoot / "notes.8ZD");
    AnswerOpen(mine);
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(Text(fRoot / ""))));
    VRefPtr<VFile> chosen = AdoptRef(SelectDataFile(folder.Get(), &structure));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetPath().GetPath().ToStdString(), mine.string());
    ASSERT_EQ(fUser.fAlerts.size(), 2u);
    EXPECT_NE(fUser.fAlerts[0].find("another structure"), std::string::npos) << fUser.fAlerts[0];
    EXPECT_NE(fUser.fAlerts[1].find("not a data file"), std::string::npos) << fUser.fAlerts[1];

    // Without a structure to match, any data file will do; a cancel gives none.
    AnswerOpen(theirs);
    chosen = AdoptRef(SelectDataFile(folder.Get(), nullptr));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetPath().GetPath().ToStdString(), theirs.string());
    EXPECT_FALSE(AdoptRef(SelectDataFile(folder.Get(), &structure)));

    // An encrypted data file is taken: its pass phrase is asked when it opens.
    const fs::path sealed = fRoot / "Sealed.8ZD";
    ASSERT_EQ(db8z_SetFileKey(sealed.string(), VString("Walnut 8 Ferry")), VE_OK);
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZBase> base =
            AdoptRef(CDB8ZManager::Get()->CreateBase(Text(fRoot / "Sealed.8zbase"), nullptr, err));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->CreateDataFile(Text(sealed)), VE_OK);
        base->Close();
    }
    db8z_ForgetFileKey(sealed.string());
    ASSERT_EQ(db8z_GetFileEncryption(sealed.string()), DB8ZFileEncryption::kEncrypted);
    const size_t alerts = fUser.fAlerts.size();
    AnswerOpen(sealed);
    chosen = AdoptRef(SelectDataFile(folder.Get(), nullptr));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetPath().GetPath().ToStdString(), sealed.string());
    EXPECT_EQ(fUser.fAlerts.size(), alerts);
}

TEST_F(DataFileDialogs, TheMissingDataFileDialogOpensCreatesOrGoesOnWithoutData)
{
    fs::path data;
    (void)MakeStructureWithData("Shop", &data);
    VFile structure(VFilePath(Text(fRoot / "Shop.8zbase")));
    VFile missing(VFilePath(Text(fRoot / "gone" / "Shop.8ZD")));

    // Open: the message names the database, "bCreate" shows when creation is
    // allowed; the chosen file comes back, not to be created.
    std::string message;
    bool createShown = false;
    fUser.Then("MissingDataFile", [&](V8ZDialog* d) {
        VString title;
        (void)d->GetTitle(VString("Mess0"), false, title);
        message = title.ToStdString();
        createShown = d->GetVisible(VString("bCreate"), false);
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        d->DoObjectAction(VString("bOpen"));
    });
    AnswerOpen(data);
    bool create = true, noData = true;
    VRefPtr<VFile> chosen = AdoptRef(
        VMissingDataFileDialog::SelectDataFileForStructure(&structure, &missing, &create, true, false, &noData));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetPath().GetPath().ToStdString(), data.string());
    EXPECT_FALSE(create);
    EXPECT_FALSE(noData);
    EXPECT_NE(message.find("\"Shop\""), std::string::npos) << message;
    EXPECT_TRUE(createShown);

    // Create: the save dialog starts from the proposed file's folder and
    // name; the file is to be created.
    fs::create_directories(fRoot / "gone");
    fUser.Click("MissingDataFile", "bCreate");
    AnswerSave(fRoot / "gone" / "Fresh");
    chosen = AdoptRef(
        VMissingDataFileDialog::SelectDataFileForStructure(&structure, &missing, &create, true, false, &noData));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetPath().GetPath().ToStdString(), (fRoot / "gone" / "Fresh.8ZD").string());
    EXPECT_TRUE(create);
    VScriptedQuestion asked;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
    EXPECT_EQ(asked.fDetail.ToStdString(), "Shop.8ZD");

    // A cancelled file dialog keeps the dialog open; then no data.
    fUser.Click("MissingDataFile", "bOpen");
    fUser.Click("MissingDataFile", "bNoData");
    chosen = AdoptRef(
        VMissingDataFileDialog::SelectDataFileForStructure(&structure, &missing, &create, true, false, &noData));
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(noData);
    EXPECT_FALSE(create);
    EXPECT_EQ(fUser.Pending("MissingDataFile"), 0u);

    // Cancelling the dialog itself: nothing chosen, nothing created.
    chosen = AdoptRef(
        VMissingDataFileDialog::SelectDataFileForStructure(&structure, &missing, &create, false, false, &noData));
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(noData);
    EXPECT_FALSE(fs::exists(fRoot / "gone" / "Fresh.8ZD"));
}

// The opening at start-up, on a project whose data file is gone.
class MissingDataAtStartup : public DataFileDialogs {
protected:
    static void SetUpTestSuite()
    {
        sBundle = fs::temp_directory_path() / ("datafiledlg_bundle_" + std::to_string(::getpid()));
        fs::create_directories(sBundle / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sBundle / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(Text(sBundle / "bin" / "Sample")));
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sBundle, ec);
    }
    void SetUp() override
    {
        DataFileDialogs::SetUp();
        fProject = fRoot / "Shop" / "Project" / "Shop.8ZProject";
        Write(fProject, "{}");
        Write(fRoot / "Shop" / "Project" / "Sources" / "catalog.8ZCatalog",
              "<base name=\"Shop\"><table name=\"Item\"><field name=\"ID\" type=\"4\"/></table></base>\n");
        ASSERT_TRUE(SetUpApplicationLanguage());
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        DataFileDialogs::TearDown();
    }
    VRefPtr<VDatabaseStartupParameters> Params(const fs::path& inData, bool inCreate)
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(Text(fProject))));
        auto d = AdoptRef(new VFile(VFilePath(Text(inData))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), inCreate);
        return params;
    }

    static fs::path sBundle;
    fs::path fProject;
};

fs::path MissingDataAtStartup::sBundle;

TEST_F(MissingDataAtStartup, TheChosenDataFileIsTheOneThatOpens)
{
    // A data file of the project, made by a first opening.
    const fs::path kept = fRoot / "Kept" / "data.8ZD";
    SetHostDatabase(nullptr);
    ASSERT_NE(TryOpenFile(Params(kept, true).Get(), nullptr, nullptr), nullptr);
    SetHostDatabase(nullptr);
    ASSERT_TRUE(fs::exists(kept));

    fUser.Click("MissingDataFile", "bOpen");
    AnswerOpen(kept);
    auto params = Params(fRoot / "Shop" / "Data" / "data.8ZD", false);
    V8ZDatabase_application* db = TryOpenFile(params.Get(), nullptr, nullptr);
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->GetDataFile(), nullptr);
    EXPECT_EQ(db->GetDataFile()->GetPath().GetPath().ToStdString(), kept.string());
    EXPECT_FALSE(fs::exists(fRoot / "Shop" / "Data" / "data.8ZD"));
    SetHostDatabase(nullptr);

    // Creation is not offered at start-up; going on without data opens the
    // structure alone.
    bool createShown = true;
    fUser.Then("MissingDataFile", [&](V8ZDialog* d) {
        createShown = d->GetVisible(VString("bCreate"), false);
        d->DoObjectAction(VString("bCreate"));   // hidden: nothing happens
        d->DoObjectAction(VString("bNoData"));
    });
    params = Params(fRoot / "Shop" / "Data" / "data.8ZD", false);
    db = TryOpenFile(params.Get(), nullptr, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(createShown);
    EXPECT_TRUE(params->GetDataless());
    EXPECT_EQ(db->GetDataFile(), nullptr);
    EXPECT_FALSE(fs::exists(fRoot / "Shop" / "Data"));
    SetHostDatabase(nullptr);

    // Cancelled: the opening fails as before, and nothing is created.
    VErrorContext::Current().Clear();
    EXPECT_EQ(TryOpenFile(Params(fRoot / "Nowhere" / "data.8ZD", false).Get(), nullptr, nullptr), nullptr);
    EXPECT_FALSE(fs::exists(fRoot / "Nowhere"));
    EXPECT_FALSE(VErrorContext::Current().IsEmpty());
}

}   // namespace

namespace {

// Holding Option while the project opens.
TEST_F(MissingDataAtStartup, TheOptionKeyAsksWhatToDoWithTheData)
{
    struct OptionDown {
        OptionDown() { XMacEvent::SetCurrentModifiers(kModifier_Option); }
        ~OptionDown() { XMacEvent::SetCurrentModifiers(0); }
    } option;
    const fs::path data = fRoot / "Shop" / "Data" / "data.8ZD";
    auto choose = [this](const char* inRadio) {
        fUser.Then("OpenWithAltKey", [inRadio](V8ZDialog* d) {
            d->SetLong(VString("rContinue"), 0);
            d->SetLong(VString(inRadio), 1);
            d->DoObjectAction(VString("oOK"));
        });
    };

    // A new data file under the next free name, then the same one selected.
    fs::create_directories(data.parent_path());
    std::string message;
    fUser.Then("OpenWithAltKey", [&message](V8ZDialog* d) {
        VString title;
        (void)d->GetTitle(VString("oMess"), false, title);
        message = title.ToStdString();
        d->SetLong(VString("rContinue"), 0);
        d->SetLong(VString("rCreateNew"), 1);
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        d->DoObjectAction(VString("oOK"));
    });
    AnswerSave(fRoot / "Shop" / "Data" / "fresh.8ZD");
    SetHostDatabase(nullptr);
    V8ZDatabase_application* db = TryOpenFile(Params(data, false).Get(), nullptr, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetDataFile()->GetPath().GetPath().ToStdString(), (fRoot / "Shop" / "Data" / "fresh.8ZD").string());
    EXPECT_NE(message.find("option (alt)"), std::string::npos) << message;
    SetHostDatabase(nullptr);
    choose("rSelectOther");
    AnswerOpen(fRoot / "Shop" / "Data" / "fresh.8ZD");
    db = TryOpenFile(Params(data, true).Get(), nullptr, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetDataFile()->GetPath().GetPath().ToStdString(), (fRoot / "Shop" / "Data" / "fresh.8ZD").string());
    EXPECT_FALSE(fs::exists(data));
    SetHostDatabase(nullptr);

    // Another data file asked for and the file dialog cancelled: nothing
    // opens, after the quitting alert; the dialog cancelled: nothing opens.
    choose("rSelectOther");
    EXPECT_EQ(TryOpenFile(Params(data, true).Get(), nullptr, nullptr), nullptr);
    ASSERT_EQ(fUser.fAlerts.size(), 1u);
    EXPECT_NE(fUser.fAlerts[0].find("quit"), std::string::npos) << fUser.fAlerts[0];
    fUser.Click("OpenWithAltKey", "oCancel");
    EXPECT_EQ(TryOpenFile(Params(data, true).Get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(fUser.fAlerts.size(), 1u);
    EXPECT_FALSE(fs::exists(data));

    // The maintenance centre: the parameters ask for the tools instead.
    choose("rMSC");
    auto params = Params(data, true);
    EXPECT_EQ(TryOpenFile(params.Get(), nullptr, nullptr), nullptr);
    EXPECT_TRUE(params->GetOpenTools());

    // Continue: opens as if the key were up.
    fUser.Click("OpenWithAltKey", "oOK");
    db = TryOpenFile(Params(data, true).Get(), nullptr, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetDataFile()->GetPath().GetPath().ToStdString(), data.string());
    SetHostDatabase(nullptr);
}

}   // namespace
