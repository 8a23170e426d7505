// Client-to-client calls on a remote client (see VClientToClientRemote.h).
#include "clientserver/VClientToClientRemote.h"

#include <cstring>

#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VUUID.h"
#include "platform/gui/VSystem.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/VariableBuffer.h"

namespace ovak {

namespace {

// The polling process waits this long for a notification between checks.
constexpr int32_t kPollingWaitMs = 2000;
// Start-up flags of the polling process: its own server connection, its
// own window, language contexts, waited for at start; a local client
// shares the application's connection.
constexpr uint32_t kPollingFlags = 0x4F;
constexpr uint32_t kLocalPollingFlags = 0x4E;

bool c2c_IsEnding(V8ZTaskConcrete* inProcess)
{
    return quit.load() || quitglobal.load() || inProcess == nullptr || inProcess->GetTask() == nullptr ||
           inProcess->GetTask()->IsDying();
}

void c2c_Log(const VString& inText, uint32_t inLevel) { LogNetMessage(inText, nullptr, nullptr, inLevel); }

// Login name, client reference and host name: the body of 74 and 78.
bool c2c_PutIdentity(VStream* ioStream, const VString& inLogin, const VString& inRef, const VString& inHost)
{
    return inLogin.WriteToStream(ioStream) == VE_OK && inRef.WriteToStream(ioStream) == VE_OK &&
           inHost.WriteToStream(ioStream) == VE_OK;
}

}   // namespace

bool c2c_DecodeParameters(const void* inBlock, int32_t inSize, int32_t inCount, bool inSwap,
                          std::vector<champvar_template<256>>& outCells)
{
    outCells.clear();
    // Each variable takes at least one byte: a count the block cannot hold
    // is refused before anything is allocated for it.
    if (inCount < 0 || inSize < 0 || inSize > kClientCallMaxBlockSize || inCount > inSize ||
        (inSize > 0 && inBlock == nullptr))
        return false;
    champvar_template<256> undefined;
    std::memset(&undefined, 0, sizeof undefined);
    undefined.fKind = CV_Undefined;
    if (inCount == 0) {
        outCells.assign(1, undefined);
        return true;
    }
    char** handle = nouvhandle(inSize);
    if (handle == nullptr)
        return false;
    std::memcpy(*handle, inBlock, size_t(inSize));
    outCells.assign(size_t(inCount) + 1, undefined);
    buffertemp in;
    InitBufTempForRead(&in, inSwap ? 1 : 0, handle);
    bool read = true;
    for (int32_t i = 1; read && i <= inCount; ++i) {
        vardef definition;
        std::memset(&definition, 0, sizeof definition);
        read = GetVarFromBuff(&in, &definition, &outCells[size_t(i)], nullptr) == 0;
    }
    effhandle(handle);
    if (!read) {
        c2c_DisposeCells(outCells);
        return false;
    }
    return true;
}

void c2c_DisposeCells(std::vector<champvar_template<256>>& ioCells)
{
    for (champvar_template<256>& cell : ioCells)
        DisposeCV(&cell);
    ioCells.clear();
}

VClientToClientRemote* VClientToClientRemote::Get()
{
    static VClientToClientRemote* sInstance = new VClientToClientRemote();
    return sInstance;
}

int32_t VClientToClientRemote::GetPollingProcess() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fPollingProcess;
}

bool VClientToClientRemote::Register(const VString* inClientRef, bool inLocal)
{
    if (inClientRef != nullptr && inClientRef->IsEmpty())
        return false;
    if (GetPollingProcess() != -1)
        return false;
    VString login;
    VSystem::GetLoginUserName(login);
    if (login.IsEmpty())
        return false;
    VString ref = inClientRef != nullptr ? *inClientRef : login;
    if (inLocal) {
        VString local("$");
        local += ref;
        ref = local;
    }
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr)
        return false;
    app->SetRegisteredClientRef(ref);
    // The calls run over the code of the registering process, else over
    // the host's.
    VDBLanguageRoot* root = nullptr;
    if (V8ZTaskConcrete* current = GetCurrent8ZTask())
        root = VDBLanguageRoot::GetRootOf(current->GetLanguageContext());
    if (root == nullptr)
        root = VDBLanguageRoot::GetHostRoot();
    if (root == nullptr)
        return false;
    auto options = AdoptRef(new VTaskStartupOptions(inLocal ? kLocalPollingFlags : kPollingFlags, app));
    options->SetLanguageRoot(root);
    VRefPtr<IRefCountable> token = AdoptRef(RetainCurrentLoginToken());
    const int32_t number = New8ZTask(&VClientToClientRemote::PollingTask, 0, ref, kClientPollingTaskType, options.Get(),
                                     token.Get(), nullptr, nullptr);
    return number > 0;
}

bool VClientToClientRemote::Unregister(bool)
{
    int32_t number = -1;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fPollingProcess == -1)
            return false;
        fHasToUnregister = true;
        number = fPollingProcess;
    }
    VRefPtr<V8ZTaskConcrete> process(Get8ZTask(number), false);
    if (process && process->GetTask() != nullptr && GetCurrent8ZTask() != process.Get()) {
        VRefPtr<VTask> task(process->GetTask());
        task->SetMessageQueueEvent();
        // The main task keeps the scheduler turning while it waits.
        while (!task->WaitForDeath(VTask::IsCurrentMain() ? 10 : 1000))
            if (VTask::IsCurrentMain())
                scanprocess(false, true);
    }
    return true;
}

void VClientToClientRemote::Signaled_HasMethodToExecute()
{
    int32_t number = -1;
    {
        std::lock_guard<std::mutex> lock(fLock);
        ++fCountOfMethodsToExecute;
        number = fPollingProcess;
    }
    if (number == -1)
        return;
    VRefPtr<V8ZTaskConcrete> process(Get8ZTask(number), false);
    if (process && process->GetTask() != nullptr)
        process->GetTask()->SetMessageQueueEvent();
}

bool VClientToClientRemote::_HasToUnregister() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fHasToUnregister;
}

bool VClientToClientRemote::_HasAMethodToExecute() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fCountOfMethodsToExecute > 0;
}

void VClientToClientRemote::_DecrementCountOfMethodsToExecute()
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fCountOfMethodsToExecute > 0)
        --fCountOfMethodsToExecute;
}

void VClientToClientRemote::PollingTask(V8ZTaskConcrete* inProcess, IRefCountable*) { Get()->_Run(inProcess); }

void VClientToClientRemote::_Run(V8ZTaskConcrete* inProcess)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fPollingProcess = inProcess->GetNumber();
    }
    VTaskMgr::YieldNow();
    VString login;
    VString host;
    VSystem::GetLoginUserName(login);
    VSystem::GetHostName(host);
    V8ZDatabase_application* app = gDatabase_application;
    VString ref = app != nullptr ? app->GetRegisteredClientRef() : VString();
    bool registered = false;
    if (app != nullptr && !c2c_IsEnding(inProcess)) {
        St8ZRequest request(app, kRequest_RegisterClient);
        registered = c2c_PutIdentity(request->GetOutputStream(), login, ref, host) && request->Send() == VE_OK;
    }
    while (registered && !c2c_IsEnding(inProcess)) {
        (void)VTask::WaitAndExecuteMessages(kPollingWaitMs);
        if (_HasToUnregister() && !quit.load()) {
            St8ZRequest request(app, kRequest_UnregisterClient);
            (void)request->Send();   // ending anyway
            inProcess->GetTask()->Kill();
            break;
        }
        bool sent = true;
        while (sent && _HasAMethodToExecute() && !c2c_IsEnding(inProcess)) {
            _DecrementCountOfMethodsToExecute();
            sent = _ExecuteNext(inProcess, login, ref, host);
        }
        if (!sent)
            break;
    }
    {
        std::lock_guard<std::mutex> lock(fLock);
        fCountOfMethodsToExecute = 0;
        fPollingProcess = -1;
        fHasToUnregister = false;
    }
    if (app != nullptr)
        app->SetRegisteredClientRef(VString());
}

bool VClientToClientRemote::_ExecuteNext(V8ZTaskConcrete* inProcess, const VString& inLogin, const VString& inRef,
                                         const VString& inHost)
{
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_NextClientMethod);
    if (!c2c_PutIdentity(request->GetOutputStream(), inLogin, inRef, inHost) || request->Send() != VE_OK)
        return false;
    VStream* in = request->GetInputStream();
    const uint8_t waiting = in->GetByte();
    if (in->GetLastError() != VE_OK)
        return false;
    if (waiting == 0)
        return true;
    VString method;
    (void)method.ReadFromStream(in);
    const int32_t count = in->GetLong();
    const int32_t size = in->GetLong();
    std::vector<char> block;
    bool readBlock = in->GetLastError() == VE_OK && size >= 0 && size <= kClientCallMaxBlockSize;
    if (readBlock) {
        block.resize(size_t(size));
        readBlock = size == 0 || in->GetData(block.data(), VSize(size)) == VE_OK;
    }
    VUUID connection;
    VString origin;
    VString address;
    if (readBlock) {
        (void)connection.ReadFromStream(in);
        (void)origin.ReadFromStream(in);
        (void)address.ReadFromStream(in);
    }
    // The call's line, in the debug log of the process and the
    // application's log.
    VString line("Executing Method ");
    line += method;
    line += VString(" (origin: ");
    line += origin;
    line += VString(", IP: ");
    line += address;
    if (!connection.IsNullUUID()) {
        VString text;
        connection.GetString(text);
        line += VString(", connection_uuid:  ");
        line += text;
    }
    line += VString(")");
    VDebugLogger::GlobalLogMessage(inProcess->GetLanguageContext(), line);
    c2c_Log(line, 4);
    std::vector<champvar_template<256>> cells;
    if (!readBlock || in->GetLastError() != VE_OK ||
        !c2c_DecodeParameters(block.data(), size, count, app->ClientNeedsByteSwap(), cells)) {
        VString refused("Client-to-client call not run, its parameters do not decode: ");
        refused += method;
        c2c_Log(refused, 5);
        return true;
    }
    if (VDBLanguageContext* context = inProcess->GetLanguageContext())
        (void)app->ExecuteRunnableProjectMethod(context, method, count, cells.data(), nullptr, nullptr, 0, 0);
    c2c_DisposeCells(cells);
    return true;
}

}   // namespace ovak
