// The registry of one kind of design list: the list of each database,
// retained, found by the database. Shared by the design lists' sources.
// Thread rule: every access takes the registry's lock.
#pragma once

#include <map>
#include <mutex>

#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;

template <class T>
class VDesignRegistry {
public:
    // The database's list, retained; null when none was registered.
    T* Retain(const V8ZDatabase* inDatabase)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto it = fLists.find(inDatabase);
        return it == fLists.end() ? nullptr : RetainRefCountable(it->second.Get());
    }
    // Registers the list (retained), replacing the previous one; null drops it.
    void Set(const V8ZDatabase* inDatabase, T* inList)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (inList == nullptr)
            fLists.erase(inDatabase);
        else
            fLists[inDatabase] = VRefPtr<T>(inList);
    }

private:
    std::mutex fMutex;
    std::map<const V8ZDatabase*, VRefPtr<T>> fLists;
};

}   // namespace ovak
