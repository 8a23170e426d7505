// Requests 40, 41, 65, 67, 68, 69, 88 and 96 (see V8ZServerProcessRequests.h).
#include "clientserver/server/detail/V8ZServerProcessRequests.h"

#include <vector>

#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "clientserver/server/V8ZServerUsersRequests.h"
#include "database/VDBSetRanges.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VString.h"
#include "platform/gui/VProgressRecords.h"

namespace ovak {

namespace {

// The largest value buffer a client sends with a method to start.
constexpr int32_t kMaxValuesSize = 16 * 1024 * 1024;

int16_t CountUsers(V8ZServerSession& ioSession, VStream&, VStream& outReply)
{
    (void)outReply.PutLong(ioSession.fServer->GetRemoteServerUsersCount());
    return kReplyStatus_OK;
}

// The interprocess sets or named selections of the served database.
int16_t InterprocessNames(bool inSelections, V8ZServerSession& ioSession, VStream& outReply)
{
    if (ioSession.fUser == nullptr)
        return kCloseSession;
    std::vector<VString> names;
    ens_GetInterprocessNames(ioSession.fServer->GetLanguageRoot(), inSelections, names);
    (void)outReply.PutLong(int32_t(names.size()));
    for (const VString& name : names)
        (void)outReply.PutString(name);
    (void)outReply.PutString(VString());   // the end of the list
    return kReplyStatus_OK;
}

int16_t CountServerUserProcesses(V8ZServerSession&, VStream&, VStream& outReply)
{
    const int32_t count = CountUserProcesses();
    (void)outReply.PutWord(int16_t(count > INT16_MAX ? INT16_MAX : count));
    return kReplyStatus_OK;
}

int16_t FindProcess(V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    VString name;
    if (name.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    const int32_t number = Find8ZTaskByName(name);
    (void)outReply.PutWord(int16_t(number > INT16_MAX ? 0 : number));
    return kReplyStatus_OK;
}

// Method name, process name, stack size, the constant 1, the parameter
// count (-1: none), the unique mark, then the value buffer with its size.
int16_t ExecuteOnServer(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VString method;
    VString name;
    if (method.ReadFromStream(&inBody) != VE_OK || name.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    const int32_t stack = inBody.GetLong();
    (void)inBody.GetLong();
    const int16_t count = inBody.GetWord();
    const uint8_t unique = inBody.GetByte();
    const int32_t size = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK || size < 0 || size > kMaxValuesSize || count < -1 || unique > 1 ||
        (count > 0 && size == 0))
        return kCloseSession;
    std::vector<char> values(static_cast<size_t>(size));
    if (size > 0 && inBody.GetData(values.data(), VSize(size)) != VE_OK)
        return kCloseSession;
    VDBLanguageRoot* root = ioSession.fServer->GetLanguageRoot();
    if (root == nullptr)
        return server_Fail(outReply, Make8ZLanguageError(-10005), "The server runs no methods.");
    int32_t error = 0;
    // The values were written in the client's byte order, which the
    // request's header already told the server it shares.
    const int32_t number =
        StartMethodProcessForClient(root, method, name, stack, unique == 1, count, values.data(), size, false, error);
    if (number == 0) {
        VString message;
        if (error == 21) {
            message = VString("The method \"");
            message.AppendString(method);
            message.AppendString(VString("\" does not exist on the server."));
        } else if (error == -9991) {
            message = VString("The method \"");
            message.AppendString(method);
            message.AppendString(VString("\" may not run in a process of the server."));
        } else {
            message = VString("The process cannot be started on the server.");
        }
        return server_Fail(outReply, Make8ZLanguageError(error), message);
    }
    (void)outReply.PutLong(number);
    return kReplyStatus_OK;
}

// A semaphore of the server's table for one of the client's processes:
// the answer is 1 or 0 for set and clear, the owner's number (0: not set)
// for the owner. The owner recorded stands for that client process, so a
// client clears only what its process set, and what it still holds is
// cleared when it goes away.
int16_t Semaphore(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VString name;
    if (name.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    const uint8_t operation = inBody.GetByte();
    int32_t timeout = 0;
    if (operation == kSemaphore_SetWithTimeout)
        timeout = inBody.GetLong();
    int32_t process = 1;
    if (inBody.GetLastError() == VE_OK && inBody.GetRemaining() >= 4)
        process = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK || operation > kSemaphore_Clear || ioSession.fUser == nullptr)
        return kCloseSession;
    V8ZSemaphoreList* list = V8ZSemaphoreList::GetForRoot(ioSession.fServer->GetLanguageRoot());
    if (list == nullptr)
        return server_Fail(outReply, Make8ZLanguageError(-10005), "The server has no semaphores.");
    const int32_t owner = ioSession.fUser->GetSemaphoreOwner(process);
    int32_t answer = 0;
    switch (operation) {
        case kSemaphore_Set:
            answer = list->SetSemaphore(name, owner) ? 1 : 0;
            break;
        case kSemaphore_SetWithTimeout:
            answer = list->SetSemaphoreWithTimeout(name, owner, timeout < 0 ? 0 : timeout) ? 1 : 0;
            break;
        case kSemaphore_GetOwner:
            (void)list->GetSemaphoreOwner(name, answer);
            break;
        default:
            answer = list->ClearSemaphore(name, owner) ? 1 : 0;
            break;
    }
    (void)outReply.PutLong(answer);
    return kReplyStatus_OK;
}

// The longest a server process may take to serve a client's variables.
constexpr int32_t kProcessVariablesWaitMs = 10000;

// The database ID (empty: the served one), the buffer's size and the
// buffer; reading answers the size and bytes of what the process sent.
int16_t ProcessVariables(bool inReading, V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    VString database;
    if (database.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    const int32_t size = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK || size < 0 || size > kMaxValuesSize)
        return kCloseSession;
    std::vector<char> request(static_cast<size_t>(size));
    if (size > 0 && inBody.GetData(request.data(), VSize(size)) != VE_OK)
        return kCloseSession;
    if (!database.IsEmpty())
        return server_Fail(outReply, Make8ZLanguageError(-9), "The server serves no other database.");
    std::vector<char> answer;
    int32_t error = 0;
    if (!ServeProcessVariablesForClient(inReading, request.data(), size, false, kProcessVariablesWaitMs, answer,
                                        error)) {
        VString message(error == -9   ? "The server process does not run or does not answer."
                        : error == -2 ? "A variable of the server process cannot be copied."
                                      : "The variables sent cannot be read.");
        return server_Fail(outReply, Make8ZLanguageError(error), message);
    }
    if (inReading) {
        (void)outReply.PutLong(int32_t(answer.size()));
        if (!answer.empty())
            (void)outReply.PutData(answer.data(), VSize(answer.size()));
    }
    return kReplyStatus_OK;
}

// The long operations running on the server as a JSON text: what they
// show (their messages, the server's work) is for the Designer and the
// Administrator only.
int16_t ServerActivity(V8ZServerSession& ioSession, VStream&, VStream& outReply)
{
    if (!server_IsDesignerOrAdministrator(ioSession))
        return server_Fail(outReply, Make8ZLanguageError(-9937),
                           "Only the Designer or the Administrator may read the server's activity.");
    VRefPtr<VJSONArray> activity = VProgressManager::GetActivityJSON();
    VString text;
    VJSONWriter writer;
    if (writer.StringifyArray(activity.Get(), text) != VE_OK)
        text = VString("[]");
    (void)text.WriteToStream(&outReply);
    return kReplyStatus_OK;
}

}   // namespace

void server_RegisterProcessRequestHandlers()
{
    V8ZServer::RegisterRequestHandler(kRequest_ServerActivity, &ServerActivity);
    V8ZServer::RegisterRequestHandler(kRequest_CountUsers, &CountUsers);
    V8ZServer::RegisterRequestHandler(kRequest_CountUserProcesses, &CountServerUserProcesses);
    V8ZServer::RegisterRequestHandler(kRequest_ExecuteOnServer, &ExecuteOnServer);
    V8ZServer::RegisterRequestHandler(kRequest_FindProcess, &FindProcess);
    V8ZServer::RegisterRequestHandler(kRequest_Semaphore, &Semaphore);
    V8ZServer::RegisterRequestHandler(kRequest_InterprocessSetNames,
                                      [](V8ZServerSession& ioSession, VStream&, VStream& outReply) {
                                          return InterprocessNames(false, ioSession, outReply);
                                      });
    V8ZServer::RegisterRequestHandler(kRequest_InterprocessSelectionNames,
                                      [](V8ZServerSession& ioSession, VStream&, VStream& outReply) {
                                          return InterprocessNames(true, ioSession, outReply);
                                      });
    V8ZServer::RegisterRequestHandler(kRequest_SetProcessVariables,
                                      [](V8ZServerSession& ioSession, VStream& inBody, VStream& outReply) {
                                          return ProcessVariables(false, ioSession, inBody, outReply);
                                      });
    V8ZServer::RegisterRequestHandler(kRequest_GetProcessVariables,
                                      [](V8ZServerSession& ioSession, VStream& inBody, VStream& outReply) {
                                          return ProcessVariables(true, ioSession, inBody, outReply);
                                      });
}

}   // namespace ovak
