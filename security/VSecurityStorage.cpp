// The security manager's life with its storage and its server: opening and
// closing, saving what changed (Validate), refreshing a stale copy (Sync),
// the change set a remote client sends, the server's change message, the
// 'PA8Z' change notices and whether users and groups may be written here.
#include <cstring>

#include "project/V8ZProject.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VStream.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResManager.h"
#include "security/VSecurityManager.h"

#include "database/V8ZUserLockManager.h"
#include "security/VSecurityToken.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

namespace {

constexpr uint32_t kPA8Z = FourCC("PA8Z");
constexpr uint8_t kAllStale = 0x0D;      // sets 0, 2 and 3

std::atomic<ISecurityServerChannel*> sDefaultChannel{nullptr};

}   // namespace

void VSecurityManager::SetDefaultServerChannel(ISecurityServerChannel* inChannel) { sDefaultChannel.store(inChannel); }

int32_t VSecurityManager::_Send(int32_t inRequest, const std::vector<uint8_t>& inBody, std::vector<uint8_t>& outReply,
                                bool& outSwap)
{
    outReply.clear();
    outSwap = false;
    ISecurityServerChannel* channel = fChannel != nullptr ? fChannel : sDefaultChannel.load();
    if (channel == nullptr)
        return -1;
    return channel->Send(inRequest, inBody, outReply, outSwap);
}

// ---- opening and closing

bool VSecurityManager::BaseOpened()
{
    std::lock_guard lock(fLock);
    if (fIsProject && fRemote) {
        Sync();
    } else if (fIsProject) {
        bool damaged = false;
        VRefPtr<VJSONObject> document = AdoptRef(_CreateJSONFromFile(&damaged));
        if (damaged)
            return false;   // a users file that cannot be read refuses the opening, its error names it
        ModifyFromObject(document.Get());
    } else {
        for (ESecurityManagerResource set : {eSMR_Design, eSMR_Admin, eSMR_AccessGranters})
            (void)_InitFromPA8ZStorage(set);
        (void)_InitDatas(eSMR_SQLSchemas);
        (void)_InitFromPA8ZStorage(eSMR_SQLSchemas);
    }
    // Sets of an older format are brought up to date as they are read.
    if (!(fIsProject && fRemote))
        UpdateVersion();
    _CreateDefaultUsersIfNeeded();
    if (!fGranters && !fRemote)
        (void)_InitDatas(eSMR_AccessGranters);
    if (!fSchemas)
        (void)_InitDatas(eSMR_SQLSchemas);
    if (!fSchemas->Exists(1))
        (void)SQLSchemaCreate(1, VString("DEFAULT_SCHEMA"));
    if (fIsProject) {
        _CleanDirtyFlags();
    } else {
        Validate(false);
        // Another process's change of a 'PA8Z' resource marks that set stale.
        AddListener(kPA8Z, &VSecurityManager::PA8ZListener);
    }
    return true;
}

void VSecurityManager::BaseClosed()
{
    if (!fIsProject)
        DelListener(kPA8Z, &VSecurityManager::PA8ZListener);
    // Only what changed is saved: a forced validation of a project would
    // rewrite its users file, or delete one that holds only the defaults,
    // although nobody changed anything (a file of the user's own).
    Validate(false);
    _Flush();
}

void VSecurityManager::_Flush()
{
    _StopListening();
    std::vector<VSecurityToken*> tokens;
    {
        std::lock_guard lock(fLock);
        tokens.swap(fTokens);
        fDesign = nullptr;
        fAdmin = nullptr;
    }
    // Processes may still hold tokens: they must not reach back into a
    // manager that is gone.
    for (VSecurityToken* token : tokens) {
        token->_DetachFromManager();
        token->Release();
    }
}

void VSecurityManager::_CleanDirtyFlags()
{
    std::lock_guard lock(fLock);
    if (fDesign)
        fDesign->_CleanDirty();
    if (fGranters)
        fGranters->SetDirty(false);
    if (fSchemas)
        fSchemas->SetDirty(false);
    fSettingsChanged = false;
}

uint8_t VSecurityManager::GetStaleFlags() const
{
    std::lock_guard lock(fLock);
    return fStale;
}

void VSecurityManager::SetStaleFlags(uint8_t inFlags)
{
    std::lock_guard lock(fLock);
    fStale |= inFlags;
}

// ---- saving

void VSecurityManager::Validate(bool inForce)
{
    std::lock_guard lock(fLock);
    if (fIsProject && fRemote) {
        _ValidateRemote();
        return;
    }
    if (fIsProject) {
        (void)_ValidateProject(inForce);
        return;
    }
    if (fDatabase == nullptr && fContainer == nullptr)
        return;
    if (inForce || (fDesign && fDesign->HasChanged()))
        (void)_SaveToPA8Z(eSMR_Design, inForce);
    if (inForce || (fAdmin && fAdmin->HasChanged()))
        (void)_SaveToPA8Z(eSMR_Admin, inForce);
    if (inForce || (fGranters && fGranters->IsDirty()))
        (void)_SaveToPA8Z(eSMR_AccessGranters, inForce);
    if (inForce || (fSchemas && fSchemas->IsDirty()))
        (void)_SaveToPA8Z(eSMR_SQLSchemas, inForce);
    fLoaded = fDesign && fAdmin && fGranters && fSchemas;
}

void VSecurityManager::_ValidateRemote()
{
    if (!fChangeSet)
        return;
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls);
    if (writer.StringifyObject(fChangeSet.Get(), text) != VE_OK)
        return;
    VPtrStream body;
    if (body.OpenWriting() != VE_OK || text.WriteToStream(&body) != VE_OK || body.CloseWriting() != VE_OK)
        return;
    const auto* p = static_cast<const uint8_t*>(body.GetDataPtr());
    std::vector<uint8_t> reply;
    bool swap = false;
    // A refused or failed request keeps the change set for the next time.
    if (_Send(kRequest_SendChanges, std::vector<uint8_t>(p, p + body.GetDataSize()), reply, swap) == 0)
        fChangeSet = nullptr;
}

VJSONObject* VSecurityManager::RetainBroadcastBuffer()
{
    std::lock_guard lock(fLock);
    if (!fIsProject || (fDatabase != nullptr && !fRemote))
        return nullptr;
    if (!fChangeSet)
        fChangeSet = AdoptRef(new VJSONObject());
    return RetainRefCountable(fChangeSet.Get());
}

// ---- refreshing

void VSecurityManager::Sync()
{
    std::lock_guard lock(fLock);
    if (fIsProject && fRemote) {
        if ((fStale & kAllStale) == 0)
            return;
        std::vector<uint8_t> reply;
        bool swap = false;
        if (_Send(kRequest_Sync, {}, reply, swap) != 0)
            return;
        VConstPtrStream stream(reply.data(), reply.size());
        VString text;
        if (stream.OpenReading() != VE_OK)
            return;
        stream.SetNeedSwap(swap);
        if (text.ReadFromStream(&stream) != VE_OK)
            return;
        VJSONValue value;
        StErrorDrop quiet;
        if (VJSONImporter::ParseString(text, value) != VE_OK || !value.IsObject())
            return;
        ModifyFromObject(value.GetObject());
        fStale &= uint8_t(~kAllStale);
        return;
    }
    if (fIsProject || !fLoaded)
        return;
    for (ESecurityManagerResource set : {eSMR_Design, eSMR_Admin, eSMR_AccessGranters, eSMR_SQLSchemas}) {
        if ((fStale & (1u << set)) != 0)
            (void)_InitFromPA8ZStorage(set);
        if (!fDesign)
            break;
    }
}

void VSecurityManager::PA8ZListener(uint32_t, int32_t inID, int16_t inAction)
{
    if (inID < 0 || inID > 3 || inAction != kResChange_Data)
        return;
    VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
    if (manager)
        manager->SetStaleFlags(uint8_t(1u << inID));
}

void VSecurityManager::_HandleServerMessage(const VValueBag& inBag)
{
    VString text;
    (void)inBag.GetString(StPackedDictionaryKey(sDirectoryBagKey.ToStdString().c_str()), text);
    VJSONValue value;
    bool parsed = false;
    {
        StErrorDrop quiet;
        parsed = !text.IsEmpty() && VJSONImporter::ParseString(text, value) == VE_OK && value.IsObject();
    }
    std::lock_guard lock(fLock);
    // A message that cannot be read applies nothing: the whole copy is
    // fetched again at the next Sync.
    if (!parsed) {
        fStale |= kAllStale;
        return;
    }
    ModifyFromObject(value.GetObject());
}

void VSecurityManager::ListenToServer(V8ZDatabase_application* inDatabase)
{
    _StopListening();
    if (inDatabase == nullptr)
        return;
    V8ZDatabase::SignalMail* signal = inDatabase->CreateSignalMail(sDirectorySignal);
    if (signal == nullptr)
        return;
    signal->Connect(this, VTask::GetCurrent(), &VSecurityManager::_OnServerSignal);
    std::lock_guard lock(fLock);
    fListened = inDatabase;
}

void VSecurityManager::_StopListening()
{
    V8ZDatabase_application* database = nullptr;
    {
        std::lock_guard lock(fLock);
        std::swap(database, fListened);
    }
    if (database == nullptr)
        return;
    if (V8ZDatabase::SignalMail* signal = database->GetSignalMail(sDirectorySignal))
        signal->Disconnect(this);
}

void VSecurityManager::_OnServerSignal(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
{
    // Only the database this manager listens to is heard.
    {
        std::lock_guard lock(fLock);
        if (fListened == nullptr || static_cast<V8ZDatabase*>(fListened) != inDatabase)
            return;
    }
    if (inBag)
        _HandleServerMessage(*inBag);
}

// ---- writability

V8ZUserLock* VSecurityManager::Lock(uint32_t inFlags, V8ZUserLock* inExisting)
{
    V8ZUserLockManager* locks = fDatabase != nullptr ? fDatabase->GetUserLockManager() : nullptr;
    V8ZUserLock* lock = locks != nullptr ? locks->AcquireUsersGroups(inFlags, inExisting) : nullptr;
    if (lock != nullptr)
        Sync();
    return lock;
}

bool VSecurityManager::IsWritable(bool inHoldsLock)
{
    std::lock_guard lock(fLock);
    if (!fIsProject)
        return fWritable;
    if (fRemote) {
        if (!inHoldsLock)
            return false;
        std::vector<uint8_t> reply;
        bool swap = false;
        // A request that fails answers false: nothing is written on a guess.
        if (_Send(kRequest_IsWritable, {}, reply, swap) != 0 || reply.size() < 4)
            return false;
        VConstPtrStream stream(reply.data(), reply.size());
        if (stream.OpenReading() != VE_OK)
            return false;
        stream.SetNeedSwap(swap);
        const int32_t writable = stream.GetLong();
        return stream.GetLastError() == VE_OK && writable != 0;
    }
    if (!fProject)
        return true;
    VRefPtr<VFile> file = AdoptRef(_RetainDirectoryFile(false));
    if (!file || !file->Exists())
        return true;
    return ::access(file->GetPath().GetPath().ToStdString().c_str(), W_OK) == 0;
}

bool VSecurityManager::UnlockFile(bool inHoldsLock)
{
    std::lock_guard lock(fLock);
    if (!fIsProject)
        return false;
    if (!fRemote)
        return false;   // no dialog offers to unlock a local file here
    if (!inHoldsLock)
        return false;
    std::vector<uint8_t> reply;
    bool swap = false;
    return _Send(kRequest_Unlock, {}, reply, swap) == 0;
}

// ---- the 'PA8Z' resources

bool VSecurityManager::_InitFromPA8ZStorage(ESecurityManagerResource inSet)
{
    std::lock_guard lock(fLock);
    if (fContainer == nullptr)
        return false;
    if (!fContainer->FindID(kPA8Z, inSet)) {
        // A missing resource is added empty where the sets may be written,
        // unless the manager held all four sets at its last validation.
        if (!fWritable || fRemote || fLoaded)
            return false;
        const uint8_t none = 0;
        if (fContainer->AddResData(&none, 0, kPA8Z, inSet, nullptr, nullptr, true) != kPseudoRes_OK)
            return false;
    }
    VBlobWithPtr blob;
    (void)fContainer->GetResBlob(kPA8Z, inSet, false, blob, nullptr);
    if (blob.GetSize() == 0) {
        if (fLoaded)
            return false;
        if (fWritable)
            (void)_InitDatas(inSet);
        return true;
    }
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    VConstPtrStream stream(blob.GetDataPtr(), blob.GetSize());
    if (stream.OpenReading() != VE_OK || bag->ReadFromStream(&stream) != VE_OK)
        return false;
    if (inSet == eSMR_Design || inSet == eSMR_Admin) {
        VRefPtr<VSecurityProvider> provider = AdoptRef(new VSecurityProvider(this, inSet, bag.Get()));
        provider->_CleanDirty();
        _SetProvider(provider.Get());
    } else {
        const bool granters = inSet == eSMR_AccessGranters;
        const StPackedDictionaryKey& key =
            granters ? PA8ZSecurityItem::access_granter : PA8ZSecurityItem::schema_granter;
        if ((granters && !fGranters) || (!granters && !fSchemas))
            (void)_InitDatas(inSet);
        // An empty list is not stored in a bag: a bag without one holds none.
        VRefPtr<VBagArray> list(bag->GetElements(key));
        if (!list)
            list = AdoptRef(new VBagArray());
        {
            if (granters) {
                fGrantersBag = bag;
                fGranters = AdoptRef(new VItemsIndex<VSecurityGranter>(3000, false));
                fGranters->SetSourceBagArray(list.Get());
                fGranters->SetDirty(false);
            } else {
                fSchemasBag = bag;
                fSchemas = AdoptRef(new VItemsIndex<VSchemaGranter>(1, false));
                fSchemas->SetSourceBagArray(list.Get());
                fSchemas->SetDirty(false);
            }
        }
    }
    fStale &= uint8_t(~(1u << inSet));
    return true;
}

bool VSecurityManager::_SaveToPA8Z(ESecurityManagerResource inSet, bool inForce)
{
    std::lock_guard lock(fLock);
    if (!inForce && !fWritable)
        return true;
    if (fContainer == nullptr)
        return false;
    char** handle = nullptr;
    if (inSet == eSMR_Design || inSet == eSMR_Admin) {
        VSecurityProvider* provider = inSet == eSMR_Design ? fDesign.Get() : fAdmin.Get();
        if (provider == nullptr)
            return false;
        handle = provider->CreateHandleFromSourceBag();
    } else {
        const bool granters = inSet == eSMR_AccessGranters;
        VValueBag* source = granters ? fGrantersBag.Get() : fSchemasBag.Get();
        if (source == nullptr || (granters ? !fGranters : !fSchemas))
            return false;
        VValueBag out(*source);
        (void)out.SetElements(granters ? PA8ZSecurityItem::access_granter : PA8ZSecurityItem::schema_granter,
                              granters ? fGranters->_GetSourceBagArray() : fSchemas->_GetSourceBagArray());
        VPtrStream stream;
        if (stream.OpenWriting() == VE_OK && out.WriteToStream(&stream) == VE_OK && stream.CloseWriting() == VE_OK)
            if ((handle = nouvhandle(int32_t(stream.GetDataSize()))) != nullptr && stream.GetDataSize() > 0)
                std::memcpy(*handle, stream.GetDataPtr(), stream.GetDataSize());
    }
    if (handle == nullptr)
        return false;
    const bool exists = fContainer->FindID(kPA8Z, inSet);
    bool ok = false;
    if (exists || (!fRemote && fWritable))
        ok = fContainer->AddResData(*handle, GetHandleSize(handle), kPA8Z, inSet, nullptr, nullptr, true) ==
             kPseudoRes_OK;
    effhandle(handle);
    if (!ok)
        return false;
    switch (inSet) {
        case eSMR_Design:
            fDesign->_CleanDirty();
            break;
        case eSMR_Admin:
            fAdmin->_CleanDirty();
            break;
        case eSMR_AccessGranters:
            fGranters->SetDirty(false);
            break;
        case eSMR_SQLSchemas:
            fSchemas->SetDirty(false);
            break;
    }
    return true;
}

}   // namespace ovak
