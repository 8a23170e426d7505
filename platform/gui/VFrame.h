// Frames: the views that forms and controls are made of. A frame keeps a
// flags byte (drag locked, full redraw on resize, frame messaging), sends
// frame messages to its listener when messaging is enabled, may have a
// frame layer (a name only: layers are never composited, they keep names
// and order), and moves and resizes by the differences of new bounds.
// VUserFrame is the frame that application code derives from; ILayoutData
// holds how a frame lays out its children.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/gui/VView.h"

namespace ovak {

class VFrame : public VView {
public:
    // The bits of the flags byte.
    enum : uint8_t {
        kFrameFlag_DragLocked = 0x02,          // bit 1
        kFrameFlag_FullRedrawOnResize = 0x04,  // bit 2
        kFrameFlag_Messaging = 0x08,           // bit 3
    };

    VFrame() = default;
    explicit VFrame(const VRect& inBounds) : VView(inBounds) {}
    VFrame(const VFrame&) = default;   // own properties only (see VView)

    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VFrame>::Clone(*this); }

    uint8_t GetFlags() const { return fFlags; }
    void EnableFrameMessaging() { fFlags |= kFrameFlag_Messaging; }
    void DisableFrameMessaging() { fFlags &= uint8_t(~kFrameFlag_Messaging); }
    bool IsFrameMessagingEnabled() const { return (fFlags & kFrameFlag_Messaging) != 0; }
    void SetFullRedrawOnResize(bool inOn) { SetFlag(kFrameFlag_FullRedrawOnResize, inOn); }
    bool IsFullRedrawOnResize() const override { return (fFlags & kFrameFlag_FullRedrawOnResize) != 0; }
    // A drag-locked frame is not moved by a frame dragger.
    void SetDragLocked(bool inOn) { SetFlag(kFrameFlag_DragLocked, inOn); }
    bool IsDragLocked() const { return (fFlags & kFrameFlag_DragLocked) != 0; }

    // Moves and resizes by the differences between the new bounds and the
    // current ones; with inInvalidate false nothing is invalidated.
    void SetBounds(const VRect& inBounds, bool inInvalidate = true);

    // Sends the message to the parent listener; nothing while messaging is
    // disabled or without a listener.
    void SendFrameMessage(VFrameMessage inMessage);

    // The frame's own layer: a name (empty: none); order is the tree's.
    const VString& GetFrameLayer() const { return fLayerName; }
    void SetFrameLayer(const VString& inName) { fLayerName = inName; }
    bool HasLayer() const { return !fLayerName.IsEmpty(); }

private:
    void SetFlag(uint8_t inBit, bool inOn) { fFlags = inOn ? uint8_t(fFlags | inBit) : uint8_t(fFlags & ~inBit); }

    uint8_t fFlags = 0;
    VString fLayerName;
};

// The frame application code derives from. Its virtual position is the
// scrolled origin of what it shows; a change is reported to the subclass.
class VUserFrame : public VFrame {
public:
    VUserFrame() = default;
    explicit VUserFrame(const VRect& inBounds) : VFrame(inBounds) {}
    VUserFrame(const VUserFrame&) = default;

    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VUserFrame>::Clone(*this); }

    const VPoint& GetVirtualPos() const { return fVirtualPos; }
    void SetVirtualPos(const VPoint& inPos);

protected:
    // The base does nothing.
    virtual void DoVirtualPosChanged() {}

private:
    VPoint fVirtualPos;
};

// A size of a layout: a value and whether it is in points or a percentage
// of the parent.
struct VLayoutSize {
    double fValue = 0;
    bool fPercent = false;
    bool operator==(const VLayoutSize&) const = default;
};

// How a frame lays out its children: the alignment mode, the spacing
// between elements, its own size, and whether that size follows the
// children.
class ILayoutData {
public:
    virtual ~ILayoutData() = default;

    uint32_t GetAlignmentMode() const { return fAlignmentMode; }
    void SetAlignmentMode(uint32_t inMode) { fAlignmentMode = inMode; }
    double GetHorizontalSpacing() const { return fHSpacing; }
    void SetHorizontalSpacing(double inSpacing) { fHSpacing = inSpacing; }
    double GetVerticalSpacing() const { return fVSpacing; }
    void SetVerticalSpacing(double inSpacing) { fVSpacing = inSpacing; }
    const VLayoutSize& GetHorizontalSize() const { return fHSize; }
    void SetHorizontalSize(const VLayoutSize& inSize) { fHSize = inSize; }
    const VLayoutSize& GetVerticalSize() const { return fVSize; }
    void SetVerticalSize(const VLayoutSize& inSize) { fVSize = inSize; }
    bool IsHorizontalSizeFromChildren() const { return fHSizeFromChildren; }
    void SetHorizontalSizeFromChildren(bool inOn) { fHSizeFromChildren = inOn; }
    bool IsVerticalSizeFromChildren() const { return fVSizeFromChildren; }
    void SetVerticalSizeFromChildren(bool inOn) { fVSizeFromChildren = inOn; }

private:
    uint32_t fAlignmentMode = 0;
    double fHSpacing = 0;
    double fVSpacing = 0;
    VLayoutSize fHSize;
    VLayoutSize fVSize;
    bool fHSizeFromChildren = false;
    bool fVSizeFromChildren = false;
};

}  // namespace ovak
