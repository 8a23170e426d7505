// The drawing description of a control: defaults, rectangle setters that
// keep the legacy and toolbox rectangles in step, the graphic context
// holder and its bracket, fonts, the texts of booleans and ranges, the grey
// ramp and the handler choice of the entry points.
#include "forms/drawing/VIObj.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormObject.h"
#include "platform/core/VFileSystem.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"

using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VRect;
using ovak::VString;

namespace {

// The language's list separator (items of range formats).
constexpr ovak::UniChar kListSeparator = ';';
// String list of the default labels of booleans: 2 the first, 1 the second.
constexpr int kBoolLabelsList = 145;

}  // namespace

// ---- VIObj_GraphicContext

VIObj_GraphicContext::~VIObj_GraphicContext()
{
    // A bracket left open by a caller: give the context back as it was.
    if (fIsSetUp)
        Deinit(true);
}

// Opens the bracket that Deinit closes; the two must be called in pairs. A null context leaves the
// holder not set up, and UseFont and Deinit then do nothing.
void VIObj_GraphicContext::Init(VGraphicContext* inContext, bool inFlag, bool inPrinting)
{
    (void)inFlag;   // the drawing pass takes no option
    if (inContext == nullptr)
        return;
    // The holder keeps its own reference, so the caller may release its context right after this
    // call, as InitGC does.
    inContext->Retain();
    fContext = inContext;
    fContext->BeginContextUse();
    fContext->SaveContext();
    fSavedTextOptions = fContext->GetTextRenderingMode();
    // Bits are cleared before others are set, so a bit in both masks ends up set; the remaining
    // bits keep the context's own values.
    fContext->SetTextRenderingMode((fSavedTextOptions & ~kVI_TextOptionsCleared) | kVI_TextOptionsSet);
    fIsSetUp = true;
    fPrinting = inPrinting;
    fFontScaledByContext = fContext->IsFontScaledByContext();
}

void VIObj_GraphicContext::Deinit(bool inFlag)
{
    (void)inFlag;
    // Makes a repeated Deinit harmless, including the destructor's call after an explicit one.
    if (!fIsSetUp || fContext == nullptr)
        return;
    // Native drawing still open must end while fContext is valid, because EndNatifDraw hands the
    // native context back to it. Each call lowers the count, so the loop ends.
    while (fNativeDrawCount > 0)
        EndNatifDraw();
    // From here the steps of Init are undone in reverse order, and the reference is released last.
    fContext->SetTextRenderingMode(fSavedTextOptions);
    (void)fContext->RestoreContext();   // the state saved by Init is always there
    fContext->EndContextUse();
    fContext->Release();
    fContext = nullptr;
    fIsSetUp = false;
}

void VIObj_GraphicContext::UseFont(const VString& inName, short inSize, short inFace, bool inScaleForPrinting)
{
    if (fContext == nullptr)
        return;
    if (fPrinting && inScaleForPrinting) {
        double h = 1, v = 1;
        fContext->GetPrinterScale(h, v);
        // The resolution in whole dots per inch (a scale of 300/72 is 300).
        const int dpi = int(72 * h + 1e-6);
        // Converts points to printer dots, rounding down: at 300 dots per inch size 12 becomes 300
        // * 12 / 72 = 50, and size 10 becomes 41. The small amount added above keeps 299.9999 from
        // being cut to 299.
        inSize = short(dpi * inSize / 72);
    }
    SetGraphicContextFont(*fContext, inName, inSize, inFace);
}

void VIObj_GraphicContext::SetGraphicContextFont(VGraphicContext& ioContext, const VString& inName, short inSize,
                                                 short inFace)
{
    const ovak::VFontFace face = StyleToFontFace(uint8_t(inFace));
    VString name = inName;
    // An empty name falls back to the name of a standard font; the requested size and face still
    // apply.
    if (name.IsEmpty()) {
        ovak::VFont* standard = ovak::VFontMgr::RetainStdFont(2);
        if (standard != nullptr) {
            name = standard->GetName();
            standard->Release();
        }
    }
    ovak::VFont* font = ovak::VFontMgr::RetainFont(name, face, inSize, 72);
    // If no font can be found, the context keeps the one it had.
    if (font == nullptr)
        return;
    ioContext.SetFont(font, 1.0);
    font->Release();
}

void VIObj_GraphicContext::BeginNatifDraw()
{
    // Counted even without a context, so each Begin can be matched by an End. Only the first level
    // opens the native context; nested calls share it.
    ++fNativeDrawCount;
    if (fNativeContext == nullptr && fContext != nullptr)
        fNativeContext = fContext->BeginNativeContext();
}

void VIObj_GraphicContext::EndNatifDraw()
{
    // A surplus End is ignored, so the count never falls below zero.
    if (fNativeDrawCount <= 0)
        return;
    // Only the outermost End closes the native context: after two Begins the first End leaves the
    // count at 1 and the context open.
    if (--fNativeDrawCount == 0 && fNativeContext != nullptr) {
        if (fContext != nullptr)
            fContext->EndNativeContext(fNativeContext);
        fNativeContext = nullptr;
    }
}

// The caller owns the returned metrics and must delete them. Null means that no context is set up
// or the allocation failed.
ovak::VFontMetrics* VIObj_GraphicContext::GetFontMetrics() const
{
    if (fContext == nullptr)
        return nullptr;
    const ovak::VFont* font = fContext->GetFont();
    if (fContext->IsPrinting()) {
        double h = 1, v = 1;
        fContext->GetPrinterScale(h, v);
        // This undoes the enlargement made for printing: a pixel size of 50 at a scale of 300/72
        // comes back as 12. Testing h above zero guards the division, and a scale of 1 needs no
        // derived font.
        if (h > 0 && h != 1) {
            // Metrics in points of the page: the font at the inverse scale.
            ovak::VFont* scaled = font->DeriveFontSize(font->GetPixelSize() / h, 72, true);
            if (scaled != nullptr) {
                ovak::VFontMetrics* metrics = new (std::nothrow) ovak::VFontMetrics(scaled);
                scaled->Release();
                return metrics;
            }
        }
    }
    // Also reached when printing if the scaled font could not be derived; the metrics are then
    // those of the unscaled font.
    return new (std::nothrow) ovak::VFontMetrics(font);
}

// ---- VIObj

VIObj::VIObj()
{
    // _Init does not touch fDrawState, so the constructor sets it separately.
    _Init();
    fDrawState = 0;
    fOwnsTabBlock = false;
}

VIObj::~VIObj()
{
    // An owned tab block goes with the description whatever its kind has
    // become meanwhile (a kind changed after the block was made would
    // otherwise leak it).
    if (fOwnsTabBlock)
        delete fTabBlock;
    // Gives back the reference taken by SetFileSystemNameSpace.
    if (fFileSystemNamespace != nullptr)
        fFileSystemNamespace->Release();
}

// Sets pointers to null without releasing or deleting anything, so it suits only a description
// that does not yet own a tab block or a namespace.
void VIObj::_Init()
{
    fActiveState = 0;
    fScaleFactor = 1.0;
    fValueKind = 5;
    fObjectType = -1;
    fFlags = 0;
    fUnhandledStyle = 0;
    fInEditor = false;
    fPrinting = false;
    fVarDrawingMode = 0;
    fTransparent = false;
    fHasFont = false;
    fAutomaticFont = false;
    fAutoStyleSheet = 0;
    fLineWidth = 1;
    fCornerRadius = 5;
    // The description starts with automatic colours, while the drawing colours below start as
    // plain black on white.
    fForeColor = ovak::V8ZColor::sAutomaticLineColor;
    fBackColor = ovak::V8ZColor::sAutomaticFillColor;
    fDrawForeColor = VColor(0, 0, 0, 255);
    fDrawBackColor = VColor(255, 255, 255, 255);
    fOwnsTabBlock = false;
    fTabBlock = nullptr;
    fValue = 0;
    fRealValue = 0;
    fData = 0;
    fFormObject = nullptr;
    fFormContext = nullptr;
    fHandler = nullptr;
    fDatabase = nullptr;
    fFileSystemNamespace = nullptr;
}

void VIObj::SetRect(const Rect& inRect)
{
    // The integer rectangle, the floating one and the width and height describe the same area and
    // must change together; SetVRect and InsetRect keep the same rule.
    fRect = inRect;
    fVRect = VRect{double(inRect.left), double(inRect.top), double(inRect.right - inRect.left),
                   double(inRect.bottom - inRect.top)};
    fWidth = int16_t(inRect.right - inRect.left);
    fHeight = int16_t(inRect.bottom - inRect.top);
}

void VIObj::SetVRect(const VRect& inRect)
{
    fVRect = inRect;
    // Position and size are cut toward zero separately. With x 10.6 and width 20.7 the integer
    // rectangle runs from 10 to 30, although the exact right edge is 31.3; fVRect keeps the
    // fractions.
    const int16_t x = int16_t(std::trunc(inRect.x)), y = int16_t(std::trunc(inRect.y));
    fWidth = int16_t(std::trunc(inRect.width));
    fHeight = int16_t(std::trunc(inRect.height));
    fRect.left = x;
    fRect.top = y;
    fRect.right = int16_t(fWidth + x);
    fRect.bottom = int16_t(fHeight + y);
}

void VIObj::InsetRect(short inDx, short inDy)
{
    // Both opposite edges move, so a width of 100 with inDx 3 becomes 94, and negative values
    // enlarge the rectangle. fVRect is inset on its own and so keeps its fractions.
    fRect.left = int16_t(fRect.left + inDx);
    fRect.right = int16_t(fRect.right - inDx);
    fRect.top = int16_t(fRect.top + inDy);
    fRect.bottom = int16_t(fRect.bottom - inDy);
    fVRect = fVRect.Inset(inDx, inDy);
    fWidth = int16_t(fRect.right - fRect.left);
    fHeight = int16_t(fRect.bottom - fRect.top);
}

void VIObj::SetColors(const ovak::VLayoutObjectDrawingSpec& inSpec)
{
    // Only the description's colours change; fDrawForeColor and fDrawBackColor keep their values.
    fBackColor = inSpec.GetFillColor();
    fForeColor = inSpec.GetLineColor();
}

void VIObj::SetFont(const ovak::VLayoutObjectFontSpec& inSpec)
{
    fFontName = inSpec.GetFontName();
    fFontFace = inSpec.GetFace();
    fFontSize = inSpec.GetSize();
    fAutoStyleSheet = inSpec.GetAutomatic();
    // Only style sheets 1 to 3 count as automatic; another value is still stored in
    // fAutoStyleSheet, but the flag stays false.
    fAutomaticFont = fAutoStyleSheet >= 1 && fAutoStyleSheet <= 3;
    // ApplyFontSettings does nothing until this flag is set.
    fHasFont = true;
}

void VIObj::SetFormat(const BinaryUnion* inFormat)
{
    if (inFormat != nullptr)
        DisplayFormatToVString(*inFormat, fFormat);
    else
        fFormat = VString();
    // The title follows the format, so a title set earlier is lost. GetBoolObjectString reads its
    // labels from this copy.
    fTitle = fFormat;
}

void VIObj::Set8ZObjectType(char inType, bool inSetKind)
{
    // Stored even when inSetKind is false, so the type can change while the kind stays.
    fObjectType = int8_t(inType);
    if (!inSetKind)
        return;
    // Several types may share one kind, as 18, 19 and 20 share the bevel; an unlisted type such as
    // 6 becomes a plain area.
    switch (int(inType)) {
        case 2:
        case 28: fKind = kVI_PushButton; break;
        case 3: fKind = kVI_Radio; break;
        case 4: fKind = kVI_CheckBox; break;
        case 5: fKind = kVI_ArrayPopup; break;
        case 8: fKind = kVI_Inversable; break;
        case 12: fKind = kVI_ProgressBar; break;
        case 13: fKind = kVI_Ruler; break;
        case 14: fKind = kVI_Dial; break;
        case 16: fKind = kVI_TabControl; break;
        case 18:
        case 19:
        case 20: fKind = kVI_Bevel; break;
        case 22: fKind = kVI_ButtonGrid; break;
        case 24:
        case 26: fKind = kVI_DropDown; break;
        case 25: fKind = kVI_Combo; break;
        case 29: fKind = kVI_Splitter; break;
        default: fKind = kVI_Area; break;
    }
}

void VIObj::SetFormObject(VFormObject* inObject)
{
    fFormObject = inObject;
    // The form context is read once, here, and a null object clears both fields. InitGC and
    // SetActiveState depend on it.
    fFormContext = inObject != nullptr ? inObject->GetFormContext() : nullptr;
}

void VIObj::SetFileSystemNameSpace(ovak::VFileSystemNamespace* inNamespace)
{
    if (inNamespace == fFileSystemNamespace)
        return;
    // The new namespace is retained before the old one is released, so one kept alive only through
    // the old one survives the exchange.
    if (inNamespace != nullptr)
        inNamespace->Retain();
    if (fFileSystemNamespace != nullptr)
        fFileSystemNamespace->Release();
    fFileSystemNamespace = inNamespace;
}

void VIObj::SetAnimationStartTime(double& ioTime)
{
    // Zero asks for the current time, in seconds since the clock's epoch. It is written back to
    // the caller, who can pass the same value to other controls so that they start together.
    if (ioTime == 0)
        ioTime = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    fAnimationStartTime = ioTime;
}

GCVI_Handler* VIObj::xGetHandler(GCVI_Handler* inHandler) const
{
    // The description's own handler comes first, then the caller's, then the one for the screen.
    // The result can still be null, and each entry point checks for that.
    if (fHandler != nullptr)
        return fHandler;
    if (inHandler != nullptr)
        return inHandler;
    return VI_Manager::GetScreenHandler();
}

// ---- Entry points

void VIObj::VIDraw(VGraphicContext* inContext, VI_ActivateState inState, GCVI_Handler* inHandler)
{
    if (GCVI_Handler* handler = xGetHandler(inHandler))
        handler->Draw(inContext, *this, inState);
}

void VIObj::VIGetColor(VColor& outFore, VColor& outBack, GCVI_Handler* inHandler)
{
    // Without a handler the output colours keep what the caller put in them, which the RGBColor
    // version relies on by filling them first.
    if (GCVI_Handler* handler = xGetHandler(inHandler))
        handler->GetCol(*this, outFore, outBack, 0);
}

void VIObj::VIGetColor(RGBColor& ioFore, RGBColor& ioBack, GCVI_Handler* inHandler)
{
    // Only the high byte of each component is kept: 0xABCD goes in as 0xAB, and its low byte is
    // lost even when the handler changes nothing.
    VColor fore(uint8_t(ioFore.red >> 8), uint8_t(ioFore.green >> 8), uint8_t(ioFore.blue >> 8));
    VColor back(uint8_t(ioBack.red >> 8), uint8_t(ioBack.green >> 8), uint8_t(ioBack.blue >> 8));
    VIGetColor(fore, back, inHandler);
    fore.GetColor(ioFore.red, ioFore.green, ioFore.blue);
    back.GetColor(ioBack.red, ioBack.green, ioBack.blue);
}

void VIObj::VISetColor(VGraphicContext* inContext, VI_ActivateState inState, GCVI_Handler* inHandler)
{
    if (GCVI_Handler* handler = xGetHandler(inHandler))
        handler->SetCol(inContext, *this, inState);
}

void VIObj::VITestFocus(GCVI_Handler* inHandler)
{
    if (GCVI_Handler* handler = xGetHandler(inHandler))
        handler->TestFocus(*this);
}

short VIObj::VIGetClickPart(Point inPoint, Rect* outRect, GCVI_Handler* inHandler)
{
    GCVI_Handler* handler = xGetHandler(inHandler);
    // With no handler the part is 0 and outRect is not written.
    return handler != nullptr ? handler->GetClickPart(*this, inPoint, outRect) : 0;
}

int32_t VIObj::VIGetBestSize(VGraphicContext* inContext, ovak::VPointOf<double>& outSize, int inLimit,
                             GCVI_Handler* inHandler)
{
    GCVI_Handler* handler = xGetHandler(inHandler);
    // The limit is narrowed to short, so it must lie between -32768 and 32767.
    return handler != nullptr ? handler->GetBestSize(inContext, *this, outSize, short(inLimit)) : 0;
}

void VIObj::VIGetBackgroundBounds(VGraphicContext* inContext, VRect& outRect, GCVI_Handler* inHandler)
{
    if (GCVI_Handler* handler = xGetHandler(inHandler))
        handler->GetBackgroundBounds(inContext, *this, outRect);
}

void VIObj::VIGetComboTERect(VRect& outRect, GCVI_Handler* inHandler)
{
    if (GCVI_Handler* handler = xGetHandler(inHandler))
        handler->GetComboTERect(*this, outRect);
}

bool VIObj::VIGetTextRectForEditInPlace(const ovak::VPointOf<double>& inPoint, VRect& outRect,
                                        GCVI_Handler* inHandler)
{
    GCVI_Handler* handler = xGetHandler(inHandler);
    return handler != nullptr && handler->GetTextRectForEditInPlace(*this, inPoint, outRect);
}

// ---- Graphic context bracket

void VIObj::SetActiveState(VI_ActivateState inState)
{
    fActiveState = inState;
    // Any state other than 0 is taken as given; 0 asks for it to be worked out from the form
    // below.
    if (inState != 0)
        return;
    // A control outside a form has no window to ask, so it counts as active.
    if (fFormObject == nullptr || fFormContext == nullptr) {
        fActiveState = 1;
        return;
    }
    // For this window layer the state is 1 whether or not the window looks active.
    if (fFormContext->GetWindowLayer() == 3) {
        fActiveState = 1;
        return;
    }
    fActiveState = fFormContext->IsWindowLookingActive() ? 1 : 2;
}

void VIObj::InitGC(VGraphicContext* inContext, VI_ActivateState inState, bool inFlag)
{
    // Worked out before the context is chosen, since it depends only on the form and not on the
    // graphic context.
    SetActiveState(inState);
    VGraphicContext* context = inContext;
    // The caller's context is preferred, then the form's, then a computing one. Each path leaves
    // one reference in the local variable, which is released at the end once fGC has taken its
    // own.
    if (context != nullptr)
        context->Retain();
    else if (fFormContext != nullptr)
        context = fFormContext->RetainGraphicContext();
    if (context == nullptr)
        context = CreateComputingGraphicContext(fFormContext);
    // The form context decides whether this is printing; the graphic context is asked only when
    // there is no form.
    if (fFormContext != nullptr)
        fPrinting = fFormContext->IsPrinting();
    else if (context != nullptr)
        fPrinting = context->IsPrinting();
    fGC.Init(context, inFlag, fPrinting);
    if (context != nullptr)
        context->Release();
}

void VIObj::DeinitGC(bool inFlag)
{
    fGC.Deinit(inFlag);
}

bool VIObj::IsPrinting() const
{
    // An open bracket answers first, with the value it was given at Init; then the form; and last
    // the value left by an earlier InitGC.
    if (fGC.IsSetUp())
        return fGC.IsPrinting();
    if (fFormContext != nullptr)
        return fFormContext->IsPrinting();
    return fPrinting;
}

void VIObj::ApplyFontSettings(bool inScaleForPrinting)
{
    if (!fHasFont)
        return;
    // The kinds listed here leave the context's font as it is, even when the description has one.
    switch (fKind) {
        case kVI_Background:
        case kVI_Line:
        case kVI_Rect:
        case kVI_Area:
        case kVI_RoundRect:
        case kVI_ButtonGrid:
        case kVI_ScrollBar:
        case kVI_Inversable:
        case kVI_RadioPicture:
        case kVI_PictureButton: return;
        default: break;
    }
    // A context that scales fonts itself must get the plain size; otherwise 12 points at 300 dots
    // per inch would become 50 and then be enlarged again.
    if (fGC.IsPrinting() && fGC.IsFontScaledByContext())
        inScaleForPrinting = false;
    fGC.UseFont(fFontName, fFontSize, fFontFace, inScaleForPrinting);
}

// ---- Texts

bool VIObj::IsInvisibleFormat() const
{
    // Only a format made of this one character counts; one that merely begins with it does not.
    return fFormat.GetLength() == 1 && fFormat[0] == '!';
}

void VIObj::GetMinMax(double& outMin, double& outMax) const
{
    // Bounds that are missing or empty stay 0. A format of 10;50;5 gives 10 and 50, and the third
    // item is ignored here.
    outMin = 0;
    outMax = 0;
    std::vector<VString> items;
    fFormat.GetSubStrings(kListSeparator, items, true);
    if (!items.empty() && !items[0].IsEmpty())
        outMin = EvalReal(items[0]);
    if (items.size() >= 2 && !items[1].IsEmpty())
        outMax = EvalReal(items[1]);
}

bool VIObj::GetBoolObjectString(VString& ioFirst, VString& ioSecond) const
{
    // The first label is the true one, the second the false one, in the
    // order the format gives them; one label titles a check box.
    if (fTitle.IsEmpty()) {
        gs(ioFirst, kBoolLabelsList, 1);
        gs(ioSecond, kBoolLabelsList, 2);
        return true;
    }
    std::vector<VString> items;
    fTitle.GetSubStrings(';', items, false);
    // In the editor the text is shown as written; elsewhere the form may translate it, and the
    // original text is used if it does not.
    auto label = [this](const VString& inText, VString& outText) {
        if (fInEditor || fFormContext == nullptr || !fFormContext->LocalizeLabel(inText, outText))
            outText = inText;
    };
    // Returning false here leaves both strings as the caller set them.
    if (items.empty())
        return false;
    // A single label goes into the second string and the first is not touched. The result tells
    // the cases apart: true for two labels, false for one or none.
    if (items.size() == 1) {
        label(items[0], ioSecond);
        return false;
    }
    label(items[0], ioFirst);
    label(items[1], ioSecond);
    return true;
}

ovak::AlignStyle VIObj::GetOVAKJustification() const
{
    // The value 10 and any unlisted value both give the default alignment.
    switch (fJustification) {
        case 8: return ovak::AL_LEFT;
        case 9: return ovak::AL_RIGHT;
        case 10: return ovak::AL_DEFAULT;
        case 11: return ovak::AL_CENTER;
        default: return ovak::AL_DEFAULT;
    }
}

// The last argument is ignored and the minimum is 0, so a negative radius becomes 0.
short VIObj::AjustCornerRadius(VRect inRect, int inRadius, int) const { return ClampCornerRadius(inRect, inRadius, 0); }

int16_t VIObj::ClampCornerRadius(const VRect& inRect, int32_t inRadius, int32_t inMinimum)
{
    // The corner may not take more than half of the shorter side.
    const int32_t half = int32_t(std::min(inRect.width, inRect.height) / 2);
    int32_t radius = std::min(inRadius, half);
    // The minimum is applied after the half-side limit and so wins over it. In a 30 by 12
    // rectangle a radius of 10 is cut to 6, but a minimum of 8 raises it to 8.
    if (radius < inMinimum)
        radius = inMinimum;
    return int16_t(std::clamp<int32_t>(radius, -32768, 32767));
}

// ---- Grey ramp, looks

const uint16_t sPlatinumGrayRamp[16][3] = {
    {0x0000, 0x0000, 0x0000}, {0xFFFF, 0xFFFF, 0xFFFF}, {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD},
    {0xCCCC, 0xCCCC, 0xCCCC}, {0xBBBB, 0xBBBB, 0xBBBB}, {0xAAAA, 0xAAAA, 0xAAAA}, {0x9999, 0x9999, 0x9999},
    {0x8888, 0x8888, 0x8888}, {0x7777, 0x7777, 0x7777}, {0x6666, 0x6666, 0x6666}, {0x5555, 0x5555, 0x5555},
    {0x4444, 0x4444, 0x4444}, {0x3333, 0x3333, 0x3333}, {0x2222, 0x2222, 0x2222}, {0x1111, 0x1111, 0x1111},
};

void GetGray(short inLevel, VColor& outColor)
{
    // Levels outside the table give black, the same as level 0.
    if (inLevel < 0 || inLevel > 15) {
        outColor = VColor(0, 0, 0, 255);
        return;
    }
    // The ramp is not in order of brightness from the start: level 0 is black, 1 is white, and
    // from there it darkens to 15. Level 4 gives 0xCC in each component, the high byte of 0xCCCC.
    const uint16_t* grey = sPlatinumGrayRamp[inLevel];
    outColor = VColor(uint8_t(grey[0] >> 8), uint8_t(grey[1] >> 8), uint8_t(grey[2] >> 8), 255);
}

short GetLookFromVIProc(GCVI_Handler* inHandler)
{
    return VI_Manager::GetLookFromHandler(inHandler);
}
