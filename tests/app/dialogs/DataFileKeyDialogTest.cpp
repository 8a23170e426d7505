// The pass phrase of an encrypted data file, asked at its opening: a wrong
// one keeps the dialog open with the reason and the typed text wiped; a
// cancelled dialog stops the opening with error 1701 and the file untouched;
// the right one sets the file's key. A plain data file asks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DialogScript.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/host/V8ZDataFileOpening.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/engine/DB8ZTypes.h"
#include "platform/engine/detail/DB8ZSql.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A data file written through the engine's connection, encrypted with the
// pass phrase when one is given; its key is forgotten afterwards.
void MakeDataFile(const std::string& inPath, const char* inPassPhrase)
{
    if (inPassPhrase != nullptr) {
        ASSERT_EQ(db8z_SetFileKey(inPath, VString(inPassPhrase)), VE_OK);
    }
    {
        VError err = VE_OK;
        auto conn = db8z::Connection::Open(inPath, true, true, err);
        ASSERT_TRUE(conn);
        ASSERT_EQ(conn->Exec("CREATE TABLE People(name TEXT); INSERT INTO People VALUES('Quentin Marlowe');"), VE_OK);
    }
    db8z_ForgetFileKey(inPath);
    fs::remove(inPath + "-wal");
    fs::remove(inPath + "-shm");
}

int16_t Open(const std::string& inPath, VError& outError)
{
    VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
    params->SetDataFileToOpen(AdoptRef(new VFile(VFilePath(VString(inPath.c_str())))).Get(), false);
    VOpeningSettings settings;
    VRefPtr<VFile> opened;
    StErrorDrop drop;
    const int16_t result = opening_OpenDataFile(*params, VString("Shop"), settings, opened);
    outError =
        VErrorContext::Current().GetDepth() > drop.GetDepth() ? VErrorContext::Current().GetLastErrorCode() : VE_OK;
    return result;
}

void Type(V8ZDialog* inDialog, const char* inPassPhrase)
{
    inDialog->SetString(VString("vpassphrase"), VString(inPassPhrase), true);
    inDialog->DoObjectAction(VString("bOK"));
}

std::string Text(V8ZDialog* inDialog, const char* inVariable)
{
    VString text;
    (void)inDialog->GetString(VString(inVariable), text);
    return text.ToStdString();
}

}   // namespace

TEST(DataFileKeyDialog, AsksUntilThePassPhraseOpensTheFileOrTheUserCancels)
{
    filetest::TempFolder temp("datafilekey");
    const std::string data = temp.P("Shop.8ZD");
    MakeDataFile(data, "Orchid 19 Lantern");
    const std::string encrypted = Read(data);
    ASSERT_EQ(encrypted.find("Quentin Marlowe"), std::string::npos);

    // Wrong, then cancelled: refused with 1701, no key, the file unchanged.
    dialogtest::ScriptedUser user;
    std::string shownFile, reason, leftTyped = "?";
    user.Then("DataFileKey", [&](V8ZDialog* d) {
        shownFile = Text(d, "vdatafile");
        Type(d, "Orchid 19 Lantern?");
    });
    user.Then("DataFileKey", [&](V8ZDialog* d) {
        reason = Text(d, "vkeymessage");
        leftTyped = Text(d, "vpassphrase");
        d->DoObjectAction(VString("bCancel"));
    });
    VError err = VE_OK;
    EXPECT_EQ(Open(data, err), kDataOpen_Refused);
    EXPECT_EQ(err, MakeDB8ZError(DB8Z_ERR_DATA_KEY));
    EXPECT_EQ(shownFile, data);
    EXPECT_EQ(reason, "The pass phrase given does not open the data file.");
    EXPECT_EQ(leftTyped, "") << "a refused pass phrase is wiped from the dialog";
    EXPECT_FALSE(db8z_HasFileKey(data));
    EXPECT_EQ(Read(data), encrypted);

    // Nobody to answer: refused the same way.
    EXPECT_EQ(Open(data, err), kDataOpen_Refused);
    EXPECT_EQ(err, MakeDB8ZError(DB8Z_ERR_DATA_KEY));

    // Wrong, then right: the key is set and the file is tested, as a plain
    // file would be (this one is not a data file of the engine).
    user.Then("DataFileKey", [](V8ZDialog* d) { Type(d, "orchid 19 lantern"); });
    user.Then("DataFileKey", [](V8ZDialog* d) { Type(d, "Orchid 19 Lantern"); });
    EXPECT_NE(Open(data, err), kDataOpen_Refused);
    EXPECT_NE(err, MakeDB8ZError(DB8Z_ERR_DATA_KEY));
    EXPECT_EQ(user.Pending("DataFileKey"), 0u);
    EXPECT_TRUE(db8z_HasFileKey(data));
    EXPECT_EQ(user.fShown, (std::vector<std::string>{"DataFileKey", "DataFileKey", "DataFileKey"}));
    db8z_ForgetFileKey(data);

    // A plain data file opens without the dialog.
    const std::string plain = temp.P("Plain.8ZD");
    MakeDataFile(plain, nullptr);
    user.fShown.clear();
    (void)Open(plain, err);
    EXPECT_TRUE(user.fShown.empty());
}

// The typed pass phrase goes into a password object, and no other object
// of the form shows the variable that holds it.
TEST(DataFileKeyDialog, ThePassPhraseIsOnlyInAPasswordObject)
{
    dialogtest::ScriptedUser user;
    VRefPtr<VDialogFormInfo> form = AdoptRef(V8ZDialog::RetainFormInfo(user.fBase.Get(), VString("DataFileKey")));
    ASSERT_TRUE(form);
    int shown = 0;
    for (const VDialogFormInfo::Object& o : form->GetObjects()) {
        if (o.fVariable.EqualToString(VString("vpassphrase"), true)) {
            ++shown;
            EXPECT_EQ(o.fType.ToStdString(), "password");
        }
    }
    EXPECT_EQ(shown, 1);
}
