// A remote client's structure update check (see V8ZStructureUpdate.h).
#include "clientserver/detail/V8ZStructureUpdate.h"

#include <mutex>
#include <set>

#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBStructureNotices.h"
#include "database/VDesignNotices.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

void RemoteCheck(V8ZDatabase* inHost)
{
    clientserver_CheckForStructureUpdate(dynamic_cast<V8ZDatabase_application*>(inHost));
}

// Receives the database's "info_struct" mails.
class StructureReceiver : public VObject {
public:
    void OnMail(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
    {
        auto* app = dynamic_cast<V8ZDatabase_application*>(inDatabase);
        if (app == nullptr || !inBag)
            return;
        VStructInfo info;
        info.FromValueBag(*inBag);
        if (VStructInfo::CategoryOf(info.fAction) == VStructInfo::CategoryOf(VStructInfo::kActionStructureChanged))
            clientserver_TakeUpServerStructure(app, true, nullptr);
    }
};

}   // namespace

void clientserver_InstallStructureCheck()
{
    db_SetRemoteStructureCheck(&RemoteCheck);
    VStructInfo::SetSender(&clientserver_SendStructureNotice);
}

bool clientserver_SendStructureNotice(const VStructInfo& inInfo)
{
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr || !app->IsRemote() || app->HasNetworkFatalError())
        return false;
    St8ZRequest request(app, VStructInfo::kRequestNumber);
    if (inInfo.WriteToStream(*request->GetOutputStream()) != VE_OK)
        return false;
    // A failed request says so itself (its errors are on the stack).
    return request->Send() == VE_OK;
}

void clientserver_CheckForStructureUpdate(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr || !inApp->IsRemote() || inApp->HasNetworkFatalError())
        return;
    St8ZRequest request(inApp, kRequest_StructureUpdateCheck);
    // A failed request says so itself; nothing more is done.
    if (request->Send() != VE_OK)
        return;
    VStream* in = request->GetInputStream();
    const uint8_t posted = in->GetByte();
    const int32_t box = in->GetLong();
    if (in->GetLastError() != VE_OK || posted != 1)
        return;
    // The notice is taken up once its box is processed; a box that does
    // not come in time leaves the structure as it is.
    VRefPtr<VServerMessageBoxObserver> observer(VServerMessageBoxObserver::RetainObserver(inApp), false);
    if (observer && !observer->WaitForMessageBoxProcessed(uint32_t(box), kStructureBoxWaitMs))
        return;
    clientserver_TakeUpServerStructure(inApp, true, nullptr);
}

void clientserver_TakeUpServerStructure(V8ZDatabase_application* inApp, bool inForce, bool* outChanged)
{
    if (outChanged != nullptr)
        *outChanged = false;
    if (inApp == nullptr)
        return;
    if (CDB8ZBase* base = inApp->GetDB8ZBase(); base != nullptr && base->IsRemote()) {
        StErrorDrop errors;
        bool taken = false;
        const VError err = base->TakeUpServedStructure(taken);
        if (err != VE_OK) {
            // The caller's statement went through: its outcome is not the
            // take-up's. The copy keeps the structure it had.
            VString text("8Z client, structure update failed, error ");
            text.AppendLong8(int64_t(err & 0xFFFFFFFFu));
            LogNetMessage(text, nullptr, nullptr, 4);
            return;
        }
    }
    inApp->SynchronizeFromDB8ZStructure(inForce, outChanged);
    // The design lists and the Explorer follow the server's structure
    // (nothing when its stamp did not change).
    UpdateFieldInList(inApp, nullptr);
}

void clientserver_WatchStructureChanges(V8ZDatabase_application* inApp)
{
    static StructureReceiver sReceiver;
    static std::mutex sWatchedMutex;
    static std::set<V8ZDatabase_application*> sWatched;
    if (inApp == nullptr || !inApp->IsRemote())
        return;
    {
        std::lock_guard<std::mutex> guard(sWatchedMutex);
        if (!sWatched.insert(inApp).second)
            return;
    }
    V8ZDatabase::SignalMail* mail = inApp->CreateSignalMail(VString("info_struct"));
    if (mail != nullptr)
        mail->Connect(&sReceiver, VTask::GetCurrent(), &StructureReceiver::OnMail);
}

}   // namespace ovak
