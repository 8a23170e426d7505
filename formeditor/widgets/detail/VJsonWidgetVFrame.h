// The base of the project form widgets that show a live view in the editor
// instead of a drawn imitation (the list box its grid, the styled-document
// area its document view). The view is held by a VHostedFrame, the part
// the binary form's objects hold too: it owns the view, keeps the view's
// bounds on the object's, attaches the view to the document's view while
// the object's page is open (showing it the first time) and counts the
// changes of what the view shows; each widget draws its view with its own
// decoration and takes the presses of in-object editing itself.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <memory>

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/shared/detail/VHostedFrame.h"

namespace ovak {

class VJsonWidgetVFrame : public VJsonLayoutObject {
public:
    VJsonWidgetVFrame(VJSONLayoutDocument* inDocument, const VString& inType);
    VJsonWidgetVFrame(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    ~VJsonWidgetVFrame() override;

    // The hosted view (null until the widget made it).
    VFrame* GetFrameControl() const { return fHosted.Get(); }
    // The document view the hosted view is attached to (null: detached).
    VView* GetFrameHost() const { return fHosted.GetHost(); }
    bool IsFrameInitialized() const { return fHosted.IsInitialized(); }

    // The changes of what the view shows since it was last drawn outside
    // in-object editing.
    void SetDirty() { fHosted.SetDirty(); }
    int32_t GetChangeCount() const { return fHosted.GetChangeCount(); }

    // The view takes the object's bounds; with inInvalidate the object's
    // area is redrawn too. Nothing without a view.
    virtual void UpdateFrameCoords(bool inInvalidate);
    // Asks the editor to redraw the object; nothing without an editor.
    void InvalObject();

    void SetBounds(const Rect& inBounds) override;
    void DoPageOpened(short inPage) override;
    void DoPageClosed(short inPage) override;

protected:
    // A move of the object moves the view.
    void DoBoundsChanged(const Rect& inOldBounds) override;
    // Takes the view the concrete widget made; it gets the object's bounds.
    void SetFrameControl(std::unique_ptr<VFrame> inFrame);
    // A drawing of the view outside in-object editing takes the changes
    // in; the count waits while the object is edited in place.
    void NoteFrameDrawn() { fHosted.NoteDrawn(IsBeingBuilt()); }

private:
    VHostedFrame fHosted;
};

}   // namespace ovak
