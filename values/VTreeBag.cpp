// The value-bag form of hierarchical lists (see VTree.h).
#include "values/VTree.h"

namespace ovak {

namespace {

constexpr int kMaxBagDepth = 256;

const VValueBag::StKey kItem{"item"};
const VValueBag::StKey kChildren{"children"};
const VValueBag::StKey kData{"data"};
const VValueBag::StKey kText{"text"};
const VValueBag::StKey kRef{"ref"};
const VValueBag::StKey kIdentifier{"id"};
const VValueBag::StKey kStyle{"style"};
const VValueBag::StKey kIcon{"icon"};
const VValueBag::StKey kCollapsed{"collapsed"};
const VValueBag::StKey kEditable{"editable"};
const VValueBag::StKey kAppearance{"appearance"};
const VValueBag::StKey kListIcon{"expandIcon"};
const VValueBag::StKey kLineHeight{"lineHeight"};
const VValueBag::StKey kDoubleClick{"doubleClickExpands"};
const VValueBag::StKey kMultiple{"multipleSelection"};
const VValueBag::StKey kListEditable{"listEditable"};

void SaveItems(const VTree& inTree, VValueBag& ioBag, int inDepth)
{
    for (const VTreeItem& item : inTree.GetItems()) {
        VRefPtr<VValueBag> element(new VValueBag, false);
        (void)element->SetString(kText, item.fText);
        (void)element->SetLong(kRef, item.fReference);
        if (item.fIdentifier != 0)
            (void)element->SetLong(kIdentifier, item.fIdentifier);
        if (item.fFontStyle != 0)
            (void)element->SetLong(kStyle, item.fFontStyle);
        if (item.fPictureIcon != 0)
            (void)element->SetLong(kIcon, item.fPictureIcon);
        if (item.fCollapsedByDefault)
            (void)element->SetBool(kCollapsed, true);
        if (item.fEditable)
            (void)element->SetBool(kEditable, true);
        if (item.fCustomData)
            (void)element->AddElement(kData, VRefPtr<VValueBag>(item.fCustomData->Clone(), false).Get());
        if (item.fSublist != nullptr && inDepth < kMaxBagDepth) {
            VRefPtr<VValueBag> children(new VValueBag, false);
            SaveItems(*item.fSublist, *children, inDepth + 1);
            (void)element->AddElement(kChildren, children.Get());
        }
        (void)ioBag.AddElement(kItem, element.Get());
    }
}

bool LoadItems(VTree& ioTree, const VValueBag& inBag, int inDepth)
{
    if (inDepth > kMaxBagDepth)
        return false;
    const VBagArray* items = inBag.GetElements(kItem);
    if (items == nullptr)
        return true;
    bool complete = true;
    for (VIndex i = 1; i <= items->GetCount(); ++i) {
        const VValueBag* element = items->GetNth(i);
        if (element == nullptr)
            continue;
        VString text;
        (void)element->GetString(kText, text);
        int32_t identifier = 0, ref = 0, style = 0, icon = 0;
        (void)element->GetLong(kIdentifier, identifier);
        (void)element->GetLong(kRef, ref);
        (void)element->GetLong(kStyle, style);
        (void)element->GetLong(kIcon, icon);
        bool collapsed = false, editable = false;
        (void)element->GetBool(kCollapsed, collapsed);
        (void)element->GetBool(kEditable, editable);
        VTreeItem* item = ioTree.NewChild(text, identifier, nullptr);
        item->fReference = ref;
        item->fFontStyle = style;
        item->fPictureIcon = icon;
        item->fCollapsedByDefault = collapsed;
        item->fEditable = editable;
        if (const VValueBag* data = element->GetUniqueElement(kData))
            item->fCustomData = VRefPtr<VValueBag>(data->Clone(), false);
        if (const VValueBag* children = element->GetUniqueElement(kChildren)) {
            VRefPtr<VTree> sublist(new VTree(ioTree.GetDatabase()), false);
            complete = LoadItems(*sublist, *children, inDepth + 1) && complete;
            // NewChild may have moved the items: the item is found again.
            ioTree.GetItems().back().SetChildren(sublist.Get());
        }
        if (!complete)
            return false;
    }
    return complete;
}

}   // namespace

void VTree::SaveToBag_v11(VValueBag& ioBag) const
{
    const Properties& p = fProperties;
    if (p.fAppearanceSet)
        (void)ioBag.SetLong(kAppearance, p.fAppearance);
    if (p.fIconSet)
        (void)ioBag.SetLong(kListIcon, p.fIcon);
    if (p.fLineHeightSet)
        (void)ioBag.SetLong(kLineHeight, p.fLineHeight);
    if (p.fDoubleClickSet)
        (void)ioBag.SetBool(kDoubleClick, p.fDoubleClickExpands);
    if (p.fMultipleSet)
        (void)ioBag.SetBool(kMultiple, p.fMultipleSelection);
    if (p.fEditableSet)
        (void)ioBag.SetBool(kListEditable, p.fEditable);
    SaveItems(*this, ioBag, 0);
}

bool VTree::LoadFromBag_v11(const VValueBag& inBag)
{
    MakeEmpty();
    fProperties = Properties();
    Properties& p = fProperties;
    p.fAppearanceSet = inBag.GetLong(kAppearance, p.fAppearance);
    p.fIconSet = inBag.GetLong(kListIcon, p.fIcon);
    p.fLineHeightSet = inBag.GetLong(kLineHeight, p.fLineHeight);
    p.fDoubleClickSet = inBag.GetBool(kDoubleClick, p.fDoubleClickExpands);
    p.fMultipleSet = inBag.GetBool(kMultiple, p.fMultipleSelection);
    p.fEditableSet = inBag.GetBool(kListEditable, p.fEditable);
    return LoadItems(*this, inBag, 0);
}

}   // namespace ovak
