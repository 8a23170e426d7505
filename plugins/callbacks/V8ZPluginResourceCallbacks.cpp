// The resource services of the callback entries: a plug-in's typed,
// numbered resources created, read, counted, listed, renamed, time-stamped
// and deleted in the containers of the application's pseudo-resource
// manager, and resource files opened or created for them, with their
// types listed, their handles loaded, locked, written and detached, and the
// files closed again.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "opening/V8ZDatabase_application.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/callbacks/detail/ResourceCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResFile.h"
#include "resources/CPseudoResManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak::plugins_detail {

namespace {

constexpr int16_t kResErrNoContainer = -4;
constexpr int16_t kResErrNoResource = -5;

CPseudoResManager* Manager() { return g_resManager; }

// The container of a reference number: 0 is the manager's first one
// unless the service treats it as none.
CPseudoResContainer* ContainerOf(int16_t inRef, bool inZeroIsFirst)
{
    if (inRef == 0)
        return inZeroIsFirst && Manager() != nullptr ? Manager()->GetFirstFile() : nullptr;
    return CPseudoResManager::FindFileByID(inRef);
}

// The resource files the plug-ins opened or created (342, 346), in the
// order they were opened: the only ones a plug-in may close again (the
// database's own store is closed by the database). A file is kept with its
// number, since numbers are given again once freed.
struct OpenedFile {
    CPseudoResContainer* fContainer;
    int16_t fNumber;
};
std::mutex sOpenedLock;
std::vector<OpenedFile>& OpenedFiles()
{
    static auto* sOpened = new std::vector<OpenedFile>;
    return *sOpened;
}

// Drops the files closed since by other means.
void PruneOpened(std::vector<OpenedFile>& ioFiles)
{
    ioFiles.erase(std::remove_if(ioFiles.begin(), ioFiles.end(),
                                 [](const OpenedFile& inFile) {
                                     return CPseudoResManager::FindFileByID(inFile.fNumber) != inFile.fContainer;
                                 }),
                  ioFiles.end());
}

void RememberOpened(CPseudoResContainer* inContainer)
{
    std::lock_guard<std::mutex> lock(sOpenedLock);
    std::vector<OpenedFile>& files = OpenedFiles();
    PruneOpened(files);
    files.push_back({inContainer, inContainer->GetRegistryNumber()});
}

uint32_t ResType(int64_t inValue) { return uint32_t(uint64_t(inValue) & 0xFFFFFFFFu); }

VString ResName(const parmex& inBlock) { return sys_UniField(inBlock.uniName, 256); }

// The path of the file services: uniText in the extended form, else the
// NUL-terminated legacy bytes at the address in handle.
VString FilePath(const parmex& inBlock, bool inExtended)
{
    if (inExtended)
        return inBlock.uniText.fString != nullptr && inBlock.uniText.fLength > 0
                   ? VString(reinterpret_cast<const UniChar*>(inBlock.uniText.fString), inBlock.uniText.fLength)
                   : VString();
    const auto* bytes = static_cast<const unsigned char*>(inBlock.shortBlock.handle);
    VString path;
    if (bytes != nullptr && !MacStringToVString(bytes, int(std::strlen(reinterpret_cast<const char*>(bytes))), path))
        path.Clear();
    return path;
}

}   // namespace

// 310: a resource added to a container (not 0), under a unique number when
// flagA asks, named when uniName is given.
void res_ServeCreateResource(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    CPseudoResContainer* container = ContainerOf(block.tableNum, false);
    if (container == nullptr) {
        block.error = kResErrNoContainer;
        return;
    }
    const uint32_t type = ResType(block.value1);
    if (block.flagA != 0) {
        int16_t error = 0;
        block.value2 = container->UniqueID32(type, &error);
    }
    const auto number = int32_t(block.value2);
    block.error = container->AddResHandle(static_cast<char**>(block.handle), type, number, nullptr, true);
    const VString name = ResName(ioBlock);
    if (block.error == 0 && !name.IsEmpty())
        block.error = container->SetResName(type, number, name);
}

// 311: a resource removed, by its handle or by type and number (or name).
void res_ServeDeleteResource(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    CPseudoResManager* manager = Manager();
    if (manager == nullptr) {
        block.error = kResErrNoResource;
        return;
    }
    uint32_t type = ResType(block.value1);
    int32_t number = int32_t(block.value2);
    if (block.handle != nullptr) {
        if (!manager->GetResInfo(static_cast<char**>(block.handle), &number, &type)) {
            block.error = kResErrNoResource;
            return;
        }
    } else if (number == 0) {
        number = manager->GetResID(type, ResName(ioBlock));
        block.value2 = number;
    }
    block.error = manager->RemoveResource(type, number) == 0 ? int16_t(0) : kResErrNoResource;
}

// 312 and 313: a resource's handle by number or by index.
void res_ServeGetResource(int inSelector, parm& ioBlock)
{
    CPseudoResContainer* container = ContainerOf(ioBlock.tableNum, true);
    ioBlock.handle = nullptr;
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    const uint32_t type = ResType(ioBlock.value1);
    if (inSelector == cbGetIndexedResource) {
        ioBlock.handle = container->GetIndRes(type, int32_t(ioBlock.value2));
        ioBlock.error = ioBlock.handle != nullptr ? int16_t(0) : kResErrNoResource;
        return;
    }
    int16_t error = 0;
    ioBlock.handle = container->GetRes(type, int32_t(ioBlock.value2), &error);
    ioBlock.flagA = 0;
    ioBlock.error = ioBlock.handle != nullptr ? error : (error != 0 ? error : kResErrNoResource);
}

// 317: the number of resources of a type.
void res_ServeCountResources(int, parm& ioBlock)
{
    CPseudoResContainer* container = ContainerOf(ioBlock.tableNum, true);
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    ioBlock.value3 = container->CountRes(ResType(ioBlock.value1));
    ioBlock.error = 0;
}

// 318: a resource's type, number, name and size.
void res_ServeResourceInfo(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    CPseudoResManager* manager = Manager();
    if (manager == nullptr) {
        block.error = kResErrNoContainer;
        return;
    }
    if (block.handle != nullptr) {
        auto* handle = static_cast<char**>(block.handle);
        CPseudoResContainer* home = manager->HomeRes(handle);
        if (home == nullptr) {
            block.error = kResErrNoContainer;
        } else {
            int32_t number = 0;
            uint32_t type = 0;
            (void)home->GetResInfo(handle, &number, &type);
            block.value1 = type;
            block.value2 = number;
            block.wordValue = int16_t(number);
            VString name;
            block.error = home->GetResName(type, number, name);
            sys_SetUniField(name, ioBlock.uniName, 256);
            block.value3 = home->GetResSize(type, number);
            return;
        }
    } else if (block.value2 == 0 && ioBlock.uniName[0] != 0) {
        block.value2 = manager->GetResID(ResType(block.value1), ResName(ioBlock));
        block.error = 0;
    } else {
        VString name;
        block.error = manager->GetResName(ResType(block.value1), int32_t(block.value2), name);
        sys_SetUniField(name, ioBlock.uniName, 256);
    }
    // The size from the container holding the resource, wherever it sits
    // in the chain.
    const uint32_t type = ResType(block.value1);
    const auto number = int32_t(block.value2);
    CPseudoResContainer* holder = manager->FindID(type, number);
    block.value3 = holder != nullptr ? holder->GetResSize(type, number) : manager->GetResSize(type, number);
}

// 319: a resource renamed.
void res_ServeSetResourceName(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    uint32_t type = ResType(block.value1);
    int32_t number = int32_t(block.value2);
    CPseudoResContainer* container = nullptr;
    if (block.handle != nullptr) {
        auto* handle = static_cast<char**>(block.handle);
        container = Manager() != nullptr ? Manager()->HomeRes(handle) : nullptr;
        if (container != nullptr)
            (void)container->GetResInfo(handle, &number, &type);
    } else {
        container = ContainerOf(block.tableNum, true);
    }
    if (container == nullptr) {
        block.error = kResErrNoContainer;
        return;
    }
    block.error = container->SetResName(type, number, ResName(ioBlock));
}

// 324: the numbers of a type that fit 16 bits, in a new handle the plug-in
// owns; 325: the container's list of names of a type.
void res_ServeResourceIdList(int, parm& ioBlock)
{
    CPseudoResContainer* container = ContainerOf(ioBlock.tableNum, true);
    ioBlock.handle = nullptr;
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    std::unique_ptr<std::vector<int32_t>> numbers(container->GetResIDList(ResType(ioBlock.value1)));
    ioBlock.error = 0;
    if (!numbers)
        return;
    std::vector<int16_t> small;
    for (int32_t number : *numbers)
        if (number >= INT16_MIN && number <= INT16_MAX)
            small.push_back(int16_t(number));
    char** handle = nouvhandle(int32_t(small.size() * sizeof(int16_t)));
    if (handle != nullptr && !small.empty())
        std::memcpy(*handle, small.data(), small.size() * sizeof(int16_t));
    ioBlock.handle = handle;
}

void res_ServeResourceIdListEx(int inSelector, parmex& ioBlock, bool)
{
    res_ServeResourceIdList(inSelector, ioBlock.shortBlock);
}

void res_ServeResourceNameList(int, parm& ioBlock)
{
    CPseudoResContainer* container = ContainerOf(ioBlock.tableNum, true);
    ioBlock.handle = nullptr;
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    ioBlock.handle = container->GetResNameList(ResType(ioBlock.value1));
    ioBlock.error = 0;
}

// 417: a resource's modification time as a resource time stamp in value3.
void res_ServeResourceTimeStampEx(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    CPseudoResManager* manager = Manager();
    VTime time;
    bool found = false;
    if (manager != nullptr && block.handle != nullptr) {
        auto* handle = static_cast<char**>(block.handle);
        int32_t number = 0;
        uint32_t type = 0;
        if (manager->FindRes(handle) != nullptr && manager->GetResInfo(handle, &number, &type))
            found = manager->GetResModificationTime(type, number, time);
    } else if (manager != nullptr && block.tableNum != 0) {
        CPseudoResContainer* container = CPseudoResManager::FindFileByID(block.tableNum);
        found = container != nullptr
                    ? container->GetResModificationTime(ResType(block.value1), int32_t(block.value2), time)
                    : manager->GetResModificationTime(ResType(block.value1), int32_t(block.value2), time);
    }
    int32_t seconds = 0;
    if (found)
        (void)VResourceInfo::ConvertVTimeToTimeStamp(time, seconds);
    if (!found) {
        block.error = kResErrNoResource;
        block.value3 = 0;
        return;
    }
    block.value3 = seconds;
}

// The short form: the type from longValue, the number from wordValue, the
// stamp back in value1.
void res_ServeResourceTimeStamp(int inSelector, parm& ioBlock)
{
    auto work = std::make_unique<parmex>();
    work->shortBlock = ioBlock;
    work->shortBlock.value1 = uint32_t(ioBlock.longValue);
    work->shortBlock.value2 = ioBlock.wordValue;
    res_ServeResourceTimeStampEx(inSelector, *work, false);
    ioBlock.error = work->shortBlock.error;
    ioBlock.value1 = work->shortBlock.value3;
}

// 342: a resource file opened: a legacy file first, else an engine database
// holding resources.
void res_ServeOpenDatabase(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    block.tableNum = -1;
    block.fieldNum = -1;
    const VString path = FilePath(ioBlock, inExtended);
    CPseudoResManager* manager = Manager();
    if (path.IsEmpty() || manager == nullptr) {
        block.error = -43;
        return;
    }
    VRefPtr<VFile> file(new VFile(VFilePath(path)), false);
    CPseudoResFile* legacy = nullptr;
    int16_t error = manager->OpenLegacyFile(file.Get(), &legacy);
    if (error == 0 && legacy != nullptr) {
        block.tableNum = legacy->GetRegistryNumber();
        block.error = 0;
        RememberOpened(legacy);
        return;
    }
    VError engineError = VE_OK;
    VRefPtr<CDB8ZBase> base;
    {
        VErrorContext& errors = VErrorContext::Current();
        const size_t depth = errors.GetCount();
        base = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->OpenBase(path, 0, true, engineError), false);
        if (errors.GetCount() > depth)
            errors.TruncateTo(depth);
    }
    if (base) {
        if (CPseudoResDB8Z* store = manager->OpenDB8Z(file.Get(), base.Get(), false)) {
            block.tableNum = store->GetRegistryNumber();
            error = 0;
            RememberOpened(store);
        }
    }
    block.error = error;
}

// 346: a new empty resource file at a path where no file is.
void res_ServeCreateEmptyDatabase(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    block.tableNum = -1;
    block.fieldNum = -1;
    const VString path = FilePath(ioBlock, inExtended);
    CPseudoResManager* manager = Manager();
    if (path.IsEmpty() || manager == nullptr)
        return;
    VRefPtr<VFile> file(new VFile(VFilePath(path)), false);
    if (file->Exists() || !CreateDatabaseStructureFromDefinition(file.Get(), nullptr, nullptr, false))
        return;
    VError error = VE_OK;
    VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->OpenBase(path, 0, true, error), false);
    if (!base)
        return;
    if (CPseudoResDB8Z* store = manager->OpenDB8Z(file.Get(), base.Get(), false)) {
        block.tableNum = store->GetRegistryNumber();
        RememberOpened(store);
    }
}

// 314: a resource handle made purgeable, or a resource of a file read and
// made purgeable (an encrypted one is not handed out).
void res_ServeLoadResource(int, parm& ioBlock)
{
    CPseudoResManager* manager = Manager();
    if (ioBlock.handle != nullptr) {
        if (manager != nullptr)
            (void)manager->HPurgeRes(static_cast<char**>(ioBlock.handle));
        ioBlock.error = 0;
        return;
    }
    CPseudoResContainer* container = ContainerOf(ioBlock.tableNum, true);
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    int16_t error = 0;
    char** handle = container->GetRes(ResType(ioBlock.value1), int32_t(ioBlock.value2), &error);
    if (handle != nullptr) {
        (void)container->HPurgeRes(handle);
        if (container->IsCrypted(handle))
            handle = nullptr;
    } else if (error == 0) {
        error = kResErrNoResource;
    }
    ioBlock.handle = handle;
    ioBlock.error = error;
}

// 315 and 316: the resource handle in `handle` detached from its file (it
// then belongs to the plug-in) or written back to it.
void res_ServeHandleToFile(int inSelector, parm& ioBlock)
{
    CPseudoResManager* manager = Manager();
    auto* handle = static_cast<char**>(ioBlock.handle);
    if (manager == nullptr || handle == nullptr || manager->FindRes(handle) == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    if (inSelector == cbDetachResource) {
        (void)manager->DetachRes(handle);
        ioBlock.error = 0;
    } else {
        ioBlock.error = manager->WriteResource(handle);
    }
}

// 320: the number of types of a file; 321: its type at an index; 322: a
// handle of the file locked or unlocked; 326: its types in a new handle of
// 32-bit codes that the plug-in owns.
void res_ServeResourceFileTypes(int inSelector, parm& ioBlock)
{
    CPseudoResContainer* container = ContainerOf(ioBlock.tableNum, true);
    if (container == nullptr) {
        if (inSelector == cbResourceTypeList)
            ioBlock.handle = nullptr;
        ioBlock.error = kResErrNoContainer;
        return;
    }
    ioBlock.error = 0;
    switch (inSelector) {
        case cbResourceFileStamp:
            ioBlock.value3 = container->CompteTypes();
            break;
        case cbResourceFileInfo:
            ioBlock.value1 = ioBlock.value3 >= 1 && ioBlock.value3 <= INT16_MAX
                                 ? container->GetIndTyp(int16_t(ioBlock.value3))
                                 : kResType_Unknown;
            break;
        case cbResourceFileCall: {
            auto* handle = static_cast<char**>(ioBlock.handle);
            if (handle != nullptr)
                (void)(ioBlock.flagA != 0 ? container->HLockRes(handle) : container->HUnlockRes(handle));
            break;
        }
        case cbResourceTypeList: {
            std::unique_ptr<std::vector<uint32_t>> types(container->GetTypeList());
            const size_t count = types ? types->size() : 0;
            char** list = nouvhandle(int32_t(count * sizeof(uint32_t)));
            if (list != nullptr && count > 0)
                std::memcpy(*list, types->data(), count * sizeof(uint32_t));
            ioBlock.handle = list;
            if (list == nullptr)
                ioBlock.error = -108;
            break;
        }
        default:
            break;
    }
}

// 323: resource files are always ready.
void res_ServeResourceFileReady(int, parm& ioBlock)
{
    ioBlock.flagA = 1;
    ioBlock.error = 0;
}

// 343: a resource file that a plug-in opened, closed; any other number
// (the database's own store among them) answers -4 and stays open.
void res_ServeCloseResourceFile(int, parm& ioBlock)
{
    CPseudoResContainer* container = nullptr;
    {
        std::lock_guard<std::mutex> lock(sOpenedLock);
        std::vector<OpenedFile>& files = OpenedFiles();
        PruneOpened(files);
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it->fNumber == ioBlock.tableNum && ioBlock.tableNum != 0) {
                container = it->fContainer;
                files.erase(it);
                break;
            }
        }
    }
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    container->Close(true);
    ioBlock.error = 0;
}

// 347: the number of the database's store in tableNum (-1 without one);
// in fieldNum the last file the plug-ins opened (-1 with none), or 0 on a
// remote client or without a database.
void res_ServeResourceFileNumbers(int, parm& ioBlock)
{
    CPseudoResManager* manager = Manager();
    CPseudoResContainer* store = manager != nullptr ? manager->GetDBRes() : nullptr;
    ioBlock.tableNum = store != nullptr ? store->GetRegistryNumber() : int16_t(-1);
    const V8ZDatabase_application* database = sys_CallerDatabase();
    if (database == nullptr || database->IsRemote()) {
        ioBlock.fieldNum = 0;
        return;
    }
    std::lock_guard<std::mutex> lock(sOpenedLock);
    std::vector<OpenedFile>& files = OpenedFiles();
    PruneOpened(files);
    ioBlock.fieldNum = files.empty() ? int16_t(-1) : files.back().fNumber;
}

// 392: a free number of a type in the current container.
void res_ServeUniqueResourceId(int, parm& ioBlock)
{
    CPseudoResManager* manager = Manager();
    CPseudoResContainer* container = manager != nullptr ? manager->GetCurFile() : nullptr;
    if (container == nullptr) {
        ioBlock.error = kResErrNoContainer;
        return;
    }
    int16_t error = 0;
    ioBlock.value2 = container->UniqueID32(ResType(ioBlock.value1), &error);
    ioBlock.error = error;
}

// 439: on a remote client, the server's file looked up so that it is at
// hand here.
void res_ServeTouchResourceFile(int, parm& ioBlock)
{
    const V8ZDatabase_application* database = sys_CallerDatabase();
    CPseudoResManager* manager = Manager();
    if (database != nullptr && database->IsRemote() && manager != nullptr && ioBlock.tableNum != 0)
        (void)manager->FindRemoteFileByServerFileID(ioBlock.tableNum);
    ioBlock.error = 0;
}

}   // namespace ovak::plugins_detail
