// The items of one kind (users, groups, access granters or SQL schemas) by
// ID and by name, the IDs handed to new items and the source bag array in
// which the items' bags are stored.
// Thread rule: no lock of its own; used under the security manager's lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "security/VSecurityItem.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace security_detail {
// Names are one name when they differ only in case or accents.
struct NameLess {
    bool operator()(const VString& a, const VString& b) const { return a.CompareToString(b, false) == CR_SMALLER; }
};
bool IsKeyword(const VString& inName, const char* inKeyword);
// A new stamp, never given before: an index takes one when it is made and
// at each change of its names or IDs, so a stamp seen again means the same
// index, unchanged.
uint64_t NewIndexStamp();
}   // namespace security_detail

// A set of names, one per name whatever its case and accents.
using VSecurityNameSet = std::set<VString, security_detail::NameLess>;

template <class T>
class VItemsIndex : public VObject, public IRefCountable {
public:
    static constexpr int64_t kMaxFreeWalk = 1 << 16;

    VItemsIndex(int32_t inBaseID, bool inKeywords) : fBaseID(inBaseID), fKeywords(inKeywords) {}
    ~VItemsIndex() override
    {
        for (auto& [id, item] : fByID)
            item->Release();
        fByID.clear();
        fByName.clear();
        fFreeIDs.clear();
        if (fSource != nullptr)
            fSource->Release();
    }
    VItemsIndex(const VItemsIndex&) = delete;
    VItemsIndex& operator=(const VItemsIndex&) = delete;

    int32_t GetBaseID() const { return fBaseID; }
    bool IsDirty() const { return fDirty; }
    void SetDirty(bool inDirty) { fDirty = inDirty; }
    size_t GetCount() const { return fByID.size(); }
    bool Exists(int32_t inID) const { return fByID.count(inID) != 0; }
    // Changes whenever what FindByName answers may change.
    uint64_t GetStamp() const { return fStamp; }

    // Not retained; null when none.
    T* GetByID(int32_t inID) const
    {
        auto it = fByID.find(inID);
        return it == fByID.end() ? nullptr : it->second;
    }
    T* RetainByID(int32_t inID) const { return RetainRefCountable(GetByID(inID)); }
    bool GetName(int32_t inID, VString& outName) const
    {
        if (T* item = GetByID(inID))
            return item->GetName(outName) || true;
        outName.Clear();
        return false;
    }

    int32_t FindByName(const VString& inName) const
    {
        if (fKeywords) {
            if (security_detail::IsKeyword(inName, "designer") && Exists(1))
                return 1;
            if (security_detail::IsKeyword(inName, "administrator") && Exists(2))
                return 2;
        }
        auto it = fByName.find(inName);
        return it == fByName.end() ? 0 : it->second->GetID();
    }
    T* RetainByName(const VString& inName) const
    {
        auto it = fByName.find(inName);
        if (it != fByName.end())
            return RetainRefCountable(it->second);
        if (fKeywords) {
            if (security_detail::IsKeyword(inName, "designer"))
                return RetainByID(1);
            if (security_detail::IsKeyword(inName, "administrator"))
                return RetainByID(2);
        }
        return nullptr;
    }

    int32_t NewID()
    {
        if (fByID.empty())
            return fBaseID;
        if (!fFreeIDs.empty()) {
            auto it = fBaseID > 0 ? fFreeIDs.begin() : std::prev(fFreeIDs.end());
            const int32_t id = *it;
            fFreeIDs.erase(it);
            return id;
        }
        return fBaseID > 0 ? fByID.rbegin()->first + 1 : fByID.begin()->first - 1;
    }

    // The new item (owned by the index) or null for an empty name.
    T* Create(const VString& inName)
    {
        if (inName.IsEmpty())
            return nullptr;
        VRefPtr<T> item = AdoptRef(new T(NewID(), inName));
        return InsertAndRetain(item.Get()) ? item.Get() : nullptr;
    }

    bool InsertAndRetain(T* inItem)
    {
        if (!_InsertAndRetainWithoutBag(inItem))
            return false;
        VBagArray* source = _GetSourceBagArray();
        if (source->Find(inItem->GetBag()) < 1)
            (void)source->AddTail(inItem->GetBag());
        return true;
    }

    bool _InsertAndRetainWithoutBag(T* inItem)
    {
        if (inItem == nullptr)
            return false;
        const int32_t id = inItem->GetID();
        if ((fBaseID > 0 && id < 1) || (fBaseID < 0 && id >= 0))
            return false;
        VString name;
        if (!inItem->GetName(name))
            return false;
        inItem->Retain();   // before a removal that might drop the last other reference
        if (T* same = GetByID(id)) {
            if (same == inItem) {
                _EraseName(same);
                same->Release();
            } else {
                RemoveAndRelease(id);
            }
        }
        fFreeIDs.erase(id);
        const int32_t other = FindByName(name);
        if (other != 0 && other != id) {
            // With keywords the name may stand for user 1 or 2: only an
            // item really named so gives its name up.
            auto named = fByName.find(name);
            if (named != fByName.end() && named->second->GetID() != id)
                RemoveAndRelease(named->second->GetID());
        }
        fByID[id] = inItem;
        fByName[name] = inItem;
        fDirty = true;
        fStamp = security_detail::NewIndexStamp();
        return true;
    }

    void RemoveAndRelease(int32_t inID)
    {
        auto it = fByID.find(inID);
        if (it == fByID.end())
            return;
        T* item = it->second;
        if (fSource != nullptr)
            item->RemoveFromBagArray(fSource);
        _EraseName(item);
        fByID.erase(it);
        item->Release();
        fFreeIDs.insert(inID);
        fDirty = true;
        fStamp = security_detail::NewIndexStamp();
    }

    bool Rename(int32_t inID, const VString& inName)
    {
        if (inName.IsEmpty() || fByName.count(inName) != 0)
            return false;
        T* item = GetByID(inID);
        if (item == nullptr)
            return false;
        _EraseName(item);
        item->SetName(inName);
        fByName[inName] = item;
        fStamp = security_detail::NewIndexStamp();
        return true;
    }

    size_t GetItemsList(std::vector<VSecurityID>& ioList) const
    {
        auto add = [&ioList](T* inItem) { ioList.emplace_back(inItem->GetID(), inItem->GetName()); };
        if (fBaseID >= 0)
            for (auto it = fByID.begin(); it != fByID.end(); ++it)
                add(it->second);
        else
            for (auto it = fByID.rbegin(); it != fByID.rend(); ++it)
                add(it->second);
        return ioList.size();
    }
    size_t GetItemsList(VSecurityNameSet& ioNames) const
    {
        for (auto& [id, item] : fByID)
            ioNames.insert(item->GetName());
        return ioNames.size();
    }
    // In ID order (increasing absolute value).
    template <class F>
    void ForEach(F inFunction) const
    {
        if (fBaseID >= 0)
            for (auto it = fByID.begin(); it != fByID.end(); ++it)
                inFunction(it->second);
        else
            for (auto it = fByID.rbegin(); it != fByID.rend(); ++it)
                inFunction(it->second);
    }

    void SetSourceBagArray(VBagArray* inArray)
    {
        if (inArray == nullptr)
            return;
        inArray->Retain();
        if (fSource != nullptr)
            fSource->Release();
        fSource = inArray;
        for (VIndex i = 1; i <= inArray->GetCount(); ++i) {
            VValueBag* bag = inArray->GetNth(i);
            if (bag == nullptr)
                continue;
            VRefPtr<T> item = AdoptRef(new T(bag));
            (void)_InsertAndRetainWithoutBag(item.Get());
        }
    }

    void UpdateIndex()
    {
        fFreeIDs.clear();
        if (fByID.empty())
            return;
        // Stored IDs come from files: the walk stops kMaxFreeWalk values
        // past the base, so a far ID cannot make the set huge (IDs beyond
        // are still handed out by growing the range).
        if (fBaseID > 0) {
            const int64_t end = std::min<int64_t>(fByID.rbegin()->first, int64_t(fBaseID) + kMaxFreeWalk);
            for (int64_t id = fBaseID; id < end; ++id)
                if (fByID.count(int32_t(id)) == 0)
                    fFreeIDs.insert(int32_t(id));
        } else if (fBaseID < 0) {
            const int64_t end = std::max<int64_t>(fByID.begin()->first, int64_t(fBaseID) - kMaxFreeWalk);
            for (int64_t id = fBaseID; id > end; --id)
                if (fByID.count(int32_t(id)) == 0)
                    fFreeIDs.insert(int32_t(id));
        }
    }

    VBagArray* _GetSourceBagArray()
    {
        if (fSource == nullptr)
            fSource = new VBagArray();
        return fSource;
    }

private:
    void _EraseName(T* inItem)
    {
        for (auto it = fByName.begin(); it != fByName.end(); ++it)
            if (it->second == inItem) {
                fByName.erase(it);
                fStamp = security_detail::NewIndexStamp();
                return;
            }
    }

    const int32_t fBaseID;
    const bool fKeywords;
    std::set<int32_t> fFreeIDs;
    bool fDirty = true;
    std::map<int32_t, T*> fByID;   // one reference each
    std::map<VString, T*, security_detail::NameLess> fByName;
    uint64_t fStamp = security_detail::NewIndexStamp();
    VBagArray* fSource = nullptr;   // one reference
};

}   // namespace ovak
