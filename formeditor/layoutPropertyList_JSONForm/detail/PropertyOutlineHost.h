// The part of a property list window that shows its rows in an outline:
// the outline it shows them in, and the stamps that tell whether its rows
// changed since the outline last showed them. Both form editors' property
// windows are such hosts.
// Thread rule: the task of the window.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_listView.h"

class PropertyOutlineHost : public IListViewDelegate {
public:
    // The outline opens with the page: it shows the rows at once.
    void DoPageOpened(VFormObject_listView* inView) override;
    void DoPageClosed(VFormObject_listView* inView) override;
    // The rows again when they changed, unless a value is being typed
    // (left alone until its cell closes).
    bool DoSynchronize(VFormObject_listView* inView) override;

protected:
    // Shows the rows anew in the outline; the outline's stamp takes the
    // rows' stamp.
    virtual void _ReloadOutline() = 0;
    // The reference of the outline's row under a point of inView (which
    // becomes the outline shown, when given), 0 when no row is there.
    int64_t _RowReferenceAt(VFormObject_listView* inView, double inX, double inY);

    VFormObject_listView* fView = nullptr;
    uint32_t fStamp = 0, fOutlineStamp = ~0u;
};
