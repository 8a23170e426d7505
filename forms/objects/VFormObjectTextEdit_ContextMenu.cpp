// The contextual menu of a text entry (see the header).
#include "forms/objects/detail/VFormObjectTextEdit_ContextMenu.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/model/V8ZColor.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/detail/VTextMenuChoices.h"
#include "forms/records/VFormRecords.h"
#include "forms/objects/IObjectForm.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

using formevent::kEvent_AfterEdit;

// Lookup tables shared by every context menu object of the program. The first maps the number of a
// command to its name, fItemID goes the other way, and the last two give the title: a key to
// localize, then the text used when no localization is found. A change to fCommandID needs fItemID
// rebuilt.
struct Tables {
    std::map<uint32_t, std::string> fCommandID;     // number -> command name
    std::map<std::string, uint32_t> fItemID;        // lower-case name -> number
    std::map<uint32_t, std::string> fName;          // number -> localization key
    std::map<uint32_t, std::string> fNameDefault;   // number -> default title
};

// Held while the tables are filled, changed or cleared, and guards sMenuInitDone. It is not
// recursive, so code that holds it must not call Init or ReadyTables, which lock it again.
std::mutex sTablesMutex;
bool sMenuInitDone = false;

Tables& TheTables()
{
    static Tables sTables;
    return sTables;
}

std::string Lower(std::string inText)
{
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 becomes
    // where char is signed.
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

// Fills the tables on first use, so callers need not call Init. Must not be called with
// sTablesMutex held.
const Tables& ReadyTables()
{
    VFormObjectTextEdit_ContextMenu::Init();
    return TheTables();
}

VString Text(const std::string& inText) { return VString(inText.c_str()); }

// Appends an item and returns the one in the menu, so callers can still check it or give it a
// submenu. inValue carries the payload read back when the item is chosen, such as a point size or
// an RGB colour.
VMenuItem& AddItem(VMenu& ioMenu, const VString& inTitle, const VString& inID, int32_t inValue = 0)
{
    VMenuItem& item = ioMenu.Append(VMenuItem(inTitle));
    item.SetCommandID(inID);
    item.SetValue(inValue);
    return item;
}

void AddSeparator(VMenu& ioMenu)
{
    // An empty menu gets no separator, so a menu without spell checker items does not start with a
    // line.
    if (ioMenu.GetCount() != 0)
        (void)ioMenu.Append(VMenuItem(VString("-")));
}

// A submenu with its identifier, as an item of ioParent titled inTitle.
VMenu& AddSubMenu(VMenu& ioParent, const VString& inTitle, const VString& inID)
{
    // The local reference ends with this function, so the submenu returned relies on the item to
    // keep it alive.
    VRefPtr<VMenu> sub = AdoptRef(new VMenu(inTitle));
    VMenuItem& item = AddItem(ioParent, inTitle, inID);
    item.SetSubMenu(sub.Get());
    return *sub;
}

// The identifier of the colour submenu added to ioMenu: the menu's own
// identifier (the title of the item that holds it is not known here, so
// a root menu has none) followed by the colour name.
void AddColorMenu(VMenu* ioMenu, bool inBackground)
{
    if (ioMenu == nullptr)
        return;
    const uint32_t number = inBackground ? VFormObjectTextEdit_ContextMenu::kItem_BackgroundColor
                                         : VFormObjectTextEdit_ContextMenu::kItem_Color;
    const std::string base = VFormObjectTextEdit_ContextMenu::_MakeCommandID(number).ToStdString();
    VString title;
    Localize8ZString(Text(ReadyTables().fName.at(number)), title);
    // A title that is empty or still carries the localizer's mark was not found, so the default
    // title is used instead.
    if (title.IsEmpty() || title.BeginsWith(VString(":xliff:")))
        title = Text(ReadyTables().fNameDefault.at(number));
    VMenu& sub = AddSubMenu(*ioMenu, title, Text(base));
    const uint32_t* values = inBackground ? text_menu_choices::kBackColors : text_menu_choices::kFontColors;
    const char* key = inBackground ? "Color_" : "FrontColor_";
    // The identifiers count from 1 but the keys and the values from 0: the third text colour has
    // the key FrontColor_2, the value values[2] and, with the built-in names, the identifier
    // Color:Color?3.
    for (int32_t k = 1; k <= text_menu_choices::kColorCount; ++k) {
        VString name;
        Localize8ZString(Text(key + std::to_string(k - 1)), name);
        (void)AddItem(sub, name, Text(base + ":Color?" + std::to_string(k)), int32_t(values[k - 1]));
    }
}

// Writes a colour as CSS hexadecimal text: 0xFF102030 gives #102030. The mask drops the top byte,
// so there are six digits at most, and the buffer of 8 holds them with the # and the final zero.
std::string ColorCSS(uint32_t inRGB)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inRGB & 0xFFFFFF));
    return buffer;
}

}   // namespace

VFormObjectTextEdit_ContextMenu::VFormObjectTextEdit_ContextMenu(VFormObject_TextEdit* inObject)
    : VFormObject_ContextMenu(inObject), fObject(inObject)
{}

VFormObjectTextEdit_ContextMenu::~VFormObjectTextEdit_ContextMenu() = default;

// Fills the tables with the built-in commands. Calls after the first return at once, until DeInit
// clears the flag. The flag is tested under the lock, so two threads cannot both fill the tables.
void VFormObjectTextEdit_ContextMenu::Init()
{
    const std::lock_guard<std::mutex> lock(sTablesMutex);
    if (sMenuInitDone)
        return;
    Tables& t = TheTables();
    // Numbers 15 to 38 are left out here; the 24 sizes below take consecutive numbers from
    // kItem_FirstSize. An empty key means that the command has no title of its own. The names
    // ending in ? are for items that carry an argument, such as Font?2.
    const struct {
        uint32_t fNumber;
        const char* fCommand;
        const char* fKey;
        const char* fDefault;
    } kNamed[] = {{1, "Cut", "CommonMenuItemCut", "Cut"},
                  {2, "Copy", "CommonMenuItemCopy", "Copy"},
                  {3, "Paste", "CommonMenuItemPaste", "Paste"},
                  {4, "Size", "CommonSize", "Size"},
                  {5, "Style", "CommonStyle", "Style"},
                  {6, "Root", "", ""},
                  {7, "Color", "Color", "Color"},
                  {8, "BackgroundColor", "AppCommonBackgroundColor", "Background color"},
                  {9, "LastUsedFonts", "CommonLastUsedFonts", "Last used fonts"},
                  {10, "ShowFontDialog", "CommonShowFontDialog", "Show font dialog"},
                  {11, "Bold", "CommonBold", "Bold"},
                  {12, "Italic", "CommonItalic", "Italic"},
                  {13, "Underline", "CommonUnderline", "Underline"},
                  {14, "LineThrough", "AppCommonStrikethrough", "LineThrough"},
                  {39, "Font?", "", ""},
                  {40, "Color?", "", ""},
                  {41, "ShowRefs", "TE_ShowReferences", "Show references"},
                  {42, "HighlightRefs", "TE_HighlightRefs", "Highlight references"},
                  {43, "SetDirtyRefs", "TE_SetDirtyRefs", "Eval 8Z expressions"},
                  {44, "FreezeRefs", "TE_FreezeRefs", "Freeze 8Z expressions"}};
    for (const auto& n : kNamed) {
        t.fCommandID[n.fNumber] = n.fCommand;
        t.fName[n.fNumber] = n.fKey;
        t.fNameDefault[n.fNumber] = n.fDefault;
    }
    // A size's number comes from its place in this list, so a size inserted in the middle would
    // shift the numbers of those after it.
    const int kPoints[] = {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72};
    uint32_t number = kItem_FirstSize;
    for (int points : kPoints) {
        t.fCommandID[number] = std::to_string(points) + "pt";
        t.fName[number] = "";
        t.fNameDefault[number] = "";
        ++number;
    }
    // The names are indexed in lower case, as _GetItemID looks them up. Where two numbers share a
    // name, the higher one is kept, since the map is walked in ascending order.
    for (const auto& [n, name] : t.fCommandID)
        t.fItemID[Lower(name)] = n;
    sMenuInitDone = true;
}

// Adds or changes commands, then rebuilds the name index. A null field in a row leaves the
// existing entry as it was, so a row can change a title and keep the command name. Numbers in
// inFirstOwners get their name back when a later number has it too.
void VFormObjectTextEdit_ContextMenu::_AddMenuRows(const MenuRow* inRows, size_t inCount,
                                                   const std::vector<int32_t>& inFirstOwners)
{
    // Called before the lock is taken, because Init locks the same mutex. It must also come first
    // so that the rows are laid over the built-in entries and not overwritten by them.
    Init();
    const std::lock_guard<std::mutex> lock(sTablesMutex);
    Tables& t = TheTables();
    for (size_t i = 0; i < inCount; ++i) {
        const MenuRow& row = inRows[i];
        const auto number = uint32_t(row.fNumber);
        if (row.fCommand != nullptr)
            t.fCommandID[number] = row.fCommand;
        if (row.fKey != nullptr)
            t.fName[number] = row.fKey;
        if (row.fDefault != nullptr)
            t.fNameDefault[number] = row.fDefault;
    }
    // In ascending numbers (prompts first), the later number of a name wins.
    std::map<int32_t, const std::string*> ordered;
    // The cast to a signed number changes the order: 0xFFFFFFFF becomes -1 and sorts before 1,
    // while the unsigned map has it last. The pointers stay valid because fCommandID is not
    // changed after this.
    for (const auto& [n, name] : t.fCommandID)
        ordered[int32_t(n)] = &name;
    // Cleared first, or a renamed command would still be found under its old name.
    t.fItemID.clear();
    for (const auto& [n, name] : ordered)
        t.fItemID[Lower(*name)] = uint32_t(n);
    // If 5 and 60 were both named Style, the loop above leaves the name with 60; listing 5 here
    // gives it back to 5. A listed number without a command name is skipped.
    for (int32_t owner : inFirstOwners) {
        const auto it = t.fCommandID.find(uint32_t(owner));
        if (it != t.fCommandID.end())
            t.fItemID[Lower(it->second)] = uint32_t(owner);
    }
}

// The result is empty both for an unknown number and for a command that has no key.
VString VFormObjectTextEdit_ContextMenu::_GetMenuKey(int32_t inNumber)
{
    const auto& names = ReadyTables().fName;
    const auto it = names.find(uint32_t(inNumber));
    return it == names.end() ? VString() : Text(it->second);
}

VString VFormObjectTextEdit_ContextMenu::_GetMenuDefaultTitle(int32_t inNumber)
{
    const auto& titles = ReadyTables().fNameDefault;
    const auto it = titles.find(uint32_t(inNumber));
    return it == titles.end() ? VString() : Text(it->second);
}

// Changes only the title used when the localizer finds nothing; a localized title still comes
// first. A number without an entry gets one.
void VFormObjectTextEdit_ContextMenu::_SetMenuDefaultTitle(int32_t inNumber, const VString& inTitle)
{
    Init();
    const std::lock_guard<std::mutex> lock(sTablesMutex);
    TheTables().fNameDefault[uint32_t(inNumber)] = inTitle.ToStdString();
}

// Empties the tables, along with rows from _AddMenuRows and titles from _SetMenuDefaultTitle. The
// next use fills in the built-in entries again, but those additions must be made anew.
void VFormObjectTextEdit_ContextMenu::DeInit()
{
    const std::lock_guard<std::mutex> lock(sTablesMutex);
    TheTables() = Tables();
    sMenuInitDone = false;
}

VString VFormObjectTextEdit_ContextMenu::_MakeCommandID(uint32_t inNumber)
{
    const auto& ids = ReadyTables().fCommandID;
    const auto it = ids.find(inNumber);
    return it == ids.end() ? VString() : Text(it->second);
}

// Joins two command names as parent and child, for example Style:Bold. An unknown number leaves
// its side empty, but the colon stays.
VString VFormObjectTextEdit_ContextMenu::_MakeCommandID2(uint32_t inA, uint32_t inB)
{
    return Text(_MakeCommandID(inA).ToStdString() + ":" + _MakeCommandID(inB).ToStdString());
}

VString VFormObjectTextEdit_ContextMenu::_MakeCommandID3(uint32_t inA, uint32_t inB, uint32_t inC)
{
    return Text(_MakeCommandID2(inA, inB).ToStdString() + ":" + _MakeCommandID(inC).ToStdString());
}

// Finds the number of the last part of an identifier, without regard to case; 0 means that the
// name is not known. LastUsedFonts:Font?3 is cut to lastusedfonts:font?, then to font?, which is
// 39 in the built-in table.
int32_t VFormObjectTextEdit_ContextMenu::_GetItemID(const VString& inID)
{
    std::string id = Lower(inID.ToStdString());
    // The argument is cut off before the colon is searched for, so a colon inside the argument
    // does not split the name. The ? itself stays, since the table's names include it.
    if (const size_t mark = id.rfind('?'); mark != std::string::npos)
        id.resize(mark + 1);
    if (const size_t colon = id.rfind(':'); colon != std::string::npos)
        id = id.substr(colon + 1);
    const auto& items = ReadyTables().fItemID;
    const auto it = items.find(id);
    return it == items.end() ? 0 : int32_t(it->second);
}

// Everything before the last colon, so a:b:c gives a:b. An identifier without a colon has no
// parent and gives an empty string.
VString VFormObjectTextEdit_ContextMenu::_GetParentCommandID(const VString& inID)
{
    const std::string id = inID.ToStdString();
    const size_t colon = id.rfind(':');
    return colon == std::string::npos ? VString() : Text(id.substr(0, colon));
}

// Goes up inLevels parents and returns the number of the part reached: for a:b:c, one level gives
// the number of b and two that of a. Zero levels gives the item itself, and going past the top
// gives 0.
int32_t VFormObjectTextEdit_ContextMenu::_GetParentItemID(const VString& inID, int32_t inLevels)
{
    VString id = inID;
    for (int32_t level = 0; level < inLevels && !id.IsEmpty(); ++level)
        id = _GetParentCommandID(id);
    return id.IsEmpty() ? 0 : _GetItemID(id);
}

void VFormObjectTextEdit_ContextMenu::_AddMenuColor(VMenu* ioMenu) { AddColorMenu(ioMenu, false); }

void VFormObjectTextEdit_ContextMenu::_AddMenuBackColor(VMenu* ioMenu) { AddColorMenu(ioMenu, true); }

// Gives the title to show for a command, localized if possible. It is empty for a number above
// kItem_Last, for one without an entry, and for one whose key is empty.
void VFormObjectTextEdit_ContextMenu::_GetMenuItemName(uint32_t inNumber, VString& outTitle)
{
    outTitle.Clear();
    if (inNumber > kItem_Last)
        return;
    const Tables& t = ReadyTables();
    const auto key = t.fName.find(inNumber);
    if (key == t.fName.end() || key->second.empty()) {
        return;
    }
    Localize8ZString(Text(key->second), outTitle);
    // Without a localization the default title stands in (the localizer
    // gives the marked key back when it finds none).
    if (outTitle.IsEmpty() || outTitle.BeginsWith(VString(":xliff:")) || outTitle.ToStdString() == key->second)
        outTitle = Text(t.fNameDefault.at(inNumber));
}

// Sets the command that DoContextMenu will run in place of showing the menu. Switching off, or
// passing a null or empty identifier, brings the pop-up back.
void VFormObjectTextEdit_ContextMenu::Simulate(bool inOn, const VString* inCommandID)
{
    if (inOn && inCommandID != nullptr && !inCommandID->IsEmpty())
        fSimulatedCommand = *inCommandID;
    else
        fSimulatedCommand.Clear();
}

// The caller owns the menu returned and must release or adopt it. The result is not null even when
// the object has no view; the menu is then simply empty.
VMenu* VFormObjectTextEdit_ContextMenu::RetainMenu(bool inReadOnly)
{
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("TEContextMenu")));
    // Fetched anew for each menu. The methods that later carry out the choice use this fView, so
    // RetainMenu has to run before them.
    fView = fObject != nullptr ? fObject->GetVFrameTextEdit() : nullptr;
    if (fView != nullptr)
        _BuildMenu(*menu, inReadOnly);
    return menu.Forget();
}

// Fills the menu in steps, each with a stricter condition: spell checking, then the clipboard
// commands, then items for styled text, and last those that change the style. RetainMenu must have
// set fView, and fObject must not be null.
void VFormObjectTextEdit_ContextMenu::_BuildMenu(VMenu& ioMenu, bool inReadOnly)
{
    const bool dimmed = fObject->IsDimmed();
    // Kept in a member because _OnMenuLastUsedFont tests it again when a font is chosen.
    fEditable = !inReadOnly && !dimmed;
    const bool focused = fObject->IsFocused();
    const bool styled = fObject->IsMultistyle();
    auto title = [this](uint32_t inNumber) {
        VString text;
        _GetMenuItemName(inNumber, text);
        return text;
    };
    // The spell checker's items for the word at the selection start.
    if (focused && fObject->IsSpellCheck() && fView->IsEnabledSpellCheck()) {
        int32_t start = 0, end = 0;
        fView->GetSelection(start, end);
        std::vector<VString> suggestions;
        (void)fView->GetSpellCheckContextMenuItems(ioMenu, uint32_t(std::max(start, 0)), false, suggestions);
    }
    AddSeparator(ioMenu);
    if (!inReadOnly)
        (void)AddItem(ioMenu, title(kItem_Cut), _MakeCommandID(kItem_Cut));
    (void)AddItem(ioMenu, title(kItem_Copy), _MakeCommandID(kItem_Copy));
    if (!inReadOnly)
        (void)AddItem(ioMenu, title(kItem_Paste), _MakeCommandID(kItem_Paste));
    // A plain, dimmed or unfocused text stops at the clipboard commands.
    if (!focused || dimmed || !styled)
        return;
    // Comes before the test of fEditable, so these items are also added for a focused styled text
    // that is read-only.
    _AddMenuItemsEx(&ioMenu);
    if (!fEditable)
        return;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    // A negative end stands for the end of the text and is replaced by the text's length.
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    // Receives a bit for each attribute that differs within the selection; the check marks below
    // depend on it.
    uint32_t mixed = 0;
    const VTextStyle style = fView->GetAttributes(start, end, mixed);
    AddSeparator(ioMenu);
    (void)AddItem(ioMenu, title(kItem_ShowFontDialog), _MakeCommandID(kItem_ShowFontDialog));
    // The last used fonts, the one of the selection checked.
    const std::vector<VString> fonts = VFontMgr::GetLastUsedFontNames();
    if (!fonts.empty()) {
        // The position is written into the identifier counting from 1, so the first font is
        // LastUsedFonts:Font?1. The choice itself is later read from the item's title.
        VMenu& sub = AddSubMenu(ioMenu, title(kItem_LastUsedFonts), _MakeCommandID(kItem_LastUsedFonts));
        for (size_t i = 0; i < fonts.size(); ++i) {
            VMenuItem& item =
                AddItem(sub, fonts[i], Text("LastUsedFonts:Font?" + std::to_string(i + 1)), int32_t(i + 1));
            // No font is checked when the selection uses more than one.
            item.SetChecked((mixed & VTextStyle::kFont) == 0 && style.fFont.ToStdString() == fonts[i].ToStdString());
        }
    }
    // The styles: a style set on part of the selection shows checked too.
    VMenu& styles = AddSubMenu(ioMenu, title(kItem_Style), _MakeCommandID(kItem_Style));
    const struct {
        uint32_t fNumber;
        bool fOn;
        uint32_t fBit;
    } kStyles[] = {{kItem_Bold, style.fBold, VTextStyle::kBold},
                   {kItem_Italic, style.fItalic, VTextStyle::kItalic},
                   {kItem_Underline, style.fUnderline, VTextStyle::kUnderline},
                   {kItem_LineThrough, style.fStrike, VTextStyle::kStrike}};
    for (const auto& s : kStyles)
        AddItem(styles, title(s.fNumber), _MakeCommandID2(kItem_Style, s.fNumber))
            .SetChecked(s.fOn || (mixed & s.fBit) != 0);
    // The sizes, the selection's checked (none when it is mixed).
    const int32_t size = (mixed & VTextStyle::kSize) != 0 ? -1 : int32_t(style.fSize + 0.5);
    VMenu& sizes = AddSubMenu(ioMenu, title(kItem_Size), _MakeCommandID(kItem_Size));
    // The size is stored twice: in the identifier, as in Size:18pt, for finding the item by name,
    // and in the value, 18, which _Perform reads.
    for (int32_t points : text_menu_choices::kSizes)
        AddItem(sizes, Text(std::to_string(points)), Text("Size:" + std::to_string(points) + "pt"), points)
            .SetChecked(points == size);
    _AddMenuColor(&ioMenu);
    _AddMenuBackColor(&ioMenu);
}

// Builds the menu, gets a choice from the user or from the simulated command, and carries it out.
// Nothing happens without an object or a view, or when the user picks no item.
void VFormObjectTextEdit_ContextMenu::DoContextMenu(const VPoint& inWhere, bool inReadOnly)
{
    if (fObject == nullptr || fObject->GetVFrameTextEdit() == nullptr)
        return;
    // Takes over the reference from RetainMenu. The menu must live to the end of this method,
    // because item points into it and is passed on to _Perform.
    VRefPtr<VMenu> menu = AdoptRef(RetainMenu(inReadOnly));
    VString chosen;
    const VMenuItem* item = nullptr;
    if (fSimulatedCommand.IsEmpty()) {
        VPoint where = inWhere;
        int32_t start = 0, end = 0;
        fView->GetSelection(start, end);
        // With no text selected, the menu is moved 14 to the right so that it does not cover the
        // caret. A negative end means a selection up to the end of the text, so it is left out
        // here.
        if (end >= 0 && start >= end)
            where.x += 14;   // off the caret
        item = menu->TrackPopUp(where, fObject->IME_GetWindow());
        if (item == nullptr)
            return;
        chosen = item->GetCommandID();
        // An identifier that starts with # names an action for the action manager. Positions count
        // from 1, so Remove(1, 1) drops the # and #abc becomes abc.
        if (chosen.BeginsWith(VString("#"))) {
            VString action = chosen;
            action.Remove(1, 1);
            (void)V8ZActionManager::Get().InvokeAction(action, fObject->GetZ());
            return;
        }
    } else {
        chosen = fSimulatedCommand;
        // The search is in the menu just built, so a command left out of it, such as Cut for a
        // read-only text, is not found and goes to _DoUnmatchedCommand.
        item = menu->FindItemByCommandID(chosen);
        if (item == nullptr) {
            _DoUnmatchedCommand(chosen);
            return;
        }
    }
    if (!chosen.IsEmpty())
        _Perform(chosen, item);
}

// Handles simulated commands that have no item in the menu: actions marked with #, selecting, undo
// and redo, and key presses. What is left goes to _doSpecialCommandID.
void VFormObjectTextEdit_ContextMenu::_DoUnmatchedCommand(const VString& inID)
{
    if (inID.BeginsWith(VString("#"))) {
        VString action = inID;
        action.Remove(1, 1);
        (void)V8ZActionManager::Get().InvokeAction(action, fObject->GetZ());
    } else if (inID.EqualToString(VString("SelectAll"), false)) {
        (void)fView->SelectAll();
    } else if (inID.EqualToString(VString("SelectPendingNow"), false)) {
        _SelectPendingNow();
    } else if (inID.EqualToString(VString("Undo"), false)) {
        (void)fObject->DoUndo();
    } else if (inID.EqualToString(VString("Redo"), false)) {
        (void)fObject->DoRedo();
    } else if (inID.BeginsWith(VString("KeyDown:"))) {
        VString key = inID;
        // Drops the eight characters of KeyDown: so that KeyDown:<CTRL>a becomes <CTRL>a, the form
        // _SendKey reads.
        key.Remove(1, 8);
        _SendKey(key);
    } else {
        _doSpecialCommandID(inID);
    }
}

void VFormObjectTextEdit_ContextMenu::_SelectPendingNow()
{
    saisierec* shown = fObject->GetZ();
    // The cast gives null both when there is no form and when the form is not an IObjectEntry; in
    // either case there is nothing pending.
    auto* entry = dynamic_cast<IObjectEntry*>(shown);
    if (entry == nullptr)
        return;
    int32_t start = -1, end = -1;
    const VFormObjectRef* pending = entry->GetPendingSelection(start, end);
    // The selection asked for this object while it had no view yet is
    // given now; any pending selection is gone afterwards.
    if (pending != nullptr && shown->GetFocusedObject() == fObject && end >= start &&
        fObject->MatchForReference(*pending))
        fObject->Select(start, end);
    // Cleared last, since the reference read above comes from this same entry.
    entry->SetPendingSelection(nullptr, -1, -1);
}

// Turns a description into a key event: modifier names in brackets, then a key code in brackets or
// the text of the key. <SHIFT><65> gives code 65 with Shift; <CTRL>a gives the text a with
// Control.
void VFormObjectTextEdit_ContextMenu::_SendKey(const VString& inDescription)
{
    std::string rest = inDescription.ToStdString();
    uint32_t modifiers = 0;
    const struct {
        const char* fToken;
        uint32_t fModifier;
    } kTokens[] = {{"<SHIFT>", kModifier_Shift},
                   {"<CTRL>", kModifier_Control},
                   {"<COMMAND>", kModifier_Command},
                   {"<ALT>", kModifier_Option}};
    for (const auto& token : kTokens) {
        const std::string t = token.fToken;
        // Each pass removes one occurrence and searches again from the start, so a modifier may
        // stand anywhere and be repeated. The modifiers must go first, or <SHIFT> would be taken
        // for a key code in brackets.
        for (size_t at = rest.find(t); at != std::string::npos; at = rest.find(t)) {
            rest.erase(at, t.size());
            modifiers |= token.fModifier;
        }
    }
    // Modifiers without a key send nothing.
    if (rest.empty())
        return;
    uint16_t code = 0;
    VString text;
    if (rest.size() > 2 && rest.front() == '<' && rest.back() == '>') {
        // A key code between brackets: digits only, within a key code's range.
        const std::string digits = rest.substr(1, rest.size() - 2);
        // Five digits at most keeps stoul from overflowing; 99999 passes here and is refused by
        // the range test below. Other text in brackets, such as <abc>, is dropped and not typed.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return;
        const unsigned long value = std::stoul(digits);
        if (value > 0xFFFF)
            return;
        code = uint16_t(value);
    } else {
        // The text of a key: typed, unless a command or control key makes it
        // a shortcut.
        text = Text(rest);
        if ((modifiers & (kModifier_Command | kModifier_Control)) == 0)
            modifiers |= kModifier_TextInput;
    }
    const VKeyEvent key(kEventSub_KeyDown, fObject->IME_GetWindow(), 0, text, code, modifiers);
    (void)fObject->HandleKey(key);
}

// Carries out a chosen command. The parent part decides which group handles it: Size:18pt goes to
// the size case with 18 as the item's value. Without a parent, or under Root, the item's own
// number decides, so Root:Cut acts like Cut.
void VFormObjectTextEdit_ContextMenu::_Perform(const VString& inID, const VMenuItem* inItem)
{
    // Taken before the command runs and compared at the end, to tell whether the text or its
    // styles changed.
    const uint32_t stamp = fView->GetChangeStamp();
    const int32_t item = _GetItemID(inID);
    const VString parent = _GetParentCommandID(inID);
    const int32_t parentItem = parent.IsEmpty() ? 0 : _GetItemID(parent);
    // The style and size choices go through the object's own actions, so the
    // menu and the standard actions change a selection the same way.
    auto invoke = [this](const std::string& inAction) { (void)fObject->IAH_InvokeAction(Text(inAction)); };
    if (!parent.IsEmpty() && parentItem != kItem_Root) {
        switch (parentItem) {
            case kItem_Size: {
                // The size comes from the item's value, not from its identifier; without a usable
                // value, 12 is taken.
                const int32_t points = inItem != nullptr && inItem->GetValue() > 0 ? inItem->GetValue() : 12;
                invoke("fontSize?value=" + std::to_string(points) + "pt");
                break;
            }
            case kItem_Style: {
                // Indexed by the distance from kItem_Bold, so the order must follow the numbers of
                // bold, italic, underline and line-through. The range test keeps any other item
                // under Style from reading outside the array.
                const char* kActions[] = {"fontBold", "fontItalic", "fontUnderline", "fontLinethrough"};
                if (item >= int32_t(kItem_Bold) && item <= int32_t(kItem_LineThrough))
                    invoke(kActions[item - int32_t(kItem_Bold)]);
                break;
            }
            case kItem_Color:
                _OnMenuColor(inItem, false);
                break;
            case kItem_BackgroundColor:
                _OnMenuColor(inItem, true);
                break;
            case kItem_LastUsedFonts:
                _OnMenuLastUsedFont(inItem);
                break;
            default:
                _OnSelectedMenuItemEx(inID, inItem);
                break;
        }
    } else {
        switch (item) {
            case kItem_Cut:
                (void)fObject->DoCut();
                break;
            case kItem_Copy:
                (void)fObject->DoCopy();
                break;
            case kItem_Paste:
                (void)fObject->DoPaste();
                break;
            case kItem_ShowFontDialog:
                // The command works as a switch: it hides a font panel that is showing and
                // otherwise asks for it through the action.
                if (VFontPanel* panel = VFontPanel::Get(); panel != nullptr && panel->IsVisible())
                    panel->Hide();
                else
                    invoke("font/showDialog");
                break;
            // Number 0 means that the tables do not know the name. The spell checker is offered
            // the item first, and what it does not take goes to _OnSelectedMenuItemEx.
            case 0:
                // An item of the spell checker.
                if (inItem != nullptr && fView->IsEnabledSpellCheck() &&
                    fView->OnSpellCheckContextMenuSelectItem(inItem->GetValue(), inItem->GetTitle())) {
                    // Read back after the checker has handled its item, so the object follows the
                    // checker's current setting for continuous checking.
                    fObject->SetSpellCheckContinuous(VSpellChecker::Get().IsEnabledContinuousSpellCheck());
                    fObject->Inval(false, true);
                    break;
                }
                _OnSelectedMenuItemEx(inID, inItem);
                break;
            default:
                _OnSelectedMenuItemEx(inID, inItem);
                break;
        }
    }
    // A command that changed nothing, such as Copy, raises no event. The text is marked as edited
    // before the event, so its handlers find it that way.
    if (fView != nullptr && fView->GetChangeStamp() != stamp) {
        fObject->SetEditedTextDirty(true);
        (void)fObject->CallCycle(kEvent_AfterEdit);
    }
}

// Applies the colour held in the item's value through the object's action: 0x0000FF as a text
// colour gives color?value=#0000FF. kOtherColor, or no item at all, opens the colour panel.
void VFormObjectTextEdit_ContextMenu::_OnMenuColor(const VMenuItem* inItem, bool inBackground)
{
    // The first text colour is black, 0: only a missing item counts as the
    // other colour.
    const uint32_t rgb = inItem != nullptr ? uint32_t(inItem->GetValue()) : text_menu_choices::kOtherColor;
    if (rgb == text_menu_choices::kOtherColor) {
        // The other colour: the colour panel opens on the selection, and
        // its choices colour it as they come.
        (void)fObject->OpenColorChooser(!inBackground, false);
        return;
    }
    (void)fObject->IAH_InvokeAction(
        Text(std::string(inBackground ? "backgroundColor" : "color") + "?value=" + ColorCSS(rgb)));
}

void VFormObjectTextEdit_ContextMenu::_OnMenuLastUsedFont(const VMenuItem* inItem)
{
    // The conditions are tested again here because this changes the view directly and not through
    // an action of the object.
    if (inItem == nullptr || inItem->GetTitle().IsEmpty() || !fEditable || !fObject->IsMultistyle())
        return;
    const VString name = inItem->GetTitle();
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    VTextStyle font;
    // Only the attributes named in fSet are applied, so the sizes, styles and colours in the
    // selection stay as they are.
    font.fSet = VTextStyle::kFont;
    font.fFont = name;
    // The group makes the change a single step for undo. Marking the text as edited is left to
    // _Perform, which sees the new change stamp.
    fView->BeginGroupUndo();
    fView->SetAttributes(start, end < 0 ? int32_t(fView->GetTextLength()) : end, font);
    fView->EndGroupUndo();
    VFontMgr::AddLastUsedFontName(name, false);
    fObject->Inval(false, true);
}

// ---------------------------------------------------------------------------
// The text entry's side

bool VFormObject_TextEdit::_CanOpenPicker(bool inWholeObject, bool& outWhole)
{
    if (!IsFocused() || fView == nullptr)
        return false;
    // A plain text has one style for all of it, so it is treated as a whole even when only the
    // selection was asked for.
    outWhole = inWholeObject || !IsMultistyle();
    // Restyling a selection edits the text and needs an object that can be entered. Restyling the
    // whole object changes its record, so that record must exist.
    if (!outWhole && (!GetEnterable() || IsDimmed()))
        return false;
    return !outWhole || GetActiveRecord() != nullptr;
}

// Returns true only when a dialog was confirmed and its choice applied. A panel that stays open
// gives false, because its choices arrive later through the ApplyPanel methods or for the whole
// object.
bool VFormObject_TextEdit::OpenFontChooser(bool inWholeObject)
{
    bool whole = false;
    if (!_CanOpenPicker(inWholeObject, whole))
        return false;
    // May be null when the choice is for the selection; _CanOpenPicker promises a record only for
    // the whole object, and only those branches use it.
    lienobj* record = GetActiveRecord();
    // The panel opens on the object's font, or on the selection's.
    VFontChoice choice;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    if (whole) {
        // The face is a set of bits: 1 bold, 2 italic, 4 underline. A face of 5 is bold and
        // underlined.
        const int16_t face = record->font.GetFace();
        choice.fFamily = record->font.GetFontName();
        choice.fSize = record->font.GetSize() > 0 ? record->font.GetSize() : 12;
        choice.fBold = (face & 1) != 0;
        choice.fItalic = (face & 2) != 0;
        choice.fUnderline = (face & 4) != 0;
        choice.fColor = record->drawing.GetLineColor().GetColor();
    } else {
        uint32_t mixed = 0;
        const VTextStyle style = fView->GetAttributes(start, end, mixed);
        choice.fFamily = style.fFont;
        choice.fSize = style.fSize > 0 ? style.fSize : 12;
        choice.fBold = style.fBold;
        choice.fItalic = style.fItalic;
        choice.fUnderline = style.fUnderline;
        choice.fStrike = style.fStrike;
        // Takes the colour apart by byte: 0xFF102030 gives red 0x10, green 0x20 and blue 0x30. The
        // alpha is set to 255 whatever the style holds.
        choice.fColor = VColor(uint8_t(style.fColor >> 16), uint8_t(style.fColor >> 8), uint8_t(style.fColor), 255);
    }
    // What the panel's later choices apply to.
    VFormObject_Control::SetFontPickerParams(whole);
    VFontPanel* panel = VFontPanel::Get();
    if (!panel->RunsAsDialog()) {
        // Its choices come later: to the selection, or to the whole object.
        fFontPanelOnSelection = !whole;
        panel->SetForeColor(choice.fColor);
        panel->Show();
        return false;
    }
    const uint32_t stamp = fView->GetChangeStamp();
    if (!VFontPanel::RunModal(choice))
        return false;
    if (whole) {
        record->font.SetFontName(choice.fFamily);
        // Rounded and held between 1 and 32767 before the cast, so the size is never zero and fits
        // 16 bits: 11.5 becomes 12 and 0.2 becomes 1.
        record->font.SetSize(int16_t(std::clamp(std::lround(choice.fSize), 1L, 32767L)));
        // The first value holds the bits to set and the second those to clear. Bold alone gives 1
        // and 6, so an earlier italic or underline is removed.
        record->font.SetFontFace(
            int16_t((choice.fBold ? 1 : 0) | (choice.fItalic ? 2 : 0) | (choice.fUnderline ? 4 : 0)),
            int16_t((choice.fBold ? 0 : 1) | (choice.fItalic ? 0 : 2) | (choice.fUnderline ? 0 : 4)));
        if (record->drawing.GetLineColor().GetColor() != choice.fColor)
            record->drawing.SetLineColor(V8ZColor(choice.fColor, 0));
        fView->SetFontName(choice.fFamily);
    } else {
        VTextStyle style;
        // All seven attributes are set, so a selection with mixed styles becomes uniform.
        style.fSet = VTextStyle::kFont | VTextStyle::kSize | VTextStyle::kBold | VTextStyle::kItalic |
                     VTextStyle::kUnderline | VTextStyle::kStrike | VTextStyle::kColor;
        style.fFont = choice.fFamily;
        style.fSize = choice.fSize;
        style.fBold = choice.fBold;
        style.fItalic = choice.fItalic;
        style.fUnderline = choice.fUnderline;
        style.fStrike = choice.fStrike;
        style.fColor = 0xFF000000u | (uint32_t(choice.fColor.GetRed()) << 16) |
                       (uint32_t(choice.fColor.GetGreen()) << 8) | choice.fColor.GetBlue();
        fView->BeginGroupUndo();
        fView->SetAttributes(start, end, style);
        fView->EndGroupUndo();
    }
    // An empty family is kept out of the list of last used fonts, which the context menu shows.
    if (!choice.fFamily.IsEmpty())
        VFontMgr::AddLastUsedFontName(choice.fFamily, false);
    Inval(false, true);
    // Styling a styled text is an edit; styling a plain one is not.
    if (IsMultistyle() && fView->GetChangeStamp() != stamp)
        SetEditedTextDirty(true);
    (void)CallCycle(kEvent_AfterEdit);
    return true;
}

// Opens the colour panel and returns at once; true means that it was shown, not that a colour was
// chosen. The choices come in through DoICPD_ChangeColor.
bool VFormObject_TextEdit::OpenColorChooser(bool inForeground, bool inWholeObject)
{
    bool whole = false;
    if (!_CanOpenPicker(inWholeObject, whole))
        return false;
    // What the panel's choices apply to, until it is opened again.
    VFormObject_Control::SetColorPickerParams(inForeground, whole);
    VColor color;
    // Must follow SetColorPickerParams, because it reads those settings to decide which colour to
    // show.
    _GetCurrentColorForColorPanel(color);
    VColorPanel::Get()->Show(color);
    return true;
}

namespace {

VColor ColorOfARGB(uint32_t inARGB)
{
    return VColor(uint8_t(inARGB >> 16), uint8_t(inARGB >> 8), uint8_t(inARGB), uint8_t(inARGB >> 24));
}

// Packs a colour with full alpha, whatever alpha it came with. A zero alpha byte would make
// _GetCurrentColorForColorPanel take a background for one that is not set.
uint32_t OpaqueARGB(const VColor& inColor)
{
    return 0xFF000000u | (uint32_t(inColor.GetRed()) << 16) | (uint32_t(inColor.GetGreen()) << 8) | inColor.GetBlue();
}

}   // namespace

// Finds the colour the panel should show, from the settings stored when it was opened: from the
// record for the whole object or a plain text, otherwise from the selection's style.
void VFormObject_TextEdit::_GetCurrentColorForColorPanel(VColor& outColor) const
{
    const VFontColorDlgParams params = GetFontColorDlgParams();
    const VColor white(255, 255, 255, 255);
    const lienobj* record = GetActiveRecord();
    if (params.fColorWholeObject || !IsMultistyle() || fView == nullptr) {
        // Without a record, the panel gets black for a text colour and white for a background.
        if (record == nullptr) {
            outColor = params.fColorSetsTextColor ? VColor(0, 0, 0, 255) : white;
            return;
        }
        outColor =
            (params.fColorSetsTextColor ? record->drawing.GetLineColor() : record->drawing.GetFillColor()).GetColor();
        // A fully transparent fill is shown as white.
        if (!params.fColorSetsTextColor && outColor.GetAlpha() == 0)
            outColor = white;
        return;
    }
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    uint32_t mixed = 0;
    const VTextStyle style = fView->GetAttributes(start, end < 0 ? int32_t(fView->GetTextLength()) : end, mixed);
    if (params.fColorSetsTextColor) {
        outColor = ColorOfARGB(style.fColor | 0xFF000000u);
        return;
    }
    // An alpha of 0 means no background colour of its own. The search goes from the selection to
    // the view's background and then to white: 0 in the selection and 0xFFFFEE00 in the view gives
    // red 255, green 238, blue 0.
    uint32_t back = style.fBackColor;
    if ((back >> 24) == 0)
        back = fView->GetBackgroundColor();
    outColor = (back >> 24) == 0 ? white : ColorOfARGB(back);
}

// Brings an open colour panel in line with the current text. Only the focused object does this, so
// that others do not replace its colour.
void VFormObject_TextEdit::_SetColorPanelCurrentColor() const
{
    VColorPanel* panel = VColorPanel::Get();
    if (fView == nullptr || !panel->IsVisible() || !IsFocused())
        return;
    VColor color;
    _GetCurrentColorForColorPanel(color);
    panel->SetColor(color);
}

// Applies a colour chosen in the panel to the record or to the selection, as stored when the panel
// was opened. False means that nothing was changed.
bool VFormObject_TextEdit::DoICPD_ChangeColor(const VColor& inColor)
{
    if (fView == nullptr)
        return false;
    const VFontColorDlgParams params = GetFontColorDlgParams();
    const bool whole = params.fColorWholeObject || !IsMultistyle();
    const bool foreground = params.fColorSetsTextColor;
    const uint32_t stamp = fView->GetChangeStamp();
    if (whole) {
        lienobj* record = GetActiveRecord();
        if (record == nullptr)
            return false;
        if (foreground)
            record->drawing.SetLineColor(V8ZColor(inColor, 0));
        else
            record->drawing.SetFillColor(V8ZColor(inColor, 0));
    } else {
        // Tested again although OpenColorChooser did so, because the panel stays open and the
        // object may have been dimmed or locked since.
        if (!GetEnterable() || IsDimmed())
            return false;
        int32_t start = 0, end = 0;
        fView->GetSelection(start, end);
        if (end < 0)
            end = int32_t(fView->GetTextLength());
        VTextStyle style;
        // Names just one of the two colours, so the other one stays as it is in the selection.
        style.fSet = foreground ? VTextStyle::kColor : VTextStyle::kBackColor;
        (foreground ? style.fColor : style.fBackColor) = OpaqueARGB(inColor);
        fView->BeginGroupUndo();
        fView->SetAttributes(start, end, style);
        fView->EndGroupUndo();
    }
    // A font panel shown for this selection shows the new text colour.
    if (foreground && IsFontPanelOnSelection())
        VFontPanel::Get()->SetForeColor(inColor);
    Inval(false, true);
    // Styling a styled text is an edit; colouring a plain one is not.
    if (IsMultistyle() && fView->GetChangeStamp() != stamp)
        SetEditedTextDirty(true);
    (void)CallCycle(kEvent_AfterEdit);
    return true;
}

// The flag alone is not enough: it is set when the panel opens, and the panel may have been hidden
// since.
bool VFormObject_TextEdit::IsFontPanelOnSelection() const
{
    return fFontPanelOnSelection && fView != nullptr && IsMultistyle() && VFontPanel::Get()->IsVisible();
}

// The common path for the panel's font and colour choices. It changes just the attributes named in
// inStyle.fSet, as one undo step, and refuses if the object has lost the focus or cannot be
// edited.
bool VFormObject_TextEdit::ApplyPanelStyleToSelection(const VTextStyle& inStyle, const VString& inFontName)
{
    if (!IsFontPanelOnSelection() || !IsFocused() || !GetEnterable() || IsDimmed())
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    const uint32_t stamp = fView->GetChangeStamp();
    fView->BeginGroupUndo();
    fView->SetAttributes(start, end, inStyle);
    fView->EndGroupUndo();
    if (!inFontName.IsEmpty())
        VFontMgr::AddLastUsedFontName(inFontName, false);
    Inval(false, true);
    // No test for styled text is needed here, as IsFontPanelOnSelection has already required it.
    if (fView->GetChangeStamp() != stamp)
        SetEditedTextDirty(true);
    (void)CallCycle(kEvent_AfterEdit);
    return true;
}

bool VFormObject_TextEdit::ApplyPanelFontToSelection(const VFont* inFont)
{
    if (inFont == nullptr)
        return false;
    VTextStyle style;
    // Underline, line-through and colour are left out, so a new font keeps those of the selection.
    style.fSet = VTextStyle::kFont | VTextStyle::kSize | VTextStyle::kBold | VTextStyle::kItalic;
    style.fFont = inFont->GetName();
    style.fSize = inFont->GetPixelSize();
    style.fBold = inFont->IsBold();
    style.fItalic = inFont->IsItalic();
    return ApplyPanelStyleToSelection(style, style.fFont);
}

bool VFormObject_TextEdit::ApplyPanelColorToSelection(const VColor& inColor)
{
    VTextStyle style;
    style.fSet = VTextStyle::kColor;
    style.fColor =
        0xFF000000u | (uint32_t(inColor.GetRed()) << 16) | (uint32_t(inColor.GetGreen()) << 8) | inColor.GetBlue();
    // The empty name keeps a change of colour from adding to the last used fonts.
    return ApplyPanelStyleToSelection(style, VString());
}

bool VFormObject_TextEdit::CanRunContextMenu() const
{
    const lienobj* record = GetActiveRecord();
    // A menu needs a form context and a record that allows it, either by its own setting or by
    // IsStyledByName. It also needs a view, a window and the focus, since the commands work on the
    // view's selection.
    return GetFormContext() != nullptr && record != nullptr && (record->contextMenu != 0 || IsStyledByName()) &&
           fView != nullptr && !IME_GetWindow().IsNull() && IsFocused();
}

VFormObjectTextEdit_ContextMenu* VFormObject_TextEdit::GetContextMenu()
{
    // Created on first use and owned by this object; the pointer returned must not be deleted by
    // the caller.
    if (!fContextMenu)
        fContextMenu = std::make_unique<VFormObjectTextEdit_ContextMenu>(this);
    return fContextMenu.get();
}

// Runs a menu command by its identifier without showing the menu. An empty identifier is not
// simulated, so DoContextMenu would then track a real pop-up.
void VFormObject_TextEdit::SelectContextMenuItemByCommandID(const VString& inCommandID)
{
    if (!IsFocused()) {
        // The object takes the focus by program, once the focused one let it go.
        saisierec* entry = GetZ();
        auto* focused = entry != nullptr ? dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject()) : nullptr;
        // If the focused object will not let go, the command is dropped and the focus stays where
        // it is.
        if (focused != nullptr && !focused->LoseFocus(true))
            return;
        SetFocusMode(kFocus_Program);
        (void)TakeFocus();
    }
    // DoContextMenu does nothing without a view, so one is created if taking the focus has not
    // already done so.
    if (fView == nullptr)
        CreateTEFrame();
    VFormObjectTextEdit_ContextMenu* menu = GetContextMenu();
    menu->Simulate(true, &inCommandID);
    menu->DoContextMenu(VPoint(), IsDimmed() || !GetEnterable());
    // Cleared again, or the next click with the secondary button would repeat this command and not
    // show the menu.
    menu->Simulate(false, nullptr);
}

bool VFormObject_TextEdit::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    // When the menu can run, the click is used up here, even if nothing is chosen. Otherwise it
    // goes to the base class like other clicks.
    if (inSecondaryButton && CanRunContextMenu()) {
        GetContextMenu()->DoContextMenu(inLocal, IsDimmed() || !GetEnterable());
        return true;
    }
    return VFormObject_Control::DoMouseDown(inLocal, inDoubleClick, inSecondaryButton);
}
