// The styled-document commands on an area of the current form: select
// (1348) in the area that shows a document, read (1649) or change (1648)
// how the area shows its document, its view settings: resolution, zoom,
// page mode, the parts shown, rulers and spell checking (the set command
// checks every value on a copy and commits it whole, or nothing), and move
// (1518) or read (1519) the frame its view edits: the body, a header or a
// footer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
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
    // Positions without a target are those of the frame the view edits.
    VRefPtr<IWriteIntf> frame(area->RetainEditedFlowInterface(), false);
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
            // A section is a part of the body.
            (void)area->SetEditingFrame(0, 0, 0);
            wrarea_Select(*area, start, std::max(position(GetLongParam(inLink, 3)), start));
            return;
        }
    } else if (next > count) {
        int32_t start = 0;
        int32_t end = 0;
        frame->GetBounds(start, end);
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
        _WRNormalizeTextRange(frame.Get(), start, end);
        wrarea_Select(*area, start, end);
        return;
    }
    // The target's own range, when it belongs to the shown document.
    if (target->GetDocument() != shown->GetDocument())
        return;
    // A picture anchored to the page is selected as itself.
    if (target->IsFixedNode()) {
        // It floats over the body's pages.
        (void)area->SetEditingFrame(0, 0, 0);
        area->GetVFrameTextEdit()->SelectFixedNodeByID(target->GetElementID());
        return;
    }
    // A range of the body takes the view back to the body; a range of a
    // header or footer is selected only while the view edits that one (its
    // positions are its own).
    if (target->IsInBody()) {
        (void)area->SetEditingFrame(0, 0, 0);
    } else {
        VDocText* doc = shown->GetDocument();
        const VDocFlow& edited = area->EditedFlow(*doc);
        if (&edited == doc || !edited.GetID().EqualToStringRaw(target->GetContainerID()))
            return;
    }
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

// The frame commands' common start: the area the target names (null, "wri1"
// 108 raised, when there is none or it has no document), whether it shows
// the document in its view, and the document.
VFormObject_Write* wrarea_FrameArea(runtime8zLink* inLink, int& ioPosition, bool& outHasView,
                                    VRefPtr<IWriteIntf>& outIntf)
{
    VFormObject_Write* area = _WRGetObjectFromTarget(inLink, ioPosition, outHasView);
    if (area != nullptr)
        outIntf.Adopt(area->_RetainWriteIntf());
    if (area == nullptr || !outIntf) {
        (void)vThrowError(VE_WRITE_NO_AREA);
        return nullptr;
    }
    return area;
}

// A header or footer frame is edited on pages.
void wrarea_ShowPages(VFormObject_Write& ioArea)
{
    if (ioArea.GetViewSettings().layoutPageMode == 1)
        return;
    VWriteDocumentStyle settings = ioArea.GetViewSettings();
    settings.layoutPageMode = 1;
    ioArea.SetViewSettings(settings);
}

// Moves the editing focus of an area between its document's body (frame
// 0), the header (1) or footer (2) of the selection's section on the kind
// of page the selection shows on, and the header and footer of that
// section's first pages (3, 4), left pages (5, 6), right pages (7, 8) or all
// its pages (9, 10). A frame the document does not have leaves the focus.
void do_WriteSetFrame(runtime8zLink* inLink)
{
    int position = 0;
    bool hasView = false;
    VRefPtr<IWriteIntf> intf;
    // The frame number follows the target.
    champvar_template<256>* token = nullptr;
    VString name;
    {
        int probe = 0;
        GetActionTarget(inLink, probe, token, name);
        if (inLink->fParameterCount < probe + 1) {
            RaiseLanguageError(59);
            return;
        }
        if (uint32_t(GetLongParam(inLink, probe + 1)) > 10) {
            RaiseLanguageError(59);
            return;
        }
    }
    VFormObject_Write* area = wrarea_FrameArea(inLink, position, hasView, intf);
    if (area == nullptr)
        return;
    const int32_t frame = GetLongParam(inLink, position + 1);
    if (!hasView)
        return;
    if (!intf->IsDocument()) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    VDocText* doc = intf->GetDocument();
    if (doc == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    if (frame == 0) {
        (void)area->SetEditingFrame(0, 0, 0);
        return;
    }
    wrarea_ShowPages(*area);
    int32_t start = 0, end = 0;
    area->GetHighlightedText(start, end);
    const int32_t section = area->GetSectionOfSelection(*doc, std::max(start, 0));
    const int32_t flow = frame % 2 == 1 ? 1 : 2;
    int32_t kind = 0;
    if (frame <= 2) {
        // The kind of page the selection shows on, where the section has
        // that header (footer); else all its pages.
        const VStyledTextEditView* view = area->GetVFrameTextEdit();
        if (!area->IsEditingBody() && view != nullptr) {
            kind = view->GetFocusPageKind();
        } else if (VRefPtr<VDocTextLayout> pages = AdoptRef(area->RetainPrintLayout())) {
            ePageSection pageKind = kPageSection_All;
            (void)pages->GetPageSection(pages->GetPageIndexAt(std::max(start, 0)), pageKind);
            kind = int32_t(pageKind);
        }
        VRefPtr<VDocContainer> own = AdoptRef(flow == 1 ? doc->RetainHeader(section, ePageSection(kind), false)
                                                        : doc->RetainFooter(section, ePageSection(kind), false));
        if (!own)
            kind = 0;
    } else {
        // 3 and 4 first pages, 5 and 6 left, 7 and 8 right, 9 and 10 all.
        kind = frame >= 9 ? 0 : (frame - 1) / 2;
    }
    (void)area->SetEditingFrame(flow, section, kind);
}

// The frame an area edits: 0 the body, 3, 5, 7 and 9 the header of first,
// left, right or all pages, 4, 6, 8 and 10 their footers.
void do_WriteGetFrame(runtime8zLink* inLink)
{
    int position = 0;
    bool hasView = false;
    VRefPtr<IWriteIntf> intf;
    VFormObject_Write* area = wrarea_FrameArea(inLink, position, hasView, intf);
    if (area == nullptr || !hasView) {
        returnLong(inLink, 0);
        return;
    }
    if (!intf->IsDocument() || intf->GetDocument() == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        returnLong(inLink, 0);
        return;
    }
    wrarea_ShowPages(*area);
    const VDocFlow& flow = area->EditedFlow(*intf->GetDocument());
    int32_t frame = 0;
    if (&flow != intf->GetDocument()) {
        const VString& flowClass = flow.GetClass();
        const bool header = VDocText::IsClassPageHeader(flowClass);
        const VStyledTextEditView* view = area->GetVFrameTextEdit();
        const int32_t kind = view != nullptr ? view->GetFocusPageKind() : 0;
        if (header || VDocText::IsClassPageFooter(flowClass))
            frame = (kind >= 1 && kind <= 3 ? 2 * kind + 1 : 9) + (header ? 0 : 1);
    }
    returnLong(inLink, frame);
}

}   // namespace

void wrcmd_InstallAreaCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaSelect, &do_WriteSelect},           {kCmd_DocumentAreaSetAreaView, &do_WriteSetAreaView},
        {kCmd_DocumentAreaGetAreaView, &do_WriteGetAreaView}, {kCmd_DocumentAreaSetFrame, &do_WriteSetFrame},
        {kCmd_DocumentAreaGetFrame, &do_WriteGetFrame},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_WriteWindowToPageCoords, &do_WriteWindowToPageCoords},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace ovak
