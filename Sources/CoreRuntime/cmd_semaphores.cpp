// The semaphore commands: taking a named semaphore for the current process
// (at once or waiting with a time-out in ticks), releasing it, and testing
// whether it is held. The table of semaphores is the language root's: on a
// database that is not remote, local ("$name") and global names share it,
// stored without the "$"; on a remote client a global name is the server's.
#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTask.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"

namespace ovak {

namespace coreruntime {

namespace {

V8ZSemaphoreList* sem_List(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
    return context != nullptr ? V8ZSemaphoreList::GetForRoot(context->GetRoot()) : nullptr;
}

// The number of the running process; code run outside any process (tools,
// tests) counts as the first process.
int32_t sem_CurrentProcess()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 1;
}

// The server's requests for a global name on a remote client, else null.
IProcessServerRequests* sem_Server(const VString& inName, VString& outStored)
{
    const auto range = sema_GetRangeFromDecoratedName(inName, outStored);
    return range == eSemaphoreRange_Global ? GetProcessServerRequests() : nullptr;
}

void do_semaphore(runtime8zLink* inLink)
{
    SyncThingsToForget(inLink);
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    int32_t ticks = 0;
    (void)GetLongOptParam(inLink, 2, ticks);
    if (ticks < 0)
        ticks = 0;
    V8ZSemaphoreList* list = sem_List(inLink);
    VString stored;
    IProcessServerRequests* server = sem_Server(name, stored);
    bool acquired = false;
    if (server != nullptr) {
        int32_t answer = 0;
        acquired = server->SemaphoreOnServer(stored, ticks > 0 ? 1 : 0, int32_t((int64_t(ticks) * 1000) / 60), answer) &&
                   answer != 0;
    } else if (list != nullptr) {
        const int32_t owner = sem_CurrentProcess();
        acquired = ticks > 0 ? list->SetSemaphoreWithTimeout(stored, owner, int32_t((int64_t(ticks) * 1000) / 60))
                             : list->SetSemaphore(stored, owner);
    }
    returnBool(inLink, !acquired);
}

void do_clearsem(runtime8zLink* inLink)
{
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    VString stored;
    if (IProcessServerRequests* server = sem_Server(name, stored)) {
        // What the process must forget reaches the server before the
        // semaphore is free for the others.
        SyncThingsToForget(inLink);
        int32_t answer = 0;
        (void)server->SemaphoreOnServer(stored, 3, 0, answer);
    } else if (V8ZSemaphoreList* list = sem_List(inLink)) {
        (void)list->ClearSemaphore(stored, sem_CurrentProcess());
    }
}

void do_CheckSema(runtime8zLink* inLink)
{
    SyncThingsToForget(inLink);
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    VString stored;
    int32_t owner = 0;
    bool set = false;
    if (IProcessServerRequests* server = sem_Server(name, stored)) {
        // The server answers its owner's number (0: not set).
        set = server->SemaphoreOnServer(stored, 2, 0, owner) && owner != 0;
    } else {
        V8ZSemaphoreList* list = sem_List(inLink);
        set = list != nullptr && list->GetSemaphoreOwner(stored, owner) && owner != 0;
    }
    returnBool(inLink, set);
}

}  // namespace

void InstallCommands_semaphores()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_TakeSemaphore, &do_semaphore},
        {kCmd_ReleaseSemaphore, &do_clearsem},
        {kCmd_CheckSema, &do_CheckSema},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
