// What every editor object of a JSON form shares on screen: colours from
// CSS texts, its cached font, the context set-up, the badges drawn around
// it and the frame of its in-place text editor.
#include <algorithm>
#include <cmath>
#include <string>

#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_Manager.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VCSS.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {

namespace {

VColor FromARGB(uint32_t inARGB)
{
    return VColor(uint8_t(inARGB >> 16), uint8_t(inARGB >> 8), uint8_t(inARGB), uint8_t(inARGB >> 24));
}

// The colour a CSS text gives the object's line or fill: the automatic
// colour of its use, transparent, the parsed colour, else a new default.
V8ZColor SpecColor(const VString& inCSS, const V8ZColor& inAutomatic)
{
    if (inCSS.EqualToStringRaw(VString("automatic")))
        return inAutomatic;
    V8ZColor color;
    if (inCSS.EqualToStringRaw(VString("transparent"))) {
        color.SetKind(V8ZColor::kKind_Transparent);
        return color;
    }
    uint32_t argb = 0;
    if (VCSSUtil::ParseColor(inCSS, argb))
        return V8ZColor(FromARGB(argb), 0);
    return color;
}

uint32_t Size(int inWidth, int inHeight) { return (uint32_t(uint16_t(inWidth)) << 16) | uint16_t(inHeight); }
int WidthOf(uint32_t inSize) { return int(inSize >> 16); }

int Digits(int inNumber) { return int(std::to_string(inNumber).size()); }

}   // namespace

// ---- Colours

bool VJsonLayoutObject::CSSColorTo8ZColor(const VString& inCSS, V8ZColor& outColor)
{
    if (inCSS.EqualToStringRaw(VString("automatic"))) {
        outColor.SetKind(-1);
        return false;
    }
    if (inCSS.EqualToStringRaw(VString("transparent"))) {
        outColor.SetKind(V8ZColor::kKind_Transparent);
        return false;
    }
    uint32_t argb = 0;
    if (VCSSUtil::ParseColor(inCSS, argb)) {
        outColor = V8ZColor(FromARGB(argb), 0);
        return true;
    }
    outColor = V8ZColor::sBlackColor;
    return false;
}

void VJsonLayoutObject::_DrawSpec_UpdateStroke(VJsonLayoutObject& ioObject, const VString& inCSS)
{
    ioObject.fDrawSpec.SetLineColor(SpecColor(inCSS, V8ZColor::sAutomaticLineColor));
}

void VJsonLayoutObject::_DrawSpec_UpdateFill(VJsonLayoutObject& ioObject, const VString& inCSS)
{
    ioObject.fDrawSpec.SetFillColor(SpecColor(inCSS, V8ZColor::sAutomaticFillColor));
}

namespace {

// Loads, reloads or resets the colour slot, then takes its value into the
// line or fill colour the object draws with.
using SlotAction = void (VJSONLayoutProp::*)(VJSONFormPropsAccessor&);
void RefreshColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot, SlotAction inAction, bool inStroke)
{
    (ioSlot.*inAction)(ioObject.GetAccessor());
    if (inStroke)
        VJsonLayoutObject::_DrawSpec_UpdateStroke(ioObject, ioSlot.Get());
    else
        VJsonLayoutObject::_DrawSpec_UpdateFill(ioObject, ioSlot.Get());
}

}   // namespace

void VJsonLayoutObject::LoadStrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot)
{
    RefreshColor(ioObject, ioSlot, &VJSONLayoutProp::Load, true);
}

void VJsonLayoutObject::ReLoadStrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot)
{
    RefreshColor(ioObject, ioSlot, &VJSONLayoutProp::Reload, true);
}

void VJsonLayoutObject::LoadFillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot)
{
    RefreshColor(ioObject, ioSlot, &VJSONLayoutProp::Load, false);
}

void VJsonLayoutObject::ReLoadFillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot)
{
    RefreshColor(ioObject, ioSlot, &VJSONLayoutProp::Reload, false);
}

void VJsonLayoutObject::Set_StrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot,
                                        const VString& inCSS, VJSONLayoutCommand* ioCommand)
{
    _DrawSpec_UpdateStroke(ioObject, inCSS);
    ioSlot.Set(inCSS, ioObject.fAccessor, ioCommand);
}

void VJsonLayoutObject::Set_FillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot,
                                      const VString& inCSS, VJSONLayoutCommand* ioCommand)
{
    _DrawSpec_UpdateFill(ioObject, inCSS);
    ioSlot.Set(inCSS, ioObject.fAccessor, ioCommand);
}

void VJsonLayoutObject::Reset_StrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot)
{
    RefreshColor(ioObject, ioSlot, &VJSONLayoutProp::Default, true);
}

void VJsonLayoutObject::Reset_FillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot)
{
    RefreshColor(ioObject, ioSlot, &VJSONLayoutProp::Default, false);
}

void VJsonLayoutObject::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                    const VString* inTitle) const
{
    const ILayoutEditor* editor = GetLayoutEditor();
    ioObj.fScaleFactor = editor != nullptr ? editor->GetHiResFactor() : 1.0;
    ioObj.fKind = uint16_t(inKind);
    ioObj.fInEditor = true;
    // The editor shows every control enabled.
    ioObj.SetFlag(kVI_FlagEnabled, true);
    ioObj.SetColors(fDrawSpec);
    ioObj.SetRect(inRect);
    ioObj.SetFormat(inFormat);
    if (inTitle != nullptr)
        ioObj.fTitle = *inTitle;
    ioObj.SetDatabase(fDocument != nullptr ? fDocument->GetDatabase() : nullptr);
    ioObj.fVarDrawingMode = fDocument != nullptr ? fDocument->GetVarDrawingMode() : 0;
    ioObj.fHandler = VI_Manager::GetScreenHandler();
}

Rect VJsonLayoutObject::GetScreenRect(const ILayoutEditor* inEditor, short inDX, short inDY) const
{
    Rect rect = fBounds;
    if (inEditor != nullptr)
        inEditor->FormToScreen(rect);
    rect.left = int16_t(rect.left + inDX);
    rect.right = int16_t(rect.right + inDX);
    rect.top = int16_t(rect.top + inDY);
    rect.bottom = int16_t(rect.bottom + inDY);
    return rect;
}

// ---- Fonts and the context

int VJsonLayoutObject::GetAutoStyleSheetForAutomaticFont() const
{
    const VJSONFontSpec* spec = GetJSONFontSpec();
    return spec != nullptr ? spec->GetAutoStyleSheetType() : 0;
}

VFont* VJsonLayoutObject::RetainAutomaticFont(double inZoom) const
{
    VRect rect;
    MacRectToVRect(fBounds, rect);
    if (GCVI_Handler* handler = VI_Manager::GetScreenHandler()) {
        const auto sheet = EAutoStyleSheetType(GetAutoStyleSheetForAutomaticFont());
        if (VFont* font = handler->RetainSystemFont(short(GetVIObjKindForAutomaticFont()), 0, inZoom, sheet, &rect))
            return font;
    }
    return VFontMgr::RetainStdFont(2);
}

VFont* VJsonLayoutObject::RetainVFont(double inZoom)
{
    const VJSONFontSpec* spec = GetJSONFontSpec();
    if (spec == nullptr)
        return VFontMgr::RetainStdFont(2);
    if (spec->IsTheme()) {
        VFont* automatic = RetainAutomaticFont(inZoom);
        const VFontFace face = spec->GetVFontFace();
        if (automatic == nullptr || face == kFontFaceNormal)
            return automatic;
        VFont* derived = automatic->DeriveFontFace(VFontFace(automatic->GetFace() | face));
        if (derived == nullptr)
            return automatic;
        automatic->Release();
        return derived;
    }
    // A theme's size stands unless the keys give one; a plain font's size
    // is the keys' (12 when they give none).
    return VFontMgr::RetainFont(spec->Get_FontFamilly(), spec->GetVFontFace(), double(spec->Get_FontSize()), 72);
}

bool VJsonLayoutObject::GetFontHeight(short& outHeight, short& outAscent)
{
    outHeight = outAscent = -1;
    if (GetJSONFontSpec() == nullptr)
        return false;
    VRefPtr<VFont> font(RetainCachedFont(), false);
    if (!font)
        return true;
    const VFontMetrics metrics(font.Get());
    outHeight = short(std::lround(metrics.GetNormalizedTextHeight()));
    outAscent = short(std::ceil(metrics.GetAscent()));
    return true;
}

void VJsonLayoutObject::SetFontSize(int inSize, VJSONLayoutCommand* ioCommand)
{
    VJSONFontSpec* spec = GetJSONFontSpec();
    if (spec == nullptr)
        return;
    spec->SetFontSize(inSize, fAccessor, ioCommand);
    SetCachedFontDirty();
    ChangedTextSize(false);
}

void VJsonLayoutObject::SetFontFamillyName(const VString& inName, bool inUnlocalize, VJSONLayoutCommand* ioCommand)
{
    VJSONFontSpec* spec = GetJSONFontSpec();
    if (spec == nullptr)
        return;
    spec->SetFontFamillyName(inUnlocalize ? VFontMgr::UnLocalizeFontName(inName, 2, true) : inName, fAccessor,
                             ioCommand);
    SetCachedFontDirty();
    ChangedTextSize(false);
}

void VJsonLayoutObject::SetFontTheme(int inTheme, VJSONLayoutCommand* ioCommand)
{
    VJSONFontSpec* spec = GetJSONFontSpec();
    if (spec == nullptr)
        return;
    spec->SetFontTheme(VJSONFontSpec::e_fonttheme(inTheme), fAccessor, ioCommand);
    SetCachedFontDirty();
    ChangedTextSize(true);
}

VFont* VJsonLayoutObject::RetainCachedFont()
{
    if (fFontStamp != 0 || !fCachedFont) {
        fCachedFont = VRefPtr<VFont>(RetainVFont(0), false);
        fFontStamp = 0;
    }
    if (fCachedFont)
        fCachedFont->Retain();
    return fCachedFont.Get();
}

void VJsonLayoutObject::_SetGraphicContextFont(VGraphicContext& ioContext, bool inNoScale)
{
    VRefPtr<VFont> font(RetainCachedFont(), false);
    if (!font)
        return;
    const VAffineTransform& transform = ioContext.GetTransform();
    const double scale = std::sqrt(std::abs(transform.GetDeterminant()));
    // A context that scales its text itself takes the font as it is.
    if (inNoScale || scale == 1 || scale == 0 || ioContext.IsFontScaledByContext()) {
        ioContext.SetFont(font.Get());
        return;
    }
    VRefPtr<VFont> scaled(font->DeriveFontSize(font->GetPixelSize() * scale, 72), false);
    ioContext.SetFont(scaled ? scaled.Get() : font.Get());
}

void VJsonLayoutObject::GCSetupDrawing(VGraphicContext& ioContext)
{
    ioContext.SaveContext();
    if (GetJSONFontSpec() != nullptr)
        _SetGraphicContextFont(ioContext, false);
    ioContext.SetTextColor(VColor(0, 0, 0));
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.SetLineColor(VColor(0, 0, 0));
}

void VJsonLayoutObject::GCRestoreDrawing(VGraphicContext& ioContext) { (void)ioContext.RestoreContext(); }

// ---- Badges

bool VJsonLayoutObject::HasToolTips()
{
    VJSONLayoutCommand command(246);
    if (!ReadHandledProperty(246, command))
        return false;
    const VJSONValue& value = command.GetJSONValue();
    if (const VString* text = value.GetStringPtr())
        return !text->IsEmpty();
    if (const VJSONObject* object = value.GetObject())
        return object->GetProperty(VString("$ref")).IsString();
    return false;
}

bool VJsonLayoutObject::HasAutomaticAction()
{
    VJSONLayoutCommand command(614);
    return ReadHandledProperty(614, command) && !command.GetString().IsEmpty();
}

bool VJsonLayoutObject::HasEntryFilter()
{
    VJSONLayoutCommand command(273);
    return ReadHandledProperty(273, command) && !command.GetString().IsEmpty();
}

int VJsonLayoutObject::GetResizingIcon() const
{
    // Rows: sizingX fixed, grow, move; columns: sizingY fixed, grow, move.
    static const int kIcons[3][3] = {{0, 434, 432}, {433, 436, 438}, {431, 437, 435}};
    const auto index = [](int inSizing) { return inSizing == e_grow ? 1 : inSizing == e_move ? 2 : 0; };
    return kIcons[index(fSizingX.Get())][index(fSizingY.Get())];
}

uint32_t VJsonLayoutObject::DrawExtraIcon(VGraphicContext& ioContext, short inIcon, const Rect&, Point inPoint, bool)
{
    // The badge's picture at its own size; without the resources, a
    // 12-pixel rounded square (an entry order badge, 443 + digits,
    // widening by 6 pixels a digit).
    if (const V8ZPictureProxy* picture = GetBadge(inIcon)) {
        const int w = int(picture->GetWidth()), h = int(picture->GetHeight());
        picture->Draw(ioContext, VRect{double(inPoint.h), double(inPoint.v), double(w), double(h)}, false);
        return Size(w, h);
    }
    const int width = inIcon > 443 ? 6 + 6 * (inIcon - 443) : 12;
    const VRect box{double(inPoint.h), double(inPoint.v), double(width), 12};
    ioContext.SaveContext();
    ioContext.SetFillColor(inIcon > 443 ? VColor(40, 90, 200) : VColor(120, 120, 120));
    ioContext.FillRoundRect(box, 4, 4);
    (void)ioContext.RestoreContext();
    return Size(width, 12);
}

uint32_t VJsonLayoutObject::DrawScript(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint)
{
    return HasObjectMethod() ? DrawExtraIcon(ioContext, 440, inBounds, inPoint, false) : 0;
}

uint32_t VJsonLayoutObject::DrawTipsExistence(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint)
{
    return HasToolTips() ? DrawExtraIcon(ioContext, 430, inBounds, inPoint, false) : 0;
}

uint32_t VJsonLayoutObject::DrawResizingOptions(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint, bool)
{
    const int icon = GetResizingIcon();
    return icon != 0 ? DrawExtraIcon(ioContext, short(icon), inBounds, inPoint, false) : 0;
}

uint32_t VJsonLayoutObject::DrawLocalizationBadge(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint)
{
    return IsLocalized() ? DrawExtraIcon(ioContext, 429, inBounds, inPoint, false) : 0;
}

uint32_t VJsonLayoutObject::DrawDynamicFieldBadge(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint)
{
    return IsDynamicField() ? DrawExtraIcon(ioContext, 428, inBounds, inPoint, false) : 0;
}

uint32_t VJsonLayoutObject::DrawLayerNumber(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint)
{
    const VString text(std::to_string(GetLayer()).c_str());
    ioContext.SaveContext();
    const uint32_t size = GetBadge(443) != nullptr ? DrawExtraIcon(ioContext, 443, inBounds, inPoint, true) : 0;
    const VRect box{double(inPoint.h), double(inPoint.v), size != 0 ? double(WidthOf(size)) : 12.0,
                    size != 0 ? double(size & 0xFFFF) : 12.0};
    if (size == 0) {
        ioContext.SetFillColor(VColor(90, 150, 90));
        ioContext.FillRoundRect(box, 4, 4);
    }
    VRefPtr<VFont> standard(VFontMgr::RetainStdFont(2), false);
    VRefPtr<VFont> small(standard ? standard->DeriveFontSize(9, 72) : nullptr, false);
    ioContext.SetFont(small ? small.Get() : standard.Get());
    ioContext.SetTextColor(VColor(255, 255, 255));
    ioContext.DrawTextBox(text, box, AL_CENTER, false);
    (void)ioContext.RestoreContext();
    return size != 0 ? size : Size(12, 12);
}

void VJsonLayoutObject::DrawSelection(VGraphicContext& ioContext, ILayoutEditor* inEditor, bool inShow)
{
    if (!fSelected || inEditor == nullptr || !inEditor->DrawSelection())
        return;
    if (!inShow) {
        fSelected = false;
        inEditor->InvalObject(this, (sResizeKnob.GetMaxWidth() + 1) / 2);
        return;
    }
    if (fNamedSelection != nullptr && fNamedSelection->IsDrawnAsWhole())
        return;
    Rect onScreen = fBounds;
    inEditor->FormToScreen(onScreen);
    sResizeKnob.DrawResizeKnob(ioContext, onScreen, 0, 100);
}

uint32_t VJsonLayoutObject::DrawEntryOrder(VGraphicContext& ioContext, const ILayoutEditor* inEditor,
                                           const Rect& inBounds, Point inPoint, bool, bool inLast)
{
    if (fDocument == nullptr)
        return 0;
    const int number = fDocument->GetEntryOrderIndex(this, inEditor != nullptr && inEditor->IsMasterVisible(), inLast);
    if (number < 1)
        return 0;
    ioContext.SaveContext();
    const VString text(std::to_string(number).c_str());
    VRefPtr<VFont> standard(VFontMgr::RetainStdFont(2), false);
    VRefPtr<VFont> small(standard ? standard->DeriveFontSize(9, 72) : nullptr, false);
    ioContext.SetFont(small ? small.Get() : standard.Get());
    const Point corner{int16_t(inBounds.top + inPoint.v - 12), int16_t(inBounds.left + inPoint.h - 12)};
    const short icon = short(443 + Digits(number));
    const uint32_t size = DrawExtraIcon(ioContext, icon, inBounds, corner, true);
    const VRect badge{double(corner.h), double(corner.v), double(WidthOf(size)), double(size & 0xFFFF)};
    ioContext.SetTextColor(VColor(255, 255, 255));
    ioContext.DrawTextBox(text, badge, AL_CENTER, false);
    (void)ioContext.RestoreContext();
    return Size(inBounds.right - inBounds.left, inBounds.bottom - inBounds.top);
}

uint32_t VJsonLayoutObject::DrawExtraInformation(VGraphicContext& ioContext, const ILayoutEditor* inEditor,
                                                 const Rect& inBounds, Point* ioOrigin, bool, bool)
{
    const uint32_t flags = inEditor != nullptr ? inEditor->ExtraDescription() : ILayoutEditor::kExtra_Method;
    Point at = ioOrigin != nullptr ? *ioOrigin : Point{0, 0};
    uint32_t last = 0;
    auto advance = [&](uint32_t inSize) {
        if (inSize == 0)
            return;
        last = inSize;
        at.h = int16_t(at.h + WidthOf(inSize));
    };
    if ((flags & ILayoutEditor::kExtra_Resizing) != 0)
        advance(DrawResizingOptions(ioContext, inBounds, at, false));
    if ((flags & ILayoutEditor::kExtra_Layer) != 0)
        advance(DrawLayerNumber(ioContext, inBounds, at));
    if ((flags & ILayoutEditor::kExtra_Localization) != 0)
        advance(DrawLocalizationBadge(ioContext, inBounds, at));
    if ((flags & ILayoutEditor::kExtra_DynamicField) != 0)
        advance(DrawDynamicFieldBadge(ioContext, inBounds, at));
    if ((flags & ILayoutEditor::kExtra_Method) != 0)
        advance(DrawScript(ioContext, inBounds, at));
    if ((flags & ILayoutEditor::kExtra_HelpTip) != 0)
        advance(DrawTipsExistence(ioContext, inBounds, at));
    if ((flags & ILayoutEditor::kExtra_AutomaticAction) != 0 && HasAutomaticAction())
        advance(DrawExtraIcon(ioContext, 441, inBounds, at, false));
    if ((flags & ILayoutEditor::kExtra_EntryFilter) != 0 && HasEntryFilter())
        advance(DrawExtraIcon(ioContext, 442, inBounds, at, false));
    if ((flags & ILayoutEditor::kExtra_EntryOrder) != 0)
        return DrawEntryOrder(ioContext, inEditor, inBounds, at, false, false);
    return last;
}

// ---- Dragging over the object

void VJsonLayoutObject::DrawDragHilite(VGraphicContext& ioContext, const ILayoutEditor*, const Rect& inRect) const
{
    if (fDragHilite == 0)
        return;
    ioContext.SaveContext();
    ioContext.SetLineWidth(3);
    ioContext.SetLineColor(VColor(0, 120, 215));   // the look's highlight colour
    ioContext.FrameRect(VRect{double(inRect.left), double(inRect.top), double(inRect.right - inRect.left),
                              double(inRect.bottom - inRect.top)});
    (void)ioContext.RestoreContext();
}

// ---- In-place editing

void VJsonLayoutObject::EditInPlace_GetJustification(short& outHorizontal, short& outVertical) const
{
    outHorizontal = 0;
    outVertical = 8;
}

void VJsonLayoutObject::EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const
{
    outBounds = VRect{double(fBounds.left), double(fBounds.top), double(GetWidth()), double(GetHeight())};
    outFixedSize = true;
}

void VJsonLayoutObject::EditInPlace_GetFrame(double inZoom, VRect& outFrame, short& outMaxWidth, short& outMaxHeight)
{
    VRefPtr<VFont> font(RetainVFont(inZoom), false);
    bool fixedSize = false;
    VRect rect;
    EditInPlace_GetEditBounds(rect, fixedSize);
    if (inZoom != 1) {
        rect.x *= inZoom;
        rect.y *= inZoom;
        rect.width *= inZoom;
        rect.height *= inZoom;
    }
    outMaxWidth = short(rect.width);
    outMaxHeight = short(rect.height);
    VString text;
    EditInPlace_GetText(text);
    short horizontal = 0, vertical = 0;
    EditInPlace_GetJustification(horizontal, vertical);
    // The text's height in a box as wide as the frame, measured with the
    // object's font at the zoom.
    double boxWidth = rect.width, boxHeight = 0;
    {
        // Every kind of context measures the same: one that draws nothing.
        VRecordingGraphicContext measure;
        measure.SetFont(font.Get(), inZoom);
        measure.GetTextBoxSize(text.IsEmpty() ? VString("A") : text, boxWidth, boxHeight, true);
    }
    boxWidth = rect.width;
    if (boxHeight > rect.height || fixedSize)
        boxHeight = rect.height;
    if (horizontal == 11) {
        rect.x += rect.width / 2 - boxWidth / 2;
        rect.width = boxWidth;
    }
    if (vertical == 11 && !fixedSize) {
        rect.y += rect.height / 2 - boxHeight / 2;
        rect.height = boxHeight;
    }
    outFrame = VRect{std::floor(rect.x), std::floor(rect.y), std::ceil(rect.width), std::ceil(rect.height)};
}

void VJsonLayoutObject::EditInPlace_Begin(Point)
{
    VView* view = fDocument != nullptr ? fDocument->GetDocumentView() : nullptr;
    if (view == nullptr)
        return;
    _EditInPlace_DisposeControl();
    const ILayoutEditor* editor = GetLayoutEditor();
    const double zoom = editor != nullptr ? editor->ZoomFactor() : 1.0;
    VRect frame;
    short maxWidth = 0, maxHeight = 0;
    EditInPlace_GetFrame(zoom, frame, maxWidth, maxHeight);
    if (editor != nullptr) {
        // The frame is at the zoom from the form's origin: where that origin
        // lies in the view (margin, scrolling) moves it.
        Rect origin{0, 0, 0, 0};
        editor->FormToScreen(origin);
        frame.x += origin.left;
        frame.y += origin.top;
    }
    VRect bounds;
    bool fixedSize = false;
    EditInPlace_GetEditBounds(bounds, fixedSize);
    VString text;
    EditInPlace_GetText(text);
    auto* control = view->Add<VEditInPlace>(frame, VString());
    if (control == nullptr)
        return;
    control->SetMaxSize(maxWidth, maxHeight);
    control->SetFixedSize(fixedSize);
    control->SetText(text);
    control->Select(0, 0, true);
    VRefPtr<VFont> font(RetainVFont(zoom), false);
    control->SetFont(font.Get());
    control->SetFocusable(true);
    control->SetVisible(true);
    (void)control->TakeFocus();   // outside a window the view cannot take it
    fEditControl = control;
    fEditing = true;
}

void VJsonLayoutObject::EditInPlace_End(const VString&, bool)
{
    _EditInPlace_DisposeControl();
    fEditing = false;
}

void VJsonLayoutObject::_EditInPlace_DisposeControl()
{
    if (fEditControl == nullptr)
        return;
    if (VView* parent = fEditControl->GetParent())
        (void)parent->RemoveChild(fEditControl);   // the child goes with its holder
    fEditControl = nullptr;
}

void VJsonLayoutObject::EditInPlace_GetSelection(int& outStart, int& outEnd) const
{
    outStart = outEnd = 0;
    if (fEditControl == nullptr)
        return;
    int32_t start = 0, end = 0;
    fEditControl->GetSelection(start, end);
    outStart = start;
    outEnd = end < 0 ? int(fEditControl->GetText().GetLength()) : end;
}

void VJsonLayoutObject::EditInPlace_SetSelection(int inStart, int inEnd)
{
    if (fEditControl != nullptr)
        fEditControl->Select(inStart, inEnd, true);
}

void VJsonLayoutObject::EditInPlace_SetText(const VString& inText)
{
    if (fEditControl == nullptr)
        return;
    fEditControl->SetText(inText);
    fEditControl->Select(int32_t(inText.GetLength()), int32_t(inText.GetLength()), true);
}

void VJsonLayoutObject::EditInPlace_SelectAll()
{
    if (fEditControl != nullptr)
        (void)fEditControl->SelectAll();
}

void VJsonLayoutObject::EditInPlace_Activate()
{
    if (fEditControl != nullptr)
        (void)fEditControl->TakeFocus();
}

bool VJsonLayoutObject::EditInPlace_DoCut() { return fEditControl != nullptr && fEditControl->DoCut(); }
bool VJsonLayoutObject::EditInPlace_DoCopy() { return fEditControl != nullptr && fEditControl->DoCopy(); }
bool VJsonLayoutObject::EditInPlace_DoPaste() { return fEditControl != nullptr && fEditControl->DoPaste(); }

bool VJsonLayoutObject::EditInPlace_DoClear()
{
    if (fEditControl == nullptr)
        return false;
    int32_t start = 0, end = 0;
    fEditControl->GetSelection(start, end);
    return start != end && fEditControl->DeleteBackward();
}

bool VJsonLayoutObject::EditInPlace_CanUndo() const { return fEditControl != nullptr && fEditControl->CanUndo(); }
bool VJsonLayoutObject::EditInPlace_CanRedo() const { return fEditControl != nullptr && fEditControl->CanRedo(); }

}   // namespace ovak
