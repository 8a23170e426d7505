// The live view an object of either kind of form shows in the editor
// instead of a drawn imitation (a list box's grid, a styled-document
// area's document view): the object holds one of these and forwards to it.
// It owns the view, keeps the view's bounds on the object's, counts the
// changes of what the view shows since it was last drawn outside in-object
// editing, and attaches the view while the object's page is open, showing
// it the first time only.
//
// The view is not put into the editor's tree of views: the editor's view
// paints every object and takes every press, so a child there would draw
// over the selection and steal the clicks that select the object.
// Attached, the view knows the document view it belongs to (none for an
// editor that has no such view); the object draws it.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

class VFrame;
class VView;

class VHostedFrame {
public:
    VHostedFrame();
    ~VHostedFrame();
    VHostedFrame(const VHostedFrame&) = delete;
    VHostedFrame& operator=(const VHostedFrame&) = delete;

    // The view (null until the object made it).
    VFrame* Get() const { return fFrame.get(); }
    // Takes the view an object made (null: none); it takes inBounds, is
    // detached, not yet shown, and has no change counted.
    void Set(std::unique_ptr<VFrame> inFrame, const Rect& inBounds);

    // The view takes the object's bounds (form coordinates). Nothing
    // without a view.
    void FollowBounds(const Rect& inBounds);
    // The object took new bounds: the view follows and the change counts.
    void BoundsChanged(const Rect& inBounds);

    // The object's page opened: the view is attached (to inHost, may be
    // null) and shown the first time; the page closed: detached.
    void PageOpened(VView* inHost, const Rect& inBounds);
    void PageClosed();
    bool IsAttached() const { return fAttached; }
    VView* GetHost() const { return fHost; }
    // Shown once at least.
    bool IsInitialized() const { return fShown; }
    // Attached with a view: the editor shows it.
    bool IsShown() const { return fFrame != nullptr && fAttached; }

    void SetDirty() { ++fChangeCount; }
    int32_t GetChangeCount() const { return fChangeCount; }
    // The view was drawn: the changes are taken in, except while the
    // object is edited in place (they wait for the drawing after it).
    void NoteDrawn(bool inBeingBuilt)
    {
        if (!inBeingBuilt && fChangeCount > 0)
            fChangeCount = 0;
    }

private:
    std::unique_ptr<VFrame> fFrame;
    VView* fHost = nullptr;
    int32_t fChangeCount = 0;
    bool fAttached = false;
    bool fShown = false;
};

}   // namespace ovak
