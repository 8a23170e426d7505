// The drag and drop in progress between forms, as the clipboard commands
// and the dialog guard see it until the runtime forms are built: whether a
// window may open while the drag passes over a form object, and the
// pasteboard of the drag. The application sets it for the length of a drag.
// Thread rule: set and read by the main task and cooperative processes.
#pragma once

#include <atomic>

namespace ovak {
class VPasteboard;
}

class VDragContext {
public:
    virtual ~VDragContext() = default;
    virtual bool GetCanOpenWindowOnDragOver() const = 0;
    virtual ovak::VPasteboard& GetScrap() = 0;
};

namespace formsdrag {
inline std::atomic<VDragContext*> gCurrent{nullptr};
}

// The drag context of the drag and drop in progress, or null.
inline VDragContext* GetApplicationDragContext() { return formsdrag::gCurrent.load(); }
// Set when a drag starts (the caller keeps the context alive), null when it ends.
inline void SetApplicationDragContext(VDragContext* inContext) { formsdrag::gCurrent.store(inContext); }
