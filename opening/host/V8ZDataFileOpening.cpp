// The data file step of the opening: creation, the file test, the restart
// in possibly-damaged mode and the restore through the maintenance services.
#include "opening/host/V8ZDataFileOpening.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

void PushDataError(VError inCode, const char* inWhat, const VFile& inData, const VString& inDatabaseName)
{
    VString message(inWhat);
    ((message += " \"") += inData.GetPath().GetPath()) += "\"";
    auto* err = new VErrorBase(inCode);
    err->SetMessage(message);
    err->SetString("path", inData.GetPath().GetPath());
    err->SetString("database_name", inDatabaseName);
    _PushRetainedError(err);
}

const VString kKeyDataFile("vdatafile"), kKeyMessage("vkeymessage"), kKeyPassPhrase("vpassphrase");

// The dialog that asks for the pass phrase of an encrypted data file. A
// pass phrase is accepted only once the engine derived from it the key
// that opens the file: a wrong one keeps the dialog open with the reason.
// The typed text is wiped from the dialog and from here once tried.
class VDataFileKeyDialog : public I8ZDialogDelegate {
public:
    explicit VDataFileKeyDialog(const VFile& inData) : fPath(inData.GetPath().GetPath()) {}

    // True once the key of the file is set.
    bool Run()
    {
        VTask* task = VTask::GetCurrent();
        if (task != nullptr && task->IsPreemptive())
            return false;
        (void)V8ZDialog::RunModal(VString("DataFileKey"), this);
        return fOpened;
    }
    const VString& GetLastMessage() const { return fMessage; }

    void DoDialogLoaded(V8ZDialog* inDialog) override
    {
        inDialog->SetString(kKeyDataFile, fPath, false);
        inDialog->SetString(kKeyMessage, VString(), false);
        inDialog->SetString(kKeyPassPhrase, VString(), false);
    }
    bool DoDialogCanValidate(V8ZDialog* inDialog) override
    {
        VString phrase;
        (void)inDialog->GetString(kKeyPassPhrase, phrase);
        inDialog->SetString(kKeyPassPhrase, VString(), true);
        StErrorDrop drop;
        const VError err = db8z_SetFileKey(fPath.ToStdString(), phrase);
        phrase.Clear();
        fOpened = err == VE_OK && db8z_HasFileKey(fPath.ToStdString());
        if (!fOpened) {
            fMessage = VString("The pass phrase given does not open the data file.");
            inDialog->SetString(kKeyMessage, fMessage, true);
        }
        return fOpened;
    }
    void DoDialogClosed(V8ZDialog* inDialog) override
    {
        inDialog->SetString(kKeyPassPhrase, VString(), false);
        inDialog->DetachDelegate();
    }

private:
    VString fPath;
    VString fMessage;
    bool fOpened = false;
};

// Reads the first line of the key file and sets the data file's key with
// it; the line is wiped once tried.
VError SetKeyFromFile(const VFile& inKeyFile, const VFile& inData)
{
    VString phrase;
    if (!db8z_ReadKeyFileLine(inKeyFile.GetPath().GetPath().ToStdString(), phrase))
        return VE_FILE_CANNOT_READ;
    StErrorDrop drop;
    VError err = db8z_SetFileKey(inData.GetPath().GetPath().ToStdString(), phrase);
    phrase.Clear();
    if (err == VE_OK && !db8z_HasFileKey(inData.GetPath().GetPath().ToStdString()))
        err = MakeDB8ZError(DB8Z_ERR_DATA_KEY);
    return err;
}

// An encrypted data file needs its key before anything reads it: from the
// key chain, the parameters' key file, else from the user. False (the
// error pushed) when no key that opens it was given: the database is then
// not opened at all.
bool GetDataFileKey(const VDatabaseStartupParameters& inParams, const VFile& inData, const VString& inDatabaseName)
{
    const std::string path = inData.GetPath().GetPath().ToStdString();
    if (db8z_GetFileEncryption(path) != DB8ZFileEncryption::kEncrypted || db8z_HasFileKey(path) ||
        db8z_SetFileKeyFromKeyChain(path))
        return true;
    if (const VFile* keyFile = inParams.GetDataKeyFile()) {
        const VError err = SetKeyFromFile(*keyFile, inData);
        if (err == VE_OK)
            return true;
        if (err == VE_FILE_CANNOT_READ) {
            PushDataError(VE_FILE_CANNOT_READ, "The pass phrase file cannot be read:", *keyFile, inDatabaseName);
            return false;
        }
        PushDataError(MakeDB8ZError(DB8Z_ERR_DATA_KEY),
                      "The data file is encrypted and the pass phrase given does not open it:", inData, inDatabaseName);
        return false;
    }
    VDataFileKeyDialog dialog(inData);
    if (dialog.Run())
        return true;
    PushDataError(MakeDB8ZError(DB8Z_ERR_DATA_KEY),
                  dialog.GetLastMessage().IsEmpty()
                      ? "The data file is encrypted and no pass phrase was given:"
                      : "The data file is encrypted and the pass phrase given does not open it:",
                  inData, inDatabaseName);
    return false;
}

// Restarts with a copy of the parameters whose data opening mode is 4.
int16_t RestartPossiblyDamaged(const VDatabaseStartupParameters& inParams)
{
    VRefPtr<VDatabaseStartupParameters> copy = AdoptRef(inParams.CloneForRestart());
    if (!copy)
        return kDataOpen_None;
    copy->SetDataOpeningMode(kDataOpeningMode_PossiblyDamaged);
    return opening_Restart(copy.Get()) ? kDataOpen_RestartDamaged : kDataOpen_NotRestored;
}

// A possibly damaged data file: restore the last backup, else rebuild from
// the journal; either must leave a file that passes the test.
int16_t HandlePossiblyDamaged(VFile& inData)
{
    IV8ZMaintenanceServices* services = opening_GetMaintenanceServices();
    if (services->RestoreLastBackup(&inData) && opening_TestDataFile(inData) == 0)
        return kDataOpen_OK;
    if (services->IntegrateJournal(&inData) && opening_TestDataFile(inData) == 0)
        return kDataOpen_OK;
    return kDataOpen_NotRestored;
}

}  // namespace

int16_t opening_TestDataFile(const VFile& inData)
{
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    int fd = ::open(inData.GetPath().GetPath().ToStdString().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 3;
    char header[100];
    ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    if (got < 0)
        return 3;
    if (got == 0)
        return 0;   // a new, empty data file
    // An encrypted file whose key is held is read through the engine like
    // any other; without its key it cannot be tested.
    const std::string path = inData.GetPath().GetPath().ToStdString();
    const bool keyed = db8z_GetFileEncryption(path) == DB8ZFileEncryption::kEncrypted && db8z_HasFileKey(path);
    if (!keyed && (got < ssize_t(sizeof header) || std::memcmp(header, kHeader, sizeof kHeader) != 0))
        return 1;
    // A SQLite file: the engine must read it as one of its data files.
    StErrorMark errorMark;
    VUUID id;
    uint64_t version = 0;
    VValueBag description;
    VError err = CDB8ZManager::Get()->GetFileInformation(inData.GetPath().GetPath(), id, version, &description);
    errorMark.Drop();
    VString kind;
    if (err != VE_OK || !description.GetString(StPackedDictionaryKey("kind"), kind) ||
        !kind.EqualToString(VString("data"), true))
        return 1;
    return 0;
}

int16_t opening_OpenDataFile(VDatabaseStartupParameters& ioParams, const VString& inDatabaseName,
                             VOpeningSettings& ioSettings, VRefPtr<VFile>& outData)
{
    outData = nullptr;
    VRefPtr<VFile> data(ioParams.GetDataFile());
    if (!data) {
        auto* err = new VErrorBase(VE_FILE_NOT_FOUND);
        err->SetMessage(VString("No data file is named for the database."));
        err->SetString("database_name", inDatabaseName);
        _PushRetainedError(err);
        return kDataOpen_None;
    }
    // A restore into the data file's folder that a killed process stopped
    // midway is finished or undone before the file is looked at.
    if (IV8ZMaintenanceServices* services = opening_GetMaintenanceServices())
        services->FinishInterruptedRestores(*data);
    int16_t result = kDataOpen_OK;
    if (!data->Exists()) {
        if (!ioParams.GetCreateDataFile()) {
            PushDataError(VE_FILE_NOT_FOUND, "Data file not found:", *data, inDatabaseName);
            return kDataOpen_None;
        }
        if (!opening_ReadUserDataSettings(ioParams.GetStructureFile(), data.Get(), inDatabaseName, ioSettings))
            return kDataOpen_Refused;
        if (data->Create(FCR_CreateFolders) != VE_OK) {
            PushDataError(VE_FILE_CANNOT_CREATE, "Data file cannot be created:", *data, inDatabaseName);
            return kDataOpen_None;
        }
    } else {
        if (!opening_ReadUserDataSettings(ioParams.GetStructureFile(), data.Get(), inDatabaseName, ioSettings))
            return kDataOpen_Refused;
        // An encrypted file is neither damaged nor restored for want of its
        // key: without it the opening stops here.
        if (!GetDataFileKey(ioParams, *data, inDatabaseName))
            return kDataOpen_Refused;
        int16_t test = opening_TestDataFile(*data);
        // An empty file is a new data file only when one may be created:
        // else it is what a lost write leaves, and is refused as damaged.
        int64_t size = -1;
        if (test == 0 && !ioParams.GetCreateDataFile() && data->GetSize(size) == VE_OK && size == 0)
            test = 1;
        if (test == 3) {
            PushDataError(VE_FILE_CANNOT_READ, "Data file cannot be read:", *data, inDatabaseName);
            return kDataOpen_Refused;
        }
        if (ioParams.GetDataOpeningMode() == kDataOpeningMode_PossiblyDamaged) {
            result = test == 0 ? int16_t(kDataOpen_OK) : HandlePossiblyDamaged(*data);
            if (result != kDataOpen_OK) {
                PushDataError(VE_STREAM_BAD_DATA,
                              "The data file may be damaged and could not be restored:", *data, inDatabaseName);
                return result;
            }
        } else if (test != 0) {
            // Not opened: the next round opens it as possibly damaged.
            result = RestartPossiblyDamaged(ioParams);
            if (result != kDataOpen_RestartDamaged)
                PushDataError(VE_STREAM_BAD_DATA,
                              "The data file may be damaged and could not be restored:", *data, inDatabaseName);
            return result;
        }
    }
    ioParams.SetDataFileToOpen(data.Get(), false);
    outData = data;
    return result;
}

}  // namespace ovak
