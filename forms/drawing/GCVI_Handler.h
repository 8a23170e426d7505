// GCVI_Handler: the abstract drawing handler of form controls. It draws a
// drawing description (VIObj), gives its colours, fonts, best size,
// background bounds and hit parts. The public entry points wrap each
// request in the description's graphic context bracket (InitGC ... DeinitGC);
// DrawVIObj dispatches from the control kind to its xDraw_ operation; the
// virtual operations have the defaults below; and the shared routines draw
// what looks the same in every handler (bevel buttons, booleans, picture
// buttons, dials, texts, arrows, rulers) and turn legacy patterns into
// colours and dashes.
// Thread rule: a handler is shared by every form of the process; it keeps no
// mutable state after DoInit and is used on the thread that paints.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/model/EAutoStyleSheetType.h"
#include "forms/model/detail/VLegacyPatterns.h"
#include "forms/drawing/VIObj.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VAffineTransform.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VWindowAlignment.h"

namespace ovak {
class V8ZColor;
class VPictureData_Animator;
class VFont;
class VGraphicContext;
}  // namespace ovak

struct obj;
class VFormObject;
class VI_BevelInfoBlock;
class VI_ThermoRulerInfoBlock;

namespace gcvi {
// The black and white of the drawing handlers' defaults.
inline const ovak::VColor kBlack(0, 0, 0, 255);
inline const ovak::VColor kWhite(255, 255, 255, 255);
// Rectangles the drawing refuses: empty, not finite or beyond any page.
bool IsDrawable(const ovak::VRect& inRect);
}   // namespace gcvi

// Option bits of DrawText and MeasureText.
enum : uint32_t {
    kVI_TextTruncateEnd = 0x02,
    kVI_TextTruncateEnd2 = 0x04,
    kVI_TextTruncateMiddle = 0x08,
    kVI_TextSingleLine = 0x10,
    kVI_TextBoxOption4 = 0x20,
    kVI_TextInactive = 0x40,
    kVI_TextDisabled = 0x80,
    kVI_TextContextColor = 0x100,
};

class GCVI_Handler : public ovak::VObject {
public:
    explicit GCVI_Handler(short inLook) : fLook(inLook) {}
    ~GCVI_Handler() override;
    GCVI_Handler(const GCVI_Handler&) = delete;
    GCVI_Handler& operator=(const GCVI_Handler&) = delete;

    short GetLook() const { return fLook; }

    // ---- Public entry points
    void Init() { DoInit(); }
    void Deinit() { DoDeinit(); }
    void InitPictures() { DoInitPictures(); }
    void Draw(ovak::VGraphicContext* inContext, VIObj& ioObj, VI_ActivateState inState);
    void DrawVIObj(VIObj& ioObj);
    void GetBackgroundBounds(ovak::VGraphicContext* inContext, VIObj& ioObj, ovak::VRect& outRect);
    void GetInvalRect(const VFormObject& inObject, ovak::VRect& outRect, bool inFlag,
                      ovak::VGraphicContext* inContext);
    int32_t GetBestSize(ovak::VGraphicContext* inContext, VIObj& ioObj, ovak::VPointOf<double>& outSize,
                        short inLimit);
    void GetCol(VIObj& ioObj, ovak::VColor& outFore, ovak::VColor& outBack, VI_ActivateState inState);
    void SetCol(ovak::VGraphicContext* inContext, VIObj& ioObj, VI_ActivateState inState);
    void TestFocus(VIObj& ioObj);
    void GetComboTERect(VIObj& ioObj, ovak::VRect& outRect);
    void DrawFakeScrollBar(ovak::VGraphicContext* inContext, ovak::VRect& inRect);
    static void SetColRGBWithProc(ovak::VGraphicContext* inContext, const ovak::V8ZColor& inFore,
                                  const ovak::V8ZColor& inBack, GCVI_Handler* inHandler, bool inDesign);
    // The automatic font of a runtime form object record (retained; null
    // for a null record).
    static ovak::VFont* RetainSystemFont(obj** inRecord, EAutoStyleSheetType inSheet, double inScale);
    // The drawing kind and object type passed on for a record's object
    // type (and active object type); false when the record's own handler
    // and rectangle are not used.
    static bool GetSystemFontKind(int inRecordType, int inActiveType, short& outKind, int& outObjectType);
    // What the outline control takes of the default look: the width of a
    // scroll bar, the disclosure triangle in a button (orientation 6
    // expanded, 0 collapsed) and the frame around an in-place editor.
    static double GetLookScrollBarWidth();
    static void DrawTreeDisclosure(ovak::VGraphicContext& ioContext, const ovak::VRect& inButton, short inOrientation);
    static void DrawEditTextFrame(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds);

    // The best size of a boolean: two radio buttons side by side, or one
    // check box (the kind is left at 5 or 6; the caller restores it).
    int32_t _GetBestSizeForBoolObject(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit);

    // ---- Virtual operations, in the order of the virtual table
    virtual void DoInit() {}
    virtual void DoInitPictures() {}
    virtual void DoDeinit() {}
    virtual short DoGetBaseLine(VIObj& ioObj);
    virtual void DoGetBackgroundBounds(VIObj& ioObj, Rect& outRect);
    virtual void DoGetBackgroundBounds(VIObj& ioObj, ovak::VRect& outRect);
    virtual void DoGetInvalRect(const VFormObject& inObject, ovak::VRect& outRect, bool inFlag,
                                ovak::VGraphicContext* inContext);
    virtual void DoSetCol(VIObj& ioObj);
    virtual void DoGetCol(VIObj& ioObj, ovak::VColor& outFore, ovak::VColor& outBack);
    virtual bool DoTestFocus(VIObj& ioObj);
    virtual int32_t DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit);
    virtual ovak::VFont* RetainSystemFont(VIObj* inObj, double inScale);
    virtual ovak::VFont* RetainSystemFont(short inKind, unsigned char inObjectType, double inScale,
                                          EAutoStyleSheetType inSheet, ovak::VRect* inRect);
    virtual bool SupportMouseOver(VIObj&) { return false; }
    virtual bool GetTextRectForEditInPlace(VIObj&, const ovak::VPointOf<double>&, ovak::VRect&) { return false; }
    virtual bool IsAppThemed() { return false; }
    virtual void DoGetComboTERect(VIObj& ioObj, ovak::VRect& outRect);
    virtual void DrawHListDisclosure(Rect&, short) {}
    virtual void GetHListDisclosureSize(short, short& outWidth, short& outHeight);
    virtual int IncrementIndeterminateProgressPhase(VI_ThermoRulerInfoBlock& ioBlock, int& outDelay);
    // A click on a tab control: fData receives the newly chosen tab or -1.
    virtual void TrackTabControl(VIObj& ioObj, const ovak::VPointOf<double>& inPoint);
    virtual short GetClickPart(VIObj& ioObj, Point inPoint, Rect* outRect);
    virtual short GetClickPart(VIObj& ioObj, const ovak::VPointOf<double>& inPoint, ovak::VRect* outRect);

    virtual void xDraw_Background(VIObj& ioObj) = 0;
    virtual void xDraw_PushButton(VIObj& ioObj) = 0;
    virtual void xDraw_CheckBoxOrRadio(VIObj& ioObj) = 0;
    virtual void xDraw_Area(VIObj& ioObj) = 0;
    virtual void xDraw_Rect(VIObj& ioObj) = 0;
    virtual void xDraw_RoundRect(VIObj& ioObj) = 0;
    virtual void xDraw_ProgressBar(VIObj& ioObj) = 0;
    virtual void xDraw_Stepper(VIObj& ioObj) = 0;
    virtual void xDraw_Ruler(VIObj& ioObj) = 0;
    virtual void xDraw_TabControl(VIObj& ioObj) = 0;
    virtual void xDraw_ButtonGrid(VIObj& ioObj) = 0;
    virtual void xDraw_Combo(VIObj& ioObj) = 0;
    virtual void xDraw_Popup(VIObj& ioObj) = 0;
    virtual void xDraw_GroupBox(VIObj& ioObj) = 0;
    virtual void xDraw_3DFrameButton(VIObj& ioObj) = 0;
    virtual void xDraw_Dial(VIObj& ioObj);
    virtual void xDraw_Line(VIObj& ioObj) = 0;
    virtual void xDraw_Bool(VIObj& ioObj);
    virtual void xDraw_Oval(VIObj& ioObj) = 0;
    // A splitter: the line along its adjusted rectangle (style 0 draws nothing).
    virtual void xDraw_Slider(VIObj& ioObj);
    virtual void xDraw_ScrollBar(VIObj&) {}
    virtual void xDraw_Bevel(VIObj& ioObj);
    virtual void xDraw_Inversable(VIObj& ioObj);
    virtual void xDraw_RadioImage(VIObj& ioObj);
    virtual void xDraw_DragHilite(VIObj&) {}
    virtual void xDraw_OldPopupMenu(VIObj&) {}
    virtual bool IsDarkMode() { return false; }
    virtual void DoSystemAppearanceChanged() {}
    virtual int GetStampAppearance() const { return -1; }
    virtual bool SupportInactiveState(VIObj&) { return false; }
    virtual void DrawText(VIObj& ioObj, const ovak::VString& inText, const ovak::VRect& inBox, ovak::AlignStyle inH,
                          ovak::AlignStyle inV, unsigned inOptions, int inAngle, const ovak::VColor* inColor);
    virtual void MeasureText(VIObj& ioObj, const ovak::VString& inText, double& outWidth, double& outHeight,
                             unsigned inOptions);
    virtual void xBuildTabRect(VIObj& ioObj) = 0;
    virtual bool DoResolveAutomaticColor(int inKind, ovak::VColor& ioColor, EAutoStyleSheetType inSheet);
    virtual void GetTheCol(const ovak::V8ZColor& inColor, ovak::VColor& outColor, bool inWhite,
                           EAutoStyleSheetType inSheet);
    virtual bool FindRect4ItemInGrid(ovak::VRect* inGrid, short inItem, short inColumns, short inRows,
                                     ovak::VRect* outRect);
    virtual void HiliteInGridStruct(ovak::VGraphicContext* ioContext, ovak::VRect* inGrid, short inItem,
                                    short inColumns, short inRows, bool inPressed);
    virtual bool UseOffscreenWhenPrinting(VIObj&, ovak::VGraphicContext*) { return false; }
    virtual bool _DrawInvisiblePopup(VIObj& ioObj);
    virtual void _BevelGetContentVRect(VIObj& ioObj, VI_BevelInfoBlock& ioBlock);
    virtual void _DrawBevelPopupArrow(VIObj&, const ovak::VRect&, VI_DrawState, bool, int) {}
    virtual void _DrawButtonFrame(VIObj&, Rect&, VI_DrawState, bool, int, short) {}
    virtual void _DrawButtonFrame(VIObj& ioObj, const ovak::VRect& inRect, VI_DrawState inState, bool inEnabled,
                                  int inStyle, short inPopupMode);
    virtual bool _DoPrepareBevelTextColor(VIObj&, VI_DrawState, bool, int, short, bool&) { return false; }
    virtual short _TryDrawSystemAppearance(VIObj& ioObj) { return short(ioObj.fStyle); }
    virtual bool _SupportInactiveState(VIObj&) { return true; }
    virtual bool _IsActive(VIObj&) { return true; }

    // ---- Shared routines
    void _PrepareBevelTextColor(VIObj& ioObj, VI_DrawState inState, bool inEnabled, int inStyle, short inPopupMode,
                                bool& ioDone);
    void UpdateTextOption(VIObj& ioObj, unsigned& ioOptions);
    // The same drawing and measuring on any context, without a description.
    static void DrawText(ovak::VGraphicContext& ioContext, const ovak::VString& inText, const ovak::VRect& inBox,
                         ovak::AlignStyle inH, ovak::AlignStyle inV, unsigned inOptions, int inAngle,
                         const ovak::VColor* inColor);
    static void MeasureText(ovak::VGraphicContext& ioContext, const ovak::VString& inText, double& outWidth,
                            double& outHeight, unsigned inOptions);
    static void DrawPopupArrow(ovak::VGraphicContext& ioContext, const ovak::VRect& inBox, short inSize, bool inFlag);
    static void _DrawPetiteFleche(ovak::VGraphicContext* ioContext, const ovak::VRect& inBox, short inDirection);
    static void _DrawLine(ovak::VGraphicContext* ioContext, const ovak::VRect& inBox, short, short,
                          unsigned char inOptions);
    // A graduation label: the number in the database's format, then in the
    // block's label format.
    static void _FormatRulerLabel(VIObj& ioObj, const VI_ThermoRulerInfoBlock& inBlock, double inNumber,
                                  ovak::VString& outLabel);
    // One frame of an indeterminate progress animation (the range block's
    // phase, counted round the frames) in the description's rectangle.
    void _DrawChasingArrowAnimation(VIObj& ioObj, const ovak::VPictureData_Animator& inAnimation);
    void _DrawRulerUnit(VIObj& ioObj, VI_ThermoRulerInfoBlock& ioBlock, short inLength, bool inNoLabels,
                        bool inHalfOffset);

    // Geometry shared by the handlers.
    static short FindValueInGrid(const ovak::VRect& inGrid, short inColumns, short inRows, short inCurrent,
                                 const ovak::VPointOf<double>& inPoint);
    static void AdjustSliderRect(VIObj& ioObj);
    // Scrolls the tab strip so that the current tab shows.
    void _TabControl_ForceShowCurrentItem(VIObj& ioObj);
    // The outline of the tab strip and the current tab, within the clip
    // (new; the caller deletes it).
    ovak::VRegion* _TabGetVRegion(VIObj& ioObj);
    // Bounds of a range control with its graduations and labels (dials
    // leave the bounds as they are); inExtent is the bar's thickness.
    void DoGetThermoRulerBackgroundBounds(VIObj& ioObj, Rect& outBounds, int inExtent);
    void DoGetThermoRulerBackgroundBounds(VIObj& ioObj, ovak::VRect& outBounds, int inExtent);

    // Colour and pattern arithmetic.
    static const QDPattern& QDGetPatBlack();
    static const QDPattern& QDGetPatWhite();
    static bool GetLineDashPattern(short inIndex, std::vector<double>& outPattern);
    static int GetLineDashPatternIndex(const QDPattern& inPattern);
    static int GetFillColorMergeAlpha(const QDPattern& inPattern);
    static void MakeFillColor(const QDPattern& inPattern, ovak::VColor inFore, const ovak::VColor& inBack,
                              ovak::VColor& outColor);
    static void MakeFillColor(short inAlpha, ovak::VColor inFore, const ovak::VColor& inBack, ovak::VColor& outColor);
    static void GetOfficeHiliteColor(ovak::VColor& outColor, int inAlpha);
    static ovak::VColor xCalculateOfficeHiliteColor(const ovak::VColor& inFirst, const ovak::VColor& inSecond,
                                                    int inAlpha, bool inWhiteCheck);
    static ovak::VColor _GetMiddleColor(const ovak::VColor& inFirst, const ovak::VColor& inSecond);
    static ovak::VColor _GetMiddleColor(VIObj& inObj);

protected:
    // The colour of an automatic kind as this handler resolves it (black
    // when nothing resolves it).
    ovak::VColor AutomaticColor(short inKind, bool inPrinting = false);

private:
    short fLook;
};

// Rotates the drawing of a text by a whole number of degrees about the
// centre its box gives; puts the transform and the clip back when it goes.
class StTextRotate {
public:
    StTextRotate(ovak::VGraphicContext& ioContext, int inAngle, const ovak::VRect& inBox);
    ~StTextRotate();
    StTextRotate(const StTextRotate&) = delete;
    StTextRotate& operator=(const StTextRotate&) = delete;
    const ovak::VRect& GetTextRect() const { return fTextRect; }

private:
    ovak::VGraphicContext& fContext;
    int fAngle;
    ovak::VAffineTransform fSavedTransform;
    ovak::VRect fTextRect;
};
