// The description an object gives of itself to the language: its
// definition with what its methods may have changed since it loaded (moved,
// hidden, given another border, other drag and drop modes or events).
#include <cmath>

#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/records/VFormRecords.h"
#include "forms/records/VDragDropSettings.h"
#include "platform/core/VJSONValue.h"

using namespace ovak;

namespace {

// The "type" a user type describes itself with (none for the others), and
// whether it also describes its appearance.
struct DescribedType {
    const char* fType;
    bool fAppearance;
};

DescribedType DescribedTypeOf(int32_t inUserType)
{
    switch (inUserType) {
        case 1:
            return {"text", true};
        case 2:
            return {"picture", false};
        case 3:
        case 4:
            return {"input", true};
        case 6:
            return {"list", true};
        case 7:
            return {"listbox", true};
        case 11:
            return {"combo", false};
        case 12:
        case 13:
            return {"dropdown", false};
        case 14:
            return {"picturePopup", true};
        case 15:
        case 16:
        case 17:
        case 18:
            return {"button", false};
        case 19:
        case 24:
            return {"pictureButton", true};
        case 20:
            return {"buttonGrid", true};
        case 22:
        case 23:
            return {"radio", false};
        case 25:
        case 26:
            return {"checkbox", false};
        case 27:
            return {"progress", true};
        case 29:
            return {"ruler", true};
        case 30:
            return {"groupBox", false};
        case 31:
        case 33:
            return {"rectangle", false};
        case 32:
            return {"line", false};
        case 34:
            return {"oval", false};
        case 36:
            return {"splitter", true};
        case 37:
            return {"tab", false};
        case 38:
            return {"plugin", true};
        case 39:
            return {"subform", true};
        case 40:
            return {"webArea", true};
        case 41:
            return {"write", true};
        case 42:
            return {"view", true};
        default:
            return {nullptr, true};
    }
}

// Static texts, pictures and the shapes run no events.
bool RunsEvents(int32_t inUserType)
{
    return inUserType != 1 && inUserType != 2 && !(inUserType >= 30 && inUserType <= 34);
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
    VRefPtr<VJSONObject> definition = AdoptRef(RetainDefinitionCopy());
    const obj* record = fRecord != nullptr ? *fRecord : nullptr;
    if (record == nullptr)
        return definition.Forget();
    // The keys of the object as it is now come first, in their order; the
    // rest of its definition follows.
    VRefPtr<VJSONObject> description = AdoptRef(new VJSONObject());
    auto number = [&](const char* inKey, double inValue) {
        (void)description->SetProperty(VString(inKey), VJSONValue(std::round(inValue)));
    };
    auto word = [&](const char* inKey, const char* inValue) {
        (void)description->SetProperty(VString(inKey), VJSONValue(VString(inValue)));
    };
    const VRect bounds = GetDesignRect();
    number("left", bounds.x);
    number("top", bounds.y);
    number("right", bounds.x + bounds.width);
    number("bottom", bounds.y + bounds.height);
    word("sizingX", SizingOf(record->resizeFlags, kObjResize_MoveX, kObjResize_GrowX));
    word("sizingY", SizingOf(record->resizeFlags, kObjResize_MoveY, kObjResize_GrowY));
    static const char* const kRowVisibility[] = {"visible", "selectedRows", "unselectedRows"};
    word("visibility",
         IsHidden() ? "hidden" : kRowVisibility[record->listRowVisibility <= 2 ? record->listRowVisibility : 0]);
    const int32_t userType = GetUserType();
    const DescribedType described = DescribedTypeOf(userType);
    if (described.fType != nullptr)
        word("type", described.fType);
    for (VJSONPropertyConstIterator it(definition.Get()); it.IsValid(); ++it) {
        const VString& key = it.GetName();
        if (!description->HasProperty(key) && !key.EqualToString(VString("width"), true) &&
            !key.EqualToString(VString("height"), true) && !key.EqualToString(VString("type"), true))
            (void)description->SetProperty(key, it.GetValue());
    }
    if (described.fAppearance)
        VJSONForm::ConvertAppearanceToJSON(GetAppearance(), description.Get());
    if (const VDragDropSettings* settings = GetDragDropSettings()) {
        word("dragging", DragModeOf(userType == 6 ? 0 : settings->fAutomaticDrag, settings->fDraggable));
        word("dropping", DragModeOf(settings->fAutomaticDrop, settings->fDroppable));
    }
    if (RunsEvents(userType)) {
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
