// The in-place editor of the outline control (ATreeView_Mac): a one-line
// styled text edit view that draws its text, caret and selection in the
// control's font and hands the keys it gets as the focused view to its
// control first (Return, Enter, Escape and Tab close or stay; the rest
// edit the text). A click puts the caret at the nearest character (Shift
// extends the selection) and a drag from it selects.
// Thread rule: main task only.
#pragma once

#include "platform/gui/VStyledTextEditView.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VFont;
}

class ATreeView_Mac;

class ATreeViewEditor : public ovak::VStyledTextEditView {
public:
    ATreeViewEditor(const ovak::VRect& inBounds, ATreeView_Mac* inOwner);
    ATreeViewEditor(const ATreeViewEditor&) = default;

    void SetFont(ovak::VFont* inFont);
    ovak::VFont* GetFont() const { return fFont.Get(); }
    // The editor's idle time, given by its control.
    void Idle() { _DoIdleInternal(); }
    // Detached from its control (the control is closing it).
    void Detach() { fOwner = nullptr; }

    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    bool DoKeyDown(const ovak::VKeyEvent& inEvent) override;
    bool DoMouseDown(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    void DoMouseMove(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    void DoMouseUp(const ovak::VPoint& inLocal, const ovak::VMouseInfo& inInfo) override;
    bool DoAcceptsFocus() const override { return true; }
    // True from a click in the editor to its release.
    bool IsTrackingMouse() const { return fTracking; }
    // The character position nearest to x (local coordinates).
    int32_t PositionAt(double inX) const;

private:
    ATreeView_Mac* fOwner;
    ovak::VRefPtr<ovak::VFont> fFont;
    bool fTracking = false;
    int32_t fAnchor = 0;
};
