// VJSONLayoutEntryOrder: the entry order of one page of a form in the
// editor: the page's objects in the order the user moves through them, and
// the page's stored "entryOrder" array of names, which is rewritten only
// once the order changed (names of missing objects stay until then).
// VJSONLayoutPageList: the pages 0 to n of a form document; for each page
// the ends of its chain of objects, its entry order and its named groups.
// Thread rule: the task of the form editor.
#pragma once

#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VJSONArray;
class VJSONObject;
class VJSONValue;
class VJsonLayoutObject;

class VJSONLayoutEntryOrder {
public:
    // Empty, implicit (the z-order serves), automatic.
    VJSONLayoutEntryOrder();
    // From the page's stored array (null: implicit): each name takes the
    // next unlisted object of that name on the page walked from inFirst.
    VJSONLayoutEntryOrder(VJsonLayoutObject* inFirst, VJsonLayoutObject* inUnused, const VJSONArray* inNames);
    VJSONLayoutEntryOrder(const VJSONLayoutEntryOrder& inOther);
    VJSONLayoutEntryOrder& operator=(const VJSONLayoutEntryOrder& inOther);
    ~VJSONLayoutEntryOrder();

    // Every object of the page that may take part, in z-order; the others
    // get the entry number -1. The order becomes explicit.
    void CreateFromZOrder(VJsonLayoutObject* inFirst);
    // True when added (false when already listed).
    bool AppendObject(VJsonLayoutObject* inObject);
    // True when it was listed.
    bool RemoveObject(VJsonLayoutObject* inObject);
    // Puts inObject right after inAfter (appended first when unlisted).
    void SetObjectPos(VJsonLayoutObject* inObject, VJsonLayoutObject* inAfter);
    // Orders the page's objects (the selected ones) by their place: tops
    // within 4 points are a row, ordered by left. True when it changed.
    bool AutoReOrder(VJsonLayoutObject* inFirst, bool inSelectedOnly);
    void _ComputeEntryOrderIndex();
    // The stored array follows the list when the order changed.
    void UpdateJSON();
    // UpdateJSON, then a copy of the stored array becomes the page's
    // "entryOrder" (nothing when there is none).
    void SaveToJSON(VJSONValue& ioPage);
    void Reset();

    bool IsExplicit() const { return fExplicit; }
    bool IsAutomatic() const { return fAutomatic; }
    int GetCount() const { return int(fObjects.size()); }
    int32_t GetChanges() const { return fChanges; }
    // Something the stored names depend on changed (an object renamed).
    void IncrementChanges() { ++fChanges; }
    const std::vector<VJsonLayoutObject*>& GetObjects() const { return fObjects; }
    // 1-based position, 0 when not listed.
    int IndexOf(const ::LayoutObject* inObject) const;
    const VJSONArray* GetStoredArray() const { return fStored.Get(); }

private:
    void _UpdateStorage(bool inRenumber);
    void _Renumber();

    bool fExplicit = false;
    bool fAutomatic = true;
    int32_t fChanges = 0;
    VRefPtr<VJSONArray> fStored;
    std::vector<VJsonLayoutObject*> fObjects;
};

class VJSONLayoutPageList {
public:
    struct Page {
        ::LayoutObject* fFirst = nullptr;
        ::LayoutObject* fLast = nullptr;
    };

    // Pages 0 to inCount, empty.
    explicit VJSONLayoutPageList(int inCount);
    VJSONLayoutPageList(const VJSONLayoutPageList&) = delete;
    VJSONLayoutPageList& operator=(const VJSONLayoutPageList&) = delete;
    ~VJSONLayoutPageList() { ::LayoutObject::BumpStructureGeneration(); }

    // The highest page number.
    int GetCount() const { return int(fPages.size()) - 1; }
    // The page to change: its chain may change, so caches are built again.
    Page& GetPage(int inPage)
    {
        ::LayoutObject::BumpStructureGeneration();
        return fPages[size_t(inPage)];
    }
    ::LayoutObject* GetFirst(int inPage) const { return fPages[size_t(inPage)].fFirst; }
    ::LayoutObject* GetLast(int inPage) const { return fPages[size_t(inPage)].fLast; }
    void SetFirst(int inPage, ::LayoutObject* inObject)
    {
        fPages[size_t(inPage)].fFirst = inObject;
        ::LayoutObject::BumpStructureGeneration();
    }
    void SetLast(int inPage, ::LayoutObject* inObject) { fPages[size_t(inPage)].fLast = inObject; }
    VJSONLayoutEntryOrder& GetEntryOrder(int inPage) { return fEntryOrders[size_t(inPage)]; }
    VLayoutNamedSelectionMgr& GetNamedSelections(int inPage) { return fGroups[size_t(inPage)]; }
    void SetNamedSelections(const VLayoutNamedSelectionMgr& inGroups, int inPage)
    {
        fGroups[size_t(inPage)] = inGroups;
    }

    void AddPage();
    void InsertPage(int inPage);
    void DeletePage(int inPage);
    // Pages 0 to inCount.
    void Resize(int inCount);

    void InitPage(int inPage, VJsonLayoutObject* inFirst, VJsonLayoutObject* inLast, const VJSONArray* inEntryOrder);
    // The "groups" object of the form's "editor" object: a group lives on
    // the page of the first name found, takes only names of that page, and
    // is kept with two members at least.
    void InitNamedSelections(const VJSONObject* inGroups);
    // A new object (one count for the caller), null when there is no group.
    VJSONObject* SaveNamedSelectionsToJSon() const;

private:
    std::vector<Page> fPages;
    std::vector<VJSONLayoutEntryOrder> fEntryOrders;
    std::vector<VLayoutNamedSelectionMgr> fGroups;
};

}   // namespace ovak
