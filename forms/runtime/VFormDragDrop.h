// Drag and drop of form objects: the drag context that the form and
// object methods see while a drag passes over an object or drops on it
// (the drag's pasteboard, the mouse, the target, the action and the drop
// position), the scope that installs it, and the reference to the source
// object that a drag carries on its pasteboard.
// Thread rule: a drag context belongs to the process that runs the drag's
// form events; it is installed for the length of one event cycle.
#pragma once

#include <cstdint>

#include "Sources/CoreRuntime/params/VDragContext.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/gui/VPasteboard.h"

class VFormObject_runtime;

namespace ovak {
class VScrap;
}

// The kind of the source reference on a drag's pasteboard.
inline constexpr char SCRAP_KIND_FORM_OBJECT[] = "dev.8i.rudadir.private.form.object";

// The action a drag starts with (a copy).
inline constexpr uint32_t kDragAction_Default = 2;

class VFormDragContext : public VDragContext {
public:
    // inMouse: the mouse in global coordinates; inTarget null for a drag
    // that is not over an object. The context keeps a copy of the scrap.
    VFormDragContext(const ovak::VPoint& inMouse, const ovak::VScrap* inScrap, uint32_t inAction,
                     VFormObject_runtime* inTarget);

    bool GetCanOpenWindowOnDragOver() const override { return false; }
    ovak::VPasteboard& GetScrap() override { return fScrap; }
    VFormObject_runtime* GetTarget() const { return fTarget; }
    void SetDragAndDropAction(uint32_t inAction) { fAction = inAction; }
    uint32_t GetDragAndDropAction() const { return fAction; }
    void SetDropPosition(int32_t inFirst, int32_t inSecond)
    {
        fDropFirst = inFirst;
        fDropSecond = inSecond;
    }
    void GetDropPosition(int32_t& outFirst, int32_t& outSecond) const
    {
        outFirst = fDropFirst;
        outSecond = fDropSecond;
    }
    // The mouse in global coordinates; either pointer may be null.
    void GetMouseLocation(int32_t* outX, int32_t* outY) const;
    // The picture the drag shows under the mouse, set by the method that
    // starts the drag.
    ovak::VDragImageInfo& GetDragImage() { return fImage; }

private:
    ovak::VPoint fMouse;
    ovak::VPasteboard fScrap;
    uint32_t fAction;
    VFormObject_runtime* fTarget;
    int32_t fDropFirst = -1;
    int32_t fDropSecond = -1;
    ovak::VDragImageInfo fImage;
};

// Installs a drag context as the current one for the scope, and takes it
// away (null) at its end.
class StDragContextInstaller {
public:
    StDragContextInstaller(const ovak::VPoint& inMouse, const ovak::VScrap* inScrap, uint32_t inAction,
                           VFormObject_runtime* inTarget);
    ~StDragContextInstaller();
    StDragContextInstaller(const StDragContextInstaller&) = delete;
    StDragContextInstaller& operator=(const StDragContextInstaller&) = delete;
    VFormDragContext& GetContext() { return fContext; }

private:
    VFormDragContext fContext;
};

// The current drag context of the forms, or null outside a drag's event.
VFormDragContext* GetCurrentFormDragContext();

// Writes the reference to the source object onto the pasteboard, marked
// with this process's identity: the object's name, its form, the process
// number, the dragged element, the content mask, the drag signatures of
// its settings and where the mouse grabbed it (inWindowMouse in window
// coordinates). Nothing for a null pasteboard or source.
void WriteDragSourceObjectReference(const ovak::VPoint& inWindowMouse, ovak::VScrap* ioScrap,
                                    VFormObject_runtime* inSource, int32_t inElement, uint32_t inContent);

// The source of a drag as its reference on the pasteboard gives it: the
// object's name, the dragged element and the process that dragged it;
// false (with "", -1 and 0) when the pasteboard holds none.
struct VDragSourceInfos {
    ovak::VString fObjectName;
    int32_t fElement = -1;
    int32_t fProcess = 0;
};
bool ReadDragSourceObjectReference(const ovak::VScrap& inScrap, VDragSourceInfos& outInfos);

// Whether the pasteboard holds a reference written by this process.
bool HasOwnDragSourceReference(const ovak::VScrap& inScrap);
