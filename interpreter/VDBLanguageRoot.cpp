// The language root's method registry; names are matched without case.
#include "interpreter/VDBLanguageRoot.h"

#include "interpreter/V8ZSemaphore.h"
#include "interpreter/VContextDatabaseCalls.h"
#include "interpreter/VDBLanguageContext_interpreted.h"

#include <string_view>

// A root later made at the same address must not find this one's semaphores.
VDBLanguageRoot::~VDBLanguageRoot()
{
    V8ZSemaphoreList::ForgetRoot(this);
    // The interprocess named sets and selections go with the root.
    ctxdb_ForgetRootLists(this);
}

VDBLanguageRoot* VDBLanguageRoot::GetRootOf(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* c = VDBLanguageContext_interpreted::From(inContext);
    return c != nullptr ? c->GetRoot() : nullptr;
}

std::string VDBLanguageRoot::MethodKey(const ovak::VString& inName)
{
    std::string key = inName.ToStdString();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

void VDBLanguageRoot::AddMethod(const ovak::VString& inName, V8ZTokens* inTokens)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fMethods[MethodKey(inName)] = ovak::VRefPtr<V8ZTokens>(inTokens);
    fMethodsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

V8ZTokens* VDBLanguageRoot::RetainMethod(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fMethods.find(MethodKey(inName));
    if (it == fMethods.end() || !it->second)
        return nullptr;
    it->second->Retain(nullptr);
    return it->second.Get();
}

V8ZTokens* VDBLanguageRoot::RetainMethodByTokenName(const unsigned char* inName) const
{
    if (inName == nullptr)
        return nullptr;
    // Token names are UTF-8, as MethodKey makes its keys; ASCII case folded.
    char key[256];
    const size_t length = inName[0];
    for (size_t i = 0; i < length; ++i) {
        const char c = char(inName[i + 1]);
        key[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fMethods.find(std::string_view(key, length));
    if (it == fMethods.end() || !it->second)
        return nullptr;
    it->second->Retain(nullptr);
    return it->second.Get();
}

bool VDBLanguageRoot::HasMethod(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fMethods.count(MethodKey(inName)) != 0;
}
