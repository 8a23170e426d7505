// GCVI_Handler_Screen: the screen drawing handler (look 5). It keeps the
// theme rules of control drawing (draw states, the button draw information
// of a description, colours of automatic kinds, window background brushes,
// geometry from the metric table) and paints every control flat through
// VI_FlatPainter, in a light or a dark appearance. Printed descriptions
// are always drawn light.
// Thread rule: built by VI_Manager on the main thread and used on the
// thread that paints; the appearance changes only on that thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/detail/VI_FlatPainter.h"

namespace ovak {
class VWindow;
}
class V8ZPictureProxy;

// Process-wide settings of the theme geometry, filled by DoInit.
extern int32_t ThemeLargeTabHeight;
extern int32_t ThemeSmallTabHeight;
extern int32_t ThemeMetricMiniCheckBoxHeight;
extern int32_t ThemeLargeTabContentHeight;
extern int32_t ThemeSmallTabContentHeight;
extern int32_t ThemeMiniTabContentHeight;
extern int32_t ThemeMetricNormalProgressBarThickness;
extern int32_t ThemeMetricLargeProgressBarThickness;
extern int32_t ThemeMetricHSliderHeight;
extern int32_t ThemeMetricVSliderWidth;
extern int32_t ThemeMetricSmallHSliderHeight;
extern int32_t ThemeMetricSmallVSliderWidth;
extern int32_t ThemeMetricMiniHSliderHeight;
extern int32_t ThemeMetricMiniVSliderWidth;

class GCVI_Handler_Screen : public GCVI_Handler {
public:
    GCVI_Handler_Screen();
    ~GCVI_Handler_Screen() override;

    // The appearance the preference "gui.appearance" asks for ("dark" or
    // anything else for light); DoSystemAppearanceChanged follows it.
    static void SetRequestedAppearance(const ovak::VString& inName);
    static bool IsDarkAppearanceRequested();
    // The folder the pictures of DoInitPictures are read from (the
    // application's resources; "Images/Common/..." below it).
    static void SetPicturesFolder(const std::filesystem::path& inFolder);
    static const std::filesystem::path& GetPicturesFolder();

    // ---- Overrides
    void DoInit() override;
    void DoInitPictures() override;
    void DoDeinit() override;
    void DoGetBackgroundBounds(VIObj& ioObj, ovak::VRect& outRect) override;
    void DoGetInvalRect(const VFormObject& inObject, ovak::VRect& outRect, bool inFlag,
                        ovak::VGraphicContext* inContext) override;
    void DoGetCol(VIObj& ioObj, ovak::VColor& outFore, ovak::VColor& outBack) override;
    bool DoTestFocus(VIObj& ioObj) override;
    int32_t DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit) override;
    bool SupportMouseOver(VIObj& ioObj) override;
    bool GetTextRectForEditInPlace(VIObj& ioObj, const ovak::VPointOf<double>& inPoint, ovak::VRect& outRect) override;
    void DoGetComboTERect(VIObj& ioObj, ovak::VRect& outRect) override;
    short GetClickPart(VIObj& ioObj, const ovak::VPointOf<double>& inPoint, ovak::VRect* outRect) override;
    using GCVI_Handler::GetClickPart;
    // The value of a scroll bar after a click or a drag that started on a
    // click part (3, 4 arrows; 5, 6 pages; 7 the thumb dragged from inFrom
    // to inTo), from inStartValue; always within minimum ... maximum - page.
    int32_t TrackScrollBar(VIObj& ioObj, short inPart, const ovak::VPoint& inFrom, const ovak::VPoint& inTo,
                           int32_t inStartValue);

    void xDraw_Background(VIObj& ioObj) override;
    void xDraw_PushButton(VIObj& ioObj) override;
    void xDraw_CheckBoxOrRadio(VIObj& ioObj) override;
    void xDraw_Area(VIObj& ioObj) override;
    void xDraw_Rect(VIObj& ioObj) override;
    void xDraw_RoundRect(VIObj& ioObj) override;
    void xDraw_ProgressBar(VIObj& ioObj) override;
    void xDraw_Stepper(VIObj& ioObj) override;
    void xDraw_Ruler(VIObj& ioObj) override;
    void xDraw_Dial(VIObj& ioObj) override;
    void xDraw_TabControl(VIObj& ioObj) override;
    void xDraw_ButtonGrid(VIObj& ioObj) override;
    void xDraw_Combo(VIObj& ioObj) override;
    void xDraw_Popup(VIObj& ioObj) override;
    void xDraw_GroupBox(VIObj& ioObj) override;
    void xDraw_3DFrameButton(VIObj& ioObj) override;
    void xDraw_Line(VIObj& ioObj) override;
    void xDraw_Oval(VIObj& ioObj) override;
    void xDraw_ScrollBar(VIObj& ioObj) override;
    bool IsDarkMode() override { return fIsDarkMode; }
    void DoSystemAppearanceChanged() override;
    int GetStampAppearance() const override { return fStampAppearance; }
    void xBuildTabRect(VIObj& ioObj) override;
    bool DoResolveAutomaticColor(int inKind, ovak::VColor& ioColor, EAutoStyleSheetType inSheet) override;
    bool FindRect4ItemInGrid(ovak::VRect* inGrid, short inItem, short inColumns, short inRows,
                             ovak::VRect* outRect) override;
    short _TryDrawSystemAppearance(VIObj& ioObj) override;
    void _BevelGetContentVRect(VIObj& ioObj, VI_BevelInfoBlock& ioBlock) override;
    void _DrawBevelPopupArrow(VIObj& ioObj, const ovak::VRect& inRect, VI_DrawState inState, bool inEnabled,
                              int inStyle) override;
    void _DrawButtonFrame(VIObj& ioObj, const ovak::VRect& inRect, VI_DrawState inState, bool inEnabled, int inStyle,
                          short inPopupMode) override;
    using GCVI_Handler::_DrawButtonFrame;
    bool _DoPrepareBevelTextColor(VIObj& ioObj, VI_DrawState inState, bool inEnabled, int inStyle, short inPopupMode,
                                  bool& ioDone) override;

    // ---- Theme rules
    VI_DrawState _GetDrawState(VIObj& ioObj);
    bool _GetInf(short inKind, ovak::VRect* inRect, VI_ButtonDrawInfo& outInfo);
    bool _GetInf(VIObj& ioObj, VI_ButtonDrawInfo& outInfo);
    virtual short _GuessIdealWindowBackgroundBrush(const ovak::VWindow* inWindow, bool inActive);
    virtual short _GetBackgroundType(VIObj& ioObj);
    // The natural size of a theme kind (false for a kind without one).
    bool _DoGetBackgroundBounds(uint16_t inThemeKind, double& outWidth, double& outHeight) const;
    // The rounded progress bar: a 6-thick track, its filled part rounded
    // at its leading end as the fraction nears 1.
    void _DrawProgressBar(VIObj& ioObj, const ovak::VRect& inRect, bool inHorizontal, double inFraction,
                          bool inEnabled);
    // Whether the chasing-arrow animation of a slot (0 large light, 1 small
    // light, 2 large dark, 3 small dark) was loaded, and its frame count.
    int GetChasingArrowFrames(int inSlot) const;
    // A text measured in a width (0: no limit).
    void _MeasureText(VIObj& ioObj, const ovak::VString& inText, double inWidth, double& outWidth, double& outHeight);
    // The box of group boxes and tab panes: a rounded rectangle blended
    // with multiply in light and screen in dark.
    void _DrawNewBox(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inDark);
    // A tab pane: the box moved up 2 and made 2 higher.
    void _DrawGroupBox(const ovak::VRect& inRect, ovak::VGraphicContext& ioContext, bool inPrinting);
    // Re-reads the appearance without touching the stamp.
    virtual void UpdateWanted();

    // A colour whose alpha is below 255 made opaque over the background (or
    // over white in light, black in dark, without one).
    ovak::VColor _ConvertAlphaToColor(const ovak::VColor& inColor, const ovak::VColor* inBackground) const;
    const ovak::VColor& GetFocusRingColor() const { return fFocusRingColor; }
    // The look the painter draws a description with (light while printing).
    VI_FlatPainter::Look GetLook(VIObj& ioObj);

    int32_t fListBoxFrameOutset = 0;
    int32_t fScrollBarWidth = -1;
    int32_t fScrollBarWidthCheck = -1;
    int32_t fLargeTabCapsWidth = 0;
    int32_t fSmallTabIconGap = 0;
    int32_t fMiniTabIconGap = 0;
    int32_t fSmallTabCapsWidth = 0;
    int32_t fMiniTabCapsWidth = 0;
    int32_t fImageWellThickness = 4;
    int32_t fFocusRectOutset = 4;
    bool fIsSystemVersion9 = false;
    bool fIsSystemVersion11 = false;
    bool fIsSystemVersion12 = false;
    bool fIsSystemVersion13 = false;
    int32_t fEditTextFrameOutset = 0;
    int16_t fComboHeight = 21;
    int16_t fMiniComboHeight = 15;
    int16_t fSmallComboHeight = 17;
    int32_t fPushButtonHeight = 0;
    int32_t fMiniPushButtonHeight = 0;
    int32_t fSmallPushButtonHeight = 0;

protected:
    // Rectangles the drawing takes (not empty, finite, not beyond a page).
    static bool IsDrawableRect(const ovak::VRect& inRect);
    // Draw states 0, 7 and 8 draw greyed titles.
    static bool IsGreyed(int32_t inState);
    // The description's legacy rectangle as a toolbox rectangle.
    static ovak::VRect IntegerRectOf(const VIObj& inObj);
    // The caps width, icon gap and tab size (0 large, 1 small, 3 mini) of
    // a tab height.
    void GetTabMetrics(int inTabHeight, int32_t& outCaps, int32_t& outGap, short& outSize) const;

private:
    ovak::VColor SystemColor(int inName, bool inPrinting) const;
    void _UpdateFocusColor();
    void DrawTitle(VIObj& ioObj, const ovak::VRect& inBox, ovak::AlignStyle inH, unsigned inOptions,
                   const ovak::VColor& inColor);

    ovak::VColor fShadowColor;
    ovak::VColor fLightShadowColor;
    ovak::VColor fHighlightColor;
    bool fSupportsDarkAppearance = false;
    bool fIsDarkMode = false;
    bool fAppearanceDark = false;
    ovak::VColor fFocusRingColor;
    int32_t fStampAppearance = -1;
    // The chasing-arrow animations: frames side by side in one picture.
    std::unique_ptr<V8ZPictureProxy> fChasingArrows[4];
    void ReleasePictures();
};
