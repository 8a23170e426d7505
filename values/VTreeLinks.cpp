// The displays linked to a list and the changes the list tells them of.
#include "values/VTree.h"

#include <algorithm>
#include <vector>

namespace ovak {

bool VTree::HoldsItem(const VTree& inList, const Item* inItem)
{
    std::vector<const VTree*> pending{&inList};
    while (!pending.empty()) {
        const VTree* list = pending.back();
        pending.pop_back();
        for (const Item& item : list->fItems) {
            if (&item == inItem)
                return true;
            if (item.fSublist != nullptr)
                pending.push_back(item.fSublist);
        }
    }
    return false;
}

IDisplayLink::~IDisplayLink()
{
    if (fSource != nullptr) {
        fSource->RemoveDisplayLink(this);
        std::exchange(fSource, nullptr)->Release();
    }
}

void IDisplayLink::SetTreeSource(VTree* inList)
{
    if (inList == fSource)
        return;
    VTree* old = fSource;
    if (old != nullptr) {
        old->RemoveDisplayLink(this);
        DoSourceModified(old, nullptr, kTreeMod_LinkDetached, true);
    }
    fSource = inList;
    if (inList != nullptr) {
        inList->Retain();
        inList->AddDisplayLink(this);
    }
    if (old != nullptr)
        old->Release();
    DoSourceModified(inList, nullptr, kTreeMod_LinkAttached, true);
}

void VTree::AddDisplayLink(IDisplayLink* inLink)
{
    if (inLink == nullptr)
        return;
    if (inLink->fSource != nullptr && inLink->fSource != this)
        inLink->fSource->RemoveDisplayLink(inLink);
    if (std::find(fLinks.begin(), fLinks.end(), inLink) == fLinks.end())
        fLinks.push_back(inLink);
    inLink->SetTreeSource(this);
}

void VTree::RemoveDisplayLink(IDisplayLink* inLink)
{
    const auto found = std::find(fLinks.begin(), fLinks.end(), inLink);
    if (inLink != nullptr && found != fLinks.end())
        fLinks.erase(found);
}

void VTree::SourceModified(const void* inItem, TreeModificationKind inKind, bool inFlag)
{
    // The count taken once, the vector read again at each step.
    const size_t count = fLinks.size();
    for (size_t i = 0; i < count && i < fLinks.size(); ++i)
        fLinks[i]->DoSourceModified(this, inItem, inKind, inFlag);
}

}   // namespace ovak
