// The callbacks that give a plug-in the running system: processes that run
// plug-in code, a process's state, the environment word, UTF-16 comparisons,
// the paths of the application, the structure, the preferences and the
// product folders, the user and group lists, a database parameter, the
// backup compressors, and a procedure run on the main task; the server's
// files and data blocks of a remote client go through the opening's server
// connector.
// V8ZPluginCallbacks.cpp dispatches to them by the names of the selector
// tables.
#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <climits>
#include <cstring>
#include <vector>
#include <filesystem>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <new>
#include <memory>
#include <cstdio>
#include <net/if.h>
#include <sys/stat.h>

#include "Sources/CoreRuntime/VDBParameters.h"
#include "values/context/VFormContext.h"
#include "values/context/VCalcBlock.h"
#include "plugins/V8ZPlugins.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "project/V8ZProductFolders.h"
#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZEventQueue.h"
#include "interpreter/processes/V8ZTaskStates.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/xml/VDialects.h"
#include "plugins/detail/V8ZPluginBundle.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VTextConverter.h"
#include "platform/graphics/VColor.h"
#include "platform/gui/VPanels.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "opening/menus/V8ZToolbar.h"
#include "platform/gui/VToolTip.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "resources/VResourceChain.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityManager.h"
#include "toolbox/VInlineString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/VCompression.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

// The start parameters of a process that runs plug-in code: the tag that
// says what to run, the plug-in's procedure and the plug-in that asked.
class VTaskParams_Ext_newprocess : public VObject, public IRefCountable {
public:
    VTaskParams_Ext_newprocess(int32_t inTag, void* inProcedure, int16_t inPluginIndex)
        : fTag(inTag), fProcedure(inProcedure), fPluginIndex(inPluginIndex)
    {}
    ~VTaskParams_Ext_newprocess() override = default;

    int32_t fTag;
    void* fProcedure;
    int16_t fPluginIndex;
};

// A plug-in's procedure with its argument, run by the main task for a
// caller on another task, which waits for it.
class VMessage_RunInMainProcess : public VMessage {
public:
    using Procedure = void (*)(void*);
    VMessage_RunInMainProcess(Procedure inProcedure, void* inArgument) : fProcedure(inProcedure), fArgument(inArgument)
    {}
    ~VMessage_RunInMainProcess() override = default;

protected:
    void DoExecute() override { fProcedure(fArgument); }

private:
    Procedure fProcedure;
    void* fArgument;
};

namespace {

constexpr int16_t kSysErrNoService = -1;
constexpr int16_t kSysErrMemory = -108;
constexpr size_t kSysUniNameUnits = 256;
constexpr int32_t kSysPluginProcessType = -9;
constexpr OsType kSysTagMach = FourCC("MACH");
constexpr OsType kSysTagFast = FourCC("FAST");
constexpr OsType kSysTagFolder = FourCC("G8ZF");
// A plug-in process's stack: what it asks for, within reason.
constexpr int64_t kSysMaxProcessStack = int64_t(1) << 30;
constexpr size_t kSysListSlotBytes = 32;

std::atomic<bool (*)()> sSysIsInUserMode{nullptr};
std::atomic<bool (*)(VFilePath&)> sSysGetPreferencesFile{nullptr};
std::atomic<const VResourceChain* (*)()> sSysGetResourceChain{nullptr};
std::atomic<void (*)()> sSysQuitAsynchronously{nullptr};

VString sysc_UniField(const uint16_t* inUnits, size_t inCapacity)
{
    size_t length = 0;
    while (length < inCapacity && inUnits[length] != 0)
        ++length;
    return VString(reinterpret_cast<const UniChar*>(inUnits), VIndex(length));
}

void sysc_SetUniField(const VString& inText, uint16_t* outUnits, size_t inCapacity)
{
    const size_t length = std::min(size_t(inText.GetLength()), inCapacity - 1);
    if (length > 0)
        std::memcpy(outUnits, inText.GetCPointer(), length * sizeof(uint16_t));
    outUnits[length] = 0;
}

// A new text of the application in uniText, which the plug-in then holds
// (it releases it with the text services).
void sysc_SetUniText(const VString& inText, EightZInlineString& outText)
{
    VInlineString record{0, nullptr, 0, VInlineString::NextTag()};
    record.FromString(inText);
    if (!record.PrepareForExport()) {
        record.ReleaseBuffer();
        record = VInlineString{0, nullptr, 0, VInlineString::NextTag()};
    }
    std::memcpy(&outText, &record, sizeof record);
}

// A path for the extended form (uniText) or the short one (name, a Pascal
// string of at most 255 bytes).
void sysc_ReturnPath(const VString& inPath, parmex& ioBlock, bool inExtended)
{
    if (inExtended)
        sysc_SetUniText(inPath, ioBlock.uniText);
    else
        (void)VStringToMacPString(inPath, ioBlock.shortBlock.name, sizeof ioBlock.shortBlock.name);
}

V8ZDatabase_application* sysc_ApplicationDatabase()
{
    return dynamic_cast<V8ZDatabase_application*>(GetApplicationDatabase());
}

// The database of the calling plug-in call's language context, else the
// application database.
V8ZDatabase_application* sysc_CallerDatabase()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    VDBLanguageContext_interpreted* language =
        context != nullptr ? VDBLanguageContext_interpreted::From(context->fLanguageContext) : nullptr;
    if (language != nullptr && language->GetRoot() != nullptr)
        if (auto* database = dynamic_cast<V8ZDatabase_application*>(language->GetRoot()->GetDatabase()))
            return database;
    return sysc_ApplicationDatabase();
}

// The folder description of the caller's database for the folder lookups;
// null (the lookups then use the application database) without one.
const St8ZFolderDatabase* sysc_FolderDatabase(St8ZFolderDatabase& outDescription)
{
    const V8ZDatabase_application* database = sysc_CallerDatabase();
    if (database == nullptr)
        return nullptr;
    Make8ZFolderDatabase(database, outDescription);
    return &outDescription;
}

// ---- processes

void Ext_newprocess(V8ZTaskConcrete* inProcess, IRefCountable* inParams)
{
    auto* params = dynamic_cast<VTaskParams_Ext_newprocess*>(inParams);
    if (params == nullptr || uint32_t(params->fTag) != kSysTagMach || params->fProcedure == nullptr)
        return;   // any other tag ends the process at once
    V8ZPluginContext context(params->fPluginIndex, inProcess->GetLanguageContext());
    reinterpret_cast<void (*)()>(params->fProcedure)();
}

// A text by the current international settings: plainly or as a pattern
// with the "@" wildcard.
VString sysc_UnitsAt(int64_t inAddress, int64_t inCount)
{
    if (inAddress == 0 || inCount <= 0)
        return VString();
    const VIndex count = VIndex(std::min<int64_t>(inCount, INT32_MAX));
    return VString(reinterpret_cast<const UniChar*>(intptr_t(inAddress)), count);
}

// The error number a plug-in sees for a request to the server: a language
// error's own number, -108 for memory, -1 for any other failure.
int16_t sysc_RequestError(VError inError)
{
    if (inError == VE_OK)
        return 0;
    if (OsType(inError >> 32) == kComponent8ZRT)
        return int16_t(uint16_t(inError));
    return inError == VE_MEMORY_FULL ? kSysErrMemory : kSysErrNoService;
}

}   // namespace

void plugins_SetApplicationFacts(const V8ZPluginApplicationFacts& inFacts)
{
    sSysIsInUserMode = inFacts.fIsInUserMode;
    sSysGetPreferencesFile = inFacts.fGetPreferencesFile;
    sSysGetResourceChain = inFacts.fGetResourceChain;
    sSysQuitAsynchronously = inFacts.fQuitAsynchronously;
}

namespace plugins_detail {

V8ZDatabase_application* sys_CallerDatabase() { return sysc_CallerDatabase(); }

const VResourceChain* sys_ApplicationResourceChain()
{
    const VResourceChain* (*chainOf)() = sSysGetResourceChain.load();
    return chainOf != nullptr ? chainOf() : nullptr;
}

VString sys_UniField(const uint16_t* inUnits, size_t inCapacity) { return sysc_UniField(inUnits, inCapacity); }
void sys_SetUniField(const VString& inText, uint16_t* outUnits, size_t inCapacity)
{
    sysc_SetUniField(inText, outUnits, inCapacity);
}
void sys_SetUniText(const VString& inText, EightZInlineString& outText) { sysc_SetUniText(inText, outText); }

// 136: the application asked to quit, without a message.
void sys_ServeQuitApplication(int, parm&)
{
    if (void (*quit)() = sSysQuitAsynchronously.load())
        quit();
}

// 255: the free stack of the calling thread in value2; below value1 the
// call answers -9996.
void sys_ServeProcessControl(int inSelector, parm& ioBlock)
{
    const auto process = int32_t(ioBlock.value1 & 0xFFFFFFFF);
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    switch (inSelector) {
        case cbCurrentPluginId: {
            const V8ZLoadedPluginList* list = GetApplicationPluginList();
            const V8ZPlugin* plugin =
                list != nullptr && call != nullptr ? list->GetNthPlugin(call->fPluginIndex) : nullptr;
            ioBlock.value1 = plugin != nullptr ? plugin->GetID() : 0;
            return;
        }
        case cbFreezeProcess:
            if (manager != nullptr)
                manager->FreezeTask(process);
            return;
        case cbResumeProcess:
            if (manager != nullptr)
                manager->AwakeTask(process);
            return;
        case cbDelayProcess:
            // Ticks of a sixtieth of a second.
            if (manager != nullptr && ioBlock.value2 > 0)
                manager->SleepTask(process,
                                   int32_t(std::min<int64_t>(int64_t(ioBlock.value2), INT32_MAX / 1000) * 1000 / 60));
            return;
        case cbYield:
            VTaskMgr::Yield();
            return;
        case cbYieldNow:
            VTaskMgr::YieldNow();
            return;
        case cbProcessCounts:
            ioBlock.value1 = manager != nullptr ? manager->GetGreatestPID() : 0;
            ioBlock.value2 = manager != nullptr ? manager->CountActiveTasks() : 0;
            return;
        case cbBringProcessToFront:
            Bring8ZTaskToFront(process);
            return;
        case cbIsProcessDying: {
            if (process == 0) {
                const VTask* task = VTask::GetCurrent();
                ioBlock.flagA = task == nullptr || task->IsDying() ? 1 : 0;
                return;
            }
            VRefPtr<V8ZTaskConcrete> task(manager != nullptr ? manager->GetTask(process) : nullptr, false);
            ioBlock.flagA = !task || task->GetTask() == nullptr || task->GetTask()->IsDying() ? 1 : 0;
            return;
        }
        case cbResetBlock:
            ioBlock.error = 0;
            if (ioBlock.flagA != 0) {
                ioBlock.handle = nullptr;
                ioBlock.value1 = ioBlock.value2 = ioBlock.value3 = ioBlock.value4 = 0;
            }
            return;
        case cbFirstFormPage:
            ioBlock.value1 = 1;
            return;
        case cbCurrentFormPage: {
            const VFormContext* form =
                call != nullptr && call->fBlock != nullptr ? call->fBlock->GetFormContext() : nullptr;
            ioBlock.value1 = form != nullptr ? form->GetCurrentPage() : 1;
            return;
        }
        case cbPluginById: {
            ioBlock.value2 = 0;
            ioBlock.handle = nullptr;
            const V8ZLoadedPluginList* list = GetApplicationPluginList();
            for (int32_t i = 1; list != nullptr && i <= list->GetPluginCount(); ++i)
                if (list->GetNthPlugin(i)->GetID() == int16_t(ioBlock.value1))
                    ioBlock.value2 = i;
            return;
        }
        case cbShowProgress:
            // 0 hides the progress indicators of the calling process's long
            // operations; any other value shows them again.
            if (V8ZTaskConcrete* current = GetCurrent8ZTask())
                current->SetProgressHidden(ioBlock.value1 == 0);
            return;
        case cbWindowProcess: {
            // The frontmost document window (1) or window (0); a handle
            // given names the null window, whose process is none.
            VWindow window;
            if (ioBlock.handle == nullptr && ioBlock.value2 == 1)
                window = GetFrontDocument8ZWindow();
            else if (ioBlock.handle == nullptr && ioBlock.value2 == 0)
                window = GetFront8ZWindow(false);
            ioBlock.value1 = window.IsNull() ? 0 : getprocessid(window);
            return;
        }
        case cbEndTrap:
            // Process switching released: direct window updates wait
            // until the trap is set again.
            detrappourprocess();
            return;
        case cbTrapAndYieldNow:
            trappourprocess();
            VTaskMgr::YieldNow();
            return;
        case cbPostEvent: {
            // The plug-in's 20-byte event record to a process's queue (-2:
            // the Design process); an unknown process drops it.
            if (ioBlock.handle == nullptr)
                return;
            Event8ZRecord record;
            std::memcpy(&record, ioBlock.handle, sizeof record);
            int32_t target = int16_t(ioBlock.value1);
            if (target == -2)
                target = db_GetDesignProcessNumber();
            auto event = AdoptRef(new V8ZApplicationEvent(record));
            ProcessPost8ZEvent(event.Get(), target);
            return;
        }
        case cbNextEvent: {
            // The next event of process value2 taken from its queue into
            // the record at handle; cleared when there is none.
            if (ioBlock.handle == nullptr)
                return;
            Event8ZRecord record;
            V8ZScheduler* scheduler = V8ZScheduler::Get();
            processinfo* info =
                scheduler != nullptr ? scheduler->GetRecord(int32_t(ioBlock.value2 & 0xFFFFFFFF)) : nullptr;
            if (info != nullptr) {
                VRefPtr<V8ZEvent> next = AdoptRef(info->fEventQueue.Get(true, nullptr));
                if (next)
                    record = GetEventRecord(next.Get());
            }
            std::memcpy(ioBlock.handle, &record, sizeof record);
            return;
        }
        case cbPriorityEvent:
            ioBlock.value1 = int16_t(getpriorityevent());
            return;
        case cbSwapWindowKinds:
            SwapAssociatedWindowKinds(OsType(uint32_t(ioBlock.value1)), OsType(uint32_t(ioBlock.value2)),
                                      ioBlock.flagA != 0);
            return;
        case cbSetRecordReal:
        case cbGetRecordReal: {
            // The tenth 8-byte word of the plug-in's record at value1.
            auto* word = ioBlock.value1 != 0
                             ? reinterpret_cast<unsigned char*>(static_cast<intptr_t>(ioBlock.value1)) + 9 * 8
                             : nullptr;
            if (inSelector == cbSetRecordReal) {
                if (word != nullptr)
                    std::memcpy(word, &ioBlock.value2, 8);
            } else {
                ioBlock.value2 = 0;
                if (word != nullptr)
                    std::memcpy(&ioBlock.value2, word, 8);
            }
            return;
        }
        default:
            return;
    }
}

void sys_ServeFileMd5(int, parm& ioBlock)
{
    constexpr size_t kBlock = 32768;
    const auto* path = reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(ioBlock.value1));
    if (path == nullptr) {
        ioBlock.error = -43;
        return;
    }
    // The path in the system's 8-bit encoding, up to its NUL.
    VString text;
    const size_t length = ::strnlen(reinterpret_cast<const char*>(path), PATH_MAX);
    if (!MacStringToVString(path, int(length), text)) {
        ioBlock.error = -43;
        return;
    }
    const std::string posix = text.ToStdString();
    struct stat st {};
    if (::stat(posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ioBlock.error = -43;
        return;
    }
    std::FILE* file = std::fopen(posix.c_str(), "rb");
    if (file == nullptr) {
        ioBlock.error = -38;
        return;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kBlock]);
    if (!buffer) {
        std::fclose(file);
        ioBlock.error = -108;
        return;
    }
    VChecksumMD5::Running digest;
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(buffer.get(), 1, kBlock, file);
        if (got > 0 && !digest.Add(buffer.get(), got))
            ok = false;
        if (got < kBlock || !ok)
            break;
        VTaskMgr::Yield();
    }
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    uint8_t bytes[VChecksumMD5::kDigestSize];
    if (readFailed || !ok || !digest.Finish(bytes)) {
        ioBlock.error = -39;
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < VChecksumMD5::kDigestSize; ++i) {
        ioBlock.name[2 * i] = uint8_t(kHex[bytes[i] >> 4]);
        ioBlock.name[2 * i + 1] = uint8_t(kHex[bytes[i] & 0x0F]);
    }
    ioBlock.name[32] = 0;
    ioBlock.error = 0;
}

void sys_ServeNullWindow(int inSelector, parm& ioBlock)
{
    switch (inSelector) {
        case cbWindowFocusState:
        case cbWindowFocusState2:
            ioBlock.flagA = 0;
            ioBlock.error = -1;
            return;
        case cbKeyboardFocus:
            ioBlock.handle = nullptr;
            return;
        default:
            return;
    }
}

void sys_ServePaletteWindows(int inSelector, parm& ioBlock)
{
    if (inSelector == cbPaletteWindows) {
        SetNewWindowsArePalettes(true);
        return;
    }
    const int64_t kind = ioBlock.value1;
    if (kind == 2 || kind == 8)
        SetNewWindowsArePalettes(true);
    else if (kind >= 0 && kind <= 11)
        SetNewWindowsArePalettes(false);
}

namespace {
std::atomic<void*> sSpellerEntry{nullptr};
}   // namespace

// 657: the XML text (root "bag") of the value bag whose stream form is the
// value2 bytes at value1, as UTF-16 with a final 0 unit in a new handle the
// plug-in owns; null when the bytes are no bag.
void sys_ServeBagToXml(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    const void* bytes = reinterpret_cast<const void*>(static_cast<intptr_t>(ioBlock.value1));
    if (bytes == nullptr || ioBlock.value2 <= 0)
        return;
    VValueBag bag;
    if (!bag.ReadFromBytes(bytes, size_t(ioBlock.value2)))
        return;
    std::string utf8;
    bag.DumpXML(utf8, VString("bag"), true);
    const VString text(utf8.c_str());
    const size_t units = size_t(text.GetLength()) + 1;
    if (units * sizeof(UniChar) > size_t(INT32_MAX))
        return;
    char** handle = nouvhandle(int32_t(units * sizeof(UniChar)), 0);
    if (handle == nullptr) {
        ioBlock.error = kSysErrMemory;
        return;
    }
    if (units > 1)
        std::memcpy(*handle, text.GetCPointer(), (units - 1) * sizeof(UniChar));
    ioBlock.handle = handle;
}

// 437: the names of the network interfaces appended to the text array
// cell at value1 (made an empty array of 255-character strings when it
// holds none), their number in value3.
void sys_ServeNetworkInterfaces(int, parm& ioBlock)
{
    ioBlock.value3 = 0;
    auto* cell = reinterpret_cast<champvar_template<256>*>(static_cast<intptr_t>(ioBlock.value1));
    if (cell == nullptr)
        return;
    if (cell->fKind != CV_StrArray && cell->fKind != CV_StrFixArray && cell->fKind != CV_StrUnicodeArray &&
        NewStrFixArray(cell, 255, 0) != 0) {
        ioBlock.error = kSysErrMemory;
        return;
    }
    struct if_nameindex* interfaces = if_nameindex();
    if (interfaces == nullptr)
        return;
    int64_t count = 0;
    for (const struct if_nameindex* it = interfaces; it->if_index != 0 && it->if_name != nullptr; ++it) {
        if (AddStringToArray(cell, VString(it->if_name)) != 0) {
            ioBlock.error = kSysErrMemory;
            break;
        }
        ++count;
    }
    if_freenameindex(interfaces);
    ioBlock.value3 = count;
}

void sys_ServeShortOddities(int inSelector, parm& ioBlock)
{
    switch (inSelector) {
        case cbWebContext:
            ioBlock.name[0] = 0;
            ioBlock.value1 = ioBlock.value2 = 0;
            return;
        case cbSetSpellerEntry:
            sSpellerEntry = ioBlock.handle;
            return;
        case cbGetSpellerEntry:
            ioBlock.handle = sSpellerEntry.load();
            return;
        default:
            return;
    }
}

void sys_ServeCheckStack(int, parm& ioBlock)
{
    pthread_attr_t attributes;
    int64_t free = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
            const char here = 0;
            free = int64_t(reinterpret_cast<uintptr_t>(&here) - reinterpret_cast<uintptr_t>(base));
        }
        pthread_attr_destroy(&attributes);
    }
    ioBlock.value2 = free;
    if (free < ioBlock.value1)
        ioBlock.error = -9996;
}

bool sys_IsInUserMode()
{
    bool (*userMode)() = sSysIsInUserMode.load();
    return userMode != nullptr && userMode();
}

// 85 and 158: a cooperative process that calls the plug-in's procedure.
// 85 is a native-reals caller's only (the extended form always is).
void sys_ServeNewProcess(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const bool allowed = inSelector == cbNewProcessNative || block.nativeReals != 0;
    if (!allowed) {
        block.value1 = 0;
        block.error = kSysErrNoService;
        return;
    }
    const V8ZPluginContext* caller = V8ZPluginContext::GetCurrent();
    auto params = AdoptRef(new VTaskParams_Ext_newprocess(int32_t(block.value1), block.handle,
                                                          int16_t(caller != nullptr ? caller->fPluginIndex : 0)));
    const uint64_t magnitude = block.value3 < 0 ? 0 - uint64_t(block.value3) : uint64_t(block.value3);
    const VSize stack = VSize(std::min<uint64_t>(magnitude, uint64_t(kSysMaxProcessStack)));
    // The plug-in process's priority (110) has no counterpart in the
    // scheduler, which gives every cooperative process the same turns.
    int32_t number = 0;
    StErrorMark mark;
    if (!New8ZTask(&Ext_newprocess, stack, sysc_UniField(ioBlock.uniName2, kSysUniNameUnits), kSysPluginProcessType,
                   nullptr, params.Get(), &number))
        number = 0;
    mark.Drop();   // a callback reports through its block only
    block.value1 = number;
    block.error = number <= 0 ? kSysErrNoService : 0;
}

// 94: name, state and processor time of process value1.
void sys_ServeProcessState(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    if (block.value1 < 1 || block.value1 > GetGreatest8ZTaskID())
        return;
    const int32_t number = int32_t(block.value1);
    VString name;
    GetTaskName(number, name);
    sysc_SetUniField(name, ioBlock.uniName2, kSysUniNameUnits);
    int32_t state = 0;
    block.value2 = Get8ZTaskLanguageState(number, state) ? state : -100;
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    double user = 0, system = 0;
    if (process != nullptr && process->GetTask() != nullptr && process->GetTask()->GetCPUTimes(user, system))
        block.value3 = int64_t((user + system) * 60);
    block.value4 = 0;
}

// 56: the environment word. Both flag words are stored big-endian.
void sys_ServeEnvironment(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    V8ZDatabase_application* database = sysc_ApplicationDatabase();
    const VResourceChain* (*chainOf)() = sSysGetResourceChain.load();
    const VResourceChain* chain = chainOf != nullptr ? chainOf() : nullptr;
    const bool hasChain = chain != nullptr && !chain->IsEmpty();

    uint64_t handleFlags = 0;
    block.longValue = hasChain ? chain->GetRefs().front() : -1;
    block.fieldNum = 0;
    block.recordNum = 0;
    if (database == nullptr || database->GetOpenStatus() != 0)
        handleFlags |= 0x40;
    uint32_t flags = 0;
    block.value2 = int64_t(k8ZProgramVersion);
    if (uint64_t(block.value3) != kSysTagFast) {
        block.wordValue = database == nullptr ? 0 : hasChain ? chain->GetRefs().back() : -1;
        VMacResourceMgr* resources = VMacResourceMgr::Get();
        block.tableNum = resources != nullptr ? resources->CurResFile() : -1;
        VString name;
        if (database != nullptr)
            database->GetName(name, false);
        sysc_SetUniField(name, ioBlock.uniName, kSysUniNameUnits);
        block.value3 = 0;
        block.value4 = 0;
        std::memset(block.realValue, 0, sizeof block.realValue);
        block.dateValue[0] = 0;   // the word that follows realValue
        if (database != nullptr) {
            VString data;
            if (database->IsRemote())
                data = database->GetRemoteDataFileName();
            else if (const VFile* file = database->GetDataFile())
                file->GetName(data);
            sysc_SetUniField(data, ioBlock.uniName2, kSysUniNameUnits);
        }
    }
    const bool compiled = database != nullptr && database->IsCompiledMode();
    handleFlags |= 0x10;
    flags |= 0x40;
    const V8ZTaskConcrete* process = GetCurrent8ZTask();
    // The process flag tested is the process's hidden flag: a visible
    // process sets the bit.
    if (process != nullptr && !process->IsHidden())
        flags |= 0x10;
    if (compiled)
        flags |= 0x08 | 0x8000;
    if (database != nullptr && database->IsRemote())
        flags |= 0x04;
    if (process != nullptr && (process->GetType() == -3 || process->GetType() == -32))
        flags |= 0x01;
    block.flagB = 1;
    block.value1 = int64_t(__builtin_bswap32(flags));
    const uint64_t stored = __builtin_bswap64(handleFlags);
    std::memcpy(&block.handle, &stored, sizeof stored);
}

// 611: two UTF-16 buffers compared by the international settings.
void sys_ServeUnicodeBuffer(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const VString text = sysc_UnitsAt(block.value1, block.value3);
    const VString other = sysc_UnitsAt(block.value2, block.value4);
    const bool diacritical = block.flagB != 0;
    block.value1 =
        block.flagA != 0 ? text.CompareToString_Like(other, diacritical) : text.CompareToString(other, diacritical);
}

// 100 and 101: a file the plug-ins keep on the server, for a remote client
// only, through the opening's server connector (installed by the
// client/server layer; without it, -1). A write takes its bytes from the
// handle in `handle`, never more than the handle holds; a read gives the
// plug-in a new handle of its own.
void sys_ServeServerFile(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    V8ZDatabase_application* database = sysc_CallerDatabase();
    if (database == nullptr || !database->IsRemote()) {
        block.error = kSysErrNoService;
        return;
    }
    const VString name = sysc_UniField(ioBlock.uniName, kSysUniNameUnits);
    if (name.IsEmpty()) {
        block.error = kSysErrMemory;
        return;
    }
    IV8ZServerConnector* connector = opening_GetServerConnector();
    if (connector == nullptr) {
        block.error = kSysErrNoService;
        return;
    }
    char** handle = nullptr;
    std::memcpy(&handle, &block.handle, sizeof handle);
    VError err = VE_OK;
    if (inSelector == cbWriteServerFile) {
        const int64_t size =
            handle != nullptr ? std::clamp<int64_t>(int64_t(block.value2), 0, GetHandleSize(handle)) : 0;
        err = connector->WriteServerFile(kServerPluginFilesKind, name,
                                         std::string(handle != nullptr ? *handle : nullptr, size_t(size)));
    } else {
        block.value3 = 0;
        block.value4 = 0;
        handle = nullptr;
        std::string content;
        err = connector->ReadServerFile(kServerPluginFilesKind, name, content);
        if (err == VE_OK && !content.empty() && content.size() <= size_t(INT32_MAX)) {
            handle = nouvhandle(int32_t(content.size()));
            if (handle == nullptr)
                err = vThrowError(VE_MEMORY_FULL);
            else
                std::memcpy(*handle, content.data(), content.size());
        }
        std::memcpy(&block.handle, &handle, sizeof handle);
    }
    const int converted = GenericVFileErrorToMacErr(err);
    block.error = int16_t(err != VE_OK && converted == 0 ? kSysErrNoService : converted);
}

// 127: whether a plug-in's file exists on the server (request 53).
void sys_ServeFileExists(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    V8ZDatabase_application* database = sysc_CallerDatabase();
    IV8ZServerConnector* connector = opening_GetServerConnector();
    if (database == nullptr || !database->IsRemote() || connector == nullptr) {
        block.error = kSysErrNoService;
        return;
    }
    VPtrStream body;
    (void)body.OpenWriting();   // a memory stream opens without fail
    (void)body.PutString(sysc_UniField(ioBlock.uniName, kSysUniNameUnits));
    std::string reply;
    bool swapped = false;
    const VError err = body.GetLastError() != VE_OK
                           ? body.GetLastError()
                           : connector->ExchangeRequest(kRequest_PluginFileExists, body.GetDataPtr(),
                                                        body.GetDataSize(), reply, swapped);
    block.error = sysc_RequestError(err);
    block.value1 = err == VE_OK && !reply.empty() && reply[0] != 0 ? 1 : 0;
}

// 115: the application's preferences file.
void sys_ServePreferencesPath(int, parmex& ioBlock, bool inExtended)
{
    VString path;
    VFilePath file;
    bool (*getter)(VFilePath&) = sSysGetPreferencesFile.load();
    if (getter != nullptr && getter(file))
        path = file.GetPath();
    sysc_ReturnPath(path, ioBlock, inExtended);
}

// 115 (short form): value1 0 and name empty first; with PATH in value2 the
// path of the application's preferences file as a NUL-terminated UTF-8
// string into the buffer of value4 bytes at value3 (cut to fit), its
// length into value4 and "a" into name; otherwise the file's name into name.
void sys_ServePreferencesFile(int, parm& ioBlock)
{
    constexpr int64_t kPathRequest = 0x50415448;   // 'PATH'
    ioBlock.value1 = 0;
    ioBlock.name[0] = 0;
    VFilePath file;
    bool (*getter)(VFilePath&) = sSysGetPreferencesFile.load();
    if (getter == nullptr || !getter(file))
        return;
    if (ioBlock.value2 != kPathRequest) {
        VString name;
        file.GetName(name);
        if (!VStringToMacPString(name, ioBlock.name, sizeof ioBlock.name))
            ioBlock.name[0] = 0;
        return;
    }
    const std::string path = file.GetPath().ToStdString();
    auto* buffer = reinterpret_cast<char*>(static_cast<intptr_t>(ioBlock.value3));
    if (buffer != nullptr && ioBlock.value4 > 0) {
        const size_t written = std::min(path.size(), size_t(ioBlock.value4) - 1);
        std::memcpy(buffer, path.data(), written);
        buffer[written] = 0;
    }
    ioBlock.value4 = int64_t(path.size());
    ioBlock.name[0] = 1;
    ioBlock.name[1] = 'a';
}

// 335: the application bundle.
void sys_ServeApplicationPath(int, parmex& ioBlock, bool inExtended)
{
    VString path;
    MakeApplicationPath(path);
    sysc_ReturnPath(path, ioBlock, inExtended);
}

// 411: a remote client's database name, else the executable's folder.
void sys_ServeStructurePath(int, parmex& ioBlock, bool inExtended)
{
    VString path;
    V8ZDatabase_application* database = sysc_CallerDatabase();
    if (database != nullptr && database->IsRemote()) {
        database->GetName(path, false);
    } else {
        St8ZFolderDatabase description;
        Get8ZFolderPath(sysc_FolderDatabase(description), path, eFolder_Executable, false, false);
    }
    sysc_ReturnPath(path, ioBlock, inExtended);
}

// 427: the folder of the language's selector value1 (value3 G8ZF, created
// when value2 is 1), else the product's user folder.
void sys_ServeRovEzidiz(int, parmex& ioBlock, bool inExtended)
{
    const parm& block = ioBlock.shortBlock;
    St8ZFolderDatabase description;
    const St8ZFolderDatabase* database = sysc_FolderDatabase(description);
    VString path;
    if (uint64_t(block.value3) == kSysTagFolder)
        Get8ZFolderPathFromLanguageSelector(database, path, int32_t(block.value1), block.value2 == 1, nullptr);
    else
        Get8ZFolderPath(database, path, eFolder_UserProduct, false, false);
    sysc_ReturnPath(path, ioBlock, inExtended);
}

// 551: the folder of kind value1 (created when value2 is not 0); nothing
// is written when there is none.
void sys_ServeSystemFolderPath(int, parmex& ioBlock, bool inExtended)
{
    const parm& block = ioBlock.shortBlock;
    if (block.value1 < 0 || block.value1 > INT32_MAX)
        return;
    St8ZFolderDatabase description;
    VRefPtr<VFolder> folder =
        AdoptRef(Retain8ZFolder(Kind8ZFolder(block.value1), block.value2 != 0, sysc_FolderDatabase(description)));
    if (folder == nullptr)
        return;
    sysc_ReturnPath(folder->GetPath().GetPath(), ioBlock, inExtended);
}

// 403: the current user's name.
// 169: the plug-in of index value1 (from 1) in the application's list: its
// entry point in value2, its id in value1, its name in uniName, 3 in
// value3; private data and resource file are not kept (0). An index out
// of the list clears the answers and leaves value1.
void sys_ServePluginInfo(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.handle = nullptr;
    block.value2 = block.value3 = block.value4 = 0;
    ioBlock.uniName[0] = 0;
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    if (list == nullptr || block.value1 < 1 || block.value1 > list->GetPluginCount())
        return;
    const V8ZPlugin* plugin = list->GetNthPlugin(int32_t(block.value1));
    block.value2 = int64_t(reinterpret_cast<intptr_t>(plugin->GetEntryPoint()));
    block.value3 = 3;
    block.value1 = plugin->GetID();
    sysc_SetUniField(plugin->GetName(), ioBlock.uniName, kSysUniNameUnits);
}

// 178: whether the tool bar shows (value1) and its height (value2); 179
// answers without changing it: plug-ins do not drive the tool bar.
void sys_ServeToolbar(int inSelector, parm& ioBlock)
{
    ioBlock.error = 0;
    if (inSelector != cbToolbarInfo)
        return;
    const V8ZToolbar* toolbar = V8ZToolbar::Get();
    ioBlock.value1 = toolbar != nullptr && toolbar->IsVisible() ? 1 : 0;
    ioBlock.value2 = toolbar != nullptr ? toolbar->GetToolBarHeight() : 0;
}

// 400: the current user's id in value1.
void sys_ServeCurrentUserId(int, parm& ioBlock)
{
    ioBlock.value1 = V8ZCurrentUser(GetAppSecurity()).GetCurrentUserID();
}

// 256: whether help tips show, in value1; 257 turns them on (value1 not 0)
// or off for the whole application.
void sys_ServeTips(int inSelector, parm& ioBlock)
{
    VToolTipManager& tips = VToolTipManager::Get();
    if (inSelector == cbEnableTips)
        tips.SetEnabled(ioBlock.value1 != 0);
    else
        ioBlock.value1 = tips.IsEnabled() ? 1 : 0;
}

// 362: the plug-in's 20-byte event record at handle cleared.
void sys_ServeClearEvent(int, parm& ioBlock)
{
    if (ioBlock.handle != nullptr)
        std::memset(ioBlock.handle, 0, sizeof(EightZEventRecord));
    ioBlock.flagA = 0;
}

namespace {

// The events lent to plug-ins by 650 and 678, one entry per reference:
// 651 gives back only these.
std::mutex sLentEventsLock;
std::multiset<const V8ZEvent*>& LentEvents()
{
    static std::multiset<const V8ZEvent*> sEvents;
    return sEvents;
}

}   // namespace

// 650, and 678 for process longValue: the event the process is handling,
// retained, in object3 (none outside an event); the current event of a
// process other than the calling one cannot be read there, so it is none.
void sys_ServeCurrentEvent(int inSelector, parmex& ioBlock, bool)
{
    ioBlock.object = nullptr;
    ioBlock.object2 = nullptr;
    ioBlock.object3 = nullptr;
    ioBlock.shortBlock.value1 = 0;
    if (inSelector == cbProcessEvent && ioBlock.shortBlock.longValue != processid())
        return;
    V8ZEvent* event = GetCurrent8ZEvent();
    if (event == nullptr)
        return;
    event->Retain();
    {
        std::lock_guard<std::mutex> lock(sLentEventsLock);
        LentEvents().insert(event);
    }
    ioBlock.object3 = event;
}

// 651: an event 650 or 678 lent, given back; -1 for anything else.
void sys_ServeReleaseEvent(int, parmex& ioBlock, bool)
{
    const auto* event = static_cast<const V8ZEvent*>(ioBlock.object);
    {
        std::lock_guard<std::mutex> lock(sLentEventsLock);
        auto found = LentEvents().find(event);
        if (event == nullptr || found == LentEvents().end()) {
            ioBlock.shortBlock.error = -1;
            return;
        }
        LentEvents().erase(found);
    }
    event->Release();
}

// 667: the resource files of plug-in value1: a bundle's resource file and
// its "Localized.rsrc" in the language folder of the application's dialect
// (else English, else any language it has); beside a single-file plug-in,
// its resource file. A new cleared block of text values (20 bytes each, the
// last file found first) in object, with their count in value2 and its
// size in value3; the plug-in releases each text (614) and the block (666).
void sys_ServePluginResourceFiles(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.error = -1;
    ioBlock.object = nullptr;
    block.value2 = block.value3 = 0;
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    if (list == nullptr || block.value1 < 1 || block.value1 > list->GetPluginCount())
        return;
    const VFilePath& path = list->GetNthPlugin(int32_t(block.value1))->GetPath();
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    if (fs::is_directory(fs::path(path.GetPath().ToStdString()), ec)) {
        VFilePath resource;
        if (LocateBundlePluginResourceFile_MacOS(path, resource) ||
            LocateBundlePluginResourceFile_Windows_Content_Resources(path, resource) ||
            LocateBundlePluginResourceFile_Windows_Content(path, resource))
            files.push_back(resource.GetPath().ToStdString());
        const std::string resources = (fs::path(path.GetPath().ToStdString()) / "Contents/Resources").string();
        std::vector<std::string> folders;
        for (const uint32_t dialect : {V8ZLocalizationManager::GetApplicationDefaultDialect(), uint32_t(1033)})
            for (const std::string& folder : l10n_detail::LanguageFoldersForDialect(resources, dialect))
                folders.push_back(folder);
        for (const std::string& folder : l10n_detail::LanguageFolderNames(resources))
            folders.push_back(folder);
        for (const std::string& folder : folders) {
            const fs::path localized = fs::path(resources) / folder / "Localized.rsrc";
            if (fs::is_regular_file(localized, ec)) {
                files.push_back(localized.string());
                break;
            }
        }
    } else {
        const VFilePath resource = LocateFilePluginResourceFile(path);
        if (resource.GetPath() != path.GetPath())
            files.push_back(resource.GetPath().ToStdString());
    }
    if (files.empty())
        return;
    auto* texts = static_cast<EightZInlineString*>(std::calloc(files.size(), sizeof(EightZInlineString)));
    if (texts == nullptr)
        return;
    for (size_t i = 0; i < files.size(); ++i) {
        VString text;
        text.FromStdString(files[files.size() - 1 - i]);
        sysc_SetUniText(text, texts[i]);
    }
    ioBlock.object = texts;
    block.value2 = int64_t(files.size());
    block.value3 = int64_t(files.size() * sizeof(EightZInlineString));
    block.error = 0;
}

// 699: the colour panel titled uniName on the colour of longValue (red in
// bits 0 to 7, green 8 to 15, blue 16 to 23): the chosen colour back in
// longValue with 0, or 1 when the user cancels.
void sys_ServeColorPicker(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const auto rgb = uint32_t(block.longValue);
    VColor color(uint8_t(rgb & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t((rgb >> 16) & 0xFF));
    if (!VColorPanel::Get()->RunModal(color, sysc_UniField(ioBlock.uniName, kSysUniNameUnits))) {
        block.error = 1;
        return;
    }
    block.longValue =
        int32_t(uint32_t(color.GetRed()) | uint32_t(color.GetGreen()) << 8 | uint32_t(color.GetBlue()) << 16);
    block.error = 0;
}

// 675: the low 32 bits of value1 bytes at object, in character set value2,
// written at object2 in character set value4, at most value3 bytes (the
// capacity it held): value3 the bytes written, value2 the characters read.
// Only whole characters are written; -1 when the text does not convert.
void sys_ServeConvertCharSet(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const int64_t capacity = block.value3;
    block.value3 = 0;
    const auto length = int32_t(uint32_t(uint64_t(block.value1)));
    if (ioBlock.object == nullptr || ioBlock.object2 == nullptr || length <= 0)
        return;
    block.error = -1;
    std::u16string units;
    if (!VTextConverters::Decode(CharSet(block.value2), ioBlock.object, VSize(length), units))
        return;
    const CharSet target = CharSet(block.value4);
    // Character by character (a surrogate pair is one), while they fit.
    std::string bytes, one;
    size_t consumed = 0;
    while (consumed < units.size()) {
        const size_t count =
            (units[consumed] & 0xFC00) == 0xD800 && consumed + 1 < units.size() ? size_t(2) : size_t(1);
        one.clear();
        if (!VTextConverters::Encode(target, reinterpret_cast<const UniChar*>(units.data() + consumed), VIndex(count),
                                     one))
            return;
        if (int64_t(bytes.size() + one.size()) > capacity)
            break;
        bytes += one;
        consumed += count;
    }
    std::memcpy(ioBlock.object2, bytes.data(), bytes.size());
    block.value3 = int64_t(bytes.size());
    block.value2 = int64_t(consumed);
    block.error = 0;
}

void sys_ServeUserName(int, parmex& ioBlock, bool)
{
    VString name;
    V8ZCurrentUser(GetAppSecurity()).GetCurrentUserName(name);
    sysc_SetUniField(name, ioBlock.uniName, kSysUniNameUnits);
}

// 112 and 145: the names of the two user (or group) sets, one after the
// other: into the plug-in's value cell at handle (extended form) or into
// a new handle of 32-byte Pascal strings (short form).
void sys_ServeUserOrGroupList(int inSelector, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    const bool users = inSelector == cbUserList;
    std::vector<VSecurityID> list;
    size_t first = 0;
    if (VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager())) {
        manager->Sync();
        first = size_t(users ? manager->GetUsersList(eSMR_Design, list) : manager->GetGroupsList(eSMR_Design, list));
        (void)(users ? manager->GetUsersList(eSMR_Admin, list) : manager->GetGroupsList(eSMR_Admin, list));
    }
    first = std::min(first, list.size());
    block.value1 = int64_t(first);
    block.value2 = int64_t(list.size() - first);
    if (inExtended) {
        auto* cell = static_cast<champvar_template<256>*>(block.handle);
        if (cell == nullptr) {
            block.error = kSysErrNoService;
            return;
        }
        block.error = int16_t(NewStrUnicodeArray(cell, 0));
        if (block.error != 0)
            return;
        for (const VSecurityID& item : list)
            if (AddStringToArray(cell, item.fName) != 0) {
                block.error = kSysErrMemory;
                return;
            }
        return;
    }
    const size_t bytes = list.size() * kSysListSlotBytes;
    char** handle = bytes <= size_t(INT32_MAX) ? nouvhandle(int32_t(bytes), 0) : nullptr;
    block.handle = handle;
    block.error = handle == nullptr ? kSysErrMemory : 0;
    if (handle == nullptr)
        return;
    for (size_t i = 0; i < list.size(); ++i)
        (void)VStringToMacPString(list[i].fName, reinterpret_cast<unsigned char*>(*handle + i * kSysListSlotBytes),
                                  kSysListSlotBytes);
}

// 663: the procedure at object with the argument at object2, on the main
// task; the caller waits for its end.
void sys_ServeRunInMainProcess(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    if (ioBlock.object == nullptr) {
        block.error = kSysErrNoService;
        return;
    }
    const auto procedure = reinterpret_cast<VMessage_RunInMainProcess::Procedure>(ioBlock.object);
    if (VTask::IsCurrentMain()) {
        procedure(ioBlock.object2);
        return;
    }
    VTask* main = VTask::GetMain();
    if (main == nullptr) {
        block.error = kSysErrNoService;
        return;
    }
    auto message = AdoptRef(new VMessage_RunInMainProcess(procedure, ioBlock.object2));
    StErrorMark mark;
    if (!message->SendTo(main)) {
        mark.Drop();
        block.error = kSysErrNoService;
    }
}

// 535: 1 in user mode; otherwise 2, or 0 from the structure process.
void sys_ServeCurrentMode(int, parm& ioBlock)
{
    bool (*userMode)() = sSysIsInUserMode.load();
    if (userMode != nullptr && userMode())
        ioBlock.value1 = 1;
    else
        ioBlock.value1 = db_IsRunningInDesignProcess() ? 0 : 2;
}

// 554: database parameter 13 set to value1, from a process.
void sys_ServeDatabaseParameter(int, parm& ioBlock)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process == nullptr)
        return;
    VDBParamRequest request;
    request.fTable = 1;
    request.fSelector = 13;
    request.fSet = true;
    request.fValue = int32_t(uint32_t(uint64_t(ioBlock.value1)));
    request.fDatabase = GetApplicationDatabase();
    request.fContext = process->GetLanguageContext();
    bool unknown = false;
    (void)GetSetDBParam(request, &unknown);
}

// 441: the backup compressors between the plug-in's buffers. A compressor
// needs more room than its input; when the plug-in's buffer is smaller, it
// works in a buffer of its own and a result that does not fit answers 0
// (keep the data uncompressed), so nothing is written past value4 bytes.
void sys_ServeBackupCompress(int, parm& ioBlock)
{
    char* plain = reinterpret_cast<char*>(intptr_t(ioBlock.value1));
    char* packed = reinterpret_cast<char*>(intptr_t(ioBlock.value3));
    const int64_t plainLength = ioBlock.value2;
    const int64_t packedLength = ioBlock.value4;
    uint8_t method = 0;
    std::memcpy(&method, &ioBlock.handle, 1);
    ioBlock.longValue = 0;
    if (plain == nullptr || packed == nullptr || plainLength < 0 || plainLength > INT32_MAX / 2 || packedLength < 0 ||
        packedLength > INT32_MAX)
        return;
    const int32_t length = int32_t(plainLength);
    const int32_t capacity = int32_t(packedLength);
    if (ioBlock.flagA == 0) {
        const int32_t made =
            method == 1 ? decompLZ3A(packed, plain, length, capacity) : ARDECOMPACTE(packed, plain, length, capacity);
        ioBlock.longValue = method != 1 && made == kSysErrMemory ? 0 : made;
        return;
    }
    const int32_t room = method == 1 ? LZ3ACompressRoom(length) : ARCompacteRoom(length);
    std::vector<char> scratch;
    char* output = packed;
    if (capacity < room) {
        try {
            scratch.resize(size_t(room));
        } catch (const std::bad_alloc&) {
            return;
        }
        output = scratch.data();
    }
    int32_t result = method == 1 ? compLZ3A(plain, output, length, 0) : ARCOMPACTE(plain, output, length, 0);
    if (method == 1 && result > 0 && output[0] == 1)
        result = 0;
    else if (method != 1 && result == kSysErrMemory)
        result = 0;
    if (output != packed) {
        if (result > capacity)
            result = 0;
        else if (result > 0)
            std::memcpy(packed, output, size_t(result));
    }
    ioBlock.longValue = result;
}

// 102 and 103: data blocks kept by the server, named by three numbers
// (requests 44 and 45). A write sends value2 bytes from the address in
// `handle`; a read gives the plug-in a new handle with the block.
void sys_ServeServerModule(int inSelector, parm& ioBlock)
{
    V8ZDatabase_application* database = sysc_CallerDatabase();
    IV8ZServerConnector* connector = opening_GetServerConnector();
    if (database == nullptr || !database->IsRemote() || connector == nullptr) {
        ioBlock.error = kSysErrNoService;
        return;
    }
    const bool writing = inSelector == cbServerModulePut;
    const char* data = nullptr;
    std::memcpy(&data, &ioBlock.handle, sizeof data);
    const int64_t size = ioBlock.value2;
    if (writing && (size < 0 || size > INT32_MAX || (data == nullptr && size > 0))) {
        ioBlock.error = kSysErrNoService;
        return;
    }
    VPtrStream body;
    (void)body.OpenWriting();   // a memory stream opens without fail
    (void)body.PutLong(int32_t(uint32_t(uint64_t(ioBlock.value3))));
    (void)body.PutWord(int16_t(uint16_t(uint64_t(ioBlock.value4))));
    (void)body.PutWord(int16_t(uint16_t(uint64_t(ioBlock.value1))));
    if (writing) {
        (void)body.PutLong(int32_t(size));
        if (size > 0)
            (void)body.PutData(data, VSize(size));
    }
    std::string reply;
    bool swapped = false;
    VError err = body.GetLastError();
    if (err == VE_OK)
        err = connector->ExchangeRequest(writing ? kRequest_PluginWriteDataBlock : kRequest_PluginReadDataBlock,
                                         body.GetDataPtr(), body.GetDataSize(), reply, swapped);
    if (writing) {
        ioBlock.error = sysc_RequestError(err);
        return;
    }
    // The reply: a 32-bit length in the server's byte order, then the bytes.
    uint32_t length = 0;
    if (err == VE_OK && reply.size() >= sizeof length) {
        std::memcpy(&length, reply.data(), sizeof length);
        if (swapped)
            length = __builtin_bswap32(length);
    }
    if (length > reply.size() - std::min(reply.size(), sizeof length) || length > uint32_t(INT32_MAX))
        length = 0;   // a length the reply does not hold
    char** handle = nouvhandle(int32_t(length));
    if (handle != nullptr && length > 0)
        std::memcpy(*handle, reply.data() + sizeof length, length);
    std::memcpy(&ioBlock.handle, &handle, sizeof handle);
    ioBlock.error = handle != nullptr ? 0 : kSysErrMemory;
}

}   // namespace plugins_detail

}   // namespace ovak
