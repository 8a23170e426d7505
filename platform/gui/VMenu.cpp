// In-memory menus, menu bars and contextual menus; showing a menu asks
// the scripted answers, and every choice takes VMenuManager::PerformChoice.
#include "platform/gui/VMenu.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <tuple>

#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPopUpList.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

struct MenuServices {
    IMenuCommandDispatcher* fDispatcher = nullptr;
    std::set<std::string> fTags;
    std::map<std::string, VRefPtr<VMenu>> fDefinitions;
    int32_t fLastMenuID = 0;
};

MenuServices& Services()
{
    static MenuServices sServices;
    return sServices;
}

// The deepest chain of submenus a shown menu follows: a menu that holds
// itself (directly or not) must not run a script forever.
constexpr int kMaxSubmenuDepth = 32;
// The most menus one contextual menu shows, submenus included.
constexpr int kMaxShownMenus = 512;

// A four-character command code from its text ("open").
OsType CommandCode(const std::string& inText)
{
    OsType code = 0;
    for (unsigned char c : inText)
        code = (code << 8) | OsType(c);
    return code;
}

bool SameText(const VString& inA, const VString& inB) { return inA.ToStdString() == inB.ToStdString(); }

// The most cells of picture items one shown menu offers as choices.
constexpr size_t kMaxPictureChoices = 4096;

// The index an answer names in a menu, or -1.
int32_t ResolveMenuAnswer(VMenu& inMenu, const VScriptedAnswer& inAnswer)
{
    const int32_t count = int32_t(inMenu.GetCount());
    switch (inAnswer.fMenuChoice) {
        case VScriptedAnswer::EMenuChoice::kIndex:
            return inAnswer.fIndex >= 0 && inAnswer.fIndex < count ? inAnswer.fIndex : -1;
        case VScriptedAnswer::EMenuChoice::kTitle:
            return inMenu.FindItemByTitle(inAnswer.fText);
        case VScriptedAnswer::EMenuChoice::kCommand: {
            std::string wanted = inAnswer.fText.ToStdString();
            for (int32_t i = 0; i < count; ++i) {
                VMenuItem* item = inMenu.GetItem(size_t(i));
                if (SameText(item->GetCommandID(), inAnswer.fText))
                    return i;
                if (wanted.size() == 4 && item->GetCommand() != 0 && item->GetCommand() == CommandCode(wanted))
                    return i;
            }
            return -1;
        }
    }
    return -1;
}

// What a shown menu gave: the menu and index of the chosen item (null and
// -1 when cancelled), and its command, copied before the choice went its
// road (a delegate may change or empty the menu).
struct Chosen {
    VRefPtr<VMenu> fMenu;
    int32_t fIndex = -1;
    VString fCommandID;
    OsType fCommand = 0;
};

// The lines of a menu on a display, its submenus nested in them (each
// line numbered depth first, outWhere telling the menu and index of each);
// false when a line cannot show there (a picture item: its cells are the
// script's). A submenu too deep, too large or holding a picture item stays
// a line of its own, tracked as a menu of its own when chosen.
constexpr size_t kMaxDisplayLines = 4000;

bool DisplayLines(VMenu& inMenu, int inDepth, std::vector<VPopUpListItem>& outLines,
                  std::vector<std::pair<VMenu*, int32_t>>& ioWhere)
{
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem* item = inMenu.GetItem(i);
        if (item->GetKind() == VMenuItem::kKind_Picture)
            return false;
        if (!item->IsVisible())
            continue;
        VPopUpListItem line;
        line.fTitle = item->GetTitle();
        line.fSeparator = item->IsSeparator();
        line.fEnabled = item->IsChoosable();
        line.fChecked = item->IsChecked();
        line.fMixed = item->IsMixed();
        line.fIcon = item->GetIcon();
        const size_t at = ioWhere.size();
        ioWhere.emplace_back(&inMenu, int32_t(i));
        VMenu* sub = item->GetSubMenu();
        if (sub != nullptr && line.fEnabled && inDepth + 1 < kMaxSubmenuDepth && ioWhere.size() < kMaxDisplayLines) {
            std::vector<VPopUpListItem> children;
            if (!DisplayLines(*sub, inDepth + 1, children, ioWhere) || ioWhere.size() > kMaxDisplayLines) {
                ioWhere.resize(at + 1);   // shown alone when chosen
            } else {
                line.fChildren = std::move(children);
            }
        }
        outLines.push_back(std::move(line));
    }
    return true;
}

// Shows the menu on the display of inWindow, its submenus opening beside
// their lines; false when there is no display or the menu cannot show
// there. outMenu and outIndex: the menu and index of the item chosen
// (outIndex -1 when cancelled).
bool TrackOnDisplay(VMenu& inMenu, const VWindow& inWindow, const VRect& inAnchor, int32_t inCurrentIndex,
                    VMenu*& outMenu, int32_t& outIndex)
{
    outMenu = nullptr;
    outIndex = -1;
    if (inWindow.IsNull())
        return false;
    std::vector<VPopUpListItem> lines;
    std::vector<std::pair<VMenu*, int32_t>> where;   // the menu and index of each line
    if (!DisplayLines(inMenu, 0, lines, where))
        return false;
    int32_t current = -1;
    for (size_t l = 0; l < where.size(); ++l)
        if (where[l].first == &inMenu && where[l].second == inCurrentIndex)
            current = int32_t(l);
    int32_t chosen = -1;
    if (!TrackPopUpList(inWindow, inAnchor, lines, current, chosen))
        return false;
    if (chosen >= 0 && size_t(chosen) < where.size())
        std::tie(outMenu, outIndex) = where[size_t(chosen)];
    return true;
}

// Where a pop-up shows on a display: its window and its anchor there.
struct PopUpPlace {
    VWindow fWindow;
    VRect fAnchor;
};

Chosen TrackMenu(VMenu& inMenu, const VString& inTitle, int inDepth, int32_t inCurrentIndex = -1,
                 const PopUpPlace* inPlace = nullptr)
{
    if (inPlace != nullptr) {
        int32_t index = -1;
        VMenu* owner = nullptr;
        if (TrackOnDisplay(inMenu, inPlace->fWindow, inPlace->fAnchor, inCurrentIndex, owner, index)) {
            VMenuItem* item = owner != nullptr && index >= 0 ? owner->GetItem(size_t(index)) : nullptr;
            if (item == nullptr || !item->IsChoosable())
                return {};
            VRefPtr<VMenu> held(owner);
            if (VMenu* sub = item->GetSubMenu()) {
                // A submenu that could not show nested opens on its own.
                if (inDepth >= kMaxSubmenuDepth)
                    return {};
                VRefPtr<VMenu> hold(sub);
                return TrackMenu(*sub, sub->GetTitle().IsEmpty() ? item->GetTitle() : sub->GetTitle(), inDepth + 1, -1,
                                 inPlace);
            }
            Chosen chosen;
            chosen.fMenu = held;
            chosen.fIndex = index;
            chosen.fCommandID = item->GetCommandID();
            chosen.fCommand = item->GetCommand();
            VMenuManager::PerformChoice(*owner, index, -1);
            return chosen;
        }
    }
    VScriptedQuestion question;
    question.fKind = EQuestionKind::kMenu;
    question.fTitle = inTitle;
    // A picture item offers each of its cells as a choice, titled by its
    // number; an answer's index counts them among the other items.
    std::vector<std::pair<int32_t, int32_t>> choices;   // item, cell
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        const VMenuItem* item = inMenu.GetItem(i);
        if (item->GetKind() == VMenuItem::kKind_Picture) {
            for (int32_t cell = 1; cell <= item->GetPictureCellCount() && choices.size() < kMaxPictureChoices; ++cell) {
                question.fChoices.push_back(item->IsVisible() ? VString(std::to_string(cell).c_str()) : VString());
                choices.emplace_back(int32_t(i), cell);
            }
            continue;
        }
        if (int32_t(i) == inCurrentIndex && item->IsVisible())
            question.fCurrent = int32_t(question.fChoices.size());
        question.fChoices.push_back(item->IsVisible() ? item->GetTitle() : VString());
        choices.emplace_back(int32_t(i), -1);
    }
    VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
    if (answer.fCancel)
        return {};
    int32_t index = -1, cell = -1;
    if (answer.fMenuChoice == VScriptedAnswer::EMenuChoice::kCommand) {
        index = ResolveMenuAnswer(inMenu, answer);
    } else {
        int32_t choice = -1;
        if (answer.fMenuChoice == VScriptedAnswer::EMenuChoice::kIndex)
            choice = answer.fIndex;
        else
            for (size_t c = 0; c < question.fChoices.size() && choice < 0; ++c)
                if (SameText(question.fChoices[c], answer.fText))
                    choice = int32_t(c);
        if (choice >= 0 && size_t(choice) < choices.size())
            std::tie(index, cell) = choices[size_t(choice)];
    }
    VMenuItem* item = index >= 0 ? inMenu.GetItem(size_t(index)) : nullptr;
    if (item == nullptr || !item->IsChoosable())
        return {};   // a user cannot choose it either: the menu closes
    if (VMenu* sub = item->GetSubMenu()) {
        if (inDepth >= kMaxSubmenuDepth)
            return {};
        VRefPtr<VMenu> hold(sub);
        return TrackMenu(*sub, sub->GetTitle().IsEmpty() ? item->GetTitle() : sub->GetTitle(), inDepth + 1);
    }
    Chosen chosen;
    chosen.fMenu = VRefPtr<VMenu>(&inMenu);
    chosen.fIndex = index;
    chosen.fCommandID = item->GetCommandID();
    chosen.fCommand = item->GetCommand();
    VMenuManager::PerformChoice(inMenu, index, cell);
    return chosen;
}

std::atomic<uint64_t> sMenuModelStamp{0};

}  // namespace

void TouchMenuModel() { sMenuModelStamp.fetch_add(1, std::memory_order_relaxed); }

uint64_t GetMenuModelStamp() { return sMenuModelStamp.load(std::memory_order_relaxed); }

void VMenuItem::SetPictureGrid(VPictureData* inPicture, int32_t inRows, int32_t inColumns, int32_t inHorizontalMargin,
                               int32_t inVerticalMargin)
{
    fPicture = inPicture;
    fPictureRows = std::max(1, inRows);
    fPictureColumns = std::max(1, inColumns);
    fPictureCells = int32_t(std::min<int64_t>(int64_t(fPictureRows) * fPictureColumns, INT32_MAX));
    fHorizontalMargin = std::max(0, inHorizontalMargin);
    fVerticalMargin = std::max(0, inVerticalMargin);
    TouchMenuModel();
}

void VMenuItem::SetSubMenu(VMenu* inMenu)
{
    fSubMenu = inMenu;
    TouchMenuModel();
}

void VMenuItem::SetIcon(VPictureData* inIcon)
{
    fIcon = inIcon;
    TouchMenuModel();
}

VMenuItem& VMenu::Append(const VMenuItem& inItem)
{
    fItems.push_back(inItem);
    TouchMenuModel();
    return fItems.back();
}

void VMenu::Insert(size_t inIndex, const VMenuItem& inItem)
{
    if (inIndex >= fItems.size())
        fItems.push_back(inItem);
    else
        fItems.insert(fItems.begin() + long(inIndex), inItem);
    TouchMenuModel();
}

void VMenu::Remove(size_t inIndex)
{
    if (inIndex < fItems.size())
        fItems.erase(fItems.begin() + long(inIndex));
    TouchMenuModel();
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

VMenuItem* VMenu::FindItemByCommandID(const VString& inID)
{
    if (inID.IsEmpty())
        return nullptr;
    for (VMenuItem& item : fItems) {
        if (SameText(item.GetCommandID(), inID))
            return &item;
        if (item.GetSubMenu() != nullptr)
            if (VMenuItem* found = item.GetSubMenu()->FindItemByCommandID(inID))
                return found;
    }
    return nullptr;
}

int32_t VMenu::FindItemByTitle(const VString& inTitle) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (SameText(fItems[i].GetTitle(), inTitle))
            return int32_t(i);
    return -1;
}

VMenuItem* VMenu::TrackPopUp(const VPoint& inGlobal, const VWindow& inWindow, int32_t inCurrentIndex, VMenu** outMenu)
{
    VRefPtr<VMenu> hold(this);   // a delegate may drop the last other reference
    PopUpPlace place;
    place.fWindow = inWindow.IsNull() ? VWindowServer::Get().GetKeyWindow() : inWindow;
    if (!place.fWindow.IsNull()) {
        const VPoint local = place.fWindow.GlobalToLocal(inGlobal);
        place.fAnchor = VRect{local.x, local.y, std::max(1.0, fMinimumWidth), 1};
    }
    Chosen chosen = TrackMenu(*this, fTitle, 0, inCurrentIndex, &place);
    if (outMenu != nullptr)
        *outMenu = chosen.fMenu.Get();
    // Read again after the choice: the delegate may have changed the menu.
    return chosen.fMenu ? chosen.fMenu->GetItem(size_t(chosen.fIndex)) : nullptr;
}

void VMenuBar::Append(VMenu* inMenu)
{
    if (inMenu != nullptr)
        fMenus.emplace_back(inMenu);
    TouchMenuModel();
}

void VMenuBar::Remove(size_t inIndex)
{
    if (inIndex < fMenus.size())
        fMenus.erase(fMenus.begin() + long(inIndex));
    TouchMenuModel();
}

VMenuItem* VMenuBar::FindItemByCommand(OsType inCommand)
{
    for (auto& menu : fMenus)
        if (VMenuItem* found = menu->FindItemByCommand(inCommand))
            return found;
    return nullptr;
}

VMenuItem* VMenuBar::GetMenuItemByCommandID(const VString& inID)
{
    for (auto& menu : fMenus)
        if (VMenuItem* found = menu->FindItemByCommandID(inID))
            return found;
    return nullptr;
}

VMenu* VMenuBar::GetMenuByTitle(const VString& inTitle) const
{
    for (const auto& menu : fMenus)
        if (SameText(menu->GetTitle(), inTitle))
            return menu.Get();
    return nullptr;
}

VMenuItem* VMenuBar::TrackMenu(size_t inIndex)
{
    VMenu* menu = GetMenu(inIndex);
    if (menu == nullptr || !menu->IsVisible())
        return nullptr;
    // The display's own bar shows its menus itself: this road is the
    // scripted one.
    VRefPtr<VMenu> hold(menu);
    Chosen chosen = ovak::TrackMenu(*menu, menu->GetTitle(), 0);
    return chosen.fMenu ? chosen.fMenu->GetItem(size_t(chosen.fIndex)) : nullptr;
}

namespace {
VRefPtr<VMenuBar>& InstalledBar()
{
    static VRefPtr<VMenuBar> sBar;
    return sBar;
}
}  // namespace

VMenuBar* VMenuBar::GetInstalled() { return RetainRefCountable(InstalledBar().Get()); }

void VMenuBar::Install(VMenuBar* inBar)
{
    InstalledBar() = inBar;
    TouchMenuModel();
}

// Contextual menus

VContextualMenu::VContextualMenu(const VString& inDefinitionName) : fName(inDefinitionName) {}

VContextualMenu::~VContextualMenu() = default;

void VContextualMenu::AddMenu(const VString& inPlaceholderID, VMenu* inMenu)
{
    if (inMenu != nullptr)
        fAdded.emplace_back(inPlaceholderID, VRefPtr<VMenu>(inMenu));
}

void VContextualMenu::_Adjust(VMenu& ioMenu) const
{
    for (size_t i = ioMenu.GetCount(); i-- > 0;) {
        VMenuItem* item = ioMenu.GetItem(i);
        std::string id = item->GetCommandID().ToStdString();
        if (!item->GetTag().IsEmpty() && !HasTag(item->GetTag()) && !VMenuManager::HasTag(item->GetTag())) {
            ioMenu.Remove(i);
            continue;
        }
        if (!id.empty()) {
            if (fHidden.count(id) != 0)
                item->SetVisible(false);
            if (fDisabled.count(id) != 0)
                item->SetEnabled(false);
            if (fChecked.count(id) != 0)
                item->SetChecked(true);
            auto title = fTitles.find(id);
            if (title != fTitles.end())
                item->SetTitle(title->second);
        }
    }
}

VMenu* VContextualMenu::_CopyAdjusted(const VMenu& inMenu, int inDepth, int& ioBudget) const
{
    --ioBudget;
    auto* copy = new VMenu(inMenu.GetTitle());
    copy->SetDelegate(inMenu.GetDelegate());
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem& item = copy->Append(*const_cast<VMenu&>(inMenu).GetItem(i));
        if (VMenu* sub = item.GetSubMenu()) {
            // Submenus are copied too, so that the sets apply to them without
            // changing a menu others share; a chain too deep, or more menus
            // than a menu tree can sensibly hold (menus that hold themselves),
            // are cut.
            VRefPtr<VMenu> subCopy;
            if (inDepth < kMaxSubmenuDepth && ioBudget > 0)
                subCopy = AdoptRef(_CopyAdjusted(*sub, inDepth + 1, ioBudget));
            item.SetSubMenu(subCopy.Get());
        }
    }
    _Adjust(*copy);
    return copy;
}

VMenu* VContextualMenu::CreateShownMenu() const
{
    VMenu base(fName);
    if (VRefPtr<VMenu> definition = AdoptRef(VMenuManager::RetainDefinition(fName)))
        for (size_t i = 0; i < definition->GetCount(); ++i)
            base.Append(*definition->GetItem(i));
    for (const auto& [placeholder, menu] : fAdded) {
        VMenuItem* holder = base.FindItemByCommandID(placeholder);
        if (holder != nullptr) {
            holder->SetSubMenu(menu.Get());
        } else {
            for (size_t i = 0; i < menu->GetCount(); ++i) {
                VMenuItem& added = base.Append(*menu->GetItem(i));
                if (added.GetDelegate() == nullptr)
                    added.SetDelegate(menu->GetDelegate());
            }
        }
    }
    int budget = kMaxShownMenus;
    return _CopyAdjusted(base, 0, budget);
}

bool VContextualMenu::DoMenuItemSelected(int32_t /*inIndex*/, VMenuItem* /*inItem*/) { return true; }

bool VContextualMenu::Show(const VMouseEvent& inEvent, int32_t inCurrentIndex)
{
    return ShowAt(inEvent.GetPosition(), inEvent.GetWindow(), inCurrentIndex);
}

bool VContextualMenu::ShowAt(const VPoint& inGlobal, const VWindow& inWindow, int32_t inCurrentIndex)
{
    fSelectedID.Clear();
    fSelectedCommand = 0;
    VRefPtr<VMenu> shown = AdoptRef(CreateShownMenu());
    // The contextual menu takes the choices its own items and submenus make;
    // items and submenus with a delegate of their own report there first.
    std::vector<VMenu*> menus{shown.Get()};
    for (size_t m = 0; m < menus.size(); ++m) {
        if (menus[m]->GetDelegate() == nullptr)
            menus[m]->SetDelegate(this);
        for (size_t i = 0; i < menus[m]->GetCount(); ++i)
            if (VMenu* sub = menus[m]->GetItem(i)->GetSubMenu())
                menus.push_back(sub);   // copies made for this show: a tree, no cycle
    }
    // On a display the menu opens at the point of the window (the key
    // window when none is given); without one it is a scripted question.
    PopUpPlace place;
    place.fWindow = inWindow.IsNull() ? VWindowServer::Get().GetKeyWindow() : inWindow;
    if (!place.fWindow.IsNull()) {
        const VPoint local = place.fWindow.GlobalToLocal(inGlobal);
        place.fAnchor = VRect{local.x, local.y, 1, 1};
    }
    Chosen chosen = TrackMenu(*shown, fName, 0, inCurrentIndex, &place);
    if (!chosen.fMenu)
        return false;
    fSelectedID = chosen.fCommandID;
    fSelectedCommand = chosen.fCommand;
    return true;
}

// Menu services

void VMenuManager::SetCommandDispatcher(IMenuCommandDispatcher* inDispatcher) { Services().fDispatcher = inDispatcher; }

IMenuCommandDispatcher* VMenuManager::GetCommandDispatcher() { return Services().fDispatcher; }

bool VMenuManager::PerformChoice(VMenu& inMenu, int32_t inIndex, int32_t inCell)
{
    VMenuItem* item = inIndex >= 0 ? inMenu.GetItem(size_t(inIndex)) : nullptr;
    if (item == nullptr || !item->IsChoosable())
        return false;
    const bool picture = item->GetKind() == VMenuItem::kKind_Picture;
    if (picture && (inCell < 1 || inCell > item->GetPictureCellCount()))
        return false;
    const int32_t told = picture ? inCell : inIndex;
    if (IMenuDelegate* delegate = item->GetDelegate())
        if (delegate->DoMenuItemSelected(told, item))
            return true;
    if (IMenuDelegate* delegate = inMenu.GetDelegate())
        if (delegate->DoMenuItemSelected(told, item))
            return true;
    IMenuCommandDispatcher* dispatcher = Services().fDispatcher;
    if (dispatcher == nullptr)
        return false;
    VMenuCommand command;
    command.fCommand = item->GetCommand();
    command.fCommandID = item->GetCommandID();
    command.fTitle = item->GetTitle();
    command.fValue = item->GetValue();
    command.fIndex = inIndex;
    command.fMenu = &inMenu;
    return dispatcher->DispatchMenuCommand(command);
}

void VMenuManager::AddTag(const VString& inTag) { Services().fTags.insert(inTag.ToStdString()); }

void VMenuManager::RemoveTag(const VString& inTag) { Services().fTags.erase(inTag.ToStdString()); }

bool VMenuManager::HasTag(const VString& inTag) { return Services().fTags.count(inTag.ToStdString()) != 0; }

void VMenuManager::RegisterDefinition(const VString& inName, VMenu* inMenu)
{
    if (inMenu == nullptr)
        Services().fDefinitions.erase(inName.ToStdString());
    else
        Services().fDefinitions[inName.ToStdString()] = inMenu;
}

VMenu* VMenuManager::RetainDefinition(const VString& inName)
{
    auto it = Services().fDefinitions.find(inName.ToStdString());
    return it == Services().fDefinitions.end() ? nullptr : RetainRefCountable(it->second.Get());
}

int32_t VMenuManager::FetchUniqueMenuID() { return ++Services().fLastMenuID; }

void VMenuManager::Reset()
{
    MenuServices& services = Services();
    services.fDispatcher = nullptr;
    services.fTags.clear();
    services.fDefinitions.clear();
}

}  // namespace ovak
