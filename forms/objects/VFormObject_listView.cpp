// The list view object (see the header).
#include "forms/objects/VFormObject_listView.h"
#include "forms/objects/VFormEventCodes.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

#include <cmath>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/VIObj.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "values/context/VFormContext.h"

using namespace ovak;

// ---------------------------------------------------------------------------
// The delegate's defaults

bool IListViewDelegate::DoMouseDown(VFormObject_listView*, double, double) { return false; }
// Comes only after DoMouseDown took the press; a delegate that keeps the false above is not sent a
// release.
void IListViewDelegate::DoMouseUp(VFormObject_listView*, double, double) {}
// False means nothing changed, and the list then does not redraw.
bool IListViewDelegate::DoSynchronize(VFormObject_listView*) { return false; }
void IListViewDelegate::DoContextualMenu(VFormObject_listView*, const VMouseEvent&, const VWindow&) {}
bool IListViewDelegate::DoAction(VFormObject_listView*, uint8_t) { return false; }
// False tells the list that the action was not carried out.
bool IListViewDelegate::DoActionEx(VFormObject_listView*, const VString&) { return false; }
// Without an override the list takes no drop.
bool IListViewDelegate::DoCanAcceptDrag(VFormObject_listView*, const VScrap&) { return false; }
void IListViewDelegate::DoReceiveDrag(VFormObject_listView*, const VScrap&) {}
void IListViewDelegate::DoDragCurrentListItem(VFormObject_listView*, const VWindow&, const VMouseEvent&) {}

namespace {

using formevent::kEvent_SelectionChange;
constexpr int8_t kListFrameObjectType = 23;
constexpr uint16_t kListFrameBorder = 6;
// These are key positions of the Mac keyboard and not characters, so they are compared with
// GetKeyCode.
constexpr uint16_t kPlatformKey_Backspace = 51, kPlatformKey_Delete = 117, kPlatformKey_Tab = 48;

// The control's parent frame: it holds the control's scroll bar and its
// in-place editor, in the form's coordinates. It is in no window: the list
// view draws it and redraws itself after every event the control takes.
class VListViewHost : public VFrame {
public:
    // The frame starts at 0, 0 and is far larger than a usual form, so children placed in the
    // form's coordinates fall inside it without any shift.
    VListViewHost() : VFrame(VRect{0, 0, 32000, 32000}) { SetFocusable(true); }
};

}   // namespace

// The control is not made here: DoPageOpened creates it, so the methods have to cope with an empty
// fTree until then.
VFormObject_listView::VFormObject_listView(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                           VDataSource* inSource, const VJSONObject* inDefinition)
    : VFormObject_Control(inContext, inRecord, inPage, inSource, inDefinition)
{}

// A page closed earlier has already emptied fTree, so the delegate is not told a second time.
VFormObject_listView::~VFormObject_listView()
{
    // A form that goes with its page open (its window closed with its
    // process) still tells the delegate, which lets go of the list.
    if (fTree && fDelegate != nullptr)
        fDelegate->DoPageClosed(this);
    // The control goes before the host, because it was created with the host as its parent.
    fTree.reset();
    fHost.reset();
}

void VFormObject_listView::SetHeaders(const VString& inFirst, const VString& inSecond)
{
    fFirstHeader = inFirst;
    fSecondHeader = inSecond;
    // One title is enough to show the header band; with both empty the list takes the whole view.
    fHeadersShown = !inFirst.IsEmpty() || !inSecond.IsEmpty();
}

void VFormObject_listView::RetainFont()
{
    // The manager hands over a retained font, and AdoptRef takes that reference without adding
    // another.
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    // A size of 0 means the standard font as it is. If no derived font can be made, the standard
    // one stays in use too.
    if (font && fFontSize != 0) {
        if (VFont* derived = font->DeriveFontSize(fFontSize))
            font = AdoptRef(derived);
    }
    fFont = font;
    // The header follows the font: 11 pixels give a height of 19, and without a font the 12 gives
    // 20.
    fHeaderHeight = (fFont ? fFont->GetPixelSize() : 12) + 8;
}

void VFormObject_listView::SetFontSize(double inSize)
{
    // NaN, an infinity or a negative size is ignored and the old size stays.
    if (!std::isfinite(inSize) || inSize < 0)
        return;
    fFontSize = inSize;
    // Before the first page opening there is no font yet. The size is just kept, and the
    // RetainFont call in DoPageOpened applies it.
    if (!fFont)
        return;
    RetainFont();
    if (fTree) {
        fTree->SetFont(fFont.Get());
        // A new font changes the header height, so the control's rectangle has to be worked out
        // again after RetainFont.
        fTree->SetViewRect(GetTreeViewRect());
        Inval(false, true);
    }
}

// ---------------------------------------------------------------------------
// Layout

VRect VFormObject_listView::TreeViewRect(const VRect& inViewRect) const
{
    VRect rect = inViewRect;
    if (fHeadersShown) {
        // The list starts one pixel below the header's bottom edge. With a view at y 10.5 and a
        // header of 19 the sum 29.5 is cut to 29, and the list begins at 30.
        const double top = std::trunc(inViewRect.y + fHeaderHeight) + 1;
        // A view lower than its header gives a list of height 0, not a negative one.
        rect.height = std::max(0.0, inViewRect.GetBottom() - top);
        rect.y = top;
    }
    return rect;
}

VRect VFormObject_listView::GetHeaderRect() const
{
    if (!fHeadersShown)
        return VRect{};
    const VRect view = GetViewRect(-1);
    // The same cut as in TreeViewRect, so both agree on the edge: in its example the header ends
    // at 29 and is 18.5 high.
    const double bottom = std::trunc(view.y + fHeaderHeight);
    return VRect{view.x, view.y, view.width, std::max(0.0, bottom - view.y)};
}

VRect VFormObject_listView::GetListRect() const { return GetTreeViewRect(); }

// The negative inset widens the area by 2 on each side, which leaves room for the border around
// the list.
VRect VFormObject_listView::GetInvalRect() const { return GetViewRect(-1).Inset(-2, -2); }

// ---------------------------------------------------------------------------
// Page life

void VFormObject_listView::DoPageOpened(int32_t inPage)
{
    VFormObject_Control::DoPageOpened(inPage);
    // The font comes first, because the rectangle given to the control depends on the header
    // height that RetainFont sets.
    if (!fFont)
        RetainFont();
    if (!fTree) {
        // The host outlives a page closing, which frees the control alone, so it is made once and
        // used again.
        if (!fHost)
            fHost = std::make_unique<VListViewHost>();
        // The new control starts from the separator ratio and options kept in this object. Passing
        // this as the owner is what lets TVCallBack find its way back.
        fTree.reset(ATreeView_Mac::Create(fHost.get(), nullptr, GetTreeViewRect(), fSeparatorRatio, fOptions,
                                          &VFormObject_listView::TVCallBack, this, fFont.Get()));
        // A list that kept the focus while its page was away shows it again.
        if (IsFocused())
            TVActivate(fTree.get(), true, false);
    }
    // The delegate is told last, when the control exists and can be filled.
    if (fDelegate != nullptr)
        fDelegate->DoPageOpened(this);
}

void VFormObject_listView::DoPageClosed(int32_t inPage)
{
    // The capture is given up before the control goes, so it does not stay with a list whose page
    // is closed.
    ReleaseCapture();
    if (fTree) {
        // The delegate hears of the closing while the control still exists. The test on fTree
        // keeps a second close from telling it again.
        if (fDelegate != nullptr)
            fDelegate->DoPageClosed(this);
        fTree.reset();
    }
    // Without this the first press after reopening could be counted together with one made before.
    fHasLastDown = false;
    VFormObject_Control::DoPageClosed(inPage);
}

void VFormObject_listView::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    VFormObject_Control::DoViewRectChanged(inOld, inNew, inReason);
    // The rectangle is worked out from inNew, the value this call reports, and not asked of the
    // object again.
    if (fTree)
        fTree->SetViewRect(TreeViewRect(inNew));
}

bool VFormObject_listView::DoSynchronize(bool inPending)
{
    // The list redraws only when the delegate reports a change; without a delegate the answer is
    // false.
    if (fDelegate != nullptr && fDelegate->DoSynchronize(this)) {
        Inval(inPending, true);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The control's callback

bool VFormObject_listView::TVCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData)
{
    // The callback is static, so the list is found through the owner given at creation.
    auto* view = inTree != nullptr ? static_cast<VFormObject_listView*>(inTree->GetOwner()) : nullptr;
    if (view == nullptr)
        return false;
    if (inMessage == kTVMsg_SeparatorMoved) {
        // The ratio is kept here as well as in the control, so a control built at the next page
        // opening has the separator where the user left it. The delegate does not see this
        // message.
        view->fSeparatorRatio = inTree->GetSeparatorRatio();
        view->Inval(false, true);
        return true;
    }
    return view->fDelegate != nullptr && view->fDelegate->DoTVCallBack(view, inMessage, ioData);
}

// ---------------------------------------------------------------------------
// Focus and activation

bool VFormObject_listView::DoTakeFocus()
{
    const bool taken = VFormObject_Control::DoTakeFocus();
    TVActivate(fTree.get(), true, false);
    Inval(false, true);
    return taken;
}

bool VFormObject_listView::DoLoseFocus(bool inValidate)
{
    (void)VFormObject_Control::DoLoseFocus(inValidate);
    TVActivate(fTree.get(), false, false);
    Inval(false, true);
    // The inherited answer is dropped and this one is true, so the list does not hold the focus
    // back.
    return true;
}

void VFormObject_listView::DoActivate(bool inActive, bool inWhich)
{
    TVActivate(fTree.get(), inActive, inWhich);
    Inval(false, true);
}

void VFormObject_listView::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const
{
    outKeys.clear();
    // 9 is the tab character.
    outKeys.push_back(9);
}

// ---------------------------------------------------------------------------
// Mouse, keys, wheel and idle

void VFormObject_listView::HandleMouseDown(const VMouseEvent& inEvent, const VPoint& inLocal)
{
    saisierec* entry = GetZ();
    const VWindow window = entry != nullptr ? entry->GetWindow() : VWindow();
    // A contextual click is tested first, so it reaches neither the delegate's DoMouseDown nor the
    // control, and it takes no capture.
    if (inEvent.IsContextualClick()) {
        fContextualPoint = inLocal;
        if (fDelegate != nullptr)
            fDelegate->DoContextualMenu(this, inEvent, window);
    } else if (fDelegate != nullptr && fDelegate->DoMouseDown(this, inLocal.x, inLocal.y)) {
        // The delegate took the press; the release goes to it too.
        if (entry != nullptr) {
            // The flag is set together with the capture. Without an entry there is no capture to
            // bring the release here, and a flag left standing would send a later release to the
            // delegate.
            fDelegatePress = true;
            entry->SetCapture(this);
        }
    } else if (fTree && GetListRect().Contains(inLocal)) {
        // The control reads the click count: a press soon after the last
        // one, near it, is a double click.
        TVMouseEvent down{inEvent.GetModifiers(), 1, inEvent.GetTicks()};
        // The drag threshold also serves as the distance allowed between two clicks, measured on
        // each axis separately.
        const double slop = VWindowMgr::Get().GetDragThreshold();
        // With a limit of 30 ticks and a threshold of 4, a press 20 ticks later and 3 to the right
        // gets count 2, and another quick one gets 3. At a distance of 5, or after 30 ticks, the
        // count stays 1. fHasLastDown keeps the first press from being compared with nothing.
        if (fHasLastDown && down.fTicks - fLastDown.fTicks < VWindowMgr::Get().GetDoubleClickTicks() &&
            std::abs(inLocal.x - fLastDownPoint.x) <= slop && std::abs(inLocal.y - fLastDownPoint.y) <= slop)
            down.fClickCount = fLastDown.fClickCount + 1;
        // Kept for the next press and also for DoMouseUp, which gives the control the same event
        // back with its count.
        fLastDown = down;
        fLastDownPoint = inLocal;
        fHasLastDown = true;
        bool drag = false;
        const bool doubleClick = fTree->MouseDown(down, inLocal, &drag);
        // A double click wins over a drag, and neither of them takes the capture.
        if (doubleClick) {
            if (fDelegate != nullptr)
                fDelegate->DoDoubleClic(this, inLocal.x, inLocal.y);
        } else if (drag) {
            if (fDelegate != nullptr)
                fDelegate->DoDragCurrentListItem(this, window, inEvent);
        } else if (entry != nullptr) {
            // The control follows the mouse to the release.
            entry->SetCapture(this);
        } else if (fTree) {
            // With no entry to hold the capture, the release is given at once so the control does
            // not stay in its pressed state. fTree is tested again because MouseDown can reach the
            // delegate through TVCallBack.
            fTree->MouseUp(down, inLocal);
        }
        Inval(false, true);
    }
    (void)CallCycle(kEvent_SelectionChange, 0, true);
}

// An empty tip makes GetTipText fall back to the inherited one.
VString IListViewDelegate::GetTipAt(VFormObject_listView*, int32_t, int32_t) { return VString(); }

void VFormObject_listView::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    outText.Clear();
    if (fDelegate != nullptr && fTree) {
        int32_t item = -1;
        // The place is the one DoMouseMove last stored. The call also fills in the item, which is
        // used only when a character was found, that is when the result is not negative.
        const int32_t character = fTree->LabelCharacterAt(fMousePoint, item);
        if (character >= 0)
            outText = fDelegate->GetTipAt(const_cast<VFormObject_listView*>(this), item, character);
    }
    if (outText.IsEmpty())
        VFormObject_Control::GetTipText(outText, inReference);
}

void VFormObject_listView::DoMouseMove(const VPoint& inLocal)
{
    // Kept for GetTipText, which gets no position of its own.
    fMousePoint = inLocal;
    saisierec* entry = GetZ();
    const VWindow window = entry != nullptr ? entry->GetWindow() : VWindow();
    if (fTree) {
        bool drag = false;
        const bool handled = fTree->MouseMoved(inLocal, &drag);
        if (drag && fDelegate != nullptr) {
            // This method receives a point and no event, so one is built from the present ticks
            // and mouse position for the delegate's drag.
            const VMouseEvent moved(kEventSub_MouseMoved, window, VTickClock::GetTicks(),
                                    VWindowServer::Get().GetMousePosition(), 0);
            fDelegate->DoDragCurrentListItem(this, window, moved);
        }
        // A plain move over the list costs no redraw; one that drags the separator or the scroll
        // bar, or tracks a button, does. -1 stands for no button.
        if (fTree->IsTrackingSeparator() || fTree->IsTrackingScrollBar() || fTree->GetTrackedButton() != -1)
            Inval(false, true);
        if (handled)
            return;
    }
    // Reached when the control did not handle the move, or when there is no control.
    mySetCursor(VCursorKind::kArrow, window);
}

void VFormObject_listView::DoMouseUp(const VPoint& inLocal)
{
    if (fDelegatePress) {
        // The flag is cleared before the delegate is called, so each press it took brings it a
        // single release.
        fDelegatePress = false;
        if (fDelegate != nullptr)
            fDelegate->DoMouseUp(this, inLocal.x, inLocal.y);
        Inval(false, true);
        ReleaseCapture();
        return;
    }
    if (fTree) {
        // The control gets the stored press, with its modifiers and click count, at the point of
        // the release.
        fTree->MouseUp(fLastDown, inLocal);
        Inval(false, true);
    }
    ReleaseCapture();
}

VFormObject_runtime::EFormKeyAnswer VFormObject_listView::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    // The list sees a key before the form's shortcuts do, so typing in the in-place editor is not
    // taken for one. A tab is passed on instead of reaching HandleKey at this stage.
    if (inStage == EFormKeyStage::kBeforeShortcuts)
        return !IsTabKey(inKey) && HandleKey(inKey) ? EFormKeyAnswer::kUsed : EFormKeyAnswer::kPass;
    return VFormObject_Control::DoFormKey(inStage, inKey);
}

bool VFormObject_listView::DoFormMouse(EFormMouseStage inStage, const VMouseEvent& inMouse, const VPoint& inWindowLocal,
                                       const VPoint& inFormPoint)
{
    if (inStage != EFormMouseStage::kDrop)
        return VFormObject_Control::DoFormMouse(inStage, inMouse, inWindowLocal, inFormPoint);
    // At the drop stage the list lets go of the capture and answers for itself; the other stages
    // are inherited.
    ReleaseCapture();
    return true;
}

bool VFormObject_listView::HandleKey(const VKeyEvent& inEvent)
{
    // The control has the first say, so a Backspace it uses, for example in its editor, does not
    // delete the selected item.
    if (TVKey(fTree.get(), inEvent)) {
        Inval(false, true);
        return true;
    }
    const uint16_t code = inEvent.GetKeyCode();
    if ((code == kPlatformKey_Delete || code == kPlatformKey_Backspace) && fDelegate != nullptr) {
        fDelegate->DoDeleteSelection(this);
        Inval(false, true);
        return true;
    }
    return false;
}

bool VFormObject_listView::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    if (fTree) {
        fTree->MouseWheel(inDeltaX, inDeltaY);
        Inval(false, true);
    }
    // The wheel counts as used even when there is no control to scroll.
    return true;
}

void VFormObject_listView::DoIdle()
{
    if (fTree)
        fTree->Idle();
}

// ---------------------------------------------------------------------------
// Drag and drop

bool VFormObject_listView::DoCanAcceptDrag(const VScrap& inDrag)
{
    return fDelegate != nullptr && fDelegate->DoCanAcceptDrag(this, inDrag);
}

void VFormObject_listView::DoReceiveDrag(const VScrap& inDrag)
{
    if (fDelegate != nullptr)
        fDelegate->DoReceiveDrag(this, inDrag);
}

// ---------------------------------------------------------------------------
// Standard actions

bool VFormObject_listView::SendActionEx(const char* inAction)
{
    // The edit commands below all pass through here, so without a delegate they answer false and
    // do nothing.
    return fDelegate != nullptr && fDelegate->DoActionEx(this, VString(inAction));
}

bool VFormObject_listView::DoCut() { return SendActionEx("cut"); }
bool VFormObject_listView::DoCopy() { return SendActionEx("copy"); }
bool VFormObject_listView::DoPaste() { return SendActionEx("paste"); }
bool VFormObject_listView::DoClear() { return SendActionEx("clear"); }
void VFormObject_listView::DoSelectAll() { (void)SendActionEx("selectAll"); }

bool VFormObject_listView::IAH_InvokeAction(const VString& inAction)
{
    // The action can carry more than its name, so only the name part is compared.
    const VString name = StdActionURL::GetActionName(inAction);
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
    // The command's own result is dropped: a known action counts as handled even when the delegate
    // did nothing, and false is kept for names the list does not know.
    if (is("cut"))
        (void)DoCut();
    else if (is("copy"))
        (void)DoCopy();
    else if (is("paste"))
        (void)DoPaste();
    else if (is("selectAll"))
        DoSelectAll();
    else if (is("clear"))
        (void)DoClear();
    else if (is("undo") || is("redo"))
        return true;   // the list keeps no undo of its own
    else
        return false;
    // The redraw follows the actions that may change the list; undo and redo have already
    // returned.
    Inval(false, true);
    return true;
}

// With no entry the cast of a null pointer gives null, so there is no next handler.
I8ZActionHandler* VFormObject_listView::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

void VFormObject_listView::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    // A list without the focus leaves the states as it found them.
    if (!IsFocused())
        return;
    // The search starts from -1, before the first item, and a result of -1 means that nothing is
    // selected.
    const bool selection = TVGetNextItem(fTree.get(), -1, 0) != -1;
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        // -1 leaves the state of an action alone, 0 disables it and 1 enables it. Copy needs a
        // selection, cut and clear need the option as well, and paste needs its option but no
        // selection.
        int32_t enabled = -1;
        if (is("undo") || is("redo") || is("selectAll"))
            enabled = 0;
        else if (is("copy"))
            enabled = selection ? 1 : 0;
        else if (is("cut") || is("clear"))
            enabled = selection && (fOptions & kListViewOption_CutAndClear) != 0 ? 1 : 0;
        else if (is("paste"))
            enabled = (fOptions & kListViewOption_Paste) != 0 ? 1 : 0;
        if (enabled >= 0)
            it->second.State().SetEnabled(enabled == 1);
    }
}

// ---------------------------------------------------------------------------
// Geometry

void VFormObject_listView::DoCollectGeometry(VJSONObject& ioEntry)
{
    VFormObject_Control::DoCollectGeometry(ioEntry);
    // The ratio is read from the live control; while the page is closed the entry is not written.
    if (fTree)
        (void)ioEntry.SetProperty(VString("separator_ratio"), VJSONValue(fTree->GetSeparatorRatio()));
}

void VFormObject_listView::DoApplyGeometry(const VFormGeometry& inGeometry, const VJSONObject& inEntry)
{
    VFormObject_Control::DoApplyGeometry(inGeometry, inEntry);
    VJSONValue ratio;
    // A missing entry, one that is not a number or one that is not finite leaves the present ratio
    // alone.
    if (inEntry.GetProperty(VString("separator_ratio"), ratio) && ratio.IsNumber() &&
        std::isfinite(ratio.GetNumber())) {
        // A stored 1.4 becomes 1 and -0.2 becomes 0. The field is set even without a control, so
        // the next page opening uses it.
        fSeparatorRatio = std::clamp(ratio.GetNumber(), 0.0, 1.0);
        if (fTree)
            fTree->SetSeparatorRatio(fSeparatorRatio);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void VFormObject_listView::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    // The mode belongs to the caller's context and is put back at the end, so an early return
    // added below would have to restore it too.
    const uint32_t rendering = ioContext.GetTextRenderingMode();
    ioContext.SetTextRenderingMode(kTextRenderingGrayscale);
    const VRect view = GetViewRect(-1);
    // The titles, each clipped to its column.
    if (fHeadersShown && fTree) {
        double labelLeft = 0, separatorLeft = 0, valueLeft = 0, right = 0;
        // The columns are asked of the control, so the titles follow the separator; this is why
        // the titles need fTree.
        fTree->GetTextPositions(labelLeft, separatorLeft, valueLeft, right);
        if (fFont)
            ioContext.SetFont(fFont.Get());
        ioContext.SetTextColor(VColor(0, 0, 0));
        // The text stands 4 pixels above the header's bottom: a view at y 10 with a header of 19
        // puts the baseline at 25.
        const double baseline = view.y + fHeaderHeight - 4;
        const struct {
            double fLeft, fRight;
            const VString* fTitle;
        } columns[] = {{labelLeft, separatorLeft, &fFirstHeader}, {valueLeft, right, &fSecondHeader}};
        for (const auto& column : columns) {
            // A column squeezed to no width has nothing to show, and a negative width must not
            // reach the clip.
            if (column.fRight <= column.fLeft || column.fTitle->IsEmpty())
                continue;
            // The clip is undone after each title; otherwise the first column's clip would still
            // cut the second title.
            ioContext.SaveContext();
            ioContext.ClipRect(VRect{column.fLeft, view.y, column.fRight - column.fLeft, view.height});
            ioContext.DrawText(*column.fTitle, VPoint{column.fLeft, baseline});
            (void)ioContext.RestoreContext();
        }
    }
    // The frame around the list.
    VIObj frame;
    frame.fKind = kVI_Area;
    frame.fObjectType = kListFrameObjectType;
    frame.fStyle = kListFrameBorder;
    // The frame goes around the list part, so the titles stand outside it.
    frame.SetVRect(GetListRect());
    frame.SetFormObject(this);
    frame.SetFlag(kVI_FlagEnabled, true);
    frame.SetPrinting(inPrinting);
    frame.VIDraw(&ioContext, 1);
    // The control, with its scroll bar and editor.
    if (fTree) {
        fTree->DrawInContext(ioContext);
        // The host draws after the control, so the scroll bar and the open editor lie on top of
        // the rows.
        if (fHost)
            fHost->Draw(ioContext, VRegion(GetListRect()));
    }
    ioContext.SetTextRenderingMode(rendering);
}

void VFormObject_listView::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    // A null context draws nothing.
    if (inContext != nullptr)
        DoPaint(*inContext, inPrinting);
}

bool VFormObject_listView::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    // The position plays no part, so the list scrolls wherever in the form the wheel event lies.
    return DoScrollWheel(inWheel.GetDeltaX(), inWheel.GetDeltaY());
}

// The list view plug-in area: its own object, which the owner of the form
// gives its delegate.
void ovak::formkind_ListView()
{
    // Ties the name and the control kind to a maker for VFormObject_listView. The registration
    // sets no delegate, and without one the list ignores edit commands and drops.
    VFormObjectKinds::Register("ListView", nullptr, nullptr, {kControlKind_ListView},
                               &MakeFormObject<VFormObject_listView>);
}
