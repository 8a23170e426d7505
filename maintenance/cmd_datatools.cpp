// The data tools' commands: verify a data file (939) or the open one
// (1008), compact or repair a data file into an archive folder (937), and
// encrypt or decrypt one (1610), and report whether one is encrypted (1609).
#include <vector>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "maintenance/VBackupCommands.h"
#include "opening/chain/GenericDataTools.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "maintenance/VDataTools.h"
#include "maintenance/detail/VMaintenanceLanguage.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VDialogPresenter.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

V8ZProgressIndicator* maintenance_NewEncryptionProgress(bool inFromCentre)
{
    if (inFromCentre)
        return nullptr;
    // A worker process, or a run whose dialogs are intercepted, has no user
    // interface to show it in.
    VTask* task = VTask::GetCurrent();
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if ((task != nullptr && task->IsPreemptive()) || presenter == nullptr || presenter->IsHeadless())
        return nullptr;
    return new (std::nothrow) V8ZProgressIndicator(VString(kProgressDialog_StdProgress), VString(), 1, 0);
}

namespace {

bool OnRemoteClient()
{
    V8ZDatabase* db = db_GetHostDatabase();
    return db != nullptr && db->IsRemote();
}

// The numbers of an array parameter (elements 1 to n), through its JSON form.
VJSONValue ArrayParamAsJSON(runtime8zLink* inLink, int inNumber)
{
    VJSONValue value;
    if (inLink->fParameterCount < inNumber)
        return value;
    champvar_template<256> cell{};
    cell.fKind = CV_Undefined;
    GetParamCV(inLink, inNumber, cell);
    if (CVToVJSONValue(cell, value, 0) != 0)
        value = VJSONValue();
    DisposeCV(&cell);
    return value;
}

std::vector<int16_t> TablesParam(runtime8zLink* inLink, int inNumber)
{
    std::vector<int16_t> tables;
    VJSONValue value = ArrayParamAsJSON(inLink, inNumber);
    if (const VJSONArray* array = value.GetArray())
        for (size_t i = 0; i < array->GetCount(); ++i)
            if (const double n = array->GetAt(i).GetNumber(); n >= 1 && n <= 32767)
                tables.push_back(int16_t(n));
    return tables;
}

// A two-dimensional array: in each row, element 0 is a table number and the
// others are field numbers.
std::vector<std::pair<int16_t, int16_t>> FieldsParam(runtime8zLink* inLink, int inNumber)
{
    std::vector<std::pair<int16_t, int16_t>> pairs;
    VJSONValue value = ArrayParamAsJSON(inLink, inNumber);
    const VJSONArray* rows = value.GetArray();
    for (size_t r = 0; rows != nullptr && r < rows->GetCount(); ++r) {
        const VJSONArray* row = rows->GetAt(r).GetArray();
        if (row == nullptr || row->GetCount() < 2)
            continue;
        const double table = row->GetAt(0).GetNumber();
        if (table < 1 || table > 32767)
            continue;
        for (size_t f = 1; f < row->GetCount(); ++f)
            if (const double field = row->GetAt(f).GetNumber(); field >= 1 && field <= 32767)
                pairs.emplace_back(int16_t(table), int16_t(field));
    }
    return pairs;
}

calcblock* BlockOf(runtime8zLink* inLink) { return inLink != nullptr ? inLink->fBlock : nullptr; }

// A named file that does not exist: error -43 naming it.
bool CheckFileExists(runtime8zLink* inLink, const VString& inLanguagePath, VRefPtr<VFile>& outFile)
{
    VFilePath path;
    GetVFilePathFromLanguagePath(Get8ZApplicationFolderDatabase(), inLanguagePath, path, false);
    if (!path.IsEmpty()) {
        outFile = VRefPtr<VFile>(new VFile(path), false);
        if (outFile->Exists())
            return true;
    }
    const VString named = path.IsEmpty() ? inLanguagePath : path.GetPath();
    (void)ThrowError8Z(BlockOf(inLink), -43, 91, 104, &named);
    outFile = nullptr;
    return false;
}

void do_VerifyBase(runtime8zLink* inLink, bool inCurrent)
{
    if (OnRemoteClient())
        return;
    int first = 1;
    VRefPtr<VFile> structure, data;
    bool failed = false;
    int32_t options = 0;
    if (!inCurrent) {
        VString structurePath, dataPath;
        if (!GetStringParam(inLink, 1, structurePath) || !GetStringParam(inLink, 2, dataPath))
            return;
        first = 3;
        // Optional parameters are read before the files: the options say
        // whether a data file is wanted.
        (void)GetLongOptParam(inLink, 4, options);
        // An empty path would let the user choose; headless nobody does,
        // so the tool is built without that file.
        if (!structurePath.IsEmpty() && !CheckFileExists(inLink, structurePath, structure))
            failed = true;
        if ((options & kDataTools_StructureOnly) == 0 && !dataPath.IsEmpty() &&
            !CheckFileExists(inLink, dataPath, data))
            failed = true;
    }
    int32_t objects = 0;
    (void)GetLongOptParam(inLink, first, objects);
    if (inCurrent)
        (void)GetLongOptParam(inLink, first + 1, options);
    if (objects == 0)
        objects = inLink->fParameterCount > 0 ? kVerify_Records | kVerify_Indexes : kVerify_All;
    VString method;
    if (GetStringOptParam(inLink, first + 2, method).Failed())
        failed = true;
    if (failed) {
        maintenance_SetOK(inLink, false);
        maintenance_SetDocument(inLink, VString());
        return;
    }
    VerifyDataTools tool(inCurrent ? nullptr : structure.Get(), inCurrent ? nullptr : data.Get());
    tool.SetStructureOnly((options & kDataTools_StructureOnly) != 0);
    tool.SetObjects(objects);
    tool.SetCallbackMethod(method);
    tool.SetTables(TablesParam(inLink, first + 3));
    tool.SetFields(FieldsParam(inLink, first + 4));
    tool.SetWithLog((options & kDataTools_NoLog) == 0);
    tool.SetTimeStampedLog((options & kDataTools_TimeStampedLog) != 0);
    VString log;
    tool.GetLogPath(log);
    const VError result = tool.Start(runtime8zLink::LanguageContextOf(inLink));
    bool ok = result == VE_OK || result == MakeError(kCOMPONENT_TOOLBOX, 6);
    if (!ok) {
        (void)ThrowError8Z(BlockOf(inLink), int32_t(int16_t(ErrorNumber(result) & 0xFFFF)), 91, 110, nullptr);
    } else if (tool.HadEngineErrors()) {
        // The check ran to its end and found damage: its log says it
        // failed, and so does the command, naming what it found first.
        ok = false;
        const VString& damage = tool.GetDamageDescription();
        (void)ThrowError8Z(BlockOf(inLink), int32_t(DB8Z_ERR_DATA_DAMAGED), 91, 110,
                           damage.IsEmpty() ? nullptr : &damage);
    }
    maintenance_SetOK(inLink, ok);
    maintenance_SetDocument(inLink, log);
}

void do_VerifyDataFile(runtime8zLink* inLink) { do_VerifyBase(inLink, false); }
void do_VerifyCurrentDataFile(runtime8zLink* inLink) { do_VerifyBase(inLink, true); }

// The structure and data paths of 937 and 1610 (a plain data file name
// stays a name: it lies beside the structure file), false when unreadable.
bool ReadFilePaths(runtime8zLink* inLink, VCompactRequest& ioRequest)
{
    VString structurePath, dataPath;
    if (!GetStringParam(inLink, 1, structurePath) || !GetStringParam(inLink, 2, dataPath))
        return false;
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    VFilePath path;
    if (!structurePath.IsEmpty()) {
        GetVFilePathFromLanguagePath(folders, structurePath, path, false);
        ioRequest.fStructurePath = path.GetPath();
    }
    ioRequest.fDataPath = dataPath;
    if (dataPath.ToStdString().find_first_of("/:") != std::string::npos) {
        GetVFilePathFromLanguagePath(folders, dataPath, path, false);
        ioRequest.fDataPath = path.GetPath();
    }
    return true;
}

// The archive folder path parameter of 937 and 1610: a folder path that
// ends with the separator, empty to choose; absent, the null path.
bool ReadArchivePath(runtime8zLink* inLink, int inNumber, VCompactRequest& ioRequest)
{
    if (inLink->fParameterCount < inNumber)
        return true;
    VString archive;
    if (!GetStringParam(inLink, inNumber, archive))
        return false;
    ioRequest.fArchivePathIsNull = false;
    if (!archive.IsEmpty()) {
        VFilePath path;
        GetVFilePathFromLanguagePath(Get8ZApplicationFolderDatabase(), archive, path, true);
        std::string text = path.IsEmpty() ? archive.ToStdString() : path.GetPath().ToStdString();
        if (!text.empty() && text.back() != '/')
            text += '/';
        ioRequest.fArchivePath = VString(text.c_str());
    }
    return true;
}

// A key parameter of 1610: a text is a pass phrase (empty: none); an
// object is a data key object, or gives the pass phrase as its "passPhrase"
// text, or asks to decrypt with "decrypt" true. False when the parameter
// cannot be read.
bool ReadKeyParam(runtime8zLink* inLink, int inNumber, bool& outGiven, VString& outPassPhrase,
                  DB8ZDataKeyRef& outDataKey, bool& outDecrypt)
{
    outGiven = false;
    outDecrypt = false;
    outPassPhrase.Clear();
    outDataKey = nullptr;
    if (inLink->fParameterCount < inNumber)
        return true;
    outGiven = true;
    if (GetParamKind(inLink, inNumber) == CV_Object) {
        VRefPtr<VJSONObject> object(RetainJSONObjectParam(inLink, inNumber, true), false);
        if (!object)
            return true;
        if ((outDataKey = CDB8ZManager::Get()->GetDataKey(VJSONValue(object.Get()))))
            return true;
        const VJSONValue decrypt = object->GetProperty(VString("decrypt"));
        outDecrypt = (decrypt.IsBool() && decrypt.GetBool()) || (decrypt.IsNumber() && decrypt.GetNumber() != 0);
        const VJSONValue phrase = object->GetProperty(VString("passPhrase"));
        if (phrase.IsString())
            phrase.GetString(outPassPhrase);
        return true;
    }
    if (!GetStringParam(inLink, inNumber, outPassPhrase))
        return false;
    outDecrypt = outPassPhrase.IsEmpty();
    return true;
}

// Raises the error of a failed 937 or 1610: the converted error naming the
// archive folder (650) or the data file (615), nothing for a cancellation,
// else the language error numbered the result minus 1000.
void RaiseCompactError(runtime8zLink* inLink, VError inResult, const VString& inArchive, const VString& inData)
{
    if (inResult == VE_OK || inResult == MakeError(kCOMPONENT_TOOLBOX, 6))
        return;
    if (inResult == MakeError(kCOMPONENT_TOOLBOX, 650)) {
        (void)ThrowError8Z(BlockOf(inLink), CurrentTaskErrorToError8Z(inResult), 91, 103, &inArchive);
        return;
    }
    if (inResult == MakeError(kCOMPONENT_TOOLBOX, 615)) {
        (void)ThrowError8Z(BlockOf(inLink), CurrentTaskErrorToError8Z(inResult), 91, 103, &inData);
        return;
    }
    const int32_t number = int32_t(ErrorNumber(inResult)) - 1000;
    const bool dtif = ErrorComponent(inResult) == FourCC("dtif") && ErrorNumber(inResult) == 1005;
    (void)ThrowError8Z(BlockOf(inLink), number, 91, dtif ? 128 : 110, nullptr);
}

void do_EncryptBase(runtime8zLink* inLink)
{
    if (OnRemoteClient())
        return;
    VCompactRequest request;
    if (!ReadFilePaths(inLink, request))
        return;
    bool decryptObject = false, currentDecrypt = false;
    if (!ReadKeyParam(inLink, 3, request.fHasNewKey, request.fNewKey, request.fNewDataKey, decryptObject))
        return;
    request.fDecrypt = decryptObject;
    if (request.fDecrypt || (request.fNewKey.IsEmpty() && !request.fNewDataKey))
        request.fHasNewKey = false;
    if (!ReadArchivePath(inLink, 4, request))
        return;
    if (!ReadKeyParam(inLink, 5, request.fHasEncryptionKey, request.fEncryptionKey, request.fEncryptionDataKey,
                      currentDecrypt))
        return;
    if (request.fEncryptionKey.IsEmpty() && !request.fEncryptionDataKey)
        request.fHasEncryptionKey = false;
    if (GetStringOptParam(inLink, 6, request.fMethod).Failed())
        return;
    request.fOptions = kDataTools_EncryptionMode | kDataTools_TimeStampedLog;
    request.fContext = runtime8zLink::LanguageContextOf(inLink);
    // The standard progress dialog, untitled, follows the encryption's steps.
    VRefPtr<V8ZProgressIndicator> progress = AdoptRef(maintenance_NewEncryptionProgress(request.fFromCentre));
    request.fProgress = progress.Get();
    const VString askedArchive = request.fArchivePath;
    const VString askedData = request.fDataPath;
    const VError result = CompactDatabase(request);
    const bool ok = result == VE_OK;
    RaiseCompactError(inLink, result, askedArchive, request.fDataPath.IsEmpty() ? askedData : request.fDataPath);
    maintenance_SetOK(inLink, ok);
    maintenance_SetDocument(inLink, request.fLogPath);
    returnString(inLink, ok ? request.fArchivePath : VString());
}

void do_CompactBase(runtime8zLink* inLink)
{
    if (OnRemoteClient())
        return;
    VCompactRequest request;
    if (!ReadFilePaths(inLink, request))
        return;
    if (!ReadArchivePath(inLink, 3, request))
        return;
    (void)GetLongOptParam(inLink, 4, request.fOptions);
    if (GetStringOptParam(inLink, 5, request.fMethod).Failed())
        return;
    request.fContext = runtime8zLink::LanguageContextOf(inLink);
    const VString askedArchive = request.fArchivePath;
    const VError result = CompactDatabase(request);
    const bool ok = result == VE_OK;
    if (result != MakeError(kCOMPONENT_TOOLBOX, 615))
        RaiseCompactError(inLink, result, askedArchive, request.fDataPath);
    else
        (void)ThrowError8Z(BlockOf(inLink), int32_t(ErrorNumber(result)) - 1000, 91, 110, nullptr);
    maintenance_SetOK(inLink, ok);
    maintenance_SetDocument(inLink, request.fLogPath);
    returnString(inLink, ok ? request.fArchivePath : VString());
}

// The encryption status of a structure file's data file, opened read-only
// for the question and closed again. A data file that is this engine's
// encrypted form without a key in this process cannot open, yet its status
// is known: encrypted, no key. Null when the files cannot be read; their
// errors stay out of the language.
VJSONObject* NewFilesEncryptionStatus(const VString& inStructurePath, const VString& inDataPath)
{
    StErrorDrop drop;
    VError err;
    std::string ownFolder;
    VRefPtr<CDB8ZBase> base =
        AdoptRef(opening_OpenToolsStructureBase(VFile(VFilePath(inStructurePath)), ownFolder, err));
    if (!base) {
        opening_RemoveBaseFolder(ownFolder);
        return nullptr;
    }
    VJSONObject* status = nullptr;
    const std::string data = inDataPath.ToStdString();
    if (base->OpenDataFile(inDataPath, false) == VE_OK)
        status = base->NewEncryptionStatus();
    else if (db8z_GetFileEncryption(data) == DB8ZFileEncryption::kEncrypted && !db8z_HasFileKey(data))
        status = db8z_NewEncryptionStatus(data);
    base->Close();
    opening_RemoveBaseFolder(ownFolder);
    return status;
}

// 1609: without parameters, the status of the open data file; with the
// paths of a structure file and its data file (a plain name lies beside
// the structure file), the status of that data file. The result stays the
// empty object when there is nothing to report.
void do_GetEncryptionStatus(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> status;
    if (inLink->fParameterCount == 0) {
        V8ZDatabase* db = db_GetHostDatabase();
        CDB8ZBase* base = db != nullptr ? db->GetDB8ZBase() : nullptr;
        if (base != nullptr)
            status = AdoptRef(base->NewEncryptionStatus());
    } else if (inLink->fParameterCount >= 2) {
        VCompactRequest request;
        if (!ReadFilePaths(inLink, request))
            return;
        std::string structure = request.fStructurePath.ToStdString();
        std::string data = request.fDataPath.ToStdString();
        if (!structure.empty() && !data.empty() && data.find('/') == std::string::npos) {
            const size_t slash = structure.rfind('/');
            data = (slash == std::string::npos ? std::string() : structure.substr(0, slash + 1)) + data;
        }
        if (!structure.empty() && !data.empty())
            status = AdoptRef(NewFilesEncryptionStatus(VString(structure.c_str()), VString(data.c_str())));
    }
    returnJSONObject(inLink, status.Get());
}

// 1018: the maintenance and security centre on its first page.
void do_OpenMSC(runtime8zLink*) { (void)MSC_Verify::Show(kMSC_Information, nullptr); }

}   // namespace

void maintenance_InstallDataToolsCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_CompactBase, &do_CompactBase},
        {kCmd_VerifyBase, &do_VerifyDataFile},
        {kCmd_VerifyCurrentDataFile, &do_VerifyCurrentDataFile},
        {kCmd_OpenMaintenanceCenter, &do_OpenMSC},
        {kCmd_GetEncryptionStatus, &do_GetEncryptionStatus},
        {kCmd_EncryptBase, &do_EncryptBase},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
