// The outline of a property list window follows its rows.
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertyOutlineHost.h"

#include "forms/drawing/ATreeView_Mac.h"

// Remembers the list view last handed in and calls _ReloadOutline, which the property windows
// override, when a page opens or the stamps differ; a point is turned into its row's reference by
// hit testing.
void PropertyOutlineHost::DoPageOpened(VFormObject_listView* inView)
{
    fView = inView;
    fOutlineStamp = ~0u;
    _ReloadOutline();
}

void PropertyOutlineHost::DoPageClosed(VFormObject_listView* inView)
{
    // A close naming some other view leaves the current one in place; null drops whichever is
    // held.
    if (inView == nullptr || inView == fView)
        fView = nullptr;
}

bool PropertyOutlineHost::DoSynchronize(VFormObject_listView* inView)
{
    if (inView != nullptr)
        fView = inView;
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    // An edit in progress puts the reload off; the stamps stay different, so a later call can do
    // it.
    if (tree == nullptr || fOutlineStamp == fStamp || tree->GetEditItem() != -1)
        return false;
    _ReloadOutline();
    return true;
}

int64_t PropertyOutlineHost::_RowReferenceAt(VFormObject_listView* inView, double inX, double inY)
{
    if (inView != nullptr)
        fView = inView;
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    if (tree == nullptr)
        return 0;
    TVHitCode part = kTVHit_None;
    const int32_t item = tree->HitTest(ovak::VPoint{inX, inY}, part);
    TVItemInfo info;
    if (item == -1 || !TVGetItemInfo(tree, item, &info))
        return 0;
    return info.refCon;
}
