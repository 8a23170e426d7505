// The data file step of the opening: creation, the file test, the restart
// in possibly-damaged mode and the restore through the maintenance services.
#include "opening/host/V8ZDataFileOpening.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"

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
    if (got < ssize_t(sizeof header) || std::memcmp(header, kHeader, sizeof kHeader) != 0)
        return 1;
    // A SQLite file: the engine must read it as one of its data files.
    const size_t depth = VErrorContext::Current().GetDepth();
    VUUID id;
    uint64_t version = 0;
    VValueBag description;
    VError err = CDB8ZManager::Get()->GetFileInformation(inData.GetPath().GetPath(), id, version, &description);
    VErrorContext::Current().TruncateTo(depth);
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
            result = test == 0 ? kDataOpen_OK : HandlePossiblyDamaged(*data);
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
