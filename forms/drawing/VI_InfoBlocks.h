// The parameter blocks of the controls whose settings do not fit in a
// drawing description, each read from the control's ";"-separated
// parameter text: bevel buttons (title, pictures, positions, style, pop-up
// mode), range controls (progress indicators, rulers, dials, steppers:
// range, steps, graduations, options) and scroll bars.
// Thread rule: a block belongs to one form object or one drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

namespace ovak {
class V8ZDatabase;
class VGraphicContext;
}   // namespace ovak

class VIObj;
class V8ZPictureProxy;
template <class Block>
class VI_InfoBlockOwner;

class VI_BevelInfoBlock : public ovak::VObject {
public:
    static constexpr int kItemCount = 13;

    VI_BevelInfoBlock();
    explicit VI_BevelInfoBlock(VIObj& inObj);
    ~VI_BevelInfoBlock() override;

    void _Init();
    void FromVIObject(VIObj& inObj, bool inReset);
    // False flags: the pictures need not be loaded again.
    void ReadParam(const ovak::VString& inText, bool& outReloadIcon, bool& outReloadBackground);
    void _ParseTitle();
    // A new picture reference for a reference text (a bare name is a file
    // of the database's resources), or null: empty, or it does not load.
    V8ZPictureProxy* _LoadBitmap(const ovak::VString& inReference) const;
    void xLoadIcon();
    void xLoadBackgroundPicture();
    // Reloads the pictures whose files changed; true when one was.
    bool Synchronize();
    void PrepareDrawing(VIObj& ioObj);
    void InitVRect(VIObj& ioObj);
    // The source rectangles of the icon and background for the draw state.
    void _UpdateBitmapIconRect(VIObj& ioObj);
    bool CanHandleClick() const;
    // The size the laid-out content asks for when the block was laid out in
    // a square room inRoom wide: the room less the content area, plus the
    // union of the title and icon areas shown. False when either side is
    // not positive (no proposal).
    bool GetContentBestSize(double inRoom, int16_t& outWidth, int16_t& outHeight) const;
    short HitTest(const ovak::VPointOf<double>& inPoint) const;
    bool HasIcon() const { return fIconPicture != nullptr; }
    bool HasBackground() const { return fBackgroundPicture != nullptr; }
    const V8ZPictureProxy* GetIconPicture() const { return fIconPicture.get(); }
    const V8ZPictureProxy* GetBackgroundPicture() const { return fBackgroundPicture.get(); }

    bool fParametersRead;
    bool fNeedsLayout;
    ovak::VString fTitle;
    ovak::VString fIconReference;
    std::unique_ptr<V8ZPictureProxy> fIconPicture;
    int16_t fIconWidth = 0;
    int16_t fIconHeight = 0;
    int16_t fStates;
    ovak::VString fBackgroundReference;
    std::unique_ptr<V8ZPictureProxy> fBackgroundPicture;
    int16_t fBackgroundWidth = 0;
    int16_t fBackgroundHeight = 0;
    int16_t fTitlePosition;
    bool fTitleVisible;
    bool fIconVisible;
    int16_t fStyle;
    int16_t fHorizontalMargin;
    int16_t fVerticalMargin;
    int16_t fPressedOffset;
    ovak::VRect fTitleRect;
    ovak::VRect fIconRect;
    ovak::VRect fIconSourceRect;
    ovak::VRect fBackgroundSourceRect;
    ovak::VRect fPopupArrowRect;
    ovak::VRect fBounds;
    ovak::VRect fContentRect;
    bool fMultiLine;
    int16_t fPopupMode;
    bool fUnderlineWhenPressed;
    // The form object keeping the block; null for a block of a drawing.
    VI_InfoBlockOwner<VI_BevelInfoBlock>* fFormObject = nullptr;
    ovak::V8ZDatabase* fDatabase = nullptr;
};

class VI_ThermoRulerInfoBlock : public ovak::VObject {
public:
    explicit VI_ThermoRulerInfoBlock(VIObj& inObj);
    ~VI_ThermoRulerInfoBlock() override;

    void FromVIObject(VIObj& inObj, bool inFlag);
    void ReadParam(const ovak::VString& inText);
    // The value clamped to the range.
    double GetValue(bool inFromObject) const;
    [[nodiscard]] bool Increment(bool inClamp);
    [[nodiscard]] bool Decrement(bool inClamp);
    void _CalcTicksMark();
    void _CalcThumbPos();
    // The bar or track inside the rectangle, leaving room for graduations
    // and labels measured on the context (dials take the simpler band).
    void _CalcRect(ovak::VGraphicContext* inContext);
    // A new rectangle: the bar, the thumb and the graduations again
    // (steppers keep the rectangle as given).
    void RecalcRect(ovak::VGraphicContext* inContext, const ovak::VRect& inRect);
    // The value under a point (dials by its angle); true when it changed.
    bool UpdateValueFromPoint(const ovak::VPointOf<double>& inPoint);
    static void _PtToAngle(const ovak::VRect& inRect, const ovak::VPointOf<double>& inPoint, short* outAngle);
    static void _MapPt(ovak::VPointOf<double>& ioPoint, const ovak::VRect& inFrom, const ovak::VRect& inTo);
    bool CallOnDataChange() const { return fOptions >= 32; }
    bool IsInvisible() const { return fOptions == 63; }

    int16_t fVariant = 2;   // 1 dial, 2 the others
    // The form object keeping the block; null for a block of a drawing.
    VI_InfoBlockOwner<VI_ThermoRulerInfoBlock>* fFormObject = nullptr;
    int16_t fKind = 0;
    ovak::VRect fRect;
    double fValue = 0;
    double fMinimum = 0;
    double fMaximum = 0;
    double fGraduationStep = 0;
    double fStep = 0;
    double fGraduationSpacing = 0;
    int16_t fOptions = 0;
    int32_t fStepperOption = 0;
    ovak::VString fLabelFormat;
    bool fShowGraduations = false;
    bool fShowLabels = false;
    bool fLabelsBefore = false;
    bool fVertical = false;
    bool fBarberPole = false;
    int32_t fAnimationPhase = 0;
    int16_t fThumbPosition = 0;
    bool fGraduationsDrawable = false;
    double fGraduationCount = 0;
    double fGraduationPixelSpacing = 0;
    int16_t fThumbWidth = 0;
    int16_t fThumbHeight = 0;
    int16_t fBarSize = 0;
    ovak::VRect fSecondRect;
};

class VI_ScrollBarInfoBlock : public ovak::VObject {
public:
    explicit VI_ScrollBarInfoBlock(VIObj& inObj);
    ~VI_ScrollBarInfoBlock() override;

    void FromVIObject(VIObj& inObj, bool inFlag);
    void ReadParam(const ovak::VString& inText);
    int16_t GetValue() const { return int16_t(fValue); }
    bool CallOnDataChange() const { return fCallOnChange != 0; }

    // The form object keeping the block; null for a block of a drawing.
    VI_InfoBlockOwner<VI_ScrollBarInfoBlock>* fFormObject = nullptr;
    ovak::VRect fRect;
    bool fVertical = false;
    int32_t fValue = 0;
    int32_t fMinimum = 0;
    int32_t fMaximum = 0;
    int32_t fLineStep = 0;
    int32_t fPageSize = 0;
    int32_t fPageStep = 0;
    int32_t fTrackLength = 0;
    int16_t fCallOnChange = 0;
};
