// The language context's temporary variables of forms.
#include "values/context/VDBLanguageContext.h"

#include "values/context/V8ZPointer.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "values/context/VDBLanguageServices.h"
#include "values/context/VGraphSettingsSlot.h"
#include "values/context/VQRFactorySlot.h"

namespace {

// The contexts alive now, for the form contexts that may outlive theirs.
std::mutex sLiveMutex;
// The set is allocated once and never deleted, so a context destroyed late in the process's exit
// still finds it. The two tables below are kept the same way.
std::unordered_set<const VDBLanguageContext*>& LiveContexts()
{
    static auto* sLive = new std::unordered_set<const VDBLanguageContext*>;
    return *sLive;
}

// The quick report factories of the owner contexts, one reference each.
std::unordered_map<const VDBLanguageContext*, ovak::IRefCountable*>& QRFactories()
{
    static auto* sFactories = new std::unordered_map<const VDBLanguageContext*, ovak::IRefCountable*>;
    return *sFactories;
}

// The chart generators of the owner contexts, one reference each.
std::unordered_map<const VDBLanguageContext*, ovak::IRefCountable*>& GraphGenerators()
{
    static auto* sGenerators = new std::unordered_map<const VDBLanguageContext*, ovak::IRefCountable*>;
    return *sGenerators;
}

// Takes the context's object out of the table (its reference goes to the
// caller), null when it has none. Under sLiveMutex.
ovak::IRefCountable* lc_TakeSlot(std::unordered_map<const VDBLanguageContext*, ovak::IRefCountable*>& ioSlots,
                                 const VDBLanguageContext* inContext)
{
    auto found = ioSlots.find(inContext);
    if (found == ioSlots.end())
        return nullptr;
    // The pointer is copied before the erase, which destroys the entry. No count changes: the
    // table's reference becomes the caller's to release.
    ovak::IRefCountable* object = found->second;
    ioSlots.erase(found);
    return object;
}

}   // namespace

ovak::IRefCountable* lc_GetGraphSettings(const VDBLanguageContext* inContext)
{
    std::lock_guard<std::mutex> lock(sLiveMutex);
    // Looked up under the owner, so a context and those it owns share one generator. The result is
    // not retained for the caller; it stays the table's reference.
    auto found = GraphGenerators().find(inContext->GetParentOwner());
    return found != GraphGenerators().end() ? found->second : nullptr;
}

void lc_SetGraphSettings(VDBLanguageContext* inContext, ovak::IRefCountable* inGenerator)
{
    // Retained before the old object is released, so that setting the object already installed
    // cannot drop its count to zero on the way.
    if (inGenerator != nullptr)
        inGenerator->Retain();
    ovak::IRefCountable* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(sLiveMutex);
        // The old entry goes first in every case, so a null generator simply leaves the owner
        // without one.
        previous = lc_TakeSlot(GraphGenerators(), inContext->GetParentOwner());
        if (inGenerator != nullptr)
            GraphGenerators()[inContext->GetParentOwner()] = inGenerator;
    }
    // Done once the lock is gone: sLiveMutex is not recursive, and a last release that destroyed a
    // context would lock it again.
    if (previous != nullptr)
        previous->Release();
}

ovak::IRefCountable* lc_GetQRControllerFactory(const VDBLanguageContext* inContext)
{
    std::lock_guard<std::mutex> lock(sLiveMutex);
    auto found = QRFactories().find(inContext->GetParentOwner());
    return found != QRFactories().end() ? found->second : nullptr;
}

void lc_SetQRControllerFactory(VDBLanguageContext* inContext, ovak::IRefCountable* inFactory)
{
    if (inFactory != nullptr)
        inFactory->Retain();
    ovak::IRefCountable* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(sLiveMutex);
        // Indexing makes a null entry when the owner has none, so previous is then null. With a
        // null factory the entry is erased again below, and slot must not be used after that.
        auto& slot = QRFactories()[inContext->GetParentOwner()];
        previous = slot;
        slot = inFactory;
        if (inFactory == nullptr)
            QRFactories().erase(inContext->GetParentOwner());
    }
    // Released outside the lock: the factory's controllers may touch contexts.
    if (previous != nullptr)
        previous->Release();
}

VDBLanguageContext::VDBLanguageContext()
{
    std::lock_guard<std::mutex> lock(sLiveMutex);
    LiveContexts().insert(this);
}

VDBLanguageContext::VDBLanguageContext(VDBLanguageContext* inOwner) : fOwner(inOwner)
{
    std::lock_guard<std::mutex> lock(sLiveMutex);
    LiveContexts().insert(this);
}

VDBLanguageContext::~VDBLanguageContext()
{
    ovak::IRefCountable* factory = nullptr;
    ovak::IRefCountable* graphs = nullptr;
    {
        std::lock_guard<std::mutex> lock(sLiveMutex);
        // From here RemoveTemporaryVariablesIfAlive no longer finds this context. The tables are
        // searched with this and not with the owner, so the end of an owned context leaves the
        // shared objects in place.
        LiveContexts().erase(this);
        graphs = lc_TakeSlot(GraphGenerators(), this);
        auto found = QRFactories().find(this);
        if (found != QRFactories().end()) {
            factory = found->second;
            QRFactories().erase(found);
        }
    }
    if (factory != nullptr)
        factory->Release();
    if (graphs != nullptr)
        graphs->Release();
    // The setters of these three store into the owner context, so in an owned context they are
    // null and nothing is released.
    if (fChannelState != nullptr)
        fChannelState->Release();
    if (fLDAPClient != nullptr)
        fLDAPClient->Release();
    if (fSOAPClient != nullptr)
        fSOAPClient->Release();
    // Gives back the references of entries still pushed; each PopSelf removes one, which ends the
    // loop.
    while (!fSelf.empty())
        PopSelf();
}

void VDBLanguageContext::PushSelf(V8ZPointer* inPointer, const ovak::VString& inName)
{
    // A null pointer still gets an entry below, so each push needs its own pop.
    if (inPointer != nullptr)
        inPointer->Retain();
    fSelf.emplace_back(inPointer, inName);
}

const ovak::VString& VDBLanguageContext::GetSelfName() const
{
    static const ovak::VString sNone;
    // The reference points into the vector, so it holds only until the next PushSelf or PopSelf;
    // copy the name to keep it longer.
    return fSelf.empty() ? sNone : fSelf.back().second;
}

void VDBLanguageContext::PopSelf()
{
    if (fSelf.empty())
        return;
    // The entry holds a plain pointer, which pop_back would drop without giving back the reference
    // PushSelf took.
    if (V8ZPointer* pointer = fSelf.back().first)
        pointer->Release();
    fSelf.pop_back();
}

void VDBLanguageContext::RemoveTemporaryVariablesIfAlive(VDBLanguageContext* inContext, uint32_t inContextID)
{
    {
        std::lock_guard<std::mutex> lock(sLiveMutex);
        // The set is searched by address alone, so this test reads nothing from inContext, which
        // may already be destroyed.
        if (inContext == nullptr || LiveContexts().count(inContext) == 0)
            return;
    }
    inContext->RemoveTemporaryVariables(inContextID);
}

void VDBLanguageContext::RemoveTemporaryVariables(uint32_t inContextID)
{
    VDBLanguageServices* services = GetServices();
    // Only entries of this form context go: with entries for 7, 9 and 7, removing 7 leaves the one
    // for 9.
    std::erase_if(fTemporaryVariables, [&](const std::pair<uint32_t, std::string>& inVariable) {
        if (inVariable.first != inContextID)
            return false;
        // The stored string starts with its length byte (a name abc is the 4 bytes 3, a, b, c), so
        // its data serves as the Pascal name. The entry is dropped whatever the service answers,
        // and also without services.
        if (services != nullptr)
            (void)services->RemoveVariable(1, reinterpret_cast<const unsigned char*>(inVariable.second.data()));
        return true;
    });
}
