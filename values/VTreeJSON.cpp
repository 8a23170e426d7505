// The JSON form of hierarchical lists.
#include "platform/core/VJSONValue.h"
#include "values/VTree.h"

namespace ovak {

namespace {

constexpr int kMaxDepth = 64;

bool ItemText(const VJSONValue& inValue, VString& outText)
{
    if (inValue.IsString()) {
        inValue.GetString(outText);
        return true;
    }
    if (inValue.IsNumber() || inValue.IsBool()) {
        inValue.GetString(outText);
        return true;
    }
    return false;
}

bool LoadItems(VTree& ioTree, const VJSONValue& inValue, int inDepth)
{
    if (inDepth > kMaxDepth)
        return false;
    const VJSONArray* items = inValue.GetArray();
    if (items == nullptr) {
        const VJSONObject* object = inValue.GetObject();
        VJSONValue values;
        if (object == nullptr || !object->GetProperty(VString("values"), values) || !values.IsArray())
            return false;
        return LoadItems(ioTree, values, inDepth);
    }
    for (size_t i = 0; i < items->GetCount(); ++i) {
        const VJSONValue& entry = *items->GetAtPtr(i);
        VString text;
        if (ItemText(entry, text)) {
            ioTree.NewChild(text, 0, nullptr);
            continue;
        }
        const VJSONObject* object = entry.GetObject();
        if (object == nullptr)
            return false;
        VJSONValue value, children;
        if (object->GetProperty(VString("value"), value) && !ItemText(value, text))
            return false;
        VRefPtr<VTree> sublist;
        if (object->GetProperty(VString("children"), children)) {
            sublist = VRefPtr<VTree>(new VTree(ioTree.GetDatabase()), false);
            if (!LoadItems(*sublist, children, inDepth + 1))
                return false;
        }
        VTreeItem* item = ioTree.NewChild(text, 0, nullptr);
        if (sublist)
            item->SetChildren(sublist.Get());
    }
    return true;
}

void SaveItems(const VTree& inTree, VJSONValue& outValue)
{
    VRefPtr<VJSONArray> items(new VJSONArray, false);
    for (const VTreeItem& item : inTree.GetItems()) {
        if (item.GetChildren() == nullptr) {
            (void)items->Push(VJSONValue(item.GetText()));
            continue;
        }
        VRefPtr<VJSONObject> object(new VJSONObject, false);
        (void)object->SetPropertyAsString(VString("value"), item.GetText());
        VJSONValue children;
        SaveItems(*item.GetChildren(), children);
        (void)object->SetProperty(VString("children"), children);
        (void)items->Push(VJSONValue(object.Get()));
    }
    outValue = VJSONValue(items.Get());
}

}  // namespace

bool VTree::LoadFromJSON(const VJSONValue& inValue)
{
    MakeEmpty();
    if (!LoadItems(*this, inValue, 0)) {
        MakeEmpty();
        return false;
    }
    return true;
}

void VTree::SaveToJSON(VJSONValue& outValue) const { SaveItems(*this, outValue); }

}  // namespace ovak
