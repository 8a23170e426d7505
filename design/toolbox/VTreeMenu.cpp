/*
 * Builds menus out of items that carry named values, keeps them in one registry under text
 * references, and puts them on a process's menu bars. A menu is created and registered first,
 * filled by position, then handed to the process's menu bar controller. Lookups go the other way:
 * the controller gives a reference, the registry the menu, and a position in it the item. The
 * registry's mutex covers its map of menus, the reference counter and the last selections, but not
 * the content of a menu. Menus come out of the registry with a count that the caller must adopt.
 */
#include "design/toolbox/VTreeMenu.h"

#include "design/toolbox/VDesignLists.h"
#include "interpreter/V8ZTask.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindowServices.h"

namespace ovak {

namespace {

// SetMark uses this unit when an item is checked without a mark of its own.
constexpr UniChar kDefaultMark = 0x12;

// Style bits of the item marks: bold, italic, underline, outline, shadow.
int64_t StyleBitOf(UniChar inLetter)
{
    // Capitals alone are known; other letters add nothing. The bits are combined by the caller, so
    // "<B<U" gives 1 | 4 = 5.
    switch (inLetter) {
        case u'B':
            return 1;
        case u'I':
            return 2;
        case u'U':
            return 4;
        case u'O':
            return 8;
        case u'S':
            return 16;
        default:
            return 0;
    }
}

}   // namespace

void VTreeMenu::LogCyclicLink(const VTreeMenu& inMenu, const char* inWhat)
{
    // The name identifies the menu in the log when it has no reference.
    DesignLists_LogWarning(std::string(inWhat) + ": a submenu links back to a menu that holds it; the link is left out",
                           inMenu.GetReference().IsEmpty() ? inMenu.GetName() : inMenu.GetReference());
}

void VTreeMenu::LogDamagedMenu(const char* inWhat)
{
    DesignLists_LogWarning(std::string(inWhat) + ": menus nest deeper than " + std::to_string(kTreeMenuMaxDepth) +
                               " levels; the menu is damaged and the deeper levels are not read",
                           VString());
}

VTreeMenuItem* VTreeMenuItem::Clone() const
{
    VTreeMenuItem* copy = new VTreeMenuItem(fTitle);
    // The submenu is shared and not cloned: a change made in it shows under both items. The named
    // values are the copy's own.
    copy->fSubMenu = fSubMenu;
    copy->fData = fData;
    return copy;
}

const VTreeMenuItem::Value* VTreeMenuItem::FindNamed(const std::string& inName) const
{
    auto found = fData.find(inName);
    return found == fData.end() ? nullptr : &found->second;
}

// Reads numbers and flags alike. A missing value or a text gives the default; no attempt is made
// to parse the text.
int64_t VTreeMenuItem::GetLong(const std::string& inName, int64_t inDefault) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return inDefault;
    if (const int64_t* number = std::get_if<int64_t>(value))
        return *number;
    // The conversion truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (const double* real = std::get_if<double>(value))
        return int64_t(*real);
    if (const bool* flag = std::get_if<bool>(value))
        return *flag ? 1 : 0;
    return inDefault;
}

double VTreeMenuItem::GetReal(const std::string& inName, double inDefault) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return inDefault;
    if (const double* real = std::get_if<double>(value))
        return *real;
    // The value is known to exist and to be an integer or a flag, so GetLong's own default cannot
    // come into play.
    if (std::holds_alternative<int64_t>(*value) || std::holds_alternative<bool>(*value))
        return double(GetLong(inName));
    return inDefault;
}

bool VTreeMenuItem::GetBool(const std::string& inName, bool inDefault) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return inDefault;
    if (const bool* flag = std::get_if<bool>(value))
        return *flag;
    if (std::holds_alternative<int64_t>(*value) || std::holds_alternative<double>(*value))
        return GetLong(inName) != 0;
    return inDefault;
}

// Gives any stored value as text, and an empty text when the name is absent.
VString VTreeMenuItem::GetText(const std::string& inName) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return VString();
    if (const VString* text = std::get_if<VString>(value))
        return *text;
    // std::to_string writes six decimals, so 1.5 becomes "1.500000".
    if (const double* real = std::get_if<double>(value))
        return VString(std::to_string(*real).c_str());
    // What is left is an integer or a flag; a flag reads "1" or "0".
    return VString(std::to_string(GetLong(inName)).c_str());
}

// State 1 shows a mark, and just the first unit of inMark is kept. Another nonzero state, such as
// 2, makes the item checkable but removes the mark text. State 0 unchecks the item and leaves it
// checkable if it was.
void VTreeMenuItem::SetMark(int32_t inState, const VString& inMark)
{
    if (IsSeparator())
        return;
    SetNamed(kMenuItem_Checked, int64_t(inState));
    if (inState != 0)
        SetNamed(kMenuItem_Checkable, true);
    if (inState == 1)
        SetNamed(kMenuItem_CheckedStr, inMark.IsEmpty() ? VString(&kDefaultMark, 1) : VString(inMark.GetCPointer(), 1));
    else
        RemoveNamed(kMenuItem_CheckedStr);
}

// Parses the marks typed inside a title. "(Save/S<B" gives the title "Save", disabled, with key S,
// style 1 and modifiers 4. A "(" counts as a mark at the very start only; elsewhere it is part of
// the title.
void VTreeMenuItem::SetMenuItemTitleWithMarks(const VString& inText)
{
    std::u16string title;
    int64_t style = 0;
    bool disabled = false;
    VString key, mark;
    bool checked = false;
    const int32_t length = inText.GetLength();
    int32_t i = 0;
    if (length > 0 && inText[0] == u'(') {
        disabled = true;
        i = 1;
    }
    for (; i < length; ++i) {
        const UniChar c = inText[i];
        // A mark needs a unit after it, so the last one of "Stop!" stays in the title.
        if ((c == u'!' || c == u'/' || c == u'<') && i + 1 < length) {
            // Takes the next unit whatever it is, so it is never read as a mark itself: "//" gives
            // the key "/".
            const UniChar next = inText[++i];
            if (c == u'!') {
                checked = true;
                mark = VString(&next, 1);
            } else if (c == u'/') {
                key = VString(&next, 1);
            } else {
                style |= StyleBitOf(next);
            }
            continue;
        }
        title.push_back(char16_t(c));
    }
    fTitle = VString(reinterpret_cast<const UniChar*>(title.data()), int32_t(title.size()));
    // Tested on the title without its marks, so "(-" is a separator as well as "-". A separator is
    // never enabled.
    const bool separator = fTitle.GetLength() == 1 && fTitle[0] == u'-';
    SetNamed(kMenuItem_Separator, separator);
    SetNamed(kMenuItem_Enable, !disabled && !separator);
    if (style != 0)
        SetNamed(kMenuItem_Style, style);
    if (!key.IsEmpty()) {
        SetNamed(kMenuItem_Key, key);
        SetNamed(kMenuItem_Modifiers, int64_t(4));
    }
    // The separator value has to be set before this call, as SetMark reads it to refuse
    // separators.
    if (checked && !separator)
        SetMark(1, mark);
}

// Positions count from 1, and inAfter 0 inserts at the front. Values out of range are clamped: in
// a menu of 3 items, 9 acts as 3 and the new item gets position 4. The menu takes its own count on
// the item, so the caller keeps and releases its own.
int32_t VTreeMenu::InsertMenuItem(int32_t inAfter, VTreeMenuItem* inItem)
{
    const int32_t after = inAfter < 0 ? 0 : (inAfter > GetMenuItemCount() ? GetMenuItemCount() : inAfter);
    fItems.insert(fItems.begin() + after, VRefPtr<VTreeMenuItem>(inItem));
    fLastAdded = after + 1;
    return fLastAdded;
}

void VTreeMenu::RemoveMenuItemAt(int32_t inPosition)
{
    if (inPosition < 1 || inPosition > GetMenuItemCount())
        return;
    fItems.erase(fItems.begin() + (inPosition - 1));
    // Keeps the last added position on the same item: with 5 remembered, removing 3 makes it 4.
    // Removing the item itself gives 0, after which an insertion at -1 goes to the front.
    if (fLastAdded == inPosition)
        fLastAdded = 0;
    else if (fLastAdded > inPosition)
        --fLastAdded;
}

// Copies the menu and its items one level deep, as the submenus stay shared. The reference is left
// out, because it names one registry entry; Command8Z_CreateMenu gives the copy a new one.
VTreeMenu* VTreeMenu::Clone() const
{
    VTreeMenu* copy = new VTreeMenu(0);
    copy->fName = fName;
    copy->fCustomData = fCustomData;
    copy->fDistantID = fDistantID;
    copy->fDistantName = fDistantName;
    copy->fPictureURL = fPictureURL;
    for (const auto& item : fItems)
        copy->fItems.push_back(AdoptRef(item->Clone()));
    return copy;
}

VTreeMenuManager* VTreeMenuManager::GetTreeMenuManager()
{
    // One registry serves all processes, which is why its state is locked.
    static VTreeMenuManager sManager;
    return &sManager;
}

// The registry holds a count of its own. A null menu removes the entry, and a reference already in
// use is given the new menu; a menu taken out lives on while others hold it.
void VTreeMenuManager::SetVTreeMenu(const VString& inReference, VTreeMenu* inMenu)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (inMenu == nullptr)
        fMenus.erase(inReference.ToStdString());
    else
        fMenus[inReference.ToStdString()] = VRefPtr<VTreeMenu>(inMenu);
}

void VTreeMenuManager::RemoveVTreeMenu(const VString& inReference) { SetVTreeMenu(inReference, nullptr); }

VTreeMenu* VTreeMenuManager::GetVTreeMenu(const VString& inReference) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fMenus.find(inReference.ToStdString());
    // The count is taken while the lock is held; otherwise another task could remove the entry and
    // free the menu between the search and the retain.
    return it == fMenus.end() ? nullptr : RetainRefCountable(it->second.Get());
}

// Registers a new menu and returns its reference, such as "menu.7" when the counter stood at 6. A
// source that is empty or unknown gives an empty menu.
VString VTreeMenuManager::Command8Z_CreateMenu(const VString& inSource)
{
    VRefPtr<VTreeMenu> source;
    if (!inSource.IsEmpty())
        source.Adopt(GetVTreeMenu(inSource));
    VRefPtr<VTreeMenu> menu = AdoptRef(source ? source->Clone() : new VTreeMenu(0));
    VString reference;
    {
        // The lock ends with this block because SetVTreeMenu takes the same mutex, and a
        // std::mutex locked twice by one task would deadlock.
        std::lock_guard<std::mutex> lock(fMutex);
        reference = VString(("menu." + std::to_string(++fCounter)).c_str());
    }
    menu->SetReference(reference);
    SetVTreeMenu(reference, menu.Get());
    return reference;
}

// Finds a menu by reference or by its number on the process's bars. The result carries a count for
// the caller; null means that nothing matched or that the item has no submenu.
VTreeMenu* VTreeMenuManager::GetTreeMenuFromParameters(const VString& inReference, int32_t inNumber,
                                                       int32_t inProcess) const
{
    // A reference settles the search: an unknown one gives null and the number is not tried.
    if (!inReference.IsEmpty())
        return GetVTreeMenu(inReference);
    VRefPtr<VTreeMenu> bar = AdoptRef(GetVTreeMenu(GetProcessMenuBarReference(inProcess)));
    // A negative number asks for the bar itself and not for one of its menus.
    if (inNumber < 0)
        return bar ? RetainRefCountable(bar.Get()) : nullptr;
    const int32_t count = bar ? bar->GetMenuItemCount() : 0;
    VTreeMenuItem* item = nullptr;
    if (inNumber >= 1 && inNumber <= count) {
        item = bar->GetMenuItemAt(inNumber);
    } else if (inNumber > count) {
        VRefPtr<VTreeMenu> extra = AdoptRef(GetVTreeMenu(GetProcessExtraMenuBarReference(inProcess)));
        // The extra bar continues the numbering of the main one, or is addressed directly above
        // 2048. With 5 items on the main bar, 7 and 2050 both mean item 2 of the extra bar.
        if (extra)
            item = extra->GetMenuItemAt(inNumber > 2048 ? inNumber - 2048 : inNumber - count);
    }
    return item != nullptr && item->HasSubMenu() ? RetainRefCountable(item->GetSubMenu()) : nullptr;
}

// The item is returned without a count of its own; outMenu gives the caller a count on the menu
// that holds it.
VTreeMenuItem* VTreeMenuManager::GetMenuItemForMenuId(int32_t inMenu, int32_t inItem, int32_t inProcess,
                                                      VRefPtr<VTreeMenu>* outMenu, bool inNotFromShortcut) const
{
    VRefPtr<VTreeMenu> menu;
    Selection selection;
    // When both positions match the last selection, the reference recorded with it names the menu,
    // which need not be on a bar. If that menu is no longer registered, the search by bar number
    // follows.
    if (inNotFromShortcut && GetLastSelection(inProcess, selection) && selection.fMenuPosition == inMenu &&
        selection.fItemPosition == inItem)
        menu = AdoptRef(GetVTreeMenu(selection.fMenuReference));
    if (!menu)
        menu = AdoptRef(GetTreeMenuFromParameters(VString(), inMenu, inProcess));
    if (outMenu != nullptr)
        *outMenu = menu;
    return menu ? menu->GetMenuItemAt(inItem) : nullptr;
}

// Searches the menus directly on the main bar, not their submenus nor the extra bar. The outputs
// are written only when an item is found.
bool VTreeMenuManager::FindMenuBarItemForCommand(int32_t inProcess, const VString& inCommandID,
                                                 const VString& inShortcut, int32_t& outMenu, int32_t& outItem) const
{
    VRefPtr<VTreeMenu> bar = AdoptRef(GetTreeMenuFromParameters(VString(), -1, inProcess));
    if (!bar)
        return false;
    // The item reference first, over the whole bar; the shortcut only when
    // no item has it.
    for (const bool byReference : {true, false}) {
        // An empty criterion skips its pass, as it would match the first item that has no such
        // value.
        if (byReference ? inCommandID.IsEmpty() : inShortcut.IsEmpty())
            continue;
        for (int32_t m = 1; m <= bar->GetMenuItemCount(); ++m) {
            const VTreeMenu* menu = bar->GetMenuItemAt(m)->GetSubMenu();
            for (int32_t i = 1; menu != nullptr && i <= menu->GetMenuItemCount(); ++i) {
                const VTreeMenuItem& item = *menu->GetMenuItemAt(i);
                // Bit 4 is ignored in the modifiers, so 0 and 4 both match, while 6 leaves 2 and
                // does not.
                const bool found = byReference ? item.GetText(kMenuItem_ItemRef).EqualToStringRaw(inCommandID)
                                               : item.GetText(kMenuItem_Key).EqualToString(inShortcut, false) &&
                                                     (item.GetLong(kMenuItem_Modifiers) & ~int64_t(4)) == 0;
                if (found) {
                    outMenu = m;
                    outItem = i;
                    return true;
                }
            }
        }
    }
    return false;
}

int32_t VTreeMenuManager::GetMenuItemPos(const VTreeMenu& inMenu, int32_t inNumber)
{
    return inNumber == -1 ? inMenu.GetLastAddedPosition() : inNumber;
}

// Inserts one item, or one per part when the text is split at semicolons. False comes back for a
// null menu alone; an unknown submenu reference leaves the item without a submenu.
bool VTreeMenuManager::Command8Z_InsertMenuItem(VTreeMenu* inMenu, const VString& inText, int32_t inAfter,
                                                const VString& inSubMenuReference, bool inSplit, bool inWithMarks)
{
    if (inMenu == nullptr)
        return false;
    std::vector<VString> parts;
    if (inSplit) {
        int32_t start = 0;
        // Runs one step past the end so that the last part is stored too. "A;;B" gives three
        // parts, the middle one empty, and an empty text gives one empty part.
        for (int32_t i = 0; i <= inText.GetLength(); ++i)
            if (i == inText.GetLength() || inText[i] == u';') {
                parts.push_back(VString(inText.GetCPointer() + start, i - start));
                start = i + 1;
            }
    } else {
        parts.push_back(inText);
    }
    VRefPtr<VTreeMenu> subMenu;
    if (!inSubMenuReference.IsEmpty())
        subMenu.Adopt(GetVTreeMenu(inSubMenuReference));
    int32_t after = GetMenuItemPos(*inMenu, inAfter);
    for (size_t i = 0; i < parts.size(); ++i) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        if (inWithMarks)
            item->SetMenuItemTitleWithMarks(parts[i]);
        else
            item->SetMenuItemTitle(parts[i]);
        // Only the first of several parts receives the submenu.
        if (i == 0 && subMenu)
            item->SetSubMenu(subMenu.Get());
        // Each item goes after the one before it, which keeps the order of the text: two parts
        // inserted after position 2 land at 3 and 4.
        after = inMenu->InsertMenuItem(after, item.Get());
    }
    return true;
}

VString VTreeMenuManager::GetProcessMenuBarReference(int32_t inProcess) const
{
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(inProcess);
    return controller != nullptr ? controller->GetMenuBarRef() : VString();
}

VString VTreeMenuManager::GetProcessExtraMenuBarReference(int32_t inProcess) const
{
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(inProcess);
    return controller != nullptr ? controller->GetExtraMenuBarRef() : VString();
}

// An unknown reference changes nothing, so the bar in place stays.
bool VTreeMenuManager::Command8Z_MenuBar(const VString& inReference, int32_t inProcess)
{
    VRefPtr<VTreeMenu> menu = AdoptRef(GetVTreeMenu(inReference));
    VTaskMenuBarController* controller = VTaskMenuBarController::ForProcess(inProcess);
    if (!menu || controller == nullptr)
        return false;
    controller->SetMenuBar(menu.Get(), inReference, menu->Get8ZID());
    return true;
}

// Sets, replaces or clears the extra bar of a process, -1 being the process of the current task.
// The bar comes from the reference, or from the number through the database's menu list when the
// reference is empty. Returns true when the bar was set or cleared.
bool VTreeMenuManager::Command8Z_ExtraMenuBar(const VString& inReference, int32_t inNumber, bool inForce,
                                              int32_t inProcess, V8ZDatabase* inDatabase)
{
    if (inProcess == -1) {
        V8ZTaskConcrete* task = GetCurrent8ZTask();
        inProcess = task != nullptr ? task->GetNumber() : 0;
    }
    VTaskMenuBarController* controller = VTaskMenuBarController::ForProcess(inProcess);
    if (controller == nullptr)
        return false;
    // Without force, asking for the bar already in place returns false and updates no view. The
    // number is compared only when no reference is given.
    if (!inForce && controller->HasExtraMenuBar() &&
        (inReference.IsEmpty() ? inNumber == controller->GetExtraMenuBarNumber()
                               : inReference.EqualToStringRaw(controller->GetExtraMenuBarRef())))
        return false;
    VString reference = inReference;
    if (reference.IsEmpty() && inNumber > 0) {
        VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(inDatabase));
        if (bars)
            reference = bars->GetTreeMenuRefFrom8ZID(inNumber);
    }
    VRefPtr<VTreeMenu> menu = reference.IsEmpty() ? VRefPtr<VTreeMenu>() : AdoptRef(GetVTreeMenu(reference));
    if (menu) {
        // A request made again by force shows the bar as it is now.
        if (inForce)
            controller->InvalidateView();
        // A number given by the caller is recorded as it is, otherwise the menu's own; the check
        // above compares with it next time.
        controller->SetExtraMenuBar(menu.Get(), reference, inNumber > 0 ? inNumber : menu->Get8ZID());
    } else if (inReference.IsEmpty() && inNumber == 0) {
        controller->ClearExtraMenuBar();
    } else {
        return false;
    }
    // Reached only after a change to the extra bar, so that the application's menu bar follows it.
    if (VApplicationMenuBarController* app = GetApplicationMenuBarController())
        app->SynchronizeView();
    return true;
}

bool VTreeMenuManager::IsExtramenuBarUsed(int32_t inNumber) const
{
    return VTaskMenuBarController::IsMenuBarNumberUsed(inNumber);
}

// Afterwards GetLastSelection is false for this process until a new selection is recorded, and
// GetMenuItemForMenuId searches by bar number.
void VTreeMenuManager::ForgetProcess(int32_t inProcess)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSelections.erase(inProcess);
}

void VTreeMenuManager::SetLastSelection(int32_t inProcess, const Selection& inSelection)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSelections[inProcess] = inSelection;
}

// Hands out a copy made under the lock, so the caller can use it while another task records a new
// selection. outSelection is left as it was when there is none.
bool VTreeMenuManager::GetLastSelection(int32_t inProcess, Selection& outSelection) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto found = fSelections.find(inProcess);
    if (found == fSelections.end())
        return false;
    outSelection = found->second;
    return true;
}

}   // namespace ovak
