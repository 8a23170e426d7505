// Calls into plug-ins: global events with their delivery rules and the init
// block, command calls through the table with their checks (enabled, group,
// thread safety), and the adaptation of the language's parameter buffers to
// the plug-in's parameter block and 8-byte result slot: Unicode texts as
// inline-string records with fresh tags, legacy texts as a byte count and a
// handle, and the result slot holding either the value or the address of
// the result buffer.
#include "plugins/V8ZPluginCalls.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDebugLogger.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/core/VString.h"
#include "platform/gui/VMenu.h"
#include "platform/ipc/VTask.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/detail/V8ZPreparedCommand.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/callbacks/PluginCV_GarbageCollector.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "toolbox/VInlineString.h"
#include "values/LegacyForms.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VCalcBlock.h"

namespace ovak {

static_assert(std::is_same_v<V8ZPluginEntryPoint, EightZPackProc>, "one entry-point type");
static_assert(sizeof(VInlineString) == sizeof(EightZInlineString), "the inline string record plug-ins see");

namespace {

constexpr int32_t kErrPluginNotLoaded = -9949;
constexpr int32_t kErrNotThreadSafe = -10530;
constexpr int kListProcessErrors = 91;
constexpr int kMessagePluginNotLoaded = 100;

bool IsInitEvent(int32_t inSelector)
{
    return inSelector == kPluginMsg_ClientInit || inSelector == kPluginMsg_ServerInit;
}

// The flags of the API version word a plug-in wrote at its init event.
void SetVersionFlags(V8ZPlugin& ioPlugin, uint32_t inVersion)
{
    ioPlugin.fDeclaredVersion = inVersion;
    // A plug-in initialised again may declare another version: nothing of
    // the earlier word stays.
    ioPlugin.fVersion1180 = ioPlugin.fVersion1610Ex = false;
    ioPlugin.fVersion1400Ex = 0;
    ioPlugin.fVersion600 = (inVersion & 0xFE00) >= 0x600;
    ioPlugin.fVersion650 = (inVersion & 0xFFF0) >= 0x650;
    ioPlugin.fVersion660 = (inVersion & 0xFFE0) >= 0x660;
    const uint32_t low = inVersion & 0xFFFF;
    if (low < 0x1170)
        return;
    if (low >= EIGHTZ_API_VERSION_NATIVE_DRAWING) {
        ioPlugin.fVersion1180 = true;
        if (ioPlugin.HasExtendedEntry()) {
            ioPlugin.fVersion1400Ex = 1;
            ioPlugin.fVersion1610Ex = (inVersion & 0xFFF0) >= EIGHTZ_API_VERSION_MOUSE_CAPTURE;
        }
    } else if (low >= 0x1180) {
        ioPlugin.fVersion1180 = true;
    } else {
        ioPlugin.fVersion1180 = (inVersion & 0x000F0000) != 0;
    }
}

V8ZPlugin* MutablePlugin(const V8ZLoadedPluginList& inList, int32_t inIndex)
{
    // The list hands out its plug-ins read-only; the calls keep their state
    // in them (the data slot, the init flag), which the thread rule covers.
    return const_cast<V8ZPlugin*>(inList.GetNthPlugin(inIndex));
}

using plugin_calls::CallCommandRow;
using plugin_calls::CallEntry;
using plugin_calls::InPreemptiveThread;

}   // namespace

int32_t CallOnePack(const V8ZLoadedPluginList& inList, int32_t inSelector, int32_t inIndex, int64_t inValue)
{
    V8ZPlugin* plugin = MutablePlugin(inList, inIndex);
    if (plugin == nullptr || plugin->GetEntryPoint() == nullptr)
        return -1;
    const bool keptEvent = IsInitEvent(inSelector) || inSelector == kPluginMsg_ClientDeInit;
    bool deliver =
        IsInitEvent(inSelector) ||
        (plugin->fInitSent &&
         (inSelector != kPluginMsg_ProcessInit && inSelector != kPluginMsg_ProcessDeInit ? true : plugin->fVersion650));
    if (deliver && InPreemptiveThread())
        deliver = false;
    if (deliver && !plugin->IsEnabled())
        deliver = false;
    // A plug-in with an entry point still gets its init and de-init, even
    // when disabled.
    if (!deliver && !keptEvent)
        return -1;
    if (processid() < 0 && inSelector != kPluginMsg_ServerKillClient && inSelector != kPluginMsg_ClientDeInit)
        return -1;

    EightZInitBlock init = {};
    init.progvers = kPluginApplicationVersion;
    init.blockSize = int32_t(sizeof init);
    init.blockVersion = 2;
    init.entreeexterne = &entreeexterne;
    init.pluginVersion = 0;
    init.entreeexterneex = &entreeexterneex;
    init.pluginIndex = plugin->GetIndex();
    void* parameter = nullptr;
    if (IsInitEvent(inSelector))
        parameter = &init;
    else if (inSelector == kPluginMsg_ProcessInit || inSelector == kPluginMsg_ProcessDeInit)
        parameter = reinterpret_cast<void*>(intptr_t(inValue));
    int64_t result = -1;
    {
        // The debug log's entry around the message, for the process that sends it.
        const V8ZTaskConcrete* task = GetCurrent8ZTask();
        VDBLanguageContext_interpreted* logContext =
            task != nullptr ? VDBLanguageContext_interpreted::From(task->GetLanguageContext()) : nullptr;
        const bool logged = inSelector <= 0 && logContext != nullptr && logContext->HasActiveDebugLogger() &&
                            VDebugLogger::GlobalLogPlugIn(logContext, &inList, plugin->GetIndex(), inSelector, nullptr);
        V8ZPluginContext context(plugin->GetIndex(), nullptr);
        plugin->fInitSent = true;
        plugin->GetEntryPoint()(inSelector, parameter, &plugin->fPluginData, &result);
        if (logged)
            VDebugLogger::GlobalEndLog(logContext);
    }
    if (IsInitEvent(inSelector)) {
        plugin->fVersion600 = plugin->fVersion650 = plugin->fVersion660 = false;
        SetVersionFlags(*plugin, uint32_t(init.pluginVersion));
    }
    if (inSelector == -100)
        return result == 254 ? 254 : -1;
    return int32_t(uint32_t(uint64_t(result)));
}

int32_t callpacks(const V8ZLoadedPluginList& inList, int32_t inSelector, int32_t inIndex, int64_t inValue)
{
    if (inIndex != 0)
        return CallOnePack(inList, inSelector, inIndex, inValue);
    int32_t answer = -1;
    const int32_t count = inList.GetPluginCount();
    const bool backwards = inSelector == kPluginMsg_ClientDeInit;
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t result = CallOnePack(inList, inSelector, backwards ? count + 1 - i : i, inValue);
        if (result != -1)
            answer = result;
    }
    return answer;
}

bool plugins_CallPluginSelector(const V8ZLoadedPluginList& inList, calcblock* inBlock, int32_t inIndex,
                                int32_t inSelector, void** inParameters, int64_t* ioResult)
{
    V8ZPlugin* plugin = MutablePlugin(inList, inIndex);
    if (plugin == nullptr || plugin->GetEntryPoint() == nullptr || !plugin->IsEnabled() ||
        (plugin->GetGranterGroup() != 0 && !plugin_calls::UserInGroup(plugin->GetGranterGroup())))
        return false;
    return CallEntry(*plugin, inBlock, inSelector, inParameters, ioResult, true);
}

bool mycallext(const V8ZLoadedPluginList& inList, calcblock* inBlock, int32_t inCommand, void** inParameters,
               int32_t inCount, int64_t* ioResult, bool inQuiet)
{
    (void)inCount;   // informative: the block holds one pointer per declared parameter
    const V8ZPluginCommand* row = inList.GetCommand(inCommand);
    V8ZPlugin* plugin = row != nullptr ? MutablePlugin(inList, row->fPluginIndex) : nullptr;
    if (plugin == nullptr)
        return false;
    return plugin_calls::CallCommandRow(*row, *plugin, inBlock, inParameters, ioResult, inQuiet);
}

bool V8ZPreparedCommand::Find(const V8ZLoadedPluginList& inList, int32_t inCommand)
{
    fList = &inList;
    fGeneration = inList.GetGeneration();
    fCommand = inCommand;
    fRow = inList.GetCommand(inCommand);
    fPlugin = fRow != nullptr ? MutablePlugin(inList, fRow->fPluginIndex) : nullptr;
    return fPlugin != nullptr;
}

namespace plugin_calls {

bool UserInGroup(int32_t inGroup)
{
    V8ZCurrentUser user(GetAppSecurity());
    return user.IsCurrentUserInGroup(inGroup, nullptr);
}

void RaiseNotLoaded(calcblock* inBlock, const V8ZPlugin& inPlugin)
{
    // The database may word the failure its own way; the application's own
    // strings say it otherwise, and the bare key only when neither has it.
    VString detail;
    inPlugin.GetFailureMessage(gDatabase_application, detail);
    if (detail.BeginsWith(VString("ERR_PLUG_")))
        inPlugin.GetFailureMessage(gDatabase_dial8z, detail);
    if (!detail.IsEmpty())
        detail += VString(": ");
    detail += inPlugin.GetName();
    if (!inPlugin.GetVersion().IsEmpty()) {
        detail += VString(" (");
        detail += inPlugin.GetVersion();
        detail += VString(")");
    }
    (void)ThrowError8Z(inBlock, kErrPluginNotLoaded, kListProcessErrors, kMessagePluginNotLoaded, &detail);
}

void RaiseNotThreadSafe(calcblock* inBlock, const V8ZPluginCommand& inRow, const V8ZPlugin& inPlugin)
{
    const VString text((inRow.fName.ToStdString() + " (" + inPlugin.GetName().ToStdString() + ")").c_str());
    (void)ThrowError8Z(inBlock, kErrNotThreadSafe, text);
}

}   // namespace plugin_calls

bool CallUserFromStruct(const VString& inAreaKind, const int16_t inRect[4], const VString& inText, int64_t& ioPrivate,
                        void* ioEvent, const VString& inObjectName)
{
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    if (list == nullptr || ioEvent == nullptr || ioPrivate == -2)
        return false;
    const int32_t command = list->FindPluginCommandByName(inAreaKind);
    const V8ZPluginCommand* row = command > 0 ? list->GetCommand(command) : nullptr;
    const V8ZPlugin* plugin = row != nullptr ? list->GetNthPlugin(row->fPluginIndex) : nullptr;
    if (plugin == nullptr || plugin->GetEntryPoint() == nullptr)
        return false;
    int16_t rect[4] = {inRect[0], inRect[1], inRect[2], inRect[3]};
    int32_t value = 0;
    // The two names as Unicode records over the strings' own buffers, or
    // as Pascal strings for a legacy entry point.
    EightZInlineString textRecord{}, nameRecord{};
    unsigned char textPascal[256] = {0}, namePascal[256] = {0};
    void* textParam = textPascal;
    void* nameParam = namePascal;
    if (plugin->HasExtendedEntry()) {
        textRecord.fLength = textRecord.fMaxLength = int32_t(inText.GetLength());
        textRecord.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(inText.GetCPointer()));
        nameRecord.fLength = nameRecord.fMaxLength = int32_t(inObjectName.GetLength());
        nameRecord.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(inObjectName.GetCPointer()));
        textParam = &textRecord;
        nameParam = &nameRecord;
    } else {
        (void)VStringToMacPString(inText, textPascal, sizeof textPascal);
        (void)VStringToMacPString(inObjectName, namePascal, sizeof namePascal);
    }
    void* parameters[6] = {ioEvent, rect, textParam, &ioPrivate, &value, nameParam};
    int64_t result = -1;
    const PluginCV_GarbageCollector::PurgeLock purgeLock;
    return mycallext(*list, nullptr, command, parameters, 6, &result, true);
}

namespace {

// Texts of a legacy plug-in (types 5, 23): byte count and handle.
#pragma pack(push, 1)
struct HandleText {
    int16_t fCount;
    char** fHandle;
};
#pragma pack(pop)

constexpr size_t kMaxSlots = 26;   // 25 parameters and the result

bool IsText(int inType) { return inType == 4 || inType == 5 || inType == 23; }

// A parameter's type code as the language reads it (GetPluginCommandParamType).
int FoldedParamType(const V8ZPluginCommand& inRow, int inIndex)
{
    switch (const int code = inRow.fParamTypes[inIndex]) {
        case 20:
            return 13;
        case 21:
            return 10;
        case 22:
            return 1;
        default:
            return code;
    }
}

int16_t HandleCount(char** inHandle)
{
    const int32_t size = inHandle != nullptr ? GetHandleSize(inHandle) : 0;
    return size > 32767 ? int16_t(-1) : int16_t(size);
}

VString TextOf(const VInlineString& inText)
{
    return inText.fString != nullptr && inText.fLength > 0 ? VString(inText.fString, inText.fLength) : VString();
}

// An inline-string record of a text, private and exact, with a fresh tag.
void ExportText(const VString& inText, VInlineString& outRecord)
{
    (void)outRecord.InitWithUniChars(nullptr, 0);
    outRecord.FromString(inText);
    if (!outRecord.PrepareForExport())
        return;   // out of memory: the record was emptied
    outRecord.fTag = VInlineString::NextTag();
}

}   // namespace

bool V8ZLoadedPluginList::CallPluginCommand(void* inBlock, int inCommand, void** inParameters, int inCount,
                                            void* outResult) const
{
    const V8ZPluginCommand* row = GetCommand(inCommand);
    V8ZPlugin* plugin = row != nullptr ? MutablePlugin(*this, row->fPluginIndex) : nullptr;
    if (plugin == nullptr)
        return false;
    const bool extended = plugin->GetInfo().fUnicode;
    const int count = std::min<int>(inCount, row->fParamCount);

    if (count < 0 || size_t(count) >= kMaxSlots)
        return false;
    // The records of the call live on its stack (a call allocates
    // nothing); each is set before the plug-in sees it.
    VInlineString texts[kMaxSlots];
    HandleText handles[kMaxSlots];
    void* block[kMaxSlots];
    // Each parameter's type; records: some text went into a record of its
    // own, to be read back after the call.
    uint8_t types[kMaxSlots];
    bool records = false;
    for (int i = 0; i < count; ++i) {
        const int type = FoldedParamType(*row, i);
        types[i] = uint8_t(type);
        void* given = inParameters[i];
        block[size_t(i)] = given;
        if (extended && IsText(type)) {
            ExportText(*static_cast<const VString*>(given), texts[i]);
            block[size_t(i)] = &texts[i];
            records = true;
        } else if (type == 5 || type == 23) {
            char** handle = *static_cast<char***>(given);
            handles[i] = {HandleCount(handle), handle};
            block[size_t(i)] = &handles[i];
            records = true;
        }
    }

    // The result slot: the value for the types passed in it (with 1 or 2
    // before the call), else the address of the result buffer.
    const int resultType = row->fResultType;
    VInlineString& resultText = texts[count];
    HandleText& resultHandle = handles[count];
    int64_t slot = 0;
    switch (resultType) {
        case 0:
            slot = -1;
            break;
        case 1:
            slot = 1;
            break;
        case 2:
        case 19:
        case 9:
        case 16:
        case 17:
        case 18:
            slot = 2;
            break;
        case 4:
        case 5:
        case 23:
            if (extended) {
                (void)resultText.InitWithUniChars(nullptr, 0);
                slot = int64_t(reinterpret_cast<intptr_t>(&resultText));
            } else if (resultType == 4) {
                slot = int64_t(reinterpret_cast<intptr_t>(outResult));
            } else {
                resultHandle = {0, nullptr};
                slot = int64_t(reinterpret_cast<intptr_t>(&resultHandle));
            }
            break;
        default:
            slot = int64_t(reinterpret_cast<intptr_t>(outResult));
            break;
    }

    const bool called = CallCommandRow(*row, *plugin, static_cast<calcblock*>(inBlock), block, &slot, false);

    // Texts come back into the language's buffers; the records' shares go.
    for (int i = 0; records && i < count; ++i) {
        const int type = types[i];
        if (extended && IsText(type)) {
            VInlineString& text = texts[i];
            CheckInlineStringAfterPluginCall(&text);
            if (called)
                *static_cast<VString*>(inParameters[i]) = TextOf(text);
            text.ReleaseBuffer();
        } else if (type == 5 || type == 23) {
            *static_cast<char***>(inParameters[i]) = handles[i].fHandle;
        }
    }
    if (extended && IsText(resultType)) {
        CheckInlineStringAfterPluginCall(&resultText);
        if (called && outResult != nullptr)
            *static_cast<VString*>(outResult) = TextOf(resultText);
        resultText.ReleaseBuffer();
    }
    if (!called || outResult == nullptr)
        return called;
    switch (resultType) {
        case 1:
            *static_cast<int16_t*>(outResult) = int16_t(int32_t(slot));
            break;
        case 2:
        case 19:
            *static_cast<int32_t*>(outResult) = int32_t(slot);
            break;
        case 5:
        case 23:
            if (!extended)
                *static_cast<char***>(outResult) = resultHandle.fHandle;
            break;
        case 9:
        case 16:
        case 17:
        case 18:
            // The initial 2 left in place: no value.
            *static_cast<void**>(outResult) = slot == 2 ? nullptr : reinterpret_cast<void*>(intptr_t(slot));
            break;
        default:
            break;
    }
    return true;
}

bool plugins_SendClientInit(V8ZDatabase_application& ioDatabase)
{
    if (auto* list = dynamic_cast<const V8ZLoadedPluginList*>(ioDatabase.GetPluginList()))
        (void)callpacks(*list, kPluginMsg_ClientInit, 0, 0);
    return true;
}

void plugins_SendProcessEvent(bool inStarting, int32_t inProcess)
{
    // The handle the process's last field read handed over goes with it.
    if (!inStarting) {
        plugins_detail::data_ForgetProcessBlob(inProcess);
        PluginCV_GarbageCollector::ForgetProcess(inProcess);
    }
    const V8ZDatabase_application* database = gDatabase_application;
    if (database == nullptr)
        return;
    if (auto* list = dynamic_cast<const V8ZLoadedPluginList*>(database->GetPluginList()))
        (void)callpacks(*list, inStarting ? kPluginMsg_ProcessInit : kPluginMsg_ProcessDeInit, 0, inProcess);
}

void UnloadPlugins(V8ZDatabase_application& ioDatabase)
{
    if (auto* list = dynamic_cast<const V8ZLoadedPluginList*>(ioDatabase.GetPluginList())) {
        (void)callpacks(*list, kPluginMsg_ClientDeInit, 0, 0);
        // The plug-ins' dialog bases go before the plug-ins.
        for (int32_t i = 1; i <= list->GetPluginCount(); ++i)
            list->GetNthPlugin(i)->ReleaseDatabase();
    }
    ioDatabase.ReleasePlugins();
    (void)plugins_BuildExtraToolsMenu(AdoptRef(VMenuBar::GetInstalled()).Get(), nullptr);
}

}   // namespace ovak
