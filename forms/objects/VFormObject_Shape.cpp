// Shapes of a form and their drawing (see the header).
#include "forms/objects/VFormObject_Shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/framed/VFormObject_MonitorGraph.h"
#include "forms/objects/framed/VFormObject_WebView.h"
#include "forms/objects/framed/VFromObject_StaticPicture.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/context/VFormContext.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

bool IsShapeType(uint8_t inType)
{
    return inType == kObjType_Rect || inType == kObjType_RoundRect || inType == kObjType_Oval ||
           inType == kObjType_Line || inType == kObjType_Matrix;
}

// The line and fill modes as drawn: a transparent colour draws nothing.
int16_t LineModeOf(const VLayoutObjectDrawingSpec& inSpec)
{
    return inSpec.GetLineColor().IsTransparent() ? 0 : inSpec.GetLineMode();
}

int16_t FillModeOf(const VLayoutObjectDrawingSpec& inSpec)
{
    return inSpec.GetFillColor().IsTransparent() ? 0 : inSpec.GetFillMode();
}

// The two colours of a drawing, automatic ones resolved by the look handler.
void ResolveColors(const VLayoutObjectDrawingSpec& inSpec, bool inPrinting, VColor& outLine, VColor& outFill)
{
    inSpec.GetLineColor().ResolveColor(outLine, nullptr, inPrinting, kAutoStyleSheet_None);
    inSpec.GetFillColor().ResolveColor(outFill, nullptr, inPrinting, kAutoStyleSheet_None);
}

// The thinnest line the device draws: one device pixel.
double HairlineWidth(const VGraphicContext& inContext)
{
    const VAffineTransform& t = inContext.GetTransform();
    const double scale = std::max(std::abs(t.scaleX), std::abs(t.scaleY));
    return scale > 0 ? 1.0 / scale : 1.0;
}

// The line settings of a frame: width (or a hairline), colour and dashes;
// true when a dash pattern was set.
bool SetLineStyle(VGraphicContext& ioContext, const VLayoutObjectDrawingSpec& inSpec, const VColor& inLine)
{
    const int16_t mode = LineModeOf(inSpec);
    bool dashed = false;
    if (mode == VLayoutObjectDrawingSpec::kLine_Dashed) {
        std::vector<double> pattern;
        if (GCVI_Handler::GetLineDashPattern(inSpec.GetDashIndex(), pattern)) {
            ioContext.SetLineDashPattern(0, pattern);
            dashed = true;
        }
    }
    ioContext.SetLineColor(inLine);
    const bool hairline = inSpec.IsHairline() && mode == VLayoutObjectDrawingSpec::kLine_Plain;
    ioContext.SetLineWidth(hairline ? HairlineWidth(ioContext) : inSpec.GetLineWidth());
    return dashed;
}

// The description the look handler draws an appearance from.
void SetVIParms4GraphObj(uint16_t inKind, VIObj& ioObj, const rectobj& inPart, const VRect& inRect,
                         const VFormObject_Shape* inShape, int32_t inAppearance)
{
    ioObj.fKind = inKind;
    ioObj.fObjectType = int8_t(inPart.type);
    if (inShape != nullptr)
        ioObj.SetFormObject(const_cast<VFormObject_Shape*>(inShape));
    ioObj.SetVRect(inRect);
    ioObj.fStyle = uint16_t(inAppearance);
    ioObj.SetColors(inPart.drawing);
    ioObj.fLineWidth = inPart.drawing.GetLineWidth();
    ioObj.fCornerRadius = inPart.drawing.GetCornerRadius();
    ioObj.fReverseDiagonal = IsRisingLine(inPart.lineDirection);
    ioObj.SetFlag(kVI_FlagEnabled, true);
}

int32_t AppearanceOf(const VFormObject_Shape* inShape) { return inShape != nullptr ? inShape->GetAppearance() : 0; }

}   // namespace

// Installed once at start-up, before any form opens.
static VFormObjectMaker sSpreadsheetAreaMaker = nullptr;

VFormObject_runtime* InstantiatePassiveObject(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                              const VJSONObject* inDefinition)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    const uint8_t type = (*inRecord)->type;
    if (IsShapeType(type))
        return new VFormObject_Shape(inContext, inRecord, inPage, inDefinition);
    if (type == kObjType_Text) {
        auto* text = new VFormObject_StaticText(inContext, inRecord, inPage, inDefinition);
        text->SetAppearance(ObjRecord<texte>(inRecord)->borderStyle);
        return text;
    }
    if (type == kObjType_Group)
        return new VFormObject_GroupBox(inContext, inRecord, inPage, inDefinition);
    if (type == kObjType_ObjectGroup)
        return new VFormObject_ObjectGroup(inContext, inRecord, inPage, inDefinition);
    if (type == kObjType_Picture || type == kObjType_LibraryPicture)
        return new VFromObject_StaticPicture(inContext, inRecord, inPage, inDefinition);
    if (VFormObject_MonitorGraph::IsMonitorGraphRecord(inRecord))
        return new VFormObject_MonitorGraph(inContext, inRecord, inPage, inDefinition);
    if (type == kObjType_PluginArea26 && sSpreadsheetAreaMaker != nullptr)
        return sSpreadsheetAreaMaker(inContext, inRecord, inPage, inDefinition);
    if (VFormObject_runtime::IsWebAreaRecord(inRecord))
        return VFormObject_WebView::Instantiate(inContext, inRecord, inPage, inDefinition);
    if (VFormObject_CPlugin::IsComponentAreaRecord(inRecord))
        return new VFormObject_CPlugin(inContext, inRecord, inPage, inDefinition);
    return new VFormObject_runtime(inContext, inRecord, inPage, inDefinition);
}

void SetSpreadsheetAreaMaker(VFormObjectMaker inMaker) { sSpreadsheetAreaMaker = inMaker; }

int32_t VFormObject_Shape::GetUserType() const
{
    switch (GetType()) {
        case kObjType_Rect:
            return 31;
        case kObjType_Line:
            return 32;
        case kObjType_RoundRect:
            return 33;
        case kObjType_Oval:
            return 34;
        default:
            return 0;
    }
}

VLayoutObjectDrawingSpec* VFormObject_Shape::_GetDrawSpec() const
{
    rectobj* part = IsShapeType(GetType()) ? ObjRecord<rectobj>(GetRecord()) : nullptr;
    return part != nullptr ? &part->drawing : nullptr;
}

bool VFormObject_Shape::IsTransparent() const
{
    const VLayoutObjectDrawingSpec* spec = _GetDrawSpec();
    return spec != nullptr && FillModeOf(*spec) == 0;
}

void VFormObject_Shape::GetColors(VColor& outLine, VColor& outFill, bool inPrinting) const
{
    if (const VLayoutObjectDrawingSpec* spec = _GetDrawSpec())
        ResolveColors(*spec, inPrinting, outLine, outFill);
}

void VFormObject_Shape::SetAppearance(int32_t inAppearance)
{
    if (inAppearance < 0 || inAppearance > 6 || inAppearance == GetAppearance())
        return;
    VFormObject_runtime::SetAppearance(inAppearance);
    VLayoutObjectDrawingSpec* spec = _GetDrawSpec();
    if (spec == nullptr)
        return;
    switch (inAppearance) {
        case 3:
        case 4:
        case 5:
            spec->SetLineMode(VLayoutObjectDrawingSpec::kLine_Plain);
            spec->SetHairline(false);
            spec->SetLineWidth(1);
            spec->SetLineColor(V8ZColor::sBlackColor);
            break;
        case 2:
            spec->SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
            spec->SetDashIndex(7);
            break;
        case 0:
            spec->SetLineMode(VLayoutObjectDrawingSpec::kLine_None);
            break;
        default:
            spec->SetLineMode(VLayoutObjectDrawingSpec::kLine_Plain);
            break;
    }
    Inval(false, true);
}

void VFormObject_Shape::SetColors(const V8ZColor& inLine, const V8ZColor& inFill)
{
    VLayoutObjectDrawingSpec* spec = _GetDrawSpec();
    if (spec == nullptr)
        return;
    const bool filled = !inFill.IsTransparent();
    const bool lineSame = inLine.GetKind() == V8ZColor::kKind_NotGiven || inLine == spec->GetLineColor();
    const bool fillSame = inFill.GetKind() == V8ZColor::kKind_NotGiven || inFill == spec->GetFillColor();
    if (lineSame && fillSame && (spec->GetFillMode() != 0) == filled)
        return;
    if (inLine.GetKind() != V8ZColor::kKind_NotGiven) {
        spec->SetLineColor(inLine);
        if (inLine.IsTransparent())
            spec->SetLineMode(VLayoutObjectDrawingSpec::kLine_None);
        else if (spec->GetLineMode() == VLayoutObjectDrawingSpec::kLine_None && GetAppearance() != 0)
            spec->SetLineMode(VLayoutObjectDrawingSpec::kLine_Plain);
    }
    if (inFill.GetKind() != V8ZColor::kKind_NotGiven) {
        spec->SetFillColor(inFill);
        spec->SetFillMode(filled ? 1 : 0);
    }
    RequestInval();
}

void VFormObject_Shape::SetCornerRadius(int16_t inRadius)
{
    if (GetType() != kObjType_RoundRect)
        return;
    VLayoutObjectDrawingSpec* spec = _GetDrawSpec();
    if (spec == nullptr || spec->GetCornerRadius() == inRadius)
        return;
    spec->SetCornerRadius(inRadius);
    ObjRecord<rectobj>(GetRecord())->cornerRadius = inRadius;
    Inval(false, true);
}

int16_t VFormObject_Shape::GetCornerRadius() const
{
    const VLayoutObjectDrawingSpec* spec = GetType() == kObjType_RoundRect ? _GetDrawSpec() : nullptr;
    return spec != nullptr ? spec->GetCornerRadius() : 0;
}

VRect VFormObject_Shape::GetInvalRect() const
{
    VRect rect = GetViewRect(-1);
    const VLayoutObjectDrawingSpec* spec = _GetDrawSpec();
    if (GetType() == kObjType_Line && spec != nullptr) {
        const rectobj* part = ObjRecord<rectobj>(GetRecord());
        const double thickness = std::max<double>(1, spec->GetLineWidth());
        const bool fromEnd = IsRisingLine(part->lineDirection);
        if (rect.height <= 1) {
            const double bottom = rect.GetBottom();
            rect.height = thickness;
            if (fromEnd)
                rect.y = bottom - thickness;
        }
        if (rect.width <= 1) {
            const double right = rect.GetRight();
            rect.width = thickness;
            if (fromEnd)
                rect.x = right - thickness;
        }
    }
    VFormContext* context = GetFormContext();
    const int32_t appearance = GetAppearance();
    if (context != nullptr && context->IsPrinting()) {
        static const int32_t kPrintInsets[] = {3, 3, 4, 3};
        const double inset = appearance >= 3 && appearance <= 6 ? kPrintInsets[appearance - 3] : 0;
        return rect.Inset(-inset, -inset);
    }
    if (appearance != 0)
        return InsetRectForAppearance(rect);
    return rect;
}

void VFormObject_Shape::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    (void)inPrinting;
    const rectobj* part = ObjRecord<rectobj>(GetRecord());
    if (part == nullptr)
        return;
    const VRect rect = GetViewRect(-1);
    switch (GetType()) {
        case kObjType_Rect:
            DrawRect(ioContext, rect, *part, this);
            break;
        case kObjType_RoundRect:
            DrawRoundRect(ioContext, rect, *part, this);
            break;
        case kObjType_Oval:
            DrawOval(ioContext, rect, *part, this);
            break;
        case kObjType_Line:
            DrawLine(ioContext, rect, *part, this);
            break;
        case kObjType_Matrix:
            DrawMatrix(ioContext, rect, *ObjRecord<grillobj>(GetRecord()), this);
            break;
        default:
            break;
    }
}

VFormObject_runtime* VFormObject_Shape::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    (void)ioParams;
    auto* copy = new VFormObject_Shape(GetFormContext(), inRecord, GetPage(), GetDefinition());
    copy->CopyStateFrom(*this);
    return copy;
}

int16_t VFormObject_Shape::AjustCornerRadius(const VRect& inRect, int32_t inRadius, int32_t inMinimum)
{
    return VIObj::ClampCornerRadius(inRect, inRadius, inMinimum);
}

void VFormObject_Shape::DrawRect(VGraphicContext& ioContext, const VRect& inRect, const rectobj& inPart,
                                 const VFormObject_Shape* inShape)
{
    _DrawShape(kObjType_Rect, ioContext, inRect, inPart, inShape);
}

void VFormObject_Shape::DrawRoundRect(VGraphicContext& ioContext, const VRect& inRect, const rectobj& inPart,
                                      const VFormObject_Shape* inShape)
{
    _DrawShape(kObjType_RoundRect, ioContext, inRect, inPart, inShape);
}

void VFormObject_Shape::DrawOval(VGraphicContext& ioContext, const VRect& inRect, const rectobj& inPart,
                                 const VFormObject_Shape* inShape)
{
    _DrawShape(kObjType_Oval, ioContext, inRect, inPart, inShape);
}

void VFormObject_Shape::_DrawShape(uint8_t inKind, VGraphicContext& ioContext, const VRect& inRect,
                                   const rectobj& inPart, const VFormObject_Shape* inShape)
{
    const VLayoutObjectDrawingSpec& spec = inPart.drawing;
    const int32_t appearance = AppearanceOf(inShape);
    const bool printing = ioContext.IsPrinting();
    ioContext.SaveContext();
    VRect rect = inRect;
    bool goOn = true;
    if (appearance >= 3) {
        // The look handler draws the appearance; the shape goes on in the
        // content it leaves (rounded shapes only when it asks for that).
        VIObj description;
        const uint16_t kind = inKind == kObjType_Rect        ? kVI_Rect
                              : inKind == kObjType_RoundRect ? kVI_RoundRect
                                                             : kVI_Oval;
        SetVIParms4GraphObj(kind, description, inPart, rect, inShape, appearance);
        description.VIDraw(&ioContext, 1);
        rect = description.fVRect;
        goOn = inKind == kObjType_Rect || description.fUnhandledStyle != 0;
    }
    if (goOn) {
        VColor line, fill;
        ResolveColors(spec, printing, line, fill);
        const bool filled = FillModeOf(spec) > 0, framed = LineModeOf(spec) > 0;
        const int16_t radius = AjustCornerRadius(rect, spec.GetCornerRadius(), 0);
        auto shape = [&](bool inFill) {
            if (inKind == kObjType_Oval) {
                if (inFill)
                    ioContext.FillOval(rect);
                else
                    ioContext.FrameOval(rect);
            } else if (inKind == kObjType_RoundRect && radius >= 1) {
                if (inFill)
                    ioContext.FillRoundRect(rect, 2.0 * radius, 2.0 * radius);
                else
                    ioContext.FrameRoundRect(rect, 2.0 * radius, 2.0 * radius);
            } else if (inFill) {
                ioContext.FillRect(rect);
            } else {
                ioContext.FrameRect(rect);
            }
        };
        if (filled) {
            // Drawn in a highlighted list row, the fill is the selection's.
            if (inShape != nullptr)
                (void)inShape->ChangeColorsForListSelection(fill, nullptr, nullptr);
            ioContext.SetFillColor(fill);
            shape(true);
        }
        if (framed) {
            const bool dashed = SetLineStyle(ioContext, spec, line);
            shape(false);
            if (dashed)
                ioContext.ClearLineDashPattern();
        }
    }
    (void)ioContext.RestoreContext();   // saved above
}

void VFormObject_Shape::DrawLine(VGraphicContext& ioContext, const VRect& inRect, const rectobj& inPart,
                                 const VFormObject_Shape* inShape)
{
    const VLayoutObjectDrawingSpec& spec = inPart.drawing;
    const int32_t appearance = AppearanceOf(inShape);
    ioContext.SaveContext();
    bool goOn = true;
    if (appearance >= 3) {
        VIObj description;
        SetVIParms4GraphObj(kVI_Line, description, inPart, inRect, inShape, appearance);
        description.VIDraw(&ioContext, 1);
        goOn = description.fUnhandledStyle != 0;
    }
    if (goOn && LineModeOf(spec) != 0) {
        VColor line, fill;
        ResolveColors(spec, ioContext.IsPrinting(), line, fill);
        ioContext.SetFillColor(fill);
        const bool dashed = SetLineStyle(ioContext, spec, line);
        _DrawLine(ioContext, inRect, spec.GetLineWidth(), inPart.lineDirection);
        if (dashed)
            ioContext.ClearLineDashPattern();
    }
    (void)ioContext.RestoreContext();   // saved above
}

void VFormObject_Shape::DrawMatrix(VGraphicContext& ioContext, const VRect& inRect, const grillobj& inPart,
                                   const VFormObject_Shape* inShape)
{
    const VLayoutObjectDrawingSpec& spec = inPart.drawing;
    const int32_t appearance = AppearanceOf(inShape);
    ioContext.SaveContext();
    ioContext.SetAntialiasing(false);
    VColor line, fill;
    ResolveColors(spec, ioContext.IsPrinting(), line, fill);
    if (FillModeOf(spec) > 0) {
        ioContext.SetFillColor(fill);
        ioContext.FillRect(inRect);
    }
    const bool dashed = SetLineStyle(ioContext, spec, line);
    const double width = std::max<double>(1, spec.GetLineWidth());
    // The look handler draws the frame and the separators from appearance
    // 3 on, each separator as an area of no thickness.
    auto area = [&](const VRect& inArea) {
        VIObj description;
        SetVIParms4GraphObj(kVI_Area, description, inPart, inArea, inShape, appearance);
        description.VIDraw(&ioContext, 1);
    };
    if (appearance > 2)
        area(inRect);
    else
        ioContext.FrameRect(inRect);
    double remaining = inRect.width, x = inRect.x;
    for (int32_t i = 1; i < inPart.columns; ++i) {
        const double step = std::floor(remaining / double(inPart.columns - i + 1));
        remaining -= step;
        x += step;
        if (appearance < 3)
            ioContext.DrawLine(VPoint{x, inRect.y}, VPoint{x, inRect.GetBottom() - width});
        else
            area(VRect{x, inRect.y + width, 0, inRect.height - 2 * width});
    }
    remaining = inRect.height;
    double y = inRect.y;
    for (int32_t i = 1; i < inPart.rows; ++i) {
        const double step = std::floor(remaining / double(inPart.rows - i + 1));
        remaining -= step;
        y += step;
        if (appearance < 3)
            ioContext.DrawLine(VPoint{inRect.x, y}, VPoint{inRect.GetRight() - width, y});
        else
            area(VRect{inRect.x + width, y, inRect.width - 2 * width, 0});
    }
    if (dashed)
        ioContext.ClearLineDashPattern();
    (void)ioContext.RestoreContext();   // saved above
}

void VFormObject_Shape::_DrawLine(VGraphicContext& ioContext, const VRect& inRect, int16_t inLineWidth, uint8_t inFlags)
{
    double x1 = inRect.x, x2 = inRect.GetRight(), y1 = inRect.y, y2 = inRect.GetBottom();
    if ((inFlags & 0x02) != 0)
        std::swap(x1, x2);
    if ((inFlags & 0x04) != 0)
        std::swap(y1, y2);
    // A band as thick as the line is the line itself, exactly along an axis.
    if (inRect.width != 0 && inRect.height != 0) {
        if (inRect.height == inLineWidth && inRect.width > inLineWidth)
            y2 = y1;
        else if (inRect.width == inLineWidth && inRect.height > inLineWidth)
            x2 = x1;
    }
    const bool straight = x1 == x2 || y1 == y2;
    ioContext.SaveContext();
    ioContext.SetAntialiasing(!straight);
    if ((inFlags & 0x01) != 0)
        ioContext.DrawLine(VPoint{x1, y2}, VPoint{x2, y1});
    else
        ioContext.DrawLine(VPoint{x1, y1}, VPoint{x2, y2});
    (void)ioContext.RestoreContext();   // saved above
}

void ovak::formkind_Rectangle()
{
    VFormObjectKinds::Register("Rectangle", "rectangle", &BuildFormRecord<&VJSONForm::CreateObjRectangle>);
}
void ovak::formkind_Line() { VFormObjectKinds::Register("Line", "line", &BuildFormRecord<&VJSONForm::CreateObjLine>); }
void ovak::formkind_Oval() { VFormObjectKinds::Register("Oval", "oval", &BuildFormRecord<&VJSONForm::CreateObjOval>); }
