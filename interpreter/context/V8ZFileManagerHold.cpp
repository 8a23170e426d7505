// The root's table lives in the root's file-manager slot (on its parent
// owner, destroyed with it); a preemptive process's in a table of holds by
// outermost context, dropped when that context ends.
#include "interpreter/context/V8ZFileManagerHold.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "platform/core/VObject.h"

namespace {

std::atomic<V8ZFileManagerHold::CreateFunction> sCreate{nullptr};
std::atomic<V8ZFileManagerHold::ReleaseFunction> sRelease{nullptr};

// The slot object of a root.
class V8ZRootFileManager final : public ovak::VObject {
public:
    V8ZFileManagerHold fHold;
};

std::mutex& fmhold_Mutex()
{
    static std::mutex sMutex;
    return sMutex;
}

std::map<const VDBLanguageContext_interpreted*, std::unique_ptr<V8ZFileManagerHold>>& fmhold_Processes()
{
    static std::map<const VDBLanguageContext_interpreted*, std::unique_ptr<V8ZFileManagerHold>> sHolds;
    return sHolds;
}

}   // namespace

V8ZFileManagerHold::~V8ZFileManagerHold()
{
    ovak::V8ZFileManager* manager = fManager.exchange(nullptr);
    if (manager != nullptr) {
        if (ReleaseFunction release = sRelease.load())
            release(manager);
    }
}

ovak::V8ZFileManager* V8ZFileManagerHold::Get()
{
    ovak::V8ZFileManager* current = fManager.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    CreateFunction create = sCreate.load();
    ReleaseFunction release = sRelease.load();
    if (create == nullptr || release == nullptr)
        return nullptr;
    ovak::V8ZFileManager* made = create();
    if (made == nullptr)
        return nullptr;
    if (fManager.compare_exchange_strong(current, made, std::memory_order_acq_rel))
        return made;
    release(made);   // another task installed its table first
    return current;
}

void V8ZFileManagerHold::SetFunctions(CreateFunction inCreate, ReleaseFunction inRelease)
{
    sRelease.store(inRelease);
    sCreate.store(inCreate);
}

ovak::V8ZFileManager* Get8ZFileManager(VDBLanguageRoot* inRoot)
{
    if (inRoot == nullptr)
        return nullptr;
    V8ZRootFileManager* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(fmhold_Mutex());
        // The slot holds only this class (nothing derives from it): a type
        // comparison answers as a dynamic_cast would, for less.
        ovak::VObject* held = inRoot->GetFileManager();
        if (held != nullptr && typeid(*held) == typeid(V8ZRootFileManager))
            slot = static_cast<V8ZRootFileManager*>(held);
        if (slot == nullptr) {
            auto made = std::make_unique<V8ZRootFileManager>();
            slot = made.get();
            inRoot->SetFileManager(std::move(made));
        }
    }
    return slot->fHold.Get();
}

namespace {
ovak::V8ZFileManager* Get8ZFileManagerUncached(VDBLanguageContext_interpreted* inContext);
}

ovak::V8ZFileManager* Get8ZFileManager(VDBLanguageContext_interpreted* inContext)
{
    if (inContext == nullptr)
        return nullptr;
    // Found once per context: the root's table lives as long as the root,
    // a preemptive process's until its outermost context ends, and both
    // outlive the context.
    if (ovak::V8ZFileManager* cached = inContext->GetCachedFileManager())
        return cached;
    ovak::V8ZFileManager* manager = Get8ZFileManagerUncached(inContext);
    inContext->SetCachedFileManager(manager);
    return manager;
}

namespace {

ovak::V8ZFileManager* Get8ZFileManagerUncached(VDBLanguageContext_interpreted* inContext)
{
    if (!inContext->IsPreemptive() && inContext->GetRoot() != nullptr)
        return Get8ZFileManager(inContext->GetRoot());
    const VDBLanguageContext_interpreted* owner = VDBLanguageContext_interpreted::From(inContext->GetParentOwner());
    if (owner == nullptr)
        owner = inContext;
    V8ZFileManagerHold* hold = nullptr;
    {
        std::lock_guard<std::mutex> lock(fmhold_Mutex());
        std::unique_ptr<V8ZFileManagerHold>& entry = fmhold_Processes()[owner];
        if (!entry)
            entry = std::make_unique<V8ZFileManagerHold>();
        hold = entry.get();
    }
    return hold->Get();
}

}   // namespace

void Forget8ZFileManagerOfProcess(const VDBLanguageContext_interpreted* inOwner)
{
    std::unique_ptr<V8ZFileManagerHold> gone;
    {
        std::lock_guard<std::mutex> lock(fmhold_Mutex());
        auto found = fmhold_Processes().find(inOwner);
        if (found == fmhold_Processes().end())
            return;
        gone = std::move(found->second);
        fmhold_Processes().erase(found);
    }
    // The table closes its documents outside the lock.
}
