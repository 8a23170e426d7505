// The undo records of the form editor's JSON forms.
#include "formeditor/VJSONUndo.h"

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "project/V8ZFileExtensions.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

VJSONUndo_JSONProp::VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID,
                                       VJSONLayoutProp* inSlot, bool inWriteBack)
    : fObject(inObject), fID(inID), fWriteBack(inWriteBack)
{
    if (inSlot != nullptr)
        AddProperty(*inSlot);
}

VJSONUndo_JSONProp::VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID,
                                       bool inWriteBack)
    : fObject(inObject), fID(inID), fWriteBack(inWriteBack)
{}

VJSONUndo_JSONProp::VJSONUndo_JSONProp(VJSONLayoutDocument* inDocument, ::LayoutObject::ObjectProperty inID,
                                       bool inWriteBack)
    : fObject(nullptr), fFormDocument(inDocument), fID(inID), fWriteBack(inWriteBack)
{}

VJSONUndo_JSONProp::~VJSONUndo_JSONProp() = default;

VJSONFormPropsAccessor* VJSONUndo_JSONProp::Accessor() const
{
    if (fObject != nullptr)
        return &fObject->GetAccessor();
    return fFormDocument != nullptr ? &fFormDocument->GetProps().GetAccessor() : nullptr;
}

void VJSONUndo_JSONProp::AddProperty(const VJSONLayoutProp& inSlot)
{
    // A key recorded twice keeps its first value: the state before the
    // change, not one the change already made.
    const VString* const keyRef = inSlot.GetKey();
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (const Entry& entry = fEntries[i]; entry.fKey == keyRef || formeditor::SameKeyText(*entry.fKey, *keyRef))
            return;
    AddDistinctProperty(inSlot);
}

void VJSONUndo_JSONProp::AddDistinctProperty(const VJSONLayoutProp& inSlot)
{
    const VString* const keyRef = inSlot.GetKey();
    const VString& key = *keyRef;
    VJSONValue value;
    int32_t position = -1;
    const VJSONFormPropsAccessor* accessor = Accessor();
    const VJSONObject* json = accessor != nullptr ? accessor->GetJSONObject() : nullptr;
    if (json != nullptr && json->IsPlain()) {
        // One search gives both the place and the value where it lies; the
        // place the slot's key had at its last record is looked at first.
        VIndex found = -1;
        if (const int32_t hint = inSlot.GetPlaceHint(); hint >= 0)
            if (const VString* name = json->GetNthName(hint); name != nullptr && formeditor::SameKeyText(*name, key))
                found = hint;
        if (found < 0) {
            found = json->IndexOfProperty(key);
            inSlot.SetPlaceHint(int32_t(found));
        }
        fRecordedCount = json->GetCount();
        if (found >= 0) {
            position = int32_t(found);
            if (const VJSONValue* own = json->GetNthValue(found); own != nullptr && !own->IsUndefined())
                value = *own;
        }
    } else {
        if (accessor != nullptr)
            (void)accessor->GetValue(key, value, false);
        if (json != nullptr)
            position = int32_t(json->IndexOfProperty(key));
    }
    // Arrays and objects are shared by count: the record keeps a copy, so
    // that later changes made in place cannot reach it. Other values are
    // copies already.
    if (value.IsObject() || value.IsArray()) {
        VJSONValue copy;
        VJSONCloner cloner;
        if (cloner.CloneValue(value, copy) == VE_OK)
            value = std::move(copy);
    }
    fEntries.PushBack(Entry{keyRef, std::move(value), position});
    // Keys added after the record was marked are a subclass's own: its
    // reverse is made by its object again.
    fSwappable = false;
}

void VJSONUndo_JSONProp::AddDistinctProperties(std::span<const VJSONLayoutProp* const> inSlots)
{
    const VJSONFormPropsAccessor* accessor = Accessor();
    const VJSONObject* json = accessor != nullptr ? accessor->GetJSONObject() : nullptr;
    if (json == nullptr || !json->IsPlain()) {
        for (const VJSONLayoutProp* slot : inSlots)
            AddDistinctProperty(*slot);
        return;
    }
    // As AddDistinctProperty does for each, over the one plain object.
    fRecordedCount = json->GetCount();
    for (const VJSONLayoutProp* slot : inSlots) {
        const VString& key = *slot->GetKey();
        VIndex found = -1;
        if (const int32_t hint = slot->GetPlaceHint(); hint >= 0)
            if (const VString* name = json->GetNthName(hint); name != nullptr && formeditor::SameKeyText(*name, key))
                found = hint;
        if (found < 0) {
            found = json->IndexOfProperty(key);
            slot->SetPlaceHint(int32_t(found));
        }
        Entry& entry = fEntries.PushBack();
        entry.fKey = slot->GetKey();
        entry.fPosition = int32_t(found);
        if (found < 0)
            continue;
        const VJSONValue* own = json->GetNthValue(found);
        if (own == nullptr || own->IsUndefined())
            continue;
        // Containers are copied, as AddDistinctProperty copies them.
        if (own->IsObject() || own->IsArray()) {
            VJSONCloner cloner;
            if (cloner.CloneValue(*own, entry.fValue) != VE_OK)
                entry.fValue = *own;
        } else {
            entry.fValue = *own;
        }
    }
    fSwappable = false;
}

namespace {

// Moves a key that was just added at the end of the object before inNext:
// the keys from inNext on go after it again, in their order.
void MoveKeyBefore(VJSONObject& ioObject, const VString& inKey, const VString& inNext)
{
    std::vector<std::pair<VString, VJSONValue>> tail;
    bool from = false;
    for (VIndex i = 0; i < ioObject.GetCount(); ++i) {
        const VString* name = ioObject.GetNthName(i);
        if (name == nullptr || name->EqualToStringRaw(inKey))
            continue;
        from = from || name->EqualToStringRaw(inNext);
        if (from)
            tail.emplace_back(*name, *ioObject.GetNthValue(i));
    }
    for (auto& [name, value] : tail) {
        (void)ioObject.RemoveProperty(name);
        if (!ioObject.SetProperty(name, std::move(value)))
            return;   // out of memory: the error is on the stack
    }
}

}   // namespace

VJSONValue* VJSONUndo_JSONProp::FindPlainValue(VJSONObject& ioJSON, const Entry& inEntry, const Entry* inNow)
{
    // The reverse record has just found the key, at the place it gives:
    // a key still there is written without a search.
    if (inNow != nullptr && inNow->fPosition >= 0)
        if (const VString* name = ioJSON.GetNthName(inNow->fPosition);
            name != nullptr && formeditor::SameKeyText(*name, *inEntry.fKey))
            return ioJSON.GetNthValueRef(inNow->fPosition);
    return ioJSON.FindPlainProperty(*inEntry.fKey);
}

VUndoCmd* VJSONUndo_JSONProp::Run()
{
    VJSONFormPropsAccessor* accessor = Accessor();
    if (accessor == nullptr)
        return nullptr;
    VJSONUndo_JSONProp* reverse =
        fObject != nullptr ? fObject->CreateUndoCommand(fID) : fFormDocument->CreateUndoCommand(fID);
    if (fWriteBack) {
        VJSONObject* json = accessor->GetJSONObject();
        // The reverse record over the same JSON has just looked up the keys
        // (nearly always the same keys, in the same order): where it found
        // each, or that it is absent, saves a second search.
        const bool sameKeys = reverse != nullptr && reverse->fObject == fObject &&
                              reverse->fFormDocument == fFormDocument && json != nullptr && json->IsPlain();
        // Absent when recorded is absent still while the object has as many
        // keys as then.
        const bool sameCount = sameKeys && reverse->fRecordedCount == json->GetCount();
        // The keys that come back, by the place each had.
        std::vector<std::pair<int32_t, size_t>> returned;
        bool allInPlace = true;
        for (size_t i = 0; i < fEntries.size(); ++i) {
            const Entry& entry = fEntries[i];
            const Entry* now = sameKeys && i < reverse->fEntries.size() && reverse->fEntries[i].fKey == entry.fKey
                                   ? &reverse->fEntries[i]
                                   : nullptr;
            // Only a key that had a place may need to take it again.
            const bool placed = json != nullptr && entry.fPosition >= 0;
            // A plain value over a key still in place (nearly every undo and
            // redo) replaces it where it lies, as the accessor's write does.
            // Containers go through the accessor, which gives the object a
            // copy of its own.
            const VJSONValue& value = entry.fValue;
            if (placed && json->IsPlain() && !value.IsUndefined() && !value.IsObject() && !value.IsArray())
                if (VJSONValue* here = FindPlainValue(*json, entry, now)) {
                    *here = value;
                    continue;
                }
            // A key absent then and absent now stays so: the keys written
            // before it are other keys.
            if (value.IsUndefined() && sameCount && now != nullptr && now->fPosition < 0)
                continue;
            allInPlace = false;
            const bool wasThere = placed && json->HasProperty(*entry.fKey);
            accessor->SetValue(*entry.fKey, entry.fValue, nullptr);
            if (placed && !wasThere && json->HasProperty(*entry.fKey))
                returned.emplace_back(entry.fPosition, i);
        }
        // Each takes its place again, the first places first: the keys
        // before it are then those that were before it.
        std::sort(returned.begin(), returned.end());
        for (const auto& [position, i] : returned)
            if (position < json->GetCount() - 1)
                if (const VString* next = json->GetNthName(position))
                    MoveKeyBefore(*json, *fEntries[i].fKey, VString(*next));
        fValuesInJSON = allInPlace;
    }
    if (fObject != nullptr)
        (void)fObject->ApplyUndoCommand(*this);
    else
        (void)fFormDocument->ApplyUndoCommand(*this);
    fValuesInJSON = false;
    return reverse;
}

bool VJSONUndo_JSONProp::RunInPlace()
{
    if (!fSwappable || !fWriteBack || fObject == nullptr || fEntries.size() > Entries::kInline)
        return false;
    // The reverse record would see the keys after the object's bounds are
    // written to them.
    if (fBoundsFirst)
        fObject->Bounds2Props();
    VJSONObject* json = fObject->GetAccessor().GetJSONObject();
    if (json == nullptr || !json->IsPlain())
        return false;
    // First every key looked at, nothing changed: a value that is a
    // container (shared by count, copied by the accessor's write), a key
    // come or gone since, leaves the work to Run.
    VJSONValue* here[Entries::kInline] = {};
    int32_t place[Entries::kInline];
    const size_t count = fEntries.size();
    // Absent when last looked at is absent still while the object has as
    // many keys as then (as Run takes it).
    const bool sameCount = fRecordedCount == json->GetCount();
    for (size_t i = 0; i < count; ++i) {
        const Entry& entry = fEntries[i];
        // A geometry key whose slot shows the number recorded holds it in
        // the JSON too (the bounds were just written to the keys): the swap
        // would change nothing there, and the JSON is not read for it.
        if (fBoundsFirst && sameCount && entry.fPosition >= 0 && fObject->GeometryKeyHolds(entry.fKey, entry.fValue)) {
            place[i] = entry.fPosition;
            continue;
        }
        VIndex found = -1;
        if (entry.fPosition >= 0) {
            if (const VString* name = json->GetNthName(entry.fPosition);
                name != nullptr && formeditor::SameKeyText(*name, *entry.fKey))
                found = entry.fPosition;
        } else if (sameCount && entry.fValue.IsUndefined()) {
            place[i] = -1;
            continue;
        }
        if (found < 0)
            found = json->IndexOfProperty(*entry.fKey);
        place[i] = int32_t(found);
        if (found < 0) {
            if (!entry.fValue.IsUndefined())
                return false;
            continue;
        }
        VJSONValue* value = json->GetNthValueRef(found);
        if (value == nullptr || value->IsUndefined() || value->IsObject() || value->IsArray() ||
            entry.fValue.IsUndefined() || entry.fValue.IsObject() || entry.fValue.IsArray())
            return false;
        here[i] = value;
    }
    // The values now, which the record keeps once the object has reloaded
    // from the values put back.
    VJSONValue now[Entries::kInline];
    for (size_t i = 0; i < count; ++i)
        if (here[i] != nullptr) {
            now[i] = std::move(*here[i]);
            *here[i] = fEntries[i].fValue;
        }
    // Written in place: the object has as many keys as when looked at.
    fRecordedCount = json->GetCount();
    fValuesInJSON = true;
    (void)fObject->ApplyUndoCommand(*this);
    fValuesInJSON = false;
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = fEntries[i];
        entry.fPosition = place[i];
        if (here[i] != nullptr)
            entry.fValue = std::move(now[i]);
    }
    return true;
}

const VJSONValue* VJSONUndo_JSONProp::GetWrittenValue(const VJSONLayoutProp& inSlot, size_t inPlace) const
{
    if (!fValuesInJSON)
        return nullptr;
    if (inPlace < fEntries.size())
        if (const Entry& entry = fEntries[inPlace]; entry.fKey == inSlot.GetKey())
            return &entry.fValue;
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (const Entry& entry = fEntries[i]; entry.fKey == inSlot.GetKey())
            return &entry.fValue;
    return nullptr;
}

void VJSONUndo_JSONProp::ReloadSlot(VJSONLayoutProp& ioSlot, VJSONFormPropsAccessor& ioAccessor, size_t inPlace) const
{
    // A key whose value the run left as it was (most keys of a geometry
    // record) needs no reload where the slot shows that value already.
    if (const VJSONValue* written = GetWrittenValue(ioSlot, inPlace)) {
        if (!ioSlot.ShowsOwn(*written))
            ioSlot.LoadOwn(ioAccessor, *written);
    } else
        ioSlot.Reload(ioAccessor);
}

VJSONUndo_CreateWidgetCmd::VJSONUndo_CreateWidgetCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject)
    : fDocument(inDocument), fObject(inObject)
{}

VUndoCmd* VJSONUndo_CreateWidgetCmd::Run()
{
    // The object leaves the document into the reverse record, which puts
    // it back on its page when the creation is redone.
    if (fDocument == nullptr || fObject == nullptr)
        return nullptr;
    const int page = fDocument->GetPageOfObject(fObject);
    VJsonLayoutObject* object = fObject;
    fObject = nullptr;
    if (page < 0 || !fDocument->RemoveObject(object))
        return nullptr;
    object->DeselectObject();
    return new VJSONUndo_DeleteWidgetCmd(fDocument, object, page);
}

VJSONUndo_File::VJSONUndo_File(VJSONLayoutDocument* inDocument, const VString& inPath)
    : fDocument(inDocument), fPath(inPath)
{
    if (fDocument == nullptr || VJSONLayoutDocument::CheckMethodReference(inPath) != VE_OK ||
        !fDocument->ResolveFormPath(inPath, fFile)) {
        fRefused = true;
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 619), inPath);
        return;
    }
    const std::string file = fFile.GetPath().ToStdString();
    std::error_code ec;
    fExisted = std::filesystem::is_regular_file(file, ec);
    if (!fExisted)
        return;
    std::ifstream in(file, std::ios::binary);
    fContent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 9), inPath);
}

VUndoCmd* VJSONUndo_File::Run()
{
    if (fRefused)
        return nullptr;
    // The reverse sees the file as this run finds it.
    VJSONUndo_File* reverse = NewReverse();
    const std::string file = fFile.GetPath().ToStdString();
    std::error_code ec;
    if (fExisted) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        // Written beside the file and moved over it: a failed write leaves
        // the file as it was.
        const std::string temporary = file + ".undo~";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(fContent.data(), std::streamsize(fContent.size()));
        out.close();
        if (!out.good() || (std::filesystem::rename(temporary, file, ec), ec)) {
            std::filesystem::remove(temporary, ec);
            (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 9), fPath);
        }
        return reverse;
    }
    if (!std::filesystem::exists(file, ec))
        return reverse;
    VString extension;
    if (IsMethodFileRecord() && fFile.GetExtension(extension) &&
        extension.EqualToString(VString(k8ZMethodExtension), false)) {
        V8ZDatabase* database = fDocument->GetDatabase();
        IDatabaseMethods* methods = database != nullptr ? GetDatabaseMethods(database) : nullptr;
        VFileMethodRepository* files = methods != nullptr ? methods->GetMethodFiles() : nullptr;
        VRefPtr<VFile> handle(new VFile(fFile), false);
        const int32_t id = files != nullptr ? files->GetMethodID(handle.Get(), false) : 0;
        if (id != 0) {
            CloseMethodEditor(database, id);
            if (VError err = files->Delete(id); err != VE_OK)
                (void)vThrowError(err, fPath);
            return reverse;
        }
    }
    if (!std::filesystem::remove(file, ec) || ec)
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 9), fPath);
    return reverse;
}

VJSONUndo_ObjZOrder::VJSONUndo_ObjZOrder(VJSONLayoutDocument* inDocument)
    : fDocument(inDocument), fPage(inDocument->GetCurrentPage()), fOrder(inDocument->SaveObjectZOrder())
{}

VUndoCmd* VJSONUndo_ObjZOrder::Run()
{
    fDocument->SetCurrentPage(fPage);
    auto* reverse = new VJSONUndo_ObjZOrder(fDocument);
    fDocument->SetObjectZOrder(fOrder);
    return reverse;
}

VJSONUndo_EntryOrder::VJSONUndo_EntryOrder(VJSONLayoutDocument* inDocument)
    : fDocument(inDocument), fPage(inDocument->GetCurrentPage())
{
    if (VJSONLayoutEntryOrder* order = inDocument->GetEntryOrder(fPage))
        fOrder = *order;
}

VUndoCmd* VJSONUndo_EntryOrder::Run()
{
    fDocument->SetCurrentPage(fPage);
    auto* reverse = new VJSONUndo_EntryOrder(fDocument);
    if (VJSONLayoutEntryOrder* order = fDocument->GetEntryOrder(fPage)) {
        *order = fOrder;
        order->_ComputeEntryOrderIndex();
    }
    return reverse;
}

VJSONUndo_NamedSelectionManager::VJSONUndo_NamedSelectionManager(VJSONLayoutDocument* inDocument)
    : fDocument(inDocument), fPage(inDocument->GetCurrentPage())
{
    if (VLayoutNamedSelectionMgr* groups = inDocument->GetNamedSelections(fPage))
        for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups())
            fGroups.push_back({group, group->GetMembers(), group->GetMaster()});
}

VUndoCmd* VJSONUndo_NamedSelectionManager::Run()
{
    fDocument->SetCurrentPage(fPage);
    VLayoutNamedSelectionMgr* groups = fDocument->GetNamedSelections(fPage);
    if (groups == nullptr)
        return nullptr;
    auto* reverse = new VJSONUndo_NamedSelectionManager(fDocument);
    for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups())
        group->RemoveAll(false);
    groups->Clear();
    for (const Kept& kept : fGroups) {
        kept.fGroup->RemoveAll(false);
        for (VJsonLayoutObject* member : kept.fMembers)
            kept.fGroup->Add(member);
        kept.fGroup->SetMaster(kept.fMaster);
        groups->Add(kept.fGroup);
    }
    return reverse;
}

VUndoCmd* VJSONUndo_ChangePageCmd::Run()
{
    auto* reverse = new VJSONUndo_ChangePageCmd(fDocument, fDocument->GetCurrentPage());
    fDocument->GotoPage(fPage, false);
    return reverse;
}

VUndoCmd* VJSONUndo_InsertPageCmd::Run()
{
    VJSONValue stored = fDocument->GetStoredPage(fPage);
    fDocument->DeletePage(fPage, false);
    return new VJSONUndo_DeletePageCmd(fDocument, fPage, stored);
}

VUndoCmd* VJSONUndo_DeletePageCmd::Run()
{
    if (fDocument->InsertPage(fPage, false) != 0)
        return nullptr;
    fDocument->SetStoredPage(fPage, fJSON);
    return new VJSONUndo_InsertPageCmd(fDocument, fPage);
}

VJSONUndo_DeleteWidgetCmd::VJSONUndo_DeleteWidgetCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject,
                                                     int inPage, const VString& inMethodPath,
                                                     const VString& inMethodText)
    : fDocument(inDocument), fObject(inObject), fPage(inPage)
{
    if (!inMethodPath.IsEmpty())
        fMethods.push_back({inObject, inMethodPath, inMethodText});
}

VJSONUndo_DeleteWidgetCmd::~VJSONUndo_DeleteWidgetCmd()
{
    if (!fInDocument)
        delete fObject;
}

void VJSONUndo_DeleteWidgetCmd::AddDeletedMethod(VJsonLayoutObject* inOwner, const VString& inMethodPath,
                                                 const VString& inMethodText)
{
    if (inOwner != nullptr && !inMethodPath.IsEmpty())
        fMethods.push_back({inOwner, inMethodPath, inMethodText});
}

VUndoCmd* VJSONUndo_DeleteWidgetCmd::Run()
{
    if (fObject == nullptr)
        return nullptr;
    auto* reverse = new VJSONUndo_DeleteWidgetCmd(fDocument, fObject, fPage);
    reverse->fMethods = fMethods;
    if (fInDocument) {
        // Deleted again (a redo): the object and its files go as they did,
        // the files through the method repository.
        for (const DeletedMethod& method : fMethods)
            (void)method.fOwner->DeleteObjectMethod(true);
        (void)fDocument->RemoveObject(fObject);
    } else {
        for (const DeletedMethod& method : fMethods)
            (void)fDocument->CreateMethodFile(method.fPath, method.fText, false);
        fDocument->AddObjectToPage(fObject, fPage);
        reverse->fInDocument = true;
    }
    fObject = nullptr;
    return reverse;
}

VJSONUndo_NameObjectCmd::VJSONUndo_NameObjectCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject)
    : fDocument(inDocument), fObject(inObject), fName(inObject->GetName())
{}

VUndoCmd* VJSONUndo_NameObjectCmd::Run()
{
    auto* reverse = new VJSONUndo_NameObjectCmd(fDocument, fObject);
    VString name = fName;
    if (!fDocument->RenameObject(fObject, name, false)) {
        delete reverse;
        return nullptr;
    }
    return reverse;
}

VJSONUndo_VarNameCmd::VJSONUndo_VarNameCmd(VJsonLayoutObject* inObject) : fObject(inObject)
{
    if (fObject != nullptr)
        fObject->GetVarName(fName);
}

VUndoCmd* VJSONUndo_VarNameCmd::Run()
{
    if (fObject == nullptr)
        return nullptr;
    auto* reverse = new VJSONUndo_VarNameCmd(fObject);
    fObject->SetVarName(fName);
    return reverse;
}

VJSONUndo_RenameNamedSelection::VJSONUndo_RenameNamedSelection(VLayoutNamedSelectionMgr::Group inGroup)
    : fGroup(std::move(inGroup))
{
    if (fGroup)
        fName = fGroup->GetName();
}

VUndoCmd* VJSONUndo_RenameNamedSelection::Run()
{
    if (!fGroup)
        return nullptr;
    auto* reverse = new VJSONUndo_RenameNamedSelection(fGroup);
    fGroup->SetName(fName);
    return reverse;
}

VJSONUndo_RenameForm::VJSONUndo_RenameForm(VJSONLayoutDocument* inDocument)
    : fDocument(inDocument), fName(inDocument->GetName())
{}

VUndoCmd* VJSONUndo_RenameForm::Run()
{
    auto* reverse = new VJSONUndo_RenameForm(fDocument);
    if (!fDocument->_SetFormName(fName)) {
        delete reverse;
        return nullptr;
    }
    fDocument->FormNameChanged();
    return reverse;
}

VUndoCmd* VJSONUndo_DefaultJsonButtonCmd::Run()
{
    auto* reverse = new VJSONUndo_DefaultJsonButtonCmd(fButton, fButton->IsDefaultButton());
    fButton->SetDefaultButton(fWasDefault, true);
    return reverse;
}

VUndoCmd* VJSONUndo_ChangeBounds::Run()
{
    auto* reverse = new VJSONUndo_ChangeBounds(fDocument, fDocument->SwitchObjSelPos(fData));
    fDocument->RestorePos(fData);
    return reverse;
}

}   // namespace ovak
