// The drag and drop in progress between forms, as the clipboard commands,
// the dialog guard and the form runtime see it: whether a window may open
// while the drag passes over a form object, and the pasteboard of the drag.
// The current drag context is a slot of the language process that runs the
// drag's events (the application's own slot outside language processes):
// a drag over a form of another process runs there with its own context.
// Thread rule: each process sets and reads its own slot; the application's
// slot belongs to the main task.
#pragma once

namespace ovak {
class VPasteboard;
}

class VDragContext {
public:
    virtual ~VDragContext() = default;
    virtual bool GetCanOpenWindowOnDragOver() const = 0;
    virtual ovak::VPasteboard& GetScrap() = 0;
};

// The drag context of the calling process (or of the application outside
// language processes), or null.
VDragContext* GetApplicationDragContext();
// Sets it (the caller keeps the context alive), null when the drag's event ends.
void SetApplicationDragContext(VDragContext* inContext);
