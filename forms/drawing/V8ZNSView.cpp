// The data-entry view and its owner.
#include "forms/drawing/detail/V8ZNSView.h"

#include <algorithm>

#include "forms/drawing/detail/VCocoaWindowHelpers.h"
#include "opening/windows/V8ZWindowServices.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VFocusable.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// Raised before use, so numbering starts at 1 and 0 can mean that no mouse-down is being handled.
uint32_t sMouseDownCount = 0;

// Views made by the factory's windows keep their data-entry view over the
// whole content.
class V8ZNSContentView : public VContentView {
public:
    explicit V8ZNSContentView(const VRect& inBounds) : VContentView(inBounds) {}

protected:
    void DoBoundsChanged(const VRect& inOld) override
    {
        // The base class goes first, so that the data-entry view is fitted to the content's new
        // bounds.
        VContentView::DoBoundsChanged(inOld);
        for (size_t i = 0; i < GetChildCount(); ++i)
            if (auto* view = dynamic_cast<XMacNSView_saisierec*>(GetChild(i)))
                view->SetBounds(GetLocalBounds(), false);
    }
};

// Looks through the content's direct children for the tag name and confirms the type by a cast,
// since a name alone proves nothing about the class. Gives null for a closed window or one without
// content.
XMacNSView_saisierec* FindView(const VWindow& inWindow)
{
    VContentView* content = inWindow.IsClosed() ? nullptr : inWindow.GetContentView();
    if (content == nullptr)
        return nullptr;
    for (size_t i = 0; i < content->GetChildCount(); ++i) {
        VView* child = content->GetChild(i);
        if (child->GetName() == XMacNSView_saisierec::GetTag())
            if (auto* view = dynamic_cast<XMacNSView_saisierec*>(child))
                return view;
    }
    return nullptr;
}

}   // namespace

std::unique_ptr<VContentView> MakeWindowContentView(const VRect& inBounds)
{
    return std::make_unique<V8ZNSContentView>(inBounds);
}

// ---------------------------------------------------------------------------
// The view

const VString& XMacNSView_saisierec::GetTag()
{
    static const VString sTag("8ZVW");
    return sTag;
}

// The name set here is what FindView searches for; without it an installed view would not be found
// again.
XMacNSView_saisierec::XMacNSView_saisierec(saisierec* inContext) : fZ(inContext) { SetName(GetTag()); }
// A copy starts without a form, so it declines events and drops until setZ gives it one.
XMacNSView_saisierec::XMacNSView_saisierec(const XMacNSView_saisierec& inSource) : VFrame(inSource), fZ(nullptr) {}
XMacNSView_saisierec::~XMacNSView_saisierec()
{
    VWindow window = GetWindow();
    // The window keeps a plain pointer to its event view, which would dangle after this; another
    // view registered since then is left in place.
    if (!window.IsNull() && window.GetData()->fEventView == this)
        window.GetData()->fEventView = nullptr;
}

int32_t XMacNSView_saisierec::getProcess8ZID() const { return fZ != nullptr ? fZ->GetProcess8ZID() : -1; }

// Decides whether a click that may have activated the window also counts for the form. Outside the
// document and modal levels it does. Otherwise the click is refused if the delegate holds its
// number as the one that made the window main: if click 7 did so, 7 is refused and 8 is accepted.
bool XMacNSView_saisierec::acceptsFirstMouse(uint32_t inMouseDownNumber) const
{
    VWindow window = GetWindow();
    WindowLevel level = GetWindowLevel(window);
    if (level != kWindowLevel_Document && level != kWindowLevel_Modal)
        return true;
    auto* delegate = dynamic_cast<V8ZNSWindowDelegate*>(window.IsNull() ? nullptr : window.GetData()->GetDelegate());
    return delegate == nullptr || inMouseDownNumber == 0 || delegate->didBecomeMainEventNumber() != inMouseDownNumber;
}

// Taking the focus without a click needs only a form; with a click there must also be something
// focusable under the mouse.
bool XMacNSView_saisierec::acceptsFirstResponder(bool inMouseDown, const VPoint& inWindowPoint) const
{
    if (fZ == nullptr)
        return false;
    return !inMouseDown || fZ->IsFocusableAt(inWindowPoint.x, inWindowPoint.y);
}

// The focused view of the window when it is another view than this one.
VView* XMacNSView_saisierec::OtherResponder(const VWindow& inWindow) const
{
    VContentView* content = inWindow.IsClosed() ? nullptr : inWindow.GetContentView();
    VView* focus = content != nullptr ? content->GetFocus() : nullptr;
    // Null therefore means either that nothing has the focus or that this view has it, and callers
    // treat the two alike.
    return focus != this ? focus : nullptr;
}

// Keys follow the focus: another focused view gets them through the window manager, otherwise they
// go to the application's dispatcher. False means that there was no form, no dispatcher or no
// taker.
bool XMacNSView_saisierec::DispatchKeyEvent(const VWindow& inWindow, VKeyEvent* inEvent)
{
    if (fZ != nullptr && OtherResponder(inWindow) != nullptr)
        return VWindowMgr::Get().DispatchKeyEvent(inWindow, inEvent);
    IEventDispatcher* app = VWindowServer::Get().GetEventDispatcher();
    return fZ != nullptr && app != nullptr && app->DispatchKeyEvent(inWindow, inEvent);
}

bool XMacNSView_saisierec::DispatchWheelEvent(const VWindow& inWindow, VWheelEvent* inEvent)
{
    IEventDispatcher* app = VWindowServer::Get().GetEventDispatcher();
    return fZ != nullptr && app != nullptr && app->DispatchWheelEvent(inWindow, inEvent);
}

// The tests run in a fixed order, and the first that applies ends the handling: a window move in
// progress, a modal window elsewhere, a click being tracked by another view, then events other
// than mouse-down. What remains is a mouse-down, which activates the window before it is offered
// to another view, the window background or the form.
bool XMacNSView_saisierec::DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent)
{
    if (fZ == nullptr)
        return false;
    VWindowServer& server = VWindowServer::Get();
    const OsType kind = inEvent->GetSubKind();
    // The window's background moves it until the button goes up.
    if (fMovingWindow) {
        // The window moves by the distance since the last event: content at x = 100 with the mouse
        // going from 25 to 30 moves to 105.
        VPoint now = inEvent->GetPosition();
        VRect content = inWindow.GetContentRect();
        server.MoveTo(inWindow, content.x + now.x - fLastMouse.x, content.y + now.y - fLastMouse.y);
        fLastMouse = now;
        if (kind == kEventSub_MouseUp)
            fMovingWindow = false;
        return true;
    }
    // While another window is modal, clicks beep and go nowhere; pop-up
    // windows and sheets of the modal window are left alone.
    VWindow modal = VCocoaWindowHelpers::GetModalWindow();
    if (modal.IsVisible() && !(modal == inWindow) && !(server.GetSheetParent(inWindow) == modal) &&
        inWindow.GetData()->fAttributes.fBackendLevel != kBackendLevel_PopUpMenu) {
        // Only the press beeps, but moves and releases are swallowed too, so nothing of the click
        // reaches the form.
        if (kind == kEventSub_MouseDown)
            VSound::Beep();
        return true;
    }
    IEventDispatcher* app = server.GetEventDispatcher();
    // The moves and the up after a click on another view are that view's.
    if (fOtherTracking && kind != kEventSub_MouseDown) {
        // Tracking ends with the release, yet the release itself is still passed on below, so the
        // other view sees its click completed.
        if (kind == kEventSub_MouseUp)
            fOtherTracking = false;
        return VWindowMgr::Get().DispatchMouseEvent(inWindow, inEvent);
    }
    if (kind != kEventSub_MouseDown)
        return app != nullptr && app->DispatchMouseEvent(inWindow, inEvent);

    // A mouse-down brings its window to the front first; the one that made
    // a document window main is not the form's.
    const uint32_t number = ++sMouseDownCount;
    // The number is published just while Select and MakeKey run, so that a change of main window
    // can be tied to this click; it goes back to 0 straight after.
    VCocoaWindowHelpers::SetCurrentMouseDownNumber(number);
    if (!(server.GetMainWindow() == inWindow))
        server.Select(inWindow);
    if (!(server.GetKeyWindow() == inWindow))
        server.MakeKey(inWindow);
    VCocoaWindowHelpers::SetCurrentMouseDownNumber(0);
    // Activating the window can run other code, so it is checked again for having been closed. A
    // click refused here is reported as handled and goes no further.
    if (inWindow.IsClosed() || !acceptsFirstMouse(number))
        return true;
    VPoint local = inWindow.GlobalToLocal(inEvent->GetPosition());
    // A view of the window in front of this one takes its own click (and
    // the focus when it accepts it).
    VContentView* content = inWindow.GetContentView();
    // The hit test works in the content's coordinates, hence the subtraction of its origin. A hit
    // on the content itself counts as no other view.
    VView* hit = content != nullptr
                     ? content->HitTest({local.x - content->GetBounds().x, local.y - content->GetBounds().y})
                     : nullptr;
    if (hit != nullptr && hit != this && hit != content) {
        fOtherTracking = true;
        return VWindowMgr::Get().DispatchMouseEvent(inWindow, inEvent);
    }
    fOtherTracking = false;
    // A click where the form can take the focus makes this view the first
    // responder again.
    if (OtherResponder(inWindow) != nullptr && acceptsFirstResponder(true, local))
        (void)TakeFocus();
    // On a textured window a press where the form has no object starts a window move, and the form
    // does not hear of the click.
    if ((inWindow.GetData()->fAttributes.fStyle & kWindowStyle_TexturedBackground) &&
        !fZ->IsObjectAt(local.x, local.y)) {
        fMovingWindow = true;
        fLastMouse = inEvent->GetPosition();
        return true;
    }
    return app != nullptr && app->DispatchMouseEvent(inWindow, inEvent);
}

// ---------------------------------------------------------------------------
// Text input: to the manager of the focused text object.

VIMEManager* XMacNSView_saisierec::ovakInputClient() const
{
    // The text input methods below all go through this check. It yields a manager only if this
    // view has a form, is the window's event view, and the manager's delegate belongs to the same
    // window; otherwise each method gives an empty answer or does nothing, apart from insertText.
    VWindow window = GetWindow();
    VContentView* content = window.IsNull() || window.IsClosed() ? nullptr : window.GetContentView();
    if (fZ == nullptr || content == nullptr || window.GetData()->fEventView != this)
        return nullptr;
    VIMEManager& ime = content->GetIMEManager();
    IIMEManagerDelegate* delegate = ime.GetDelegate();
    return delegate != nullptr && delegate->IME_GetWindow() == window ? &ime : nullptr;
}

bool XMacNSView_saisierec::hasMarkedText() const
{
    VIMEManager* client = ovakInputClient();
    return client != nullptr && client->hasMarkedText();
}

VTextRange XMacNSView_saisierec::markedRange() const
{
    VIMEManager* client = ovakInputClient();
    return client != nullptr ? client->markedRange() : VTextRange{};
}

VTextRange XMacNSView_saisierec::selectedRange() const
{
    VIMEManager* client = ovakInputClient();
    return client != nullptr ? client->selectedRange() : VTextRange{};
}

void XMacNSView_saisierec::setMarkedText(const VString& inText, VTextRange inSelected, VTextRange inReplacement)
{
    if (VIMEManager* client = ovakInputClient())
        client->setMarkedText(inText, inSelected, inReplacement);
}

void XMacNSView_saisierec::unmarkText()
{
    if (VIMEManager* client = ovakInputClient())
        client->unmarkText();
}

std::vector<VString> XMacNSView_saisierec::validAttributesForMarkedText() const
{
    VIMEManager* client = ovakInputClient();
    return client != nullptr ? client->validAttributesForMarkedText() : std::vector<VString>();
}

VString XMacNSView_saisierec::attributedSubstringForProposedRange(VTextRange inRange, VTextRange* outActual) const
{
    if (VIMEManager* client = ovakInputClient())
        return client->attributedSubstringForProposedRange(inRange, outActual);
    // The out value is filled in without a client too, so the caller never reads an old range.
    if (outActual != nullptr)
        *outActual = VTextRange{};
    return VString();
}

void XMacNSView_saisierec::insertText(const VString& inText, VTextRange inReplacement)
{
    if (VIMEManager* client = ovakInputClient())
        client->insertText(inText, inReplacement);
    else
        VWindowServer::Get().PostTypedText(inText, GetWindow());   // typed into the form as it is
}

int32_t XMacNSView_saisierec::characterIndexForPoint(const VPoint& inGlobal) const
{
    VIMEManager* client = ovakInputClient();
    return client != nullptr ? client->characterIndexForPoint(inGlobal) : VTextRange::kNotFound;
}

VRect XMacNSView_saisierec::firstRectForCharacterRange(VTextRange inRange, VTextRange* outActual) const
{
    if (VIMEManager* client = ovakInputClient())
        return client->firstRectForCharacterRange(inRange, outActual);
    if (outActual != nullptr)
        *outActual = VTextRange{};
    return VRect{};
}

bool XMacNSView_saisierec::doCommandBySelector(const VString& inCommand)
{
    VIMEManager* client = ovakInputClient();
    return client != nullptr && client->doCommandBySelector(inCommand);
}

// Without a form the region is filled with magenta, which makes a detached view easy to see. With
// one, a drawing that reports failure has its region invalidated again, so that it is tried at a
// later update.
void XMacNSView_saisierec::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    if (fZ == nullptr) {
        ioContext.SaveContext();
        ioContext.SetFillColor(VColor(255, 0, 255));
        for (const VRect& r : inRegion.GetRects())
            ioContext.FillRect(r);
        (void)ioContext.RestoreContext();
        return;
    }
    // The view covers the content from its origin: its coordinates are the form's.
    if (!DirectDrawForZ(fZ, &ioContext, inRegion))
        myInvalWindowRgn(GetWindow(), inRegion);
}

// ---------------------------------------------------------------------------
// The owner

V8ZNSView* V8ZNSView::InstallForSaisierec(const VWindow& inWindow, saisierec* inContext)
{
    // The owner is held by a unique_ptr until the installation succeeds, so a failure frees it and
    // returns null. On success it is released and belongs to the caller.
    auto owner = std::unique_ptr<V8ZNSView>(new V8ZNSView);
    if (!owner->_InstallForSaisierec(inWindow, inContext))
        return nullptr;
    return owner.release();
}

// Connects a form to a window. A view left by an earlier form is reused and given the new context,
// so a window does not collect several of them. Null contexts, closed windows and windows without
// content are refused before anything changes.
bool V8ZNSView::_InstallForSaisierec(const VWindow& inWindow, saisierec* inContext)
{
    if (inContext == nullptr || inWindow.IsClosed())
        return false;
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr)
        return false;
    XMacNSView_saisierec* view = FindView(inWindow);
    if (view != nullptr)
        view->setZ(inContext);
    else
        view = content->Add<XMacNSView_saisierec>(inContext);
    view->SetBounds(content->GetLocalBounds(), false);
    fWindow = inWindow;
    // Marks this view as the window's event view; ovakInputClient refuses to work until this is
    // set.
    inWindow.GetData()->fEventView = view;
    (void)view->TakeFocus();   // the window's first responder
    ApplyWindowLimits(inWindow, inContext);
    return true;
}

void V8ZNSView::ApplyWindowLimits(const VWindow& inWindow, saisierec* inContext)
{
    if (inContext == nullptr || inWindow.IsClosed())
        return;
    // Works on a copy of the attributes, so the settings other than the four limits go back
    // unchanged.
    VWindowAttributes attributes = inWindow.GetData()->fAttributes;
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    inContext->GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
    attributes.fMinWidth = minWidth;
    attributes.fMinHeight = minHeight;
    // A maximum of INT16_MAX is passed on as 0, while one of 800 stays 800.
    attributes.fMaxWidth = maxWidth == INT16_MAX ? 0 : maxWidth;
    attributes.fMaxHeight = maxHeight == INT16_MAX ? 0 : maxHeight;
    VWindowServer::Get().SetWindowAttributes(inWindow, attributes);
}

// Does not detach the form from the window; Uninstall does that and has to be called separately.
V8ZNSView::~V8ZNSView() = default;

// Searches the window each time instead of keeping a pointer, so a closed window or a removed view
// gives null and not a stale address.
XMacNSView_saisierec* V8ZNSView::GetView() const { return FindView(fWindow); }

// Takes the form away but leaves the view in the content, where a later installation finds and
// reuses it. Without a view it does nothing.
void V8ZNSView::Uninstall()
{
    XMacNSView_saisierec* view = GetView();
    if (view == nullptr)
        return;
    MAC_WindowDisableScreenUpdatesUntilFlush(fWindow);
    view->setZ(nullptr);
    // Without a form the window's input goes straight to the application.
    if (fWindow.GetData()->fEventView == view)
        fWindow.GetData()->fEventView = nullptr;
}

void V8ZNSView::InvalRect(const VRect& inRect)
{
    // Top-left coordinates on every backend: no flip.
    if (GetView() != nullptr)
        VWindowServer::Get().Invalidate(fWindow, VRegion(inRect));
}

// Redraws at once instead of waiting for the next update. The region is widened to its bounding
// box: parts at 0 to 10 and 90 to 100 redraw everything from 0 to 100. fDrawNesting is above zero
// for the duration of the update.
void V8ZNSView::Redraw(const VRegion& inRegion)
{
    XMacNSView_saisierec* view = GetView();
    if (view == nullptr || inRegion.IsEmpty())
        return;
    ++fDrawNesting;
    InvalRect(inRegion.GetBounds());
    VWindowServer::Get().Update(fWindow);
    --fDrawNesting;
}

// ---------------------------------------------------------------------------
// Drags over the view: the form hears them in window coordinates.

namespace {

// Goes through global coordinates, so the result is right even if the view does not start at the
// window's origin.
VPoint ViewToWindow(const XMacNSView_saisierec& inView, const VPoint& inLocal)
{
    return inView.GetWindow().GlobalToLocal(inView.LocalToGlobal(inLocal));
}

}   // namespace

bool XMacNSView_saisierec::DoAcceptsDrop(const VScrap& inScrap) const
{
    return fZ != nullptr && fZ->DragAccepts(inScrap);
}

void XMacNSView_saisierec::DoDragEnter(const VPoint& inLocal, const VScrap& inScrap)
{
    (void)inLocal;
    (void)inScrap;   // the form finds the object under the mouse at each pass over it
}

// The form gets its position in window coordinates here and in DoDrop, so both must convert in the
// same way.
void XMacNSView_saisierec::DoDragOver(const VPoint& inLocal, const VScrap& inScrap)
{
    if (fZ != nullptr)
        fZ->DragOver(ViewToWindow(*this, inLocal), inScrap);
}

void XMacNSView_saisierec::DoDragLeave()
{
    if (fZ != nullptr)
        fZ->DragLeave();
}

bool XMacNSView_saisierec::DoDrop(const VPoint& inLocal, const VScrap& inScrap)
{
    return fZ != nullptr && fZ->DragDrop(ViewToWindow(*this, inLocal), inScrap);
}

// Passes on whether the drag ended in a drop; a view whose form was removed during the drag
// ignores it.
void XMacNSView_saisierec::DoDragFinished(bool inDropped)
{
    if (fZ != nullptr)
        fZ->DragFinished(inDropped);
}
