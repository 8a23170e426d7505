// The stored form of menus in value bags: what a binary database keeps for
// its menu bars and menus.
#include "designlists/VTreeMenu.h"

#include <cstdlib>
#include <utility>

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

namespace {

// Group numbers of older structures move above this.
constexpr int64_t kGroupShift = 15000;

// Nested bags are stored as arrays of elements under a name, and the count starts at 1, so the
// first one is GetNth(1). A name without elements gives null, which callers take as "nothing
// stored".
const VValueBag* FirstElement(const VValueBag& inBag, const char* inName)
{
    const VBagArray* elements = inBag.GetElements(VValueBag::StKey(inName));
    return elements != nullptr ? elements->GetNth(1) : nullptr;
}

// A missing attribute and a stored 0 give the same result, so callers can use this only where 0
// means "not set".
int32_t LongOf(const VValueBag& inBag, const char* inName)
{
    int32_t value = 0;
    return inBag.GetLong(VValueBag::StKey(inName), value) ? value : 0;
}

// A named value of an item from a bag attribute; other kinds give none.
bool ToNamed(const VValueSingle& inValue, VTreeMenuItem::Value& outValue)
{
    // All whole-number kinds widen to one 64-bit form, so a number that PutNamed stored in 32 bits
    // comes back as the same value. For other kinds outValue stays untouched and the caller drops
    // the attribute.
    switch (inValue.GetValueKind()) {
        case VK_BOOLEAN:
            outValue = inValue.GetBoolean();
            return true;
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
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

// The names older stored items used for values that now have others.
constexpr std::pair<const char*, const char*> kRenamedKeys[] = {
    {"8Z_custom_data", kMenuItem_CustomData},
    {"8Z_modify_access_group", kMenuItem_Owner},
};

// The order matters: fData is emptied and refilled from the bag first, and the icon number and
// icon are set only at the end, so that they are added to the new named values.
void VTreeMenuItem::LoadFromBag(const VValueBag& inBag, bool inLoadSubMenus, int inDepth)
{
    VString title, icon, fontName;
    (void)inBag.GetString(VValueBag::StKey("String"), title);
    (void)inBag.GetString(VValueBag::StKey("ItemIcon"), icon);
    const bool hasFontName = inBag.GetString(VValueBag::StKey("FontName"), fontName);
    // IconID counts only when ToolbarIconID is missing or 0: with 0 and 128 stored the item gets
    // 128, with 5 and 128 it gets 5.
    int32_t iconID = LongOf(inBag, "ToolbarIconID");
    if (iconID == 0)
        iconID = LongOf(inBag, "IconID");
    fTitle = title;
    // Size and style are read before the font is settled because the lookup of a legacy number
    // needs both. A bag with a FontName attribute never reaches that lookup.
    const int32_t fontSize = LongOf(inBag, "FontSize");
    const int32_t fontStyle = LongOf(inBag, "FontStyle");
    // Older items name their font by its legacy number.
    if (const int32_t legacyFont = LongOf(inBag, "Font"); !hasFontName && legacyFont != 0)
        VOldFontUtils::GetQuickDrawFontName(int16_t(legacyFont), int16_t(fontSize), int16_t(fontStyle), fontName);
    SetFont(fontName, fontSize, fontStyle);
    // Values from an earlier load must not mix with those of this bag. Without a CustomData
    // element the item starts with no named values.
    fData.clear();
    if (const VValueBag* data = FirstElement(inBag, "CustomData")) {
        for (VIndex i = 1; i <= data->GetAttributesCount(); ++i) {
            VString name;
            const VValueSingle* value = data->GetNthAttribute(i, &name);
            Value named;
            if (value != nullptr && ToNamed(*value, named))
                fData[name.ToStdString()] = named;
        }
        // Items this program stored before kept the shortcut's text under
        // the legacy name; a legacy code stays as it is (it is read when
        // the text form is empty).
        if (const Value* key = FindNamed(kMenuItem_LegacyKey);
            key != nullptr && std::holds_alternative<VString>(*key)) {
            // The text is copied first, since key points into the named values and the calls below
            // can change that very entry.
            const VString text = std::get<VString>(*key);
            // A shortcut already in text form wins; the legacy entry is then set to the number 0,
            // so it no longer holds a second text.
            if (GetText(kMenuItem_Key).IsEmpty())
                SetMenuItemKey(text);
            else
                SetNamed(kMenuItem_LegacyKey, int64_t(0));
        }
        for (const auto& [older, current] : kRenamedKeys)
            if (const Value* value = FindNamed(older)) {
                // When both names are present, the value under the current name is kept.
                if (FindNamed(current) == nullptr)
                    SetNamed(current, *value);
                // The older entry goes in either case, so a later save writes only the current
                // name. It goes last because value points into it.
                RemoveNamed(older);
            }
        // The sign is kept: 3 becomes 15003 and -3 becomes -15003. Results lie beyond the shift,
        // so a saved and reloaded item is not moved a second time. 0 stays 0.
        const int64_t group = GetLong(kMenuItem_AccessGroup);
        if (group != 0 && std::llabs(group) <= kGroupShift)
            SetNamed(kMenuItem_AccessGroup, group > 0 ? group + kGroupShift : group - kGroupShift);
        // A legacy action number gains the name of its action.
        const VActionNameQueries& queries = VActionNameQueries::Get();
        // The number must lie in 1 to 255 before it is narrowed to a byte; 261 would otherwise
        // turn into 5. A name already stored is kept.
        const int64_t legacy = GetLong(kMenuItem_StandardAction);
        VString action;
        if (FindNamed(kMenuItem_StandardAction) != nullptr && FindNamed(kMenuItem_StandardActionName) == nullptr &&
            queries.fMapCommandToAction != nullptr && legacy > 0 && legacy <= 255 &&
            queries.fMapCommandToAction(uint8_t(legacy), action))
            SetNamed(kMenuItem_StandardActionName, action);
    }
    if (inLoadSubMenus)
        if (const VValueBag* sub = FirstElement(inBag, "Menu")) {
            // Depth grows by one for each nested menu. At the limit the item is still loaded, only
            // without its submenu, so a deeply nested bag cannot recurse without end.
            if (inDepth >= kTreeMenuMaxDepth) {
                VTreeMenu::LogDamagedMenu("menu bag");
            } else {
                VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
                menu->LoadFromBag(*sub, true, inDepth + 1);
                fSubMenu = menu;
            }
        }
    // A bar icon number of 0 is what an item has without one: it is not
    // added to the named values, so a read and a write give the same bag.
    if (iconID != 0 || FindNamed(kMenuItem_ToolbarIconID) != nullptr)
        SetMenuItemIconID(iconID);
    if (!icon.IsEmpty())
        SetNamed(kMenuItem_Icon, icon);
}

// Loading alternates with the item's LoadFromBag: a menu hands its own depth to its items, and an
// item adds one for its submenu.
void VTreeMenu::LoadFromBag(const VValueBag& inBag, bool inLoadSubMenus, int inDepth)
{
    fCustomData = LongOf(inBag, "CustomDataLong");
    fPictureURL.Clear();
    if (const VValueBag* data = FirstElement(inBag, "CustomData")) {
        // A missing or zero number leaves the ID the menu already had; the resource number works
        // the same way. DistantID below is overwritten even when missing.
        if (const int32_t id = LongOf(*data, "8Z_id"); id != 0)
            fID = id;
        if (const int32_t resource = LongOf(*data, "8Z_resource_id"); resource != 0)
            fResourceID = resource;
        fDistantID = LongOf(*data, "DistantID");
        if (data->GetString(VValueBag::StKey("DistantName"), fDistantName) && !fDistantName.IsEmpty())
            fName = fDistantName;
        (void)data->GetString(VValueBag::StKey("8Z_menu_bar_picture"), fPictureURL);
    }
    const VBagArray* items = inBag.GetElements(VValueBag::StKey("MenuItem"));
    for (VIndex i = 1; items != nullptr && i <= items->GetCount(); ++i) {
        const VValueBag* element = items->GetNth(i);
        // An empty slot is skipped, so the items after it move up one position.
        if (element == nullptr)
            continue;
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        item->LoadFromBag(*element, inLoadSubMenus, inDepth);
        fItems.push_back(item);
    }
}

namespace {

// A named value of an item as a bag attribute.
void PutNamed(VValueBag& ioBag, const std::string& inName, const VTreeMenuItem::Value& inValue)
{
    const VValueBag::StKey key(inName.c_str());
    // The last branch reads a VString with std::get, which throws for any other type, so a new
    // kind of value needs its own branch here.
    if (const bool* flag = std::get_if<bool>(&inValue))
        (void)ioBag.SetBool(key, *flag);
    else if (const int64_t* number = std::get_if<int64_t>(&inValue))
        // Whole numbers that fit stay 32-bit, the kind older bags hold.
        (void)(*number == int64_t(int32_t(*number)) ? ioBag.SetLong(key, int32_t(*number))
                                                    : ioBag.SetLong8(key, *number));
    else if (const double* real = std::get_if<double>(&inValue))
        (void)ioBag.SetReal(key, *real);
    else
        (void)ioBag.SetString(key, std::get<VString>(inValue));
}

}   // namespace

void VTreeMenuItem::SaveToBag(VValueBag& ioBag) const
{
    VTreeMenuPath path;
    SaveToBag(ioBag, path);
}

void VTreeMenuItem::SaveToBag(VValueBag& ioBag, VTreeMenuPath& ioPath) const
{
    (void)ioBag.SetString(VValueBag::StKey("String"), fTitle);
    // The legacy number is written only if the font has one. The name is always written too, and
    // loading prefers it.
    if (const int16_t legacyFont = VOldFontUtils::GetQuickDrawFontNum(fFontName); legacyFont != 0)
        (void)ioBag.SetLong(VValueBag::StKey("Font"), legacyFont);
    (void)ioBag.SetString(VValueBag::StKey("FontName"), fFontName);
    (void)ioBag.SetLong(VValueBag::StKey("FontSize"), fFontSize);
    (void)ioBag.SetLong(VValueBag::StKey("FontStyle"), fFontStyle);
    (void)ioBag.SetLong(VValueBag::StKey("ToolbarIconID"), GetMenuItemIconID());
    const VString icon = GetText(kMenuItem_Icon);
    if (!icon.IsEmpty())
        (void)ioBag.SetString(VValueBag::StKey("ItemIcon"), icon);
    if (!fData.empty()) {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        // The bag also carries the legacy number of the item's action, for
        // readers that know actions only by number.
        const VActionNameQueries& queries = VActionNameQueries::Get();
        const VString action = GetText(kMenuItem_StandardActionName);
        uint8_t legacy = 0;
        // Only a nonzero number from the query replaces the stored action number; otherwise the
        // loop writes the stored one unchanged.
        const bool mapped = !action.IsEmpty() && queries.fMapActionToCommand != nullptr &&
                            queries.fMapActionToCommand(action, legacy) && legacy != 0;
        for (const auto& [name, value] : fData)
            if (!mapped || name != kMenuItem_StandardAction)
                PutNamed(*data, name, value);
        if (mapped)
            (void)data->SetLong(VValueBag::StKey(kMenuItem_StandardAction), legacy);
        (void)ioBag.AddElement(VValueBag::StKey("CustomData"), data.Get());
    }
    // A linked menu is stored on its own; the link alone stands for it.
    if (fSubMenu && GetDistantMenuID() <= 0 && VTreeMenu::IsOnPath(ioPath, fSubMenu.Get())) {
        VTreeMenu::LogCyclicLink(*fSubMenu, "menu bag");
    } else if (fSubMenu && GetDistantMenuID() <= 0) {
        VRefPtr<VValueBag> sub = AdoptRef(new VValueBag);
        // The shared path must be passed on; the overload without it would start an empty one and
        // miss a cycle. If A holds B and B holds A, the path is A, B when A turns up again, and
        // writing stops there.
        fSubMenu->SaveToBag(*sub, ioPath);
        (void)ioBag.AddElement(VValueBag::StKey("Menu"), sub.Get());
    }
}

void VTreeMenu::SaveToBag(VValueBag& ioBag) const
{
    VTreeMenuPath path;
    SaveToBag(ioBag, path);
}

void VTreeMenu::SaveToBag(VValueBag& ioBag, VTreeMenuPath& ioPath) const
{
    (void)ioBag.SetLong(VValueBag::StKey("CustomDataLong"), int32_t(fCustomData));
    // Values that are not set are left out, and a menu with none gets no CustomData element.
    if (fID != 0 || fResourceID != 0 || fDistantID != 0 || !fDistantName.IsEmpty() || !fPictureURL.IsEmpty()) {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        if (fID != 0)
            (void)data->SetLong(VValueBag::StKey("8Z_id"), fID);
        if (fResourceID != 0)
            (void)data->SetLong(VValueBag::StKey("8Z_resource_id"), fResourceID);
        if (fDistantID != 0)
            (void)data->SetLong(VValueBag::StKey("DistantID"), fDistantID);
        if (!fDistantName.IsEmpty())
            (void)data->SetString(VValueBag::StKey("DistantName"), fDistantName);
        if (!fPictureURL.IsEmpty())
            (void)data->SetString(VValueBag::StKey("8Z_menu_bar_picture"), fPictureURL);
        (void)ioBag.AddElement(VValueBag::StKey("CustomData"), data.Get());
    }
    ioPath.push_back(this);
    for (const auto& item : fItems) {
        VRefPtr<VValueBag> element = AdoptRef(new VValueBag);
        item->SaveToBag(*element, ioPath);
        (void)ioBag.AddElement(VValueBag::StKey("MenuItem"), element.Get());
    }
    // Removing the menu once its items are written lets two sibling items share one submenu: it is
    // stored twice and not taken for a cycle.
    ioPath.pop_back();
}

}   // namespace ovak
