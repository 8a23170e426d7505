// The JSON form of menus: what a project keeps in its menus file for its
// menu bars and the menus their items open.
#include "designlists/VTreeMenu.h"

#include <cmath>
#include <string>

#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// The keys a menu or an item of a menus file may have, in one table per
// kind. A reader walks an object's properties once and files each value under
// its key's place, instead of looking some twenty keys up for every item.
enum EItemKey {
    kItem_Title,
    kItem_FontStyle,
    kItem_FontWeight,
    kItem_TextDecoration,
    kItem_Icon,
    kItem_IsSeparator,
    kItem_Enabled,
    kItem_Visible,
    kItem_State,
    kItem_Mark,
    kItem_Method,
    kItem_StartNewProcess,
    kItem_ExecuteWithoutValidating,
    kItem_ShortcutKey,
    kItem_ShortcutShift,
    kItem_ShortcutAlt,
    kItem_ShortcutAccel,
    kItem_ShortcutControl,
    kItem_Parameter,
    kItem_Action,
    kItem_Link,
    kItem_SubMenu,
    kItemKeyCount
};
// The strings stand in the order of EItemKey, because KeyedValues files a value under the index of
// its string: kItem_Icon is 4, so "icon" must be the fifth string. A new key goes into both at the
// same place. A string left out at the end would still compile and leave a null pointer, whose
// length KeyedValues would then try to take.
constexpr const char* kItemKeys[kItemKeyCount] = {"title",
                                                  "fontStyle",
                                                  "fontWeight",
                                                  "textDecoration",
                                                  "icon",
                                                  "isSeparator",
                                                  "enabled",
                                                  "visible",
                                                  "state",
                                                  "mark",
                                                  "method",
                                                  "startNewProcess",
                                                  "executeWithoutValidating",
                                                  "shortcutKey",
                                                  "shortcutShift",
                                                  "shortcutAlt",
                                                  "shortcutAccel",
                                                  "shortcutControl",
                                                  "parameter",
                                                  "action",
                                                  "link",
                                                  "subMenu"};

// Both kMenu_Name and kMenu_Title exist because a menu bar keeps its name under "name" and any
// other menu under "title"; loading and saving choose between them by the same inIsBar flag.
enum EMenuKey { kMenu_ID, kMenu_Link, kMenu_Name, kMenu_Title, kMenu_Picture, kMenu_Items, kMenuKeyCount };
constexpr const char* kMenuKeys[kMenuKeyCount] = {"id", "link", "name", "title", "picture", "items"};

// True when a property's name is the ASCII key.
bool NameIs(const VString& inName, const char* inKey, size_t inKeyLength)
{
    // Comparing lengths first rejects most keys cheaply, keeps "link" from matching a longer name
    // such as "links", and bounds the loop below to the units the name has.
    if (size_t(inName.GetLength()) != inKeyLength)
        return false;
    const UniChar* units = inName.GetCPointer();
    for (size_t i = 0; i < inKeyLength; ++i)
        if (units[i] != UniChar(static_cast<unsigned char>(inKey[i])))
            return false;
    return true;
}

// The values of one object filed by key: null where the object lacks the
// key. A plain object's values are read where they lie; another object's are
// copied out once.
template <size_t N>
class KeyedValues {
public:
    // One walk over the properties fills the table. For a plain object the entries point into
    // inObject, so it must outlive this reader and stay unchanged meanwhile; otherwise they point
    // into this reader's own fCopies, so a copied KeyedValues would still point into the first
    // one. When a name occurs twice, the later value that can be read wins.
    KeyedValues(const VJSONObject& inObject, const char* const (&inKeys)[N])
    {
        size_t lengths[N];
        for (size_t k = 0; k < N; ++k)
            lengths[k] = std::char_traits<char>::length(inKeys[k]);
        const bool plain = inObject.IsPlain();
        for (VIndex i = 0; i < inObject.GetCount(); ++i) {
            const VString* name = inObject.GetNthName(i);
            if (name == nullptr)
                continue;
            for (size_t k = 0; k < N; ++k) {
                if (!NameIs(*name, inKeys[k], lengths[k]))
                    continue;
                if (plain) {
                    fValues[k] = inObject.GetNthValue(i);
                } else if (inObject.GetProperty(*name, fCopies[k])) {
                    fValues[k] = &fCopies[k];
                }
                // The keys of one table differ from one another, so no later key can match this
                // name.
                break;
            }
        }
    }

    const VJSONValue* operator[](size_t inKey) const { return fValues[inKey]; }

    // A whole number, false when absent, not a number or not a 32-bit whole
    // number.
    bool WholeNumber(size_t inKey, int32_t& outNumber) const
    {
        const VJSONValue* value = fValues[inKey];
        if (value == nullptr || !value->IsNumber())
            return false;
        // The range is tested before the cast, since converting a double outside int32_t is
        // undefined. Writing the test as a negated "inside" also rejects NaN, for which each
        // comparison is false. So 12.0 gives 12, while 12.5 and 2147483648.0 are refused and leave
        // outNumber as it was.
        const double number = value->GetNumber();
        if (!(number >= -2147483648.0 && number <= 2147483647.0) || number != std::trunc(number))
            return false;
        outNumber = int32_t(number);
        return true;
    }
    // Answers whether the key holds a boolean, not what the boolean is. When it answers false,
    // outFlag keeps its earlier value, so a caller that reuses one variable must test the answer
    // before reading it.
    bool Flag(size_t inKey, bool& outFlag) const
    {
        const VJSONValue* value = fValues[inKey];
        if (value == nullptr || !value->IsBool())
            return false;
        outFlag = value->IsTrue();
        return true;
    }
    // The text where it lies, null when absent or not a text.
    const VString* Text(size_t inKey) const
    {
        const VJSONValue* value = fValues[inKey];
        return value != nullptr && value->IsString() ? value->GetStringPtr() : nullptr;
    }
    bool TextIs(size_t inKey, const char* inExpected) const
    {
        const VString* text = Text(inKey);
        return text != nullptr && text->EqualToUSASCIICString(inExpected);
    }

private:
    const VJSONValue* fValues[N] = {};
    VJSONValue fCopies[N];
};

}   // namespace

// Lays the JSON values over the item: a key that is absent or of the wrong type leaves what the
// item already has, and a value that is no object changes nothing. inDepth is the depth of the
// menu that holds the item; it grows by one for each submenu opened below.
void VTreeMenuItem::LoadFromJSON(const VJSONValue& inValue, int inDepth)
{
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return;
    const KeyedValues<kItemKeyCount> keys(*object, kItemKeys);
    // Read into the named values directly, the item stamped once for all.
    Stamp();
    auto put = [this](const char* inName, Value inValue) { fData[inName] = std::move(inValue); };
    auto putFlag = [&put](const char* inName, bool inOn) { put(inName, int64_t(inOn ? 1 : 0)); };
    bool flag = false;
    if (const VString* text = keys.Text(kItem_Title))
        fTitle = *text;

    // The style is a sum of bits: bold 1, italic 2, underline 4, so bold and underlined text gives
    // 5. SaveToJSON tests the same bits. Other words, such as "normal", add nothing, and with no
    // bit set the item's present style stays.
    int64_t style = 0;
    if (keys.TextIs(kItem_FontStyle, "italic"))
        style |= 2;
    if (keys.TextIs(kItem_FontWeight, "bold"))
        style |= 1;
    const bool underline = keys.TextIs(kItem_TextDecoration, "underline");
    if (underline)
        style |= 4;
    if (style != 0 || underline) {
        put(kMenuItem_Style, style);
        // The style is kept twice, as a named value and in fFontStyle, and both must change
        // together.
        fFontStyle = int32_t(style);
    }

    if (const VString* text = keys.Text(kItem_Icon); text != nullptr && !text->IsEmpty())
        put(kMenuItem_Icon, *text);
    if (keys.Flag(kItem_IsSeparator, flag))
        putFlag(kMenuItem_Separator, flag);
    if (keys.Flag(kItem_Enabled, flag))
        putFlag(kMenuItem_Enable, flag);
    if (keys.Flag(kItem_Visible, flag))
        putFlag(kMenuItem_Visible, flag);
    if (const VString* text = keys.Text(kItem_State)) {
        // Any text other than "checked" and "mixed" is stored as 0, which SaveToJSON leaves out.
        const int64_t state = text->EqualToUSASCIICString("checked") ? 1 : text->EqualToUSASCIICString("mixed") ? 2 : 0;
        put(kMenuItem_Checked, state);
    }
    if (const VString* text = keys.Text(kItem_Mark))
        put(kMenuItem_CheckedStr, *text);
    if (const VString* text = keys.Text(kItem_Method))
        put(kMenuItem_ProcName, *text);
    if (keys.Flag(kItem_StartNewProcess, flag))
        put(kMenuItem_StartNewProcess, int64_t(flag ? 1 : 0));
    if (keys.Flag(kItem_ExecuteWithoutValidating, flag))
        put(kMenuItem_ExecuteWithoutValidating, int64_t(flag ? 1 : 0));

    // The modifier flags count only beside a shortcutKey; without that key they are ignored. Shift
    // and accel together give 1 + 4 = 5. The legacy key is erased so that the item does not hold
    // two shortcuts at once.
    if (const VString* text = keys.Text(kItem_ShortcutKey)) {
        int64_t modifiers = 0;
        const std::pair<EItemKey, int64_t> modifierKeys[] = {
            {kItem_ShortcutShift, 1}, {kItem_ShortcutAlt, 2}, {kItem_ShortcutAccel, 4}, {kItem_ShortcutControl, 8}};
        // Both tests are needed: Flag tells that the key is there, and flag that it is true, so an
        // explicit false sets no bit.
        for (const auto& [key, bit] : modifierKeys)
            if (keys.Flag(key, flag) && flag)
                modifiers |= bit;
        put(kMenuItem_Key, *text);
        fData.erase(kMenuItem_LegacyKey);
        put(kMenuItem_Modifiers, modifiers);
    }
    if (const VString* text = keys.Text(kItem_Parameter))
        put(kMenuItem_ItemRef, *text);
    if (const VString* text = keys.Text(kItem_Action); text != nullptr && !text->IsEmpty())
        put(kMenuItem_StandardActionName, *text);

    // The link goes in before GetDistantMenuID is asked below, because a positive link to another
    // menu takes precedence over a subMenu written in place.
    int32_t link = 0;
    if (keys.WholeNumber(kItem_Link, link))
        put(kMenuItem_DistantChildrenID, int64_t(link));
    const VJSONValue* sub = keys[kItem_SubMenu];
    if (GetDistantMenuID() <= 0 && sub != nullptr && sub->IsObject()) {
        // Items and menus load one another by recursion, so the depth limit bounds the stack
        // however deeply a file nests. At the limit the item keeps the values read so far and goes
        // without a submenu; its siblings are still read.
        if (inDepth >= kTreeMenuMaxDepth) {
            VTreeMenu::LogDamagedMenu("menu JSON");
            return;
        }
        // The submenu is filled before it is attached, and it is loaded with inIsBar false, so it
        // takes its name from "title" and ignores an "id".
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        menu->LoadFromJSON(*sub, false, inDepth + 1);
        fSubMenu = menu;
    }
}

// Adds to the menu instead of replacing it: items are appended to those already in fItems, and
// absent keys leave their fields alone. Loading twice into one menu would therefore double its
// items.
void VTreeMenu::LoadFromJSON(const VJSONValue& inValue, bool inIsBar, int inDepth)
{
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return;
    const KeyedValues<kMenuKeyCount> keys(*object, kMenuKeys);
    int32_t number = 0;
    if (inIsBar && keys.WholeNumber(kMenu_ID, number))
        fID = number;
    if (keys.WholeNumber(kMenu_Link, number))
        fDistantID = number;
    // An empty text is recorded in fDistantName but does not wipe fName, so the menu keeps the
    // name it had.
    if (const VString* text = keys.Text(inIsBar ? kMenu_Name : kMenu_Title)) {
        fDistantName = *text;
        if (!text->IsEmpty())
            fName = *text;
    }
    if (const VString* text = keys.Text(kMenu_Picture); text != nullptr && !text->IsEmpty())
        fPictureURL = *text;
    const VJSONValue* items = keys[kMenu_Items];
    if (items != nullptr && items->IsArray()) {
        const VJSONArray* list = items->GetArray();
        fItems.reserve(fItems.size() + list->GetCount());
        for (size_t i = 0; i < list->GetCount(); ++i) {
            VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
            // The item is given the menu's own depth, since only opening a submenu adds a level.
            // An element that is not an object still yields an item with its initial values, so
            // the items after it keep their positions.
            item->LoadFromJSON(*list->GetAtPtr(i), inDepth);
            fItems.push_back(item);
        }
    }
}

namespace {

void PutText(VJSONObject& ioObject, const char* inName, const VString& inText)
{
    (void)ioObject.SetPropertyAsString(VString(inName), inText);
}
void PutTrue(VJSONObject& ioObject, const char* inName) { (void)ioObject.SetPropertyAsBool(VString(inName), true); }
// JSON numbers are doubles here, and a double holds every int32_t exactly, so the number comes
// back unchanged through WholeNumber.
void PutNumber(VJSONObject& ioObject, const char* inName, int32_t inNumber)
{
    (void)ioObject.SetProperty(VString(inName), VJSONValue(double(inNumber)));
}

}   // namespace

// Starts with an empty path, so an item saved by itself has no enclosing menus to be checked
// against.
void VTreeMenuItem::SaveToJSON(VJSONValue& outValue) const
{
    VTreeMenuPath path;
    SaveToJSON(outValue, path);
}

// Writes just what differs from a plain item: an enabled, visible, unmarked item gets none of
// those keys. Loading leaves absent keys alone, so the round trip relies on reading into a new
// item. ioPath holds the menus now being written, outermost first.
void VTreeMenuItem::SaveToJSON(VJSONValue& outValue, VTreeMenuPath& ioPath) const
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    if (!fTitle.IsEmpty())
        PutText(*object, "title", fTitle);
    const int64_t style = GetLong(kMenuItem_Style);
    if ((style & 2) != 0)
        PutText(*object, "fontStyle", VString("italic"));
    if ((style & 1) != 0)
        PutText(*object, "fontWeight", VString("bold"));
    if ((style & 4) != 0)
        PutText(*object, "textDecoration", VString("underline"));
    // The icon is kept in the notation it was read in.
    const VString icon = GetText(kMenuItem_Icon);
    if (!icon.IsEmpty())
        PutText(*object, "icon", icon);
    if (IsSeparator())
        PutTrue(*object, "isSeparator");
    if (!IsEnabled())
        (void)object->SetPropertyAsBool(VString("enabled"), false);
    if (!GetMenuItemVisible())
        (void)object->SetPropertyAsBool(VString("visible"), false);
    // The words mirror LoadFromJSON: 1 is "checked", 2 is "mixed", and an unchecked item gets no
    // "state" at all.
    const int32_t state = GetCheckState();
    if (state == 1 || state == 2)
        PutText(*object, "state", VString(state == 1 ? "checked" : "mixed"));
    const VString mark = GetText(kMenuItem_CheckedStr);
    if (!mark.IsEmpty())
        PutText(*object, "mark", mark);
    const VString method = GetText(kMenuItem_ProcName);
    if (!method.IsEmpty())
        PutText(*object, "method", method);
    const VString key = GetMenuItemKey();
    // Modifiers are written only with a key, as the loader would ignore them otherwise. A
    // one-character key such as "K" with modifiers 1 is written with shortcutShift and
    // shortcutAccel, and so reads back as 1 + 4 = 5; a longer key with modifiers 1 gets
    // shortcutShift alone.
    if (!key.IsEmpty()) {
        const int64_t modifiers = GetLong(kMenuItem_Modifiers);
        if ((modifiers & 1) != 0)
            PutTrue(*object, "shortcutShift");
        if ((modifiers & 2) != 0)
            PutTrue(*object, "shortcutAlt");
        // A one-character shortcut always takes the command key.
        if ((modifiers & 4) != 0 || key.GetLength() == 1)
            PutTrue(*object, "shortcutAccel");
        if ((modifiers & 8) != 0)
            PutTrue(*object, "shortcutControl");
        PutText(*object, "shortcutKey", key);
    }
    if (GetLong(kMenuItem_StartNewProcess) != 0)
        PutTrue(*object, "startNewProcess");
    if (GetLong(kMenuItem_ExecuteWithoutValidating) != 0)
        PutTrue(*object, "executeWithoutValidating");
    const VString parameter = GetText(kMenuItem_ItemRef);
    if (!parameter.IsEmpty())
        PutText(*object, "parameter", parameter);
    const VString action = GetText(kMenuItem_StandardActionName);
    if (!action.IsEmpty())
        PutText(*object, "action", action);
    // One of three cases applies: a link is written as its number and the submenu is left out; a
    // submenu already on the path is logged and skipped; any other submenu is written in place.
    // Without the path test, a menu that leads back to itself would recurse without end.
    if (const int32_t link = GetDistantMenuID(); link != 0)
        PutNumber(*object, "link", link);
    else if (fSubMenu && VTreeMenu::IsOnPath(ioPath, fSubMenu.Get())) {
        VTreeMenu::LogCyclicLink(*fSubMenu, "menu JSON");
    } else if (fSubMenu) {
        VJSONValue sub;
        fSubMenu->SaveToJSON(sub, false, ioPath);
        (void)object->SetProperty(VString("subMenu"), sub);
    }
    outValue = VJSONValue(object.Get());
}

void VTreeMenu::SaveToJSON(VJSONValue& outValue, bool inIsBar) const
{
    VTreeMenuPath path;
    SaveToJSON(outValue, inIsBar, path);
}

// The menu stays on the path while its items are written, so that an item below can tell that its
// submenu leads back here. The path holds ancestors only: a menu opened by two sibling items is
// not a cycle and is written in full under both.
void VTreeMenu::SaveToJSON(VJSONValue& outValue, bool inIsBar, VTreeMenuPath& ioPath) const
{
    ioPath.push_back(this);
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    // Only a bar has its "id" written, matching the loader, which reads the key for bars alone.
    if (inIsBar && fID != 0)
        PutNumber(*object, "id", fID);
    if (fDistantID != 0)
        PutNumber(*object, "link", fDistantID);
    // A bar read from a binary database has its name only as its title.
    const VString& name = fDistantName.IsEmpty() && inIsBar ? fName : fDistantName;
    if (!name.IsEmpty())
        PutText(*object, inIsBar ? "name" : "title", name);
    if (!fPictureURL.IsEmpty())
        PutText(*object, "picture", fPictureURL);
    // The array is written even when the menu has no items, so "items" is there in every saved
    // menu.
    VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
    for (const auto& item : fItems) {
        VJSONValue value;
        item->SaveToJSON(value, ioPath);
        (void)items->Push(value);
    }
    // Every push needs its pop; a menu left on the path would make its next use by a sibling item
    // look like a cycle.
    ioPath.pop_back();
    (void)object->SetProperty(VString("items"), VJSONValue(items.Get()));
    outValue = VJSONValue(object.Get());
}

}   // namespace ovak
