// A pane splitter: views side by side (or one above the other) with a
// divider between each two; dragging a divider moves it, the panes follow
// and the splitter sends kFrameMsg_PaneResized. The panes are a list of
// split-pane records naming the child views; the last pane takes what is
// left.
// Thread rule: main task only.
#pragma once

#include <memory>

#include "platform/gui/VFrame.h"
#include "toolbox/VList.h"

namespace ovak {

struct VSplittedPane {
    VView* fView = nullptr;   // a child of the splitter
    double fSize = 0;         // along the splitter's direction
    double fMinSize = 0;
};

class VPaneSplitter : public VFrame {
public:
    static constexpr double kDividerThickness = 6;

    VPaneSplitter(const VRect& inBounds, bool inHorizontal);   // horizontal: panes left to right
    VPaneSplitter(const VPaneSplitter& inSource);              // the panes come with the children
    ~VPaneSplitter() override;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VPaneSplitter>::Clone(*this); }

    bool IsHorizontal() const { return fHorizontal; }
    // Adds the view as the last pane, of the given size (the last pane's is
    // what is left); the pane's view.
    VView* AddPane(std::unique_ptr<VView> inView, double inSize, double inMinSize = 0);
    VIndex GetPaneCount() const { return fPanes.GetCount(); }
    // The pane (from 1); null beyond the panes.
    const VSplittedPane* GetPane(VIndex inIndex) const;
    // Moves divider inIndex (from 1, after pane inIndex) to the position
    // (local), within the minimum sizes of the two panes beside it.
    void MoveDivider(VIndex inIndex, double inPosition);
    // The divider's rectangle (local); empty beyond the dividers.
    VRect GetDividerRect(VIndex inIndex) const;

    VCursorKind DoGetCursor(const VPoint& inLocal) const override;
    bool DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo) override;
    void DoMouseMove(const VPoint& inLocal, const VMouseInfo& inInfo) override;
    void DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo) override;

protected:
    void DoBoundsChanged(const VRect& inOld) override;
    void DoChildrenCopied(const VView& inSource) override;
    void DoChildRemoved(VView* inChild) override;   // its pane goes

private:
    VSplittedPane* PaneAt(VIndex inIndex) const;
    VIndex DividerAt(const VPoint& inLocal) const;
    void Layout();
    double Length() const { return fHorizontal ? GetBounds().width : GetBounds().height; }

    VListOf<VSplittedPane*> fPanes;   // records owned by the splitter
    bool fHorizontal;
    VIndex fDragging = 0;   // the divider being dragged, 0 for none
    double fGrabOffset = 0;
};

}   // namespace ovak
