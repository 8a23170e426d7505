// The entry filters of a database: named patterns that restrict what may be
// typed into an enterable object, and the named formats ("|name") of the
// format engine. A store keeps them by identifier (1, 2, 3 ... in stored
// order when loaded; a new filter takes the smallest freed identifier
// first). A binary database keeps them in its resource store
// (VFilterManager_resource), a project in its "filters.json"
// (VFilterManager_json). Each database has one store, registered when its
// design is read and replaced by a newly loaded one on reload; holders of
// the old one keep it.
// Thread rule: a store is edited by the process that edits the design, with
// no lock of its own; the registry locks; readers that need a stable view
// take a VFilterIterator snapshot.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZUserLock;

class V8ZDatabase;
class VFile;
class VModalDelegate;
class VValueBag;

// A filter: a name and a value, never changed once built (a rename
// replaces it by a new filter).
class VFilter : public VObject, public IRefCountable {
public:
    VFilter(const VString& inName, const VString& inValue) : fName(inName), fValue(inValue) {}

    // A new filter from "name" and "value" of the bag (each empty when absent).
    static VFilter* CreateFromBag(const VValueBag& inBag);
    void SaveToBag(VValueBag& ioBag) const;

    const VString& GetName() const { return fName; }
    const VString& GetValue() const { return fValue; }

private:
    const VString fName;
    const VString fValue;
};

using VFilterMap = std::map<int32_t, VRefPtr<VFilter>>;

class VFilterManager : public VObject, public IRefCountable {
public:
    explicit VFilterManager(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    ~VFilterManager() override;

    // The store registered for the database (retained), or null.
    static VRefPtr<VFilterManager> GetFilterManager(const V8ZDatabase* inDatabase);
    // Registers the database's store (retained); null drops it.
    static void SetFilterManager(const V8ZDatabase* inDatabase, VFilterManager* inManager);

    virtual V8ZDatabase* GetDatabase() const { return fDatabase; }
    virtual bool IsLocked() const { return false; }
    // The design lock of the filters for this user (asking the user when
    // another holds it); null when it could not be had.
    V8ZUserLock* Lock(V8ZUserLock* inExisting) const;
    virtual void Reload() {}
    [[nodiscard]] virtual bool Save() { return false; }

    int32_t CountFilters() const { return int32_t(fFilters.size()); }
    // Moves with every filter added, replaced, deleted or read again, so
    // that what is read from the filters can be kept until it moves.
    uint32_t GetChangeStamp() const { return fChangeStamp; }
    // The identifier of the first filter of that name in identifier order
    // (names compare without diacritics); 0 when none.
    int32_t FindIndex(const VString& inName) const;
    // Empties the name, then gives that of the filter of the identifier;
    // false when there is none.
    bool FindName(int32_t inID, VString& outName) const;
    VFilter* FindByIndex(int32_t inID) const;
    VFilter* FindByName(const VString& inName) const;
    // The value of the filter of that name; false (value untouched) when none.
    [[nodiscard]] bool GetFilterValue(const VString& inName, VString& outValue) const;
    // Copies the identifier-to-filter map (each filter referenced).
    void RetainFilters(VFilterMap& outFilters) const { outFilters = fFilters; }

    // Adds a filter with the default name (made unique with a number) and
    // the default value; null when it cannot be added.
    VRefPtr<VFilter> CreateDefaultFilter();
    // Adds the filter under a new identifier and returns it. A name that
    // another filter already has is refused (-1): the project's file keeps
    // one property per name, so a second filter of a name would be lost on
    // saving.
    int32_t AddFilter(VFilter* inFilter);
    int32_t AddFilter(const VString& inName, const VString& inValue);
    // A filter of the old name is replaced by one with the new name and
    // value under the same identifier; nothing when there is none, or when
    // the new name is another filter's (false in both cases).
    bool ReplaceFilter(const VString& inOldName, const VString& inNewName, const VString& inNewValue);
    // Removes the filter of that name; its identifier becomes free.
    void DeleteFilter(const VString& inName);
    // Adds a copy under a new name (the source's name with the copy
    // suffix, numbered from the second copy on); its identifier, or -1 when
    // no filter has that name.
    int32_t DuplicateFilter(const VString& inName);

protected:
    // Empties the filters and the freed identifiers.
    void _Clear();
    // Appends a filter read from the store under the next identifier
    // (loading keeps every stored filter, in stored order).
    void _Append(VFilter* inFilter);
    const VFilterMap& _Filters() const { return fFilters; }

private:
    int32_t _NextID();

    V8ZDatabase* fDatabase;   // not owned
    VFilterMap fFilters;
    std::set<int32_t> fFreeIDs;
    uint32_t fChangeStamp = 0;
};

// The filters of a binary database: resource 'ST8Z' 0 of its first resource
// store, a value bag with one "filters" element ("name", "value") per
// filter in identifier order.
class VFilterManager_resource : public VFilterManager {
public:
    static constexpr uint32_t kResourceType = 0x5354385A;   // 'ST8Z'
    static constexpr int32_t kResourceID = 0;
    // The legacy records: a 16-bit count, then per filter a name (length
    // byte and 31 bytes) and a value (length byte and 81 bytes) in the
    // legacy character set.
    static constexpr size_t kLegacyRecordSize = 114;

    // A store of the database, loaded from its resource (the built-in
    // dialogs' database keeps none).
    static VFilterManager_resource* Create(V8ZDatabase* inDatabase);
    explicit VFilterManager_resource(V8ZDatabase* inDatabase) : VFilterManager(inDatabase) {}

    // Reads the resource: false without a database or when the resource
    // holds bytes that are no bag (the filters stay as they were); true and
    // the filters unchanged when there is no resource.
    [[nodiscard]] bool InitFromPseudoResource();
    void Reload() override { (void)InitFromPseudoResource(); }
    void LoadFromBag(const VValueBag& inBag);
    void SaveToBag(VValueBag& ioBag) const;
    // Reads the legacy records of a memory handle (native byte order); false
    // for a null handle. Only whole records inside the handle are read.
    [[nodiscard]] bool InitFromOldHandle(char** inHandle);
    // Writes the resource; false without a database or store, or when the
    // store reports an error.
    [[nodiscard]] bool Save() override;
};

// The filters of a project: its "filters.json", one JSON object whose
// properties are the filters (name: value) in identifier order; properties
// whose value is no text are skipped when reading. Before writing, a file
// changed on disk since it was read is offered for reload first.
class VFilterManager_json : public VFilterManager {
public:
    // A store of the database reading its project's filters file.
    static VFilterManager_json* Create(V8ZDatabase* inDatabase);
    // A store reading and writing that file (none: an empty store that
    // saves nothing).
    VFilterManager_json(V8ZDatabase* inDatabase, VFile* inFile);
    ~VFilterManager_json() override;

    void Reload() override;
    // Not writable: the file exists and is read-only, or it does not exist
    // and the project cannot be written.
    bool IsLocked() const override;
    // Writes the file; false when the developer chose to reload the file
    // changed on disk, or when writing failed.
    [[nodiscard]] bool Save() override;

    VModalDelegate* GetModalDelegate() const { return fDelegate; }

private:
    VRefPtr<VFile> fFile;
    VModalDelegate* fDelegate;   // owned
};

// A snapshot of a store's filters in identifier order, unaffected by later
// changes of the store.
class VFilterIterator : public VObject {
public:
    explicit VFilterIterator(const V8ZDatabase* inDatabase);
    explicit VFilterIterator(const VFilterManager* inManager);
    VFilterIterator(const VFilterIterator&) = delete;
    VFilterIterator& operator=(const VFilterIterator&) = delete;

    // The current filter (null past the end), then the next one.
    VFilter* Current() const { return fPosition == fFilters.end() ? nullptr : fPosition->second.Get(); }
    int32_t CurrentID() const { return fPosition == fFilters.end() ? 0 : fPosition->first; }
    void Next()
    {
        if (fPosition != fFilters.end())
            ++fPosition;
    }
    explicit operator bool() const { return fPosition != fFilters.end(); }

private:
    VFilterMap fFilters;
    VFilterMap::const_iterator fPosition;
};

}   // namespace ovak
