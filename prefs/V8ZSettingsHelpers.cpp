// The settings helpers: flush delay as text with a unit, window positions as
// named children of "internal_prefs_8z/windows", the legacy shortcuts and
// the compatibility report, the message font. None reports an error: missing
// preferences give defaults or false.
#include "prefs/V8ZSettingsHelpers.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "prefs/detail/V8ZPrefKeyTable.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Message font ----------------------------------------------------------

VFont* SettingsGeneral::RetainMessageFont(const VPreferences* inSettings, VFontFace inStyle)
{
    const VString name = inSettings != nullptr ? inSettings->GetValue(font_name) : font_name.GetDefault();
    const int size = inSettings != nullptr ? inSettings->GetValue(font_size) : font_size.GetDefault();
    VRefPtr<VFont> font;
    if (name.EqualToString(kDEFAULT_FONT, false)) {
        const VRefPtr<VFont> standard(VFontMgr::RetainStdFont(1), false);
        if (standard)
            font = VRefPtr<VFont>(standard->DeriveFontSize(size, 72), false);
    } else {
        font = VRefPtr<VFont>(VFontMgr::RetainFont(name, kFontFaceNormal, size, 72), false);
    }
    if (font && inStyle != kFontFaceNormal)
        if (VRefPtr<VFont> derived(font->DeriveFontFace(inStyle), false); derived)
            font = derived;
    return font.Forget();
}

// Flush delay -----------------------------------------------------------

void SettingsCacheDB8Z::SetFlushDelayMilliseconds(VPreferences* ioPreferences, int32_t inMilliseconds)
{
    if (ioPreferences == nullptr)
        return;
    VString text;
    if (inMilliseconds % 60000 == 0) {
        text.AppendLong(inMilliseconds / 60000);
    } else {
        text.AppendLong(inMilliseconds / 1000);
        text.AppendUniChar('s');
    }
    ioPreferences->SetValue(flush_buffer_delay, text, true);
}

int32_t SettingsCacheDB8Z::GetFlushDelayMilliseconds(const VPreferences* inPreferences)
{
    VString text = inPreferences != nullptr ? inPreferences->GetValue(flush_buffer_delay)
                                            : flush_buffer_delay.GetDefault();
    if (text.IsEmpty())
        return 0;
    bool seconds = text[text.GetLength() - 1] == 's' || text[text.GetLength() - 1] == 'S';
    std::string utf8 = text.ToStdString();
    long long number = std::strtoll(utf8.c_str(), nullptr, 10);
    long long factor = seconds ? 1000 : 60000;
    // Stored texts come from files: clamp instead of overflowing.
    if (number > LLONG_MAX / factor || number < LLONG_MIN / factor)
        return number > 0 ? INT32_MAX : INT32_MIN;
    long long result = number * factor;
    if (result > INT32_MAX)
        return INT32_MAX;
    if (result < INT32_MIN)
        return INT32_MIN;
    return int32_t(result);
}

// Window positions ------------------------------------------------------

namespace {

namespace WP = IUPrefs::WindowsPos;

// The window child of that name in a bag, and its position in the list.
VValueBag* sv8zFindWindow(VValueBag* inRoot, const VString& inName, VBagArray** outList, VIndex* outIndex)
{
    if (inRoot == nullptr)
        return nullptr;
    VValueBag* windows = inRoot->GetUniqueElementByPath(WP::window.GetPath());
    if (windows == nullptr)
        return nullptr;
    VBagArray* list = windows->GetElements(WP::window.GetKey());
    if (outList != nullptr)
        *outList = list;
    if (list == nullptr)
        return nullptr;
    for (VIndex i = 1; i <= list->GetCount(); ++i) {
        VValueBag* child = list->GetNth(i);
        VString name;
        if (child != nullptr && child->GetString(WP::name, name) && name.EqualToStringRaw(inName)) {
            if (outIndex != nullptr)
                *outIndex = i;
            return child;
        }
    }
    return nullptr;
}

}  // namespace

bool IUPrefs::WindowsPos::Get(const VPreferences* inPreferences, const VString& inName, V8ZWindowRect* outRect,
                              bool* outMaximized, double* outMaximizedX, double* outMaximizedY)
{
    // The nearest layer that remembers windows answers.
    for (const VPreferences* layer = inPreferences; layer != nullptr; layer = layer->GetParent()) {
        VRefPtr<VValueBag> bag = AdoptRef(layer->RetainBagCopy());
        if (!bag || bag->GetUniqueElementByPath(WP::window.GetPath()) == nullptr)
            continue;
        VValueBag* child = sv8zFindWindow(bag.Get(), inName, nullptr, nullptr);
        if (child == nullptr)
            return false;
        V8ZWindowRect rect;
        bool ok = child->GetReal(left, rect.fLeft) && child->GetReal(top, rect.fTop) &&
                  child->GetReal(right, rect.fRight) && child->GetReal(bottom, rect.fBottom);
        bool isMaximized = false;
        (void)child->GetBool(maximized, isMaximized);
        double x = 0, y = 0;
        if (isMaximized) {
            (void)child->GetReal(maximized_x, x);
            (void)child->GetReal(maximized_y, y);
        }
        if (outRect != nullptr)
            *outRect = rect;
        if (outMaximized != nullptr)
            *outMaximized = isMaximized;
        if (outMaximizedX != nullptr)
            *outMaximizedX = x;
        if (outMaximizedY != nullptr)
            *outMaximizedY = y;
        return ok;
    }
    return false;
}

void IUPrefs::WindowsPos::Set(VPreferences* ioPreferences, const VString& inName, const V8ZWindowRect& inRect,
                              bool inMaximized, double inMaximizedX, double inMaximizedY, const void* inExtra)
{
    (void)inExtra;
    if (ioPreferences == nullptr)
        return;
    VRefPtr<VValueBag> child = AdoptRef(new VValueBag);
    bool ok = child->SetString(name, inName) && child->SetReal(left, inRect.fLeft) &&
              child->SetReal(top, inRect.fTop) && child->SetReal(right, inRect.fRight) &&
              child->SetReal(bottom, inRect.fBottom);
    if (ok && inMaximized) {
        ok = child->SetBool(maximized, true) && child->SetLong(maximized_x, int32_t(inMaximizedX)) &&
             child->SetLong(maximized_y, int32_t(inMaximizedY));
    }
    if (!ok)
        return;
    VRefPtr<VValueBag> bag = AdoptRef(ioPreferences->RetainBagCopy());
    if (!bag)
        return;
    VValueBag* windows = bag->GetElementByPathAndCreateIfDontExists(WP::window.GetPath());
    if (windows == nullptr)
        return;
    VBagArray* list = nullptr;
    VIndex index = -1;
    if (sv8zFindWindow(bag.Get(), inName, &list, &index) != nullptr && list != nullptr) {
        if (!list->SetNth(child.Get(), index))
            return;
    } else if (!windows->AddElement(WP::window.GetKey(), child.Get())) {
        return;
    }
    ioPreferences->SetBag(*bag);
}

// Legacy shortcuts ------------------------------------------------------

void DataEntryShortCutsToOldShortcuts(const VPreferences* inPreferences, shortcuts* outShortcuts)
{
    if (inPreferences == nullptr || outShortcuts == nullptr)
        return;
    struct Group {
        const StBagKeyWithDefault<int, VLong>& fKeyCode;
        const StBagKeyWithDefault<bool, VBoolean>& fCommand;
        const StBagKeyWithDefault<bool, VBoolean>& fShift;
        const StBagKeyWithDefault<bool, VBoolean>& fAlt;
        const StBagKeyWithDefault<bool, VBoolean>& fCtrl;
    };
    namespace SC = SettingsShorcuts;
    const Group groups[3] = {
        {SC::AddSubform::key_code, SC::AddSubform::command, SC::AddSubform::shift, SC::AddSubform::alt,
         SC::AddSubform::ctrl},
        {SC::AcceptInputform::key_code, SC::AcceptInputform::command, SC::AcceptInputform::shift,
         SC::AcceptInputform::alt, SC::AcceptInputform::ctrl},
        {SC::CancelInputForm::key_code, SC::CancelInputForm::command, SC::CancelInputForm::shift,
         SC::CancelInputForm::alt, SC::CancelInputForm::ctrl},
    };
    for (int i = 0; i < 3; ++i) {
        const Group& g = groups[i];
        shortcut_entry& entry = outShortcuts->entries[i];
        entry.keyCode = uint16_t(uint32_t(inPreferences->GetValue(g.fKeyCode)) & 0xFFFF);
        entry.modifiers = 0;
        if (inPreferences->GetValue(g.fCommand))
            entry.modifiers |= 0x100;
        if (inPreferences->GetValue(g.fShift))
            entry.modifiers |= 0x200;
        if (inPreferences->GetValue(g.fAlt))
            entry.modifiers |= 0x800;
        if (inPreferences->GetValue(g.fCtrl))
            entry.modifiers |= 0x1000;
    }
}

// Compatibility report --------------------------------------------------

namespace {

using BoolKey = StBagKeyWithDefault<bool, VBoolean>;
using IntKey = StBagKeyWithDefault<int, VLong>;

enum ECompatChoice { eCompatPlain, eCompatWebByRole, eCompatBinaryOnly };

struct CompatRow {
    const BoolKey* fBool;          // one of fBool and fInt
    const IntKey* fInt;
    const BoolKey* fRemoteBool;    // for eCompatWebByRole: the remote client's key
    uint32_t fAlwaysBelow;         // listed whatever its value below this version
    ECompatChoice fChoice;
};

constexpr uint32_t kAlways = UINT32_MAX;

// The report's rows, in their order.
const CompatRow* sv8zCompatRows(size_t& outCount)
{
    namespace IM = SettingsInterfaceMisc;
    namespace DM = SettingsDatabaseMisc;
    static const CompatRow rows[] = {
        {&IM::fields_enterable_in_dialogs, nullptr, nullptr, 15, eCompatPlain},
        {&IM::radio_buttons_grouped_by_name, nullptr, nullptr, 15, eCompatPlain},
        {nullptr, &IM::platform, nullptr, 15, eCompatPlain},
        {nullptr, &IM::mac_auto_platform, nullptr, 15, eCompatPlain},
        {nullptr, &IM::win_auto_platform, nullptr, 15, eCompatPlain},
        {&DM::reload_form_during_print_selection, nullptr, nullptr, 15, eCompatPlain},
        {&SettingsWeb::Misc::use_new_context_ref_mode, nullptr, &SettingsWebOnRemote::Misc::use_new_context_ref_mode,
         17, eCompatWebByRole},
        {&SettingsWeb::Misc::remove_slash, nullptr, &SettingsWebOnRemote::Misc::remove_slash, 17, eCompatWebByRole},
        {&IM::prevent_drop_not_coming_from_8z, nullptr, nullptr, 17, eCompatPlain},
        {&SettingsServer::Misc::query_by_formula_on_server, nullptr, nullptr, 17, eCompatPlain},
        {&SettingsServer::Misc::order_by_formula_on_server, nullptr, nullptr, 17, eCompatPlain},
        {&SettingsServer::Misc::query_by_formula_uses_joins, nullptr, nullptr, 17, eCompatPlain},
        {&DM::allow_nested_transactions, nullptr, nullptr, 17, eCompatPlain},
        {&DM::unicode_mode, nullptr, nullptr, 17, eCompatPlain},
        {&DM::period_and_commas_in_numerics, nullptr, nullptr, 17, eCompatPlain},
        {&SettingsWeb::Misc::automatic_variables_management, nullptr,
         &SettingsWebOnRemote::Misc::automatic_variables_management, 20, eCompatWebByRole},
        {&SettingsServer::use_legacy_network_layer, nullptr, nullptr, kAlways, eCompatPlain},
        {&DM::store_unicode_tokens, nullptr, nullptr, 21, eCompatPlain},
        {&DM::accept_dot_syntax, nullptr, nullptr, 24, eCompatPlain},
        {&SettingsDeployment::generate_applications_for_read_only_deployment, nullptr, nullptr, kAlways,
         eCompatBinaryOnly},
        {&DM::allow_json_dates, nullptr, nullptr, 24, eCompatPlain},
    };
    outCount = sizeof(rows) / sizeof(rows[0]);
    return rows;
}

const V8ZPrefKeyInfo* sv8zInfoOfKey(const void* inKey)
{
    for (const V8ZPrefKeyInfo* info = V8ZPrefKeyTable::Begin(); info != V8ZPrefKeyTable::End(); ++info) {
        if (info->fKey == inKey)
            return info;
    }
    return nullptr;
}

}  // namespace

void VSettingsAndCompatibilities::GetSettingsCompatibilities(const VSettingsCompatibilitySource* inSource,
                                                             std::vector<VString>& outPaths,
                                                             std::vector<VString>& outNames,
                                                             std::vector<int32_t>& outTypes)
{
    outPaths.clear();
    outNames.clear();
    outTypes.clear();
    if (inSource == nullptr || !inSource->fHasLegacyPreferences || inSource->fCreationVersion == 0 ||
        inSource->fSettings == nullptr)
        return;
    const VPreferences& settings = *inSource->fSettings;
    size_t count = 0;
    const CompatRow* rows = sv8zCompatRows(count);
    for (size_t i = 0; i < count; ++i) {
        const CompatRow& row = rows[i];
        if (row.fChoice == eCompatBinaryOnly && inSource->fHasProject)
            continue;
        const BoolKey* boolKey = row.fBool;
        if (row.fChoice == eCompatWebByRole && !inSource->fIsStandAlone)
            boolKey = row.fRemoteBool;
        const void* key = boolKey != nullptr ? static_cast<const void*>(boolKey) : static_cast<const void*>(row.fInt);
        bool listed = inSource->fCreationVersion < row.fAlwaysBelow;
        if (!listed) {
            listed = boolKey != nullptr ? settings.GetValue(*boolKey) != boolKey->GetDefault()
                                        : settings.GetValue(*row.fInt) != row.fInt->GetDefault();
        }
        if (!listed)
            continue;
        const V8ZPrefKeyInfo* info = sv8zInfoOfKey(key);
        if (info == nullptr)
            continue;
        VString path("/preferences");
        std::vector<VString> elements;
        VString(info->fPath).GetSubStrings('/', elements, false);
        for (const VString& element : elements) {
            path.AppendUniChar('/');
            path.AppendString(element);
        }
        outPaths.push_back(path);
        outNames.push_back(VString(info->fAttribute));
        outTypes.push_back(boolKey != nullptr ? kTypeBoolean : kTypeInteger);
    }
}

}  // namespace ovak
