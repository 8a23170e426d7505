// The variable table of the language (V8ZVariables): named value cells of
// one scope (the interprocess variables of a root, the process variables of
// a context, the locals of one call-stack frame), found by their 8-bit
// length-prefixed token names without regard to ASCII case, each with its
// attributes and change stamp.
// Thread rule: a table belongs to the task of its context; the interprocess
// table of a root is used by cooperative processes holding the run token.
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/context/VVariableEntry.h"

// The 64-bit hash of a length-prefixed token string, exact bytes (names
// equal only under the collator hash differently): the length, then each
// byte folded in by h * 257 + c (only the first and last eight bytes of a
// name longer than 16), then h + (h << (length & 31)). 0 for an empty or
// null name.
uint64_t ComputeConstStringPtrHash(const unsigned char* inName);

class V8ZVariables {
public:
    using Entry = VVariableEntry;

    V8ZVariables() = default;
    ~V8ZVariables() { Clear(); }
    V8ZVariables(const V8ZVariables&) = delete;
    V8ZVariables& operator=(const V8ZVariables&) = delete;

    // The variable of that name, or null.
    Entry* Find(const unsigned char* inName);
    // The variable of that name, created undefined when missing; null for an
    // empty name.
    Entry* FindOrCreate(const unsigned char* inName);
    // The number of a name for FindByID: every spelling that names one
    // variable (ASCII case aside) gets the same number, for the life of the
    // program; 0 for an empty or null name. Numbers are small and dense.
    static uint32_t NameID(const unsigned char* inName);
    // The variable of name inName whose number is inID (NameID), created
    // when asked: once found, a table gives it back from its number alone.
    Entry* FindByID(uint32_t inID, const unsigned char* inName, bool inCreate)
    {
        if (Entry* e = FindByIDFast(inID))
            return e;
        return FindByIDSlow(inID, inName, inCreate);
    }
    // FindByID's first look alone, which calls nothing: the variable of
    // number inID once FindByID has found it, else null (it may still be
    // there, not yet found by its number).
    Entry* FindByIDFast(uint32_t inID) const { return inID < fByIDCount ? fByIDData[inID] : nullptr; }
    // Disposes the value of that name and forgets the name; false when it
    // was not there. Other entries stay where they are.
    bool Remove(const unsigned char* inName);
    // Disposes every value and forgets every name.
    void Clear();
    size_t GetCount() const { return fEntries.size(); }
    // The names as first written, in the order the variables were made
    // (the debugger lists a table in that order).
    void GetVariableNames(std::vector<ovak::VString>& outNames) const;
    // The same with each name's entry (valid until the next removal).
    void GetVariableEntries(std::vector<std::pair<ovak::VString, Entry*>>& outEntries) const;
    // The sum of the entries' change stamps: it moves whenever a value of
    // the table is stored or changed in place (every change advances its
    // entry's stamp).
    uint64_t GetStampSum() const;
    // The count that Remove and Clear advance whenever they free entries:
    // the table's own, or one it shares with the other tables of a process
    // (ShareRemovalCount, before any entry is freed).
    const uint32_t* RemovalCount() const { return fRemovals; }
    void ShareRemovalCount(uint32_t* inCount) { fRemovals = inCount; }

private:
    static std::string Key(const unsigned char* inName);
    // A small cache from a name to its entry, so that a line run again
    // finds its variables without building a key. The slot comes from a
    // few of the name's bytes, a hit is verified against the whole name of
    // the entry, so two names sharing a slot never give each other's
    // variable.
    struct CacheSlot {
        const std::string* fKey = nullptr;
        Entry* fEntry = nullptr;
    };
    static constexpr size_t kCacheSize = 64;
    Entry* CacheLookup(const unsigned char* inName) const;
    void CacheStore(const unsigned char* inName, const std::string* inKey, Entry* inEntry);
    Entry* FindByIDSlow(uint32_t inID, const unsigned char* inName, bool inCreate);
    // The map's nodes start on a cache line: an entry's number sits at an
    // odd offset of its packed cell, and in a node placed anywhere else it
    // could straddle two lines, which makes every read and write of that
    // variable slower by a split access (seen as a loop running 10 %
    // slower or not, from one build or run to the next).
    template <class T>
    struct LineAllocator {
        using value_type = T;
        LineAllocator() = default;
        template <class U>
        LineAllocator(const LineAllocator<U>&) noexcept
        {}
        T* allocate(size_t inCount)
        {
            return static_cast<T*>(::operator new(inCount * sizeof(T), std::align_val_t(64)));
        }
        void deallocate(T* inData, size_t) noexcept { ::operator delete(inData, std::align_val_t(64)); }
        template <class U>
        bool operator==(const LineAllocator<U>&) const noexcept
        {
            return true;
        }
    };
    std::unordered_map<std::string, Entry, std::hash<std::string>, std::equal_to<std::string>,
                       LineAllocator<std::pair<const std::string, Entry>>>
        fEntries;
    // The names as made (UTF-8 bytes of the Pascal name) and their entries
    // (the map's nodes stay where they are), oldest first.
    struct NamedEntry {
        std::string fName;
        Entry* fEntry;
    };
    std::vector<NamedEntry> fNames;
    // Entries by name number (null: not yet found by number) and the
    // numbers set, so that Clear empties only those.
    std::vector<Entry*> fByID;
    // Its data and size as FindByID reads them (one load each), set
    // whenever it grows.
    Entry** fByIDData = nullptr;
    uint32_t fByIDCount = 0;
    std::vector<uint32_t> fIDsSet;
    std::array<CacheSlot, kCacheSize> fCache{};
    uint32_t fOwnRemovals = 0;
    uint32_t* fRemovals = &fOwnRemovals;
};
