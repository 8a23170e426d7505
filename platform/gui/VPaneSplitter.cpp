// The pane splitter: pane layout along one direction, dividers and their
// dragging.
#include "platform/gui/detail/VPaneSplitter.h"

#include <algorithm>

namespace ovak {

// Splits its area among child views, side by side when fHorizontal is set and stacked otherwise,
// with a gap of kDividerThickness between neighbours. The views are children of this frame, while
// a VSplittedPane record in fPanes keeps each one's wanted and minimum size. Layout turns the
// records into view bounds, and divider rectangles are read back from those bounds, so hit testing
// depends on the last layout. A press stores the divider in fDragging, moves go through
// MoveDivider, which rewrites wanted sizes and lays out again, and release ends the drag. Panes
// and dividers count from 1; 0 means no divider.
VPaneSplitter::VPaneSplitter(const VRect& inBounds, bool inHorizontal) : VFrame(inBounds), fHorizontal(inHorizontal)
{
    SetName("splitter");
}

// Pane records are not copied here, since they point at the source's views; DoChildrenCopied makes
// new ones for the copied children.
VPaneSplitter::VPaneSplitter(const VPaneSplitter& inSource) : VFrame(inSource), fHorizontal(inSource.fHorizontal) {}

// Frees the records only; AddPane handed the views themselves to AddChild.
VPaneSplitter::~VPaneSplitter()
{
    VListIteratorOf<VSplittedPane*> it(&fPanes);
    for (VSplittedPane* p = it.First(); p != nullptr; p = it.Next())
        delete p;
}

VSplittedPane* VPaneSplitter::PaneAt(VIndex inIndex) const
{
    VListIteratorOf<VSplittedPane*> it(const_cast<VListOf<VSplittedPane*>*>(&fPanes));
    if (inIndex < 1)
        return nullptr;
    it.SetPos(inIndex);
    // An index past the end is caught by comparing the position reached with the one asked for.
    return it.GetPos() == inIndex ? it.Current() : nullptr;
}

const VSplittedPane* VPaneSplitter::GetPane(VIndex inIndex) const
{
    return PaneAt(inIndex);
}

VView* VPaneSplitter::AddPane(std::unique_ptr<VView> inView, double inSize, double inMinSize)
{
    VView* view = AddChild(std::move(inView));
    if (view == nullptr)
        return nullptr;
    auto* pane = new VSplittedPane{view, std::max(0.0, inSize), std::max(0.0, inMinSize)};
    if (!fPanes.AddAfterElement(pane, nullptr)) {
        // Takes the child out again too, so that no view stays without a pane record.
        delete pane;
        (void)RemoveChild(view);
        return nullptr;
    }
    Layout();
    return view;
}

// A pane that does not fit is cut without changing its fSize, so it grows back when room returns.
// At length 300 with wanted sizes 200, 150 and 50, the first gets 200, the second 100 less one
// divider, the third 0.
void VPaneSplitter::Layout()
{
    double pos = 0;
    double length = Length();
    VIndex count = fPanes.GetCount();
    VIndex i = 0;
    VListIteratorOf<VSplittedPane*> it(&fPanes);
    for (VSplittedPane* p = it.First(); p != nullptr; p = it.Next()) {
        ++i;
        // The last pane takes what is left; its own size stays as asked.
        double size = (i == count) ? std::max(0.0, length - pos) : std::min(p->fSize, std::max(0.0, length - pos));
        VRect b = fHorizontal ? VRect{pos, 0, size, GetBounds().height} : VRect{0, pos, GetBounds().width, size};
        if (auto* frame = dynamic_cast<VFrame*>(p->fView))
            frame->SetBounds(b);
        else {
            p->fView->MoveBy(b.x - p->fView->GetBounds().x, b.y - p->fView->GetBounds().y);
            p->fView->ResizeBy(b.width - p->fView->GetBounds().width, b.height - p->fView->GetBounds().height);
        }
        pos += size + kDividerThickness;
    }
}

VRect VPaneSplitter::GetDividerRect(VIndex inIndex) const
{
    if (inIndex < 1 || inIndex >= fPanes.GetCount())
        return {};
    const VSplittedPane* p = PaneAt(inIndex);
    const VRect& b = p->fView->GetBounds();
    return fHorizontal ? VRect{b.GetRight(), 0, kDividerThickness, GetBounds().height}
                       : VRect{0, b.GetBottom(), GetBounds().width, kDividerThickness};
}

// What one pane gains its neighbour loses, so the panes beyond stay put: sizes 100 and 80 become
// 120 and 60 when the divider moves by 20.
void VPaneSplitter::MoveDivider(VIndex inIndex, double inPosition)
{
    VSplittedPane* before = PaneAt(inIndex);
    VSplittedPane* after = PaneAt(inIndex + 1);
    if (before == nullptr || after == nullptr)
        return;
    const VRect& b = before->fView->GetBounds();
    double start = fHorizontal ? b.x : b.y;
    const VRect& a = after->fView->GetBounds();
    double afterEnd = fHorizontal ? a.GetRight() : a.GetBottom();
    // The divider stays between the two panes' minimum sizes.
    double lowest = start + before->fMinSize;
    // Without room for both minimums the upper limit would drop below the lower one, which
    // std::clamp does not allow; the first pane's minimum then wins.
    double highest = std::max(lowest, afterEnd - kDividerThickness - after->fMinSize);
    double pos = std::clamp(inPosition, lowest, highest);
    double newSize = pos - start;
    double current = fHorizontal ? b.width : b.height;
    // Dragging on past a limit ends here, with no new layout and no message.
    if (newSize == current)
        return;
    double delta = newSize - current;
    before->fSize = newSize;
    // The last pane keeps its wanted size, as Layout gives it the remainder anyway.
    if (after != PaneAt(fPanes.GetCount()))
        after->fSize = std::max(0.0, (fHorizontal ? a.width : a.height) - delta);
    Layout();
    SendFrameMessage(kFrameMsg_PaneResized);
}

VIndex VPaneSplitter::DividerAt(const VPoint& inLocal) const
{
    for (VIndex i = 1; i < fPanes.GetCount(); ++i)
        if (GetDividerRect(i).Contains(inLocal))
            return i;
    return 0;
}

VCursorKind VPaneSplitter::DoGetCursor(const VPoint& inLocal) const
{
    if (DividerAt(inLocal) == 0)
        return VFrame::DoGetCursor(inLocal);
    return fHorizontal ? VCursorKind::kResizeLeftRight : VCursorKind::kResizeUpDown;
}

bool VPaneSplitter::DoMouseDown(const VPoint& inLocal, const VMouseInfo&)
{
    fDragging = DividerAt(inLocal);
    if (fDragging == 0)
        return false;
    VRect d = GetDividerRect(fDragging);
    // Keeps the grabbed spot under the pointer: a press at 102 on a divider at 100 gives 2, so a
    // move to 130 puts the divider at 128.
    fGrabOffset = fHorizontal ? inLocal.x - d.x : inLocal.y - d.y;
    return true;
}

void VPaneSplitter::DoMouseMove(const VPoint& inLocal, const VMouseInfo&)
{
    if (fDragging != 0)
        MoveDivider(fDragging, (fHorizontal ? inLocal.x : inLocal.y) - fGrabOffset);
}

void VPaneSplitter::DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    DoMouseMove(inLocal, inInfo);
    fDragging = 0;
}

void VPaneSplitter::DoBoundsChanged(const VRect& inOld)
{
    // Pane bounds are relative to this view, so a mere move needs no layout.
    if (inOld.width != GetBounds().width || inOld.height != GetBounds().height)
        Layout();
}

void VPaneSplitter::DoChildrenCopied(const VView& inSource)
{
    const auto* source = dynamic_cast<const VPaneSplitter*>(&inSource);
    if (source == nullptr)
        return;
    // The copied children follow this view's own ones, in the source's order.
    size_t first = GetChildCount() - source->GetChildCount();
    VListIteratorOf<VSplittedPane*> it(const_cast<VListOf<VSplittedPane*>*>(&source->fPanes));
    for (VSplittedPane* p = it.First(); p != nullptr; p = it.Next()) {
        for (size_t i = 0; i < source->GetChildCount(); ++i) {
            if (source->GetChild(i) != p->fView)
                continue;
            // With 5 children here and 3 in the source, first is 2, so the source's child 1
            // matches child 3 here.
            auto* pane = new VSplittedPane{GetChild(first + i), p->fSize, p->fMinSize};
            if (!fPanes.AddAfterElement(pane, nullptr))
                delete pane;
        }
    }
}

}  // namespace ovak

namespace ovak {

void VPaneSplitter::DoChildRemoved(VView* inChild)
{
    VListIteratorOf<VSplittedPane*> it(&fPanes);
    for (VSplittedPane* p = it.First(); p != nullptr; p = it.Next()) {
        if (p->fView == inChild) {
            fPanes.DeleteItem(it.GetCurrentItem(), false);
            delete p;
            break;
        }
    }
    // The last divider is numbered one less than the pane count, so a drag of divider 2 ends when
    // only two panes remain.
    if (fDragging >= fPanes.GetCount())
        fDragging = 0;
}

}  // namespace ovak
