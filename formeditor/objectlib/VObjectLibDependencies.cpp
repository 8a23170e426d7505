// The design objects library items depend on: the scans that count and
// uncount them over a form's objects (groups entered at any depth), the
// object-method test, and the deletion of an unused design object.
// Noted change: before anything is deleted, every form of the library is
// read again and the design objects that one of them still uses are kept,
// so a form that failed to read or an object method counted only once
// never loses what it uses. With that scan, object methods and choice
// lists are uncounted like the other kinds, so the ones only removed items
// used go with them instead of staying in the library for good.
#include <set>
#include <tuple>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VFormList.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/detail/VObjectLibForms.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VValueBag.h"
#include "values/EntryAttributes8Z.h"

namespace ovak {

namespace {

// Calls inVisit(object) on every object that is not a group, from inFirst
// and after it, entering groups at any depth.
template <class Visit>
void objdep_Walk(::LayoutObject* inFirst, Visit inVisit)
{
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        if (o->IsGroup())
            objdep_Walk(o->GetFirst(), inVisit);
        else
            inVisit(o);
    }
}

int32_t objdep_StyleSheet(::LayoutObject* inObject)
{
    VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
    if (descriptions == nullptr || !descriptions->font)
        return -1;
    int32_t sheet = -1;
    return descriptions->font->GetLong(VValueBag::StKey("font_stylesheet"), sheet) ? sheet : -1;
}

// The string list a display format names (":list,index"), 0 for none.
int32_t objdep_StringList(const EditableObject& inObject)
{
    int16_t list = 0;
    int16_t item = 0;
    return GetStrIndex(inObject.GetFormatNthString(1), list, item) ? list : 0;
}

// A picture of the picture library named by the third format segment of a
// picture button or pop-up ("?12" or ":12"), 0 for none.
int32_t objdep_FormatPicture(const EditableObject& inObject)
{
    const int kind = inObject.GetObjectKind();
    if (kind != 18 && kind != 29)
        return 0;
    VString segment = inObject.GetFormatNthString(3);
    if (segment.IsEmpty() || (segment[0] != '?' && segment[0] != ':'))
        return 0;
    segment.Remove(1, 1);
    return segment.GetLong();
}

struct objdep_Ref {
    uint32_t kind;
    int32_t id;
    VString name;
};

// Every dependency of one object, in the order they are counted.
std::vector<objdep_Ref> objdep_RefsOf(V8ZDatabase* inDatabase, ::LayoutObject* inObject)
{
    std::vector<objdep_Ref> refs;
    const int32_t sheet = objdep_StyleSheet(inObject);
    if (sheet > 0)
        refs.push_back({kObjLibRes_StyleSheet, sheet, {}});
    if (const auto* editable = dynamic_cast<const EditableObject*>(inObject)) {
        if (const int32_t list = objdep_StringList(*editable); list > 0)
            refs.push_back({kObjLibRes_StringList, list, {}});
        if (editable->fHelpTip && editable->fHelpTip->GetNumber() > 0)
            refs.push_back({kObjLibRes_HelpTip, editable->fHelpTip->GetNumber(), {}});
        if (editable->fNumProc > 0)
            refs.push_back({kObjLibRes_Method, editable->fNumProc, {}});
        if (saisieatt** attributes = editable->fDescriptions.GetAttributes();
            attributes != nullptr && *attributes != nullptr && (*attributes)->choiceList > 0)
            refs.push_back({kObjLibRes_ChoiceList, (*attributes)->choiceList, {}});
        if (const int32_t picture = objdep_FormatPicture(*editable); picture != 0)
            refs.push_back({kObjLibRes_Picture, picture, {}});
        if (dynamic_cast<const VarObject*>(editable) != nullptr ||
            dynamic_cast<const FieldObject*>(editable) != nullptr) {
            VRefPtr<VFilterManager> filters = VFilterManager::GetFilterManager(inDatabase);
            for (const VString& text : {editable->GetFormatNthString(1), editable->fEntryFilter}) {
                const int32_t index = filters && !text.IsEmpty() ? filters->FindIndex(text) : 0;
                if (index > 0)
                    refs.push_back({kObjLibRes_Filter, index, text});
            }
        }
    }
    if (const auto* image = dynamic_cast<const LibraryImageObject*>(inObject);
        image != nullptr && image->GetPictID() != 0)
        refs.push_back({kObjLibRes_Picture, image->GetPictID(), {}});
    return refs;
}

}   // namespace

// ---- Entries

VObjectLibResourceEntry::VObjectLibResourceEntry(V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID,
                                                 const VString* inName)
    : fKind(inKind), fID(inID), fDatabase(inDatabase)
{
    if (inName != nullptr)
        fName = *inName;
}

VObjectLibResourceEntry::~VObjectLibResourceEntry() { (void)_RemoveUnusedResource(); }

bool VObjectLibResourceEntry::Matches(const V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID,
                                      const VString* inName) const
{
    if (inDatabase != fDatabase || inKind != fKind || inID != fID)
        return false;
    const VString none;
    return fName.EqualToString(inName != nullptr ? *inName : none, false);
}

bool VObjectLibResourceEntry::_RemoveUnusedResource()
{
    if (fDatabase == nullptr || fUseCount != 0 || fStillUsed)
        return false;
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    switch (fKind) {
        case kObjLibRes_Method:
        case kObjLibRes_ChoiceList:
        case kObjLibRes_StringList:
            return store != nullptr && store->RemoveResource(fKind, fID) == 0;
        case kObjLibRes_HelpTip: {
            VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(fDatabase));
            return tips && tips->RemoveOldTip(fID, nullptr);
        }
        case kObjLibRes_Picture: {
            VRefPtr<V8ZPictureManager> pictures = AdoptRef(V8ZPictureManager::RetainManager(fDatabase));
            return pictures && pictures->GetPictureLibrary() != nullptr &&
                   pictures->GetPictureLibrary()->DeletePicture(nullptr, nullptr, fID) == VE_OK;
        }
        case kObjLibRes_Filter: {
            VRefPtr<VFilterManager_resource> filters = AdoptRef(VFilterManager_resource::Create(fDatabase));
            if (!filters)
                return false;
            VRefPtr<V8ZUserLock> lock = AdoptRef(filters->Lock(nullptr));
            if (!lock)
                return false;
            filters->DeleteFilter(fName);
            return filters->Save();
        }
        case kObjLibRes_StyleSheet: {
            VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase));
            auto* resource = dynamic_cast<VStyleSheetManager_resource*>(sheets.Get());
            if (resource == nullptr)
                return false;
            VRefPtr<V8ZUserLock> lock = AdoptRef(resource->Lock(nullptr));
            if (!lock)
                return false;
            resource->DeleteOneStyleSheet(fID);
            return resource->SaveToPseudoResource();
        }
        default:
            return false;
    }
}

// ---- Counting

VObjectLibResourceEntry* VObjectLibDoc::_FindResEntry(V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID,
                                                      const VString* inName) const
{
    for (const auto& entry : fEntries)
        if (entry->Matches(inDatabase, inKind, inID, inName))
            return entry.Get();
    return nullptr;
}

void VObjectLibDoc::_AddResEntry(V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID, const VString* inName)
{
    if (VObjectLibResourceEntry* entry = _FindResEntry(inDatabase, inKind, inID, inName)) {
        entry->Retain1();
        return;
    }
    fEntries.push_back(AdoptRef(new VObjectLibResourceEntry(inDatabase, inKind, inID, inName)));
}

bool VObjectLibDoc::_LibraryHasScript(::LayoutObject* inFirst)
{
    bool found = false;
    objdep_Walk(inFirst, [&found](::LayoutObject* inObject) {
        if (const auto* editable = dynamic_cast<const EditableObject*>(inObject); editable != nullptr)
            found = found || editable->fNumProc > 0;
        else if (const auto* json = dynamic_cast<const VJsonLayoutObject*>(inObject);
                 json != nullptr && json->GetDocument() != nullptr) {
            VLayoutMethodInfo info;
            (void)json->GetDocument()->GetObjectMethodInfo(&info, json);
            found = found || info.fKind > 0;
        }
    });
    return found;
}

void VObjectLibDoc::_ScanDependencies(V8ZDatabase* inDatabase, ::LayoutObject* inFirst)
{
    objdep_Walk(inFirst, [&](::LayoutObject* inObject) {
        for (const objdep_Ref& ref : objdep_RefsOf(inDatabase, inObject))
            _AddResEntry(inDatabase, ref.kind, ref.id, ref.name.IsEmpty() ? nullptr : &ref.name);
    });
}

void VObjectLibDoc::_RemoveObjectDependencies(V8ZDatabase* inDatabase, ::LayoutObject* inFirst)
{
    objdep_Walk(inFirst, [&](::LayoutObject* inObject) {
        // Object methods and choice lists are uncounted too: the scan of
        // every form before anything is deleted keeps what a form uses.
        for (const objdep_Ref& ref : objdep_RefsOf(inDatabase, inObject)) {
            if (VObjectLibResourceEntry* entry =
                    _FindResEntry(inDatabase, ref.kind, ref.id, ref.name.IsEmpty() ? nullptr : &ref.name))
                entry->Release1();
        }
    });
}

void VObjectLibDoc::_RemoveEntryDependencies(const VObjectLibItem& inItem)
{
    std::unique_ptr<objlib_detail::FormDocument> doc = inItem.OpenForm();
    if (doc)
        _RemoveObjectDependencies(doc->GetDatabase(), doc->GetFirstObject());
}

void VObjectLibDoc::_MarkStillUsedEntries()
{
    V8ZDatabase* database = fDatabase.Get();
    std::set<std::tuple<uint32_t, int32_t, std::string>> used;
    auto scanList = [&](VDB8ZTableProxy* inTable) {
        for (VFormListIterator it(database, inTable, kFormInfos_WithTrashed); it.IsValid(); ++it) {
            std::unique_ptr<objlib_detail::FormDocument> doc =
                objlib_detail::FormDocument::Open(database, inTable, it->fID);
            if (!doc) {
                // A form that does not read may use anything: keep it all.
                for (auto& entry : fEntries)
                    entry->SetStillUsed(true);
                continue;
            }
            objdep_Walk(doc->GetFirstObject(), [&](::LayoutObject* inObject) {
                for (const objdep_Ref& ref : objdep_RefsOf(database, inObject))
                    used.emplace(ref.kind, ref.id, ref.name.ToStdString());
            });
        }
    };
    for (short n = database->GetNextTableNo(0); n > 0; n = database->GetNextTableNo(n))
        if (VDB8ZTableProxy* table = database->GetCritHandle(n))
            scanList(table);
    scanList(nullptr);
    for (auto& entry : fEntries) {
        bool stillUsed = false;
        for (const auto& [kind, id, name] : used) {
            const VString text(name.c_str());
            stillUsed = stillUsed || entry->Matches(database, kind, id, name.empty() ? nullptr : &text);
        }
        if (stillUsed)
            entry->SetStillUsed(true);
    }
}

}   // namespace ovak
