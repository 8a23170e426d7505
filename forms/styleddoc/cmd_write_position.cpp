// The range position command on styled documents (1577): where a target is
// laid out in page view (section, page, column, line, place in the line),
// the rectangle it covers on its page and its height, in the document's
// measurement unit. The document is laid out in page mode with its
// expressions computed through the formula command filter.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocTextLayout.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

constexpr VError kWrPosOutOfRange = MakeError(FourCC("ovak"), 3);

// Rounds half up to whole points (floor of value + 0.5), as the positions
// are given.
double wrpos_RoundPoints(double inPoints) { return std::floor(inPoints + 0.5); }

// Points in the document's unit, at 96 dots an inch for pixels; a document
// that states no unit gives centimetres.
double wrpos_ToUserUnit(double inPoints, int32_t inUnit)
{
    switch (inUnit) {
        case 1:
            return inPoints;
        case 2:
            return inPoints * 96.0 / 72.0;
        case 4:
            return inPoints * 25.4 / 72.0;
        case 5:
            return inPoints / 72.0;
        default:
            return inPoints * 2.54 / 72.0;
    }
}

// The result object (count 1): the place, the rectangle from its rounded
// edges and the height, in the document's unit.
VJSONObject* wrpos_Result(const VDocTextLayout::sCharPosition& inPosition, const VRect& inRounded, double inHeight,
                          int32_t inUnit)
{
    VRefPtr<VJSONObject> bounds(new VJSONObject(), false);
    (void)bounds->SetProperty(VString("left"), VJSONValue(wrpos_ToUserUnit(inRounded.x, inUnit)));
    (void)bounds->SetProperty(VString("top"), VJSONValue(wrpos_ToUserUnit(inRounded.y, inUnit)));
    (void)bounds->SetProperty(VString("right"), VJSONValue(wrpos_ToUserUnit(inRounded.GetRight(), inUnit)));
    (void)bounds->SetProperty(VString("bottom"), VJSONValue(wrpos_ToUserUnit(inRounded.GetBottom(), inUnit)));
    auto* result = new VJSONObject();
    (void)result->SetProperty(VString("section"), VJSONValue(double(inPosition.fSection)));
    (void)result->SetProperty(VString("page"), VJSONValue(double(inPosition.fPage)));
    (void)result->SetProperty(VString("column"), VJSONValue(double(inPosition.fColumn)));
    (void)result->SetProperty(VString("line"), VJSONValue(double(inPosition.fLine)));
    (void)result->SetProperty(VString("position"), VJSONValue(double(inPosition.fPosition)));
    (void)result->SetProperty(VString("bounds"), VJSONValue(bounds.Get()));
    (void)result->SetProperty(VString("rangeHeight"), VJSONValue(wrpos_ToUserUnit(inHeight, inUnit)));
    return result;
}

// A range of a header or footer: where it shows on the first page that
// shows its header or footer (page 0 and an empty rectangle when none
// does), its section the header's.
VJSONObject* wrpos_PageFlowResult(VDocTextLayout& ioLayout, const IDocText& inText, int32_t inStart, int32_t inEnd,
                                  int32_t inUnit)
{
    const auto* flow = static_cast<const VDocContainer*>(inText.GetFlow());
    const VDocTextLayout::sPageFlowPosition found = ioLayout.GetPageFlowPosition(flow, inStart, inEnd);
    VDocTextLayout::sCharPosition position;
    position.fSection = std::max(VDocText::GetPageSectionIndexFromClass(flow->GetClass()), 1);
    position.fPage = found.fPage;
    position.fLine = found.fLine;
    position.fPosition = found.fPosition;
    VRect rounded;
    if (found.fPage > 0) {
        const double left = wrpos_RoundPoints(found.fRect.x);
        const double top = wrpos_RoundPoints(found.fRect.y);
        const double right = found.fRect.width > 0 ? wrpos_RoundPoints(found.fRect.GetRight()) : left + 1;
        const double bottom = wrpos_RoundPoints(found.fRect.GetBottom());
        rounded = {left, top, right - left, bottom - top};
    }
    return wrpos_Result(position, rounded, rounded.height, inUnit);
}

void do_WriteGetRangePosition(runtime8zLink* inLink)
{
    // The layout mode is read only when there are exactly two parameters:
    // 1 lays out with WYSIWYG HTML rendering, which draws the same here.
    if (inLink->fParameterCount == 2 && uint32_t(GetLongParam(inLink, 2)) > 1) {
        (void)vThrowError(kWrPosOutOfRange);
        return;
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(target.Get(), text, true, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        returnJSONObject(inLink, nullptr);
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    target->GetBounds(start, end);
    text->RangeToInternal(start, end);
    VRefPtr<VDocTextLayout> layout(text->RetainLayout(), false);
    if (!layout) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    layout->SetLayoutPageMode(kLayoutPageMode_Page);
    layout->SetEvaluator(stext::MakeEvaluator(runtime8zLink::LanguageContextOf(inLink)));
    const int32_t unit = text->GetDocument()->GetUserUnit();
    // A floating picture: where it lies on its page, its section that
    // page's; it has no line. One that lies on no page (anchored to a
    // paragraph, without a size, on a page past the last) gives page 0 and
    // an empty rectangle.
    if (target->IsFixedNode()) {
        VRect rect;
        const int32_t page = layout->GetFixedNodeRect(target->GetElementID(), rect);
        VDocTextLayout::sCharPosition position;
        ePageSection kind = kPageSection_All;
        position.fSection = page > 0 ? layout->GetPageSection(page, kind) : 1;
        position.fPage = page;
        position.fColumn = position.fLine = position.fPosition = 0;
        VRect rounded;
        if (page > 0) {
            const double left = wrpos_RoundPoints(rect.x);
            const double top = wrpos_RoundPoints(rect.y);
            rounded = {left, top, wrpos_RoundPoints(rect.GetRight()) - left, wrpos_RoundPoints(rect.GetBottom()) - top};
        }
        returnJSONObject(inLink,
                         VRefPtr<VJSONObject>(wrpos_Result(position, rounded, rounded.height, unit), false).Get());
        return;
    }
    if (!text->IsBody()) {
        returnJSONObject(inLink,
                         VRefPtr<VJSONObject>(wrpos_PageFlowResult(*layout, *text, start, end, unit), false).Get());
        return;
    }

    // The last character of the text is the one before its closing
    // paragraph end.
    const int32_t lastChar = std::max(text->GetLength() - 1, 0);
    start = std::min(start, lastChar);
    end = std::clamp(end, start, lastChar);
    const VDocTextLayout::sCharPosition position = layout->GetPositionFromCharPos(start);

    // A caret measures the character after it (before it at the very end).
    int32_t measuredStart = start;
    int32_t measuredEnd = end;
    const bool caret = start == end;
    if (caret) {
        if (start + 1 <= lastChar)
            measuredEnd = start + 1;
        else if (start > 0)
            measuredStart = start - 1;
    }
    const VRect rect = layout->GetRangeRectOnPage(measuredStart, measuredEnd, position.fPage);
    const double left = wrpos_RoundPoints(rect.x);
    const double top = wrpos_RoundPoints(rect.y);
    const double right = caret ? left + 1 : wrpos_RoundPoints(rect.GetRight());
    const double bottom = wrpos_RoundPoints(rect.y + rect.height);
    // A range that goes on onto another page is measured on an endless page.
    double height = 0;
    if (!caret && layout->GetPageIndexAt(std::max(end - 1, start)) != position.fPage)
        height = wrpos_RoundPoints(layout->GetRangeFlowHeight(start, end));
    if (height == 0)
        height = std::max(bottom - top, 0.0);

    VRefPtr<VJSONObject> result(wrpos_Result(position, VRect{left, top, right - left, bottom - top}, height, unit),
                                false);
    returnJSONObject(inLink, result.Get());
}

}   // namespace

void wrcmd_InstallPositionCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaGetRangePosition, &do_WriteGetRangePosition},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
