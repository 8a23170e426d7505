// The JSON form of menus: what a project keeps in its menus file for its
// menu bars and the menus their items open.
#include "design/toolbox/VTreeMenu.h"

#include <cmath>
#include <unordered_map>

#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// The key texts, made once per task: the reader looks some twenty keys up
// for every item of a menus file. The names are literals, so their
// addresses stand for them.
const VString& MenuJSONKey(const char* inName)
{
    // The map is keyed by the pointer, not by the characters, so pass only literals: a reused
    // buffer would find the text of an earlier name. Being thread_local, it needs no lock, and
    // references to its entries stay valid when later insertions rehash it.
    thread_local std::unordered_map<const char*, VString> sKeys;
    auto found = sKeys.find(inName);
    if (found == sKeys.end())
        found = sKeys.emplace(inName, VString(inName)).first;
    return found->second;
}

// The value of a property, read where it lies when the object allows it
// (else copied into ioScratch); null when absent.
const VJSONValue* Peek(const VJSONObject& inObject, const char* inName, VJSONValue& ioScratch)
{
    const VString& key = MenuJSONKey(inName);
    // The plain case returns a pointer into the object itself, the other case a pointer to
    // ioScratch. The result is therefore good only while both live and the object is unchanged,
    // which is why the helpers below take what they need before they return.
    if (inObject.IsPlain())
        return inObject.FindPlainProperty(key);
    return inObject.GetProperty(key, ioScratch) ? &ioScratch : nullptr;
}

// A whole number of a JSON property, false when the property is absent,
// not a number or not a 32-bit whole number.
bool WholeNumber(const VJSONObject& inObject, const char* inName, int32_t& outNumber)
{
    VJSONValue scratch;
    const VJSONValue* value = Peek(inObject, inName, scratch);
    if (value == nullptr || !value->IsNumber())
        return false;
    const double number = value->GetNumber();
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too. It must come before the cast, because converting a double outside the int32_t
    // range is undefined. 3.0 gives 3, while 3.5 and 2147483648 are refused.
    if (!(number >= -2147483648.0 && number <= 2147483647.0) || number != std::trunc(number))
        return false;
    outNumber = int32_t(number);
    return true;
}

bool Flag(const VJSONObject& inObject, const char* inName, bool& outFlag)
{
    VJSONValue scratch;
    const VJSONValue* value = Peek(inObject, inName, scratch);
    // On false outFlag keeps its old value, so callers must look at the return value before the
    // flag. This also lets them tell an absent property from one that is false.
    if (value == nullptr || !value->IsBool())
        return false;
    outFlag = value->IsTrue();
    return true;
}

bool Text(const VJSONObject& inObject, const char* inName, VString& outText)
{
    VJSONValue scratch;
    const VJSONValue* value = Peek(inObject, inName, scratch);
    if (value == nullptr || !value->IsString())
        return false;
    // The text is copied out because the value may lie in scratch, which ends with this call.
    outText = *value->GetStringPtr();
    return true;
}

bool TextIs(const VJSONObject& inObject, const char* inName, const char* inExpected)
{
    VJSONValue scratch;
    const VJSONValue* value = Peek(inObject, inName, scratch);
    return value != nullptr && value->IsString() && value->GetStringPtr()->EqualToUSASCIICString(inExpected);
}

}   // namespace

// A value that is not an object leaves the item as it was built. inDepth is the depth of the menu
// that holds the item, and it grows only when a sub-menu is opened.
void VTreeMenuItem::LoadFromJSON(const VJSONValue& inValue, int inDepth)
{
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return;
    VString text;
    bool flag = false;
    if (Text(*object, "title", text))
        fTitle = text;

    // Style is a sum of bits: 1 bold, 2 italic, 4 underline. Bold and underlined text gives 5, and
    // SaveToJSON takes the same bits apart.
    int64_t style = 0;
    if (TextIs(*object, "fontStyle", "italic"))
        style |= 2;
    if (TextIs(*object, "fontWeight", "bold"))
        style |= 1;
    const bool underline = TextIs(*object, "textDecoration", "underline");
    if (underline)
        style |= 4;
    if (style != 0 || underline)
        SetNamed(kMenuItem_Style, style);

    if (Text(*object, "icon", text) && !text.IsEmpty())
        SetNamed(kMenuItem_Icon, text);
    // For these flags a value is stored whenever the property is present, even when it is false.
    // An absent property stores nothing, so the item's default applies.
    if (Flag(*object, "isSeparator", flag))
        SetNamed(kMenuItem_Separator, flag);
    if (Flag(*object, "enabled", flag))
        SetNamed(kMenuItem_Enable, flag);
    if (Flag(*object, "visible", flag))
        SetNamed(kMenuItem_Visible, int64_t(flag ? 1 : 0));
    if (Text(*object, "state", text)) {
        // "checked" gives 1 and "mixed" gives 2. Any other text gives 0, which is stored as well.
        const int64_t state = text.EqualToStringRaw(VString("checked")) ? 1
                              : text.EqualToStringRaw(VString("mixed")) ? 2
                                                                        : 0;
        SetNamed(kMenuItem_Checked, state);
    }
    if (Text(*object, "mark", text))
        SetNamed(kMenuItem_CheckedStr, text);
    if (Text(*object, "method", text))
        SetNamed(kMenuItem_ProcName, text);
    if (Flag(*object, "startNewProcess", flag))
        SetNamed(kMenuItem_StartNewProcess, int64_t(flag ? 1 : 0));
    if (Flag(*object, "executeWithoutValidating", flag))
        SetNamed(kMenuItem_ExecuteWithoutValidating, int64_t(flag ? 1 : 0));

    if (Text(*object, "shortcutKey", text)) {
        // Modifiers are read only along with a shortcutKey. Shift and accel together give 1 + 4 =
        // 5.
        int64_t modifiers = 0;
        const std::pair<const char*, int64_t> keys[] = {
            {"shortcutShift", 1}, {"shortcutAlt", 2}, {"shortcutAccel", 4}, {"shortcutControl", 8}};
        // Both tests are needed: Flag returns true for a property that is present but false, and
        // leaves flag at an older value when the property is absent.
        for (const auto& [name, bit] : keys)
            if (Flag(*object, name, flag) && flag)
                modifiers |= bit;
        SetNamed(kMenuItem_Key, text);
        SetNamed(kMenuItem_Modifiers, modifiers);
    }
    if (Text(*object, "parameter", text))
        SetNamed(kMenuItem_ItemRef, text);
    if (Text(*object, "action", text) && !text.IsEmpty())
        SetNamed(kMenuItem_StandardActionName, text);

    int32_t link = 0;
    // The link is stored ahead of the GetDistantMenuID test below, which decides whether an
    // embedded subMenu is read at all.
    if (WholeNumber(*object, "link", link))
        SetNamed(kMenuItem_DistantChildrenID, int64_t(link));
    VJSONValue sub;
    if (GetDistantMenuID() <= 0 && object->GetProperty(MenuJSONKey("subMenu"), sub) && sub.IsObject()) {
        // Items and menus load each other in turn, so this limit bounds the recursion for a deeply
        // nested file. At the limit the sub-menu is logged and dropped, but the item keeps
        // everything read so far.
        if (inDepth >= kTreeMenuMaxDepth) {
            VTreeMenu::LogDamagedMenu("menu JSON");
            return;
        }
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        // Passing false makes the sub-menu take its name from "title" instead of "name" and ignore
        // any "id".
        menu->LoadFromJSON(sub, false, inDepth + 1);
        fSubMenu = menu;
    }
}

void VTreeMenu::LoadFromJSON(const VJSONValue& inValue, bool inIsBar, int inDepth)
{
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return;
    int32_t number = 0;
    if (inIsBar && WholeNumber(*object, "id", number))
        fID = number;
    if (WholeNumber(*object, "link", number))
        fDistantID = number;
    VString text;
    if (Text(*object, inIsBar ? "name" : "title", text)) {
        // fDistantName takes the text even when it is empty, while fName changes only for a text
        // with characters in it.
        fDistantName = text;
        if (!text.IsEmpty())
            fName = text;
    }
    if (Text(*object, "picture", text) && !text.IsEmpty())
        fPictureURL = text;
    VJSONValue items;
    if (object->GetProperty(MenuJSONKey("items"), items) && items.IsArray()) {
        // list is borrowed from items, so items has to stay in scope for the whole loop.
        const VJSONArray* list = items.GetArray();
        for (size_t i = 0; i < list->GetCount(); ++i) {
            VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
            // JSON lists count from 0, unlike the bags. An entry that is not an object still adds
            // a blank item, so the items after it keep their positions.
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
void PutNumber(VJSONObject& ioObject, const char* inName, int32_t inNumber)
{
    (void)ioObject.SetProperty(VString(inName), VJSONValue(double(inNumber)));
}

}   // namespace

void VTreeMenuItem::SaveToJSON(VJSONValue& outValue) const
{
    // An item saved on its own starts with an empty path, so only menus met below it can count as
    // a cycle.
    VTreeMenuPath path;
    SaveToJSON(outValue, path);
}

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
    // Enabled and visible are written only when false. The file leaves out what matches the
    // default, and the reader sets nothing for an absent property.
    if (!IsEnabled())
        (void)object->SetPropertyAsBool(VString("enabled"), false);
    // The default of 1 makes an item without a stored value count as visible.
    if (GetLong(kMenuItem_Visible, 1) == 0)
        (void)object->SetPropertyAsBool(VString("visible"), false);
    const int32_t state = GetCheckState();
    if (state == 1 || state == 2)
        PutText(*object, "state", VString(state == 1 ? "checked" : "mixed"));
    const VString mark = GetText(kMenuItem_CheckedStr);
    if (!mark.IsEmpty())
        PutText(*object, "mark", mark);
    const VString method = GetText(kMenuItem_ProcName);
    if (!method.IsEmpty())
        PutText(*object, "method", method);
    const VString key = GetText(kMenuItem_Key);
    // Modifiers go out only with a key, just as the reader takes them only with one. A key "S"
    // with modifiers 1 is written with shift and accel, and reads back as 5.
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
    // An item is written with its link or its embedded sub-menu, never both, and a link other than
    // 0 comes first.
    if (const int32_t link = GetDistantMenuID(); link != 0)
        PutNumber(*object, "link", link);
    else if (fSubMenu && VTreeMenu::IsOnPath(ioPath, fSubMenu.Get())) {
        // The sub-menu is one of the menus now being written, so following it would never end. It
        // is logged and left out, and the item is written without it.
        VTreeMenu::LogCyclicLink(*fSubMenu, "menu JSON");
    } else if (fSubMenu) {
        VJSONValue sub;
        // The same path is handed down so that every nested menu is checked against all the menus
        // above it.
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

void VTreeMenu::SaveToJSON(VJSONValue& outValue, bool inIsBar, VTreeMenuPath& ioPath) const
{
    // The menu enters the path before its items are written and leaves it after them, so the path
    // holds just the open ancestors. A menu opened by two sibling items is thus written twice and
    // not taken for a cycle. Keep the push and the pop paired if you add an early return.
    ioPath.push_back(this);
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    if (inIsBar && fID != 0)
        PutNumber(*object, "id", fID);
    if (fDistantID != 0)
        PutNumber(*object, "link", fDistantID);
    // A bar read from a binary database has its name only as its title.
    const VString& name = fDistantName.IsEmpty() && inIsBar ? fName : fDistantName;
    // The fallback to fName is for bars only. A sub-menu with an empty fDistantName is written
    // without a title.
    if (!name.IsEmpty())
        PutText(*object, inIsBar ? "name" : "title", name);
    if (!fPictureURL.IsEmpty())
        PutText(*object, "picture", fPictureURL);
    // The list is written even when the menu has no items, as an empty array.
    VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
    for (const auto& item : fItems) {
        VJSONValue value;
        item->SaveToJSON(value, ioPath);
        (void)items->Push(value);
    }
    ioPath.pop_back();
    (void)object->SetProperty(VString("items"), VJSONValue(items.Get()));
    outValue = VJSONValue(object.Get());
}

}   // namespace ovak
