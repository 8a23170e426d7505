// The displays linked to a list and the changes the list tells them of.
#include "values/VTree.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/core/VPictureValue.h"

namespace ovak {

VTree::IconSources& VTree::GetIconSources()
{
    static IconSources sSources;
    return sSources;
}

namespace {

std::atomic<VTree::DamageReporter> sDamageReporter{nullptr};

}   // namespace

void VTree::SetDamageReporter(DamageReporter inReporter) { sDamageReporter.store(inReporter); }

void VTree::ReportDamaged(const char* inForm)
{
    if (DamageReporter reporter = sDamageReporter.load())
        reporter(inForm);
}

namespace {

// A picture with the reference it was made from.
class ReferencedPicture : public VPicture {
public:
    ReferencedPicture(const VPicture& inPicture, const VString& inReference)
        : VPicture(inPicture), fReference(inReference)
    {}
    VString fReference;
};

}   // namespace

void VTree::Item::SetPictureIcon(const std::shared_ptr<const VPicture>& inPicture, const VString& inReference)
{
    if (!inPicture || inReference.IsEmpty())
        SetPictureIcon(inPicture);
    else
        SetPictureIcon(std::make_shared<const ReferencedPicture>(*inPicture, inReference));
}

VString VTree::Item::GetIconReference() const
{
    const auto* picture = dynamic_cast<const ReferencedPicture*>(fIconPicture.get());
    return picture != nullptr ? picture->fReference : VString();
}

void VTree::Item::SetIconID(int32_t inIcon, V8ZDatabase* inDatabase)
{
    SetPictureIcon(inIcon);
    const IconSources& sources = GetIconSources();
    if (IsLibraryIconNumber(inIcon) && sources.fLibraryPicture != nullptr)
        fIconPicture = sources.fLibraryPicture(inIcon & 0xFFFF, inDatabase);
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

namespace {

// The first link the test accepts; the count taken once and the vector read
// again at each step, as the announcements do, since a lookup may run while
// links come and go.
template <class Accept>
IDisplayLink* FirstLink(const std::vector<IDisplayLink*>& inLinks, VFormContext* inContext, Accept&& inAccept)
{
    const size_t count = inLinks.size();
    for (size_t i = 0; i < count && i < inLinks.size(); ++i) {
        IDisplayLink* link = inLinks[i];
        if (inContext != nullptr && link->GetDisplayLinkFormContext() != inContext)
            continue;
        if (inAccept(*link))
            return link;
    }
    return nullptr;
}

}   // namespace

IDisplayLink* VTree::GetDisplayLinkByObjectName(const VString& inName, VFormContext* inContext) const
{
    return FirstLink(fLinks, inContext, [&](const IDisplayLink& inLink) {
        const DisplayLinkKind kind = inLink.GetDisplayLinkKind();
        return (kind == kDisplayLink_TreeView || kind == kDisplayLink_PopUpMenu || kind == kDisplayLink_TabControl) &&
               inLink.GetDisplayLinkObjectName().EqualToString(inName, false);
    });
}

IDisplayLink* VTree::GetDisplayLinkByVariableName(const VString& inName, VFormContext* inContext) const
{
    return FirstLink(fLinks, inContext, [&](const IDisplayLink& inLink) {
        VString variable;
        return inLink.GetDisplayLinkKind() == kDisplayLink_TreeView && inLink.GetDisplayLinkVariableName(variable) &&
               variable.EqualToString(inName, false);
    });
}

void VTree::SourceModified(const void* inItem, TreeModificationKind inKind, bool inFlag)
{
    if (fLinks.empty() && fParentItems.empty())
        return;
    // This list's links, then those of the lists above it through each of
    // its parent items, level by level (a list shared by several items is
    // told once per way up; the walk stops at the deepest nesting lists
    // are read with).
    std::vector<std::pair<VTree*, int>> pending{{this, 0}};
    while (!pending.empty()) {
        auto [list, depth] = pending.back();
        pending.pop_back();
        // The count taken once, the vector read again at each step.
        const size_t count = list->fLinks.size();
        for (size_t i = 0; i < count && i < list->fLinks.size(); ++i)
            list->fLinks[i]->DoSourceModified(list, inItem, inKind, inFlag);
        if (depth >= 256)
            continue;
        for (auto parent = list->fParentItems.rbegin(); parent != list->fParentItems.rend(); ++parent)
            if (VTree* above = (*parent)->fParentList; above != nullptr && above != this)
                pending.emplace_back(above, depth + 1);
    }
}

}   // namespace ovak
