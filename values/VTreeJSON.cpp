// The JSON form of hierarchical lists, the form projects keep them in: a
// list object ("lineHeight", "editable", "customDataInteger", "items") of
// item objects ("text", "ref", "editable", "collapsed", "action", the font
// keys, "stroke", "icon", "subTree"). The reader also takes the older shapes: a
// bare array of items, a plain value as an editable item, and the lists
// written before this form ({"values": [...]}, items {"value", "children"}).
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/VCSS.h"
#include "platform/core/VJSONValue.h"
#include "values/VTree.h"

namespace ovak {

namespace {

// The deepest nesting of sublists read or written; deeper levels are
// left out and the list is damaged.
constexpr int kMaxJSONDepth = 256;

namespace TreeJSON {
inline constexpr const char* lineHeight = "lineHeight";
inline constexpr const char* editable = "editable";
inline constexpr const char* customDataInteger = "customDataInteger";
inline constexpr const char* items = "items";
inline constexpr const char* text = "text";
inline constexpr const char* ref = "ref";
inline constexpr const char* collapsed = "collapsed";
inline constexpr const char* action = "action";
inline constexpr const char* subTree = "subTree";
// Shared with the JSON forms.
inline constexpr const char* fontWeight = "fontWeight";
inline constexpr const char* fontStyle = "fontStyle";
inline constexpr const char* textDecoration = "textDecoration";
inline constexpr const char* stroke = "stroke";
inline constexpr const char* icon = "icon";
// The shapes written before this form.
inline constexpr const char* oldValues = "values";
inline constexpr const char* oldValue = "value";
inline constexpr const char* oldChildren = "children";
}   // namespace TreeJSON

constexpr const char* kActionNameKey = "8Z_standard_action_name";

// A property of the expected JSON type; another type reads as absent.
bool Property(const VJSONObject& inObject, const char* inName, JSONType inType, VJSONValue& outValue)
{
    if (!inObject.GetProperty(VString(inName), outValue))
        return false;
    if (inType == JSON_true)
        return outValue.IsBool();
    return outValue.GetType() == inType;
}

// A number property truncated to a 32-bit integer.
bool Integer(const VJSONObject& inObject, const char* inName, int32_t& outNumber)
{
    VJSONValue value;
    if (!Property(inObject, inName, JSON_number, value))
        return false;
    const double number = std::trunc(value.GetNumber());
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return false;
    outNumber = int32_t(number);
    return true;
}

bool Flag(const VJSONObject& inObject, const char* inName, bool& outFlag)
{
    VJSONValue value;
    if (!Property(inObject, inName, JSON_true, value))
        return false;
    outFlag = value.IsTrue();
    return true;
}

bool Text(const VJSONObject& inObject, const char* inName, VString& outText)
{
    VJSONValue value;
    if (!Property(inObject, inName, JSON_string, value))
        return false;
    value.GetString(outText);
    return true;
}

bool TextIs(const VJSONObject& inObject, const char* inName, const char* inExpected)
{
    VString text;
    return Text(inObject, inName, text) && text.EqualToStringRaw(VString(inExpected));
}

// A text colour: "automatic" is -1, "#RRGGBB" (or "#RGB") its colour;
// false for "transparent" and what does not read (the colour stays).
// An item's "stroke" read as the forms read a line colour: "automatic" is
// -1, "transparent" leaves the item's colour as it is (false), any other
// colour the forms take (hexadecimal, rgb(), the colour names) its opaque
// RGB.
bool StrokeColor(const VString& inText, int32_t& outColor)
{
    if (inText.EqualToUSASCIICString("automatic")) {
        outColor = -1;
        return true;
    }
    if (inText.EqualToUSASCIICString("transparent"))
        return false;
    uint32_t argb = 0;
    if (!VCSSUtil::ParseColor(inText, argb))
        return false;
    outColor = int32_t(argb & 0xFFFFFF);
    return true;
}

bool LoadList(VTree& ioTree, const VJSONValue& inValue, int inDepth, bool& ioDamaged);

// Reads one item into the item just appended at the end of ioTree;
// ioDamaged is set when a sublist below it nests too deep.
void LoadItem(VTree& ioTree, const VJSONValue& inValue, int inDepth, bool& ioDamaged)
{
    VTreeItem* item = &ioTree.GetItems().back();
    // A stored item is shown expanded unless it says "collapsed", whatever
    // a new item's flags are.
    item->fCollapsedByDefault = false;
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr) {
        inValue.GetString(item->fText);
        item->fEditable = true;
        return;
    }
    VString text;
    VJSONValue value;
    if (Text(*object, TreeJSON::text, text))
        item->fText = text;
    else if (object->GetProperty(VString(TreeJSON::oldValue), value) && !value.IsObject() && !value.IsArray())
        value.GetString(item->fText);
    int32_t number = 0;
    if (Integer(*object, TreeJSON::ref, number))
        item->fReference = number;
    bool flag = false;
    if (Flag(*object, TreeJSON::editable, flag))
        item->fEditable = flag;
    item->fCollapsedByDefault = Flag(*object, TreeJSON::collapsed, flag) && flag;
    if (Text(*object, TreeJSON::action, text))
        (void)item->GetOrCreateCustomData()->SetString(VValueBag::StKey(kActionNameKey), text);
    int32_t style = item->fFontStyle;
    if (TextIs(*object, TreeJSON::textDecoration, "underline"))
        style |= 4;
    if (TextIs(*object, TreeJSON::fontWeight, "bold"))
        style |= 1;
    if (TextIs(*object, TreeJSON::fontStyle, "italic"))
        style |= 2;
    item->fFontStyle = style;
    int32_t color = 0;
    if (Text(*object, TreeJSON::stroke, text) && StrokeColor(text, color))
        item->fColor = color;
    // A picture path gives the icon when it names a picture; otherwise the
    // item keeps the icon it had.
    const VTree::IconSources& sources = VTree::GetIconSources();
    if (Text(*object, TreeJSON::icon, text) && !text.IsEmpty() && sources.fPictureOfPath != nullptr)
        if (std::shared_ptr<const VPicture> picture = sources.fPictureOfPath(text, ioTree.GetDatabase()))
            item->SetPictureIcon(picture, text);

    // Any value of "subTree" gives the item its sublist (the older
    // "children" too), which reads it as a list.
    if (!object->GetProperty(VString(TreeJSON::subTree), value) &&
        !object->GetProperty(VString(TreeJSON::oldChildren), value))
        return;
    if (inDepth >= kMaxJSONDepth) {
        ioDamaged = true;
        return;
    }
    VRefPtr<VTree> sublist(new VTree(ioTree.GetDatabase()), false);
    (void)LoadList(*sublist, value, inDepth + 1, ioDamaged);
    // The sublist was made for its own item: no loop can come of it.
    (void)ioTree.GetItems().back().SetChildren(sublist.Get());
}

void LoadItems(VTree& ioTree, const VJSONArray& inItems, int inDepth, bool& ioDamaged)
{
    for (size_t i = 0; i < inItems.GetCount(); ++i) {
        (void)ioTree.NewChild(VString(), 0, nullptr);
        LoadItem(ioTree, *inItems.GetAtPtr(i), inDepth, ioDamaged);
    }
}

// Appends the items of a list value; false when the value is no list
// (nothing read).
bool LoadList(VTree& ioTree, const VJSONValue& inValue, int inDepth, bool& ioDamaged)
{
    if (const VJSONArray* items = inValue.GetArray()) {
        LoadItems(ioTree, *items, inDepth, ioDamaged);
        return true;
    }
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return false;
    VTree::Properties& properties = ioTree.GetProperties();
    int32_t number = 0;
    bool flag = false;
    // Each property taken is announced on its own.
    if (Integer(*object, TreeJSON::lineHeight, number) && number != 0) {
        properties.fLineHeight = number;
        properties.fLineHeightSet = true;
        ioTree.DoSetPropertiesDone();
    }
    if (Flag(*object, TreeJSON::editable, flag)) {
        properties.fEditable = flag;
        properties.fEditableSet = true;
        ioTree.DoSetPropertiesDone();
    }
    if (Integer(*object, TreeJSON::customDataInteger, number))
        ioTree.SetCustomData(number);
    VJSONValue items;
    if (Property(*object, TreeJSON::items, JSON_array, items) ||
        Property(*object, TreeJSON::oldValues, JSON_array, items))
        LoadItems(ioTree, *items.GetArray(), inDepth, ioDamaged);
    return true;
}

void SaveList(const VTree& inTree, VJSONValue& outValue, int inDepth);

void SaveItem(const VTreeItem& inItem, VJSONValue& outValue, int inDepth)
{
    VRefPtr<VJSONObject> object(new VJSONObject, false);
    (void)object->SetPropertyAsString(VString(TreeJSON::text), inItem.fText);
    (void)object->SetProperty(VString(TreeJSON::ref), VJSONValue(double(inItem.fReference)));
    (void)object->SetPropertyAsBool(VString(TreeJSON::editable), inItem.fEditable);
    if (inItem.fCollapsedByDefault)
        (void)object->SetPropertyAsBool(VString(TreeJSON::collapsed), true);
    VString action;
    if (inItem.GetCustomData() != nullptr &&
        inItem.GetCustomData()->GetString(VValueBag::StKey(kActionNameKey), action) && !action.IsEmpty())
        (void)object->SetPropertyAsString(VString(TreeJSON::action), action);
    if ((inItem.fFontStyle & 1) != 0)
        (void)object->SetPropertyAsString(VString(TreeJSON::fontWeight), VString("bold"));
    if ((inItem.fFontStyle & 2) != 0)
        (void)object->SetPropertyAsString(VString(TreeJSON::fontStyle), VString("italic"));
    if ((inItem.fFontStyle & 4) != 0)
        (void)object->SetPropertyAsString(VString(TreeJSON::textDecoration), VString("underline"));
    if (inItem.fColor == -1) {
        (void)object->SetPropertyAsString(VString(TreeJSON::stroke), VString("automatic"));
    } else if (inItem.fColor != 0) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inItem.fColor) & 0xFFFFFFu);
        (void)object->SetPropertyAsString(VString(TreeJSON::stroke), VString(buffer));
    }
    if (const VString reference = inItem.GetIconReference(); !reference.IsEmpty())
        (void)object->SetPropertyAsString(VString(TreeJSON::icon), reference);
    if (inItem.HasChildren() && inDepth < kMaxJSONDepth) {
        VJSONValue sub;
        SaveList(*inItem.GetChildren(), sub, inDepth + 1);
        (void)object->SetProperty(VString(TreeJSON::subTree), sub);
    }
    outValue = VJSONValue(object.Get());
}

void SaveList(const VTree& inTree, VJSONValue& outValue, int inDepth)
{
    VRefPtr<VJSONObject> object(new VJSONObject, false);
    const VTree::Properties& properties = inTree.GetProperties();
    if (properties.fLineHeightSet)
        (void)object->SetProperty(VString(TreeJSON::lineHeight), VJSONValue(double(properties.fLineHeight)));
    if (properties.fEditableSet)
        (void)object->SetPropertyAsBool(VString(TreeJSON::editable), properties.fEditable);
    int32_t number = 0;
    if (inTree.GetCustomData(number) && number != 0)
        (void)object->SetProperty(VString(TreeJSON::customDataInteger), VJSONValue(double(number)));
    if (inTree.HasChildren()) {
        VRefPtr<VJSONArray> items(new VJSONArray, false);
        for (const VTreeItem& item : inTree.GetItems()) {
            VJSONValue value;
            SaveItem(item, value, inDepth);
            (void)items->Push(value);
        }
        (void)object->SetProperty(VString(TreeJSON::items), VJSONValue(items.Get()));
    }
    outValue = VJSONValue(object.Get());
}

}  // namespace

bool VTree::LoadFromJSON(const VJSONValue& inValue)
{
    bool damaged = false;
    const bool read = LoadList(*this, inValue, 0, damaged);
    if (damaged)
        ReportDamaged("JSON");
    return read && !damaged;
}

void VTree::SaveToJSON(VJSONValue& outValue) const { SaveList(*this, outValue, 0); }

}  // namespace ovak
