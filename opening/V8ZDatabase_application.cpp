// Opening of the host database: the chain of steps run on a new host
// database object (project set-up, engine base, parameters record,
// conversion check, settings, structure version, table proxies, data file,
// late steps), the report of a failed opening, and the object's
// destruction in its fixed order.
#include "opening/V8ZDatabase_application.h"

#include <fcntl.h>
#include <unistd.h>

#include <unzip.h>

#include "database/V8ZDatabaseParameters.h"
#include "database/services/VB8ZTriggerManager.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "opening/chain/V8ZOpeningDecisions.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZDataFileOpening.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/V8ZInUseFile.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VError.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

namespace ovak {

V8ZDatabase_application* gDatabase_application = nullptr;

V8ZDatabase_application::V8ZDatabase_application(VFile* inStructure, VFile* inData, bool inIsProject,
                                                 bool inHasMenuBar)
    : V8ZDatabase_engine(nullptr, inIsProject), fStructure(inStructure), fData(inData), fHasMenuBar(inHasMenuBar)
{
}

V8ZDatabase_application::~V8ZDatabase_application()
{
    // No table function may reach it from now on.
    if (db_GetHostDatabase() == this)
        db_SetHostDatabase(nullptr);
    // Settings first (the most specific layer holds the others), then the
    // marker of use, then the engine base and its data file, then the
    // parameters and the files.
    fSettings.fUserData = nullptr;
    fSettings.fUser = nullptr;
    fSettings.fStructure = nullptr;
    if (fStructure)
        opening_DeleteInUseFile(fStructure.Get());
    _CloseEngineBase();
    fParamRecord.clear();
    fParams = nullptr;
    fData = nullptr;
    fStructure = nullptr;
}

void V8ZDatabase_application::_SetEngineBase(CDB8ZBase* inBase, const std::string& inPrivateFolder)
{
    _CloseEngineBase();
    _SetDB8ZBase(inBase);
    fPrivateFolder = inPrivateFolder;
}

void V8ZDatabase_application::_SetResourceStore(CPseudoResContainer* inStore)
{
    fResourceStore = inStore;
    SetFirstResourceContainer(inStore);
}

void V8ZDatabase_application::_CloseEngineBase()
{
    // The data file is closed (its journal written back) even when some
    // context still holds the base; the proxies keep their engine tables.
    if (fResourceStore != nullptr) {
        if (g_resManager != nullptr && g_resManager->GetDBRes() == fResourceStore)
            g_resManager->SetDBResFalse(nullptr);
        SetFirstResourceContainer(nullptr);
        CPseudoResContainer* store = fResourceStore;
        fResourceStore = nullptr;
        store->Close(true);
    }
    if (CDB8ZBase* base = GetDB8ZBase()) {
        UninstallTriggerManager(this);
        base->Flush(true);
        base->Close();
    }
    opening_RemoveBaseFolder(fPrivateFolder);
    fPrivateFolder.clear();
}

void V8ZDatabase_application::GetName(VString& outName, bool inWithoutExtension) const
{
    outName.Clear();
    if (!fStructure)
        return;
    if (inWithoutExtension)
        fStructure->GetNameWithoutExtension(outName);
    else
        fStructure->GetName(outName);
}

int32_t V8ZDatabase_application::GetMaintenanceLastStatusAndDate(E8ZLogKind inKind, VTime& outTime, int32_t& outStatus)
{
    outTime.SetNullDate();
    outStatus = 0;
    if (!fStructure)
        return 0;
    St8ZFolderDatabase where;
    where.fStructureFile = fStructure;
    where.fDataFile = fData;
    GetName(where.fName, false);
    VFilePath package;
    if (opening_GetPackageFolder(*fStructure, package))
        where.fPackageFolder = AdoptRef(new VFolder(package));
    VRefPtr<VFile> log = AdoptRef(RetainLatestReadable8ZLogFile(inKind, &where));
    fMaintenanceStatus.GetMaintenanceLastStatusAndDate(inKind, log.Get(), outTime, outStatus);
    return 0;
}

void SetHostDatabase(V8ZDatabase_application* inDatabase)
{
    if (inDatabase != nullptr)
        inDatabase->Retain();
    V8ZDatabase_application* old = gDatabase_application;
    gDatabase_application = inDatabase;
    if (old != nullptr)
        old->Release();
}

namespace opening_detail {

VError PushFileError(VError inCode, const VFilePath& inPath, const char* inWhat, const VString& inDatabaseName)
{
    VString text(inWhat);
    text.AppendString(VString(" \""));
    text.AppendString(inPath.GetPath());
    text.AppendString(VString("\""));
    auto* err = new VErrorBase(inCode);
    err->SetMessage(text);
    err->SetString("path", inPath.GetPath());
    err->SetString("database_name", inDatabaseName);
    _PushRetainedError(err);
    return inCode;
}

bool IsReadable(const VFilePath& inPath)
{
    int fd = ::open(inPath.GetPath().ToStdString().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// Looks through the archive's entry names: a project file must be there.
bool CheckPackedProject(const VFilePath& inPath, bool& outHasMenuBar)
{
    outHasMenuBar = false;
    unzFile zip = unzOpen64(inPath.GetPath().ToStdString().c_str());
    if (zip == nullptr)
        return false;
    bool hasProject = false;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string entry(name);
        if (EndsWith(entry, ".8ZProject"))
            hasProject = true;
        if ((entry == "Sources/menus.json" || EndsWith(entry, "/Sources/menus.json")) && info.uncompressed_size > 2)
            outHasMenuBar = true;
        rc = unzGoToNextFile(zip);
    }
    bool complete = (rc == UNZ_END_OF_LIST_OF_FILE);
    unzClose(zip);
    return hasProject && complete;
}

}  // namespace opening_detail

namespace opening_detail {

// The steps of the chain, run on the object being opened.
class VOpeningSteps {
public:
    VOpeningSteps(V8ZDatabase_application& inDatabase, VDatabaseStartupParameters& inParams)
        : fDatabase(inDatabase), fParams(inParams)
    {
        inParams.GetDatabaseName(fName);
    }

    // Project set-up: the project file, or a packed project that is a
    // complete archive holding one.
    bool InitProject()
    {
        VFile* structure = fParams.GetStructureFile();
        if (!CheckStructureFile(*structure))
            return false;
        const VFilePath& spath = structure->GetPath();
        bool hasMenuBar = false;
        if (spath.MatchExtension(VString("8ZZ"))) {
            if (!CheckPackedProject(spath, hasMenuBar)) {
                PushFileError(VE_STREAM_BAD_DATA, spath, "Not a valid packed project:", fName);
                return false;
            }
        } else {
            VFilePath menus;
            if (spath.GetFolder(menus)) {
                menus.ToSubFolder(VString("Sources")).ToSubFile(VString("menus.json"));
                VFile menusFile(menus);
                int64_t size = 0;
                hasMenuBar = menusFile.Exists() && menusFile.GetSize(size) == VE_OK && size > 2;
            }
        }
        fDatabase.SetHasMenuBar(hasMenuBar);
        return true;
    }

    // A local binary structure: its file must be there and readable, and
    // the engine must open it (read-write when it can).
    bool OpenLocalBase()
    {
        VFile* structure = fParams.GetStructureFile();
        if (!CheckStructureFile(*structure))
            return false;
        const uint32_t options = opening_LocalOpenOptions(fParams.GetStructureConversionMode(),
                                                          structure->GetPath().MatchExtension(VString("8ZCatalog")));
        bool writable = false;
        VRefPtr<CDB8ZBase> base(opening_OpenLocalBase(*structure, options, writable), false);
        if (!base)
            return false;
        fDatabase._SetEngineBase(base.Get(), std::string());
        fDatabase.SetStructureWritable(writable);
        // Its resources: the store of the database's resources and the
        // current one of the chain.
        CPseudoResManager::InitManager();
        CPseudoResDB8Z* store = g_resManager->OpenDB8Z(structure, base.Get(), !writable);
        if (store == nullptr)
            return false;
        fDatabase._SetResourceStore(store);
        g_resManager->SetDBResFalse(store);
        g_resManager->SetCurFile(store);
        return true;
    }

    // A project: its engine base is made from its catalog, with stable
    // UUIDs for the elements the catalog leaves without one.
    bool OpenProjectBase()
    {
        if (opening_OpensOnlyPackedProjects() &&
            !fParams.GetStructureFile()->GetPath().MatchExtension(VString("8ZZ"))) {
            PushOpeningError(kOpeningFailedError,
                             VString("A 8Z engined application can only open packed projects (8ZZ extension)."), fName);
            return false;
        }
        VRefPtr<VValueBag> definition;
        if (!opening_ReadProjectCatalog(*fParams.GetStructureFile(), fName, definition))
            return false;
        opening_NormalizeDefinitionBooleans(*definition);
        (void)opening_CompleteDefinitionUUIDs(*definition);
        std::string folder;
        VRefPtr<CDB8ZBase> base(opening_CreateProjectBase(*definition, fName, folder), false);
        if (!base)
            return false;
        fDatabase._SetEngineBase(base.Get(), folder);
        fDatabase.SetStructureWritable(!fParams.GetStructureFile()->GetPath().MatchExtension(VString("8ZZ")));
        return true;
    }

    bool OpenRemoteBase()
    {
        PushOpeningError(kOpeningFailedError, VString("Connecting to a database server is not available."), fName);
        return false;
    }

    // The parameters record: "PR8Z" 0 of the database's resources; a
    // project without a stored one gets the default record. A damaged
    // record is repaired from its previous version or stops the opening.
    bool InitParam()
    {
        std::vector<uint8_t> record;
        CPseudoResContainer* store = fDatabase.GetFirstResourceContainer();
        bool found = false;
        if (store != nullptr) {
            VBlobWithPtr blob;
            if (store->GetResBlob(kParamResourceType, kParamLiveID, false, blob, nullptr) == 0) {
                const uint8_t* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
                record.assign(bytes, bytes + blob.GetSize());
                found = true;
            }
        }
        if (!found) {
            if (!fDatabase.IsProject())
                return false;
            record = opening_DefaultParamRecord();
        }
        fDatabase.SetParamBlock(record);
        if (!opening_IsCurrentParamRecord(record) && !fDatabase._CheckPR8Z())
            return false;
        fDatabase.SetParamRecord(fDatabase.GetParamBlock());
        return true;
    }

    bool ConfirmConversion(bool inRemote)
    {
        VOpeningConversionInput input;
        input.fRemote = inRemote;
        input.fStructureVersion = opening_GetStructureVersion(fDatabase.GetParamRecord());
        input.fDatabaseType = fDatabase.IsProject() ? 0 : 2;
        input.fConversionMode = fParams.GetStructureConversionMode();
        // Nobody can be asked here: a conversion that needs the user's
        // consent is refused.
        VOpeningConversionResult result = opening_ConfirmConversion(input, [] { return false; });
        if (result.fRefused)
            erreure = kOpeningConversionRefused;
        fConvert = result.fConvert;
        return result.fPasses && !result.fRefused;
    }

    bool InitSettings()
    {
        return opening_ReadStructureSettings(*fParams.GetStructureFile(), nullptr, fName, fDatabase.GetSettings()) &&
               fDatabase.GetDatabaseSettings() != nullptr;
    }

    bool CheckStructureVersion(bool inRemote)
    {
        return opening_CheckStructureVersion(inRemote, opening_GetStructureVersion(fDatabase.GetParamRecord()),
                                             fConvert, [] { return false; });
    }

    bool OpenData()
    {
        if (fParams.GetDataless()) {
            fDatabase.SetDataFile(nullptr);
            return true;
        }
        VRefPtr<VFile> data;
        int16_t code = opening_OpenDataFile(fParams, fName, fDatabase.GetSettings(), data);
        erreure = code;
        if (code != 0)
            return false;
        if (!opening_AttachDataFile(fDatabase.GetDB8ZBase(), *data, fName)) {
            erreure = kDataOpen_Refused;
            return false;
        }
        fDatabase.SetDataFile(data.Get());
        fDatabase.SetDataWritable(fDatabase.GetDB8ZBase()->IsDataReadWrite());
        return true;
    }

    // The table proxies over the engine base (with their form lists); the
    // database becomes the host database that the table functions work on.
    bool InitCritHandles()
    {
        if (fDatabase.GetDB8ZBase() == nullptr || !fDatabase._Init_CritHandles())
            return false;
        db_SetHostDatabase(&fDatabase);
        return true;
    }

    bool PostDataInit()
    {
        erreure = 0;
        return true;
    }

    // Late steps: the triggers of the tables run through the application's
    // trigger manager, under the host database's all-triggers switch; the
    // marker of use beside the structure file.
    bool LateInit()
    {
        if (fDatabase.GetDB8ZBase() != nullptr) {
            InstallTriggerManager(&fDatabase);
            (void)VB8ZTriggerManager::SetAllTriggersEnabledQuery(
                [] { return gDatabase_application == nullptr || gDatabase_application->AreAllTriggersEnabled(); });
        }
        (void)opening_WriteInUseFile(fParams.GetStructureFile());
        return true;
    }

    const VString& GetName() const { return fName; }

private:
    bool CheckStructureFile(VFile& inStructure)
    {
        const VFilePath& spath = inStructure.GetPath();
        if (!inStructure.Exists()) {
            PushFileError(VE_FILE_NOT_FOUND, spath, "Structure file not found:", fName);
            return false;
        }
        if (!IsReadable(spath)) {
            PushFileError(VE_FILE_CANNOT_READ, spath, "Structure file cannot be read:", fName);
            return false;
        }
        return true;
    }

    V8ZDatabase_application& fDatabase;
    VDatabaseStartupParameters& fParams;
    VString fName;
    bool fConvert = true;
};

}  // namespace opening_detail

V8ZDatabase_application* V8ZDatabase_application_impl::Open(VDatabaseStartupParameters* inParams, bool, bool)
{
    using namespace opening_detail;
    if (inParams == nullptr || (inParams->GetStructureFile() == nullptr && !inParams->IsRemote())) {
        vThrowError(VE_INVALID_PARAMETER, VString("No structure to open"));
        return nullptr;
    }
    EOpeningKind kind = GetOpeningKind(*inParams);
    bool remote = kind == kOpeningKind_Remote;
    auto* db = new V8ZDatabase_application(inParams->GetStructureFile(), remote ? nullptr : inParams->GetDataFile(),
                                           kind == kOpeningKind_Project, false);
    db->SetStartupParameters(inParams);
    db->SetOpenStatus(2);
    SetHostDatabase(db);
    db->Release();

    VOpeningSteps steps(*db, *inParams);
    VOpeningChain chain;
    constexpr uint32_t kLocal = kOpeningKind_Binary | kOpeningKind_Project;
    chain.AddStep("Init_Project", kOpeningKind_Project, [&] { return steps.InitProject(); });
    chain.AddStep("OpenDB8Z", kOpeningKind_Project, [&] { return steps.OpenProjectBase(); });
    chain.AddStep("OpenDB8Z", kOpeningKind_Binary, [&] { return steps.OpenLocalBase(); });
    chain.AddStep("OpenDB8Z", kOpeningKind_Remote, [&] { return steps.OpenRemoteBase(); });
    chain.AddStep("Init_Param", kLocal, [&] { return steps.InitParam(); });
    chain.AddStep("ConfirmConversion", kLocal, [&] { return steps.ConfirmConversion(remote); });
    chain.AddStep("_Init_Settings", kLocal, [&] { return steps.InitSettings(); });
    chain.AddStep("CheckStructureVersion", kLocal, [&] { return steps.CheckStructureVersion(remote); });
    chain.AddStep("Init_CritHandles", kLocal, [&] { return steps.InitCritHandles(); });
    chain.AddStep("_OpenDatafile", kLocal, [&] { return steps.OpenData(); });
    chain.AddStep("PostDataInit", kOpeningKind_All, [&] { return steps.PostDataInit(); });
    chain.AddStep("LateInit", kOpeningKind_All, [&] { return steps.LateInit(); });

    erreure = 0;
    if (chain.Run(kind)) {
        db->SetOpenStatus(0);
        return db;
    }
    int16_t legacy = erreure;
    VString name = steps.GetName();
    SetHostDatabase(nullptr);
    if (ShouldReportOpeningFailure(!VErrorContext::Current().IsEmpty(), legacy, opening_IsRestartPending()))
        PushOpeningFailure(name);
    return nullptr;
}

}  // namespace ovak
