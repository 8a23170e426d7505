// The client's side of the design-object locks: requests 86 and 87 on the
// current process's connection; the server's answer names the message box
// the client must have processed before it uses a granted lock.
#include "clientserver/detail/V8ZUserLockProxy.h"

#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VStream.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"

namespace ovak {

namespace {
constexpr int kLockBoxWaitMs = 3000;
}   // namespace

V8ZDatabase_application* V8ZUserLockManager_proxy::_Application() const
{
    // Once its database is gone, the proxy has nobody to ask.
    return dynamic_cast<V8ZDatabase_application*>(fDatabase.load());
}

bool V8ZUserLockManager_proxy::_AcquireOnServer(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID,
                                                int32_t* outBoxNumber, bool inAcquire)
{
    outLockID.SetNullUUID();
    if (outHolder != nullptr)
        *outHolder = nullptr;
    V8ZDatabase_application* app = _Application();
    if (app == nullptr || app->HasNetworkFatalError() || inLockInfo == nullptr)
        return false;
    St8ZRequest request(app, kRequest_AcquireUserLock);
    VStream* out = request->GetOutputStream();
    if (out->PutByte(inAcquire ? 1 : 0) != VE_OK || inLockInfo->WriteToStream(out) != VE_OK)
        return false;
    if (request->Send() != VE_OK)
        return false;
    VStream* in = request->GetInputStream();
    const int32_t status = in->GetLong();
    VUUID id;
    if (id.ReadFromStream(in) != VE_OK || in->GetLastError() != VE_OK)
        return false;
    outLockID = id;
    bool granted = status == kUserLockStatus_Granted;
    if (status == kUserLockStatus_Held) {
        auto holder = AdoptRef(new VValueBag());
        if (holder->ReadFromStream(in) == VE_OK && outHolder != nullptr)
            *outHolder = holder.Forget();
        granted = false;
    }
    const int32_t box = in->GetLong();
    if (outBoxNumber != nullptr)
        *outBoxNumber = in->GetLastError() == VE_OK ? box : 0;
    return granted;
}

bool V8ZUserLockManager_proxy::DoAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID)
{
    int32_t box = 0;
    if (!_AcquireOnServer(inLockInfo, outHolder, outLockID, &box, true))
        return false;
    // The lock is used only once what the server said before it was seen.
    VRefPtr<VServerMessageBoxObserver> observer(VServerMessageBoxObserver::RetainObserver(_Application()), false);
    if (!observer || observer->WaitForMessageBoxProcessed(uint32_t(box), kLockBoxWaitMs))
        return true;
    (void)_RelinquishOnServer(outLockID);
    outLockID.SetNullUUID();
    return false;
}

bool V8ZUserLockManager_proxy::DoCanAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID)
{
    return _AcquireOnServer(inLockInfo, outHolder, outLockID, nullptr, false);
}

bool V8ZUserLockManager_proxy::DoRelinquish(const VUUID& inLockID) { return _RelinquishOnServer(inLockID); }

bool V8ZUserLockManager_proxy::_RelinquishOnServer(const VUUID& inLockID)
{
    V8ZDatabase_application* app = _Application();
    if (app == nullptr || app->HasNetworkFatalError())
        return true;
    St8ZRequest request(app, kRequest_RelinquishUserLock);
    if (inLockID.WriteToStream(request->GetOutputStream()) != VE_OK || request->Send() != VE_OK)
        return false;
    const int32_t status = request->GetInputStream()->GetLong();
    return request->GetInputStream()->GetLastError() == VE_OK && status == 0;
}

void clientserver_InstallUserLocks()
{
    V8ZUserLockManager::SetProxyMaker(
        [](V8ZDatabase* inDatabase) -> V8ZUserLockManager* { return new V8ZUserLockManager_proxy(inDatabase); });
    V8ZUserLockManager::SetCurrentUserNameProvider(
        [](VString& outName) { V8ZCurrentUser(GetAppSecurity()).GetCurrentUserName(outName); });
}

}   // namespace ovak
