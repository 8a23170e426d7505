// What a focusable text element offers besides the view's own focus: the
// input-method side (IIMEManagerDelegate: its window, text and selection,
// caret place, text offset of a point, wrapping; VIMEManager composes over
// it) and IFocusable, which names the view that owns it, so
// that its listener is the owner's parent listener, and performs the edit
// actions (copy, paste, cut, clear, select all, undo, redo) sent to what has
// the keyboard focus. The focus of views is the view tree's (VView::TakeFocus,
// VContentView::GetFocus); the element that takes the keyboard, whether a
// view or an object drawn by its owner, names itself in IFocusable::sFocus.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"
#include "platform/core/VString.h"
#include "platform/gui/VView.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class IIMEManagerDelegate {
public:
    virtual ~IIMEManagerDelegate() = default;
    // The window whose local content coordinates the caret and the points
    // below are in; the base has none.
    virtual VWindow IME_GetWindow() const { return VWindow(); }
    // The text being edited and its selection (positions, the end
    // excluded); false when there is none (the base).
    virtual bool IME_GetText(VString& outText, int32_t& outSelStart, int32_t& outSelEnd) const
    {
        (void)outText;
        outSelStart = outSelEnd = 0;
        return false;
    }
    // Selects a range of the text, before text is typed in its place.
    virtual void IME_Select(int32_t inStart, int32_t inEnd)
    {
        (void)inStart;
        (void)inEnd;
    }
    // The marked text of the input method changed: it shows again.
    virtual void IME_MarkedTextChanged() {}
    // The caret of a text position (local): the base gives zeros. With
    // marked text, positions are those of the text as it shows (the
    // marked text in place of the selection).
    virtual void IME_GetCaretCoords(int32_t inPosition, double& outX, double& outY, double& outHeight) const
    {
        (void)inPosition;
        outX = 0;
        outY = 0;
        outHeight = 0;
    }
    // The text offset under a local point: the base finds none (-1).
    virtual int32_t IME_GetTextOffsetFromLocalPos(const VPoint& inLocal) const
    {
        (void)inLocal;
        return -1;
    }
    virtual bool IME_IsTextWrappable() const = 0;
};

// The edit actions sent to the element that has the keyboard focus; copy,
// cut and paste go through the public pasteboard.
enum class EFocusEditAction { kCopy, kPaste, kCut, kClear, kSelectAll, kUndo, kRedo };

class IFocusable {
public:
    // The element that has the keyboard focus of the application, null when
    // none has it: an element sets itself when it takes the keyboard and
    // clears it (ClearFocusElement) when it loses the keyboard or goes away.
    static inline IFocusable* sFocus = nullptr;
    static void SetFocusElement(IFocusable* inFocusable) { sFocus = inFocusable; }
    static void ClearFocusElement(const IFocusable* inFocusable)
    {
        if (sFocus == inFocusable)
            sFocus = nullptr;
    }

    virtual ~IFocusable() { ClearFocusElement(this); }
    // The view that owns this focusable element (null: none).
    virtual VView* GetFocusableOwner() const = 0;
    // Whether key events of an input method are handled here: the base does not.
    virtual bool CanHandleIMEKeyEvent() const { return false; }
    // The owner's parent listener, or null without an owner or listener.
    virtual IFrameListener* DoGetParentListener()
    {
        VView* owner = GetFocusableOwner();
        return owner != nullptr ? owner->GetParentListener() : nullptr;
    }
    // Performs an edit action: true when it was done; the base does none.
    virtual bool DoFocusEditAction(EFocusEditAction inAction)
    {
        (void)inAction;
        return false;
    }
};

}  // namespace ovak
