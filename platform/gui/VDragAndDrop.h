// Drag and drop inside the application, run in step with the mouse: a drag
// starts on a source view with its data (a scrap), the target is the
// front-most view under the mouse (in the front-most window there) that
// accepts one of the scrap's kinds, or an ancestor of it that does; the target hears enter,
// over and leave as the mouse moves, and the drop. Everything happens in
// the calls below, nothing later. Times come from the tick clock.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VPictureValue.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VView;

class VDragAndDrop {
public:
    static VDragAndDrop& Get();

    bool IsDragging() const { return fDragging; }
    // False (nothing started) while a drag is under way, without a source
    // or with an empty scrap.
    [[nodiscard]] bool Start(VView* inSource, const VScrap& inScrap, const VPoint& inGlobal);
    // A drag that another program brought over a window of the display:
    // no source view hears its end. False as Start.
    [[nodiscard]] bool StartFromOutside(const VScrap& inScrap, const VPoint& inGlobal);
    bool IsFromOutside() const { return fDragging && fSource == nullptr; }
    // The mouse moved (global): leave the old target, enter the new one, or
    // pass over the same one.
    void Track(const VPoint& inGlobal);
    // Drops on the target under the point; true when a target took it. The
    // source hears the end either way.
    bool Drop(const VPoint& inGlobal);
    // Ends the drag without a drop (the target hears leave).
    void Cancel();
    // A whole drag at once along the path (at least the start and the drop
    // point); true when dropped on a target that took it.
    [[nodiscard]] bool Run(VView* inSource, const VScrap& inScrap, const std::vector<VPoint>& inPath);

    // The picture the next drag shows under the mouse, the mouse at inOffset
    // in it (an empty picture: none). While the drag runs it shows in a
    // window of its own, without a frame, that follows the mouse and that
    // the mouse passes through; the window goes, and the picture is
    // forgotten, when the drag ends.
    void SetDragImage(const VPicture& inPicture, const VPoint& inOffset);
    // The window showing the drag image (null when none shows).
    const VWindow& GetImageWindow() const { return fImageWindow; }

    // The accepting view under the global point; null when none.
    VView* FindTarget(const VPoint& inGlobal) const;

    // What a drag from another program dropped where no view takes it
    // does instead: the application's handler (true when it took the
    // drop); null, the default, takes nothing.
    using ApplicationDropHandler = bool (*)(const VScrap& inScrap);
    static void SetApplicationDropHandler(ApplicationDropHandler inHandler);

    VView* GetSource() const { return fSource; }
    VView* GetTarget() const { return fTarget; }
    const VScrap& GetScrap() const { return fScrap; }
    uint32_t GetStartTicks() const { return fStartTicks; }
    uint32_t GetEndTicks() const { return fEndTicks; }

    void ForgetView(const VView* inView);
    void Reset();

private:
    // Starts a drag of the scrap from the source (null: another program).
    bool _Begin(VView* inSource, const VScrap& inScrap, const VPoint& inGlobal);
    void End(bool inDropped);
    void _ShowImage(const VPoint& inGlobal);
    void _HideImage();

    VView* fSource = nullptr;
    VView* fTarget = nullptr;
    VScrap fScrap;
    uint32_t fStartTicks = 0;
    uint32_t fEndTicks = 0;
    bool fDragging = false;
    VPicture fImage;
    VPoint fImageOffset;
    VWindow fImageWindow;
};

}  // namespace ovak
