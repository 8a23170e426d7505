// The keyboard shortcut keys of an editor object, its display text and its
// undo record.
#include "formeditor/VJSONShortcut.h"

#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONFormKeys.h"

namespace ovak {

namespace K = VJSONFormKeys;

// Gives each slot its JSON key and its starting value, an empty key or a false flag. This has to
// come before Set, which dereferences each flag's GetKey() to look the flag up in the object it is
// given.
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
    // The casts give the braced list a single element type. The string slot and the bool slots are
    // different classes, so the loop could not deduce one without them.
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
    // Modifiers without a key are not kept: an object holding only "shortcutShift": true ends here
    // with all six slots reset.
    if (!inValue.GetPropertyAsString(K::shortcutKey, key) || key.IsEmpty()) {
        Default(ioAccessor);
        return;
    }
    // Clears the previous shortcut first, so that its flags cannot survive into the new one.
    // Replacing Shift+K by an object with just the key L leaves L without Shift.
    Default(ioAccessor);
    fKey.Set(key, ioAccessor, nullptr);
    // A flag the object gives as a boolean takes it; the others stay off.
    for (VJSONLayoutProp_bool* flag : {&fAccel, &fCommand, &fControl, &fShift, &fAlt}) {
        bool on = false;
        // A flag given as false is passed to its slot too, whereas SetKeys writes only the flags
        // that are on.
        if (inValue.GetPropertyAsBool(*flag->GetKey(), on))
            flag->Set(on, ioAccessor, nullptr);
    }
}

VString VJSONShortcut::GetDisplayText() const
{
    // The accelerator, option, shift and control symbols, then the key;
    // "shortcutCommand" is not shown.
    VString text;
    const std::pair<bool, UniChar> parts[] = {
        {fAccel.Get(), 0x2318}, {fAlt.Get(), 0x2325}, {fShift.Get(), 0x21E7}, {fControl.Get(), 0x2303}};
    for (const auto& [on, symbol] : parts)
        if (on) {
            // The separator goes in only after earlier text, so a lone key K shows as "K" and not
            // "+K".
            if (!text.IsEmpty())
                text.AppendUniChar('+');
            text.AppendUniChar(symbol);
        }
    if (!fKey.Get().IsEmpty()) {
        if (!text.IsEmpty())
            text.AppendUniChar('+');
        text.AppendString(fKey.Get());
    }
    return text;
}

// One slot with a value of its own is enough to answer false, even a modifier flag with no key
// beside it.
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
    // AddProperty captures the values at the time of the call, so the record must be made before
    // the shortcut changes. The last argument makes Run write those values back to the JSON before
    // the object applies the record.
    auto* record = new VJSONUndo_JSONProp(&ioObject, inID, true);
    for (const VJSONLayoutProp* slot :
         {(const VJSONLayoutProp*)&fKey, (const VJSONLayoutProp*)&fAccel, (const VJSONLayoutProp*)&fCommand,
          (const VJSONLayoutProp*)&fControl, (const VJSONLayoutProp*)&fShift, (const VJSONLayoutProp*)&fAlt})
        record->AddProperty(*slot);
    return record;
}

namespace {
// One editor serves all shortcuts. It is null until SetKeyEditor is called, so callers of
// GetKeyEditor must test it.
VJSONShortcut::KeyEditor sKeyEditor = nullptr;
}   // namespace

void VJSONShortcut::SetKeyEditor(KeyEditor inEditor) { sKeyEditor = inEditor; }
VJSONShortcut::KeyEditor VJSONShortcut::GetKeyEditor() { return sKeyEditor; }

// Passing the result to SetKeys does not restore the same slots: with only fCommand and K set,
// fAccel comes back true, and SetKeys then stores K with fAccel and leaves fCommand at its
// default.
VJSONShortcut::Keys VJSONShortcut::GetKeys() const
{
    Keys keys;
    keys.fKey = fKey.Get();
    // "shortcutCommand" is read as the accelerator.
    keys.fAccel = fAccel.Get() || fCommand.Get();
    keys.fShift = fShift.Get();
    keys.fAlt = fAlt.Get();
    keys.fControl = fControl.Get();
    return keys;
}

void VJSONShortcut::SetKeys(const Keys& inKeys, VJSONFormPropsAccessor& ioAccessor)
{
    Default(ioAccessor);
    // The reset above has already removed the old shortcut, so modifiers that come with an empty
    // key are dropped.
    if (inKeys.fKey.IsEmpty())
        return;
    fKey.Set(inKeys.fKey, ioAccessor, nullptr);
    const std::pair<VJSONLayoutProp_bool*, bool> flags[] = {
        {&fAccel, inKeys.fAccel}, {&fShift, inKeys.fShift}, {&fAlt, inKeys.fAlt}, {&fControl, inKeys.fControl}};
    // Flags that are off need no write, as Default has just reset them.
    for (const auto& [flag, on] : flags)
        if (on)
            flag->Set(true, ioAccessor, nullptr);
}

}   // namespace ovak
