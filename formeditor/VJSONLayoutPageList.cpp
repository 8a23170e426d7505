// The pages of a form document and the entry order of each page: read from
// the page's "entryOrder" names, changed by the editor, stored back.
#include "formeditor/VJSONLayoutPageList.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// A deep copy of an array (null for null): later changes of either side
// stay on that side.
VRefPtr<VJSONArray> PageListCopyArray(const VJSONArray* inArray)
{
    // Null stays null so that an entry order without a stored array can be told from one whose
    // array is empty; SaveToJSON writes nothing for the first.
    if (inArray == nullptr)
        return nullptr;
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneArray(inArray, copy) != VE_OK || copy.GetArray() == nullptr)
        return VRefPtr<VJSONArray>(new VJSONArray(), false);
    return VRefPtr<VJSONArray>(copy.GetArray());
}

// The page's objects as the entry order walks them: not into groups or
// containers.
template <typename F>
void PageListWalk(VJsonLayoutObject* inFirst, bool inSelectedOnly, F inVisit)
{
    VJsonLayoutObjectIterator it(inFirst, inSelectedOnly, false, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        inVisit(static_cast<VJsonLayoutObject*>(object));
}

}   // namespace

// ---- Entry order

VJSONLayoutEntryOrder::VJSONLayoutEntryOrder() = default;

// Names are matched in array order, each against the whole page. With two objects named "A" and
// the names "A", "B", "A", the first "A" takes the earlier object and the last "A" the later one.
// The full array is kept in fStored, names without an object included.
VJSONLayoutEntryOrder::VJSONLayoutEntryOrder(VJsonLayoutObject* inFirst, VJsonLayoutObject*, const VJSONArray* inNames)
{
    if (inNames == nullptr)
        return;
    fStored = PageListCopyArray(inNames);
    for (size_t i = 0; i < inNames->GetCount(); ++i) {
        const VString* name = inNames->GetAtPtr(i)->GetStringPtr();
        if (name == nullptr || name->IsEmpty())
            continue;
        // The walk cannot be stopped early, so the test for null keeps the first match and ignores
        // the later ones.
        VJsonLayoutObject* found = nullptr;
        PageListWalk(inFirst, false, [&](VJsonLayoutObject* inObject) {
            if (found == nullptr && inObject->GetName().EqualToString(*name, false) &&
                std::find(fObjects.begin(), fObjects.end(), inObject) == fObjects.end())
                found = inObject;
        });
        // When the object found may not take part, the name is passed over; no further object of
        // that name is tried.
        if (found != nullptr && found->CanBeInEntryOrder()) {
            fObjects.push_back(found);
            found->SetEntryOrderIndex(int(fObjects.size()));
        }
    }
    // Set even when no name matched: the presence of the array makes the order explicit, not its
    // content.
    fExplicit = true;
    fAutomatic = false;
}

VJSONLayoutEntryOrder::VJSONLayoutEntryOrder(const VJSONLayoutEntryOrder& inOther) { *this = inOther; }

// Both sides list the same objects, which the order does not own, but each gets its own stored
// array. _UpdateStorage clears and refills that array in place, so a shared one would change under
// the other order.
VJSONLayoutEntryOrder& VJSONLayoutEntryOrder::operator=(const VJSONLayoutEntryOrder& inOther)
{
    if (this == &inOther)
        return *this;
    fExplicit = inOther.fExplicit;
    fAutomatic = inOther.fAutomatic;
    fChanges = inOther.fChanges;
    fObjects = inOther.fObjects;
    fStored = PageListCopyArray(inOther.fStored.Get());
    return *this;
}

VJSONLayoutEntryOrder::~VJSONLayoutEntryOrder() = default;

// An object carries its own entry number, which has to equal its position here plus 1. Taking the
// first out of three objects turns numbers 2 and 3 into 1 and 2, so a change in the middle of the
// list must end here.
void VJSONLayoutEntryOrder::_Renumber()
{
    for (size_t i = 0; i < fObjects.size(); ++i)
        fObjects[i]->SetEntryOrderIndex(int(i) + 1);
}

// fChanges is left alone, so this call by itself does not make UpdateJSON rewrite the stored
// array.
void VJSONLayoutEntryOrder::CreateFromZOrder(VJsonLayoutObject* inFirst)
{
    fObjects.clear();
    PageListWalk(inFirst, false, [&](VJsonLayoutObject* inObject) {
        if (inObject->CanBeInEntryOrder()) {
            fObjects.push_back(inObject);
            inObject->SetEntryOrderIndex(int(fObjects.size()));
        } else {
            inObject->SetEntryOrderIndex(-1);
        }
    });
    fExplicit = true;
}

bool VJSONLayoutEntryOrder::AppendObject(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr || IndexOf(inObject) != 0)
        return false;
    fObjects.push_back(inObject);
    inObject->SetEntryOrderIndex(int(fObjects.size()));
    ++fChanges;
    return true;
}

bool VJSONLayoutEntryOrder::RemoveObject(VJsonLayoutObject* inObject)
{
    auto it = std::find(fObjects.begin(), fObjects.end(), inObject);
    if (inObject == nullptr || it == fObjects.end())
        return false;
    fObjects.erase(it);
    // _Renumber reaches listed objects only, so the removed one must get its -1 here.
    inObject->SetEntryOrderIndex(-1);
    _Renumber();
    ++fChanges;
    return true;
}

// With the list A, B, C, moving A after C first gives B, C and then B, C, A. The change is counted
// even when the object ends up where it was.
void VJSONLayoutEntryOrder::SetObjectPos(VJsonLayoutObject* inObject, VJsonLayoutObject* inAfter)
{
    if (inObject == nullptr)
        return;
    // Taken out before the search for inAfter: the object cannot be listed twice, and the erase
    // cannot invalidate the position found next.
    std::erase(fObjects, inObject);
    auto after = std::find(fObjects.begin(), fObjects.end(), inAfter);
    // An unlisted inAfter is appended and becomes the anchor. A null inAfter, or inObject itself,
    // gives no anchor, and inObject goes to the end. The iterator is taken anew because push_back
    // may have moved the storage.
    if (after == fObjects.end()) {
        if (inAfter != nullptr && inAfter != inObject)
            fObjects.push_back(inAfter);
        after = inAfter != nullptr && inAfter != inObject ? fObjects.end() - 1 : fObjects.end();
    }
    // Stepping past end() is not allowed, so only a real anchor is advanced by one.
    fObjects.insert(after == fObjects.end() ? after : after + 1, inObject);
    _Renumber();
    ++fChanges;
}

// Sorts the candidates by place, then fits them into the present list around the first of them.
// The list and the entry numbers change only when the result differs.
bool VJSONLayoutEntryOrder::AutoReOrder(VJsonLayoutObject* inFirst, bool inSelectedOnly)
{
    std::vector<VJsonLayoutObject*> sorted;
    PageListWalk(inFirst, inSelectedOnly, [&](VJsonLayoutObject* inObject) {
        if (inObject->CanBeInEntryOrder())
            sorted.push_back(inObject);
    });
    // Neighbours swap until a pass swaps nothing: equal objects keep their
    // order.
    auto before = [](const VJsonLayoutObject* a, const VJsonLayoutObject* b) {
        // Tops 10 and 13 are one row, so lefts 50 and 20 put the second object first. The row test
        // is pairwise: tops 0 and 4 match, 4 and 8 match, 0 and 8 do not. It is therefore no
        // strict weak ordering, which std::sort would require.
        const Rect& ra = a->GetBounds();
        const Rect& rb = b->GetBounds();
        if (std::abs(int(ra.top) - int(rb.top)) <= 4)
            return ra.left < rb.left;
        return ra.top < rb.top;
    };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < sorted.size(); ++i)
            if (before(sorted[i], sorted[i - 1])) {
                std::swap(sorted[i], sorted[i - 1]);
                swapped = true;
            }
    }
    if (sorted.empty())
        return false;
    std::vector<VJsonLayoutObject*> result;
    if (fObjects.empty()) {
        result = sorted;
    } else {
        // The first sorted object stays where it is and the others are gathered right behind it.
        // From the list D, A, B, C with B, A sorted, A is taken out and put back after B: D, B, A,
        // C.
        result = fObjects;
        for (size_t i = 1; i < sorted.size(); ++i)
            std::erase(result, sorted[i]);
        auto at = std::find(result.begin(), result.end(), sorted.front());
        at = at == result.end() ? result.end() : at + 1;
        result.insert(at, sorted.begin() + 1, sorted.end());
    }
    // An unchanged order must not count as a change, or UpdateJSON would rewrite the stored names
    // for nothing.
    if (result == fObjects)
        return false;
    fObjects = std::move(result);
    _Renumber();
    ++fChanges;
    return true;
}

void VJSONLayoutEntryOrder::_ComputeEntryOrderIndex() { _Renumber(); }

int VJSONLayoutEntryOrder::IndexOf(const ::LayoutObject* inObject) const
{
    for (size_t i = 0; i < fObjects.size(); ++i)
        if (fObjects[i] == inObject)
            return int(i) + 1;
    return 0;
}

void VJSONLayoutEntryOrder::_UpdateStorage(bool inRenumber)
{
    // An implicit order has no array until its first change is stored; from then on SaveToJSON has
    // one to write.
    if (!fStored)
        fStored = VRefPtr<VJSONArray>(new VJSONArray(), false);
    fStored->Clear();
    for (VJsonLayoutObject* object : fObjects)
        if (!fStored->Push(VJSONValue(object->GetName())))
            break;
    if (inRenumber)
        _Renumber();
}

// Without a change the array stays as it was read, with the names that matched no object. The
// first rewrite drops those names.
void VJSONLayoutEntryOrder::UpdateJSON()
{
    if (fChanges == 0)
        return;
    _UpdateStorage(true);
    fChanges = 0;
    fAutomatic = false;
}

void VJSONLayoutEntryOrder::SaveToJSON(VJSONValue& ioPage)
{
    // Must come first: fStored follows the list only after this call.
    UpdateJSON();
    VJSONObject* page = ioPage.GetObject();
    if (page == nullptr || !fStored)
        return;
    (void)page->SetProperty(VString("entryOrder"), VJSONValue(PageListCopyArray(fStored.Get()).Get()));
}

// The objects keep the entry numbers they had; only the list, the array and the flags go back to
// their initial state.
void VJSONLayoutEntryOrder::Reset()
{
    fObjects.clear();
    fStored = nullptr;
    fExplicit = false;
    fAutomatic = true;
    fChanges = 0;
}

// ---- Page list

VJSONLayoutPageList::VJSONLayoutPageList(int inCount) { Resize(inCount); }

// GetCount is the highest page number, not the number of entries: with pages 0 to 2 it is 2, and
// Resize(3) makes four entries.
void VJSONLayoutPageList::AddPage() { Resize(GetCount() + 1); }

// The three vectors share one index, the page number, and have to change together. inPage may be 0
// up to the number of entries; the pages from inPage on move up by one.
void VJSONLayoutPageList::InsertPage(int inPage)
{
    ::LayoutObject::BumpStructureGeneration();
    fPages.insert(fPages.begin() + inPage, Page());
    fEntryOrders.insert(fEntryOrders.begin() + inPage, VJSONLayoutEntryOrder());
    fGroups.insert(fGroups.begin() + inPage, VLayoutNamedSelectionMgr());
}

// inPage must be an existing page, since nothing checks it. Only the pointers to the chain are
// dropped here, not the objects; later pages move down by one.
void VJSONLayoutPageList::DeletePage(int inPage)
{
    ::LayoutObject::BumpStructureGeneration();
    fPages.erase(fPages.begin() + inPage);
    fEntryOrders.erase(fEntryOrders.begin() + inPage);
    fGroups.erase(fGroups.begin() + inPage);
}

void VJSONLayoutPageList::Resize(int inCount)
{
    ::LayoutObject::BumpStructureGeneration();
    // Page 0 always exists: a negative count is taken as 0 and gives one entry.
    const size_t n = size_t(std::max(inCount, 0)) + 1;
    fPages.resize(n);
    fEntryOrders.resize(n);
    fGroups.resize(n);
}

// The page must exist already, through the constructor or Resize. Its named groups are not
// touched.
void VJSONLayoutPageList::InitPage(int inPage, VJsonLayoutObject* inFirst, VJsonLayoutObject* inLast,
                                   const VJSONArray* inEntryOrder)
{
    ::LayoutObject::BumpStructureGeneration();
    fPages[size_t(inPage)] = Page{inFirst, inLast};
    fEntryOrders[size_t(inPage)] = VJSONLayoutEntryOrder(inFirst, inLast, inEntryOrder);
}

// Call it after InitPage has set the chains of the pages, since names are looked up through them.
void VJSONLayoutPageList::InitNamedSelections(const VJSONObject* inGroups)
{
    if (inGroups == nullptr || inGroups->IsEmpty())
        return;
    // Of two objects of one name on a page, the later one answers.
    std::vector<std::map<std::string, VJsonLayoutObject*>> names(fPages.size());
    for (size_t p = 0; p < fPages.size(); ++p)
        for (::LayoutObject* o = fPages[p].fFirst; o != nullptr; o = o->GetNextObject()) {
            names[p][o->GetName().ToStdString()] = static_cast<VJsonLayoutObject*>(o);
            if (o == fPages[p].fLast)
                break;
        }
    for (VIndex i = 0; i < inGroups->GetCount(); ++i) {
        const VJSONArray* members = inGroups->GetNthValue(i)->GetArray();
        if (members == nullptr || members->GetCount() < 2)
            continue;
        auto group = std::make_shared<VLayoutNamedSelection>(*inGroups->GetNthName(i));
        int page = -1;
        for (size_t m = 0; m < members->GetCount(); ++m) {
            const VString* name = members->GetAtPtr(m)->GetStringPtr();
            if (name == nullptr)
                continue;
            const std::string key = name->ToStdString();
            // The first name that exists anywhere fixes the page, the lowest one when several
            // pages have it. Names before it are dropped, and names after it are sought on that
            // page only.
            if (page < 0) {
                for (size_t p = 0; p < names.size() && page < 0; ++p)
                    if (names[p].count(key) != 0)
                        page = int(p);
                if (page < 0)
                    continue;
            }
            auto found = names[size_t(page)].find(key);
            // An object belongs to one group at most, so the first array that names it wins.
            if (found != names[size_t(page)].end() && found->second->GetNamedSelection() == nullptr)
                group->Add(found->second);
        }
        // A group needs two members, as a group array needs two names: a
        // group of one would be saved as an array that reads as no group.
        if (page >= 0 && group->GetMembers().size() >= 2)
            fGroups[size_t(page)].Add(group);
        else
            group->RemoveAll(false);
    }
}

VJSONObject* VJSONLayoutPageList::SaveNamedSelectionsToJSon() const
{
    VRefPtr<VJSONObject> groups(new VJSONObject(), false);
    bool wrote = false;
    // The call stands left of the || on purpose: the other way round, the pages after the first
    // one that wrote would be skipped.
    for (const VLayoutNamedSelectionMgr& page : fGroups)
        wrote = page.SaveToJSON(*groups, false) || wrote;
    if (!wrote)
        return nullptr;
    VJSONObject* result = groups.Get();
    // The local pointer gives up its count on return; this extra one goes to the caller, who must
    // release it.
    result->Retain();
    return result;
}

}   // namespace ovak
