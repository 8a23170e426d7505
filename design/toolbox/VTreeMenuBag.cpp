// The stored form of menus in value bags: what a binary database keeps for
// its menu bars and menus.
#include "design/toolbox/VTreeMenu.h"

#include <cstdlib>

#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

// The legacy form of a shortcut: one UTF-16 code as a number.
constexpr const char* kLegacyKeyCode = "8Z_key";
constexpr const char* kKeyString = "8Z_key_string";
// Group numbers of older structures move above this.
constexpr int64_t kGroupShift = 15000;

// Bag elements and attributes are counted from 1 in this code, hence GetNth(1). The result is null
// when the bag has no elements of that name, so test it before use.
const VValueBag* FirstElement(const VValueBag& inBag, const char* inName)
{
    const VBagArray* elements = inBag.GetElements(VValueBag::StKey(inName));
    return elements != nullptr ? elements->GetNth(1) : nullptr;
}

// A missing attribute and a stored 0 give the same result, so callers can only read 0 as "not
// given".
int32_t LongOf(const VValueBag& inBag, const char* inName)
{
    int32_t value = 0;
    return inBag.GetLong(VValueBag::StKey(inName), value) ? value : 0;
}

// A named value of an item from a bag attribute; other kinds give none.
bool ToNamed(const VValueSingle& inValue, VTreeMenuItem::Value& outValue)
{
    switch (inValue.GetValueKind()) {
        case VK_BOOLEAN:
            outValue = inValue.GetBoolean();
            return true;
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
            // All four integer widths end up as int64_t, so an item holds one integer type
            // whatever width the bag used.
            outValue = inValue.GetLong8();
            return true;
        case VK_REAL:
            outValue = inValue.GetReal();
            return true;
        case VK_STRING: {
            VString text;
            inValue.GetString(text);
            outValue = text;
            return true;
        }
        default:
            return false;
    }
}

}   // namespace

void VTreeMenuItem::LoadFromBag(const VValueBag& inBag, bool inLoadSubMenus)
{
    VString title, icon;
    (void)inBag.GetString(VValueBag::StKey("String"), title);
    (void)inBag.GetString(VValueBag::StKey("ItemIcon"), icon);
    int32_t iconID = LongOf(inBag, "ToolbarIconID");
    // IconID counts only when ToolbarIconID is absent or 0.
    if (iconID == 0)
        iconID = LongOf(inBag, "IconID");
    fTitle = title;
    // Named values from an earlier load are dropped here, even when the bag has no CustomData.
    // Anything set on the item before this point would be lost.
    fData.clear();
    if (const VValueBag* data = FirstElement(inBag, "CustomData")) {
        for (VIndex i = 1; i <= data->GetAttributesCount(); ++i) {
            VString name;
            const VValueSingle* value = data->GetNthAttribute(i, &name);
            Value named;
            // An attribute of a kind ToNamed does not take is skipped, and the others still load.
            if (value != nullptr && ToNamed(*value, named))
                fData[name.ToStdString()] = named;
        }
        // The text form of the shortcut wins over the legacy code.
        const Value* key = FindNamed(kKeyString);
        if (key != nullptr && std::holds_alternative<VString>(*key)) {
            fData[kMenuItem_Key] = *key;
        } else if (const Value* code = FindNamed(kLegacyKeyCode);
                   code != nullptr && !std::holds_alternative<VString>(*code)) {
            // Code 65 becomes the one-character text "A". Codes such as 0 or 70000 lie outside 1
            // to 65535 and remove the key instead.
            const int64_t number = GetLong(kLegacyKeyCode);
            if (number > 0 && number <= 0xFFFF) {
                const UniChar c = UniChar(number);
                fData[kMenuItem_Key] = VString(&c, 1);
            } else {
                fData.erase(kMenuItem_Key);
            }
        }
        // The sign is kept while the size moves up: 12 becomes 15012 and -12 becomes -15012. Zero
        // stays zero, and 15012 is already above the shift, so it is not moved again.
        const int64_t group = GetLong(kMenuItem_AccessGroup);
        if (group != 0 && std::llabs(group) <= kGroupShift)
            SetNamed(kMenuItem_AccessGroup, group > 0 ? group + kGroupShift : group - kGroupShift);
    }
    // Only the first "Menu" element is read. Without the flag or the element, fSubMenu stays as it
    // was.
    if (inLoadSubMenus)
        if (const VValueBag* sub = FirstElement(inBag, "Menu")) {
            VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
            menu->LoadFromBag(*sub, true);
            fSubMenu = menu;
        }
    // Set after CustomData so that the item's own attributes win over values of the same name in
    // there. The icon number is written even when it is 0.
    SetNamed(kMenuItem_ToolbarIconID, int64_t(iconID));
    if (!icon.IsEmpty())
        SetNamed(kMenuItem_Icon, icon);
}

void VTreeMenu::LoadFromBag(const VValueBag& inBag, bool inLoadSubMenus)
{
    fCustomData = LongOf(inBag, "CustomDataLong");
    fPictureURL.Clear();
    if (const VValueBag* data = FirstElement(inBag, "CustomData")) {
        // An id of 0 leaves the fID the menu was built with.
        if (const int32_t id = LongOf(*data, "8Z_id"); id != 0)
            fID = id;
        fDistantID = LongOf(*data, "DistantID");
        // An empty or missing DistantName leaves fName alone.
        if (data->GetString(VValueBag::StKey("DistantName"), fDistantName) && !fDistantName.IsEmpty())
            fName = fDistantName;
        (void)data->GetString(VValueBag::StKey("8Z_menu_bar_picture"), fPictureURL);
    }
    const VBagArray* items = inBag.GetElements(VValueBag::StKey("MenuItem"));
    for (VIndex i = 1; items != nullptr && i <= items->GetCount(); ++i) {
        const VValueBag* element = items->GetNth(i);
        if (element == nullptr)
            continue;
        // Items are added behind those already in fItems, in bag order, as nothing here empties
        // the list.
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        item->LoadFromBag(*element, inLoadSubMenus);
        fItems.push_back(item);
    }
}

}   // namespace ovak
