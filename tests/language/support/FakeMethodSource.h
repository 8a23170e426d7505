// A fake method source for the language tests: a catalogue of named
// methods (visible, trashed or shared as asked), each with the tokens the
// test gives, registered for a database through the method-source hook.
#pragma once

#include <string>
#include <vector>

#include "language/tokens/V8ZTokens.h"
#include "methods/VDatabaseMethods.h"
#include "database/VMethodList.h"

namespace lang_test {

// Copying an entry copies the token pointer without retaining it. The one counted reference stays
// with the source, so copies must not release it.
struct FakeMethodEntry {
    int32_t fID = 0;
    std::string fName;
    V8ZTokens* fTokens = nullptr;   // one reference held by the source; null: no tokens
    bool fVisible = true;   // false: carries the invisible attribute
    bool fTrashed = false;
    bool fShared = false;
};

// Describes one method through its own copy of the entry, so it stays usable when a later Add
// makes the vector move its entries.
class FakeMethodInfo : public ovak::VMethodInfo {
public:
    FakeMethodInfo(ovak::VMethodList* inList, const FakeMethodEntry& inEntry) : VMethodInfo(inList), fEntry(inEntry) {}
    void GetName(ovak::VString& outName) const override { outName = ovak::VString(fEntry.fName.c_str()); }
    // The trash wins over both flags: a trashed method is hidden even from callers that ignore the
    // invisible attribute.
    bool IsVisible(bool inIgnoreInvisibleFlag) const override
    {
        return !fEntry.fTrashed && (inIgnoreInvisibleFlag || fEntry.fVisible);
    }
    bool Is8ZActionAllowed() const override { return false; }
    int32_t GetID() const override { return fEntry.fID; }
    bool IsTrashed() const override { return fEntry.fTrashed; }
    bool IsExported() const override { return fEntry.fShared; }

private:
    FakeMethodEntry fEntry;
};

// Answers lookups from the vector and refuses changes. Editing calls return false and listing
// calls leave their output as it is, so tests change the catalogue through FakeMethodSource::Add.
class FakeMethodList : public ovak::VMethodList {
public:
    FakeMethodList() : VMethodList(nullptr, false) {}
    std::vector<FakeMethodEntry> fEntries;

    // Makes a new info object on each call, which the caller has to release. Two lookups of one
    // method therefore give different pointers.
    ovak::VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        for (const FakeMethodEntry& e : fEntries)
            if (e.fID == inID)
                return new FakeMethodInfo(const_cast<FakeMethodList*>(this), e);
        return nullptr;
    }
    // An unknown name becomes ID 0. Add numbers from 1, so no entry has that ID and the result is
    // null.
    ovak::VMethodInfo* RetainMethodInfo(const ovak::VString& inName) const override
    {
        return RetainMethodInfo(GetMethodIDFromName(inName));
    }
    // The comparison is the lenient one, and with duplicate names the first entry added wins.
    int32_t GetMethodIDFromName(const ovak::VString& inName) const override
    {
        for (const FakeMethodEntry& e : fEntries)
            if (ovak::VString(e.fName.c_str()).EqualToString(inName, false))
                return e.fID;
        return 0;
    }
    int32_t GetCount() const override { return int32_t(fEntries.size()); }
    bool Remove(int32_t, ovak::V8ZUserLock*) override { return false; }
    bool GetMethodName(int32_t, ovak::VString&) const override { return false; }
    bool SetMethodName(int32_t, const ovak::VString&, ovak::V8ZUserLock*) override { return false; }
    bool AddMethod(int32_t, const ovak::VString&, ovak::VJSONObject*, ovak::V8ZUserLock*) override { return false; }
    bool SetMethodAttributes(int32_t, ovak::VJSONObject*, ovak::V8ZUserLock*) override { return false; }
    bool SetMethodTrashed(int32_t, const ovak::VString&, bool, ovak::V8ZUserLock*) override { return false; }
    void GetCompilerMethods(std::vector<int32_t>&) const override {}
    bool ApplyFlagsToAllMethodsStartingWith(int32_t, bool, const ovak::VString&, std::vector<int32_t>*) override
    {
        return false;
    }
    bool HasAtLeastOneExportedMethod() const override { return false; }
    void GetRemoteMethods(std::vector<int32_t>&) const override {}
    void GetRESTMethods(int16_t, std::vector<ovak::VMethodInfo*>&) const override {}
    bool ClearRESTForTable(int16_t) override { return false; }
    void _Save() override {}
    // Counts from 1: with three entries, 1 to 3 are valid, while 0 and 4 give null.
    ovak::VMethodInfo* RetainNthMethodInfo(int32_t inN) const override
    {
        if (inN < 1 || inN > GetCount())
            return nullptr;
        return new FakeMethodInfo(const_cast<FakeMethodList*>(this), fEntries[size_t(inN - 1)]);
    }
    ovak::VMethodInfo* RetainExportedMethodInfo(int32_t&) const override { return nullptr; }
};

// Registered for its database while it lives.
class FakeMethodSource : public ovak::IDatabaseMethods {
public:
    // The hook receives a plain pointer to this object, so the source must stay where it is until
    // its destructor takes the registration back.
    explicit FakeMethodSource(const ovak::V8ZDatabase* inDatabase) : fDatabase(inDatabase)
    {
        ovak::SetDatabaseMethods(fDatabase, this);
    }
    // Unregisters first, so that the database can no longer reach the source while its tokens are
    // being released.
    ~FakeMethodSource() override
    {
        ovak::SetDatabaseMethods(fDatabase, nullptr);
        for (FakeMethodEntry& e : fList.fEntries)
            if (e.fTokens != nullptr)
                e.fTokens->Release();
    }
    // A copy would release the same token references a second time and unregister the source while
    // the other one is still in use.
    FakeMethodSource(const FakeMethodSource&) = delete;
    FakeMethodSource& operator=(const FakeMethodSource&) = delete;

    // Takes the caller's reference to the tokens.
    void Add(const char* inName, V8ZTokens* inTokens, bool inVisible = true, bool inTrashed = false,
             bool inShared = false)
    {
        FakeMethodEntry e;
        // The ID is the position counted from 1: the third method added gets 3. It keeps 0 free
        // for a method that is not found.
        e.fID = int32_t(fList.fEntries.size()) + 1;
        e.fName = inName;
        e.fTokens = inTokens;
        e.fVisible = inVisible;
        e.fTrashed = inTrashed;
        e.fShared = inShared;
        fList.fEntries.push_back(e);
    }

    ovak::VMethodList* GetMethodList() const override { return const_cast<FakeMethodList*>(&fList); }
    // The caller receives a reference of its own and releases it, while the source keeps the one
    // it holds. An entry without tokens gives the same error as an unknown ID.
    V8ZTokens* RetainTokensByID(int32_t inID, int16_t* outError) override
    {
        for (const FakeMethodEntry& e : fList.fEntries)
            if (e.fID == inID && e.fTokens != nullptr) {
                e.fTokens->Retain();
                *outError = 0;
                return e.fTokens;
            }
        *outError = -5;
        return nullptr;
    }

private:
    const ovak::V8ZDatabase* fDatabase;
    FakeMethodList fList;
};

}  // namespace lang_test
