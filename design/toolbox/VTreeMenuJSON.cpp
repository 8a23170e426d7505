// The JSON form of menus: what a project keeps in its menus file for its
// menu bars and the menus their items open.
#include "design/toolbox/VTreeMenu.h"

#include <cmath>

#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// A whole number of a JSON property, false when the property is absent,
// not a number or not a 32-bit whole number.
bool WholeNumber(const VJSONObject& inObject, const char* inName, int32_t& outNumber)
{
    VJSONValue value;
    if (!inObject.GetProperty(VString(inName), value) || !value.IsNumber())
        return false;
    const double number = value.GetNumber();
    if (!(number >= -2147483648.0 && number <= 2147483647.0) || number != std::trunc(number))
        return false;
    outNumber = int32_t(number);
    return true;
}

bool Flag(const VJSONObject& inObject, const char* inName, bool& outFlag)
{
    return inObject.GetPropertyAsBool(VString(inName), outFlag);
}

bool Text(const VJSONObject& inObject, const char* inName, VString& outText)
{
    return inObject.GetPropertyAsString(VString(inName), outText);
}

bool TextIs(const VJSONObject& inObject, const char* inName, const char* inExpected)
{
    VString text;
    return Text(inObject, inName, text) && text.EqualToStringRaw(VString(inExpected));
}

}   // namespace

void VTreeMenuItem::LoadFromJSON(const VJSONValue& inValue)
{
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return;
    VString text;
    bool flag = false;
    if (Text(*object, "title", text))
        fTitle = text;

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
    if (Flag(*object, "isSeparator", flag))
        SetNamed(kMenuItem_Separator, flag);
    if (Flag(*object, "enabled", flag))
        SetNamed(kMenuItem_Enable, flag);
    if (Flag(*object, "visible", flag))
        SetNamed(kMenuItem_Visible, int64_t(flag ? 1 : 0));
    if (Text(*object, "state", text)) {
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
        int64_t modifiers = 0;
        const std::pair<const char*, int64_t> keys[] = {
            {"shortcutShift", 1}, {"shortcutAlt", 2}, {"shortcutAccel", 4}, {"shortcutControl", 8}};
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
    if (WholeNumber(*object, "link", link))
        SetNamed(kMenuItem_DistantChildrenID, int64_t(link));
    VJSONValue sub;
    if (GetDistantMenuID() <= 0 && object->GetProperty(VString("subMenu"), sub) && sub.IsObject()) {
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        menu->LoadFromJSON(sub, false);
        fSubMenu = menu;
    }
}

void VTreeMenu::LoadFromJSON(const VJSONValue& inValue, bool inIsBar)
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
        fDistantName = text;
        if (!text.IsEmpty())
            fName = text;
    }
    if (Text(*object, "picture", text) && !text.IsEmpty())
        fPictureURL = text;
    VJSONValue items;
    if (object->GetProperty(VString("items"), items) && items.IsArray()) {
        const VJSONArray* list = items.GetArray();
        for (size_t i = 0; i < list->GetCount(); ++i) {
            VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
            item->LoadFromJSON(*list->GetAtPtr(i));
            fItems.push_back(item);
        }
    }
}

}   // namespace ovak
