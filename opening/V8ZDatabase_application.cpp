// Opening of the host database: the chain of steps run on a new host
// database object (project set-up, engine base, parameters record,
// conversion check, settings, structure version, table proxies, data file,
// late steps), the report of a failed opening, and the object's
// destruction in its fixed order.
#include <atomic>
#include "opening/V8ZDatabase_application.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>
#include <mutex>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VStream.h"
#include "opening/host/VResourceFolderNotificationManager.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "language/definition/V8ZConstantsManager.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "opening/structure/V8ZStructureConversion.h"
#include "language/tokenizer/VCommandFilter.h"
#include "toolbox/tasks/VPreferences.h"
#include "project/V8ZProject.h"
#include "opening/detail/V8ZDatabase_component.h"
#include "opening/VSettingsAppliers.h"
#include "values/ChampVar.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "methods/V8ZRepository_resource.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository.h"
#include "methods/VDatabaseMethods.h"
#include "project/VMethodPath.h"
#include "methods/VMethodList_json.h"
#include "methods/VMethodList_resource.h"
#include "methods/VMethodRoots.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VFormList.h"
#include "database/VPrimaryKeyValidator.h"
#include "database/services/VB8ZTriggerManager.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/chain/detail/V8ZOpeningDecisions.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "values/VLocalizedStrings.h"
#include "opening/chain/V8ZOpeningSecurity.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/host/V8ZDataFileOpening.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/detail/V8ZInUseFile.h"
#include "opening/host/V8ZJournalOpening.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "opening/host/detail/V8ZResourceFormLists.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "opening/host/detail/V8ZStructureChecks.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/security/VSecurityLibrary.h"
#include "platform/core/VError.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "resources/VPrefRecords.h"
#include "database/V8ZUserLockManager.h"
#include "toolbox/tasks/VLockers.h"
#include "values/context/VApplicationDatabases.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

V8ZDatabase_application* gDatabase_application = nullptr;

namespace {

V8ZDatabase* ad_Application() { return gDatabase_application; }

V8ZDatabase* ad_Dialogs() { return gDatabase_dial8z; }

bool ad_ClientNeedsByteSwap(V8ZDatabase* inDatabase)
{
    auto* application = dynamic_cast<V8ZDatabase_application*>(inDatabase);
    return application != nullptr && application->ClientNeedsByteSwap();
}

VPreferences* ad_Settings(V8ZDatabase* inDatabase)
{
    auto* application = dynamic_cast<V8ZDatabase_application*>(inDatabase);
    return application != nullptr ? application->GetDatabaseSettings() : nullptr;
}

}  // namespace

void InstallApplicationDatabaseHooks()
{
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = &ad_Application;
    hooks.fDialogsDatabase = &ad_Dialogs;
    hooks.fClientNeedsByteSwap = &ad_ClientNeedsByteSwap;
    hooks.fApplicationSettings = &ad_Settings;
    SetApplicationDatabaseHooks(hooks);
}

V8ZDatabase_application::V8ZDatabase_application(VFile* inStructure, VFile* inData, bool inIsProject,
                                                 bool inHasMenuBar)
    : V8ZDatabase_engine(nullptr, inIsProject), fStructure(inStructure), fData(inData), fHasMenuBar(inHasMenuBar)
{
    InstallApplicationDatabaseHooks();
}

VResourceFolderNotificationManager* V8ZDatabase_application::GetResourceFolderNotificationManager() const
{
    return fResourceFolderManager;
}

void V8ZDatabase_application::SetResourceFolderNotificationManager(VResourceFolderNotificationManager* inManager)
{
    if (inManager == fResourceFolderManager)
        return;
    if (inManager != nullptr)
        inManager->Retain();
    VResourceFolderNotificationManager* previous = fResourceFolderManager;
    fResourceFolderManager = inManager;
    if (previous != nullptr)
        previous->Release();
}

namespace {

VOpeningCompilerHooks& dbapp_CompilerHooks()
{
    static VOpeningCompilerHooks sHooks;
    return sHooks;
}

}   // namespace

void opening_SetCompilerHooks(const VOpeningCompilerHooks& inHooks) { dbapp_CompilerHooks() = inHooks; }

void V8ZDatabase_application::UpdateCompiler()
{
    const VOpeningCompilerHooks& hooks = dbapp_CompilerHooks();
    if (fCompiler != nullptr || fCompiledMode || hooks.fCreate == nullptr)
        return;
    fCompiler = hooks.fCreate(this);
}

void V8ZDatabase_application::KillCompilerTask()
{
    const VOpeningCompilerHooks& hooks = dbapp_CompilerHooks();
    if (fCompiler != nullptr && hooks.fKillTask != nullptr)
        hooks.fKillTask(fCompiler);
}

namespace {

std::atomic<V8ZDatabase_application::DebuggerAccessCheck> sDbappDebuggerAccess{nullptr};

}   // namespace

void V8ZDatabase_application::SetDebuggerAccessCheck(DebuggerAccessCheck inCheck) { sDbappDebuggerAccess = inCheck; }

bool V8ZDatabase_application::IsDebuggerAllowed(int32_t) const
{
    const DebuggerAccessCheck check = sDbappDebuggerAccess.load();
    return check != nullptr && check(this);
}

V8ZDatabase_application::~V8ZDatabase_application()
{
    // The open object libraries go first: their windows may show forms
    // of this database's editors.
    if (opening_GetServices().fCloseObjectLibraries != nullptr)
        opening_GetServices().fCloseObjectLibraries();
    // The design lists mirror this database: they go before it does.
    if (opening_GetServices().fCloseDesignObjects != nullptr)
        opening_GetServices().fCloseDesignObjects(*this);
    // The compiler goes first: its code descriptors and errors refer to
    // this database.
    if (fCompiler != nullptr && dbapp_CompilerHooks().fRelease != nullptr)
        dbapp_CompilerHooks().fRelease(fCompiler);
    fCompiler = nullptr;
    // No table function may reach it from now on.
    if (db_GetHostDatabase() == this)
        db_SetHostDatabase(nullptr);
    // Nor an engine or SQL callback.
    UninstallDatabaseBridges(this);
    // Settings first (the most specific layer holds the others), then the
    // marker of use, then the engine base and its data file, then the
    // parameters and the files.
    fSettingsListener.reset();
    SetResourceFolderNotificationManager(nullptr);
    fSettings.fUserData = nullptr;
    fSettings.fUser = nullptr;
    fSettings.fStructure = nullptr;
    if (fStructure && !fRemote)
        opening_DeleteInUseFile(fStructure.Get());
    // The method list and its source, before the proxies and the base.
    _ReleaseMethods();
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

void V8ZDatabase_application::_ReleaseMethods()
{
    // Nobody may reach the method list through the registry once it goes.
    SetDatabaseMethods(this, nullptr);
    fMethodSource.reset();
    opening_RemoveUnpackedFolder(fUnpackedFolder);
    fUnpackedFolder.clear();
}

bool V8ZDatabase_application::_IsPackedProject() const
{
    return !fUnpackedFolder.empty();
}

bool V8ZDatabase_application::_Init_HostProject(const VString& inDatabaseName)
{
    if (!fStructure)
        return true;
    StErrorMark errorMark;
    if (!fStructure->GetPath().MatchExtension(VString("8ZZ"))) {
        if (_Init_Project(fStructure.Get()))
            return true;
        errorMark.Drop();
        opening_PushProjectError("Not a valid project file", *fStructure, inDatabaseName);
        return false;
    }
    // A packed project opens from its unpacked copy, read-only.
    std::string folder;
    VRefPtr<VFile> projectFile = AdoptRef(opening_UnpackHostProject(*fStructure, inDatabaseName, folder));
    if (!projectFile)
        return false;
    fUnpackedFolder = folder;
    if (!_Init_Project(projectFile.Get())) {
        errorMark.Drop();
        opening_PushProjectError("Not a valid packed project", *fStructure, inDatabaseName);
        return false;
    }
    if (V8ZProject* project = GetProject())
        project->MarkPacked(fStructure.Get());
    SetStructureWritable(false);
    return true;
}

bool V8ZDatabase_application::_Init_MethodList(bool inCompiledMode)
{
    SetDatabaseMethods(this, nullptr);
    fMethodSource.reset();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(GetRepository())) {
        VMethodList_json* list = files->CreateProjectMethodList(inCompiledMode);
        if (list == nullptr)
            return false;
        SetProjectMethodList(list);
        fMethodSource = std::make_unique<VRepositoryDatabaseMethods>(files);
    } else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository())) {
        // A structure the engine made holds no method list resource yet:
        // it opens without project methods.
        CPseudoResContainer* store = GetFirstResourceContainer();
        StErrorMark errorMark;
        VMethodList* list = store != nullptr ? VMethodList_resource::LoadProjectMethodList(this, store, 0) : nullptr;
        errorMark.Drop();
        if (list != nullptr) {
            SetProjectMethodList(list);
            resources->RecoverOrphanedTriggerMethods(fOrphanTriggers);
            fOrphanTriggers.clear();
        }
        fMethodSource = std::make_unique<VResourceDatabaseMethods>(resources, list);
    } else {
        return false;
    }
    SetDatabaseMethods(this, fMethodSource.get());
    opening_InstallMethodFilesHook();
    // The method editor's member names start again from this method list.
    if (VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get())
        syntax->CleanMembersSet();
    return true;
}

VFormList* V8ZDatabase_application::_CreateTableFormList(VDB8ZTableProxy* inProxy)
{
    if (GetProject() != nullptr && inProxy != nullptr)
        return VFormList_json::Create(this, inProxy->GetTableNumber());
    return V8ZDatabase_engine::_CreateTableFormList(inProxy);
}

bool V8ZDatabase_application::_Init_FormLists()
{
    if (GetProject() != nullptr) {
        SetProjectFormList(VFormList_json::Create(this, 0));
        return true;
    }
    // A binary database: the lists are resources named by its parameters
    // record. A structure that cannot be written gets lists in memory
    // instead of new ones.
    bool stored = false;
    const bool passed = opening_LoadResourceFormLists(*this, IsStructureWritable() && !fRemote, stored);
    if (GetProjectFormList() == nullptr)
        return false;
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository())) {
        resources->RecoverOrphanedForms(fOrphanFormLists);
        fOrphanFormLists.clear();
    }
    if (stored)
        SetParamRecord(GetParamBlock());
    return passed;
}

void V8ZDatabase_application::_CheckRepairFormID()
{
    const std::vector<uint8_t>& record = GetParamBlock();
    if (fRemote || !db_IsValidParamBlock(record) || record[kParamOffset_FormIDsRepaired] == kFormIDsRepaired)
        return;
    // The project list first, then each table's, each told whether an
    // earlier list claimed form 1.
    bool claimed = false;
    if (auto* project = dynamic_cast<VFormList_resource*>(GetProjectFormList()))
        claimed = project->RepairMultipleRefToFO8ZIdOne(claimed);
    for (int16_t n = 1; n <= GetLastTableNo(); ++n) {
        VDB8ZTableProxy* proxy = GetCritHandle(n);
        if (auto* list = proxy != nullptr ? dynamic_cast<VFormList_resource*>(proxy->GetFormList()) : nullptr)
            claimed = list->RepairMultipleRefToFO8ZIdOne(claimed);
    }
    StParamEdit edit(this);
    if (std::vector<uint8_t>* block = edit.GetBlock(); block != nullptr && db_IsValidParamBlock(*block)) {
        (*block)[kParamOffset_FormIDsRepaired] = kFormIDsRepaired;
        (void)edit.Flush(true);
        SetParamRecord(GetParamBlock());
    }
}

namespace {
// Offset of a table entry's default owner (32-bit).
constexpr size_t kParamEntryOffset_DefaultOwner = 12;
}  // namespace

bool V8ZDatabase_application::_SynchronizeParamWithTables(int32_t inDefaultOwner, bool inTakeOrphans)
{
    const int16_t last = GetLastTableNo();
    // Grows the record to one entry per table number and, at opening, takes
    // the form list and trigger of each entry whose table is gone (kept for
    // the opening to take back); whether anything changed.
    auto follow = [this, last, inDefaultOwner, inTakeOrphans](std::vector<uint8_t>& ioBlock) {
        if (!db_IsValidParamBlock(ioBlock))
            return false;
        bool changed = false;
        const int16_t count = std::max<int16_t>(db_GetParamWord(ioBlock, kParamOffset_TableCount), 0);
        for (int16_t n = 1; n <= count && inTakeOrphans && !IsProject(); ++n) {
            const size_t entry = db_GetParamTableEntryOffset(ioBlock, n);
            if (entry == 0 || GetCritHandle(n) != nullptr)
                continue;
            for (auto [offset, orphans] : {std::pair{kParamEntryOffset_FormList, &fOrphanFormLists},
                                           std::pair{kParamEntryOffset_TriggerMethod, &fOrphanTriggers}}) {
                if (const int32_t id = db_GetParamLong(ioBlock, entry + offset); id != 0) {
                    orphans->push_back(id);
                    (void)db_SetParamLong(ioBlock, entry + offset, 0);
                    changed = true;
                }
            }
        }
        if (count >= last)
            return changed;
        const size_t size = kParamHeaderSize + kParamTableEntrySize * size_t(last);
        if (ioBlock.size() < size)
            ioBlock.resize(size, 0);
        std::memcpy(ioBlock.data() + kParamOffset_TableCount, &last, sizeof(last));
        for (int16_t n = int16_t(count + 1); inDefaultOwner != 0 && n <= last; ++n) {
            const size_t entry = db_GetParamTableEntryOffset(ioBlock, n);
            if (entry != 0)
                (void)db_SetParamLong(ioBlock, entry + kParamEntryOffset_DefaultOwner, inDefaultOwner);
        }
        return true;
    };
    if (fRemote || last <= 0)
        return true;
    if (IsProject()) {
        std::vector<uint8_t> block = GetParamBlock();
        if (follow(block)) {
            SetParamBlock(block);
            SetParamRecord(std::move(block));
        }
        return true;
    }
    StParamEdit edit(this);
    std::vector<uint8_t>* block = edit.GetBlock();
    if (block == nullptr)
        return false;
    if (!follow(*block)) {
        (void)edit.Flush(false);   // nothing to write
        return true;
    }
    // A structure that cannot be written keeps the grown record in memory.
    (void)edit.Flush(true);
    SetParamRecord(GetParamBlock());
    return true;
}

void V8ZDatabase_application::SynchronizeFromDB8ZStructure(bool inForce, bool* outChanged)
{
    if (outChanged != nullptr)
        *outChanged = false;
    if (GetDB8ZBase() == nullptr)
        return;
    ReloadParam();
    const int changes = GetChangeCount();
    const size_t removed = GetRemovedProxies().size();
    V8ZDatabase_engine::SynchronizeFromDB8ZStructure(inForce, outChanged);
    // No user is logged in here: new tables belong to user 1.
    (void)_SynchronizeParamWithTables(1);
    if (GetChangeCount() != changes || GetRemovedProxies().size() != removed)
        _InvalidateCompiledCode();
}

int32_t V8ZDatabase_application::GetTriggerMethodID(VDB8ZTableProxy* inTable) const
{
    if (inTable == nullptr || inTable->IsSubTableProxy())
        return 0;
    if (dynamic_cast<V8ZRepository_file*>(GetRepository()) != nullptr)
        return V8ZDatabase_engine::GetTriggerMethodID(inTable);
    const std::vector<uint8_t>& block = GetParamBlock();
    const size_t entry = db_GetParamTableEntryOffset(block, inTable->GetTableNumber());
    return entry != 0 ? db_GetParamLong(block, entry + kParamEntryOffset_TriggerMethod) : 0;
}

void V8ZDatabase_application::_InvalidateCompiledCode()
{
    ++fCompiledInvalidations;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(GetRepository()))
        files->InvalidateCompiledCode();
    else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository()))
        resources->InvalidateCompiledCode();
}

VError V8ZDatabase_application::SendRestartServerRequest(VValueBag* inBag, bool inWithUser)
{
    if (inBag == nullptr)
        return MakeError(kCOMPONENT_TOOLBOX, 3);
    if (inWithUser)
        (void)inBag->SetAttribute(StPackedDictionaryKey("last_user_uuid"), fServerUserUUID);
    IV8ZServerConnector* connector = opening_GetServerConnector();
    if (connector == nullptr || !IsRemote())
        return VE_UNIMPLEMENTED;
    VPtrStream body;
    if (body.OpenWriting() != VE_OK || inBag->WriteToStream(&body) != VE_OK || body.CloseWriting() != VE_OK)
        return VE_MEMORY_FULL;
    return connector->SendRequest(kServerRequest_RestartServer, body.GetDataPtr(), size_t(body.GetDataSize()));
}

void V8ZDatabase_application::ReloadDatabaseMethodList()
{
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository()))
        (void)resources->ReloadDatabaseMethodList();
}

namespace {
constexpr short kFirstDatabaseMethod = 1;
constexpr short kLastDatabaseMethod = 18;
}  // namespace

int32_t V8ZDatabase_application::CreateDatabaseMethod(short inIndex, V8ZTokens* inTokens)
{
    if (inIndex < kFirstDatabaseMethod || inIndex > kLastDatabaseMethod || _IsPackedProject())
        return 0;
    VRefPtr<V8ZUserLock> lock = AdoptRef(GetUserLockManager()->AcquireMultipleObjects(
        "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater", nullptr, 0, {{"database_method_list", 0}}));
    if (!lock)
        return 0;
    ReloadDatabaseMethodList();
    if (const int32_t existing = GetDatabaseMethodID(inIndex))
        return existing;
    int32_t id = 0;
    int16_t code = -1;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(GetRepository()))
        code = files->CreateDatabaseMethod(inIndex, inTokens, id);
    else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository()))
        code = resources->CreateDatabaseMethod(inIndex, inTokens, id);
    if (code != 0)
        return 0;
    if (id != 0)
        _InvalidateCompiledCode();
    return id;
}

int32_t V8ZDatabase_application::DeleteDatabaseMethod(short inIndex, int32_t* outValue)
{
    if (outValue != nullptr)
        *outValue = 0;
    if (inIndex < kFirstDatabaseMethod || inIndex > kLastDatabaseMethod || _IsPackedProject())
        return 0;
    const int32_t id = GetDatabaseMethodID(inIndex);
    if (id == 0)
        return 0;
    VString name;
    (void)VMethodPath::GetDatabaseMethodPathName(inIndex, name);
    VRefPtr<V8ZUserLock> lock = AdoptRef(GetUserLockManager()->AcquireMultipleObjects(
        "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater", &name, 0,
        {{"method", id}, {"method_comment", id}, {"database_method_list", 0}}));
    if (!lock)
        return 0;
    // Still the same method once the list is read again.
    ReloadDatabaseMethodList();
    if (GetDatabaseMethodID(inIndex) != id)
        return 0;
    int16_t code = -1;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(GetRepository()))
        code = files->DeleteMethod(id);
    else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository()))
        code = resources->DeleteMethod(id);
    if (code == 0)
        _InvalidateCompiledCode();
    return 0;
}

bool V8ZDatabase_application::RepairDatabaseMethodID(short inIndex, int32_t inID)
{
    if (inIndex < kFirstDatabaseMethod || inIndex > kLastDatabaseMethod)
        return false;
    ReloadDatabaseMethodList();
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository()))
        (void)resources->RepairDatabaseMethodID(inIndex, inID);
    _InvalidateCompiledCode();
    return true;
}

int32_t V8ZDatabase_application::CreateTriggerMethod(VDB8ZTableProxy* inTable, V8ZTokens* inTokens)
{
    if (inTable == nullptr || inTable->IsSubTableProxy() || _IsPackedProject())
        return 0;
    VRefPtr<V8ZUserLock> lock = AdoptRef(GetUserLockManager()->AcquireMultipleObjects(
        "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater", nullptr, 0, {{"database_settings", 0}}));
    if (!lock)
        return 0;
    if (const int32_t existing = GetTriggerMethodID(inTable))
        return existing;
    int32_t id = 0;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(GetRepository())) {
        if (files->CreateTriggerMethod(inTable->GetTableNumber(), inTokens, id) != 0)
            return 0;
    } else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository())) {
        // A new method, then its ID in the table's entry of the parameters;
        // the method goes again when the entry cannot be written.
        if (resources->CreateProjectMethod(id) != 0 || id == 0)
            return 0;
        if ((inTokens != nullptr && resources->SaveMethod(id, inTokens) != 0) || !RepairTriggerMethodID(inTable, id)) {
            (void)resources->DeleteMethod(id);
            return 0;
        }
        // Only now is the code the table's trigger.
        if (inTokens != nullptr)
            methodroots_CodeWritten(this, id, inTokens);
    } else {
        return 0;
    }
    if (id != 0)
        _InvalidateCompiledCode();
    return id;
}

int32_t V8ZDatabase_application::DeleteTrigger(VDB8ZTableProxy* inTable, int32_t* outValue)
{
    if (outValue != nullptr)
        *outValue = 0;
    const int32_t id = GetTriggerMethodID(inTable);
    if (id == 0 || _IsPackedProject())
        return 0;
    VRefPtr<V8ZUserLock> lock = AdoptRef(GetUserLockManager()->AcquireMultipleObjects(
        "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater", nullptr, 0,
        {{"method", id}, {"method_comment", id}, {"database_settings", 0}}));
    if (!lock)
        return 0;
    int16_t code = -1;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(GetRepository())) {
        code = files->DeleteMethod(id);
    } else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository())) {
        // The parameters record lets the method go first, so that it never
        // names a deleted method; a failed delete gives the number back.
        VString name;
        const bool named = methodroots_AreHeld(this) && methodroots_NameOf(this, id, name);
        if (!RepairTriggerMethodID(inTable, 0))
            return 0;
        code = resources->DeleteMethod(id);
        if (code != 0)
            (void)RepairTriggerMethodID(inTable, id);
        else if (named)
            methodroots_Replace(this, name, nullptr);
    }
    if (code == 0)
        _InvalidateCompiledCode();
    return 0;
}

bool V8ZDatabase_application::DeleteFormMethod(VDB8ZTableProxy* inTable, int32_t inFormID)
{
    auto* resources = dynamic_cast<V8ZRepository_resource*>(GetRepository());
    auto* forms =
        dynamic_cast<VFormList_resource*>(inTable != nullptr ? GetTableFormList(inTable) : GetProjectFormList());
    if (IsProject() || resources == nullptr || forms == nullptr || inFormID == 0)
        return false;
    int32_t position = 0;
    for (int32_t n = 1; n <= forms->GetCount() && position == 0; ++n)
        if (forms->GetNthFormID(n) == inFormID)
            position = n;
    rform record;
    if (position == 0 || !forms->GetNthLegacyInfo(position, record) || record.methodID == 0)
        return false;
    const int32_t id = record.methodID;
    VRefPtr<V8ZUserLock> lock = AdoptRef(
        GetUserLockManager()->AcquireMultipleObjects("LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater", nullptr, 0,
                                                     {{"method", id}, {"method_comment", id}, {"form", inFormID}}));
    // The record lets the method go first, so that it never names a
    // deleted method; a failed delete gives the number back.
    if (!lock || !forms->Repair_SetNthFormMethodID(position, 0))
        return false;
    VString name;
    const bool named = methodroots_AreHeld(this) && methodroots_NameOf(this, id, name);
    if (resources->DeleteMethod(id) != 0) {
        (void)forms->Repair_SetNthFormMethodID(position, id);
        return false;
    }
    if (named)
        methodroots_Replace(this, name, nullptr);
    _InvalidateCompiledCode();
    return true;
}

bool V8ZDatabase_application::RepairTriggerMethodID(VDB8ZTableProxy* inTable, int32_t inID)
{
    if (inTable == nullptr)
        return false;
    StParamEdit edit(this);
    std::vector<uint8_t>* block = edit.GetBlock();
    if (block == nullptr)
        return false;
    const size_t entry = db_GetParamTableEntryOffset(*block, inTable->GetTableNumber());
    if (entry == 0 || !db_SetParamLong(*block, entry + kParamEntryOffset_TriggerMethod, inID))
        return false;
    return edit.Flush(true);
}

void V8ZDatabase_application::_ReadLateSettings()
{
    VPreferences* settings = GetDatabaseSettings();
    if (settings == nullptr)
        return;
    _CachePreventForeignDrops(settings->GetValue(SettingsInterfaceMisc::prevent_drop_not_coming_from_8z));
    fFieldsEnterableInDialogs = settings->GetValue(SettingsInterfaceMisc::fields_enterable_in_dialogs);
    fPeriodAndCommasInNumerics = settings->GetValue(SettingsDatabaseMisc::period_and_commas_in_numerics);
    fUseGroupsForRadioButtons = !settings->GetValue(SettingsInterfaceMisc::radio_buttons_grouped_by_name);
    fExecuteHostDatabaseEvent = settings->GetValue(SettingsGeneral::execute_host_database_event);
    fAutoRegisterClients = settings->GetValue(SettingsServer::auto_register_clients);
}

void V8ZDatabase_application::ExecuteComponentsOnHostDatabaseEvent(VDBLanguageContext* inContext, int32_t inEvent)
{
    if (!fExecuteHostDatabaseEvent || inContext == nullptr)
        return;
    std::vector<V8ZDatabase*> components;
    GetComponents(components);
    for (V8ZDatabase* component : components) {
        // Cell 0 takes the (dropped) result, cell 1 the event.
        champvar_template<256> cells[2];
        std::memset(cells, 0, sizeof cells);
        cells[0].fKind = CV_Undefined;
        cells[1].fKind = CV_Long;
        cv_Set(cells[1], kCVOffPayload, inEvent);
        (void)component->ExecuteDatabaseMethod(inContext, 15, 1, cells);
        DisposeCV(&cells[0]);
        DisposeCV(&cells[1]);
    }
}

bool V8ZDatabase_application::_Init_HostUserPrefs()
{
    fUserPrefsFile = VFilePath();
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
    VFilePath file;
    if (V8ZProject* project = GetProject()) {
        VRefPtr<VFile> projectFile = AdoptRef(project->RetainUserPreferencesFile(eCheckNone));
        if (projectFile)
            file = projectFile->GetPath();
    } else {
        St8ZFolderDatabase where;
        where.fStructureFile = fStructure;
        where.fIsRemote = fRemote;
        GetName(where.fName, false);
        VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_DatabaseUserPreferences, true, &where));
        if (folder) {
            file = folder->GetPath();
            file.ToSubFile(VString("preferences v15.8ZPreferences"));
            VFilePath older = folder->GetPath();
            older.ToSubFile(VString("preferences.8ZPreferences"));
            if (!VFile(file).Exists() && VFile(older).Exists())
                (void)VFile(older).CopyTo(file);
        }
    }
    if (!file.IsEmpty()) {
        StErrorDrop dropped;
        if (!VFile(file).Exists() || prefs->LoadFromFile(file) == VE_OK)
            fUserPrefsFile = file;
    }
    prefs->SetModified(false);
    _SetUserPreferences(prefs.Get());
    return GetUserPreferences() != nullptr;
}

bool V8ZDatabase_application::_SaveUserPreferences()
{
    VPreferences* prefs = GetUserPreferences();
    if (prefs == nullptr || !prefs->IsModified() || fUserPrefsFile.IsEmpty())
        return true;
    VFilePath folder;
    if (fUserPrefsFile.GetFolder(folder)) {
        VFolder parent(folder);
        if (!parent.Exists() && parent.CreateRecursive() != VE_OK)
            return false;
    }
    return prefs->SaveToFile(fUserPrefsFile) == VE_OK;
}

namespace opening_detail {

// Hears the change signals of the settings layers of one database and has
// it apply its settings again.
class VSettingsListener : public VObject {
public:
    explicit VSettingsListener(V8ZDatabase_application* inDatabase) : fDatabase(inDatabase) {}
    ~VSettingsListener() override
    {
        for (const VRefPtr<VPreferences>& layer : fLayers)
            layer->GetSignalChanged().Disconnect(this);
    }
    void Listen(VPreferences* inLayer)
    {
        // A thread that is no task of ours cannot receive the changes.
        if (inLayer == nullptr || VTask::GetCurrent() == nullptr)
            return;
        inLayer->GetSignalChanged().Connect(this, VTask::GetCurrent(), &VSettingsListener::OnChanged);
        fLayers.emplace_back(inLayer);
    }
    void OnChanged(VRefPtr<VPreferences const>) { fDatabase->_ApplySettings(); }

private:
    V8ZDatabase_application* fDatabase;
    std::vector<VRefPtr<VPreferences>> fLayers;
};

}  // namespace opening_detail

void V8ZDatabase_application::_ApplySettings()
{
    VPreferences* settings = GetDatabaseSettings();
    if (settings == nullptr)
        return;
    VPreferencesLocker lock(settings);
    ACommandEnabler::UpdateFromSettings(settings);
    _ReadLateSettings();
    // This machine's scheduler values: a remote client's, else single-user.
    if (V8ZScheduler* scheduler = V8ZScheduler::Get()) {
        const int32_t stored = settings->GetValue(fRemote ? SettingsCPU::for_remote : SettingsCPU::for_mono);
        const SchedulerValues values = ConvertSettingToSchedulerValues(stored, scheduler->GetSettings().fBusyWait);
        scheduler->SetSettings(values.fBusyMinimum, values.fBusyWait, values.fIdleMaximum);
    }
    CallApplicationSettingsAppliers(settings);
}

void V8ZDatabase_application::_ListenToSettings()
{
    auto listener = std::make_unique<opening_detail::VSettingsListener>(this);
    listener->Listen(fSettings.fStructure.Get());
    listener->Listen(fSettings.fUser.Get());
    listener->Listen(fSettings.fUserData.Get());
    fSettingsListener = std::move(listener);
}

void V8ZDatabase_application::_SetServerInformation(VValueBag* inInfo)
{
    fServerInfo = inInfo;
    if (inInfo == nullptr)
        return;
    auto uuid = [inInfo](const char* inKey, VUUID& outUUID) {
        VString text;
        if (inInfo->GetString(StPackedDictionaryKey(inKey), text) && !outUUID.FromHexString(text))
            outUUID = VUUID();
    };
    int64_t serverTime = 0;
    if (inInfo->GetLong8(StPackedDictionaryKey("time"), serverTime))
        fServerTimeDelta = serverTime - VTime::Now().GetStamp();
    // This client is little-endian: the orders are equal when the server's is.
    bool smallEndian = true;
    (void)inInfo->GetBool(StPackedDictionaryKey("small_endian"), smallEndian);
    fServerByteOrderEqual = smallEndian;
    (void)inInfo->GetString(StPackedDictionaryKey("structure_file_name"), fRemoteStructureName);
    (void)inInfo->GetString(StPackedDictionaryKey("data_file_name"), fRemoteDataName);
    (void)inInfo->GetString(StPackedDictionaryKey("database_name"), fRemoteDatabaseName);
    uuid("database_uuid", fDatabaseUUID);
    uuid("server_user_uuid", fServerUserUUID);
    uuid("db8z_context_uuid", fContextUUID);
    bool writable = false;
    if (inInfo->GetBool(StPackedDictionaryKey("is_structure_writable"), writable))
        SetStructureWritable(writable);
    writable = false;
    if (inInfo->GetBool(StPackedDictionaryKey("is_data_writable"), writable))
        SetDataWritable(writable);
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

EStartupMethodStatus GetStartupStatus(const V8ZDatabase_application* inDatabase)
{
    return inDatabase->GetStartupStatus();
}

namespace {

// The folder lookups' descriptions of the host database, one made at each
// change. Readers on other processes hold the pointer without retaining it,
// so a description stays until the host is closed; the list itself is never
// destroyed (threads may still read it while the process ends).
std::mutex sHostFoldersLock;
std::vector<std::unique_ptr<St8ZFolderDatabase>>* sHostFolders = new std::vector<std::unique_ptr<St8ZFolderDatabase>>;

void DescribeHostDatabaseFolders()
{
    std::lock_guard<std::mutex> lock(sHostFoldersLock);
    if (gDatabase_application == nullptr) {
        Set8ZApplicationFolderDatabase(nullptr);
        sHostFolders->clear();
        return;
    }
    auto description = std::make_unique<St8ZFolderDatabase>();
    {
        // Before the opening has unpacked a packed project its project
        // cannot be read yet: the description is made again once open.
        StErrorMark errorMark;
        Make8ZFolderDatabase(gDatabase_application, *description);
        errorMark.Drop();
    }
    Set8ZApplicationFolderDatabase(description.get());
    sHostFolders->push_back(std::move(description));
}

}   // namespace

void SetHostDatabase(V8ZDatabase_application* inDatabase)
{
    if (inDatabase != nullptr)
        inDatabase->Retain();
    V8ZDatabase_application* old = gDatabase_application;
    gDatabase_application = inDatabase;
    if (old != nullptr)
        old->Release();
    // Backups, journals, logs and the servers' resources find the database's
    // folders through this description.
    DescribeHostDatabaseFolders();
    // Preference writes on the resource chain stop while the host is cut off
    // from its server.
    SetPrefChainWritesRefused(
        [] { return gDatabase_application != nullptr && gDatabase_application->IsCutOffFromServer(); });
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
    StErrorDrop drop;   // an unreadable archive is an answer here
    VRefPtr<VZipArchive> zip = AdoptRef(VZipArchive::Open(inPath, VString()));
    if (zip == nullptr)
        return false;
    bool hasProject = false;
    for (const VZipEntryInfo& e : zip->GetEntries()) {
        if (e.fIsFolder)
            continue;
        const std::string entry = e.fName.ToStdString();
        if (EndsWith(entry, ".8ZProject"))
            hasProject = true;
        if ((entry == "Sources/menus.json" || EndsWith(entry, "/Sources/menus.json")) && e.fSize > 2)
            outHasMenuBar = true;
    }
    return hasProject;
}

}  // namespace opening_detail

namespace opening_detail {

// Creator code of the application's alternate resource files.
constexpr uint32_t kOpeningCreatorCode = FourCC("8ZAP");

// The steps of the chain, run on the object being opened.
class VOpeningSteps {
public:
    VOpeningSteps(V8ZDatabase_application& inDatabase, VDatabaseStartupParameters& inParams)
        : fDatabase(inDatabase), fParams(inParams)
    {
        inParams.GetDatabaseName(fName);
    }

    // Whether older layouts of the settings folders are converted (off for
    // the maintenance tools, which open the database as it stands).
    void SetConvert(bool inConvert) { fConvert = inConvert; }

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
        }
        fDatabase.SetHasMenuBar(hasMenuBar);
        // The project object: the folders and files of its methods.
        if (!fDatabase._Init_HostProject(fName))
            return false;
        // A project folder's menu bars are in the menus file its project
        // file names (its sources' "menus.json" by default), the file the
        // menu bars are then loaded from.
        if (!spath.MatchExtension(VString("8ZZ")) && fDatabase.GetProject() != nullptr) {
            VRefPtr<VFile> menusFile = AdoptRef(fDatabase.GetProject()->RetainMenusFile(eCheckExists));
            int64_t size = 0;
            fDatabase.SetHasMenuBar(menusFile && menusFile->GetSize(size) == VE_OK && size > 2);
        }
        return true;
    }

    // The method repository (the project's method files, or the resources
    // of a binary structure). A database opening compiled still reads its
    // method list from the sources (which its compiled code was checked
    // against), so these steps always take the interpreted road.
    bool InitRepository() { return InitDatabaseRepository(fDatabase, fCompiledMode); }

    bool InitMethodList() { return fDatabase._Init_MethodList(fCompiledMode); }
    bool InitFormLists() { return fDatabase._Init_FormLists(); }

    // A local binary structure: its file must be there and readable, and
    // the engine must open it (read-write when it can, unless the tools
    // opening it say no). A structure that could only be opened read-only
    // needs its setting or the user's consent, except for the tools.
    bool OpenLocalBase(GenericDataTools* inTools = nullptr)
    {
        VFile* structure = fParams.GetStructureFile();
        if (!CheckStructureFile(*structure))
            return false;
        const uint32_t options = opening_LocalOpenOptions(fParams.GetStructureConversionMode(),
                                                          structure->GetPath().MatchExtension(VString("8ZCatalog")));
        const bool tryReadWrite = inTools == nullptr || inTools->OpenStructReadWrite();
        bool writable = false;
        VRefPtr<CDB8ZBase> base(opening_OpenLocalBase(*structure, options, writable, tryReadWrite), false);
        if (!base)
            return false;
        fDatabase._SetEngineBase(base.Get(), std::string());
        fDatabase.SetStructureWritable(writable);
        // Its resources: the store of the database's resources and the
        // current one of the chain.
        CPseudoResManager::InitManager();
        CPseudoResDB8Z* store = g_resManager->OpenDB8Z(structure, base.Get(), !writable);
        if (store == nullptr) {
            fDatabase._SetEngineBase(nullptr, std::string());
            return false;
        }
        fDatabase._SetResourceStore(store);
        g_resManager->SetDBResFalse(store);
        (void)store->OpenCustFile(kResKind_Database, kOpeningCreatorCode);
        g_resManager->SetCurFile(store);
        if (inTools != nullptr && !V8ZDatabase_application_impl::_CheckResourceDuplicates(store, inTools))
            return false;
        // A new structure gets the default resources of one.
        if (writable && inTools == nullptr && store->CountRes() <= 1 && !SetNewBasePrefs(store))
            return false;
        if (!writable && inTools == nullptr && !opening_ConfirmReadOnlyStructure(store)) {
            // Refused: nothing of the structure stays open.
            fDatabase._SetEngineBase(nullptr, std::string());
            return false;
        }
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

    // A client of a server: the connection (retried once with the current
    // network component for the codes that ask for it), the server's
    // information kept on the database, and the files the server sends.
    // The served base comes after the login (OpenServedBase): the server
    // hands its data only to a connection whose user it has identified.
    bool ConnectToServer()
    {
        IV8ZServerConnector* connector = opening_GetServerConnector();
        if (connector == nullptr) {
            PushOpeningError(kOpeningFailedError, VString("Connecting to a database server is not available."),
                             fName);
            return false;
        }
        gUseLegacyNetworkComponent = true;
        SetServerPort(*connector, false);
        VString clientFolderName;
        VRefPtr<VFolder> clientFolder;
        if (PrepareClientVFolder(fName, fParams.GetServerPath(), fParams.GetClearCacheFolder(),
                                 !fParams.GetCacheFolderName().IsEmpty(), clientFolderName, clientFolder) != VE_OK ||
            !clientFolder) {
            PushOpeningError(kOpeningFailedError, VString("The local folder of the server's files cannot be made."),
                             fName);
            return false;
        }
        auto info = AdoptRef(new VValueBag());
        // The connection shows its tries in a standard progress (action 29).
        VRefPtr<V8ZProgressIndicator> progress = AdoptRef(V8ZProgressIndicator::CreateStdProgress(29, 32));
        struct StConnectorProgress {
            IV8ZServerConnector* fConnector;
            ~StConnectorProgress() { fConnector->SetConnectProgress(nullptr); }
        } connectorProgress{connector};
        connector->SetConnectProgress(progress.Get());
        // The errors of an attempt are dropped (back to the depth before it)
        // when it succeeds, is cancelled or is retried.
        StErrorMark errorMark;
        int32_t code = connector->Connect(fParams, clientFolderName, *info, false);
        const bool retry = std::find(std::begin(kServerConnectRetryCodes), std::end(kServerConnectRetryCodes),
                                     code) != std::end(kServerConnectRetryCodes);
        if (code == 0 || code == kServerConnectCancelled || retry)
            errorMark.Drop();
        if (retry) {
            VString server;
            fParams.GetServerName(server);
            const VString address = fParams.GetServerPath();
            const VString resolved = fParams.GetResolvedAddress();
            fParams.SetServerToConnect(server, address, resolved.IsEmpty() ? nullptr : &resolved);
            SetServerPort(*connector, true);
            gUseLegacyNetworkComponent = false;
            info = AdoptRef(new VValueBag());
            code = connector->Connect(fParams, clientFolderName, *info, true);
            if (code == 0 || code == kServerConnectCancelled)
                errorMark.Drop();
            else
                gUseLegacyNetworkComponent = true;
        }
        if (code != 0) {
            if (VErrorContext::Current().IsEmpty() && code != kServerConnectCancelled) {
                char text[64];
                std::snprintf(text, sizeof text, "The server could not be reached (%d).", int(code));
                PushOpeningError(kOpeningFailedError, VString(text), fName);
            }
            return false;
        }
        fDatabase._SetServerInformation(info.Get());
        VString structureName;
        if (info->GetString(StPackedDictionaryKey("structure_file_name"), structureName)) {
            // The name comes from the peer: it may not lead out of the folder.
            if (!opening_IsPlainFileName(structureName)) {
                PushOpeningError(kOpeningFailedError, VString("The server named an invalid structure file."), fName);
                return false;
            }
            VFilePath path = clientFolder->GetPath();
            path.ToSubFile(structureName);
            fDatabase.SetStructureFile(AdoptRef(new VFile(path)).Get());
        }
        if (!UpdateServerFiles(*connector, *info, *clientFolder))
            return false;
        // A project travels only packed: a server that names a project
        // file sent none, and the client would run nothing.
        if (VFile* structure = fDatabase.GetStructureFile();
            structure != nullptr && (structure->GetPath().MatchExtension(VString("8ZProject")) ||
                                     (structure->GetPath().MatchExtension(VString("8ZZ")) && !structure->Exists()))) {
            PushOpeningError(kOpeningFailedError, VString("The server sent no project to run."), fName);
            return false;
        }
        fClientFolder = clientFolder;
        // A packed project is a project here too: its methods and forms are
        // read from the copy the server sent.
        if (VFile* structure = fDatabase.GetStructureFile();
            structure != nullptr && structure->GetPath().MatchExtension(VString("8ZZ")) && structure->Exists()) {
            fDatabase._SetIsProject(true);
            if (!fDatabase._Init_HostProject(fName))
                return false;
        }
        return true;
    }

    // The served base, once the login has identified the user to the server.
    bool OpenServedBase()
    {
        IV8ZServerConnector* connector = opening_GetServerConnector();
        if (connector == nullptr || !fClientFolder) {
            PushOpeningError(kOpeningFailedError, VString("The server's database could not be opened."), fName);
            return false;
        }
        VRefPtr<CDB8ZBase> base(connector->OpenRemoteBase(fDatabase.GetDatabaseUUID(), fClientFolder.Get()), false);
        if (!base) {
            if (VErrorContext::Current().IsEmpty())
                PushOpeningError(kOpeningFailedError, VString("The server's database could not be opened."), fName);
            return false;
        }
        fDatabase._SetEngineBase(base.Get(), std::string());
        opening_UseHostBaseInProcesses();
        return true;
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
            bool swap = false;
            if (store->GetResBlob(kParamResourceType, kParamLiveID, false, blob, &swap) == 0) {
                const uint8_t* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
                record.assign(bytes, bytes + blob.GetSize());
                // A record written big-endian by an older version.
                if (swap && !record.empty() && record.size() <= 0x7FFFFFFF)
                    store->SwapToMachineOrder(kParamResourceType, record.data(), int32_t(record.size()));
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

    bool _CheckAndConfirmConversion(bool inRemote)
    {
        VOpeningConversionInput input;
        input.fRemote = inRemote;
        input.fStructureVersion = opening_GetStructureVersion(fDatabase.GetParamRecord());
        input.fDatabaseType = fDatabase.IsProject() ? 0 : 2;
        input.fConversionMode = fParams.GetStructureConversionMode();
        // Mode 0 asks the user (a headless run logs the question and answers no).
        VOpeningConversionResult result = opening_ConfirmConversion(input, [] {
            VString question;
            Localize8ZString(1012, 2, question);
            return opening_Confirm(question);
        });
        if (result.fRefused)
            erreure = kOpeningConversionRefused;
        fConvert = result.fConvert;
        return result.fPasses && !result.fRefused;
    }

    bool InitSettings()
    {
        // Older layouts first; a failed conversion ends the step.
        if (fConvert && fParams.GetStructureFile() != nullptr &&
            !opening_ConvertSettingsFolders(*fParams.GetStructureFile(), fParams.GetDataFile(), fName))
            return false;
        // A binary structure keeps these settings in its resources.
        return opening_ReadStructureSettings(*fParams.GetStructureFile(), nullptr, fName, fDatabase.GetSettings(),
                                             fDatabase.GetFirstResourceContainer()) &&
               fDatabase.GetDatabaseSettings() != nullptr;
    }

    // A client's settings: the structure layer from the structure copy the
    // server sent (the packed project's own settings; a binary structure's
    // resource when its store is open, else empty), the user layer from the
    // server's file.
    bool InitRemoteSettings()
    {
        VOpeningSettings& settings = fDatabase.GetSettings();
        VFile* structure = fDatabase.GetStructureFile();
        if (structure == nullptr) {
            settings.fStructure = AdoptRef(new VPreferences);
        } else if (!opening_ReadStructureSettings(*structure, nullptr, fName, settings,
                                                  fDatabase.GetFirstResourceContainer())) {
            return false;
        }
        opening_ReadRemoteUserSettings(&fDatabase, settings);
        return fDatabase.GetDatabaseSettings() != nullptr;
    }

    // A client opens no data file: it reads the user settings of the
    // server's data file instead.
    bool InitRemoteUserDataSettings()
    {
        bool same = false;
        if (const VValueBag* info = fDatabase.GetServerInformation())
            (void)info->GetBool(StPackedDictionaryKey("is_structure_data_same_location"), same);
        opening_ReadRemoteUserDataSettings(&fDatabase, same, fDatabase.GetSettings());
        return true;
    }

    bool _CheckStructureVersion(bool inRemote)
    {
        return opening_CheckStructureVersion(inRemote, opening_GetStructureVersion(fDatabase.GetParamRecord()),
                                             fConvert, [this] { return ConvertStructure(); });
    }

    // Brings an older structure up to the current version under an edit of
    // its parameters (which holds the database settings lock); the edit
    // writes the stamped parameters back when it ends.
    bool ConvertStructure()
    {
        StParamEdit edit(&fDatabase);
        if (edit.GetBlock() == nullptr)
            return false;
        if (!ConvertStructureFromOlderVersion(&fDatabase, *edit.GetBlock(), fParams.GetStructureConversionMode()))
            return false;
        // The converted settings go to the structure's settings resource.
        if (!opening_FlushDatabaseSettings(fDatabase.GetSettings(), fDatabase.GetStructureFile(),
                                           fDatabase.GetDataFile(), fDatabase.GetFirstResourceContainer()))
            return false;
        if (!edit.Flush(true))
            return false;
        fDatabase.SetParamRecord(fDatabase.GetParamBlock());
        return true;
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
        // Commits are durable unless the database's settings ask for the faster mode.
        if (fDatabase.GetDB8ZBase() != nullptr && fDatabase.GetDatabaseSettings() != nullptr)
            fDatabase.GetDB8ZBase()->SetFasterCommits(
                fDatabase.GetDatabaseSettings()->GetValue(SettingsDataStorage::faster_commits));
        int64_t size = 0;
        const bool created = !data->Exists() || (data->GetSize(size) == VE_OK && size == 0);
        if (!opening_AttachDataFile(fDatabase.GetDB8ZBase(), *data, fName)) {
            erreure = kDataOpen_Refused;
            return false;
        }
        fDatabase.SetDataFile(data.Get());
        fDatabase.SetDataWritable(fDatabase.GetDB8ZBase()->IsDataReadWrite());
        if (!db_CheckPrimaryKeysBeforeOpening(&fDatabase)) {
            erreure = kDataOpen_Refused;
            return false;
        }
        // The backup settings follow the data file; then its journal opens.
        if (fParams.GetStructureFile() != nullptr)
            opening_GetMaintenanceServices()->InitBackupAtOpening(*fParams.GetStructureFile(), *data, created);
        if (int16_t journal = opening_OpenJournal(fDatabase, data->GetPath(), created, fParams.GetUseJournalFile());
            journal != kJournalOpen_OK) {
            erreure = journal;
            return false;
        }
        return true;
    }

    // The table proxies over the engine base (with their form lists); the
    // database becomes the host database that the table functions work on.
    bool InitCritHandles()
    {
        if (fDatabase.GetDB8ZBase() == nullptr || !fDatabase._Init_CritHandles() ||
            !fDatabase._SynchronizeParamWithTables(0, true))
            return false;
        if (!fDatabase.GetOpenedForTools())
            db_SetHostDatabase(&fDatabase);
        return true;
    }

    // The names kept with the structure follow the package and the file;
    // the engine's own errors of a refused write are not kept.
    bool CheckDatabaseName()
    {
        VFile* structure = fParams.GetStructureFile();
        if (structure != nullptr && fDatabase.IsStructureWritable()) {
            StErrorDrop dropped;
            opening_CheckDatabaseName(fDatabase.GetDB8ZBase(), *structure);
        }
        return true;
    }

    // Plug-ins, components and constants, through the hooks of their
    // subsystems. A component whose language root fails to link stops the
    // opening; the components after it are not linked.
    bool InitLoadPlugins()
    {
        const VOpeningServices& services = opening_GetServices();
        return services.fLoadPlugins == nullptr || services.fLoadPlugins(fDatabase);
    }

    bool InitComponents()
    {
        const VOpeningServices& services = opening_GetServices();
        if (services.fLoadComponents != nullptr)
            services.fLoadComponents(fDatabase);
        else
            LoadComponentFolders();
        if (services.fLinkComponents == nullptr)
            return true;
        if (!services.fLinkComponents(fDatabase, fDatabase))
            return false;
        for (int32_t i = 1; i <= fDatabase.CountComponents(); ++i) {
            if (!services.fLinkComponents(*fDatabase.GetNthComponent(i), fDatabase))
                return false;
        }
        return true;
    }

    bool InitConstants()
    {
        const VOpeningServices& services = opening_GetServices();
        if (services.fInitConstants != nullptr)
            return services.fInitConstants(fDatabase);
        return fDatabase._Init_Constants(!fDatabase.IsProject());
    }

    // The settings are applied once now and again at each change.
    bool PostDataInit()
    {
        erreure = 0;
        fDatabase._ApplySettings();
        fDatabase._ListenToSettings();
        return true;
    }

    // Whether the database is to open compiled: the parameters' opening
    // mode when they give one ("--opening-mode"), else the database's last
    // opening mode setting; a binary database without sources always, one
    // without valid compiled code never.
    bool ChooseCompiledMode() const
    {
        const bool project = fDatabase.GetProject() != nullptr;
        const int32_t type = project ? 2 : fDatabase.GetType();
        int32_t last = fDatabase.GetLastOpeningMode() == kLastOpeningMode_Compiled ? 1 : 0;
        if (VPreferences* settings = fDatabase.GetDatabaseSettings())
            last = settings->GetValue(SettingsGeneral::last_opening_mode) == kLastOpeningMode_Compiled ? 1 : last;
        return opening_ChooseCompiledMode(false, 0, type, fParams.GetStructureOpeningMode(), last);
    }

    // The language runtime: compiled when the choice says so and the
    // database's compiled code is there, current and sound; otherwise the
    // database runs interpreted (the diagnostic log has said why). False
    // when compiled mode was asked for on the command line and the compile
    // it needed failed: the opening stops.
    bool InitLanguageRuntime()
    {
        fDatabase.SetCompiledRoot(nullptr);
        fDatabase.SetCompiledMode(false);
        fDatabase.SetCompiled(false);
        if (fDatabase.IsRemote() || !ChooseCompiledMode())
            return true;
        const auto make = opening_GetServices().fMakeCompiledRoot;
        // Compiled mode asked for on the command line compiles code that is
        // missing or stale rather than quietly running interpreted.
        const bool asked = fParams.GetStructureOpeningMode() == 2;
        bool stop = false;
        std::shared_ptr<VDBLanguageRoot_compiled> root = make != nullptr ? make(fDatabase, asked, stop) : nullptr;
        if (stop)
            return false;
        if (!root)
            return true;
        fDatabase.SetCompiledRoot(std::move(root));
        fDatabase.SetCompiledMode(true);
        fDatabase.SetCompiled(true);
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
            InstallDatabaseBridges(&fDatabase);
        }
        // The plug-ins learn that the database is open.
        const VOpeningServices& services = opening_GetServices();
        if (services.fInitPlugins != nullptr)
            (void)services.fInitPlugins(fDatabase);
        // The shared design-object lists and the Explorer of the host.
        if (services.fInitDesignObjects != nullptr)
            services.fInitDesignObjects(fDatabase);
        // A client keeps the network component its connection chose.
        if (!fDatabase.IsHostDatabaseRemote() && fDatabase.GetDatabaseSettings() != nullptr)
            gUseLegacyNetworkComponent =
                fDatabase.GetDatabaseSettings()->GetValue(SettingsServer::use_legacy_network_layer);
        // Whether the client/server connections of this database are to be
        // encrypted.
        if (fDatabase.GetDatabaseSettings() != nullptr)
            SecurityStub::OnOpenDatabaseFile(fDatabase.GetDatabaseSettings()->GetValue(SettingsServer::use_encryption));
        // A client's structure file is the local mirror of the server's.
        if (!fDatabase.IsHostDatabaseRemote())
            (void)opening_WriteInUseFile(fParams.GetStructureFile());
        if (services.fInitObjectLibraries != nullptr)
            services.fInitObjectLibraries();
        return true;
    }

    const VString& GetName() const { return fName; }

private:
    // The components of the "Internal User Components" folder, then of the
    // application's components folder, through the component databases'
    // loader; a folder that does not exist is skipped.
    void LoadComponentFolders()
    {
        St8ZFolderDatabase where;
        where.fStructureFile = fDatabase.GetStructureFile();
        where.fDataFile = fDatabase.GetDataFile();
        where.fIsRemote = fDatabase.IsHostDatabaseRemote();
        fDatabase.GetName(where.fName, false);
        VFilePath package;
        if (where.fStructureFile && opening_GetPackageFolder(*where.fStructureFile, package))
            where.fPackageFolder = AdoptRef(new VFolder(package));
        auto pathOf = [&where](Kind8ZFolder inKind) {
            VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(inKind, false, &where));
            return folder ? folder->GetPath() : VFilePath();
        };
        db_LoadHostComponents(fDatabase, pathOf(eFolder_InternalUserComponents),
                              pathOf(eFolder_ApplicationComponents));
    }

    // The packed project and the structure's resource file when the server
    // describes exactly one of each (only the project's update must
    // succeed), then the mirrored folders, stopping at the first error.
    bool UpdateServerFiles(IV8ZServerConnector& inConnector, const VValueBag& inInfo, const VFolder& inClientFolder)
    {
        auto only = [&inInfo](const char* inKey) -> const VValueBag* {
            const VBagArray* list = inInfo.GetElements(StPackedDictionaryKey(inKey));
            return list != nullptr && list->GetCount() == 1 ? list->GetNth(1) : nullptr;
        };
        VFile* structure = fDatabase.GetStructureFile();
        const VValueBag* project = only("structure_file_info");
        if (structure != nullptr && structure->GetPath().MatchExtension(VString("8ZZ")) && project != nullptr &&
            !inConnector.UpdateFileFromServer(*project, inClientFolder)) {
            if (VErrorContext::Current().IsEmpty())
                PushOpeningError(kOpeningFailedError, VString("The project could not be fetched from the server."),
                                 fName);
            return false;
        }
        if (const VValueBag* resources = only("structure_resource_file_info"))
            (void)inConnector.UpdateFileFromServer(*resources, inClientFolder);
        VError err = VE_OK;
        for (int32_t kind : kServerSyncFolderKinds) {
            err = inConnector.SynchronizeFolder(kind);
            if (err != VE_OK)
                break;
        }
        if (err == VE_OK) {
            while ((err = inConnector.SynchronizeFolder(kServerSyncResourcesKind)) == kServerSyncTryAgain)
                VTaskMgr::Yield();
        }
        if (err != VE_OK) {
            if (VErrorContext::Current().IsEmpty())
                PushOpeningError(kOpeningFailedError, VString("The server's files could not be synchronized."), fName);
            return false;
        }
        return true;
    }

    // The port of the parameters' server address (the default publication
    // port when it names none) becomes the client's when it differs, or
    // always when inAlways.
    void SetServerPort(IV8ZServerConnector& inConnector, bool inAlways)
    {
        int32_t current = 0;
        if (!inConnector.GetServerPortNumber(current))
            return;
        VString host;
        int32_t port = -1;
        if (!opening_ParseServerAddress(fParams.GetServerPath(), host, port))
            return;
        if (port == -1)
            port = SettingsServer::publication_port.GetDefault();
        if (inAlways || port != current)
            inConnector.SetServerPortNumber(port);
    }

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
    // A remote opening's local folder of the server's files.
    VRefPtr<VFolder> fClientFolder;
    bool fConvert = true;
    bool fCompiledMode = false;
};

}  // namespace opening_detail

bool V8ZDatabase_application_impl::_CheckResourceDuplicates(CPseudoResDB8Z* inStore, GenericDataTools* inTools)
{
    if (inStore == nullptr)
        return false;
    std::vector<std::pair<uint32_t, int32_t>> duplicates;
    inStore->CheckDuplicateResources({FourCC("CC8Z"), FourCC("FO8Z")}, duplicates);
    return opening_ReportResourceDuplicates(duplicates, inStore->IsReadOnly(), inTools);
}

V8ZDatabase_application* V8ZDatabase_application_impl::OpenForTools(VDatabaseStartupParameters* inParams,
                                                                    GenericDataTools* inTools)
{
    using namespace opening_detail;
    if (inParams == nullptr || inParams->GetStructureFile() == nullptr || inTools == nullptr)
        return nullptr;
    VRefPtr<V8ZDatabase_application> db =
        AdoptRef(new V8ZDatabase_application(inParams->GetStructureFile(), nullptr, false, false));
    db->SetStartupParameters(inParams);
    db->SetOpenStatus(2);
    db->SetOpenedForTools(true);

    VOpeningSteps steps(*db, *inParams);
    // The maintenance tools rename or move none of the user's folders.
    steps.SetConvert(false);
    VOpeningChain chain;
    chain.AddStep("OpenDB8Z", kOpeningKind_Binary, [&] { return steps.OpenLocalBase(inTools); });
    // A repository that cannot be made ends the opening without a report.
    bool repositoryFailed = false;
    chain.AddStep("Init_Repository", kOpeningKind_Binary, [&] {
        repositoryFailed = !InitDatabaseRepository(*db, false);
        return !repositoryFailed;
    });
    chain.AddStep("Init_Param", kOpeningKind_Binary, [&] { return steps.InitParam(); });
    chain.AddStep("_Init_Settings", kOpeningKind_Binary, [&] { return steps.InitSettings(); });
    chain.AddStep("_Init_Constants", kOpeningKind_Binary, [&] { return steps.InitConstants(); });
    chain.AddStep("Init_CritHandles", kOpeningKind_Binary, [&] { return steps.InitCritHandles(); });
    chain.AddStep("Init_MethodList", kOpeningKind_Binary, [&] { return steps.InitMethodList(); });
    chain.AddStep("Init_FormLists", kOpeningKind_Binary, [&] { return steps.InitFormLists(); });

    // The tools hear of the failure; nothing goes on the error stack.
    std::string failed;
    bool opened = false;
    {
        StErrorDrop dropped;
        StErrorSilence silent;
        opened = chain.Run(kOpeningKind_Binary, &failed);
    }
    if (!opened && repositoryFailed)
        return nullptr;
    if (!opened) {
        const std::string quoted = "\"" + failed + "\"";
        inTools->ReportProblem(GenericDataTools::kProblem_Error, kDataToolsReportList,
                               GenericDataTools::kOpeningStepKind, {VString(quoted.c_str())});
        return nullptr;
    }
    db->SetOpenStatus(0);
    return db.Forget();
}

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
    db->SetRemote(remote);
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
    chain.AddStep("OpenDB8Z", kOpeningKind_Remote, [&] { return steps.ConnectToServer(); });
    chain.AddStep("_Init_UserPrefs", kOpeningKind_All, [&] { return db->_Init_HostUserPrefs(); });
    chain.AddStep("_Init_Repository", kLocal, [&] { return steps.InitRepository(); });
    chain.AddStep("Init_Param", kLocal, [&] { return steps.InitParam(); });
    chain.AddStep("ConfirmConversion", kLocal, [&] { return steps._CheckAndConfirmConversion(remote); });
    chain.AddStep("_Init_Settings", kLocal, [&] { return steps.InitSettings(); });
    chain.AddStep("_Init_Settings", kOpeningKind_Remote, [&] { return steps.InitRemoteSettings(); });
    const VOpeningSecurityHooks& security = opening_GetSecurityHooks();
    auto initSecurity = [&] { return security.fInitSecurityManager == nullptr || security.fInitSecurityManager(*db); };
    auto login = [&] { return security.fLogin == nullptr || security.fLogin(*db); };
    constexpr uint32_t kNotProject = kOpeningKind_Binary | kOpeningKind_Remote;
    chain.AddStep("_Init_SecurityManager", kNotProject, initSecurity);
    chain.AddStep("_Init_Constants", kOpeningKind_All, [&] { return steps.InitConstants(); });
    chain.AddStep("CheckStructureVersion", kLocal, [&] { return steps._CheckStructureVersion(remote); });
    chain.AddStep("Login", kNotProject, login);
    // A remote base is opened once the server knows the user.
    chain.AddStep("OpenDB8Z", kOpeningKind_Remote, [&] { return steps.OpenServedBase(); });
    chain.AddStep("Init_CritHandles", kOpeningKind_All, [&] { return steps.InitCritHandles(); });
    chain.AddStep("_Init_MethodList", kLocal, [&] { return steps.InitMethodList(); });
    chain.AddStep("_Init_FormLists", kLocal, [&] { return steps.InitFormLists(); });
    chain.AddStep("_Init_RegisterProjectMethodPatches", kLocal, [&] {
        const VOpeningServices& services = opening_GetServices();
        if (services.fRebuildStructureFromData != nullptr && db->IsStructureFileOpener())
            db->RegisterProjectMethodPatch(VString("$GENERATE STRUCTURE FROM DATA"),
                                           services.fRebuildStructureFromData);
        return true;
    });
    chain.AddStep("_CheckDatabaseName", kLocal, [&] { return steps.CheckDatabaseName(); });
    chain.AddStep("_OpenDatafile", kLocal, [&] { return steps.OpenData(); });
    chain.AddStep("_CheckRepairFormID", kLocal, [&] {
        db->_CheckRepairFormID();
        return true;
    });
    // Forms that an older version left in the packed format are read and
    // saved once in the current one.
    chain.AddStep("_ConvertV5Forms", kLocal, [&] { return db->_ConvertV5Forms(); });
    chain.AddStep("_OpenDatafile", kOpeningKind_Remote, [&] { return steps.InitRemoteUserDataSettings(); });
    chain.AddStep("_Init_SecurityManager", kOpeningKind_Project, initSecurity);
    chain.AddStep("Login", kOpeningKind_Project, login);
    chain.AddStep("PostDataInit", kOpeningKind_All, [&] { return steps.PostDataInit(); });
    chain.AddStep("_Init_LoadPlugins", kOpeningKind_All, [&] { return steps.InitLoadPlugins(); });
    // After the plug-ins: a compile at the opening reads the plug-in
    // commands that the methods call.
    chain.AddStep("_Init_LanguageRuntime", kOpeningKind_All, [&] { return steps.InitLanguageRuntime(); });
    chain.AddStep("_Init_Components", kOpeningKind_All, [&] { return steps.InitComponents(); });
    chain.AddStep("LateInit", kOpeningKind_All, [&] { return steps.LateInit(); });

    erreure = 0;
    if (chain.Run(kind)) {
        db->SetOpenStatus(0);
        // The opening may have chosen or created the data file.
        DescribeHostDatabaseFolders();
        // Formulas of the new database start with no method allowed.
        ACommandEnabler::GetEnabler()->SetAllowedMethods({});
        db->UpdateCompiler();
        return db;
    }
    int16_t legacy = erreure;
    VString name = steps.GetName();
    if (security.fCloseSecurityManager != nullptr)
        security.fCloseSecurityManager(db);
    SetHostDatabase(nullptr);
    if (ShouldReportOpeningFailure(!VErrorContext::Current().IsEmpty(), legacy, opening_IsRestartPending()))
        PushOpeningFailure(name);
    return nullptr;
}

void* V8ZDatabase_application::RetainSharedConnection()
{
    // A process that waits for the connection gives up its run token: the
    // process that has the connection may need the token to read its reply.
    if (!fSharedConnectionLock.try_lock()) {
        StReleaseRunToken released;
        fSharedConnectionLock.lock();
    }
    return fSharedConnection.load();
}

void V8ZDatabase_application::ReleaseSharedConnection() { fSharedConnectionLock.unlock(); }

const VUUID& V8ZDatabase_application::GetClientUUID()
{
    std::call_once(fClientUUIDMade, [this] { fClientUUID.Regenerate(); });
    return fClientUUID;
}

VString V8ZDatabase_application::GetUserAlias() const
{
    std::lock_guard<std::mutex> guard(fUserAliasLock);
    return fUserAlias;
}

void V8ZDatabase_application::SetUserAlias(const VString& inAlias, VDBLanguageContext* inCaller)
{
    {
        std::lock_guard<std::mutex> guard(fUserAliasLock);
        if (fUserAlias.EqualToStringRaw(inAlias))
            return;
        fUserAlias = inAlias;
    }
    // The caller's engine context (else the current process's) names the
    // new alias from now on.
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    VDBLanguageContext* context = inCaller;
    if (context == nullptr && process != nullptr)
        context = process->GetLanguageContext();
    auto* base = dynamic_cast<VDBBaseContext_db8z*>(db_GetBaseContext(context));
    if (base != nullptr)
        VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(base->GetDB8ZBaseContext(), this,
                                                            process != nullptr ? process->GetNumber() : 0,
                                                            process != nullptr ? process->GetName() : VString(), false);
}

namespace {

bool HostUserInGroup(int32_t inGroup, VSecurityToken* inToken)
{
    const auto isIn = opening_GetSecurityHooks().fIsUserInGroup;
    return isIn == nullptr || isIn(inGroup, inToken);
}

bool CurrentUserInGranterGroup(int32_t inGranter)
{
    const auto isIn = opening_GetSecurityHooks().fIsCurrentUserInGranterGroup;
    return isIn != nullptr && isIn(inGranter);
}

// The access granters of the styled-document and spreadsheet areas.
constexpr int32_t kGranter_WriteArea = 12000;
constexpr int32_t kGranter_ViewArea = 13000;

}   // namespace

bool V8ZDatabase_application::IsObjectVisible(uint32_t, int32_t, int32_t inGroup, VSecurityToken* inToken) const
{
    return HostUserInGroup(inGroup, inToken);
}

bool V8ZDatabase_application::IsObjectViewable(uint32_t, int32_t, int32_t inGroup, VSecurityToken* inToken) const
{
    return HostUserInGroup(inGroup, inToken);
}

bool V8ZDatabase_application::IsObjectEditable(uint32_t, int32_t, int32_t inGroup, VSecurityToken* inToken) const
{
    return HostUserInGroup(inGroup, inToken);
}

bool V8ZDatabase_application::IsObjectDeletable(uint32_t, int32_t, int32_t inGroup, VSecurityToken* inToken) const
{
    return HostUserInGroup(inGroup, inToken);
}

bool V8ZDatabase_application::HasWriteRights() const
{
    return fRemote ? fRemoteWriteRights : CurrentUserInGranterGroup(kGranter_WriteArea);
}

bool V8ZDatabase_application::HasViewRights() const
{
    return fRemote ? fRemoteViewRights : CurrentUserInGranterGroup(kGranter_ViewArea);
}

void V8ZDatabase_application::InitRemoteWriteRights(bool inRights)
{
    if (fRemote)
        fRemoteWriteRights = inRights;
}

void V8ZDatabase_application::InitRemoteViewRights(bool inRights)
{
    if (fRemote)
        fRemoteViewRights = inRights;
}

bool V8ZDatabase_application::GetOrderedStringsOfGroup(const VString& inGroup, std::vector<VString>& outStrings) const
{
    outStrings.clear();
    V8ZLocalizationManager* manager = GetApplicationLocalizationManager();
    return manager != nullptr && manager->GetOrderedStringsOfGroup(inGroup, outStrings);
}

void V8ZDatabase_application::GetOpeningTime(VTime& outTime, VDuration* outUptime) const
{
    const int64_t opened = fOpeningStamp.load();
    if (opened == 0) {
        outTime.SetNullDate();
        if (outUptime != nullptr)
            outUptime->Clear();
        return;
    }
    outTime.FromStamp(opened);
    if (outUptime != nullptr)
        outUptime->FromNbMilliseconds(VTime::Now().GetStamp() - opened);
}

}  // namespace ovak
