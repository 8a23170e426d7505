// The server message box: its block form, the client's processing of each
// message by its "kind", and the observer that lets client code wait until
// a box has been processed.
#include "clientserver/detail/VServerMessageBox.h"

#include <chrono>
#include <functional>

#include "clientserver/VClientToClientRemote.h"
#include "clientserver/V8ZNetLog.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZNotifications.h"
#include "platform/ipc/VTask.h"
#include "resources/CPseudoResClientServer.h"
#include "resources/CPseudoResManager.h"
#include "toolbox/tasks/VSyncEvent.h"

namespace ovak {

namespace {

// Guards the table returned by Observers(). RetainObserver and ForgetObserver hold it for their
// whole access, and any new use of the table must do the same.
std::mutex sObserversMutex;
// One observer per database, the table holding a reference of its own. The key is the bare
// pointer: an entry that outlived its database would be handed to a later one created at the same
// address, along with the old box numbers.
std::map<V8ZDatabase_application*, VRefPtr<VServerMessageBoxObserver>>& Observers()
{
    static std::map<V8ZDatabase_application*, VRefPtr<VServerMessageBoxObserver>> sObservers;
    return sObservers;
}

// What a message shows or changes in the user interface runs on the main
// task, where the windows and menus live; the receiving task goes on.
class VOnMainTaskMessage : public VMessage {
public:
    explicit VOnMainTaskMessage(std::function<void()> inWork) : fWork(std::move(inWork)) {}

protected:
    void DoExecute() override { fWork(); }

private:
    std::function<void()> fWork;
};

// The work is posted and not waited for, so it may run after the caller has returned. Closures
// must therefore capture by value or hold a reference, never point at the caller's locals or at
// the bag. Without a main task the work is dropped.
void OnMainTask(std::function<void()> inWork)
{
    VTask* main = VTask::GetMain();
    if (main == nullptr)
        return;
    VRefPtr<VOnMainTaskMessage> message = AdoptRef(new VOnMainTaskMessage(std::move(inWork)));
    (void)message->PostTo(main);
}

bool GetRunning(const VValueBag& inBag)
{
    // A bag without the key counts as "not running".
    bool running = false;
    (void)inBag.GetBool(StPackedDictionaryKey("running"), running);
    return running;
}

}   // namespace

// ---------------------------------------------------------------------------
// VServerMessage

VServerMessage::VServerMessage(const VValueBag* inBag) : fBag(inBag) {}

VServerMessage::VServerMessage(VResourceAction* inAction) : fAction(inAction) {}

VError VServerMessage::WriteToStream(VStream* ioStream) const
{
    // An action is written as such even when a bag is there too.
    if (fAction) {
        if (VError err = ioStream->PutByte(kServerMessageTag_Action); err != VE_OK)
            return err;
        return fAction->WriteToStream(ioStream);
    }
    if (fBag) {
        if (VError err = ioStream->PutByte(kServerMessageTag_Bag); err != VE_OK)
            return err;
        return fBag->WriteToStream(ioStream);
    }
    return ioStream->PutByte(kServerMessageTag_Empty);
}

// The old content goes first, so a read that fails leaves an empty message, on which
// ProcessMessage does nothing. The new bag or action is stored only once it has been read whole.
VError VServerMessage::ReadFromStream(VStream* ioStream)
{
    fBag = nullptr;
    fAction = nullptr;
    // The stream error is checked before the tag is used, since a failed read also returns a byte,
    // which could pass for a real tag.
    const uint8_t tag = ioStream->GetByte();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    switch (tag) {
        case kServerMessageTag_Empty:
            return VE_OK;
        case kServerMessageTag_Bag: {
            auto bag = AdoptRef(new VValueBag());
            const VError err = bag->ReadFromStream(ioStream);
            // Forget gives up the local reference and the false makes the new pointer take it over
            // without adding one, so the count stays balanced while the bag becomes const.
            if (err == VE_OK)
                fBag = VRefPtr<const VValueBag>(bag.Forget(), false);
            return err;
        }
        case kServerMessageTag_Action: {
            auto action = AdoptRef(new VResourceAction());
            const VError err = action->ReadFromStream(ioStream);
            if (err == VE_OK)
                fAction = std::move(action);
            return err;
        }
        default:
            return VE_UNKNOWN_ERROR;   // the toolbox's error 1
    }
}

void VServerMessage::ProcessMessage(V8ZDatabase_application* inApp) const
{
    // WriteToStream looks at the action first and this method at the bag. The order makes no
    // difference as long as a message holds at most one of them, which the two constructors and
    // ReadFromStream ensure.
    if (fBag) {
        _ProcessBagMessage(inApp, *fBag);
        return;
    }
    if (fAction)
        CPseudoResClientServer::ExecOneResourceAction(fAction.Get(), g_resManager);
}

void VServerMessage::_ProcessBagMessage(V8ZDatabase_application* inApp, const VValueBag& inBag)
{
    VString kind;
    (void)inBag.GetString(StPackedDictionaryKey("kind"), kind);
    if (kind.EqualToStringRaw(VString("server_net_to_8z_client_keepalive_message")))
        return;   // keeps the connection alive, nothing more
    if (kind.EqualToStringRaw(VString("c2c_notifyHasMethodToExecute"))) {
        VClientToClientRemote::Get()->Signaled_HasMethodToExecute();
        return;
    }
    // "monitor_DoOnRemote" goes to the database's signal mail of its kind,
    // which the administration's remote side listens to.
    if (kind.EqualToStringRaw(VString("method_execution_error"))) {
        int32_t method = 0;
        int32_t error = 0;
        (void)inBag.GetLong(StPackedDictionaryKey("method_id"), method);
        (void)inBag.GetLong(StPackedDictionaryKey("error_code"), error);
        // The reference keeps the database alive until the main task has shown the error, which
        // can be after the connection's own code has let go of it.
        VRefPtr<V8ZDatabase_application> host(inApp);
        OnMainTask([host, method, error] { NotifyStoredProcError(host.Get(), method, int16_t(error)); });
        return;
    }
    if (kind.EqualToStringRaw(VString("server_message"))) {
        VString text;
        (void)inBag.GetString(StPackedDictionaryKey("message"), text);
        OnMainTask([text] { (void)ShowServerMessage(text); });
        return;
    }
    // The two kinds differ only in which server's state they set. The state is set at once on the
    // receiving task, before the menu update is posted, so the update finds the new value.
    const bool sql = kind.EqualToStringRaw(VString("sql_server_message"));
    if (sql || kind.EqualToStringRaw(VString("sc8z_server_message"))) {
        if (inApp != nullptr) {
            if (sql)
                inApp->SetRemoteSQLServerIsRunning(GetRunning(inBag));
            else
                inApp->SetRemoteSourceControlServerIsRunning(GetRunning(inBag));
        }
        OnMainTask([] { UpdateSQLMenu(); });
        return;
    }
    // Any other kind, and a bag without one, becomes signal mail for the database. The bag is
    // cloned because the message keeps its own as const.
    if (inApp != nullptr) {
        VRefPtr<VValueBag> copy = AdoptRef(inBag.Clone());
        (void)inApp->PostSignalMail(copy.Get());
    }
}

// ---------------------------------------------------------------------------
// VServerMessageBox

VError VServerMessageBox::RetreiveMessages(VStream* ioStream)
{
    // The number, the count, then the messages: CreateFromStream reads them in this same order.
    VError err = ioStream->PutLong(fNumber);
    if (err == VE_OK)
        err = ioStream->PutLong(int32_t(fMessages.size()));
    for (const VServerMessage& message : fMessages) {
        if (err != VE_OK)
            break;
        err = message.WriteToStream(ioStream);
    }
    fMessages.clear();
    // Each call uses up one number, even for an empty box, so the boxes sent are numbered without
    // gaps. ProcessInOrder relies on that to tell a late box from the next one.
    ++fNumber;
    return err;
}

// Never returns null, and the caller owns the box. When the content is unreadable the box still
// carries its number, so that ProcessInOrder can count it and the boxes after it are not held
// back.
VServerMessageBox* VServerMessageBox::CreateFromStream(VStream* ioStream)
{
    const int32_t number = ioStream->GetLong();
    const int32_t count = ioStream->GetLong();
    auto* box = new VServerMessageBox(number);
    if (ioStream->GetLastError() != VE_OK)
        return box;
    // Every message takes at least its tag byte: a count beyond what is
    // left cannot be true, and no room is made for it.
    if (count < 0 || int64_t(count) > ioStream->GetRemaining()) {
        LogNetMessage(VString("8Z client, message box with an impossible count"), nullptr, nullptr, 6);
        return box;
    }
    box->fMessages.resize(size_t(count));
    // The first failure ends the reading, as the position in the stream is then unknown. The
    // messages after it stay empty and do nothing when processed.
    for (VServerMessage& message : box->fMessages)
        if (message.ReadFromStream(ioStream) != VE_OK)
            break;
    return box;
}

void VServerMessageBox::ProcessMessages(V8ZDatabase_application* inApp) const
{
    for (const VServerMessage& message : fMessages)
        message.ProcessMessage(inApp);
}

// ---------------------------------------------------------------------------
// VServerMessageBoxObserver

VServerMessageBoxObserver::~VServerMessageBoxObserver()
{
    // Wakes the tasks still waiting, so that none sleeps on an event nobody will signal. Each of
    // them holds its own reference to its event and no longer touches the observer after waking.
    for (auto& [number, event] : fWaiters) {
        (void)event->Unlock();
        event->Release();
    }
}

VServerMessageBoxObserver* VServerMessageBoxObserver::RetainObserver(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(sObserversMutex);
    VRefPtr<VServerMessageBoxObserver>& slot = Observers()[inApp];
    if (!slot)
        slot = AdoptRef(new VServerMessageBoxObserver());
    // The caller gets a reference of its own, to be released or adopted, so a ForgetObserver in
    // the meantime cannot destroy the observer under it.
    return RetainRefCountable(slot.Get());
}

void VServerMessageBoxObserver::ForgetObserver(V8ZDatabase_application* inApp)
{
    std::lock_guard<std::mutex> guard(sObserversMutex);
    Observers().erase(inApp);
}

void VServerMessageBoxObserver::DidMessageBoxProcessed(uint32_t inNumber)
{
    std::vector<VSyncEvent*> released;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fLastProcessed = inNumber;
        // A processed box also releases those waiting for earlier ones. With waiters for 3, 5 and
        // 8, number 5 releases 3 and 5 and the walk stops at 8. The events are signalled after the
        // lock is gone.
        for (auto it = fWaiters.begin(); it != fWaiters.end() && it->first <= inNumber;) {
            released.push_back(it->second);
            it = fWaiters.erase(it);
        }
    }
    for (VSyncEvent* event : released) {
        (void)event->Unlock();
        event->Release();
    }
}

bool VServerMessageBoxObserver::WaitForMessageBoxProcessed(uint32_t inNumber, int inTimeoutMs)
{
    VSyncEvent* event = nullptr;
    {
        // The test and the registration share one lock, so a box processed between them cannot be
        // missed. Tasks waiting for the same number share one event, and each takes a reference
        // besides the map's.
        std::lock_guard<std::mutex> guard(fLock);
        if (fLastProcessed >= inNumber)
            return true;
        VSyncEvent*& slot = fWaiters[inNumber];
        if (slot == nullptr)
            slot = new VSyncEvent();
        event = RetainRefCountable(slot);
    }
    const bool signalled = event->Lock(inTimeoutMs);
    event->Release();
    return signalled;
}

uint32_t VServerMessageBoxObserver::GetLastProcessed() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fLastProcessed;
}

// Processes boxes strictly by number, whatever order they arrive in. After box 4, box 6 is set
// aside; box 5 then runs, followed by 6, and a single notice for 6 wakes the waiters of both. Box
// 3 would be dropped.
void VServerMessageBoxObserver::ProcessInOrder(V8ZDatabase_application* inApp, VServerMessageBox* inBox)
{
    if (inBox == nullptr)
        return;
    int32_t last = 0;
    {
        // Held while the messages run, so that two receiving tasks cannot mix their boxes. The
        // mutex is not recursive: nothing called from ProcessMessages may come back to this method
        // or to CountBoxesAhead on the same task.
        std::lock_guard<std::mutex> guard(fSequenceLock);
        const int32_t number = inBox->GetNumber();
        // The first box is taken whatever its number, and the sequence starts from there.
        if (fBoxesStarted && number != fLastBoxNumber + 1) {
            if (number > fLastBoxNumber)
                fBoxesAhead[number] = VRefPtr<VServerMessageBox>(inBox);
            else
                LogNetMessage(VString("8Z client, message box already processed, dropped"), nullptr, nullptr, 6);
            return;
        }
        fBoxesStarted = true;
        inBox->ProcessMessages(inApp);
        fLastBoxNumber = number;
        for (auto next = fBoxesAhead.find(fLastBoxNumber + 1); next != fBoxesAhead.end();
             next = fBoxesAhead.find(fLastBoxNumber + 1)) {
            // This reference keeps the box alive once its entry has been erased.
            VRefPtr<VServerMessageBox> box = next->second;
            fBoxesAhead.erase(next);
            box->ProcessMessages(inApp);
            fLastBoxNumber = box->GetNumber();
        }
        last = fLastBoxNumber;
    }
    // Waiters count in unsigned numbers: -1 would turn into 4294967295 and release them all. The
    // call comes after fSequenceLock is released, so the two locks are never nested here.
    if (last > 0)
        DidMessageBoxProcessed(uint32_t(last));
}

size_t VServerMessageBoxObserver::CountBoxesAhead() const
{
    std::lock_guard<std::mutex> guard(fSequenceLock);
    return fBoxesAhead.size();
}

size_t VServerMessageBoxObserver::CountWaiters() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fWaiters.size();
}

void clientserver_ReceiveMessageBox(V8ZDatabase_application* inApp, const void* inData, uint32_t inLength)
{
    VConstPtrStream stream(inData, inLength);
    (void)stream.OpenReading();
    // Must precede CreateFromStream, whose first reads are already multi-byte numbers.
    if (inApp != nullptr)
        stream.SetNeedSwap(inApp->ClientNeedsByteSwap());
    VRefPtr<VServerMessageBox> box = AdoptRef(VServerMessageBox::CreateFromStream(&stream));
    VRefPtr<VServerMessageBoxObserver> observer(VServerMessageBoxObserver::RetainObserver(inApp), false);
    if (observer)
        observer->ProcessInOrder(inApp, box.Get());
    else
        box->ProcessMessages(nullptr);   // no host database: nothing to keep in step
}

}   // namespace ovak
