// Small readers that the object builders share: keyboard shortcuts,
// tooltips, context menus, drag-and-drop settings, standard actions and picture
// paths, with the writers of shortcuts and picture paths for the
// converter of binary forms.
#include "designlists/VTipRef.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/records/VFormRecords.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/model/VKeyNames.h"
#include "pictures/V8ZPictureProxy.h"

namespace ovak {

namespace {

// Modifier bits of active-object shortcuts.
constexpr uint8_t kShortcutAccel = 1, kShortcutShift = 2, kShortcutAlt = 8, kShortcutControl = 16;

// Gives true only when the property can be read as a boolean and is true, so a missing key counts
// as false. The pointer is used unchecked: GetShortcut has ruled out null before its first call.
bool IsTrue(const VJSONObject* inJSON, const char* inKey)
{
    // Starting from false keeps the result defined even if the read fails without setting the
    // flag.
    bool flag = false;
    return inJSON->GetPropertyAsBool(VString(inKey), flag) && flag;
}

// One of "dragging" or "dropping" into its pair of flags.
void ReadDragMode(const VJSONObject* inJSON, const VString& inKey, bool inDefault, uint8_t& outAllowed,
                  uint8_t& outAutomatic)
{
    VJSONValue value;
    // The default covers only a missing key or object and sets both flags alike: true gives 1 and
    // 1, false gives 0 and 0.
    if (inJSON == nullptr || !jsonform::Value(inJSON, inKey, value)) {
        outAllowed = outAutomatic = inDefault ? 1 : 0;
        return;
    }
    const VString* word = value.GetStringPtr();
    // A value that is not text, like a word outside the three below, leaves both flags as the
    // caller had them; inDefault plays no part then.
    if (word == nullptr)
        return;
    if (word->EqualToStringRaw(VJSONFormKeys::automatic)) {
        outAllowed = outAutomatic = 1;
    } else if (word->EqualToStringRaw(VJSONFormKeys::custom)) {
        // The one mixed case: the operation is allowed but not automatic, so the pair is 1 and 0.
        outAllowed = 1;
        outAutomatic = 0;
    } else if (word->EqualToStringRaw(VJSONFormKeys::none)) {
        outAllowed = outAutomatic = 0;
    }
}

}  // namespace

// Fills the record's key and modifiers from the definition. Without a text under the key property
// nothing is changed, and the modifier properties are not looked at either.
void VJSONForm::GetShortcut(const VJSONObject* inJSON, lienobj& ioRecord) const
{
    VString key;
    if (inJSON == nullptr || !jsonform::String(inJSON, VJSONFormKeys::shortcutKey, key))
        return;
    // A code of 0 means that the text names no known key. The record then carries the text itself;
    // otherwise it carries the code and the text is cleared, so the key has one source.
    uint32_t code = VStringToKeyCode(key);
    if (code != 0) {
        ioRecord.shortcutKey = int32_t(code);
        ioRecord.shortcutText.Clear();
    } else {
        ioRecord.shortcutText = key;
    }
    // Bits are only added to those the record already has; a modifier property that is false
    // clears nothing.
    uint8_t modifiers = ioRecord.shortcutModifiers;
    // Both names set the same bit, so having the two of them true is the same as having one.
    if (IsTrue(inJSON, "shortcutAccel") || IsTrue(inJSON, "shortcutCommand"))
        modifiers |= kShortcutAccel;
    if (IsTrue(inJSON, "shortcutControl"))
        modifiers |= kShortcutControl;
    if (IsTrue(inJSON, "shortcutShift"))
        modifiers |= kShortcutShift;
    if (IsTrue(inJSON, "shortcutAlt"))
        modifiers |= kShortcutAlt;
    ioRecord.shortcutModifiers = modifiers;
}

// Writes the properties that GetShortcut reads. A nonzero key code wins over inText, which is used
// only when the code is 0.
void VJSONForm::ConvertShortcutToJSON(const VString* inText, uint32_t inKeyCode, uint8_t inModifiers,
                                      VJSONObject* ioJSON)
{
    if (ioJSON == nullptr)
        return;
    VString text;
    if (inKeyCode != 0)
        KeyCodeToVString(inKeyCode, text);
    else if (inText != nullptr)
        text = *inText;
    // Without a key no modifier is written either, since GetShortcut ignores modifiers that have
    // no key.
    if (text.IsEmpty())
        return;
    (void)ioJSON->SetPropertyAsString(VJSONFormKeys::shortcutKey, text);
    // "shortcutCommand" is read as the accelerator but never written.
    static const std::pair<uint8_t, const char*> kBits[] = {{kShortcutAccel, "shortcutAccel"},
                                                            {kShortcutControl, "shortcutControl"},
                                                            {kShortcutShift, "shortcutShift"},
                                                            {kShortcutAlt, "shortcutAlt"}};
    // Only set bits are written, as true; a clear bit leaves its property out. Modifiers 10, for
    // example, are 2 + 8 and give the shift and alt properties.
    for (const auto& [bit, key] : kBits)
        if (inModifiers & bit)
            (void)ioJSON->SetPropertyAsBool(VString(key), true);
}

// inDefault answers only for a missing key or object. A value that is present decides alone: the
// automatic word gives true, and any other word or type gives false even when the default is true.
bool VJSONForm::GetContextMenu(const VJSONObject* inJSON, bool inDefault)
{
    VJSONValue value;
    if (inJSON == nullptr || !jsonform::Value(inJSON, VJSONFormKeys::contextMenu, value))
        return inDefault;
    const VString* word = value.GetStringPtr();
    return word != nullptr && word->EqualToStringRaw(VJSONFormKeys::automatic);
}

// The caller owns the returned settings. A null inJSON still gives an object, filled from the two
// defaults; null is returned only when memory is short.
VDragDropSettings* VJSONForm::CreateDragDropSettings(const VJSONObject* inJSON, bool inDragDefault,
                                                     bool inDropDefault) const
{
    auto* settings = new (std::nothrow) VDragDropSettings;
    if (settings == nullptr)
        return nullptr;
    ReadDragMode(inJSON, VJSONFormKeys::dragging, inDragDefault, settings->fDraggable, settings->fAutomaticDrag);
    ReadDragMode(inJSON, VJSONFormKeys::dropping, inDropDefault, settings->fDroppable, settings->fAutomaticDrop);
    return settings;
}

// Null means that the definition has no tooltip text. An empty text is still passed on, so a tip
// that is present but empty stays distinct from a missing one. The caller takes over the result,
// as jsonform::Tooltip does by adopting it.
VTipRef* VJSONForm::CreateTooltip(const VJSONObject* inJSON) const
{
    VString tip;
    if (inJSON == nullptr || !jsonform::String(inJSON, VJSONFormKeys::tooltip, tip))
        return nullptr;
    return VTipRef::CreateNamedTipRef(tip);
}

// Works on a string the caller supplies, or makes one when *ioAction is null, which the caller
// then owns. The string is made even if the key is missing; a supplied string keeps its content in
// that case.
void VJSONForm::GetAutomaticAction(const VJSONObject* inJSON, const VString& inKey, VString** ioAction) const
{
    if (ioAction == nullptr)
        return;
    if (*ioAction == nullptr)
        *ioAction = new VString;
    VString text;
    if (inJSON != nullptr && jsonform::String(inJSON, inKey, text))
        **ioAction = text;
}

// ---- Picture paths

bool VJSONForm::GetPictureProxyURL(const VJSONObject* inJSON, const VString& inKey, VString& outURL)
{
    // Cleared first, so that a false result comes with an empty URL.
    outURL.Clear();
    VString path;
    if (inJSON == nullptr || !jsonform::String(inJSON, inKey, path))
        return false;
    // Trimming comes before the empty test, so a path of spaces only counts as no picture.
    path.TrimeSpaces();
    if (path.IsEmpty())
        return false;
    // Three forms are told apart: "/a/b.png" becomes "path:/a/b.png", "var:x" stays as it is, and
    // a bare "b.png" is taken relative to the form and becomes "path:/FORM/b.png".
    if (path.BeginsWith(VString("/"), true))
        outURL = VString("path:").AppendString(path);
    else if (path.BeginsWith(VString("var:"), true) || path.BeginsWith(VString("pictlib:"), true))
        outURL = path;
    else
        outURL = VString("path:/FORM/").AppendString(path);
    return true;
}

// Turns a proxy URL back into the text a definition holds, mostly undoing GetPictureProxyURL. On
// failure the text is empty, a message is reported and *outOK is false. An empty text with *outOK
// true is also possible, as for kKind_Picture.
VString VJSONForm::ConvertProxyURLToJSON(const VString& inURL, const std::map<int, VString>* inLibraryPictureNames,
                                         ReportFunction* inReport, bool* outOK)
{
    // Reporting is optional: a null pointer and an empty function both drop the message, while the
    // failure still reaches outOK.
    auto report = [inReport](const VString& inMessage) {
        if (inReport != nullptr && *inReport)
            (*inReport)(inMessage, true);
    };
    bool ok = true;
    VString out;
    short tagLength = 0;
    int kind = V8ZPictureProxy::GetProxyKindFromURL(inURL, tagLength);
    VString rest;
    // Positions count from 1, so the text after a tag of 5 characters starts at 6.
    inURL.GetSubString(tagLength + 1, inURL.GetLength() - tagLength, rest);
    switch (kind) {
        case V8ZPictureProxy::kKind_Picture:
            break;
        case V8ZPictureProxy::kKind_ResourceFile:
            // The slash goes because the prefix below ends with one: "/a.png" and "a.png" both
            // give "/RESOURCES/a.png".
            if (rest.BeginsWith(VString("/"), true))
                rest.Remove(1, 1);
            if (!rest.IsEmpty())
                out = VString("/RESOURCES/").AppendString(rest);
            break;
        case V8ZPictureProxy::kKind_Path: {
            VString form("/FORM/");
            // A form path is written relative, as GetPictureProxyURL puts "/FORM/" back:
            // "/FORM/b.png" becomes "b.png". Other paths keep their leading slash and are read
            // back as absolute.
            if (rest.BeginsWith(form, true))
                rest.Remove(1, form.GetLength());
            out = rest;
            break;
        }
        case V8ZPictureProxy::kKind_Variable:
            out = VString("var:").AppendString(rest);
            break;
        case V8ZPictureProxy::kKind_PICTResource:
            report(VString("PICT resources are not supported."));
            ok = false;
            break;
        case V8ZPictureProxy::kKind_CICNResource:
            report(VString("CICN resources are not supported."));
            ok = false;
            break;
        case V8ZPictureProxy::kKind_PictureLibrary: {
            // With no name table the reference stays a library URL; with one, the number after the
            // tag must be found in it.
            if (inLibraryPictureNames == nullptr) {
                out = V8ZPictureProxy::MakePictureProxyURL(kind, rest, false);
                break;
            }
            auto found = inLibraryPictureNames->find(rest.GetLong());
            if (found == inLibraryPictureNames->end()) {
                VString message("Can't locate picture ");
                message.AppendString(inURL).AppendUniChar('.');
                report(message);
                ok = false;
                break;
            }
            // The table's text replaces the number, shortened like a form path when it starts with
            // "/FORM/".
            out = found->second;
            VString form("/FORM/");
            if (out.BeginsWith(form, true))
                out.Remove(1, form.GetLength());
            break;
        }
        default:
            report(VString("Unknown picture location type."));
            ok = false;
            break;
    }
    if (outOK != nullptr)
        *outOK = ok;
    return out;
}

}  // namespace ovak
