// The key capture dialog ("GetKeys"): wherever a keyboard shortcut is
// defined, the user presses the key combination, adjusts the modifiers with
// four check boxes ("mod1" Command, "mod2" Shift, "mod3" Option, "mod4"
// Control), may clear the key ("bClear5"), and validates or cancels.
// Thread rule: the task owning the user interface.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

// The modifier bits of a key description.
enum : uint16_t {
    kModKey_Command = 1,
    kModKey_Shift = 2,
    kModKey_ShiftLock = 4,
    kModKey_Option = 8,
    kModKey_Control = 16,
};

// A key description in both forms: the legacy one (a one-character Pascal
// string and a legacy platform key code) and the toolbox one.
struct GetModKeyStruct {
    uint8_t fLegacyChar[2] = {0, 0};   // length byte, character
    uint8_t fLegacyKeyCode = 0;
    VString fKeyText;
    uint32_t fKeyCode = 0;
    uint16_t fModifiers = 0;
};

enum DialModKeysOption : int32_t {
    kModKeys_Toolbox = 0,
    // A menu shortcut: Command is implied unless the key is a navigation
    // key, and Control cannot be used.
    kModKeys_MenuShortcut = 1,
    kModKeys_Legacy = 2,
};

// Runs the dialog on the description: true when the user validated; the
// description changes only then.
bool DialModKeys(GetModKeyStruct& ioDescription, int32_t inOption);

// The keys of a project form object's shortcut edited in the dialog (the
// toolbox form): a key without a character goes by its name ("[F1]").
// True when the user validated.
struct ShortcutKeys {
    VString fKey;   // empty: no shortcut
    bool fAccel = false, fShift = false, fAlt = false, fControl = false;
};
bool EditShortcutKeys(ShortcutKeys& ioKeys);

// True while the key capture dialog is up (the application's own
// shortcuts are not taken then).
bool IsInsideKeyCaptureDialog();

class VShortcutEditorDelegate : public VObject, public I8ZDialogDelegate {
public:
    VShortcutEditorDelegate(int32_t inOption, const VString& inKeyText, uint32_t inKeyCode, uint16_t inModifiers)
        : fOption(inOption), fKeyText(inKeyText), fKeyCode(inKeyCode), fModifiers(inModifiers)
    {}

    void DoDialogWillShow(V8ZDialog* inDialog) override;
    bool DoDialogShortcut(V8ZDialog* inDialog, const VKeyEvent& inEvent) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inName) override;
    void Update(V8ZDialog* inDialog) const;

    const VString& GetKeyText() const { return fKeyText; }
    uint32_t GetKeyCode() const { return fKeyCode; }
    uint16_t GetModifiers() const { return fModifiers; }

private:
    bool _HasKey() const { return !fKeyText.IsEmpty() || fKeyCode != 0; }
    bool _IsMenuShortcut() const { return fOption == kModKeys_MenuShortcut; }
    void _SetBit(uint16_t inBits, bool inOn) { fModifiers = inOn ? (fModifiers | inBits) : (fModifiers & ~inBits); }

    int32_t fOption;
    VString fKeyText;
    uint32_t fKeyCode;
    uint16_t fModifiers;
};

}   // namespace ovak
