// The description an object gives of itself to the language: its
// definition with what its methods may have changed since it loaded (moved,
// hidden, given another border, other drag and drop modes or events).
#include <cmath>

#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VDragDropSettings.h"
#include "platform/core/VJSONValue.h"

using namespace ovak;

namespace {

// The definition's own "type": the objects that describe no appearance and
// those that run no events.
bool IsOneOf(const VString& inType, std::initializer_list<const char*> inTypes)
{
    for (const char* type : inTypes)
        if (inType.EqualToString(VString(type), true))
            return true;
    return false;
}

const char* SizingOf(uint8_t inFlags, uint8_t inMove, uint8_t inGrow)
{
    if ((inFlags & inMove) != 0)
        return "move";
    return (inFlags & inGrow) != 0 ? "grow" : "fixed";
}

const char* DragModeOf(uint8_t inAutomatic, uint8_t inCustom)
{
    if (inAutomatic != 0)
        return "automatic";
    return inCustom != 0 ? "custom" : "none";
}

}   // namespace

VJSONObject* VFormObject_runtime::RetainBaseJSONDescription() const
{
    VRefPtr<VJSONObject> description = AdoptRef(RetainDefinitionCopy());
    const obj* record = fRecord != nullptr ? *fRecord : nullptr;
    if (record == nullptr)
        return description.Forget();
    auto number = [&](const char* inKey, double inValue) {
        (void)description->SetProperty(VString(inKey), VJSONValue(std::round(inValue)));
    };
    auto word = [&](const char* inKey, const char* inValue) {
        (void)description->SetProperty(VString(inKey), VJSONValue(VString(inValue)));
    };
    // The rectangle as it is now, by its four edges.
    const VRect bounds = GetDesignRect();
    (void)description->RemoveProperty(VString("width"));
    (void)description->RemoveProperty(VString("height"));
    number("left", bounds.x);
    number("top", bounds.y);
    number("right", bounds.x + bounds.width);
    number("bottom", bounds.y + bounds.height);
    word("sizingX", SizingOf(record->resizeFlags, kObjResize_MoveX, kObjResize_GrowX));
    word("sizingY", SizingOf(record->resizeFlags, kObjResize_MoveY, kObjResize_GrowY));
    static const char* const kRowVisibility[] = {"visible", "selectedRows", "unselectedRows"};
    word("visibility",
         IsHidden() ? "hidden" : kRowVisibility[record->listRowVisibility <= 2 ? record->listRowVisibility : 0]);
    VString type;
    (void)description->GetPropertyAsString(VString("type"), type);
    if (!IsOneOf(type, {"picture", "combo", "dropdown", "button", "radio", "checkbox", "groupBox", "rectangle", "line",
                        "oval", "tab"}))
        VJSONForm::ConvertAppearanceToJSON(GetAppearance(), description.Get());
    if (const VDragDropSettings* settings = GetDragDropSettings()) {
        word("dragging", DragModeOf(type.EqualToString(VString("list"), true) ? 0 : settings->fAutomaticDrag,
                                    settings->fDraggable));
        word("dropping", DragModeOf(settings->fAutomaticDrop, settings->fDroppable));
    }
    if (!IsOneOf(type, {"text", "picture", "groupBox", "rectangle", "line", "oval"})) {
        // The events its method runs for now (a method may have changed
        // them); an object without a method keeps what its definition says.
        VBitField<64> flags;
        if (GetScriptFlags(flags)) {
            (void)description->RemoveProperty(VString("events"));
            VJSONForm::ConvertScriptFlagsToJSON(flags, description.Get());
        }
    }
    return description.Forget();
}
