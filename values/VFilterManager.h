// The formats and filters list of a database: named display formats ("|name"
// in a format text) and entry filters, kept by the design toolbox editors.
// Until those editors exist each database's list is empty unless a caller
// fills it; the list is found by database and lives until it is forgotten.
// Thread rule: every access takes the registry's lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

class VFilterManager {
public:
    // The list of a database, created empty on first use (null for no database).
    static VFilterManager* GetFilterManager(const V8ZDatabase* inDatabase)
    {
        if (inDatabase == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(Lock());
        std::unique_ptr<VFilterManager>& slot = Registry()[inDatabase];
        if (!slot)
            slot.reset(new VFilterManager);
        return slot.get();
    }
    // Drops the list of a database that closes.
    static void ForgetDatabase(const V8ZDatabase* inDatabase)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Registry().erase(inDatabase);
    }

    // The number of formats and filters.
    int32_t CountFilters() const
    {
        std::lock_guard<std::mutex> lock(Lock());
        return int32_t(fFilters.size());
    }
    // True and the value when a format or filter of that name exists (names
    // compare as the toolbox does, without its strict flag).
    bool GetFilterValue(const VString& inName, VString& outValue) const
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (const auto& [name, value] : fFilters) {
            if (name.EqualToString(inName, false)) {
                outValue = value;
                return true;
            }
        }
        outValue.Clear();
        return false;
    }
    // Adds a format or filter, or replaces the value of the one of that name.
    void SetFilter(const VString& inName, const VString& inValue)
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (auto& [name, value] : fFilters) {
            if (name.EqualToString(inName, false)) {
                value = inValue;
                return;
            }
        }
        fFilters.emplace_back(inName, inValue);
    }

private:
    VFilterManager() = default;

    static std::mutex& Lock()
    {
        static std::mutex sLock;
        return sLock;
    }
    static std::map<const V8ZDatabase*, std::unique_ptr<VFilterManager>>& Registry()
    {
        static std::map<const V8ZDatabase*, std::unique_ptr<VFilterManager>> sRegistry;
        return sRegistry;
    }

    std::vector<std::pair<VString, VString>> fFilters;
};

}  // namespace ovak
