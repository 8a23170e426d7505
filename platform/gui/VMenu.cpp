// In-memory menus and menu bars.
#include "platform/gui/VMenu.h"

namespace ovak {

void VMenuItem::SetSubMenu(VMenu* inMenu) { fSubMenu = inMenu; }

VMenuItem& VMenu::Append(const VMenuItem& inItem)
{
    fItems.push_back(inItem);
    return fItems.back();
}

void VMenu::Insert(size_t inIndex, const VMenuItem& inItem)
{
    if (inIndex >= fItems.size())
        fItems.push_back(inItem);
    else
        fItems.insert(fItems.begin() + long(inIndex), inItem);
}

void VMenu::Remove(size_t inIndex)
{
    if (inIndex < fItems.size())
        fItems.erase(fItems.begin() + long(inIndex));
}

VMenuItem* VMenu::FindItemByCommand(OsType inCommand)
{
    for (VMenuItem& item : fItems) {
        if (item.GetCommand() == inCommand && inCommand != 0)
            return &item;
        if (item.GetSubMenu() != nullptr)
            if (VMenuItem* found = item.GetSubMenu()->FindItemByCommand(inCommand))
                return found;
    }
    return nullptr;
}

void VMenuBar::Append(VMenu* inMenu)
{
    if (inMenu != nullptr)
        fMenus.emplace_back(inMenu);
}

void VMenuBar::Remove(size_t inIndex)
{
    if (inIndex < fMenus.size())
        fMenus.erase(fMenus.begin() + long(inIndex));
}

VMenuItem* VMenuBar::FindItemByCommand(OsType inCommand)
{
    for (auto& menu : fMenus)
        if (VMenuItem* found = menu->FindItemByCommand(inCommand))
            return found;
    return nullptr;
}

namespace {
VRefPtr<VMenuBar>& InstalledBar()
{
    static VRefPtr<VMenuBar> sBar;
    return sBar;
}
}  // namespace

VMenuBar* VMenuBar::GetInstalled() { return RetainRefCountable(InstalledBar().Get()); }

void VMenuBar::Install(VMenuBar* inBar) { InstalledBar() = inBar; }

}  // namespace ovak
