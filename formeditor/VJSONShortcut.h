// VJSONShortcut: the keyboard shortcut of an editor object of a JSON form,
// kept in its keys "shortcutKey" (the key's name or character) and the
// modifier flags "shortcutAccel", "shortcutCommand" (read as the
// accelerator), "shortcutControl", "shortcutShift" and "shortcutAlt". A
// widget with a shortcut owns one and binds it with its other slots.
// The property list edits it as one property (253): a JSON object of those
// keys in, a display text out.
// Thread rule: the task of the form editor, as its object.
#pragma once

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VJSONLayoutProp.h"

namespace ovak {

class VJsonLayoutObject;
class VJSONUndo_JSONProp;

class VJSONShortcut {
public:
    void _InitProperties(VJsonLayoutObject& ioOwner);
    void Load(VJSONFormPropsAccessor& ioAccessor);
    void Reload(VJSONFormPropsAccessor& ioAccessor);
    // Removes every shortcut key: the type's shortcut (none) again.
    void Default(VJSONFormPropsAccessor& ioAccessor);
    // Takes the shortcut keys of the object; a key it lacks (or gives
    // another kind) is removed. An empty "shortcutKey" removes the
    // shortcut.
    void Set(const VJSONObject& inValue, VJSONFormPropsAccessor& ioAccessor);

    // The modifiers' symbols (accelerator, option, shift, control) then
    // the key, joined by "+" ("\u2318+\u21E7+K"); the modifiers alone without
    // a key; "shortcutCommand" is not shown.
    VString GetDisplayText() const;
    // No shortcut key of the object's own.
    bool IsDefault() const;
    const VString& GetKey() const { return fKey.Get(); }

    // A record of the shortcut keys (owned by the caller).
    VJSONUndo_JSONProp* CreateUndo(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID) const;

    // The keys as the key capture dialog edits them: the key (empty: no
    // shortcut) and the modifiers.
    struct Keys {
        VString fKey;
        bool fAccel = false, fShift = false, fAlt = false, fControl = false;
    };
    Keys GetKeys() const;
    // An empty key removes the shortcut.
    void SetKeys(const Keys& inKeys, VJSONFormPropsAccessor& ioAccessor);
    // The key capture dialog, set by the application at start-up: true when
    // the user validated the keys. Without one, shortcuts are not edited.
    using KeyEditor = bool (*)(Keys& ioKeys);
    static void SetKeyEditor(KeyEditor inEditor);
    static KeyEditor GetKeyEditor();

private:
    VJSONLayoutProp_VString fKey;
    VJSONLayoutProp_bool fAccel, fCommand, fControl, fShift, fAlt;
};

}   // namespace ovak
