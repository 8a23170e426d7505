// The keyboard shortcut keys of an editor object, its display text and its
// undo record.
#include "formeditor/VJSONShortcut.h"

#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONFormKeys.h"

namespace ovak {

namespace K = VJSONFormKeys;

void VJSONShortcut::_InitProperties(VJsonLayoutObject& ioOwner)
{
    ioOwner.InitProp(fKey, VString(), &K::shortcutKey, true);
    ioOwner.InitProp(fAccel, false, &K::shortcutAccel, true);
    ioOwner.InitProp(fCommand, false, &K::shortcutCommand, true);
    ioOwner.InitProp(fControl, false, &K::shortcutControl, true);
    ioOwner.InitProp(fShift, false, &K::shortcutShift, true);
    ioOwner.InitProp(fAlt, false, &K::shortcutAlt, true);
}

void VJSONShortcut::Load(VJSONFormPropsAccessor& ioAccessor)
{
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fKey, (VJSONLayoutProp*)&fAccel, (VJSONLayoutProp*)&fCommand,
                                  (VJSONLayoutProp*)&fControl, (VJSONLayoutProp*)&fShift, (VJSONLayoutProp*)&fAlt})
        slot->Load(ioAccessor);
}

void VJSONShortcut::Reload(VJSONFormPropsAccessor& ioAccessor)
{
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fKey, (VJSONLayoutProp*)&fAccel, (VJSONLayoutProp*)&fCommand,
                                  (VJSONLayoutProp*)&fControl, (VJSONLayoutProp*)&fShift, (VJSONLayoutProp*)&fAlt})
        slot->Reload(ioAccessor);
}

void VJSONShortcut::Default(VJSONFormPropsAccessor& ioAccessor)
{
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fKey, (VJSONLayoutProp*)&fAccel, (VJSONLayoutProp*)&fCommand,
                                  (VJSONLayoutProp*)&fControl, (VJSONLayoutProp*)&fShift, (VJSONLayoutProp*)&fAlt})
        slot->Default(ioAccessor);
}

void VJSONShortcut::Set(const VJSONObject& inValue, VJSONFormPropsAccessor& ioAccessor)
{
    VString key;
    if (!inValue.GetPropertyAsString(K::shortcutKey, key) || key.IsEmpty()) {
        Default(ioAccessor);
        return;
    }
    fKey.Set(key, ioAccessor, nullptr);
    // Only flags that are set are written, as the runtime reads them.
    for (VJSONLayoutProp_bool* flag : {&fAccel, &fCommand, &fControl, &fShift, &fAlt}) {
        bool on = false;
        if (inValue.GetPropertyAsBool(*flag->GetKey(), on) && on)
            flag->Set(true, ioAccessor, nullptr);
        else
            flag->Default(ioAccessor);
    }
}

VString VJSONShortcut::GetDisplayText() const
{
    VString text;
    if (fKey.Get().IsEmpty())
        return text;
    const std::pair<bool, const char*> parts[] = {{fAccel.Get() || fCommand.Get(), "Accel"},
                                                  {fControl.Get(), "Ctrl"},
                                                  {fShift.Get(), "Shift"},
                                                  {fAlt.Get(), "Alt"}};
    for (const auto& [on, name] : parts)
        if (on) {
            text.AppendString(VString(name));
            text.AppendUniChar('+');
        }
    text.AppendString(fKey.Get());
    return text;
}

bool VJSONShortcut::IsDefault() const
{
    for (const VJSONLayoutProp* slot :
         {(const VJSONLayoutProp*)&fKey, (const VJSONLayoutProp*)&fAccel, (const VJSONLayoutProp*)&fCommand,
          (const VJSONLayoutProp*)&fControl, (const VJSONLayoutProp*)&fShift, (const VJSONLayoutProp*)&fAlt})
        if (!slot->IsDefault())
            return false;
    return true;
}

VJSONUndo_JSONProp* VJSONShortcut::CreateUndo(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID) const
{
    auto* record = new VJSONUndo_JSONProp(&ioObject, inID, true);
    for (const VJSONLayoutProp* slot :
         {(const VJSONLayoutProp*)&fKey, (const VJSONLayoutProp*)&fAccel, (const VJSONLayoutProp*)&fCommand,
          (const VJSONLayoutProp*)&fControl, (const VJSONLayoutProp*)&fShift, (const VJSONLayoutProp*)&fAlt})
        record->AddProperty(*slot);
    return record;
}

}   // namespace ovak
