// VIObj: the flat drawing description of one control (kind, rectangles,
// value and state, colours, font, texts, links back to its source), built
// on the stack for one drawing or one tracking and handed to a drawing
// handler (GCVI_Handler), which never reads the form object itself.
// VIObj_GraphicContext holds the toolbox graphic context around a drawing:
// it opens a drawing pass, saves the state and sets the text rendering
// options the handlers draw with, and puts everything back at the end.
// VI_InfoBlockRef reaches the parameter block of a control: the one its
// form object keeps, or one made from the description for the drawing.
// Thread rule: a description is used on the thread that draws the form and
// never shared.
#pragma once

#include <cstdint>

#include "forms/model/EAutoStyleSheetType.h"
#include "forms/model/V8ZColor.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/MacLegacyTypes.h"
#include "values/context/VFormObject.h"

namespace ovak {
class VFileSystemNamespace;
class VFontMetrics;
class VGraphicContext;
class VLayoutObjectDrawingSpec;
class VLayoutObjectFontSpec;
class V8ZDatabase;
}  // namespace ovak

class GCVI_Handler;
class VFormContext;
class VFormObject_runtime;
class VI_TabInfoBlock;
struct BinaryUnion;

using VI_DrawState = int32_t;
using VI_ActivateState = int32_t;

// Drawing kinds (fKind).
enum : uint16_t {
    kVI_Background = 0,
    kVI_Line = 1,
    kVI_Rect = 2,
    kVI_GroupBox = 3,
    kVI_PushButton = 4,
    kVI_Radio = 5,
    kVI_CheckBox = 6,
    kVI_Bool = 7,
    kVI_Area = 8,
    kVI_Oval = 9,
    kVI_RoundRect = 10,
    kVI_ProgressBar = 11,
    kVI_Ruler = 12,
    kVI_Dial = 13,
    kVI_DropDown = 14,
    kVI_Bevel = 15,
    kVI_ButtonGrid = 16,
    kVI_Splitter = 17,
    kVI_TabControl = 18,
    kVI_Combo = 19,
    kVI_ScrollBar = 20,
    kVI_Inversable = 21,
    kVI_RadioPicture = 22,
    kVI_PictureButton = 23,
    kVI_Stepper = 24,
    kVI_ArrayPopup = 25,
};

// State flags (fFlags).
enum : uint16_t {
    kVI_FlagEnabled = 0x01,
    kVI_FlagFocus = 0x02,
    kVI_FlagEnterable = 0x04,
    kVI_FlagDefaultButton = 0x08,
    kVI_FlagThreeState = 0x10,
    kVI_FlagDragHilite = 0x20,
    kVI_FlagFocusRing = 0x40,
};

// The text rendering option bits the holder clears (0x30) and sets (0x10)
// for the length of a drawing.
constexpr uint32_t kVI_TextOptionsCleared = 0x30;
constexpr uint32_t kVI_TextOptionsSet = 0x10;

class VIObj_GraphicContext {
public:
    VIObj_GraphicContext() = default;
    virtual ~VIObj_GraphicContext();
    VIObj_GraphicContext(const VIObj_GraphicContext&) = delete;
    VIObj_GraphicContext& operator=(const VIObj_GraphicContext&) = delete;

    void Init(ovak::VGraphicContext* inContext, bool inFlag, bool inPrinting);
    void Deinit(bool inFlag);
    ovak::VGraphicContext* GetGraphicContext() const { return fContext; }
    bool IsSetUp() const { return fIsSetUp; }
    bool IsPrinting() const { return fPrinting; }
    bool IsFontScaledByContext() const { return fFontScaledByContext; }

    void UseFont(const ovak::VString& inName, short inSize, short inFace, bool inScaleForPrinting);
    static void SetGraphicContextFont(ovak::VGraphicContext& ioContext, const ovak::VString& inName, short inSize,
                                      short inFace);

    void BeginNatifDraw();
    void EndNatifDraw();
    void* GetCGContext() const { return fNativeContext; }
    // New metrics of the current font (the caller deletes them); null
    // outside the set-up.
    ovak::VFontMetrics* GetFontMetrics() const;

private:
    bool fIsSetUp = false;
    bool fPrinting = false;
    bool fFontScaledByContext = false;
    ovak::VGraphicContext* fContext = nullptr;
    uint32_t fSavedTextOptions = 0;
    void* fNativeContext = nullptr;
    int32_t fNativeDrawCount = 0;
};

class VIObj : public ovak::VObject {
public:
    VIObj();
    // The description of a form object, with the tracked look while a click
    // on it is followed. This and the filling below are the objects' own
    // (objects/VIObjFromFormObject.cpp): the handlers never read an object.
    explicit VIObj(VFormObject& inObject);
    ~VIObj() override;
    VIObj(const VIObj&) = delete;
    VIObj& operator=(const VIObj&) = delete;

    void _Init();
    // Fills the description from a runtime form object: its rectangle,
    // title, the filling of its record type, roll-over look.
    void FromFormObject(VFormObject& inObject);
    // Only the object type, the kind and (entries) the value kind, as a
    // handler would see the object.
    void SetObjectKindAndType(const VFormObject& inObject);

    void SetRect(const Rect& inRect);
    void SetVRect(const ovak::VRect& inRect);
    void InsetRect(short inDx, short inDy);
    void SetColors(const ovak::VLayoutObjectDrawingSpec& inSpec);
    void SetFont(const ovak::VLayoutObjectFontSpec& inSpec);
    void SetFormat(const BinaryUnion* inFormat);
    void Set8ZObjectType(char inType, bool inSetKind);
    void SetFormObject(VFormObject* inObject);
    void SetDatabase(ovak::V8ZDatabase* inDatabase) { fDatabase = inDatabase; }
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    void SetPrinting(bool inPrinting) { fPrinting = inPrinting; }
    void SetFileSystemNameSpace(ovak::VFileSystemNamespace* inNamespace);
    ovak::VFileSystemNamespace* GetFileSystemNameSpace() const { return fFileSystemNamespace; }
    void SetAnimationStartTime(double& ioTime);

    // Drawing entry points: forwarded to the chosen handler.
    void VIDraw(ovak::VGraphicContext* inContext, VI_ActivateState inState, GCVI_Handler* inHandler = nullptr);
    void VIGetColor(ovak::VColor& outFore, ovak::VColor& outBack, GCVI_Handler* inHandler = nullptr);
    void VIGetColor(RGBColor& ioFore, RGBColor& ioBack, GCVI_Handler* inHandler = nullptr);
    void VISetColor(ovak::VGraphicContext* inContext, VI_ActivateState inState, GCVI_Handler* inHandler = nullptr);
    void VITestFocus(GCVI_Handler* inHandler = nullptr);
    short VIGetClickPart(Point inPoint, Rect* outRect, GCVI_Handler* inHandler = nullptr);
    int32_t VIGetBestSize(ovak::VGraphicContext* inContext, ovak::VPointOf<double>& outSize, int inLimit,
                          GCVI_Handler* inHandler = nullptr);
    void VIGetBackgroundBounds(ovak::VGraphicContext* inContext, ovak::VRect& outRect,
                               GCVI_Handler* inHandler = nullptr);
    void VIGetComboTERect(ovak::VRect& outRect, GCVI_Handler* inHandler = nullptr);
    bool VIGetTextRectForEditInPlace(const ovak::VPointOf<double>& inPoint, ovak::VRect& outRect,
                                     GCVI_Handler* inHandler = nullptr);

    // The graphic context bracket of the handlers.
    void InitGC(ovak::VGraphicContext* inContext, VI_ActivateState inState, bool inFlag);
    void DeinitGC(bool inFlag);
    void ApplyFontSettings(bool inScaleForPrinting);
    bool IsPrinting() const;
    bool IsParentWindowActive() const { return fActiveState == 1; }
    void SetActiveState(VI_ActivateState inState);

    // The description's own handler, else the caller's, else the
    // appearance manager's screen handler.
    GCVI_Handler* xGetHandler(GCVI_Handler* inHandler) const;

    void GetMinMax(double& outMin, double& outMax) const;
    bool GetBoolObjectString(ovak::VString& ioFirst, ovak::VString& ioSecond) const;
    bool IsInvisibleFormat() const;
    ovak::AlignStyle GetOVAKJustification() const;
    short AjustCornerRadius(ovak::VRect inRect, int inRadius, int inUnused) const;
    // A corner radius for a rectangle: at most half its shorter side, at
    // least inMinimum (rounded shapes and controls share the rule).
    static int16_t ClampCornerRadius(const ovak::VRect& inRect, int32_t inRadius, int32_t inMinimum);

    bool IsEnabled() const { return (fFlags & kVI_FlagEnabled) != 0; }
    void SetFlag(uint16_t inFlag, bool inOn) { fFlags = uint16_t(inOn ? fFlags | inFlag : fFlags & ~inFlag); }

    // The filling operations of FromFormObject, by record type.
    void xFromGraphObj(VFormObject_runtime& inObject);
    void xFromTextObj(VFormObject_runtime& inObject);
    void xFrom8ZField(VFormObject_runtime& inObject);
    void xFrom8ZVar(VFormObject_runtime& inObject);
    void xFromMultiSais(VFormObject_runtime& inObject);
    void xFromGrilleObj(VFormObject_runtime& inObject);
    void xFromGroupObj(VFormObject_runtime& inObject);
    void xFromGridTool(VFormObject_runtime& inObject);
    void xFromWebView(VFormObject_runtime& inObject);
    void xFromWrite(VFormObject_runtime& inObject);

    // Members, in this order.
    VI_DrawState fDrawState = 0;
    VI_ActivateState fActiveState = 0;
    double fScaleFactor;
    uint8_t fValueKind;
    int8_t fObjectType;
    uint16_t fKind = 0;
    uint16_t fStyle = 0;
    uint16_t fFlags;
    uint16_t fUnhandledStyle;
    VIObj_GraphicContext fGC;
    bool fInEditor;
    bool fPrinting;
    uint16_t fVarDrawingMode;
    bool fTransparent;
    bool fHasFont;
    ovak::VString fFontName;
    int16_t fFontSize = 0;
    int16_t fFontFace = 0;
    bool fAutomaticFont;
    int32_t fAutoStyleSheet;
    int32_t fJustification = 0;
    int16_t fLineWidth;
    int16_t fCornerRadius;
    ovak::V8ZColor fForeColor;
    ovak::V8ZColor fBackColor;
    ovak::VColor fDrawForeColor;
    ovak::VColor fDrawBackColor;
    int16_t fTrackResult = 0;
    int16_t fClickKind = 0;
    bool fReverseDiagonal = false;
    bool fOwnsTabBlock;
    VI_TabInfoBlock* fTabBlock;
    Rect fRect = {0, 0, 0, 0};
    ovak::VRect fVRect;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
    int32_t fValue;
    double fRealValue;
    int64_t fData;
    double fAnimationStartTime = 0;
    ovak::VString fFormat;
    ovak::VString fTitle;
    VFormObject* fFormObject;
    VFormContext* fFormContext;
    GCVI_Handler* fHandler;
    ovak::V8ZDatabase* fDatabase;
    ovak::VFileSystemNamespace* fFileSystemNamespace;
};

// 16 grey levels of three 16-bit components: black, white, then 0xEEEE
// down to 0x1111.
extern const uint16_t sPlatinumGrayRamp[16][3];
// The grey of a level (0 to 15; outside, black), opaque.
void GetGray(short inLevel, ovak::VColor& outColor);
// The appearance code of a handler (null: the screen handler).
short GetLookFromVIProc(GCVI_Handler* inHandler);

// A form object that keeps the parameter block of its control between two
// drawings. The objects that keep one implement it, so that the drawing
// reaches the block without knowing the object's class.
template <class Block>
class VI_InfoBlockOwner {
public:
    // The block kept; null when there is none yet.
    virtual Block* GetInfoBlock() const = 0;

protected:
    ~VI_InfoBlockOwner() = default;
};

// The parameter block of a control: the one the form object keeps when the
// description has a form object holding one, else one made from the
// description, owned and deleted here.
template <class Block>
class VI_InfoBlockRef : public ovak::VObject {
public:
    explicit VI_InfoBlockRef(VIObj& inObj)
    {
        if (auto* owner = dynamic_cast<VI_InfoBlockOwner<Block>*>(inObj.fFormObject))
            fBlock = owner->GetInfoBlock();
        if (fBlock == nullptr) {
            fBlock = new Block(inObj);
            fOwnsBlock = true;
        }
    }
    ~VI_InfoBlockRef() override
    {
        if (fOwnsBlock)
            delete fBlock;
    }
    VI_InfoBlockRef(const VI_InfoBlockRef&) = delete;
    VI_InfoBlockRef& operator=(const VI_InfoBlockRef&) = delete;

    Block* Get() const { return fBlock; }
    Block* operator->() const { return fBlock; }
    Block& operator*() const { return *fBlock; }
    bool OwnsBlock() const { return fOwnsBlock; }

private:
    Block* fBlock = nullptr;
    bool fOwnsBlock = false;
};
