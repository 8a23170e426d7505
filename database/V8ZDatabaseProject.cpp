// The design side of a database object over what its subclass opened (the
// project, the repository, the project method and form lists): lookups of
// methods, the lock table of its design objects, the deletion of methods
// and forms under those locks, its package and resources folders and the
// file of a user's window geometry of a form.
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBMethodRepository.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "values/context/VLanguageErrors.h"
#include "project/VMethodPath.h"
#include "database/VMethodList.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VReadSections.h"
#include "database/V8ZUserLockManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {
bool dbproj_IsProjectFile(const VFile& inFile)
{
    return inFile.MatchExtension(k8ZProjectExtension) || inFile.MatchExtension(k8ZPackedProjectExtension);
}
}  // namespace

void V8ZDatabase::_ReleaseProject()
{
    // The repository edits through the catalogue: it forgets it first.
    if (fRepository != nullptr)
        fRepository->AttachMethodList(nullptr);
    delete fMethodList;
    fMethodList = nullptr;
    delete fProjectFormList;
    fProjectFormList = nullptr;
    if (fRepository != nullptr)
        fRepository->Release();
    fRepository = nullptr;
    if (fProject != nullptr)
        fProject->Release();
    fProject = nullptr;
    if (fLockManager != nullptr) {
        fLockManager->_ForgetDatabase();   // locks still held outlive it
        fLockManager->Release();
    }
    fLockManager = nullptr;
    if (fUserPrefs != nullptr)
        fUserPrefs->Release();
    fUserPrefs = nullptr;
}

bool V8ZDatabase::_Init_Project(const VFile* inFile)
{
    if (inFile == nullptr || !dbproj_IsProjectFile(*inFile))
        return true;   // a binary database
    V8ZProject* project = V8ZProject::Create(inFile, GetFileSystemNamespace());
    if (project == nullptr) {
        SetStructureWritable(false);
        return false;
    }
    if (fProject != nullptr)
        fProject->Release();
    fProject = project;
    SetStructureWritable(project->IsWritable());
    return true;
}

V8ZProject* V8ZDatabase::RetainProject() const { return RetainRefCountable(fProject); }

void V8ZDatabase::SetRepository(VDBMethodRepository* inRepository)
{
    if (inRepository == fRepository)
        return;
    if (inRepository != nullptr)
        inRepository->Retain();
    if (fRepository != nullptr)
        fRepository->Release();
    fRepository = inRepository;
}

void V8ZDatabase::SetProjectMethodList(VMethodList* inList)
{
    if (inList == fMethodList)
        return;
    if (fRepository != nullptr)
        fRepository->AttachMethodList(nullptr);
    delete fMethodList;
    fMethodList = inList;
    if (fRepository != nullptr)
        fRepository->AttachMethodList(inList);
}

void V8ZDatabase::SetProjectFormList(VFormList* inList)
{
    if (inList == fProjectFormList)
        return;
    delete fProjectFormList;
    fProjectFormList = inList;
}

VFormList* V8ZDatabase::GetFormListOf(VDB8ZTableProxy* inTable) const
{
    return inTable != nullptr ? GetTableFormList(inTable) : GetProjectFormList();
}

VMethodInfo* V8ZDatabase::RetainMethodInfo(int32_t inMethodID) const
{
    return GetProjectMethodList() != nullptr ? GetProjectMethodList()->RetainMethodInfo(inMethodID) : nullptr;
}

int32_t V8ZDatabase::GetMethodIDFromName(const VString& inName) const
{
    return GetProjectMethodList() != nullptr ? GetProjectMethodList()->GetMethodIDFromName(inName) : -1;
}

int32_t V8ZDatabase::GetDatabaseMethodID(short inKind) const
{
    VDBMethodRepository* repository = GetRepository();
    return repository != nullptr ? repository->GetDatabaseMethodIDOfIndex(inKind) : 0;
}

int32_t V8ZDatabase::GetTriggerMethodID(VDB8ZTableProxy* inTable) const
{
    if (inTable == nullptr)
        return 0;
    VDBMethodRepository* repository = GetRepository();
    return repository != nullptr ? repository->GetTriggerMethodIDOfTable(inTable->GetTableNo()) : 0;
}

V8ZUserLockManager* V8ZDatabase::GetUserLockManager() const
{
    std::lock_guard<std::mutex> guard(fLockManagerMutex);
    if (fLockManager == nullptr)
        fLockManager = V8ZUserLockManager::Create(const_cast<V8ZDatabase*>(this));
    return fLockManager;
}

void V8ZDatabase::SetPictureManager(IRefCountable* inManager)
{
    if (inManager != nullptr)
        inManager->Retain();
    std::lock_guard<std::mutex> guard(fPictureManagerMutex);
    // The one being replaced stays alive: a reader may hold it without a count.
    if (IRefCountable* old = fPictureManager.exchange(inManager, std::memory_order_acq_rel))
        fReplacedPictureManagers.push_back(old);
}

void V8ZDatabase::ReleasePictureManagers()
{
    std::vector<IRefCountable*> managers;
    {
        std::lock_guard<std::mutex> guard(fPictureManagerMutex);
        managers.swap(fReplacedPictureManagers);
        if (IRefCountable* current = fPictureManager.exchange(nullptr, std::memory_order_acq_rel))
            managers.push_back(current);
    }
    // Released outside the lock (a manager that goes washes its caches),
    // once no read section that may have found it is open: the picture
    // library commands read through it without a count.
    for (IRefCountable* manager : managers)
        VReadSections::Retire([](void* inManager) { static_cast<IRefCountable*>(inManager)->Release(); }, manager);
}

VJSONObject* V8ZDatabase::RetainStorageObject() const
{
    std::lock_guard<std::mutex> guard(fLockManagerMutex);
    if (fStorageObject == nullptr) {
        VRefPtr<VStorageLocker> locker(new (std::nothrow) VStorageLocker, false);
        VJSONObject* object = locker ? new (std::nothrow) VJSONObject : nullptr;
        if (object == nullptr)
            return nullptr;
        object->SetStorage(locker.Get());
        fStorageObject = object;
    }
    fStorageObject->Retain();
    return fStorageObject;
}

bool V8ZDatabase::DeleteProjectMethod(int32_t inID)
{
    VMethodList* list = GetProjectMethodList();
    VString name;
    if (list == nullptr || inID <= 0 || !list->GetMethodName(inID, name))
        return false;
    VRefPtr<V8ZUserLock> lock = AdoptRef(GetUserLockManager()->AcquireMultipleObjects(
        "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater", &name, 0,
        {{"method", inID}, {"method_comment", inID}, {"method_list", inID}}));
    if (!lock)
        return false;
    // The code goes first: a method whose file cannot be deleted stays in
    // the list rather than coming back unlisted at the next opening.
    const int16_t err = GetRepository() != nullptr ? GetRepository()->DeleteMethodCode(inID) : 0;
    if (err != 0)
        return false;
    return list->Remove(inID, lock.Get());
}

bool V8ZDatabase::DeleteForm(VDB8ZTableProxy* inTable, int32_t inID)
{
    VFormList* forms = GetFormListOf(inTable);
    VString name;
    if (forms == nullptr || inID == 0 || !forms->GetFormNameFromID(inID, name))
        return false;
    const int16_t table = inTable != nullptr ? inTable->GetTableNo() : 0;
    VDBMethodRepository* files = GetRepository();
    if (files != nullptr && !files->KeepsForms())
        files = nullptr;
    std::vector<V8ZLockedObject> objects{{"form", inID}};
    if (files != nullptr) {
        std::vector<int32_t> methods;
        files->GetFormMethodIDs(table, name, methods);
        for (int32_t id : methods)
            objects.push_back({"method", id});
    }
    // The decorated name tells the user which table the form belongs to.
    VString decorated = name;
    if (inTable != nullptr) {
        VString tableName;
        VDB8ZTableProxy::GetName(inTable, tableName);
        decorated = VString("[");
        decorated += tableName;
        decorated += "]";
        decorated += name;
    }
    VRefPtr<V8ZUserLock> lock = AdoptRef(GetUserLockManager()->AcquireMultipleObjects(
        "LOCKED_CS_Form", "LOCKED_CS_ExplainRetryLater", &decorated, 0, objects));
    if (!lock)
        return false;
    // Forms of a binary database live in its form resources, which only the
    // binary form model can delete: refused here rather than left half done.
    if (files == nullptr) {
        vThrowError(VE_UNIMPLEMENTED);
        return false;
    }
    const int16_t err = files->DeleteFormFiles(table, name);
    if (err != 0) {
        RaiseLanguageError(err);
        return false;
    }
    // The design lists drop the form, the Explorer selecting the next one.
    if (this == db_GetHostDatabase())
        UpdateFormInList(inTable, inID, 1, 1, 1);
    return true;
}

VFolder* V8ZDatabase::RetainPackageFolder() const
{
    if (V8ZProject* project = GetProject())
        return RetainRefCountable(project->GetPackageFolder());
    VFile* structure = GetStructureFile();
    return structure != nullptr ? structure->RetainParentFolder() : nullptr;
}

VFolder* V8ZDatabase::RetainResourcesFolder() const
{
    if (V8ZProject* project = GetProject())
        return project->RetainResourcesFolder(eCheckNone);
    VFile* structure = GetStructureFile();
    VRefPtr<VFolder> parent = AdoptRef(structure != nullptr ? structure->RetainParentFolder() : nullptr);
    if (!parent)
        return nullptr;
    VFilePath path = parent->GetPath();
    path.ToSubFolder(VString("Resources"));
    return new VFolder(path);
}

VFile* V8ZDatabase::RetainUserGeometryFileForForm(VDB8ZTableProxy* inTable, const VString& inFormName,
                                                  const VFilePath& inWindowBoundsFolder) const
{
    if (!inWindowBoundsFolder.IsValid())
        return nullptr;
    VFilePath path = inWindowBoundsFolder;
    if (path.IsFile())
        path.ToFolder();
    if (IsComponent()) {
        VString name;
        GetName(name, true);
        VMethodPath::EncodePartOfMethodPath(name);
        path.ToSubFolder(name);
    }
    VString sub;
    if (inTable != nullptr) {
        VString table;
        VDB8ZTableProxy::GetName(inTable, table);
        VMethodPath::EncodePartOfMethodPath(table);
        sub = VString("[tableForm]");
        sub += table;
    } else {
        sub = VString("[projectForm]");
    }
    path.ToSubFolder(sub);
    VFolder folder(path);
    if (!folder.Exists() && folder.CreateRecursive() != VE_OK)
        return nullptr;
    VString file = inFormName;
    VMethodPath::EncodePartOfMethodPath(file);
    file += ".json";
    path.ToSubFile(file);
    return path.IsValid() ? new VFile(path) : nullptr;
}

void V8ZDatabase::FlushStructure(bool inWait)
{
    // The engine keeps the structure in the same base as its catalogue and
    // writes its changes as they are made; flushing the base writes what
    // is still pending.
    if (CDB8ZBase* base = GetDB8ZBase())
        base->Flush(inWait);
}

}  // namespace ovak
