// GCVI_Handler_Printer: the drawing handler of printed forms (look 7). It
// draws every control with plain vector drawing: flat black frames, three
// fixed greys for relief, no focus ring, no animation and no dark
// appearance, so that a printed form looks the same everywhere.
// Thread rule: built by VI_Manager; used on the thread that prints; keeps
// no per-form state (tab layouts go into the description's tab block).
#pragma once

#include "forms/drawing/GCVI_Handler.h"

class GCVI_Handler_Printer : public GCVI_Handler {
public:
    GCVI_Handler_Printer() : GCVI_Handler(7) {}
    ~GCVI_Handler_Printer() override;

    // The three greys: dark relief (A), light relief (B), highlight (C).
    const ovak::VColor& GetDarkGrey() const { return fDarkGrey; }
    const ovak::VColor& GetLightGrey() const { return fLightGrey; }
    const ovak::VColor& GetHighlight() const { return fHighlight; }

    void DoInit() override;
    void DoGetBackgroundBounds(VIObj& ioObj, ovak::VRect& outRect) override;
    using GCVI_Handler::DoGetBackgroundBounds;
    void DoGetCol(VIObj& ioObj, ovak::VColor& outFore, ovak::VColor& outBack) override;
    int32_t DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit) override;
    bool GetTextRectForEditInPlace(VIObj& ioObj, const ovak::VPointOf<double>& inPoint, ovak::VRect& outRect) override;
    void DoGetComboTERect(VIObj& ioObj, ovak::VRect& outRect) override;

    void xDraw_Background(VIObj& ioObj) override;
    void xDraw_PushButton(VIObj& ioObj) override;
    void xDraw_CheckBoxOrRadio(VIObj& ioObj) override;
    void xDraw_Area(VIObj& ioObj) override;
    void xDraw_Rect(VIObj& ioObj) override;
    void xDraw_RoundRect(VIObj& ioObj) override;
    void xDraw_ProgressBar(VIObj& ioObj) override;
    void xDraw_Stepper(VIObj& ioObj) override;
    void xDraw_Ruler(VIObj& ioObj) override;
    void xDraw_TabControl(VIObj& ioObj) override;
    void xDraw_ButtonGrid(VIObj& ioObj) override;
    void xDraw_Combo(VIObj& ioObj) override;
    void xDraw_Popup(VIObj& ioObj) override;
    void xDraw_GroupBox(VIObj& ioObj) override;
    void xDraw_3DFrameButton(VIObj& ioObj) override;
    void xDraw_Line(VIObj& ioObj) override;
    void xDraw_Oval(VIObj& ioObj) override;
    void xBuildTabRect(VIObj& ioObj) override;
    bool DoResolveAutomaticColor(int inKind, ovak::VColor& ioColor, EAutoStyleSheetType inSheet) override;
    void _DrawButtonFrame(VIObj& ioObj, const ovak::VRect& inRect, VI_DrawState inState, bool inEnabled, int inStyle,
                          short inPopupMode) override;
    using GCVI_Handler::_DrawButtonFrame;
    short _TryDrawSystemAppearance(VIObj& ioObj) override;

    // A scroll arrow box of a tab strip: framed, with the small arrow in it
    // (0 up, 1 down, 2 right, 3 left).
    virtual void _DrawTabArrow(ovak::VGraphicContext* ioContext, const ovak::VRect& inRect, short inDirection, bool);

private:
    void _DrawStepperButton(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inUp, int inState);
    void DrawRangeBar(VIObj& ioObj, bool inProgress);

    ovak::VColor fDarkGrey;
    ovak::VColor fLightGrey;
    ovak::VColor fHighlight;
};
