// The variable table: names are folded to ASCII lower case so that "vA" and
// "va" are one variable, as the language treats identifiers.
#include "interpreter/VVariableTable.h"

uint32_t ComputeConstStringPtrHash(const unsigned char* inName)
{
    uint32_t h = 2166136261u;
    if (inName == nullptr)
        return h;
    for (int i = 1; i <= inName[0]; ++i) {
        unsigned char c = inName[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        h = (h ^ c) * 16777619u;
    }
    return h;
}

std::string V8ZVariables::Key(const unsigned char* inName)
{
    std::string key;
    if (inName == nullptr)
        return key;
    key.reserve(inName[0]);
    for (int i = 1; i <= inName[0]; ++i) {
        char c = char(inName[i]);
        key.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
    return key;
}

V8ZVariables::Entry* V8ZVariables::Find(const unsigned char* inName)
{
    auto it = fEntries.find(Key(inName));
    return it == fEntries.end() ? nullptr : &it->second;
}

V8ZVariables::Entry* V8ZVariables::FindOrCreate(const unsigned char* inName)
{
    if (inName == nullptr || inName[0] == 0)
        return nullptr;
    auto [it, added] = fEntries.try_emplace(Key(inName));
    if (added) {
        it->second.fValue.fKind = CV_Undefined;
        it->second.fValue.fSpare = 0;
    }
    return &it->second;
}

void V8ZVariables::Clear()
{
    for (auto& [name, entry] : fEntries)
        DisposeCV(&entry.fValue);
    fEntries.clear();
}
