// A plug-in command found once and called many times: the row and the
// plug-in of a command of a list, kept while the list's generation stays
// (rows move when plug-ins or commands join the list), and the call of a
// command row with the checks every command call makes (the thread rule,
// an enabled plug-in, the user's access group) and the plug-in context.
// mycallext and the plug-in areas both call through here.
// Thread rule: a prepared command belongs to the task that calls it.
#pragma once

#include <cstdint>

#include "platform/ipc/VTask.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "values/context/VCalcBlock.h"

namespace ovak {

namespace plugin_calls {

// The errors of refused calls, raised against inBlock: -10530 with
// "command (plug-in)" for a command not declared thread-safe in a
// preemptive process, the not-loaded error -9949 with the failure message.
[[gnu::cold]] void RaiseNotThreadSafe(calcblock* inBlock, const V8ZPluginCommand& inRow, const V8ZPlugin& inPlugin);
[[gnu::cold]] void RaiseNotLoaded(calcblock* inBlock, const V8ZPlugin& inPlugin);
// The current user is in access group inGroup (not 0).
bool UserInGroup(int32_t inGroup);

// A preemptive process other than the main task.
inline bool InPreemptiveThread()
{
    const VTask* task = VTask::GetCurrent();
    return task != nullptr && task->IsPreemptive() && !task->IsMain();
}

// The entry point of an enabled plug-in that the user may use, called with
// the selector in the plug-in context of inBlock (and of area inArea, when
// the call handles an area's event); a refused call raises the not-loaded
// error unless quiet and answers false.
inline bool CallEntry(V8ZPlugin& ioPlugin, calcblock* inBlock, int32_t inSelector, void** inParameters,
                      int64_t* ioResult, bool inQuiet, void* inArea = nullptr)
{
    if (!ioPlugin.IsEnabled() || (ioPlugin.GetGranterGroup() != 0 && !UserInGroup(ioPlugin.GetGranterGroup())))
        [[unlikely]] {
        if (!inQuiet)
            RaiseNotLoaded(inBlock, ioPlugin);
        return false;
    }
    V8ZPluginContext context(ioPlugin.GetIndex(), inBlock != nullptr ? inBlock->GetLanguageContext() : nullptr);
    context.fBlock = inBlock;
    context.fArea = inArea;
    ioPlugin.GetEntryPoint()(inSelector, inParameters, &ioPlugin.fPluginData, ioResult);
    return true;
}

// A command row of plug-in ioPlugin called as mycallext calls it; false
// when refused for the thread rule, a plug-in that is not enabled or a user
// outside the plug-in's access group.
inline bool CallCommandRow(const V8ZPluginCommand& inRow, V8ZPlugin& ioPlugin, calcblock* inBlock, void** inParameters,
                           int64_t* ioResult, bool inQuiet, void* inArea = nullptr)
{
    if (!inRow.fThreadSafe && InPreemptiveThread()) [[unlikely]] {
        RaiseNotThreadSafe(inBlock, inRow, ioPlugin);
        return false;
    }
    if (!ioPlugin.IsEnabled()) [[unlikely]] {
        if (!inQuiet)
            RaiseNotLoaded(inBlock, ioPlugin);
        return false;
    }
    return CallEntry(ioPlugin, inBlock, inRow.fNumber, inParameters, ioResult, inQuiet, inArea);
}

}   // namespace plugin_calls

class V8ZPreparedCommand {
public:
    // Command inCommand of inList, looked up again only when it is another
    // command or list or the list changed since; false when the list has no
    // such command or its plug-in is missing.
    bool Prepare(const V8ZLoadedPluginList& inList, int32_t inCommand)
    {
        if (fList == &inList && fCommand == inCommand && fGeneration == inList.GetGeneration()) [[likely]]
            return fPlugin != nullptr;
        return Find(inList, inCommand);
    }
    // The row the last Prepare found (null for none).
    const V8ZPluginCommand* GetRow() const { return fRow; }

    // Calls the prepared command (Prepare answered true) as mycallext does,
    // for the event of area inArea when not null.
    bool Call(calcblock* inBlock, void** inParameters, int64_t* ioResult, bool inQuiet, void* inArea = nullptr) const
    {
        return plugin_calls::CallCommandRow(*fRow, *fPlugin, inBlock, inParameters, ioResult, inQuiet, inArea);
    }

private:
    bool Find(const V8ZLoadedPluginList& inList, int32_t inCommand);

    const V8ZLoadedPluginList* fList = nullptr;
    uint64_t fGeneration = 0;
    int32_t fCommand = 0;
    const V8ZPluginCommand* fRow = nullptr;
    V8ZPlugin* fPlugin = nullptr;
};

}   // namespace ovak
