// Showing model menus through the toolbox menus (see the header).
#include "designlists/VTreeMenuBuilder.h"

#include <memory>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VPictureData.h"
#include "values/VTree.h"

namespace ovak {

namespace {

// The picture an item shows beside its title: its icon, kept in the
// notation it was read in, resolved as the pictures of the project's lists
// are, each time the menu is built so that it shows the picture as it is
// now. None when the item has no icon or nothing resolves it.
VRefPtr<VPictureData> ItemIcon(const VTreeMenuItem& inItem)
{
    const auto pictureOf = VTree::GetIconSources().fPictureOfPath;
    if (pictureOf == nullptr || inItem.FindNamed(kMenuItem_Icon) == nullptr)
        return {};
    const VString icon = inItem.GetText(kMenuItem_Icon);
    if (icon.IsEmpty())
        return {};
    const std::shared_ptr<const VPicture> picture = pictureOf(icon, db_GetHostDatabase());
    VRefPtr<VPictureData> data;
    if (!picture || picture->IsPictEmpty() || VPictureData::CreateFromPicture(*picture, data) != VE_OK)
        return {};
    return data;
}

}   // namespace

VMenu* VMenuBuilder::Build(VTreeMenu& inMenu, int inDepth, const VString& inTitle)
{
    VMenu* menu = new VMenu(inTitle.IsEmpty() ? inMenu.GetName() : inTitle);
    fModels[menu] = VRefPtr<VTreeMenu>(&inMenu);
    if (fPath.empty())
        fShownItems = 0;
    fPath.push_back(&inMenu);
    for (int32_t i = 1; i <= inMenu.GetMenuItemCount() && fShownItems < kMaxShownItems; ++i) {
        VTreeMenuItem& source = *inMenu.GetMenuItemAt(i);
        // A hidden item is not shown; the others keep their positions.
        if (!source.GetMenuItemVisible())
            continue;
        VString title = source.IsSeparator() ? VString("-") : source.GetMenuItemTitle();
        if (title.IsEmpty() && source.HasSubMenu())
            title = source.GetSubMenu()->GetName();
        VString shortcut = source.GetMenuItemKey();
        VMenuItem& item = menu->Append(VMenuItem(title, 0, shortcut));
        item.SetValue(i);
        item.SetEnabled(source.IsEnabled());
        // A mixed check state shows unchecked; an item that is not uniform
        // shows mixed.
        item.SetChecked(source.GetCheckState() == 1);
        item.SetMixed(!source.GetMenuItemUniform());
        item.SetCommandID(source.GetText(kMenuItem_ItemRef));
        if (!source.IsSeparator())
            if (VRefPtr<VPictureData> icon = ItemIcon(source))
                item.SetIcon(icon.Get());
        ++fShownItems;
        if (inDepth >= 16)
            continue;
        if (source.HasSubMenu() && VTreeMenu::IsOnPath(fPath, source.GetSubMenu())) {
            VTreeMenu::LogCyclicLink(*source.GetSubMenu(), "menu shown");
        } else if (source.HasSubMenu()) {
            VRefPtr<VMenu> sub = AdoptRef(Build(*source.GetSubMenu(), inDepth + 1));
            item.SetSubMenu(sub.Get());
        } else if (source.GetMenuItemSystemFontFlag()) {
            // The families as a model menu of code -1, the default checked.
            const VString current = source.GetText(kMenuItem_SystemFontDefault);
            std::vector<VString> names;
            VFontMgr::GetFontNameList(names);
            VRefPtr<VTreeMenu> fonts = AdoptRef(new VTreeMenu(0));
            fonts->SetName(title);
            fonts->SetMenuCustomData(-1);
            for (const VString& name : names) {
                VRefPtr<VTreeMenuItem> family = AdoptRef(new VTreeMenuItem(name));
                if (!current.IsEmpty() && name.EqualToString(current, false))
                    family->SetMark(1, VString());
                (void)fonts->InsertMenuItem(fonts->GetMenuItemCount(), family.Get());
            }
            VRefPtr<VMenu> sub = AdoptRef(Build(*fonts, inDepth + 1));
            item.SetSubMenu(sub.Get());
        }
    }
    fPath.pop_back();
    return menu;
}

VTreeMenu* VMenuBuilder::ModelOf(VMenu* inMenu) const
{
    auto found = fModels.find(inMenu);
    return found == fModels.end() ? nullptr : found->second.Get();
}

VRefPtr<VTreeMenuItem> ShowContextualMenu(VTreeMenu& inMenu, const VPoint& inGlobal, VRefPtr<VTreeMenu>* outHolder)
{
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(inMenu));
    VMenu* holder = nullptr;
    VMenuItem* chosen = shown->TrackPopUp(inGlobal, VWindow(), -1, &holder);
    VTreeMenu* model = chosen != nullptr ? builder.ModelOf(holder) : nullptr;
    if (model == nullptr)
        return {};
    if (outHolder != nullptr)
        *outHolder = VRefPtr<VTreeMenu>(model);
    return VRefPtr<VTreeMenuItem>(model->GetMenuItemAt(chosen->GetValue()));
}

}   // namespace ovak
