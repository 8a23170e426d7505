// Server users (see V8ZServerUser.h).
#include "clientserver/server/V8ZServerUser.h"

#include <algorithm>
#include <cstdio>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/server/V8ZServer.h"

namespace ovak {

V8ZServerUser::V8ZServerUser(V8ZServer* inServer, V8ZConnection* inClientConnection, VValueBag* inClientInfo)
    : fServer(inServer), fClientConnection(inClientConnection), fClientInfo(inClientInfo)
{
    fUserUUID.Regenerate();
    if (inClientConnection != nullptr)
        fClientUUID = inClientConnection->GetClientUUID();
}

V8ZServerUser::~V8ZServerUser() = default;

bool V8ZServerUser::IsAttached() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fAttached;
}

void V8ZServerUser::GetHostIP(VString& outIP) const
{
    outIP.Clear();
    if (fClientInfo)
        (void)fClientInfo->GetString(StPackedDictionaryKey(ClientInfoBagKeys::host_ip), outIP);
}

void V8ZServerUser::GetHostName(VString& outName) const
{
    outName.Clear();
    if (fClientInfo)
        (void)fClientInfo->GetString(StPackedDictionaryKey(ClientInfoBagKeys::host_name), outName);
}

int32_t V8ZServerUser::GetHostType() const
{
    int32_t type = 2;
    if (fClientInfo)
        (void)fClientInfo->GetLong(StPackedDictionaryKey(ClientInfoBagKeys::host_type), type);
    return type;
}

void V8ZServerUser::GetSystemLoginUserName(VString& outName) const
{
    outName.Clear();
    if (fClientInfo)
        (void)fClientInfo->GetString(StPackedDictionaryKey(ClientInfoBagKeys::user_name), outName);
}

void V8ZServerUser::Get8ZLoginUserName(VString& outName, bool inPreferPreferred) const
{
    std::lock_guard<std::mutex> lock(fLock);
    outName = inPreferPreferred && !fPreferredUserName.IsEmpty() ? fPreferredUserName : fLoginUserName;
}

void V8ZServerUser::SetLoginUserName(const VString& inName)
{
    std::lock_guard<std::mutex> lock(fLock);
    fLoginUserName = inName;
}

void V8ZServerUser::SetPreferredUserName(const VString& inName)
{
    std::lock_guard<std::mutex> lock(fLock);
    fPreferredUserName = inName;
}

void V8ZServerUser::AddTaskInfo(V8ZServerTaskInfo* inInfo)
{
    std::lock_guard<std::mutex> lock(fLock);
    fTaskInfos.emplace_back(inInfo);
}

void V8ZServerUser::RemoveTaskInfo(V8ZServerTaskInfo* inInfo)
{
    std::lock_guard<std::mutex> lock(fLock);
    fTaskInfos.erase(std::remove_if(fTaskInfos.begin(), fTaskInfos.end(),
                                    [inInfo](const VRefPtr<V8ZServerTaskInfo>& i) { return i.Get() == inInfo; }),
                     fTaskInfos.end());
}

std::vector<VRefPtr<V8ZServerTaskInfo>> V8ZServerUser::GetTaskInfos() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fTaskInfos;
}

void V8ZServerUser::SetServiceConnection(V8ZConnection* inConnection)
{
    std::lock_guard<std::mutex> lock(fLock);
    fServiceConnection = inConnection;
}

V8ZConnection* V8ZServerUser::GetServiceConnection() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fServiceConnection;
}

void V8ZServerUser::_Log(const char* inStep) const
{
    VString ip;
    GetHostIP(ip);
    char text[200];
    std::snprintf(text, sizeof text, "%s, user (%p), ip (%s)", inStep, static_cast<const void*>(this),
                  ip.ToStdString().c_str());
    LogNetMessage(VString(text), nullptr, nullptr, 4);
}

void V8ZServerUser::WillDetachFromServer(V8ZServer* inServer)
{
    _Log("8Z server user, will detach");
    {
        std::lock_guard<std::mutex> lock(fLock);
        fTaskInfos.clear();
        fServiceConnection = nullptr;
        fAttached = false;
    }
    if (inServer != nullptr && IsRemote())
        inServer->RemoveClientSessions(fClientUUID);
    _Log("8Z server user, detached");
}

}   // namespace ovak
