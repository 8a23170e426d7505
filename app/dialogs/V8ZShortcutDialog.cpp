// The key capture dialog.
#include "app/dialogs/detail/V8ZShortcutDialog.h"

#include <atomic>

#include "forms/model/VKeyNames.h"
#include "platform/gui/VEvent.h"

namespace ovak {

namespace {

// Lets the user press a key combination in a modal dialog and hands the result back to the caller.
// EditShortcutKeys converts a ShortcutKeys to and from the structure DialModKeys works on;
// DialModKeys seeds a delegate, runs the "GetKeys" form and copies the delegate's state out only
// on validation. While the form runs, the delegate's key text, key code and modifier bits are the
// reference, and Update redraws the controls from them. This counter is above zero during the
// modal run.
std::atomic<int32_t> sInsideKeyCapture{0};

const VString kKey("key"), kMod1("mod1"), kMod2("mod2"), kMod3("mod3"), kMod4("mod4"), kClear("bClear5");

// Non-toggle modifiers of a key event: Command, Shift, Option, Control.
constexpr uint32_t kKeyEventModifiers = 0x1B;

}   // namespace

bool IsInsideKeyCaptureDialog() { return sInsideKeyCapture.load() > 0; }

void VShortcutEditorDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (_IsMenuShortcut()) {
        // With a menu shortcut, Command is forced on and its box locked unless the key is a
        // navigation key, which may go without it.
        if (!IsNavigationKeyCode(fKeyCode)) {
            _SetBit(kModKey_Command, true);
            inDialog->SetEnabled(kMod1, false, false);
        }
        _SetBit(kModKey_Control, false);
        inDialog->SetLong(kMod4, 0);
        inDialog->SetEnabled(kMod4, false, false);
    }
    Update(inDialog);
}

bool VShortcutEditorDelegate::DoDialogShortcut(V8ZDialog* inDialog, const VKeyEvent& inEvent)
{
    // Each key event replaces the whole previous combination, modifiers included, so nothing
    // ticked earlier by hand survives it.
    fKeyText = inEvent.GetText();
    fKeyCode = inEvent.GetKeyCode();
    fModifiers = uint16_t(inEvent.GetModifiers() & kKeyEventModifiers);
    if (_IsMenuShortcut()) {
        // A menu shortcut never takes Control.
        _SetBit(kModKey_Control, false);
        if (_HasKey()) {
            if (IsNavigationKeyCode(fKeyCode)) {
                // An earlier ordinary key may have locked this box, so it has to be unlocked here.
                inDialog->SetEnabled(kMod1, false, true);
            } else {
                _SetBit(kModKey_Command, true);
                inDialog->SetEnabled(kMod1, false, false);
            }
        }
    }
    Update(inDialog);
    inDialog->AskSynchronize();
    return true;
}

void VShortcutEditorDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inName)
{
    const bool on = inDialog->GetLong(inName) != 0;
    if (inName.EqualToString(kMod1, true)) {
        // A refused click changes no bit; the Update at the end puts the box back to the stored
        // state.
        if (!_IsMenuShortcut() || IsNavigationKeyCode(fKeyCode))
            _SetBit(kModKey_Command, on);
    } else if (inName.EqualToString(kMod2, true)) {
        // Update ticks this box for either bit, so both are cleared first; otherwise unticking
        // would leave it ticked through kModKey_ShiftLock.
        _SetBit(kModKey_Shift | kModKey_ShiftLock, false);
        _SetBit(kModKey_Shift, on);
    } else if (inName.EqualToString(kMod3, true)) {
        _SetBit(kModKey_Option, on);
    } else if (inName.EqualToString(kMod4, true)) {
        if (!_IsMenuShortcut())
            _SetBit(kModKey_Control, on);
    } else if (inName.EqualToString(kClear, true)) {
        fKeyText.Clear();
        fKeyCode = 0;
        fModifiers = 0;
    } else {
        return;
    }
    Update(inDialog);
}

void VShortcutEditorDelegate::Update(V8ZDialog* inDialog) const
{
    VString shown;
    // Passes 0 for the modifiers because the four boxes show them separately.
    KeyString(shown, fKeyText, fKeyCode, 0);
    inDialog->SetString(kKey, shown, false);
    inDialog->SetLong(kMod1, (fModifiers & kModKey_Command) != 0 ? 1 : 0);
    inDialog->SetLong(kMod2, (fModifiers & (kModKey_Shift | kModKey_ShiftLock)) != 0 ? 1 : 0);
    inDialog->SetLong(kMod3, (fModifiers & kModKey_Option) != 0 ? 1 : 0);
    inDialog->SetLong(kMod4, (fModifiers & kModKey_Control) != 0 ? 1 : 0);
}

bool DialModKeys(GetModKeyStruct& ioDescription, int32_t inOption)
{
    VString text;
    uint32_t code = 0;
    if (inOption == kModKeys_Legacy) {
        // The legacy text is a length byte followed by the character, used only when both are
        // non-zero.
        if (ioDescription.fLegacyChar[0] != 0 && ioDescription.fLegacyChar[1] != 0)
            text.AppendUniChar(UniChar(ioDescription.fLegacyChar[1]));
        code = MacKeyCodeToKeyCode(ioDescription.fLegacyKeyCode);
    } else {
        text = ioDescription.fKeyText;
        code = ioDescription.fKeyCode;
    }
    VShortcutEditorDelegate delegate(inOption, text, code, ioDescription.fModifiers);

    sInsideKeyCapture.fetch_add(1);
    const bool validated = V8ZDialog::RunModal(VString("GetKeys"), &delegate) == V8ZDialog::kModal_Validated;
    // Lowered before the result is tested, so a cancelled dialog is uncounted too.
    sInsideKeyCapture.fetch_sub(1);
    if (!validated)
        return false;

    ioDescription.fKeyText = delegate.GetKeyText();
    ioDescription.fKeyCode = delegate.GetKeyCode();
    ioDescription.fModifiers = delegate.GetModifiers();
    if (inOption == kModKeys_Legacy) {
        const VString& key = delegate.GetKeyText();
        const UniChar c = key.IsEmpty() ? 0 : key[0];
        // Writes the same length-prefixed form: "K" gives 1 then 75, no text gives 0 then 0.
        ioDescription.fLegacyChar[0] = c == 0 ? 0 : 1;
        ioDescription.fLegacyChar[1] = uint8_t(c);
        ioDescription.fLegacyKeyCode = KeyCodeToMacKeyCode(delegate.GetKeyCode());
    }
    return true;
}

bool EditShortcutKeys(ShortcutKeys& ioKeys)
{
    GetModKeyStruct keys;
    // Key names are tried first; a result of 0 means the string is kept as typed text.
    if (const uint32_t named = VStringToKeyCode(ioKeys.fKey); named != 0)
        keys.fKeyCode = named;
    else
        keys.fKeyText = ioKeys.fKey;
    keys.fModifiers = uint16_t((ioKeys.fAccel ? kModKey_Command : 0) | (ioKeys.fShift ? kModKey_Shift : 0) |
                               (ioKeys.fAlt ? kModKey_Option : 0) | (ioKeys.fControl ? kModKey_Control : 0));
    if (!DialModKeys(keys, kModKeys_Toolbox))
        return false;
    // A typed character is the key; otherwise the key's name.
    ioKeys.fKey = keys.fKeyText;
    // Text of one character from 32 up is kept, so "K" stays "K". Empty text, longer text or a
    // control character such as 13 is replaced by the key code's name, or left empty when the code
    // is 0.
    if (ioKeys.fKey.GetLength() != 1 || ioKeys.fKey[0] < 32) {
        ioKeys.fKey.Clear();
        if (keys.fKeyCode != 0)
            KeyCodeToVString(keys.fKeyCode, ioKeys.fKey);
    }
    ioKeys.fAccel = (keys.fModifiers & kModKey_Command) != 0;
    ioKeys.fShift = (keys.fModifiers & (kModKey_Shift | kModKey_ShiftLock)) != 0;
    ioKeys.fAlt = (keys.fModifiers & kModKey_Option) != 0;
    ioKeys.fControl = (keys.fModifiers & kModKey_Control) != 0;
    return true;
}

}   // namespace ovak
