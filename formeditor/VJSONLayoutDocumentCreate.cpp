// The form document's creation of new objects by object kind, each from its
// type's template, named freely and sized to its kind's default or best
// size; inserted, an object is in front of all others as one undo step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

constexpr VUndoLayout::UndoSTRID kCreateUndoID = 3;
// The kinds a new object may have, with the type word of their template and
// their size, as each type's widget registered them.
const VJsonWidgets::WidgetKind* create_Find(int inKind) { return VJsonWidgets::FindEditorKind(inKind); }

int16_t create_Clamp(int32_t inValue) { return int16_t(std::clamp<int32_t>(inValue, INT16_MIN, INT16_MAX)); }

}   // namespace

VJsonLayoutObject* VJSONLayoutDocument::CreateNewObject(int inKind, Point inPoint, bool inBestSize, bool inInsert)
{
    const VJsonWidgets::WidgetKind* kind = create_Find(inKind);
    if (kind == nullptr || (inInsert && (!fPages || !fEditable)))
        return nullptr;
    VRefPtr<VJSONObject> json = AdoptRef(VJsonWidgetTemplateMgr::NewWidgetJSON(VString(kind->fType)));
    if (!json)
        return nullptr;
    fPostInit.clear();
    VJsonLayoutObject* object = nullptr;
    if (!VJsonLayoutObject::CreateFromJSON(VString(), VJSONValue(json.Get()), this, object) || object == nullptr)
        return nullptr;
    object->NameObject();
    // What the object holds (list box columns and the like) named in turn.
    std::vector<VJsonLayoutObject*> pending;
    pending.swap(fPostInit);
    for (VJsonLayoutObject* held : pending)
        if (held != nullptr)
            held->NameObject();
    Rect bounds{inPoint.v, inPoint.h, inPoint.v, inPoint.h};
    if (inBestSize) {
        short width = kind->fWidth, height = kind->fHeight;
        if (width == VJsonWidgets::kBestSize || height == VJsonWidgets::kBestSize) {
            short bestWidth = 0, bestHeight = 0;
            object->BestSize(bestWidth, bestHeight);
            if (width == VJsonWidgets::kBestSize)
                width = bestWidth;
            height = bestHeight;
        }
        bounds.right = create_Clamp(inPoint.h + width);
        bounds.bottom = create_Clamp(inPoint.v + height);
    }
    object->SetBounds(bounds);
    object->Bounds2Props();
    if (!inInsert)
        return object;
    DeselectAll();
    fUndo.StartCmd(kCreateUndoID);
    fUndo.AddCmd(new VJSONUndo_ObjZOrder(this));
    fUndo.AddCmd(new VJSONUndo_EntryOrder(this));
    fUndo.AddCmd(new VJSONUndo_CreateWidgetCmd(this, object));
    AddObjectToPage(object, fCurrentPage);
    if (VJSONLayoutEntryOrder* order = GetEntryOrder(-1); order != nullptr && order->IsExplicit())
        AppendToEntryOrder(object);
    TouchGeometryStamp();
    fDirty = true;
    return object;
}

}   // namespace ovak
