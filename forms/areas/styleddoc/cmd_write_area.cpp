// The styled-document commands on an area of the current form: select
// (1348) in the area that shows a document, and read (1649) or change
// (1648) how the area shows its document, its view settings: resolution,
// zoom, page mode, the parts shown, rulers and spell checking. The set
// command checks every value on a copy and commits it whole, or nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/areas/styleddoc/VFormObject_Write.h"
#include "forms/areas/styleddoc/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VDocText.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VFormContext.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

// The keys of the view properties, in the order the get command lists them.
constexpr const char* kWrAreaDPI = "dpi";
constexpr const char* kWrAreaZoom = "zoom";
constexpr const char* kWrAreaPageMode = "pageMode";
constexpr const char* kWrAreaFrames = "visiblePageFrames";
constexpr const char* kWrAreaReferences = "visibleReferences";
constexpr const char* kWrAreaHeaders = "visibleHeaders";
constexpr const char* kWrAreaFooters = "visibleFooters";
constexpr const char* kWrAreaBackground = "visibleBackground";
constexpr const char* kWrAreaHiddenChars = "visibleHiddenChars";
constexpr const char* kWrAreaWysiwyg = "htmlWYSIWIGEnabled";
constexpr const char* kWrAreaHRuler = "visibleHorizontalRuler";
constexpr const char* kWrAreaVRuler = "visibleVerticalRuler";
constexpr const char* kWrAreaSpell = "spellEnabled";

// The page modes by their words (draft 0, page 1, embedded 2).
constexpr const char* kWrAreaPageModes[] = {"draft", "page", "embedded"};

// A shown part: its key, its flag in the settings and what a setting that
// states nothing means.
struct WrAreaShown {
    const char* fKey;
    int8_t VWriteDocumentStyle::*fFlag;
    bool fDefault;
};
// Frames and references come first; the rest form the group that is read
// only while every value before it was valid.
constexpr WrAreaShown kWrAreaShown[] = {
    {kWrAreaFrames, &VWriteDocumentStyle::showPageFrames, true},
    {kWrAreaReferences, &VWriteDocumentStyle::showReferences, false},
    {kWrAreaHeaders, &VWriteDocumentStyle::showHeaders, true},
    {kWrAreaFooters, &VWriteDocumentStyle::showFooters, true},
    {kWrAreaBackground, &VWriteDocumentStyle::showBackground, true},
    {kWrAreaHiddenChars, &VWriteDocumentStyle::showHiddenChars, false},
    {kWrAreaWysiwyg, &VWriteDocumentStyle::showHTMLWysiwyg, false},
};
constexpr size_t kWrAreaFirstGroup = 2;

bool wrarea_Shown(const VWriteDocumentStyle& inSettings, const WrAreaShown& inShown)
{
    const int8_t flag = inSettings.*(inShown.fFlag);
    return flag < 0 ? inShown.fDefault : flag != 0;
}

// The area a command designates: parameter 1 as a document object (the
// area showing its document, the object in outTarget), or "*" and a name
// or the area's variable. outNext is the parameter after the designation.
// Null with "wri1" 108 raised without a form or an area.
VFormObject_Write* wrarea_FindArea(runtime8zLink* inLink, int& outNext, VRefPtr<IWriteIntf>& outTarget)
{
    VFormObject_Write* area = nullptr;
    bool hasView = false;
    if (inLink->fParameterCount >= 1 && GetParamKind(inLink, 1) == CV_Object) {
        VRefPtr<VJSONObject> object(RetainJSONObjectParam(inLink, 1, true), false);
        if (IWriteIntf* intf = IWriteIntf::FromObject(object.Get())) {
            outTarget = intf;
            outNext = 2;
            VRefPtr<IWriteIntf> range;
            area = _WRGetObjectFromRange(inLink, 1, hasView, range);
        }
    }
    if (!outTarget) {
        int position = 0;
        area = _WRGetObjectFromTarget(inLink, position, hasView);
        outNext = position + 1;
    }
    if (area == nullptr)
        (void)vThrowError(VE_WRITE_NO_AREA);
    return area;
}

// Selects a range of document positions in the area (the view's positions
// are the document's).
void wrarea_Select(VFormObject_Write& ioArea, int32_t inStart, int32_t inEnd) { ioArea.Select(inStart, inEnd); }

void do_WriteSelect(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<IWriteIntf> target;
    VFormObject_Write* area = wrarea_FindArea(inLink, next, target);
    if (area == nullptr)
        return;
    // Only a whole document shown in a view can be selected in.
    VRefPtr<IWriteIntf> shown(area->_RetainWriteIntf(), false);
    if (!shown || shown->IsRange() || shown->IsElement() || !area->HasTextEdit())
        return;
    const int count = inLink->fParameterCount;
    const auto numeric = [](uint8_t inKind) {
        return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8 || inKind == CV_Float;
    };
    if (target) {
        // A style sheet has no text to select.
        if (target->IsStyleSheet()) {
            RaiseLanguageError(59);
            return;
        }
        // Positions after a target are positions in a section (1 its
        // start, 0 its end); no other target takes them.
        if (count > 1) {
            if (count != 3 || !target->IsSection()) {
                RaiseLanguageError(59);
                return;
            }
            if (!numeric(GetParamKind(inLink, 2)) || !numeric(GetParamKind(inLink, 3))) {
                (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_Long);
                return;
            }
            if (target->GetDocument() != shown->GetDocument())
                return;
            int32_t from = 0;
            int32_t to = 0;
            target->GetBounds(from, to);
            const int32_t length = shown->GetDocument()->GetLength();
            const auto position = [from, to, length](int32_t inValue) {
                const int64_t pos = inValue == 0 ? int64_t(to) : int64_t(from) + inValue - 1;
                return int32_t(std::clamp<int64_t>(pos, 0, length));
            };
            const int32_t start = position(GetLongParam(inLink, 2));
            wrarea_Select(*area, start, std::max(position(GetLongParam(inLink, 3)), start));
            return;
        }
    } else if (next > count) {
        int32_t start = 0;
        int32_t end = 0;
        shown->GetBounds(start, end);
        wrarea_Select(*area, start, end);
        return;
    } else if (GetParamKind(inLink, next) == CV_Object) {
        target.Adopt(_WRRetainObjectInterface(inLink, next));
        if (!target)
            return;
    } else {
        if (next == count) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_Object);
            return;
        }
        const uint8_t startKind = GetParamKind(inLink, next);
        const uint8_t endKind = GetParamKind(inLink, next + 1);
        if (!numeric(startKind) || !numeric(endKind)) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_Long);
            return;
        }
        int32_t start = GetLongParam(inLink, next);
        int32_t end = GetLongParam(inLink, next + 1);
        _WRNormalizeTextRange(shown.Get(), start, end);
        wrarea_Select(*area, start, end);
        return;
    }
    // The target's own range, when it belongs to the shown document.
    if (target->GetDocument() != shown->GetDocument())
        return;
    // A picture anchored to the page is selected as itself.
    if (target->IsFixedNode()) {
        area->GetVFrameTextEdit()->SelectFixedNodeByID(target->GetElementID());
        return;
    }
    // The view shows the body only: a range of a header or footer is not
    // selected in it (its positions are not the body's).
    if (!target->IsInBody())
        return;
    int32_t start = 0;
    int32_t end = 0;
    target->GetBounds(start, end);
    wrarea_Select(*area, start, end);
}

void do_WriteGetAreaView(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<IWriteIntf> target;
    VFormObject_Write* area = wrarea_FindArea(inLink, next, target);
    if (area == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    const VWriteDocumentStyle& settings = area->GetViewSettings();
    VRefPtr<VJSONObject> result(new VJSONObject(), false);
    (void)result->SetProperty(VString(kWrAreaDPI), VJSONValue(double(settings.dpi)));
    (void)result->SetProperty(VString(kWrAreaZoom), VJSONValue(double(settings.zoom)));
    const uint8_t mode = settings.layoutPageMode == 0 || settings.layoutPageMode == 2 ? settings.layoutPageMode : 1;
    (void)result->SetProperty(VString(kWrAreaPageMode), VJSONValue(VString(kWrAreaPageModes[mode])));
    for (const WrAreaShown& shownPart : kWrAreaShown)
        (void)result->SetProperty(VString(shownPart.fKey), VJSONValue::Bool(wrarea_Shown(settings, shownPart)));
    (void)result->SetProperty(VString(kWrAreaHRuler), VJSONValue::Bool((settings.rulerStatus & 1) != 0));
    (void)result->SetProperty(VString(kWrAreaVRuler), VJSONValue::Bool((settings.rulerStatus & 2) != 0));
    (void)result->SetProperty(VString(kWrAreaSpell), VJSONValue::Bool(area->IsSpellCheck()));
    returnJSONObject(inLink, result.Get());
}

// A number rounded half up (floor of value + 0.5), as the view settings
// take it.
int64_t wrarea_RoundHalfUp(double inValue) { return int64_t(std::floor(inValue + 0.5)); }

void do_WriteSetAreaView(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<IWriteIntf> target;
    VFormObject_Write* area = wrarea_FindArea(inLink, next, target);
    if (area == nullptr)
        return;
    VRefPtr<VJSONObject> properties;
    if (next <= inLink->fParameterCount && GetParamKind(inLink, next) == CV_Object)
        properties.Adopt(RetainJSONObjectParam(inLink, next, true));
    if (!properties) {
        RaiseLanguageError(59);
        return;
    }
    VWriteDocumentStyle copy = area->GetViewSettings();
    bool valid = true;
    bool changed = false;
    VJSONValue value;
    if (properties->GetProperty(VString(kWrAreaDPI), value)) {
        changed = true;
        const int64_t dpi =
            value.IsNumber() && std::isfinite(value.GetNumber()) ? wrarea_RoundHalfUp(value.GetNumber()) : -1;
        if (!value.IsNumber() || dpi < 0 || dpi > 0x7FFFFFFF)
            valid = false;
        else
            copy.dpi = dpi == 0 ? int32_t(VGraphicContext::GetDpiScreen()) : int32_t(dpi);
    }
    if (properties->GetProperty(VString(kWrAreaZoom), value)) {
        changed = true;
        const int64_t zoom =
            value.IsNumber() && std::isfinite(value.GetNumber()) ? wrarea_RoundHalfUp(value.GetNumber()) : 0;
        if (zoom < 1 || zoom > 0x7FFFFFFF)
            valid = false;
        else
            copy.zoom = int32_t(zoom);
    }
    if (properties->GetProperty(VString(kWrAreaPageMode), value)) {
        changed = true;
        int32_t mode = -1;
        if (const VString* word = value.GetStringPtr()) {
            for (int32_t i = 0; i < 3; ++i)
                if (word->EqualToString(VString(kWrAreaPageModes[i]), false))
                    mode = i;
        }
        if (mode < 0)
            valid = false;
        else if (valid)
            copy.layoutPageMode = uint8_t(mode);
    }
    for (size_t i = 0; i < std::size(kWrAreaShown); ++i) {
        // The group after frames and references is read only while every
        // value so far was valid; its first wrong value ends it.
        if (i >= kWrAreaFirstGroup && !valid)
            break;
        if (!properties->GetProperty(VString(kWrAreaShown[i].fKey), value))
            continue;
        changed = true;
        if (!value.IsBool()) {
            valid = false;
            continue;
        }
        copy.*(kWrAreaShown[i].fFlag) = value.IsTrue() ? 1 : 0;
    }
    if (!valid) {
        RaiseLanguageError(59);
        return;
    }
    // Rulers and spell checking: a wrong value among them commits nothing,
    // and spell checking is switched only when every value was valid.
    bool rulers = false;
    uint8_t rulerStatus = copy.rulerStatus;
    for (const auto& [key, bit] : {std::pair{kWrAreaHRuler, 1}, std::pair{kWrAreaVRuler, 2}}) {
        if (!properties->GetProperty(VString(key), value))
            continue;
        if (!value.IsBool()) {
            RaiseLanguageError(59);
            return;
        }
        rulers = true;
        rulerStatus = uint8_t(value.IsTrue() ? (rulerStatus | bit) : (rulerStatus & ~bit));
    }
    if (properties->GetProperty(VString(kWrAreaSpell), value)) {
        if (!value.IsBool()) {
            RaiseLanguageError(59);
            return;
        }
        area->SetSpellCheck(value.IsTrue());
    }
    if (rulers)
        copy.rulerStatus = rulerStatus;
    if (rulers || changed)
        area->SetViewSettings(copy);
}

// Converts between form coordinates and those of a page (points from its
// top left) of an area shown in page mode, through the text the area shows:
// direction 1 turns x and y on a page into form x and y, any other
// direction form x and y into a page and x and y on it. Values are rounded
// half up; an area not in page mode writes nothing.
void do_WriteWindowToPageCoords(runtime8zLink* inLink)
{
    int position = 0;
    bool hasView = false;
    VFormObject_Write* area = _WRGetObjectFromTarget(inLink, position, hasView);
    if (area == nullptr) {
        (void)vThrowError(VE_WRITE_NO_AREA);
        return;
    }
    const int page = position + 1;
    const VStyledTextEditView* view = area->GetVFrameTextEdit();
    if (view == nullptr || view->GetPageMode() != kLayoutPageMode_Page || inLink->fParameterCount < page + 2)
        return;
    const int32_t direction = inLink->fParameterCount > page + 2 ? GetLongParam(inLink, page + 3) : 0;
    const VPoint given{GetRealParam(inLink, page + 1), GetRealParam(inLink, page + 2)};
    VPoint result;
    if (direction == 1) {
        if (!area->PageToFormPoint(std::max(GetLongParam(inLink, page), 1), given, result))
            return;
    } else {
        int32_t found = 1;
        if (!area->FormToPagePoint(given, found, result))
            return;
        SetLongParam(inLink, page, found);
    }
    SetRealParam(inLink, page + 1, double(wrarea_RoundHalfUp(result.x)));
    SetRealParam(inLink, page + 2, double(wrarea_RoundHalfUp(result.y)));
}

}   // namespace

void wrcmd_InstallAreaCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {1348, &do_WriteSelect},
        {1648, &do_WriteSetAreaView},
        {1649, &do_WriteGetAreaView},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {1393, &do_WriteWindowToPageCoords},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace ovak
