// The drawing handler base: the public entry points with their graphic
// context bracket, the dispatch by control kind, the defaults of the
// virtual operations, colours of a description and their resolution,
// background bounds, best sizes, automatic fonts and the form editor
// helpers.
#include "forms/drawing/GCVI_Handler.h"

#include <algorithm>
#include <cmath>

#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VRect;

namespace {

using gcvi::kBlack;
using gcvi::kWhite;
// Runs form controls through one drawing cycle: prepare the object's graphic context, apply its
// font, set colours, draw by kind, then undo the setup. Measuring and colour entry points reuse
// parts of that cycle and hand over to Do methods for the answers. State travels in the VIObj,
// which carries context, kind, rectangle and resolved colours between the steps, so their order
// matters and InitGC needs its DeinitGC. Automatic colours go through GetTheCol, which asks
// DoResolveAutomaticColor before falling back to fixed values. Grid, bevel and click helpers work
// out geometry from rectangles.
const VColor kDisabledGrey(0x88, 0x88, 0x88, 0xFF);
const VColor kControlGrey(0xDD, 0xDD, 0xDD, 0xFF);

}  // namespace

// A NaN width or height is refused too, because comparisons with NaN are false. The size limit is
// strict: 1e6 itself is refused.
bool gcvi::IsDrawable(const VRect& inRect)
{
    return inRect.width > 0 && inRect.height > 0 && inRect.width < 1e6 && inRect.height < 1e6 &&
           std::isfinite(inRect.x) && std::isfinite(inRect.y);
}

GCVI_Handler::~GCVI_Handler() = default;

// ---- Public entry points

void GCVI_Handler::Draw(VGraphicContext* inContext, VIObj& ioObj, VI_ActivateState inState)
{
    // The context must be in place before DoSetCol, which writes to it, and the colours must be
    // resolved before DrawVIObj, as DoSetCol also leaves them in fDrawForeColor and
    // fDrawBackColor.
    ioObj.InitGC(inContext, inState, false);
    ioObj.ApplyFontSettings(true);
    DoSetCol(ioObj);
    DrawVIObj(ioObj);
    ioObj.DeinitGC(true);
}

void GCVI_Handler::DrawVIObj(VIObj& ioObj)
{
    switch (ioObj.fKind) {
        case kVI_Background: xDraw_Background(ioObj); break;
        case kVI_Line: xDraw_Line(ioObj); break;
        case kVI_Rect: xDraw_Rect(ioObj); break;
        case kVI_GroupBox: xDraw_GroupBox(ioObj); break;
        case kVI_PushButton: xDraw_PushButton(ioObj); break;
        case kVI_Radio:
        case kVI_CheckBox: xDraw_CheckBoxOrRadio(ioObj); break;
        case kVI_Bool: xDraw_Bool(ioObj); break;
        case kVI_Area: xDraw_Area(ioObj); break;
        case kVI_Oval: xDraw_Oval(ioObj); break;
        case kVI_RoundRect: xDraw_RoundRect(ioObj); break;
        case kVI_ProgressBar: xDraw_ProgressBar(ioObj); break;
        case kVI_Ruler: xDraw_Ruler(ioObj); break;
        case kVI_Dial: xDraw_Dial(ioObj); break;
        case kVI_DropDown:
        case kVI_ArrayPopup: xDraw_Popup(ioObj); break;
        case kVI_Bevel: xDraw_Bevel(ioObj); break;
        case kVI_ButtonGrid: xDraw_ButtonGrid(ioObj); break;
        case kVI_Splitter: xDraw_Slider(ioObj); break;
        case kVI_TabControl: xDraw_TabControl(ioObj); break;
        case kVI_Combo: xDraw_Combo(ioObj); break;
        case kVI_ScrollBar: xDraw_ScrollBar(ioObj); break;
        case kVI_Inversable: xDraw_Inversable(ioObj); break;
        case kVI_RadioPicture: xDraw_RadioImage(ioObj); break;
        case kVI_Stepper: xDraw_Stepper(ioObj); break;
        default: break;   // picture buttons (23) and unknown kinds draw nothing
    }
}

void GCVI_Handler::GetBackgroundBounds(VGraphicContext* inContext, VIObj& ioObj, VRect& outRect)
{
    // The measuring object is declared first so that its context outlives the DeinitGC at the end
    // of this method.
    StUseComputingGraphicContext measuring(ioObj.fFormContext, inContext);
    ioObj.InitGC(measuring.GetGraphicContext(), 0, true);
    ioObj.ApplyFontSettings(true);
    DoGetBackgroundBounds(ioObj, outRect);
    ioObj.DeinitGC(true);
}

void GCVI_Handler::GetInvalRect(const VFormObject& inObject, VRect& outRect, bool inFlag, VGraphicContext* inContext)
{
    // Works from the form object without a VIObj, so there is no context to set up or undo here.
    DoGetInvalRect(inObject, outRect, inFlag, inContext);
}

int32_t GCVI_Handler::GetBestSize(VGraphicContext* inContext, VIObj& ioObj, ovak::VPointOf<double>& outSize,
                                  short inLimit)
{
    ioObj.InitGC(inContext, 0, true);
    ioObj.ApplyFontSettings(true);
    // The result is held in a local so that DeinitGC still runs before the return.
    const int32_t result = DoGetBestSize(ioObj, outSize, inLimit);
    ioObj.DeinitGC(true);
    return result;
}

void GCVI_Handler::GetCol(VIObj& ioObj, VColor& outFore, VColor& outBack, VI_ActivateState inState)
{
    // Computes the colours without InitGC; no context is passed in or written to. SetCol is the
    // variant that applies them.
    ioObj.SetActiveState(inState);
    DoGetCol(ioObj, outFore, outBack);
}

void GCVI_Handler::SetCol(VGraphicContext* inContext, VIObj& ioObj, VI_ActivateState inState)
{
    ioObj.InitGC(inContext, inState, true);
    DoSetCol(ioObj);
    // False because no font settings were applied in this bracket; the brackets that call
    // ApplyFontSettings pass true.
    ioObj.DeinitGC(false);
}

void GCVI_Handler::TestFocus(VIObj& ioObj)
{
    // The answer travels back in the object: fData becomes 1 or 0, replacing what it held.
    ioObj.fData = DoTestFocus(ioObj) ? 1 : 0;
}

void GCVI_Handler::GetComboTERect(VIObj& ioObj, VRect& outRect)
{
    ioObj.InitGC(nullptr, 0, false);
    ioObj.ApplyFontSettings(true);
    DoGetComboTERect(ioObj, outRect);
    ioObj.DeinitGC(true);
}

void GCVI_Handler::DrawFakeScrollBar(VGraphicContext* inContext, VRect& inRect)
{
    // A temporary object stands for the scroll bar and takes the normal Draw path, so it gets the
    // same context handling as a real control. It needs no form object behind it.
    VIObj obj;
    obj.SetVRect(inRect);
    obj.fKind = kVI_ScrollBar;
    obj.fFormat = ovak::VString("0;100;0;0;0");
    obj.fTitle = obj.fFormat;
    obj.fInEditor = true;
    Draw(inContext, obj, 0);
}

void GCVI_Handler::SetColRGBWithProc(VGraphicContext* inContext, const V8ZColor& inFore, const V8ZColor& inBack,
                                     GCVI_Handler* inHandler, bool inDesign)
{
    if (inContext == nullptr)
        return;
    // Two explicit colours need no handler. As soon as one of them is automatic, both take the
    // handler path below, where DoSetCol resolves the pair together.
    if (inFore.GetAutomaticColor() == 0 && inBack.GetAutomaticColor() == 0) {
        inContext->SetTextColor(inFore.GetColor());
        inContext->SetLineColor(inFore.GetColor());
        inContext->SetFillColor(inBack.GetColor());
        return;
    }
    // The caller's handler wins; the screen handler is the fallback. With neither, the context
    // keeps the colours it had.
    GCVI_Handler* handler = inHandler != nullptr ? inHandler : VI_Manager::GetScreenHandler();
    if (handler == nullptr)
        return;
    VIObj obj;
    obj.fKind = kVI_Background;
    obj.fForeColor = inFore;
    obj.fBackColor = inBack;
    obj.fInEditor = inDesign;
    obj.InitGC(inContext, 0, true);
    handler->DoSetCol(obj);
    obj.DeinitGC(false);
}

// ---- Automatic fonts

bool GCVI_Handler::GetSystemFontKind(int inRecordType, int inActiveType, short& outKind, int& outObjectType)
{
    // Cleared first because the active type is reported for record types 9 and 22 alone.
    outObjectType = 0;
    switch (inRecordType) {
        case 2:
        case 3:
        case 4:
        case 6: outKind = kVI_Rect; return true;
        case 5:
        case 11:
        case 18:
        case 19:
        case 23:
        case 24: outKind = kVI_Area; return true;
        case 20: outKind = kVI_GroupBox; return true;
        case 22: outKind = kVI_Area; outObjectType = inActiveType; return true;
        case 9: break;
        // False tells the caller that the record type is unknown. The kind is still filled in, so
        // the caller can go on with kVI_Area.
        default: outKind = kVI_Area; return false;
    }
    // Only record type 9 gets here; its active type picks the kind. Type 9 with active type 25,
    // for example, gives kVI_Combo.
    outObjectType = inActiveType;
    switch (inActiveType) {
        case 2:
        case 28: outKind = kVI_PushButton; break;
        case 3: outKind = kVI_Radio; break;
        case 4: outKind = kVI_CheckBox; break;
        case 5: outKind = kVI_ArrayPopup; break;
        case 8: outKind = kVI_Inversable; break;
        case 9: outKind = kVI_RadioPicture; break;
        case 12: outKind = kVI_ProgressBar; break;
        case 13: outKind = kVI_Ruler; break;
        case 14:
        case 21:
        case 24:
        case 26: outKind = kVI_DropDown; break;
        case 16: outKind = kVI_TabControl; break;
        case 18:
        case 19:
        case 20: outKind = kVI_Bevel; break;
        case 22: outKind = kVI_ButtonGrid; break;
        case 25: outKind = kVI_Combo; break;
        case 27: outKind = kVI_PictureButton; break;
        case 29: outKind = kVI_Splitter; break;
        case 32: outKind = kVI_ScrollBar; break;
        // An unlisted active type still counts as a success, unlike an unlisted record type above.
        default: outKind = kVI_Area; break;
    }
    return true;
}

ovak::VFont* GCVI_Handler::RetainSystemFont(obj** inRecord, EAutoStyleSheetType inSheet, double inScale)
{
    // Both the handle and the pointer it holds may be null.
    if (inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    const obj& record = **inRecord;
    int activeType = 0;
    if (record.type == 9 || record.type == 22) {
        // If the record is not a lienobj the cast gives null and the active type stays 0, which
        // maps type 9 to kVI_Area.
        if (const lienobj* active = dynamic_cast<const lienobj*>(&record))
            activeType = active->controlKind;
    }
    short kind = kVI_Area;
    int objectType = 0;
    const bool useRecord = GetSystemFontKind(record.type, activeType, kind, objectType);
    // Records hold no handler of their own yet: the screen handler draws them.
    GCVI_Handler* handler = VI_Manager::GetScreenHandler();
    if (handler == nullptr)
        return nullptr;
    // The rectangle keeps its default value for an unknown record type; its bounds are converted
    // only when GetSystemFontKind returned true.
    VRect rect;
    if (useRecord)
        MacRectToVRect(record.bounds, rect);
    return handler->RetainSystemFont(kind, (unsigned char)objectType, inScale, inSheet, &rect);
}

ovak::VFont* GCVI_Handler::RetainSystemFont(VIObj*, double inScale)
{
    ovak::VFont* standard = ovak::VFontMgr::RetainStdFont(2);
    // A scale of 0 means unscaled. The caller receives the retained standard font and must release
    // it; a null result is passed on.
    if (standard == nullptr || inScale == 0)
        return standard;
    // A 12 pixel font at scale 1.5 asks for 18.
    ovak::VFont* derived = standard->DeriveFontSize(standard->GetPixelSize() * inScale, 72, true);
    if (derived == nullptr)
        return standard;
    // The caller owns one font, so the reference to the standard one is given up once the derived
    // font exists. If deriving fails, the unscaled standard font is returned instead.
    standard->Release();
    return derived;
}

ovak::VFont* GCVI_Handler::RetainSystemFont(short, unsigned char, double inScale, EAutoStyleSheetType, VRect*)
{
    // The base handler ignores kind, object type, sheet and rectangle: the scale alone affects the
    // font. The cast selects the VIObj overload.
    return RetainSystemFont(static_cast<VIObj*>(nullptr), inScale);
}

// ---- Virtual defaults

short GCVI_Handler::DoGetBaseLine(VIObj& ioObj)
{
    // The base line sits at half the height, with the fraction dropped: a height of 25 gives 12.
    return short(ioObj.fHeight / 2);
}

void GCVI_Handler::DoGetBackgroundBounds(VIObj& ioObj, Rect& outRect)
{
    VRect rect;
    // The VRect variant does the work, so the two forms agree apart from the conversion to a Rect.
    DoGetBackgroundBounds(ioObj, rect);
    VRectToMacRect(rect, outRect);
}

void GCVI_Handler::DoGetBackgroundBounds(VIObj& ioObj, VRect& outRect)
{
    outRect = ioObj.fVRect;
    if (ioObj.fKind != kVI_Line)
        return;
    // Lines can paint outside their own rectangle, so the bounds grow by an amount chosen by
    // style. Other styles keep the rectangle as it is.
    double grow = 0;
    switch (ioObj.fStyle) {
        case 1:
        case 2: grow = ioObj.fLineWidth; break;
        case 3:
        case 4: grow = 2; break;
        case 5: grow = 3; break;
        default: break;
    }
    // Negative insets enlarge the rectangle on each side: a 100 by 0 line growing by 4 becomes 108
    // by 8.
    outRect = outRect.Inset(-grow, -grow);
}

void GCVI_Handler::DoGetInvalRect(const VFormObject& inObject, VRect& outRect, bool, VGraphicContext*)
{
    inObject.GetViewRect(outRect, -1);
}

void GCVI_Handler::DoSetCol(VIObj& ioObj)
{
    ioObj.SetActiveState(0);
    VColor fore, back;
    DoGetCol(ioObj, fore, back);
    // Without a context the colours are still resolved and stored in the object below.
    if (VGraphicContext* gc = ioObj.fGC.GetGraphicContext()) {
        gc->SetTextColor(fore);
        gc->SetLineColor(fore);
        gc->SetFillColor(back);
    }
    ioObj.fDrawForeColor = fore;
    ioObj.fDrawBackColor = back;
}

void GCVI_Handler::DoGetCol(VIObj& ioObj, VColor& outFore, VColor& outBack)
{
    const short foreKind = ioObj.fForeColor.GetAutomaticColor();
    const short backKind = ioObj.fBackColor.GetAutomaticColor();
    const bool printing = ioObj.IsPrinting();
    // Automatic line colour is decided by kind: the listed kinds stay black even when disabled,
    // the others turn grey. Any other colour kind goes through GetTheCol.
    if (foreKind == V8ZColor::kKind_AutomaticLine) {
        switch (ioObj.fKind) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 9:
            case 10: outFore = kBlack; break;
            default: outFore = ioObj.IsEnabled() ? kBlack : kDisabledGrey; break;
        }
    } else {
        GetTheCol(ioObj.fForeColor, outFore, printing, kAutoStyleSheet_None);
    }
    if (backKind != V8ZColor::kKind_AutomaticFill) {
        GetTheCol(ioObj.fBackColor, outBack, printing, kAutoStyleSheet_None);
        return;
    }
    // Automatic fill is white for combos of object type 25 and for areas of the listed object
    // types; everything else gets the control grey.
    bool white = false;
    if (ioObj.fKind == kVI_Combo)
        white = ioObj.fObjectType == 25;
    else if (ioObj.fKind == kVI_Area)
        switch (ioObj.fObjectType) {
            case 0:
            case 1:
            case 6:
            case 23:
            case 25:
            case 39:
            case -1: white = true; break;
            default: break;
        }
    outBack = white ? kWhite : kControlGrey;
}

bool GCVI_Handler::DoTestFocus(VIObj& ioObj)
{
    // A range test: it depends on the order of the kind constants, so a kind inserted between
    // these two becomes focusable.
    return ioObj.fKind >= kVI_PushButton && ioObj.fKind <= kVI_Bool;
}

int32_t GCVI_Handler::DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short)
{
    // By default the present size is the best size, the limit is ignored and 0 reports success.
    outSize.x = ioObj.fWidth;
    outSize.y = ioObj.fHeight;
    return 0;
}

void GCVI_Handler::DoGetComboTERect(VIObj& ioObj, VRect& outRect)
{
    outRect = ioObj.fVRect.Inset(2, 2);
    // The text area loses 2 on each side and then 17 at the right: a width of 100 becomes 96, then
    // 79.
    outRect.width -= 17;
}

void GCVI_Handler::GetHListDisclosureSize(short, short& outWidth, short& outHeight)
{
    outWidth = 0;
    outHeight = 0;
}

short GCVI_Handler::GetClickPart(VIObj& ioObj, Point inPoint, Rect* outRect)
{
    VRect rect;
    // The rectangle is requested only if the caller wants one. The casts below drop fractions.
    const short part = GetClickPart(ioObj, ovak::VPointOf<double>{double(inPoint.h), double(inPoint.v)},
                                    outRect != nullptr ? &rect : nullptr);
    if (outRect != nullptr) {
        outRect->left = int16_t(rect.x);
        outRect->top = int16_t(rect.y);
        outRect->right = int16_t(rect.x + rect.width);
        outRect->bottom = int16_t(rect.y + rect.height);
    }
    return part;
}

short GCVI_Handler::GetClickPart(VIObj& ioObj, const ovak::VPointOf<double>& inPoint, VRect* outRect)
{
    // Clears the caller's rectangle when no part is hit, so part 0 comes with an empty one.
    auto answer = [&](short inPart, const VRect& inRect) {
        if (outRect != nullptr)
            *outRect = inPart != 0 ? inRect : VRect{};
        return inPart;
    };
    const VRect& r = ioObj.fVRect;
    if (ioObj.fKind == kVI_Stepper) {
        VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
        VRect first, second;
        // Part 3 is the upper half of a vertical stepper and the right half of a horizontal one;
        // part 4 is the rest. The second half takes the odd unit, so no gap remains: a height of
        // 25 splits into 12 and 13.
        if (block->fVertical) {
            first = VRect{r.x, r.y, r.width, std::trunc(r.height / 2)};
            second = VRect{r.x, first.GetBottom(), r.width, r.height - first.height};
        } else {
            const double half = std::trunc(r.width / 2);
            first = VRect{r.x + r.width - half, r.y, half, r.height};
            second = VRect{r.x, r.y, r.width - half, r.height};
        }
        if (first.Contains(inPoint))
            return answer(3, first);
        if (second.Contains(inPoint))
            return answer(4, second);
        return answer(0, VRect{});
    }
    if (ioObj.fKind == kVI_Bool) {
        ovak::VString first, second;
        // Without a pair of strings the boolean is one area and reports part 1, like other plain
        // controls.
        if (!ioObj.GetBoolObjectString(first, second))
            return answer(r.Contains(inPoint) ? 1 : 0, r);
        // This width is used when no context can be had for measuring the first text.
        double width = 32, height = 0;
        VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
        if (gc != nullptr) {
            MeasureText(*gc, first, width, height, kVI_TextSingleLine);
        } else {
            // With no context in the object, a computing one is borrowed. The object is set up on
            // it with its font, since the text width depends on it, and is detached again before
            // the borrowed context goes out of scope.
            StUseComputingGraphicContext measuring(ioObj.fFormContext, nullptr);
            if (measuring.GetGraphicContext() != nullptr) {
                ioObj.InitGC(measuring.GetGraphicContext(), 0, true);
                ioObj.ApplyFontSettings(true);
                MeasureText(*measuring.GetGraphicContext(), first, width, height, kVI_TextSingleLine);
                ioObj.DeinitGC(true);
            }
        }
        // The second choice starts 40 past the measured first text: with r.x at 10 and a text
        // width of 60 it starts at 110, and the first choice is 100 wide.
        const VRect secondRect = r.Offset(width + 40, 0);
        VRect firstRect = r;
        firstRect.width = secondRect.x - r.x;
        if (secondRect.Contains(inPoint))
            return answer(9, secondRect);
        if (firstRect.Contains(inPoint))
            return answer(8, firstRect);
        return answer(0, VRect{});
    }
    return answer(r.Contains(inPoint) ? 1 : 0, r);
}

short GCVI_Handler::FindValueInGrid(const VRect& inGrid, short inColumns, short inRows, short inCurrent,
                                    const ovak::VPointOf<double>& inPoint)
{
    // A point outside the grid leaves the current value unchanged.
    if (!inGrid.Contains(inPoint))
        return inCurrent;
    short cell = 1;
    // Each step divides what remains, so the rounding spreads over the cells.
    double edge = std::trunc(inGrid.y);
    // Three rows over a height of 10 starting at 0 end at 3, 6 and 10. A point at y 5 passes the
    // first edge only, which adds one row of cells: with 4 columns the cell becomes 5. A point
    // exactly on an edge belongs to the cell before it.
    for (int rows = inRows; rows > 0; --rows) {
        edge = std::trunc((inGrid.y + inGrid.height - edge) / rows + edge);
        if (!(edge < inPoint.y))
            break;
        cell = short(cell + inColumns);
    }
    edge = std::trunc(inGrid.x);
    for (int columns = inColumns; columns > 0; --columns) {
        edge = std::trunc((inGrid.x + inGrid.width - edge) / columns + edge);
        if (!(edge < inPoint.x))
            break;
        cell = short(cell + 1);
    }
    return cell;
}

bool GCVI_Handler::FindRect4ItemInGrid(VRect* inGrid, short inItem, short inColumns, short inRows, VRect* outRect)
{
    // Items count from 1. On failure outRect is left untouched.
    if (inGrid == nullptr || inColumns < 1 || inRows < 1 || inItem < 1 || inItem > inColumns * inRows)
        return false;
    // Items run along the rows: item 6 with 4 columns lies in row 1, column 1, both counted from
    // 0.
    const int row = (inItem - 1) / inColumns, column = (inItem - 1) % inColumns;
    auto place = [](double inStart, double inEnd, int inCount, int inIndex, double& outPos, double& outSize) {
        // Finds the start by walking over the earlier cells, giving each its rounded share of what
        // remains. For a length of 10 and 3 cells the sizes are 3, 3 and 4. With whole-number
        // bounds these edges match those of FindValueInGrid, which keeps clicks and highlights on
        // the same cell.
        double x = inStart;
        for (int i = 0, k = inCount; i < inIndex; ++i, --k)
            x += std::floor((inEnd - x) / k);
        outPos = x;
        outSize = std::floor((inEnd - x) / (inCount - inIndex) + x) - x;
    };
    VRect cell;
    place(inGrid->x, inGrid->GetRight(), inColumns, column, cell.x, cell.width);
    place(inGrid->y, inGrid->GetBottom(), inRows, row, cell.y, cell.height);
    if (outRect != nullptr)
        *outRect = cell;
    return true;
}

void GCVI_Handler::HiliteInGridStruct(VGraphicContext* ioContext, VRect* inGrid, short inItem, short inColumns,
                                      short inRows, bool inPressed)
{
    VRect cell;
    if (ioContext == nullptr || !FindRect4ItemInGrid(inGrid, inItem, inColumns, inRows, &cell))
        return;
    // The first colour goes to the left and top edges, the second to the right and bottom.
    // Swapping them makes the cell look sunken when pressed and raised otherwise.
    const VColor a = inPressed ? kBlack : kWhite, b = inPressed ? kWhite : kBlack;
    const double x = cell.x, y = cell.y, w = cell.width, h = cell.height;
    using ovak::VPoint;
    ioContext->SetLineColor(a);
    // The far edges are drawn at width - 1 and height - 1 so that the frame stays inside the cell.
    ioContext->DrawLine(VPoint{x, y + h - 1}, VPoint{x, y});
    ioContext->DrawLine(VPoint{x, y}, VPoint{x + w - 1, y});
    ioContext->SetLineColor(b);
    ioContext->DrawLine(VPoint{x + w - 1, y}, VPoint{x + w - 1, y + h - 1});
    ioContext->DrawLine(VPoint{x + w - 1, y + h - 1}, VPoint{x, y + h - 1});
    // A second line, one unit further in, uses the second colour: along left and top when pressed,
    // along bottom and right when not.
    if (inPressed) {
        ioContext->DrawLine(VPoint{x + 1, y + h - 2}, VPoint{x + 1, y + 1});
        ioContext->DrawLine(VPoint{x + 1, y + 1}, VPoint{x + w - 2, y + 1});
    } else {
        ioContext->DrawLine(VPoint{x + 1, y + h - 2}, VPoint{x + w - 2, y + h - 2});
        ioContext->DrawLine(VPoint{x + w - 2, y + h - 2}, VPoint{x + w - 2, y + 1});
    }
}

void GCVI_Handler::xDraw_Slider(VIObj& ioObj)
{
    if (ioObj.fStyle == 0)
        return;
    // The rectangle must be flattened first, because xDraw_Line works on the object as it then
    // stands. The object keeps the flattened rectangle afterwards.
    AdjustSliderRect(ioObj);
    ioObj.fReverseDiagonal = false;
    xDraw_Line(ioObj);
}

void GCVI_Handler::AdjustSliderRect(VIObj& ioObj)
{
    VRect r = ioObj.fVRect;
    // Collapses the shorter dimension: 200 by 6 becomes 200 by 0. A square counts as vertical and
    // loses its width.
    if (r.width > r.height)
        r.height = 0;
    else
        r.width = 0;
    ioObj.SetVRect(r);
}

void GCVI_Handler::_BevelGetContentVRect(VIObj& ioObj, VI_BevelInfoBlock& ioBlock)
{
    VRect body = ioObj.fVRect, content = ioObj.fVRect, arrow{};
    if (ioBlock.fPopupMode != 0) {
        // Of the popup styles, these two reserve an 11 wide strip at the right for the arrow. A
        // width of 100 leaves a body of 89 and a content width of 85. In other popup styles the
        // arrow rectangle stays empty and the content fills the whole control.
        if (ioBlock.fStyle == 7 || ioBlock.fStyle == 1969) {
            arrow = VRect{body.GetRight() - 11, body.y, 11, body.height};
            body.width -= 11;
            content = body.Inset(2, 2);
        }
    } else if (ioBlock.fStyle != 0) {
        content = content.Inset(2, 2);
    }
    ioBlock.fBounds = body;
    ioBlock.fPopupArrowRect = arrow;
    ioBlock.fContentRect = content;
}

// ---- Colour resolution

bool GCVI_Handler::DoResolveAutomaticColor(int inKind, VColor& ioColor, EAutoStyleSheetType)
{
    // The base resolves transparency alone, as white with zero alpha. False leaves the colour
    // untouched and sends GetTheCol on to its own fallbacks.
    if (inKind != V8ZColor::kKind_Transparent)
        return false;
    ioColor = VColor(255, 255, 255, 0);
    return true;
}

void GCVI_Handler::GetTheCol(const V8ZColor& inColor, VColor& outColor, bool inWhite, EAutoStyleSheetType inSheet)
{
    const short kind = inColor.GetAutomaticColor();
    // Tested before everything else, so with inWhite set an automatic fill is white whatever the
    // handler would resolve.
    if (kind == V8ZColor::kKind_AutomaticFill && inWhite) {
        outColor = kWhite;
        return;
    }
    // Kind 0 is an explicit colour and is taken as it is.
    if (kind == 0) {
        outColor = inColor.GetColor();
        return;
    }
    if (DoResolveAutomaticColor(kind, outColor, inSheet))
        return;
    switch (kind) {
        case -52: GetOfficeHiliteColor(outColor, 45); return;
        case -51: GetOfficeHiliteColor(outColor, 130); return;
        case -50: GetOfficeHiliteColor(outColor, 75); return;
        // A kind that nothing above resolved ends up black, so the output is always set.
        default: outColor = kBlack; return;
    }
}

VColor GCVI_Handler::AutomaticColor(short inKind, bool inPrinting)
{
    VColor color;
    // The black inside the V8ZColor is returned unchanged for kind 0; for other kinds the result
    // is chosen by the kind.
    GetTheCol(V8ZColor(VColor(0, 0, 0, 255), inKind), color, inPrinting, kAutoStyleSheet_None);
    return color;
}

// ---- Best size of booleans

int32_t GCVI_Handler::_GetBestSizeForBoolObject(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit)
{
    ovak::VString first, second;
    if (ioObj.GetBoolObjectString(first, second)) {
        // The two choices are measured as radio buttons. The title is put back below, but fKind is
        // still kVI_Radio on return.
        ioObj.fKind = kVI_Radio;
        const ovak::VString title = ioObj.fTitle;
        ovak::VPointOf<double> a, b;
        ioObj.fTitle = first;
        (void)DoGetBestSize(ioObj, a, inLimit);   // a best size never fails here
        ioObj.fTitle = second;
        (void)DoGetBestSize(ioObj, b, 0);
        ioObj.fTitle = title;
        // Both widths are added with 25 between them: 60 and 50 give 135, cut to 120 if that is
        // the limit. The height comes from the first choice.
        outSize.x = a.x + b.x + 25;
        outSize.y = a.y;
        if (inLimit > 0 && outSize.x > inLimit)
            outSize.x = inLimit;
        return 0;
    }
    // Without a pair the boolean is measured as a check box titled with the second string. Kind
    // and title both stay changed in the object.
    ioObj.fKind = kVI_CheckBox;
    ioObj.fTitle = second;
    return DoGetBestSize(ioObj, outSize, inLimit);
}
