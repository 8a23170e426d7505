// The language root's method registry; names are matched without case.
#include "interpreter/VDBLanguageRoot.h"

#include "interpreter/VDBLanguageContext_interpreted.h"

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

bool VDBLanguageRoot::HasMethod(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fMethods.count(MethodKey(inName)) != 0;
}
