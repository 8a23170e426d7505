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
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

constexpr VUndoLayout::UndoSTRID kCreateUndoID = 3;
// A size the widget's best size gives.
constexpr short kBest = -1;

struct CreateKind {
    int fKind;
    const char* fType;
    short fWidth, fHeight;
};

// The kinds a new object may have, with the type word of their template.
constexpr CreateKind kCreateKinds[] = {
    {1, "rectangle", 100, 50},
    {3, "oval", 100, 50},
    {4, "line", 100, kBest},
    {5, "picture", 100, kBest},
    {7, "text", 100, kBest},
    {8, "groupBox", 100, 50},
    {11, "subform", 100, kBest},
    {13, "input", 100, kBest},
    {14, "button", kBest, kBest},
    {18, "pictureButton", kBest, kBest},
    {19, "buttonGrid", kBest, kBest},
    {20, "checkbox", kBest, kBest},
    {22, "radio", kBest, kBest},
    {26, "list", 100, kBest},
    {27, "combo", kBest, kBest},
    {28, "dropdown", kBest, kBest},
    {29, "picturePopup", kBest, kBest},
    {31, "tab", kBest, kBest},
    {33, "progress", 100, kBest},
    {34, "ruler", 100, kBest},
    {36, "splitter", 100, kBest},
    {37, "listbox", 100, kBest},
    {41, "webArea", kBest, kBest},
    {42, "write", 100, kBest},
    {43, "view", kBest, kBest},
    {44, "stepper", 100, kBest},
    {45, "spinner", 100, kBest},
};
constexpr CreateKind kCreatePlugin = {100, "plugin", 100, kBest};

const CreateKind* create_Find(int inKind)
{
    if (inKind >= 100)
        return &kCreatePlugin;
    for (const CreateKind& entry : kCreateKinds)
        if (entry.fKind == inKind)
            return &entry;
    return nullptr;
}

int16_t create_Clamp(int32_t inValue) { return int16_t(std::clamp<int32_t>(inValue, INT16_MIN, INT16_MAX)); }

}   // namespace

VJsonLayoutObject* VJSONLayoutDocument::CreateNewObject(int inKind, Point inPoint, bool inBestSize, bool inInsert)
{
    const CreateKind* kind = create_Find(inKind);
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
        if (width == kBest || height == kBest) {
            short bestWidth = 0, bestHeight = 0;
            object->BestSize(bestWidth, bestHeight);
            if (width == kBest)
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
