// The shape widgets: the stroke, fill and corner radius into the drawing
// settings, the dash helpers, drawing through the run-time shape
// routines, and the line's two end points with their geometry rules and
// hit testing.
#include "formeditor/widgets/detail/VJsonWidgetShape.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VGraphicContext.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// The run-time shape routines take a VRect, while the editor works with the 16-bit Rect; the three
// DrawObject methods convert here on the way out.
VRect ShapeVRect(const Rect& inRect)
{
    VRect rect;
    MacRectToVRect(inRect, rect);
    return rect;
}

}   // namespace

// ---- Dash helpers

void VJsonWidgetShape::BuildDashPattern(const VJSONValue& inValue, std::vector<double>& outPattern)
{
    // Cleared first, so a value that is neither an array nor a string leaves the pattern empty.
    // The null default of the slot takes that path, and DeriveDash reads an empty pattern as an
    // undashed line.
    outPattern.clear();
    if (const VJSONArray* array = inValue.GetArray()) {
        for (size_t i = 0; i < array->GetCount(); ++i) {
            const VJSONValue* item = array->GetAtPtr(i);
            // An item that is missing or not a number counts as 0 instead of being dropped, so the
            // later lengths keep their places: [4, "x", 2] gives 4, 0, 2.
            outPattern.push_back(item != nullptr && item->IsNumber() ? double(formeditor::ToLong(item->GetNumber()))
                                                                     : 0.0);
        }
        return;
    }
    if (const VString* text = inValue.GetStringPtr()) {
        std::vector<VString> pieces;
        text->GetSubStrings(' ', pieces, false);
        // Empty pieces add nothing, so a doubled space does not become a zero length. strtol reads
        // the leading whole number of a piece and gives 0 where there is none: "4 2" becomes 4, 2
        // and "4.7" becomes 4.
        for (const VString& piece : pieces)
            if (!piece.IsEmpty())
                outPattern.push_back(double(std::strtol(piece.ToStdString().c_str(), nullptr, 10)));
    }
}

// Joins the lengths with single spaces, cutting off fractions through the int64_t cast: {4, 2}
// becomes "4 2". An empty pattern gives an empty text.
void VJsonWidgetShape::BuildDashArrayString(const std::vector<double>& inPattern, VString& outText)
{
    std::string text;
    for (size_t i = 0; i < inPattern.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += std::to_string(int64_t(inPattern[i]));
    }
    outText = VString(text.c_str());
}

// A value already held as text is passed on untouched, with its own spacing. An array is parsed
// and joined again, and a value of another kind gives an empty text.
void VJsonWidgetShape::BuildDashString(const VJSONValue& inValue, VString& outText)
{
    if (const VString* text = inValue.GetStringPtr()) {
        outText = *text;
        return;
    }
    std::vector<double> pattern;
    if (inValue.GetArray() != nullptr)
        BuildDashPattern(inValue, pattern);
    BuildDashArrayString(pattern, outText);
}

// The way back from the property list's text to the stored form: "4 2" becomes the array [4, 2].
// An empty text becomes an undefined value, not an empty array.
void VJsonWidgetShape::BuildDashArray(const VString& inText, VJSONValue& outValue)
{
    std::vector<double> pattern;
    BuildDashPattern(VJSONValue(inText), pattern);
    if (inText.IsEmpty()) {
        outValue.SetUndefined();
        return;
    }
    VRefPtr<VJSONArray> array(new VJSONArray, false);
    for (double d : pattern)
        if (!array->Push(VJSONValue(d))) {
            outValue.SetUndefined();   // out of memory: nothing is written
            return;
        }
    outValue = VJSONValue(array.Get());
}

// Looks the pattern up among the built-in ones, counting up from index 1 until GCVI_Handler has no
// more. The match needs the same number of lengths with the same values. An empty pattern gives 1
// without a search, and one that is not built in gives -1.
int VJsonWidgetShape::GetLineDashIndex(const std::vector<double>& inPattern)
{
    if (inPattern.empty())
        return 1;
    std::vector<double> candidate;
    for (short index = 1;; ++index) {
        // This is the one way out of the loop for a pattern without a match, so the search depends
        // on the handler answering false past its last index.
        if (!GCVI_Handler::GetLineDashPattern(index, candidate))
            return -1;
        if (candidate == inPattern)
            return index;
    }
}

// Parses the text as a stored string would be parsed, so text and array forms of one pattern get
// the same index.
int VJsonWidgetShape::GetLineDashIndex(const VString& inText)
{
    std::vector<double> pattern;
    BuildDashPattern(VJSONValue(inText), pattern);
    return GetLineDashIndex(pattern);
}

// ---- The family

VJsonWidgetShape::VJsonWidgetShape(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{}

// The slots are not set up at this level: the constructors of the rectangle, oval and line call
// their own _InitProperties, which runs the one of this class before adding slots.
VJsonWidgetShape::VJsonWidgetShape(VJSONLayoutDocument* inDocument, const VString& inType)
    : VJsonLayoutObject(inDocument, inType)
{}

VJsonWidgetShape::~VJsonWidgetShape() = default;

void VJsonWidgetShape::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    InitProp(fStrokeWidth, 1, &K::strokeWidth, true);
    // BuildDashPattern turns this null into an empty pattern, so a shape without the key is drawn
    // undashed.
    InitProp(fStrokeDashArray, VJSONValue(JSON_null), &K::strokeDashArray, true);
}

bool VJsonWidgetShape::IsPropertyListed(ObjectProperty inID) const
{
    // Shapes take no part in the entry order and have no events.
    if (inID == 247 || inID == 270 || (inID >= kProp_FirstEvent && inID <= kProp_LastEvent))
        return false;
    return VJsonLayoutObject::IsPropertyListed(inID);
}

// Carries the slot's width into the drawing settings; it has to run after each change of
// fStrokeWidth, since drawing reads the settings and not the slot. The slot keeps its value even
// where the settings take a corrected one.
void VJsonWidgetShape::DeriveStrokeWidth()
{
    const int32_t width = fStrokeWidth.Get();
    VLayoutObjectDrawingSpec& spec = GetDrawingSpec();
    // Zero means a hairline, with 1 as its nominal width. A negative width is drawn as 1, and a
    // large one is held to what 16 bits can carry: 40000 becomes 32767.
    if (width == 0) {
        spec.SetLineWidth(1);
        spec.SetHairline(true);
    } else {
        spec.SetLineWidth(int16_t(width < 0 ? 1 : std::min(width, 32767)));
        // The settings outlive this call, so the flag left by an earlier width of 0 must be
        // cleared.
        spec.SetHairline(false);
    }
}

// Chooses the line mode from the pattern: mode 1 when it is empty, mode 3 with a dash index
// otherwise. In mode 1 the index keeps its former value.
void VJsonWidgetShape::DeriveDash()
{
    std::vector<double> pattern;
    BuildDashPattern(fStrokeDashArray.Get(), pattern);
    VLayoutObjectDrawingSpec& spec = GetDrawingSpec();
    if (pattern.empty()) {
        spec.SetLineMode(1);
        return;
    }
    spec.SetLineMode(3);
    // A pattern that matches no built-in one is stored as index -1.
    spec.SetDashIndex(int16_t(GetLineDashIndex(pattern)));
}

// The base loads first, then each Load is followed by its derivation, so that the drawing settings
// agree with the slots by the time the object is drawn.
void VJsonWidgetShape::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadStrokeColor(*this, fStroke);
    fStrokeWidth.Load(GetAccessor());
    DeriveStrokeWidth();
    fStrokeDashArray.Load(GetAccessor());
    DeriveDash();
}

void VJsonWidgetShape::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // The dash slot may hold an array, a string or null, but the property list edits it as text,
    // so it can't go through the base's general answer.
    if (inID != kProp_StrokeDashArray) {
        VJsonLayoutObject::DoGetProperty(inID, ioCommand);
        return;
    }
    VString text;
    BuildDashString(fStrokeDashArray.Get(), text);
    ioCommand->SetString(text, true);
    ioCommand->SetDefault(fStrokeDashArray.IsDefault());
}

// The rectangle, oval and line reach this by falling back from their own versions. Null means that
// the property has no slot in the shape family.
VJSONLayoutProp* VJsonWidgetShape::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            return &fStroke;
        case kProp_StrokeWidth:
            return &fStrokeWidth;
        case kProp_StrokeDashArray:
            return &fStrokeDashArray;
        default:
            return nullptr;
    }
}

// Brings the drawing settings in line with a slot whose value is already in place; the slot is not
// written here. A new slot that feeds the drawing settings needs a case both here and in
// DoSetProperty.
void VJsonWidgetShape::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            _DrawSpec_UpdateStroke(*this, fStroke.Get());
            break;
        case kProp_StrokeWidth:
            DeriveStrokeWidth();
            break;
        case kProp_StrokeDashArray:
            DeriveDash();
            break;
        default:
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Sets the slot, renews the drawing settings from it and asks for a new layout. For the three
// properties handled here outRefreshList stays as the caller passed it; other properties take both
// flags and the result from the base.
bool VJsonWidgetShape::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                     bool& outRelayout)
{
    switch (inID) {
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            break;
        case kProp_StrokeWidth:
            fStrokeWidth.Set(*ioCommand, GetAccessor());
            DeriveStrokeWidth();
            break;
        case kProp_StrokeDashArray: {
            VJSONValue value;
            // The slot receives the array form even if the file held a string, or an undefined
            // value when the text is empty.
            BuildDashArray(ioCommand->GetString(), value);
            fStrokeDashArray.Set(value, GetAccessor(), ioCommand);
            DeriveDash();
            break;
        }
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
    outRelayout = true;
    return true;
}

// Opens a drawing pass: gives the object's rectangle on the screen and sets up the context from
// the drawing settings. EndShape must follow on the same context, or the set-up would leak into
// what is drawn next.
void VJsonWidgetShape::SetUpShape(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY,
                                  Rect& outRect)
{
    outRect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
}

// Closes what SetUpShape opened; a DrawObject that gains an early return has to pass through here
// too.
void VJsonWidgetShape::EndShape(VGraphicContext& ioContext) { GCRestoreDrawing(ioContext); }

// This level holds no fill slot. The rectangle and the oval have their own fFill and handle
// kProp_Fill in their GetOwnSlot, OwnSlotChanged and DoSetProperty.
bool VJsonWidgetShape::GetFillProperty(ObjectProperty, VJSONLayoutCommand*) { return false; }

bool VJsonWidgetShape::SetFillProperty(ObjectProperty, VJSONLayoutCommand*, bool&) { return false; }

// ---- The rectangle

VJsonWidgetRect::VJsonWidgetRect(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetShape(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetRect::VJsonWidgetRect(VJSONLayoutDocument* inDocument) : VJsonWidgetShape(inDocument, VString("rectangle"))
{
    _InitProperties();
    // A new rectangle does not pass through DoReadFromJson, so the slot's default radius is put
    // into the drawing settings here.
    GetDrawingSpec().SetCornerRadius(0);
}

void VJsonWidgetRect::_InitProperties()
{
    VJsonWidgetShape::_InitProperties();
    InitProp(fFill, VString("automatic"), &K::fill, true);
    InitProp(fBorderRadius, 0, &K::borderRadius, true);
}

void VJsonWidgetRect::DoReadFromJson()
{
    VJsonWidgetShape::DoReadFromJson();
    LoadFillColor(*this, fFill);
    fBorderRadius.Load(GetAccessor());
    // A negative radius read from a file is taken as its size.
    GetDrawingSpec().SetCornerRadius(int16_t(std::min(std::abs(fBorderRadius.Get()), 32767)));
}

VJSONLayoutProp* VJsonWidgetRect::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Fill:
            return &fFill;
        case kProp_BorderRadius:
            return &fBorderRadius;
        default:
            return VJsonWidgetShape::GetOwnSlot(inID);
    }
}

// Renews the fill or the corner radius in the drawing settings, then passes the change up in
// either case, so the stroke properties and the base's own work are still covered.
void VJsonWidgetRect::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Fill)
        _DrawSpec_UpdateFill(*this, fFill.Get());
    else if (inID == kProp_BorderRadius)
        GetDrawingSpec().SetCornerRadius(int16_t(std::min(std::abs(fBorderRadius.Get()), 32767)));
    VJsonWidgetShape::OwnSlotChanged(inID);
}

bool VJsonWidgetRect::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                    bool& outRelayout)
{
    switch (inID) {
        case kProp_Fill:
            Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_BorderRadius: {
            const int32_t radius = ioCommand->GetLong();
            // The smallest 32-bit number has no positive counterpart, so it is caught before
            // std::abs and becomes the largest one. Other negative radii lose their sign: -8 is
            // stored as 8.
            fBorderRadius.Set(radius == INT32_MIN ? INT32_MAX : std::abs(radius), GetAccessor(), ioCommand);
            // The slot keeps the full radius while the drawing settings hold 16 bits: 40000 stays
            // 40000 in the slot and is drawn with 32767.
            GetDrawingSpec().SetCornerRadius(int16_t(std::min(fBorderRadius.Get(), 32767)));
            outRelayout = true;
            return true;
        }
        default:
            return VJsonWidgetShape::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgetRect::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    Rect rect;
    SetUpShape(ioContext, inEditor, inDX, inDY, rect);
    // A temporary record carries the settings to the run-time routine, so the form editor draws
    // the shape with the same code as the run-time form. The corner radius has a field of its own
    // and must be copied besides the settings.
    rectobj shape;
    shape.drawing = GetDrawingSpec();
    shape.cornerRadius = GetDrawingSpec().GetCornerRadius();
    if (shape.cornerRadius != 0)
        VFormObject_Shape::DrawRoundRect(ioContext, ShapeVRect(rect), shape);
    else
        VFormObject_Shape::DrawRect(ioContext, ShapeVRect(rect), shape);
    EndShape(ioContext);
}

// ---- The oval

VJsonWidgetOval::VJsonWidgetOval(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetShape(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetOval::VJsonWidgetOval(VJSONLayoutDocument* inDocument) : VJsonWidgetShape(inDocument, VString("oval"))
{
    _InitProperties();
}

void VJsonWidgetOval::_InitProperties()
{
    VJsonWidgetShape::_InitProperties();
    InitProp(fFill, VString("automatic"), &K::fill, true);
}

// The stroke settings come from the shape level; the oval adds just its fill, and has no radius to
// derive.
void VJsonWidgetOval::DoReadFromJson()
{
    VJsonWidgetShape::DoReadFromJson();
    LoadFillColor(*this, fFill);
}

VJSONLayoutProp* VJsonWidgetOval::GetOwnSlot(ObjectProperty inID)
{
    return inID == kProp_Fill ? &fFill : VJsonWidgetShape::GetOwnSlot(inID);
}

void VJsonWidgetOval::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Fill)
        _DrawSpec_UpdateFill(*this, fFill.Get());
    VJsonWidgetShape::OwnSlotChanged(inID);
}

// Fill is the oval's one property beyond the shape family, so everything else goes up unchanged.
bool VJsonWidgetOval::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                    bool& outRelayout)
{
    if (inID != kProp_Fill)
        return VJsonWidgetShape::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
    outRelayout = true;
    return true;
}

void VJsonWidgetOval::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    Rect rect;
    SetUpShape(ioContext, inEditor, inDX, inDY, rect);
    // The record needs no more than the drawing settings here: the oval follows from the rectangle
    // alone.
    rectobj shape;
    shape.drawing = GetDrawingSpec();
    VFormObject_Shape::DrawOval(ioContext, ShapeVRect(rect), shape);
    EndShape(ioContext);
}

// ---- The line

VJsonWidgetLine::VJsonWidgetLine(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetShape(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetLine::VJsonWidgetLine(VJSONLayoutDocument* inDocument) : VJsonWidgetShape(inDocument, VString("line"))
{
    _InitProperties();
}

void VJsonWidgetLine::_InitProperties()
{
    VJsonWidgetShape::_InitProperties();
    InitProp(fStartPoint, VString("topLeft"), &K::startPoint, true);
}

// Puts each axis in order by itself, which loses the direction of the line. A line from (h 10, v
// 50) to (h 110, v 20) gives left 10, top 20, right 110, bottom 50. Callers that need the
// direction ask IsRising or keep the raw bounds.
Rect VJsonWidgetLine::Normalised(const Rect& inRect)
{
    Rect r = inRect;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return r;
}

// True when exactly one axis runs backwards. From (h 10, v 50) to (h 110, v 20) only the vertical
// axis does, so the line rises; with both axes reversed it falls again. An axis without extent
// counts as running forwards.
bool VJsonWidgetLine::IsRising() const
{
    const Rect& r = GetBounds();
    return (r.bottom >= r.top) != (r.right >= r.left);
}

// Sets up the rule the rest of the class relies on: top and left of fBounds are the first end
// point, bottom and right the second. The bounds may therefore be reversed on either axis and must
// go through Normalised wherever an ordinary rectangle is expected.
void VJsonWidgetLine::DoReadFromJson()
{
    VJsonWidgetShape::DoReadFromJson();
    fStartPoint.Load(GetAccessor());
    if (fStartPoint.Get().EqualToStringRaw(VString("bottomLeft"))) {
        // The first end point is the bottom-left corner (in memory only).
        std::swap(fBounds.top, fBounds.bottom);
    }
}

// Writes the line as ordered bounds plus a start corner. The bounds are put in order just while
// Bounds2Props runs and then restored, since IsRising below and later drawing need their
// direction.
void VJsonWidgetLine::UpdateJsonObject()
{
    const Rect kept = fBounds;
    fBounds = Normalised(kept);
    Bounds2Props();
    fBounds = kept;
    // Written when it changes what the key says: a form saved unchanged
    // stays as it was read.
    const VString wanted(IsRising() ? "bottomLeft" : "topLeft");
    // An absent key speaks for the default "topLeft", so a falling line does not gain a startPoint
    // key by being saved.
    const VString current = fStartPoint.IsUndefined() ? fStartPoint.GetInitValue() : fStartPoint.Get();
    if (!current.EqualToStringRaw(wanted))
        fStartPoint.Set(wanted, GetAccessor(), nullptr);
}

void VJsonWidgetLine::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    Rect rect;
    SetUpShape(ioContext, inEditor, inDX, inDY, rect);
    rectobj shape;
    shape.drawing = GetDrawingSpec();
    // The rectangle handed over is put in order, so this flag is what still tells a rising line
    // from a falling one.
    shape.lineDirection = IsRising() ? kLine_FromBottomLeft : 0;
    VFormObject_Shape::DrawLine(ioContext, ShapeVRect(Normalised(rect)), shape);
    EndShape(ioContext);
}

// Shows the ordered rectangle, whichever way the line runs: with left 110 and right 10 in the
// bounds, the list shows left 10, right 110 and width 100.
void VJsonWidgetLine::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    const Rect& r = GetBounds();
    switch (inID) {
        case kProp_Left:
            ioCommand->SetLong(std::min(r.left, r.right), true);
            return;
        case kProp_Top:
            ioCommand->SetLong(std::min(r.top, r.bottom), true);
            return;
        case kProp_Right:
            ioCommand->SetLong(std::max(r.left, r.right), true);
            return;
        case kProp_Bottom:
            ioCommand->SetLong(std::max(r.top, r.bottom), true);
            return;
        case kProp_Width:
            ioCommand->SetLong(std::abs(r.right - r.left), true);
            return;
        case kProp_Height:
            ioCommand->SetLong(std::abs(r.bottom - r.top), true);
            return;
        default:
            VJsonWidgetShape::DoGetProperty(inID, ioCommand);
    }
}

bool VJsonWidgetLine::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                    bool& outRelayout)
{
    // The range test relies on the six geometry properties being the only ones from kProp_Left to
    // kProp_Height; another one between them would end up in the default case and be taken for a
    // height.
    if (inID < kProp_Left || inID > kProp_Height)
        return VJsonWidgetShape::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    // Sums are made in 64 bits and cut to the 16-bit range at the end, so a large typed value
    // stops at the limit instead of wrapping round.
    const auto clamp = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    const int64_t value = ioCommand->GetLong();
    Rect r = GetBounds();
    switch (inID) {
        case kProp_Left:
        case kProp_Top: {
            int16_t& a = inID == kProp_Left ? r.left : r.top;
            int16_t& b = inID == kProp_Left ? r.right : r.bottom;
            // Left and top move the whole line: its smaller coordinate lands on the value and both
            // ends shift by the same amount. With left 110, right 10 and a value of 30 the shift
            // is 20, giving 130 and 30.
            const int64_t delta = value - std::min(a, b);
            a = clamp(a + delta);
            b = clamp(b + delta);
            break;
        }
        case kProp_Right:
        case kProp_Bottom: {
            const bool horizontal = inID == kProp_Right;
            int16_t& a = horizontal ? r.left : r.top;
            int16_t& b = horizontal ? r.right : r.bottom;
            if (value <= std::min(a, b)) {
                // An empty or turned-over line is refused: the list shows
                // the old value again.
                outRefreshList = true;
                return false;
            }
            // The end with the larger coordinate is the one that moves, so the line keeps its
            // direction. With left 110 and right 10, a right edge of 150 changes left to 150.
            if (a < b) {
                const VString& key = horizontal ? K::right : K::bottom;
                if (!GetAccessor().IsDefined(key))
                    GetAccessor().SetValue(key, VJSONValue(double(value)), nullptr);
                b = clamp(value);
            } else {
                a = clamp(value);
            }
            break;
        }
        default: {   // width, height
            const bool horizontal = inID == kProp_Width;
            int16_t& a = horizontal ? r.left : r.top;
            int16_t& b = horizontal ? r.right : r.bottom;
            // The end with the smaller coordinate stays where it is. With left 110 and right 10, a
            // width of 40 puts left at 50 and leaves right at 10.
            if (b > a)
                b = clamp(a + value);
            else
                a = clamp(b + value);
            const VString& key = horizontal ? K::width : K::height;
            if (!GetAccessor().IsDefined(key))
                GetAccessor().SetValue(key, VJSONValue(double(b - a)), nullptr);
            break;
        }
    }
    SetBounds(r);
    if (GetDocument() != nullptr)
        GetDocument()->TouchGeometryStamp();
    outRefreshList = outRelayout = true;
    return true;
}

// Tests in two steps: first against the ordered rectangle with a margin, then, for a slanted line,
// by the distance from the line itself. Without the second step a click anywhere inside the
// rectangle would take the line.
bool VJsonWidgetLine::PtInObject(Point inPoint) const
{
    const Rect& r = GetBounds();
    const int w = const_cast<VJsonWidgetLine*>(this)->GetDrawingSpec().GetLineWidth();
    const Rect n = Normalised(r);
    // The margin is 2 plus half the line width, rounded down: 2 for a width of 1, 5 for a width of
    // 6.
    const int grow = 2 + (w >> 1);
    if (inPoint.h < n.left - grow || inPoint.h > n.right + grow || inPoint.v < n.top - grow ||
        inPoint.v > n.bottom + grow)
        return false;
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Either extent may be the divisor below, so both must differ from zero; flat and upright
    // lines are tested by rectangle alone.
    if (width != 0 && height != 0) {
        const int dv = inPoint.v - r.top, dh = inPoint.h - r.left;
        // The offset from the line along one axis, in whole numbers. For a line from (0, 0) to (h
        // 100, v 50), the point h 40, v 22 gives 40 * 50 / 100 - 22 = -2, which a line of width 1
        // accepts, its limit being 4.
        const int deviation = width < height ? dv * width / height - dh : dh * height / width - dv;
        return std::abs(deviation) <= w + 3;
    }
    return inPoint.h >= n.left - (w + 2) && inPoint.h <= n.right + (w + 2) && inPoint.v >= n.top - (w + 2) &&
           inPoint.v <= n.bottom + (w + 2);
}

// Answers 1 for the first end point, 4 for the second and 0 for neither or without an editor.
// These are not the knob bits of DrawSelection, where 4 is the bottom-left corner. When both knobs
// cover the point, the first end wins.
int VJsonWidgetLine::PtInPoignee(const ILayoutEditor* inEditor, Point inPoint) const
{
    if (inEditor == nullptr)
        return 0;
    const Rect& r = GetBounds();
    const auto knobAt = [&](int16_t inV, int16_t inH) {
        // Nine units a side, centred on the end point, with right and bottom excluded. It is built
        // in form coordinates and then converted, so inPoint must be in screen coordinates.
        Rect knob{int16_t(inV - 4), int16_t(inH - 4), int16_t(inV + 5), int16_t(inH + 5)};
        inEditor->FormToScreen(knob);
        return inPoint.h >= knob.left && inPoint.h < knob.right && inPoint.v >= knob.top && inPoint.v < knob.bottom;
    };
    if (knobAt(r.top, r.left))
        return 1;
    if (knobAt(r.bottom, r.right))
        return 4;
    return 0;
}

void VJsonWidgetLine::DrawSelection(VGraphicContext& ioContext, ILayoutEditor* inEditor, bool inShow)
{
    if (!IsSelected() || inEditor == nullptr || !inEditor->DrawSelection())
        return;
    if (!inShow) {
        // Hiding paints nothing: the area is invalidated with half a knob's width around it,
        // rounded up, because the knobs reach past the bounds. A knob width of 7 gives 4.
        inEditor->InvalObject(this, (sResizeKnob.GetMaxWidth() + 1) / 2);
        return;
    }
    // The bounds keep the line's direction: their top-left corner is the
    // first end point and their bottom-right corner the second.
    Rect onScreen = GetBounds();
    inEditor->FormToScreen(onScreen);
    constexpr int kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8;
    // Two knobs are drawn, one at each end. An upright line has its ends at top-left and
    // bottom-left, a flat one at top-left and top-right. A slanted line takes the opposite
    // corners, which are right for a rising line too since the rectangle isn't put in order.
    const int knobs = onScreen.left == onScreen.right   ? kTopLeft | kBottomLeft
                      : onScreen.top == onScreen.bottom ? kTopLeft | kTopRight
                                                        : kTopLeft | kBottomRight;
    sResizeKnob.DrawResizeKnob(ioContext, onScreen, knobs, 100);
}

// The points go in as they come, first into top and left, second into bottom and right, because
// putting them in order here would lose the direction of the line.
void VJsonWidgetLine::Pt2Rect(Point inFirst, Point inSecond, Rect& outRect)
{
    outRect = Rect{inFirst.v, inFirst.h, inSecond.v, inSecond.h};
}

void VJsonWidgetLine::DoAcceptSize(VGraphicContext*, short* ioWidth, short* ioHeight, bool)
{
    // Any size but none at all: a point becomes a line one pixel high.
    if (ioWidth != nullptr && ioHeight != nullptr && *ioWidth == 0 && *ioHeight == 0)
        *ioHeight = 1;
}

// The word must be the one that the class's document constructor hands to its base, since it names
// the type in the form's JSON; the same goes for the oval and the line.
void widgetkind_Rectangle() { VJsonWidgets::RegisterWidget<VJsonWidgetRect>("rectangle", 1, 100, 50); }
void widgetkind_Oval() { VJsonWidgets::RegisterWidget<VJsonWidgetOval>("oval", 3, 100, 50); }
void widgetkind_Line() { VJsonWidgets::RegisterWidget<VJsonWidgetLine>("line", 4, 100, VJsonWidgets::kBestSize); }

}   // namespace ovak
