// The outline of a property list window follows its rows.
#include "formeditor/layoutPropertyList_JSONForm/PropertyOutlineHost.h"

#include "forms/drawing/ATreeView_Mac.h"

void PropertyOutlineHost::DoPageOpened(VFormObject_listView* inView)
{
    fView = inView;
    fOutlineStamp = ~0u;
    _ReloadOutline();
}

void PropertyOutlineHost::DoPageClosed(VFormObject_listView* inView)
{
    if (inView == nullptr || inView == fView)
        fView = nullptr;
}

bool PropertyOutlineHost::DoSynchronize(VFormObject_listView* inView)
{
    if (inView != nullptr)
        fView = inView;
    ATreeView_Mac* tree = fView != nullptr ? fView->GetTreeView() : nullptr;
    if (tree == nullptr || fOutlineStamp == fStamp || tree->GetEditItem() != -1)
        return false;
    _ReloadOutline();
    return true;
}
