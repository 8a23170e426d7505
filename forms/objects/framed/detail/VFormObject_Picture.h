// The picture field or variable object of a running form: it hosts a
// picture viewer (VPictureViewer with its view area) as its framed view,
// shows the picture its value holds in one of the nine drawing modes (kept
// in the object's display format), scrolls truncated pictures, tells
// methods where the mouse is in picture coordinates ("Mousex", "Mousey"),
// moves a picture shown on its background with the mouse, edits the
// picture through the pasteboard, the standard actions and its context
// menu (modes, cut, copy, paste, clear, import, export), and reports one
// On Data Change when the focus leaves after edits.
// Thread rule: used on the process that runs its form.
#pragma once

#include <memory>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/framed/detail/VFormFrame_Base.h"
#include "forms/objects/framed/detail/VPictureViewer.h"
#include "pictures/VSVGPictureObject.h"

class VFormObject_Picture : public VFormFrame_Base, public ovak::I8ZActionHandler, public ISVGPictureObject {
public:
    int32_t GetUserType() const override { return 4; }
    explicit VFormObject_Picture(VFormContext* inContext = nullptr, obj** inRecord = nullptr, int16_t inPage = 0,
                                 VDataSource* inSource = nullptr, const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_Picture() override;

    // The drawing mode: stored as the short picture format of the display
    // format (1, mode + 16); a format that is no picture format reads as
    // scaled to fit (2).
    virtual void SetPictureDrawingMode(PictureDrawingMode_8Z inMode);
    virtual PictureDrawingMode_8Z GetPictureDrawingMode() const;
    // Stores a display format and hands its mode to the view area at once.
    void SetFormat(const uint8_t (&inFormat)[256]);

    VPictureViewer* GetViewer() const;
    VPictureViewArea* GetPictureViewArea() const;
    // The picture shown (not retained): the area's copy, else the value's;
    // null for a value that is no picture.
    const ovak::VPicture* GetPicture();
    // The value's picture (empty when the value is none).
    ovak::VPicture GetValuePicture() const;
    ovak::VPictureSVGSettings* RetainSVGSettings() const;
    void SetAndRetainSVGSettings(ovak::VPictureSVGSettings* inSettings);
    void ReleaseSVGSettings();

    // ISVGPictureObject: the SVG commands' view of the object.
    const ovak::VPicture* GetSVGObjectPicture() override { return GetPicture(); }
    ovak::VPictureSVGSettings* RetainSVGObjectSettings() const override { return RetainSVGSettings(); }
    void SetSVGObjectSettings(ovak::VPictureSVGSettings* inSettings) override { SetAndRetainSVGSettings(inSettings); }
    void TouchSVGObjectSource() override;
    void InvalSVGObjectImageRect(const ovak::VRect* inImageRect) override;
    bool EnsureSVGObjectImageRectVisible(const ovak::VRect& inImageRect, int32_t inMargin) override;

    // Writes the picture offset into the bound picture (no form event).
    void UpdatePicEnd(int16_t inX, int16_t inY);
    // A drag moved the picture: the object redraws at once.
    void PictureMoved();

    // Scrolling, only in the truncated, not centred mode with a viewer.
    void GetScrollPosition(int32_t& outVertical, int32_t& outHorizontal) const;
    void SetScrollPosition(int32_t inVertical, int32_t inHorizontal, bool inForce);
    void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical) override;
    void GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const override;

    // Editing (each edit answers true; a non-enterable object changes
    // nothing). Every change of the value runs On After Edit and counts
    // towards the On Data Change of the focus leaving.
    bool DoCut();
    bool DoCopy();
    bool DoPaste();
    bool DoClear();
    bool DoUndo() { return true; }
    bool DoRedo() { return true; }
    // The picture file of the open dialog becomes the value; nothing when
    // cancelled. Export writes the picture in the kind of the file chosen.
    bool DoImport();
    bool DoExport();
    int32_t GetModificationCount() const { return fModificationCount; }

    bool IsContextMenuEnable() const;
    void EnableContextMenu(bool inEnable);
    bool CanRunContextMenu() const { return IsContextMenuEnable(); }
    // Whether a form point over the area maps into the picture: the point
    // in picture pixels, (-1, -1) outside it or without a viewer.
    ovak::VPoint CalcMousePosInPicture(const ovak::VPoint& inLocal, bool inFallback) const;

    // Events from the data entry.
    bool DoFrameMouseDown(const ovak::VPoint& inLocal, uint32_t inModifiers, bool inContextual) override;
    void DoMouseMove(const ovak::VPoint& inLocal) override;
    void DoMouseUp(const ovak::VPoint& inLocal) override;
    void DoMouseHover(const ovak::VPoint& inLocal) override;
    bool DoFrameKey(const ovak::VKeyEvent& inEvent) override;
    // The wheel scrolls only the truncated, not centred mode.
    bool DoScrollWheel(double inDeltaX, double inDeltaY) override;

    // Drawing, with the viewer or (printing, no viewer) by itself.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;

    // I8ZActionHandler: cut, copy, paste, clear, selectAll, undo, redo.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    // The actions the focused object does not serve go on to its form.
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;

protected:
    void DoFormLoaded(bool inNewRecord) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    bool DoSynchronize(bool inPending) override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    // A picture has no typed text to validate.
    bool DoValidateInput() override { return true; }

private:
    void CreateViewer();
    void SetupObject();
    void _SyncPictMode(bool inInval);
    void _SyncBounds(bool inInval);
    void _SetMouseXYVariables(const ovak::VPoint& inLocal);
    void _Paint(ovak::VGraphicContext& ioContext, bool inPrinting);
    bool IsEnterableHere() const;
    bool IsRightToLeftImage() const;
    // Sets the value, drops the SVG settings and runs On After Edit.
    void EditValue(const ovak::VPicture& inPicture);
    void RunContextMenu(const ovak::VPoint& inLocal);
    void NotifyIfScrolled(const ovak::VPoint& inBefore);

    ovak::VRect fLastViewerBounds;
    int32_t fModificationCount = 0;
    int32_t fPageOpenedCount = 0;
    bool fModeChanged = true;
    ovak::VRefPtr<ovak::VPictureSVGSettings> fSVGSettings;
    std::unique_ptr<VPictureViewAreaDragger> fDragger;
    uint32_t fLastClickTicks = 0;
    bool fHasClicked = false;
};
