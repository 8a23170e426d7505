// The tab block of a tab control object: its tabs read from the array the
// control shows or from its list of choices, with the settings its record
// keeps. The block is the drawing's; the object fills it here.
#include <algorithm>
#include <vector>

#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/objects/detail/VFormObject.h"
#include "values/ChampVar.h"
#include "values/VTree.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using ovak::VString;

VI_TabInfoBlock::VI_TabInfoBlock(VFormObject& inObject)
{
    fLastVisible = -1;
    // A tab control bound to an array shows its elements; the others show
    // their list of choices.
    auto* tab = dynamic_cast<VFormObject_TabControl*>(&inObject);
    if (tab != nullptr && tab->GetDataSource() != nullptr && IsArrayKind(tab->GetValueKind()))
        BuildFromArray(inObject);
    else
        BuildFromVTree(inObject);
}

void VI_TabInfoBlock::BuildFromArray(VFormObject& inObject)
{
    // The elements' texts, in order (the text of a number or date as the
    // array gives it).
    auto* tab = dynamic_cast<VFormObject_TabControl*>(&inObject);
    std::vector<VString> labels;
    VDataSource_array array(tab->GetDataSource());
    if (array._LoadArray()) {
        const int32_t count = std::min(array.GetCount(), int32_t(32767));
        for (int32_t i = 1; i <= count; ++i) {
            VString label;
            (void)array.GetString(i, label);
            labels.push_back(label);
        }
    }
    BuildFromLabels(inObject, labels);
}

void VI_TabInfoBlock::BuildFromVTree(VFormObject& inObject)
{
    auto* tab = dynamic_cast<VFormObject_TabControl*>(&inObject);
    const ovak::VTree* list = tab != nullptr ? tab->GetChoiceList() : nullptr;
    std::vector<VString> labels;
    for (size_t i = 0; list != nullptr && i < list->GetChildCount(); ++i)
        labels.push_back(list->GetChildAt(i)->GetText());
    BuildFromLabels(inObject, labels);
}

void VI_TabInfoBlock::BuildFromLabels(VFormObject& inObject, const std::vector<VString>& inLabels)
{
    auto* tab = dynamic_cast<VFormObject_TabControl*>(&inObject);
    const int current = tab != nullptr ? tab->GetCurrentSelectedTab() - 1 : 0;
    const bool enabled = tab == nullptr || tab->fEnabled;
    SetItemCount(int(inLabels.size()));
    for (int i = 0; i < fItemCount; ++i)
        SetTabItem(short(i), inLabels[size_t(i)], i == current, enabled, nullptr, inObject.GetFormContext());
    int16_t first = tab != nullptr ? tab->fFirstVisibleTab : 1;
    if (first > fItemCount)
        first = fItemCount;
    if (first < 0)
        first = 1;
    if (tab != nullptr) {
        tab->fFirstVisibleTab = first;
        fOptionBit = tab->fTabOption;
        fTransparent = tab->fTransparent;
    }
    fCurrentTab = int16_t(std::max(std::min<int>(current, fItemCount), 0));
    fFirstVisible = int16_t(std::max(first - 1, 0));
}
