/*
 * Keeps menus as trees of reference-counted items, finds them by a text reference, and turns a
 * database's stored menus into the running copies that processes show. For a stored bar, a runtime
 * copy is built first, then a second copy sharing its items goes to the process's controller, so
 * one item may stand in several bars. The registry's maps share one mutex, which a dying menu also
 * takes to leave them, so last references are dropped outside it. Changes take stamps from one
 * counter, and recursive walks carry the path of open menus so that rings end.
 */
#include "designlists/VTreeMenu.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "designlists/VDesignLists.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/menus/VMenuBarControllers.h"
#include "platform/core/VJSONValue.h"
#include "opening/windows/V8ZWindowServices.h"

namespace ovak {

namespace {

// The mark SetMark stores when the caller gives none.
constexpr UniChar kDefaultMark = 0x12;

// False before the manager is made and once it is gone: a menu that goes
// at exit, after the manager, has no registry to leave.
std::atomic<bool> sTreeMenuManagerAlive{false};

// Gives 0 when no task is current. Command8Z_MenuBar then still prepares the bar, but its "process
// > 0" test keeps it from asking for a controller.
int32_t CurrentMenuProcess()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

// A process the task manager knows whose body has finished; the menu
// operations that walk the processes leave it alone.
bool IsEndedMenuProcess(int32_t inProcess)
{
    // A number that belongs to no task gives a null pointer and so false: an unknown process does
    // not count as ended.
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(inProcess));
    return task && !task->IsAlive();
}

}   // namespace

// The warning names the menu by its reference, or by its name while it has no reference yet.
void VTreeMenu::LogCyclicLink(const VTreeMenu& inMenu, const char* inWhat)
{
    DesignLists_LogWarning(std::string(inWhat) + ": a submenu links back to a menu that holds it; the link is left out",
                           inMenu.GetReference().IsEmpty() ? inMenu.GetName() : inMenu.GetReference());
}

void VTreeMenu::LogDamagedMenu(const char* inWhat)
{
    DesignLists_LogWarning(std::string(inWhat) + ": menus nest deeper than " + std::to_string(kTreeMenuMaxDepth) +
                               " levels; the menu is damaged and the deeper levels are not read",
                           VString());
}

// A shallow copy: the new item has its own title, named values and font, but opens the very same
// submenu object as this one. NewTreeMenuItem starts from it and swaps the submenu for a copy when
// asked to.
VTreeMenuItem* VTreeMenuItem::Clone() const
{
    VTreeMenuItem* copy = new VTreeMenuItem(fTitle);
    copy->fSubMenu = fSubMenu;
    copy->fData = fData;
    copy->SetFont(fFontName, fFontSize, fFontStyle);
    return copy;
}

namespace {

// One counter for menus and items alike, so that stamps taken from different objects can be
// compared: the larger one is the later change.
std::atomic<int32_t> sModificationCount{0};

// Whether two named values are the same (texts compared exactly, or
// without regard to case and diacritics; numbers and flags by value).
bool SameNamedValue(const VTreeMenuItem::Value* inOld, const VTreeMenuItem::Value* inNew, bool inLooseText)
{
    // An absent value equals only another absent one, so setting a value for the first time, or
    // taking one away, counts as a change.
    if (inOld == nullptr || inNew == nullptr)
        return inOld == inNew;
    const VString* oldText = std::get_if<VString>(inOld);
    const VString* newText = std::get_if<VString>(inNew);
    // A text never equals a number or a flag, not even "1" and 1.
    if (oldText != nullptr || newText != nullptr)
        return oldText != nullptr && newText != nullptr &&
               (inLooseText ? oldText->EqualToString(*newText, false) : oldText->EqualToStringRaw(*newText));
    // Numbers and flags meet as doubles, so a flag set to true, the whole number 1 and the real
    // 1.0 are the same value, and going from one to another is no change.
    auto number = [](const VTreeMenuItem::Value& inValue) {
        if (const bool* flag = std::get_if<bool>(&inValue))
            return *flag ? 1.0 : 0.0;
        if (const int64_t* whole = std::get_if<int64_t>(&inValue))
            return double(*whole);
        return std::get<double>(inValue);
    };
    return number(*inOld) == number(*inNew);
}

}   // namespace

// Returns the count after the increment, in one atomic step, so two threads cannot get the same
// stamp.
int32_t VTreeMenu::GetAndIncrementModificationCount() { return ++sModificationCount; }

// Marks the item for rebuilding and gives it the newest stamp, which GetLastModificationCount then
// carries up to the menus that hold it.
void VTreeMenuItem::Stamp()
{
    fNeedRebuild = true;
    fStamp = VTreeMenu::GetAndIncrementModificationCount();
}

// Has to run before the new value is stored, because it compares with what FindNamed still
// returns. A name in neither list, other than kMenuItem_CheckedStr, leaves the stamp alone. A null
// inNewValue stands for no value, and for the watched names it is a change only when there was one
// before.
void VTreeMenuItem::StampFor(std::string_view inName, const Value* inNewValue)
{
    // Set at all: the platform menu is built again.
    static constexpr std::string_view kAlways[] = {kMenuItem_Separator,  kMenuItem_Icon,
                                                   kMenuItem_ProcName,   kMenuItem_ItemRef,
                                                   kMenuItem_SystemFont, kMenuItem_SystemFontDefault,
                                                   kMenuItem_CustomData, kMenuItem_StandardActionName};
    // Changed: the same. The visibility of any item counts (a hidden item
    // is left out of its platform menu), and so do the shortcut's
    // modifiers, which the platform menu shows with its key.
    static constexpr std::string_view kWhenChanged[] = {
        kMenuItem_Enable,    kMenuItem_Checkable,     kMenuItem_Checked, kMenuItem_Style,    kMenuItem_Key,
        kMenuItem_LegacyKey, kMenuItem_ToolbarIconID, kMenuItem_Visible, kMenuItem_Modifiers};
    for (std::string_view key : kAlways)
        if (key == inName) {
            Stamp();
            return;
        }
    // For these two texts case is ignored: a shortcut that goes from "s" to "S" does not stamp the
    // item.
    const bool loose = inName == kMenuItem_CheckedStr || inName == kMenuItem_Key;
    bool watched = inName == kMenuItem_CheckedStr;
    for (std::string_view key : kWhenChanged)
        watched = watched || key == inName;
    if (watched && !SameNamedValue(FindNamed(inName), inNewValue, loose))
        Stamp();
}

int32_t VTreeMenuItem::GetLastModificationCount() const
{
    VTreeMenuPath path;
    return GetLastModificationCount(path);
}

// The newer of the item's own stamp and the newest one below its submenu. A submenu already on the
// path is passed over, since its caller is still collecting its stamps, and going in again would
// never end.
int32_t VTreeMenuItem::GetLastModificationCount(VTreeMenuPath& ioPath) const
{
    int32_t last = fStamp;
    if (const VTreeMenu* sub = fSubMenu.Get(); sub != nullptr && !VTreeMenu::IsOnPath(ioPath, sub))
        last = std::max(last, sub->GetLastModificationCount(ioPath));
    return last;
}

int32_t VTreeMenu::GetLastModificationCount() const
{
    VTreeMenuPath path;
    return GetLastModificationCount(path);
}

int32_t VTreeMenu::GetLastModificationCount(VTreeMenuPath& ioPath) const
{
    // The path holds the menus that are open above this point, not those already visited. Two
    // neighbouring items may therefore open the same submenu and both are followed; only a link
    // back to a holder is cut.
    ioPath.push_back(this);
    int32_t last = fStamp;
    for (const auto& item : fItems)
        last = std::max(last, item->GetLastModificationCount(ioPath));
    ioPath.pop_back();
    return last;
}

void VTreeMenu::SetNeedRebuild(bool inOn)
{
    VTreeMenuPath path;
    SetNeedRebuild(inOn, path);
}

// Sets or clears the flag on this menu, its items and the submenus below. The menu goes on the
// path before its items are walked, so an item that links back to it is not followed.
void VTreeMenu::SetNeedRebuild(bool inOn, VTreeMenuPath& ioPath)
{
    fNeedRebuild = inOn;
    ioPath.push_back(this);
    for (const auto& item : fItems) {
        if (VTreeMenu* sub = item->GetSubMenu(); sub != nullptr && !IsOnPath(ioPath, sub))
            sub->SetNeedRebuild(inOn, ioPath);
        item->SetNeedRebuild(inOn);
    }
    ioPath.pop_back();
}

// The text key wins; the older numeric key is only a fallback. With no text and a code of 75 the
// result is "K".
VString VTreeMenuItem::GetMenuItemKey() const
{
    const VString key = GetText(kMenuItem_Key);
    if (!key.IsEmpty())
        return key;
    const int64_t code = GetLong(kMenuItem_LegacyKey);
    // A code must fit one 16-bit character. Zero, which GetLong also gives when nothing is stored,
    // means no shortcut, and a larger code would be cut to some other character by the cast below.
    if (code <= 0 || code > 0xFFFF)
        return VString();
    const UniChar c = UniChar(code);
    return VString(&c, 1);
}

VTreeMenuItem* VTreeMenuItem::NewTreeMenuItem(const VTreeMenuItem& inSource, bool inCopySubMenu)
{
    VTreeMenuPath path;
    return NewTreeMenuItem(inSource, inCopySubMenu, path);
}

// Without inCopySubMenu the copy opens the source's own submenu; with it, the submenu is copied in
// turn, level by level. The result carries a reference that the caller must adopt or release.
// ioPath holds the source menus being copied, not their copies, because the links are found in the
// source.
VTreeMenuItem* VTreeMenuItem::NewTreeMenuItem(const VTreeMenuItem& inSource, bool inCopySubMenu, VTreeMenuPath& ioPath)
{
    VTreeMenuItem* copy = inSource.Clone();
    const VTreeMenu* sub = inSource.fSubMenu.Get();
    if (inCopySubMenu && sub != nullptr) {
        // A ring has no end to copy, and levels too deep are not read
        // either: the copy opens nothing there.
        if (VTreeMenu::IsOnPath(ioPath, sub) || ioPath.size() >= size_t(kTreeMenuMaxDepth)) {
            VTreeMenu::LogCyclicLink(*sub, "copying a menu");
            // Clone has already handed over the source's submenu, so it must be cleared here;
            // otherwise the copy would still lead into the source's tree.
            copy->fSubMenu = nullptr;
        } else {
            copy->fSubMenu = AdoptRef(VTreeMenu::NewTreeMenu(*sub, true, ioPath));
        }
    }
    return copy;
}

// A real is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A flag gives 1 or 0. A text is not
// parsed: it gives inDefault, just as a missing value does.
int64_t VTreeMenuItem::GetLong(std::string_view inName, int64_t inDefault) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return inDefault;
    if (const int64_t* number = std::get_if<int64_t>(value))
        return *number;
    if (const double* real = std::get_if<double>(value))
        return int64_t(*real);
    if (const bool* flag = std::get_if<bool>(value))
        return *flag ? 1 : 0;
    return inDefault;
}

double VTreeMenuItem::GetReal(std::string_view inName, double inDefault) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return inDefault;
    if (const double* real = std::get_if<double>(value))
        return *real;
    // GetLong cannot fall back to a default here, because the value is known to be a whole number
    // or a flag.
    if (std::holds_alternative<int64_t>(*value) || std::holds_alternative<bool>(*value))
        return double(GetLong(inName));
    return inDefault;
}

bool VTreeMenuItem::GetBool(std::string_view inName, bool inDefault) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return inDefault;
    if (const bool* flag = std::get_if<bool>(value))
        return *flag;
    // Reals pass through GetLong and lose their fraction first, so 0.5 counts as false while 1.5
    // counts as true.
    if (std::holds_alternative<int64_t>(*value) || std::holds_alternative<double>(*value))
        return GetLong(inName) != 0;
    return inDefault;
}

// Texts come back as they are. A real is written with six decimals, so 1.5 gives "1.500000"; whole
// numbers and flags are written as whole numbers, true as "1". A missing value gives an empty
// text, which callers use as the test for "not set".
VString VTreeMenuItem::GetText(std::string_view inName) const
{
    const Value* value = FindNamed(inName);
    if (value == nullptr)
        return VString();
    if (const VString* text = std::get_if<VString>(value))
        return *text;
    if (const double* real = std::get_if<double>(value))
        return VString(std::to_string(*real).c_str());
    return VString(std::to_string(GetLong(inName)).c_str());
}

// State 0 is unchecked, 1 checked and 2 mixed. A separator takes no mark. Setting a state other
// than 0 also makes the item checkable, but going back to 0 does not undo that.
void VTreeMenuItem::SetMark(int32_t inState, const VString& inMark)
{
    if (IsSeparator())
        return;
    SetNamed(kMenuItem_Checked, int64_t(inState));
    if (inState != 0)
        SetMenuItemCheckable(true);
    // Only state 1 carries a mark character, and just the first character of inMark is kept. Any
    // other state removes the stored mark, so that a later check does not bring back an old one.
    if (inState == 1)
        SetNamed(kMenuItem_CheckedStr, inMark.IsEmpty() ? VString(&kDefaultMark, 1) : VString(inMark.GetCPointer(), 1));
    else
        RemoveNamed(kMenuItem_CheckedStr);
}

namespace {

// The first place of inWhat in ioText, letters compared without regard to
// case (the meta-characters are ASCII); -1 when absent.
int32_t tmnu_Find(const std::u16string& inText, std::u16string_view inWhat)
{
    // Folds only A to Z, by adding 32: "B" (66) becomes "b" (98). Other characters have to match
    // exactly.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // The bound is written as a sum because the sizes are unsigned: with a text shorter than
    // inWhat a subtraction would wrap round, while here the loop simply does not run and -1 comes
    // back.
    for (size_t i = 0; i + inWhat.size() <= inText.size(); ++i) {
        size_t k = 0;
        while (k < inWhat.size() && lower(inText[i + k]) == lower(inWhat[k]))
            ++k;
        if (k == inWhat.size())
            return int32_t(i);
    }
    return -1;
}

}   // namespace

// Strips the meta-characters from the text, noting what each one asks for, and only then sets the
// title and the properties. "<BSave/S" sets style bit 1, leaves "Save/S", takes S as the key and
// ends with the title "Save" and modifier 4. A text that starts with \x01 skips the parsing, which
// is the way to show a character such as "/" or "(" in a title.
void VTreeMenuItem::SetMenuItemTitleWithMarks(const VString& inText)
{
    std::u16string text(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
    bool separator = false, enabled = true, checked = false;
    int64_t style = 0;
    VString key;
    if (!text.empty() && text[0] == u'\x01') {
        // The rest is the title, taken literally.
        text.erase(0, 1);
    } else {
        // Each style tag once, at its first place.
        static constexpr std::pair<std::u16string_view, int64_t> kTags[] = {
            {u"<B", 1}, {u"<I", 2}, {u"<U", 4}, {u"<O", 8}, {u"<S", 16}, {u"<C", 32}, {u"<E", 64}};
        for (const auto& [tag, bit] : kTags)
            if (const int32_t at = tmnu_Find(text, tag); at >= 0) {
                // The style bits add up while the text shrinks: "<B<IBig" gives 1 + 2 = 3 and the
                // title "Big". Each tag is searched in what the earlier ones left behind.
                style |= bit;
                text.erase(size_t(at), 2);
            }
        // Tested after the tags are gone, so "<B-" counts as well. The dash stays in the title
        // here, whereas "(-" below is cut out.
        separator = !text.empty() && text[0] == u'-';
        // "(-" has to be tried before the lone "(". In the other order its parenthesis would be
        // taken as the disabling mark, leaving a disabled item titled "-".
        if (const int32_t at = tmnu_Find(text, u"(-"); at >= 0) {
            separator = true;
            text.erase(size_t(at), 2);
        } else if (const int32_t paren = tmnu_Find(text, u"("); paren >= 0) {
            enabled = false;
            text.erase(size_t(paren), 1);
        }
        // "!" and the mark character after it: a checked item with the
        // standard mark (the character is not kept).
        if (const int32_t at = tmnu_Find(text, u"!"); at >= 0) {
            checked = true;
            // Two characters go, the "!" and the one after it, or just the "!" when it ends the
            // text.
            text.erase(size_t(at), std::min<size_t>(2, text.size() - size_t(at)));
        }
        // "/" and its key, unless it is the last character.
        if (const int32_t at = tmnu_Find(text, u"/"); at >= 0 && size_t(at) + 1 < text.size()) {
            // Only the first slash is looked at, and whatever follows it becomes the key: "and/or"
            // gives the title "andr" and the key "o". In "Save/" the slash ends the text and stays
            // in the title.
            const UniChar letter = UniChar(text[size_t(at) + 1]);
            key = VString(&letter, 1);
            text.erase(size_t(at), 2);
        }
    }
    SetMenuItemTitle(VString(reinterpret_cast<const UniChar*>(text.data()), int32_t(text.size())));
    if (style != 0)
        SetNamed(kMenuItem_Style, style);
    // Comes before the check mark, because the IsSeparator test below has to see the flag.
    if (separator)
        SetMenuItemSeparatorFlag(true);
    if (!enabled)
        SetMenuItemEnable(false);
    if (checked && !IsSeparator())
        SetMark(1, VString());
    if (!key.IsEmpty()) {
        SetMenuItemKey(key);
        SetMenuItemModifier(4);
    }
}

// Positions count from 1, and inAfter names the item to insert behind, with 0 for the start.
// Out-of-range values are clamped: in a menu of three items -5 acts as 0 and 10 as 3. The result
// is the new item's position, so passing it as the next inAfter keeps a series in order. The menu
// takes its own reference to the item.
int32_t VTreeMenu::InsertMenuItem(int32_t inAfter, VTreeMenuItem* inItem)
{
    const int32_t after = inAfter < 0 ? 0 : (inAfter > GetMenuItemCount() ? GetMenuItemCount() : inAfter);
    fItems.insert(fItems.begin() + after, VRefPtr<VTreeMenuItem>(inItem));
    fLastAdded = after + 1;
    Stamp();
    return fLastAdded;
}

// A position outside 1 to the item count is ignored. fLastAdded keeps pointing at the same item:
// if it is 5, removing item 2 makes it 4, and removing item 5 itself makes it 0, meaning none.
void VTreeMenu::RemoveMenuItemAt(int32_t inPosition)
{
    if (inPosition < 1 || inPosition > GetMenuItemCount())
        return;
    fItems.erase(fItems.begin() + (inPosition - 1));
    Stamp();
    if (fLastAdded == inPosition)
        fLastAdded = 0;
    else if (fLastAdded > inPosition)
        --fLastAdded;
}

// Drops the menu's reference to the old item, so a plain pointer to that item may be dead
// afterwards. The number of items and fLastAdded stay as they are.
void VTreeMenu::ReplaceMenuItemAt(int32_t inPosition, VTreeMenuItem* inItem)
{
    if (inItem != nullptr && inPosition >= 1 && inPosition <= GetMenuItemCount()) {
        fItems[size_t(inPosition - 1)] = VRefPtr<VTreeMenuItem>(inItem);
        Stamp();
    }
}

// Leaves the registry before the base class finishes the object off. UnregisterMenu takes the
// manager's mutex, which is not recursive, so a thread that lets go of the last reference to a
// menu while holding that mutex would lock itself out.
void VTreeMenu::DoOnRefCountZero()
{
    if (sTreeMenuManagerAlive.load())
        VTreeMenuManager::GetTreeMenuManager()->UnregisterMenu(this);
    IRefCountable::DoOnRefCountZero();
}

VTreeMenu* VTreeMenu::NewTreeMenu(const VTreeMenu& inSource, bool inCopySubMenus)
{
    VTreeMenuPath path;
    return NewTreeMenu(inSource, inCopySubMenus, path);
}

// Makes new items for the copy and, with inCopySubMenus, new submenus below them. The numbers and
// names are carried over, but not the reference: a copy that is to be registered needs one of its
// own. The caller owns the result.
VTreeMenu* VTreeMenu::NewTreeMenu(const VTreeMenu& inSource, bool inCopySubMenus, VTreeMenuPath& ioPath)
{
    VTreeMenu* copy = new VTreeMenu(inSource.fID);
    copy->fName = inSource.fName;
    copy->fCustomData = inSource.fCustomData;
    copy->fDistantID = inSource.fDistantID;
    copy->fDistantName = inSource.fDistantName;
    copy->fPictureURL = inSource.fPictureURL;
    copy->fResourceID = inSource.fResourceID;
    // Pushed before the items are copied, so that an item opening inSource again is recognised as
    // a ring; popped afterwards, so that the same menu can still be copied for a neighbouring
    // item.
    ioPath.push_back(&inSource);
    for (const auto& item : inSource.fItems)
        copy->fItems.push_back(AdoptRef(VTreeMenuItem::NewTreeMenuItem(*item, inCopySubMenus, ioPath)));
    ioPath.pop_back();
    return copy;
}

// Copies the list of pointers, not the items. Changing an item through one menu therefore shows in
// the other, while inserting, removing or replacing items affects only the menu it is done on.
VTreeMenu* VTreeMenu::CloneSharingItems() const
{
    VTreeMenu* copy = new VTreeMenu(fID);
    copy->fName = fName;
    copy->fCustomData = fCustomData;
    copy->fDistantID = fDistantID;
    copy->fDistantName = fDistantName;
    copy->fPictureURL = fPictureURL;
    copy->fResourceID = fResourceID;
    copy->fItems = fItems;
    copy->fLastAdded = fLastAdded;
    return copy;
}

// Unlike NewTreeMenu, gives the copy the number 0 and leaves out the resource number, so it does
// not pass for the stored menu. Its items are new, but they still open the same submenu objects as
// the originals.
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
    static VTreeMenuManager sManager;
    // Initialised once, after sManager has been built, so the flag turns true only when there is a
    // manager to call.
    static const bool sMarked = (sTreeMenuManagerAlive.store(true), true);
    (void)sMarked;
    return &sManager;
}

VTreeMenuManager::~VTreeMenuManager()
{
    // Runs while the flag is still true, so that the menus released by it can leave the registry.
    // Clearing the flag first would make them skip that step.
    Dispose();
    sTreeMenuManagerAlive.store(false);
}

// Lets go of what the manager itself keeps alive. fRegistered is not cleared: a menu still held
// elsewhere can still be found, and its entry goes when the menu does.
void VTreeMenuManager::Dispose()
{
    // The menus go outside the lock: each leaves the registry as it goes.
    std::map<std::string, VRefPtr<VTreeMenu>> kept;
    std::map<V8ZDatabase*, VRefPtr<VMenuList>> lists;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        kept.swap(fKept);
        lists.swap(fRuntimeLists);
        fSelections.clear();
    }
    lists.clear();
    kept.clear();
}

// Updates three maps together: fRegistered finds the menu by reference without holding it, fKeysOf
// leads back from the menu to its references, and fKept holds it. A null inMenu removes the
// reference. A menu that already has a reference of its own keeps it and can be registered under
// several.
void VTreeMenuManager::SetVTreeMenu(const VString& inReference, VTreeMenu* inMenu)
{
    if (inMenu == nullptr) {
        RemoveVTreeMenu(inReference);
        return;
    }
    if (inMenu->GetReference().IsEmpty())
        inMenu->SetReference(inReference);
    VRefPtr<VTreeMenu> previous;
    std::lock_guard<std::mutex> lock(fMutex);
    const std::string key = inReference.ToStdString();
    fRegistered[key] = inMenu;
    auto keys = fKeysOf.equal_range(inMenu);
    // Registering the same menu again under the same reference must not add a second entry to
    // fKeysOf.
    if (std::none_of(keys.first, keys.second, [&](const auto& inEntry) { return inEntry.second == key; }))
        fKeysOf.emplace(inMenu, key);
    VRefPtr<VTreeMenu>& slot = fKept[key];
    previous = slot;   // let go after the lock (declared before it)
    slot = VRefPtr<VTreeMenu>(inMenu);
}

// Ends both the lookup and the registry's hold. A menu that something else holds lives on, but
// GetVTreeMenu no longer finds it under this reference.
void VTreeMenuManager::RemoveVTreeMenu(const VString& inReference)
{
    VRefPtr<VTreeMenu> kept;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        const std::string key = inReference.ToStdString();
        // Erased before fKept is searched, so that a menu already let go by ForgetVTreeMenu also
        // loses its reference here.
        fRegistered.erase(key);
        auto it = fKept.find(key);
        if (it == fKept.end())
            return;
        kept = it->second;
        fKept.erase(it);
    }
    // Released here, outside the lock: a menu nothing else holds goes now.
}

// Gives up only the registry's hold. As long as something else holds the menu, GetVTreeMenu still
// finds it; when the last holder lets go, the menu takes itself out of fRegistered.
void VTreeMenuManager::ForgetVTreeMenu(const VString& inReference)
{
    VRefPtr<VTreeMenu> kept;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto it = fKept.find(inReference.ToStdString());
        if (it == fKept.end())
            return;
        kept = it->second;
        fKept.erase(it);
    }
}

// The result carries a reference of its own, which the caller has to adopt or release.
VTreeMenu* VTreeMenuManager::GetVTreeMenu(const VString& inReference) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fRegistered.find(inReference.ToStdString());
    // A menu whose last holder let go is on its way out.
    if (it == fRegistered.end() || it->second->GetRefCount() <= 0)
        return nullptr;
    return RetainRefCountable(it->second);
}

void VTreeMenuManager::UnregisterMenu(const VTreeMenu* inMenu)
{
    std::lock_guard<std::mutex> lock(fMutex);
    // Each reference it was registered under that still names it.
    auto keys = fKeysOf.equal_range(inMenu);
    for (auto it = keys.first; it != keys.second; ++it) {
        auto found = fRegistered.find(it->second);
        // The reference may have been given to another menu since, and that newer entry must stay.
        if (found != fRegistered.end() && found->second == inMenu)
            fRegistered.erase(found);
    }
    fKeysOf.erase(inMenu);
}

// Takes the mutex for the counter only, so it must not be called by code that already holds it.
VString VTreeMenuManager::FetchNewTreeMenuRef()
{
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        number = ++fCounter;
    }
    // "|MR|" and the counter on twelve digits: sixteen characters, so that
    // the references sort in the order the menus were made.
    char text[32];
    std::snprintf(text, sizeof text, "|MR|%012llu", static_cast<unsigned long long>(number));
    return VString(text);
}

// An empty or unknown inSource gives an empty menu. Otherwise the new menu either shares the
// source's items or gets copies of them. Only the reference text is returned: once the local
// pointer is gone, it is the registry's hold that keeps the menu alive.
VString VTreeMenuManager::Command8Z_CreateMenu(const VString& inSource, bool inShareItems)
{
    VRefPtr<VTreeMenu> source;
    if (!inSource.IsEmpty())
        source.Adopt(GetVTreeMenu(inSource));
    VRefPtr<VTreeMenu> menu =
        AdoptRef(!source ? new VTreeMenu(0) : (inShareItems ? source->CloneSharingItems() : source->Clone()));
    const VString reference = FetchNewTreeMenuRef();
    menu->SetReference(reference);
    SetVTreeMenu(reference, menu.Get());
    return reference;
}

// A reference, when given, decides alone. Otherwise a negative inNumber means the process's whole
// bar, 1 up to the bar's item count means a menu of that bar, and higher numbers run on into the
// extra bar. Number 0 gives null. The result is retained for the caller.
VTreeMenu* VTreeMenuManager::GetTreeMenuFromParameters(const VString& inReference, int32_t inNumber,
                                                       int32_t inProcess) const
{
    if (!inReference.IsEmpty())
        return GetVTreeMenu(inReference);
    VRefPtr<VTreeMenu> bar = AdoptRef(GetVTreeMenu(GetProcessMenuBarReference(inProcess)));
    if (inNumber < 0)
        return bar ? RetainRefCountable(bar.Get()) : nullptr;
    const int32_t count = bar ? bar->GetMenuItemCount() : 0;
    VTreeMenuItem* item = nullptr;
    if (inNumber >= 1 && inNumber <= count) {
        item = bar->GetMenuItemAt(inNumber);
    } else if (inNumber > count) {
        VRefPtr<VTreeMenu> extra = AdoptRef(GetVTreeMenu(GetProcessExtraMenuBarReference(inProcess)));
        // The extra bar can be addressed in two ways. With five menus in the main bar, 7 is the
        // second menu of the extra bar (7 - 5), and so is 2050 (2050 - 2048), the form
        // GetMenuSelectedInfo returns.
        if (extra)
            item = extra->GetMenuItemAt(inNumber > 2048 ? inNumber - 2048 : inNumber - count);
    }
    return item != nullptr && item->HasSubMenu() ? RetainRefCountable(item->GetSubMenu()) : nullptr;
}

// The returned item is a plain pointer without a reference; it relies on its menu. A caller that
// goes on using it should take outMenu and hold that meanwhile.
VTreeMenuItem* VTreeMenuManager::GetMenuItemForMenuId(int32_t inMenu, int32_t inItem, int32_t inProcess,
                                                      VRefPtr<VTreeMenu>* outMenu, bool inNotFromShortcut) const
{
    VRefPtr<VTreeMenu> menu;
    Selection selection;
    // When the positions are those of the last recorded selection, the menu is looked up by the
    // reference saved with it, which may be one that a bar position cannot name. If that menu is
    // gone, the position is used after all.
    if (inNotFromShortcut && GetLastSelection(inProcess, selection) && selection.fMenuPosition == inMenu &&
        selection.fItemPosition == inItem)
        menu = AdoptRef(GetVTreeMenu(selection.fMenuReference));
    if (!menu)
        menu = AdoptRef(GetTreeMenuFromParameters(VString(), inMenu, inProcess));
    if (outMenu != nullptr)
        *outMenu = menu;
    return menu ? menu->GetMenuItemAt(inItem) : nullptr;
}

// Returns the position of inMenu in the process's bar, or 2048 plus its position in the extra bar,
// so the second menu there gives 2050. When it is in neither the result is 0: outMenuReference is
// set even so, but outItemReference is left alone.
int32_t VTreeMenuManager::GetMenuSelectedInfo(int32_t inProcess, const VTreeMenu* inMenu, int32_t inItem,
                                              VString& outItemReference, VString& outMenuReference) const
{
    if (inMenu == nullptr)
        return 0;
    outMenuReference = inMenu->GetReference();
    // Compares menu objects, not their references or names, and only for the bar's own items; a
    // menu nested deeper gives 0. A null bar also gives 0, because the loop condition fails at
    // once.
    const auto positionIn = [inMenu](const VTreeMenu* inBar) {
        for (int32_t i = 1; inBar != nullptr && i <= inBar->GetMenuItemCount(); ++i)
            if (inBar->GetMenuItemAt(i)->GetSubMenu() == inMenu)
                return i;
        return 0;
    };
    VRefPtr<VTreeMenu> bar = AdoptRef(GetVTreeMenu(GetProcessMenuBarReference(inProcess)));
    int32_t position = positionIn(bar.Get());
    if (position == 0) {
        VRefPtr<VTreeMenu> extra = AdoptRef(GetVTreeMenu(GetProcessExtraMenuBarReference(inProcess)));
        position = positionIn(extra.Get());
        if (position != 0)
            position += 2048;
    }
    if (position != 0)
        if (const VTreeMenuItem* item = inMenu->GetMenuItemAt(inItem))
            outItemReference = item->GetText(kMenuItem_ItemRef);
    return position;
}

// Searches the items that stand directly in the menus of the bar; deeper submenus are not entered.
// outMenu and outItem are written only when an item is found.
bool VTreeMenuManager::FindMenuBarItemForCommand(int32_t inProcess, const VString& inCommandID,
                                                 const VString& inShortcut, int32_t& outMenu, int32_t& outItem) const
{
    VRefPtr<VTreeMenu> bar = AdoptRef(GetTreeMenuFromParameters(VString(), -1, inProcess));
    if (!bar)
        return false;
    // The item reference first, over the whole bar; the shortcut only when
    // no item has it.
    for (const bool byReference : {true, false}) {
        if (byReference ? inCommandID.IsEmpty() : inShortcut.IsEmpty())
            continue;
        for (int32_t m = 1; m <= bar->GetMenuItemCount(); ++m) {
            const VTreeMenu* menu = bar->GetMenuItemAt(m)->GetSubMenu();
            for (int32_t i = 1; menu != nullptr && i <= menu->GetMenuItemCount(); ++i) {
                const VTreeMenuItem& item = *menu->GetMenuItemAt(i);
                // References must match exactly, keys without regard to case. Bit 4 of the
                // modifiers is masked out, so 0 and 4 both match, while 6 leaves 2 and is refused:
                // a shortcut with a further modifier is a different one.
                const bool found = byReference ? item.GetText(kMenuItem_ItemRef).EqualToStringRaw(inCommandID)
                                               : item.GetMenuItemKey().EqualToString(inShortcut, false) &&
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

// -1 stands for the item added last. If that item has been removed since, the position is 0, which
// InsertMenuItem takes as the start of the menu.
int32_t VTreeMenuManager::GetMenuItemPos(const VTreeMenu& inMenu, int32_t inNumber)
{
    return inNumber == -1 ? inMenu.GetLastAddedPosition() : inNumber;
}

// Returns false only for a null menu. Empty titles and an unknown submenu reference still give
// true, without an item or without a submenu respectively.
bool VTreeMenuManager::Command8Z_InsertMenuItem(VTreeMenu* inMenu, const VString& inText, int32_t inAfter,
                                                const VString& inSubMenuReference, bool inSplit, bool inWithMarks)
{
    if (inMenu == nullptr)
        return false;
    std::vector<VString> parts;
    if (inSplit) {
        int32_t start = 0;
        // Runs one step past the last character so that the final part is closed as well: in "A;B"
        // the parts end at 1 and at 3. "Open;;Close" gives three parts, of which the empty middle
        // one is skipped below.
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
        // An empty title (or an empty part of a list) inserts nothing.
        if (parts[i].IsEmpty())
            continue;
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        if (inWithMarks)
            item->SetMenuItemTitleWithMarks(parts[i]);
        else
            item->SetMenuItemTitle(parts[i]);
        // The submenu can go to the first part only; the items made from later parts open nothing.
        if (i == 0 && subMenu)
            item->SetSubMenu(subMenu.Get());
        // Each new item becomes the place to insert after, which keeps the parts in their order:
        // behind item 2, "A;B" lands at 3 and 4.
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

// The list comes back with a reference for the caller, so it stays valid even if ReleaseMenuList
// drops it from the map meanwhile.
VMenuList* VTreeMenuManager::RetainRuntimeMenuList(V8ZDatabase* inDatabase) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fRuntimeLists.find(inDatabase);
    return it == fRuntimeLists.end() ? nullptr : RetainRefCountable(it->second.Get());
}

// Takes the list out of the map first and removes its menus afterwards, without the lock, because
// RemoveVTreeMenu takes the same mutex. Menus that a process still shows live on through that
// process's own hold.
void VTreeMenuManager::ReleaseMenuList(V8ZDatabase* inDatabase)
{
    VRefPtr<VMenuList> list;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto it = fRuntimeLists.find(inDatabase);
        if (it == fRuntimeLists.end())
            return;
        list = it->second;
        fRuntimeLists.erase(it);
    }
    for (const VString& reference : list->GetMenuReferences())
        RemoveVTreeMenu(reference);
}

// Makes the running copy of one stored bar. The first copy still has items that open the stored
// submenus, so the loop replaces each with one whose submenus are copied too. ioShared carries
// over from bar to bar: if two bars open stored menu 3, the first puts its item under 3 and the
// second takes that same item.
VTreeMenu* VTreeMenuManager::CopyDesignBar(const VTreeMenu& inBar, std::map<int32_t, VRefPtr<VTreeMenuItem>>& ioShared,
                                           bool inMarkShared) const
{
    VTreeMenu* copy = VTreeMenu::NewTreeMenu(inBar, false);
    for (int32_t i = 1; i <= copy->GetMenuItemCount(); ++i) {
        const VTreeMenuItem& item = *copy->GetMenuItemAt(i);
        // Read before the item is replaced: ReplaceMenuItemAt drops the bar's hold on the old
        // item, and "item" must not be used after that.
        const int32_t distant = item.GetDistantMenuID();
        // Only items that open a stored menu are shared: the others (an
        // action, a menu of their own) each keep a copy of their own.
        if (distant <= 0) {
            copy->ReplaceMenuItemAt(i, AdoptRef(VTreeMenuItem::NewTreeMenuItem(item, true)).Get());
            continue;
        }
        // The first request for a number creates an empty slot, which the test below then fills.
        VRefPtr<VTreeMenuItem>& shared = ioShared[distant];
        if (!shared) {
            shared = AdoptRef(VTreeMenuItem::NewTreeMenuItem(item, true));
            if (inMarkShared)
                shared->SetNamed(kMenuItem_TempDistantID, int64_t(distant));
        }
        copy->ReplaceMenuItemAt(i, shared.Get());
    }
    return copy;
}

// The first call for a database copies its whole design list and pays no heed to inNumber. Later
// calls return at once with inKeepExisting, and otherwise build only the bar of that number again.
// Without a design list nothing happens.
void VTreeMenuManager::BuildMenuList(V8ZDatabase* inDatabase, int32_t inNumber, bool inKeepExisting)
{
    VRefPtr<VMenuList> design = AdoptRef(VMenuList::RetainMenuList(inDatabase));
    if (!design)
        return;
    VRefPtr<VMenuList> runtime = AdoptRef(RetainRuntimeMenuList(inDatabase));
    const bool whole = !runtime;
    if (!whole && inKeepExisting)
        return;
    if (whole) {
        runtime = AdoptRef(new VMenuList(inDatabase));
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fRuntimeLists[inDatabase] = runtime;
        }
        // This list also names the bars, which HasMenu tells apart. They have to wait for the
        // second loop, where they are copied with shared items.
        for (const VString& reference : design->GetMenuReferences()) {
            if (!design->HasMenu(reference))
                continue;   // a bar: copied below
            VRefPtr<VTreeMenu> source = AdoptRef(GetVTreeMenu(reference));
            if (!source)
                continue;
            VRefPtr<VTreeMenu> copy = AdoptRef(VTreeMenu::NewTreeMenu(*source, true));
            const VString copyReference = FetchNewTreeMenuRef();
            copy->SetReference(copyReference);
            SetVTreeMenu(copyReference, copy.Get());
            runtime->RegisterMenu(copyReference);
        }
    }
    // One shared item per stored menu over the whole build (or this call).
    std::map<int32_t, VRefPtr<VTreeMenuItem>> shared;
    for (const VString& reference : design->GetMenuBarReferences()) {
        VRefPtr<VTreeMenu> source = AdoptRef(GetVTreeMenu(reference));
        // A partial build takes only the bar asked for; the first build takes each one that can
        // still be found.
        if (!source || (!whole && source->Get8ZID() != inNumber))
            continue;
        VRefPtr<VTreeMenu> copy = AdoptRef(CopyDesignBar(*source, shared, whole));
        if (!whole) {
            // The running bar gets a new reference with each build, so the old one is found by its
            // resource number instead. It leaves both the list and the registry before the new
            // copy takes its place.
            const VString previous = runtime->GetTreeMenuRefFromResourceID(copy->GetResourceID());
            if (!previous.IsEmpty()) {
                runtime->UnRegisterMenuBar(previous);
                RemoveVTreeMenu(previous);
            }
        }
        const VString copyReference = FetchNewTreeMenuRef();
        copy->SetReference(copyReference);
        SetVTreeMenu(copyReference, copy.Get());
        runtime->RegisterMenuBar(copy->GetName(), copyReference);
    }
}

namespace {

// A new menu holding the items of the running bar of that number (so its
// shared menus stay shared), kept only by what the caller gives it to;
// the running bar itself when no copy could be made. Null when the
// database's running list has no such bar.
VRefPtr<VTreeMenu> NewMenuOfRunningBar(VTreeMenuManager& ioManager, V8ZDatabase* inDatabase, int32_t inNumber,
                                       VString* outKeptReference)
{
    VRefPtr<VMenuList> runtime = AdoptRef(ioManager.RetainRuntimeMenuList(inDatabase));
    const VString bar = runtime ? runtime->GetTreeMenuRefFrom8ZID(inNumber) : VString();
    if (bar.IsEmpty())
        return {};
    // With shared items, a change to an item of the running bar shows in the copies that processes
    // display. The new reference also keeps the menu registered, so the caller has to release it
    // once the bar has been handed over.
    const VString reference = ioManager.Command8Z_CreateMenu(bar, true);
    if (reference.IsEmpty())
        return AdoptRef(ioManager.GetVTreeMenu(bar));
    *outKeptReference = reference;
    return AdoptRef(ioManager.GetVTreeMenu(reference));
}

}   // namespace

// Shows a bar given by number, by the name of a stored bar, or by a menu's reference. Returns
// false when no menu could be found, but true for a process number that is not valid, where
// nothing is done.
bool VTreeMenuManager::Command8Z_MenuBar(const VString& inText, int32_t inNumber, int32_t inProcess, bool inKeep,
                                         V8ZDatabase* inDatabase)
{
    const int32_t current = CurrentMenuProcess();
    if (inProcess != -1 && inProcess != current && !IsValidTaskID(inProcess))
        return true;
    const int32_t process = inProcess == -1 ? current : inProcess;
    int32_t number = inNumber;
    // The text is tried as the name of a stored bar first. If none has it, number stays 0 and the
    // text is taken as a menu reference below.
    if (number == 0 && !inText.IsEmpty()) {
        VRefPtr<VMenuList> design = AdoptRef(VMenuList::RetainMenuList(inDatabase));
        const VString reference = design ? design->FindMenuBar(inText) : VString();
        if (VRefPtr<VTreeMenu> bar = reference.IsEmpty() ? VRefPtr<VTreeMenu>() : AdoptRef(GetVTreeMenu(reference)))
            number = bar->Get8ZID();
    }
    VRefPtr<VTreeMenu> menu;
    if (number <= 0) {
        if (!inText.IsEmpty())
            menu = AdoptRef(GetVTreeMenu(inText));
    } else {
        // With inKeep a running list that is already there stays as it is; without it, the bar is
        // built afresh from the design. That is also why the other processes' main bars are
        // brought up to date only when inKeep is false.
        BuildMenuList(inDatabase, number, inKeep);
        VString kept;
        menu = NewMenuOfRunningBar(*this, inDatabase, number, &kept);
        if (!kept.IsEmpty()) {
            if (!inKeep)
                MAJOtherProcessMenuBar(menu.Get(), number, process, inDatabase);
            MAJOtherProcessExtraMenuBar(number, process, inDatabase);
            // The bar lives on through the processes that show it.
            Command8Z_ReleaseMenu(kept);
        }
    }
    if (!menu)
        return false;
    // The local pointer still holds the menu, so it survives the release above until the
    // controller has been given it. Process 0, meaning no current task, and ended processes get no
    // bar.
    if (process > 0 && !IsEndedMenuProcess(process))
        if (VTaskMenuBarController* controller = VTaskMenuBarController::ForProcess(process))
            controller->SetMenuBar(menu.Get(), number > 0 ? menu->GetReference() : inText,
                                   number > 0 ? number : menu->Get8ZID());
    return true;
}

// Brings a rebuilt bar to the other processes. One that shows the same stored number gets the
// whole new bar; one that shows another stored bar gets only the items whose stored menus occur in
// both. A process number of 0 or below means the current one.
void VTreeMenuManager::MAJOtherProcessMenuBar(VTreeMenu* inMenu, int32_t inNumber, int32_t inProcess,
                                              V8ZDatabase* /*inDatabase*/)
{
    if (inMenu == nullptr)
        return;
    if (inProcess <= 0)
        inProcess = CurrentMenuProcess();
    bool changed = false;
    for (VTaskMenuBarController* controller : VTaskMenuBarController::GetControllers()) {
        // Passes over the requesting process, which Command8Z_MenuBar serves itself, bars without
        // a stored number, and processes that have ended.
        if (controller->GetProcess() == inProcess || controller->GetMenuBarNumber() <= 0 ||
            IsEndedMenuProcess(controller->GetProcess()))
            continue;
        if (controller->GetMenuBarNumber() == inNumber) {
            controller->SetMenuBar(inMenu, inMenu->GetReference(), inNumber);
            changed = true;
            continue;
        }
        VRefPtr<VTreeMenu> bar = AdoptRef(GetVTreeMenu(controller->GetMenuBarRef()));
        if (!bar)
            continue;
        bool replaced = false;
        for (int32_t i = 1; i <= inMenu->GetMenuItemCount(); ++i) {
            VTreeMenuItem* item = inMenu->GetMenuItemAt(i);
            // Menus made by methods have no stored number: they are no
            // stored menu another bar could share.
            const int32_t distant = item->HasSubMenu() ? item->GetSubMenu()->GetMenuDistantID() : 0;
            if (distant <= 0)
                continue;
            for (int32_t j = 1; j <= bar->GetMenuItemCount(); ++j) {
                VTreeMenuItem* other = bar->GetMenuItemAt(j);
                // Matches the stored numbers of the opened menus. If the new bar has an item for
                // stored menu 3 and another bar opens menu 3 from its second place, that place
                // takes the new item. An item already shared is left alone, so that it does not
                // count as replaced.
                if (other != item && other->HasSubMenu() && other->GetSubMenu()->GetMenuDistantID() == distant) {
                    bar->ReplaceMenuItemAt(j, item);
                    replaced = true;
                }
            }
        }
        if (replaced) {
            controller->InvalidateView();
            changed = true;
        }
    }
    // The application's bar is synchronised once, after the loop, and only if some controller was
    // touched.
    if (changed)
        if (VApplicationMenuBarController* app = GetApplicationMenuBarController())
            app->SynchronizeView();
}

// Shows the extra bar again in the other living processes that use this number. It must pass true
// for inForce: their number has not changed, and without force Command8Z_ExtraMenuBar would return
// early.
void VTreeMenuManager::MAJOtherProcessExtraMenuBar(int32_t inNumber, int32_t inProcess, V8ZDatabase* inDatabase)
{
    if (inProcess <= 0)
        inProcess = CurrentMenuProcess();
    if (inNumber <= 0)
        return;
    for (VTaskMenuBarController* controller : VTaskMenuBarController::GetControllers())
        if (controller->GetProcess() != inProcess && controller->GetExtraMenuBarNumber() == inNumber &&
            !IsEndedMenuProcess(controller->GetProcess()))
            (void)Command8Z_ExtraMenuBar(VString(), inNumber, true, controller->GetProcess(), inDatabase);
}

// Sets, refreshes or clears a process's extra bar; -1 means the current process. The reference
// goes before the number. Returns false without a controller, when the same bar is asked for again
// without force, or when no menu is found.
bool VTreeMenuManager::Command8Z_ExtraMenuBar(const VString& inReference, int32_t inNumber, bool inForce,
                                              int32_t inProcess, V8ZDatabase* inDatabase)
{
    if (inProcess == -1)
        inProcess = CurrentMenuProcess();
    VTaskMenuBarController* controller = VTaskMenuBarController::ForProcess(inProcess);
    if (controller == nullptr)
        return false;
    if (!inForce && (inReference.IsEmpty() ? inNumber == controller->GetExtraMenuBarNumber()
                                           : inReference.EqualToStringRaw(controller->GetExtraMenuBarRef())))
        return false;
    VRefPtr<VTreeMenu> menu;
    VString kept;
    if (!inReference.IsEmpty()) {
        menu = AdoptRef(GetVTreeMenu(inReference));
    } else if (inNumber > 0) {
        // Force is passed on inverted: a forced request has the bar built again from the design,
        // an ordinary one uses the running list if there is one.
        BuildMenuList(inDatabase, inNumber, !inForce);
        menu = NewMenuOfRunningBar(*this, inDatabase, inNumber, &kept);
    }
    if (menu) {
        // A request made again by force shows the bar as it is now.
        if (inForce)
            controller->InvalidateView();
        // The controller gets the bar before the temporary reference is released, so the menu is
        // not left without a holder in between.
        controller->SetExtraMenuBar(menu.Get(), inReference.IsEmpty() ? menu->GetReference() : inReference,
                                    inNumber > 0 ? inNumber : menu->Get8ZID());
        if (!kept.IsEmpty())
            Command8Z_ReleaseMenu(kept);
    } else if (inReference.IsEmpty() && inNumber == 0) {
        // An empty reference with number 0 is the request to take the extra bar away. A reference
        // that is not found, or a negative number, is a failure instead.
        controller->ClearExtraMenuBar();
    } else {
        return false;
    }
    if (VApplicationMenuBarController* app = GetApplicationMenuBarController())
        app->SynchronizeView();
    return true;
}

bool VTreeMenuManager::IsExtramenuBarUsed(int32_t inNumber) const
{
    return VTaskMenuBarController::IsMenuBarNumberUsed(inNumber);
}

void VTreeMenuManager::ForgetProcess(int32_t inProcess)
{
    std::lock_guard<std::mutex> lock(fMutex);
    // If the number were used again, the next process would otherwise start with the selection of
    // this one.
    fSelections.erase(inProcess);
}

void VTreeMenuManager::SetLastSelection(int32_t inProcess, const Selection& inSelection)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSelections[inProcess] = inSelection;
}

// Copies the selection while the lock is held; when there is none, outSelection is left as it was.
bool VTreeMenuManager::GetLastSelection(int32_t inProcess, Selection& outSelection) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto found = fSelections.find(inProcess);
    if (found == fSelections.end())
        return false;
    outSelection = found->second;
    return true;
}

// --- pop-up menus and action states -------------------------------------

namespace {

// The title an item takes its action's name in.
constexpr const char* kActionTitlePlaceholder = "8Z_action_title";

// An item without a stored visibility counts as visible, through the default 1; any stored number
// other than 1 hides it.
bool IsVisibleItem(const VTreeMenuItem& inItem) { return inItem.GetLong(kMenuItem_Visible, 1) == 1; }

// Shows or hides the item; true when that changed it.
bool SetVisibleItem(VTreeMenuItem& ioItem, bool inVisible)
{
    if (IsVisibleItem(ioItem) == inVisible)
        return false;
    ioItem.SetMenuItemVisible(inVisible);
    return true;
}

// Gathers the action names of the items at each level, in menu order. An item with both an action
// and a submenu gives its own name and those below it. Rings and levels that are too deep are left
// out without a warning.
void CollectExposedActions(V8ZActionUIStateCollection& ioActions, const VTreeMenu* inMenu, VTreeMenuPath& ioPath)
{
    if (inMenu == nullptr || VTreeMenu::IsOnPath(ioPath, inMenu) || ioPath.size() >= size_t(kTreeMenuMaxDepth))
        return;
    ioPath.push_back(inMenu);
    for (int32_t i = 1; i <= inMenu->GetMenuItemCount(); ++i) {
        const VTreeMenuItem* item = inMenu->GetMenuItemAt(i);
        if (item == nullptr)
            continue;
        const VString action = item->GetText(kMenuItem_StandardActionName);
        if (!action.IsEmpty())
            (void)ioActions.Insert(action);
        if (item->HasSubMenu())
            CollectExposedActions(ioActions, item->GetSubMenu(), ioPath);
    }
    ioPath.pop_back();
}

// Describes a menu and, by recursion, its submenus; inType tells the two apart in the result. A
// null menu, or one nested too deep, still gives a complete object with an empty "items" array.
// The caller owns the object.
VJSONObject* DescribeTreeMenu(const VTreeMenu* inMenu, const char* inType, VTreeMenuPath& ioPath)
{
    VJSONObject* object = new VJSONObject;
    (void)object->SetPropertyAsString(VString("type"), VString(inType));
    (void)object->SetProperty(VString("nbitems"), VJSONValue(0.0));
    VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
    if (inMenu != nullptr && !VTreeMenu::IsOnPath(ioPath, inMenu) && ioPath.size() < size_t(kTreeMenuMaxDepth)) {
        ioPath.push_back(inMenu);
        for (int32_t i = 1; i <= inMenu->GetMenuItemCount(); ++i) {
            const VTreeMenuItem* item = inMenu->GetMenuItemAt(i);
            if (item == nullptr)
                continue;
            VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
            (void)entry->SetPropertyAsString(VString("type"), VString("menuitem"));
            (void)entry->SetPropertyAsString(VString("title"), item->GetMenuItemTitle());
            (void)entry->SetPropertyAsBool(VString("enabled"), item->IsEnabled());
            const int32_t state = item->GetCheckState();
            (void)entry->SetPropertyAsString(VString("status"), VString(state == 2   ? "mixed"
                                                                        : state == 1 ? "checked"
                                                                                     : "unchecked"));
            (void)entry->SetPropertyAsBool(VString("visible"), IsVisibleItem(*item));
            (void)entry->SetPropertyAsString(VString("action"), item->GetText(kMenuItem_StandardActionName));
            if (item->HasSubMenu()) {
                // For a ring the entry gets no "submenu" property, whereas a submenu beyond the
                // depth limit gets one without items.
                if (VTreeMenu::IsOnPath(ioPath, item->GetSubMenu())) {
                    VTreeMenu::LogCyclicLink(*item->GetSubMenu(), "menu description");
                } else {
                    VRefPtr<VJSONObject> sub = AdoptRef(DescribeTreeMenu(item->GetSubMenu(), "submenu", ioPath));
                    (void)entry->SetProperty(VString("submenu"), VJSONValue(sub.Get()));
                }
            }
            (void)items->Push(VJSONValue(entry.Get()));
        }
        ioPath.pop_back();
    }
    // Counts the entries really added, since null items are skipped, and overwrites the 0 set at
    // the start.
    const double count = double(items->GetCount());
    (void)object->SetProperty(VString("items"), VJSONValue(items.Get()));
    (void)object->SetProperty(VString("nbitems"), VJSONValue(count));
    return object;
}

}   // namespace

void VTreeMenuManager::_GetExposedActions(V8ZActionUIStateCollection& ioActions, const VTreeMenu* inMenu)
{
    VTreeMenuPath path;
    CollectExposedActions(ioActions, inMenu, path);
}

bool VTreeMenuManager::_UpdateExposedActions(VTreeMenu* inMenu, const V8ZActionUIStateCollection& inActions,
                                             bool& outHasVisible)
{
    VTreeMenuPath path;
    return _UpdateExposedActions(inMenu, inActions, outHasVisible, path);
}

// Carries the action states over to the items and hides what has nothing to show. Returns whether
// anything changed, except for the visibility of separators in this menu, which is not reported.
// outHasVisible tells the caller whether the item that opens this menu should be shown; for an
// empty menu or a ring it is false.
bool VTreeMenuManager::_UpdateExposedActions(VTreeMenu* inMenu, const V8ZActionUIStateCollection& inActions,
                                             bool& outHasVisible, VTreeMenuPath& ioPath)
{
    outHasVisible = false;
    if (inMenu == nullptr || inMenu->GetMenuItemCount() == 0)
        return false;
    if (VTreeMenu::IsOnPath(ioPath, inMenu) || ioPath.size() >= size_t(kTreeMenuMaxDepth)) {
        VTreeMenu::LogCyclicLink(*inMenu, "menu actions");
        return false;
    }
    ioPath.push_back(inMenu);
    const bool popUp = IsPopUpUpdating();
    bool changed = false;
    int32_t visibleCount = 0;
    int32_t visibleSinceSeparator = 0;
    VTreeMenuItem* lastSeparator = nullptr;
    for (int32_t i = 1; i <= inMenu->GetMenuItemCount(); ++i) {
        VTreeMenuItem* item = inMenu->GetMenuItemAt(i);
        if (item == nullptr)
            continue;
        bool counts = false;
        const VString action = item->GetText(kMenuItem_StandardActionName);
        if (item->HasSubMenu()) {
            bool subVisible = false;
            // The submenu goes first because its outcome decides whether this item is visible: an
            // item whose submenu shows nothing is hidden with it.
            const bool subChanged = _UpdateExposedActions(item->GetSubMenu(), inActions, subVisible, ioPath);
            if (IsVisibleItem(*item) == subVisible)
                changed = changed || subChanged;
            else
                changed = SetVisibleItem(*item, subVisible) || changed;
            counts = IsVisibleItem(*item);
        } else if (action.IsEmpty()) {
            // A separator is shown only if something visible stands between it and the one before,
            // or the start. In "A, separator, hidden B, separator, C" the first is shown, the
            // second hidden, and C then starts a new count.
            if (item->IsSeparator()) {
                (void)SetVisibleItem(*item, visibleSinceSeparator > 0);
                visibleSinceSeparator = 0;
                lastSeparator = item;
            } else {
                counts = IsVisibleItem(*item);
            }
        } else {
            auto found = inActions.Find(action);
            // An action without a known state leaves its item untouched, and the item does not
            // count as visible. A submenu made up only of such items is therefore hidden by the
            // level above.
            if (found == inActions.End() || found->second.State().IsUnknownState())
                continue;
            const V8ZActionUIState& entry = found->second;
            const V8ZUIState& state = entry.State();
            if (item->IsEnabled() != state.IsEnabled() && !entry.IsActionDeactivable()) {
                item->SetMenuItemEnable(state.IsEnabled());
                changed = true;
            }
            if ((item->GetCheckState() == 1) != state.IsChecked()) {
                item->SetNamed(kMenuItem_Checked, int64_t(state.IsChecked() ? 1 : 0));
                changed = true;
            }
            bool visible = state.IsVisible();
            if (visible) {
                const bool quit = action.EqualToUSASCIICString("quit");
                const bool settings = action.EqualToUSASCIICString("databaseSettings");
                // Items for these two actions are hidden whatever their state says. While pop-up
                // menus are updated, disabled items are hidden as well; this reads the item's
                // enabled flag, so it has to follow the update of that flag above.
                visible = !quit && !settings && !(popUp && !item->IsEnabled());
            }
            // The call stands to the left of the "||" so that it runs even when something has
            // changed already.
            changed = SetVisibleItem(*item, visible) || changed;
            // An item that is not uniform shows the mixed state.
            if ((item->GetCheckState() == 2) != state.IsMixed()) {
                // Comes after the checked state and so overrides it: a state that is both checked
                // and mixed ends as 2. An item that was mixed and no longer is falls back to 1 or
                // 0.
                item->SetNamed(kMenuItem_Checked, int64_t(state.IsMixed() ? 2 : (state.IsChecked() ? 1 : 0)));
                changed = true;
            }
            const VString& display = entry.GetDisplayName();
            if (!display.IsEmpty()) {
                // The title is written only when it differs, so an update that brings nothing new
                // does not report a change.
                if (!display.EqualToStringRaw(item->GetMenuItemTitle())) {
                    item->SetMenuItemTitle(display);
                    changed = true;
                }
            } else if (item->GetMenuItemTitle().EqualToUSASCIICString(kActionTitlePlaceholder)) {
                // Done only while the title is still the placeholder; afterwards the item keeps
                // the name it got. Without a localising function, or when that gives no text, the
                // action's own name is used, so the placeholder is not left on show.
                VString title;
                auto localize = VActionNameQueries::Get().fGetLocalizedActionName;
                if (localize == nullptr || !localize(action, title) || title.IsEmpty())
                    title = action;
                item->SetMenuItemTitle(title);
                changed = true;
            }
            counts = visible;
        }
        if (counts) {
            ++visibleCount;
            ++visibleSinceSeparator;
        }
    }
    // A separator with nothing visible after it separates nothing.
    if (lastSeparator != nullptr && visibleSinceSeparator == 0)
        (void)SetVisibleItem(*lastSeparator, false);
    ioPath.pop_back();
    outHasVisible = visibleCount > 0;
    return changed;
}

// Starts with an empty path, as the description begins at the top level. The caller owns the
// returned object.
VJSONObject* VTreeMenuManager::CreateJSONMenuObject(const VTreeMenu* inMenu)
{
    VTreeMenuPath path;
    return DescribeTreeMenu(inMenu, "menu", path);
}

}   // namespace ovak
