// The view of a data-entry window: one view over the window's content
// (named '8ZVW', reused by the next form of the window) that stands between
// the window and the form. It takes the window's key, mouse and wheel
// input first and hands it to the application's dispatcher, except while
// another window is modal (a click beeps and is dropped; pop-up windows
// still get theirs), the click that brought a document window to the
// front, and clicks on the empty background of a textured window, which
// move the window. It draws by asking the form to draw the dirty region.
// It is the window's first responder while the form has the focus;
// another view of the window that takes the focus (or a click, being in
// front of it) takes the keys and its clicks through the view road.
// The window's input method talks to it: it passes each text-input
// message on to the input method manager of the focused text object.
// `V8ZNSView` is the owner through which the data entry installs,
// invalidates, redraws and uninstalls it.
// Thread rule: main task and cooperative processes (one at a time).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/VGeometry.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VIMEManager.h"
#include "platform/gui/VWindow.h"

class saisierec;

class XMacNSView_saisierec : public ovak::VFrame, public ovak::IEventDispatcher, public ovak::ITextInputClient {
public:
    // The view's name, '8ZVW'.
    static const ovak::VString& GetTag();

    explicit XMacNSView_saisierec(saisierec* inContext = nullptr);
    ~XMacNSView_saisierec() override;
    XMacNSView_saisierec(const XMacNSView_saisierec& inSource);

    saisierec* z() const { return fZ; }
    void setZ(saisierec* inContext) { fZ = inContext; }
    int32_t getProcess8ZID() const;

    // The first-mouse rule: false for the left mouse-down that made a
    // window of level 1 or 4 main.
    bool acceptsFirstMouse(uint32_t inMouseDownNumber) const;
    // Whether a click at the point (window coordinates) may make the view
    // the first responder: where the form has an object that takes a
    // click and the focus.
    bool acceptsFirstResponder(bool inMouseDown, const ovak::VPoint& inWindowPoint) const;

    // The first responder: a view with a context, which gives way to another
    // view of the window that takes the focus.
    bool DoAcceptsFocus() const override { return fZ != nullptr; }

    // IEventDispatcher: the window's input before the application's
    // dispatcher. Nothing is dispatched without a context.
    bool DispatchKeyEvent(const ovak::VWindow& inWindow, ovak::VKeyEvent* inEvent) override;
    bool DispatchMouseEvent(const ovak::VWindow& inWindow, ovak::VMouseEvent* inEvent) override;
    bool DispatchWheelEvent(const ovak::VWindow& inWindow, ovak::VWheelEvent* inEvent) override;

    // The input method manager of the focused text object of the view's
    // form (its window's manager, while a text object of the form is its
    // delegate); null for none.
    ovak::VIMEManager* ovakInputClient() const;
    ovak::ITextInputClient* GetTextInputClient() override { return this; }
    // ITextInputClient: each to ovakInputClient; without one, no marked
    // text, no ranges, empty text, no character and the zero rectangle.
    bool hasMarkedText() const override;
    ovak::VTextRange markedRange() const override;
    ovak::VTextRange selectedRange() const override;
    void setMarkedText(const ovak::VString& inText, ovak::VTextRange inSelected,
                       ovak::VTextRange inReplacement) override;
    void unmarkText() override;
    std::vector<ovak::VString> validAttributesForMarkedText() const override;
    ovak::VString attributedSubstringForProposedRange(ovak::VTextRange inRange,
                                                      ovak::VTextRange* outActual) const override;
    void insertText(const ovak::VString& inText, ovak::VTextRange inReplacement) override;
    int32_t characterIndexForPoint(const ovak::VPoint& inGlobal) const override;
    ovak::VRect firstRectForCharacterRange(ovak::VTextRange inRange, ovak::VTextRange* outActual) const override;
    bool doCommandBySelector(const ovak::VString& inCommand) override;

    // Without a context the view is magenta; with one the form draws the
    // region, or it is left for a later update when the form cannot draw now.
    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;

    // Drags of the application over the view go to the form.
    bool DoAcceptsDrop(const ovak::VScrap& inScrap) const override;
    void DoDragEnter(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap) override;
    void DoDragOver(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap) override;
    void DoDragLeave() override;
    bool DoDrop(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap) override;
    void DoDragFinished(bool inDropped) override;

private:
    ovak::VView* OtherResponder(const ovak::VWindow& inWindow) const;

    saisierec* fZ;
    bool fMovingWindow = false;    // a click on the textured background moves the window
    bool fOtherTracking = false;   // another view of the window took the last mouse-down
    ovak::VPoint fLastMouse;
};

// The content view of the factory's windows: its data-entry view always
// covers it (width and height follow).
std::unique_ptr<ovak::VContentView> MakeWindowContentView(const ovak::VRect& inBounds);

class V8ZNSView {
public:
    // Installs the view in the window's content (reusing the one there);
    // null without a context, a window or its content view.
    static V8ZNSView* InstallForSaisierec(const ovak::VWindow& inWindow, saisierec* inContext);
    // Gives the platform window the form's size limits (again when they
    // changed, as when the form got its scroll bars).
    static void ApplyWindowLimits(const ovak::VWindow& inWindow, saisierec* inContext);
    ~V8ZNSView();
    V8ZNSView(const V8ZNSView&) = delete;
    V8ZNSView& operator=(const V8ZNSView&) = delete;

    // Holds the window's screen updates until its next flush and takes the
    // context off the view (which stays in the window).
    void Uninstall();
    // A rectangle (form coordinates) to draw again at the next update.
    void InvalRect(const ovak::VRect& inRect);
    // Draws the region (form coordinates) now.
    void Redraw(const ovak::VRegion& inRegion);
    // The installed view (owned by the window's content view), null once
    // the window is gone.
    XMacNSView_saisierec* GetView() const;
    int32_t GetDrawNesting() const { return fDrawNesting; }

private:
    V8ZNSView() = default;
    bool _InstallForSaisierec(const ovak::VWindow& inWindow, saisierec* inContext);

    ovak::VWindow fWindow;
    int32_t fDrawNesting = 0;
};
