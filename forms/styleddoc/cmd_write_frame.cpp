// What every styled-document command stands on besides its parameters:
// returning document and range objects, the language context of a
// document's expressions, the area of the current form that a target
// designates or that shows a document, range parameters with their special
// positions, and the selection of a view as a range object.
#include <algorithm>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/V8ZDatabase.h"
#include "database/VDatabaseCodeRunner.h"
#include "forms/styleddoc/V8ZDocSpanTextRefDelegate.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VCache8ZVariables.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VFormContext.h"

namespace ovak {

namespace {

// Whether the document an area shows is attached to the area's own view.
bool wrframe_AreaHasView(const VFormObject_Write& inArea, const IWriteIntf* inIntf)
{
    // Identity is tested on the VObject pointer, so a document attached to some other view gives
    // false here even though it is shown somewhere.
    return inIntf != nullptr && inArea.GetVFrameTextEdit() != nullptr &&
           inIntf->GetAttachedView() == static_cast<VObject*>(inArea.GetVFrameTextEdit());
}

bool wrframe_AreaHasView(const VFormObject_Write& inArea)
{
    // The false argument makes the pointer take over the reference that _RetainWriteIntf hands
    // out, so it is released on return without an extra count.
    VRefPtr<IWriteIntf> intf(inArea._RetainWriteIntf(), false);
    return wrframe_AreaHasView(inArea, intf.Get());
}

bool wrframe_IsShownInVisiblePage(const VFormObject_Write& inArea)
{
    // Both tests are needed: an area can be unhidden yet lie on a page that is not showing.
    return !inArea.IsHidden() && inArea.IsInVisiblePage();
}

// A found area whose document no view shows lets the area attach its own
// view; one shown by another view keeps it.
void wrframe_AttachIfUnshown(VFormObject_Write& ioArea, bool& ioHasView)
{
    if (ioHasView)
        return;
    VRefPtr<IWriteIntf> intf(ioArea._RetainWriteIntf(), false);
    // The document keeps its other view, and ioHasView stays false, which tells the caller that
    // this area does not drive the text.
    if (intf && intf->HasView())
        return;
    ioArea.SynchronizeTEFrame();
    // The state is read again instead of being set to true, because the result depends on whether
    // the document now hangs on this area's own view.
    ioHasView = wrframe_AreaHasView(ioArea);
}

// The walk over a form's areas that fit: the first whose document is
// attached to its own view ends it, else the first visible one, else the
// first hidden or off-page one.
template <typename Fits>
VFormObject_Write* wrframe_PreferredArea(const VFormContext& inForm, Fits inFits, bool& outHasView)
{
    // Example: with a hidden A, a visible B without its own view and a visible C with one, C is
    // returned and outHasView becomes true. Without C the result is B, and with A alone it is A.
    // outHasView is written only on a full match, so callers must set it to false first.
    VFormObject_Write* firstVisible = nullptr;
    VFormObject_Write* firstHidden = nullptr;
    VFormObjectIterator objects(&inForm);
    while (VFormObject* object = objects.Next()) {
        auto* area = dynamic_cast<VFormObject_Write*>(object);
        if (area == nullptr || !inFits(*area))
            continue;
        // An area that is not showing is put aside before its view is looked at, so it loses to a
        // visible area even when its document is attached to its own view.
        if (!wrframe_IsShownInVisiblePage(*area)) {
            if (firstHidden == nullptr)
                firstHidden = area;
            continue;
        }
        if (firstVisible == nullptr)
            firstVisible = area;
        // This is the only early end of the walk; until such an area is met, the remaining objects
        // still have to be looked at.
        if (wrframe_AreaHasView(*area)) {
            outHasView = true;
            return area;
        }
    }
    return firstVisible != nullptr ? firstVisible : firstHidden;
}

VFormObject* wrframe_CurrentObject(const VFormContext& inForm)
{
    // Without an entry record there is no focused object, and callers treat null as no current
    // object.
    saisierec* entry = inForm.GetZ();
    return entry != nullptr ? entry->GetFocusedObject() : nullptr;
}

}   // namespace

VRefEvaluator WriteMakeEvaluator(VDBLanguageContext* inContext, const VCache8ZVariables* inVariables)
{
    // The variables are the caller's, alive while it evaluates.
    return [inContext, inVariables](const VString& inSource, VString& outValue) {
        // The evaluator holds both pointers as they are, so the language context must also stay
        // alive as long as the evaluator is used. It returns true for each source, and the value
        // is whatever IDSTR_Eval leaves in outValue.
        V8ZDocSpanTextRefDelegate::Get()->IDSTR_Eval(kSpanTextRef_Expression, inSource, outValue, inContext,
                                                     inVariables);
        return true;
    };
}

void _WRReturnJSONObject(runtime8zLink* inLink, IWriteIntf* inIntf)
{
    if (inIntf == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    // NewObject gives a reference of its own, which the pointer holds until the object has been
    // returned.
    VRefPtr<VJSONObject> object(IWriteIntf::NewObject(inIntf), false);
    returnJSONObject(inLink, object.Get());
}

namespace {

VDBLanguageContext* wrframe_ContextForOwner(VDBLanguageContext* inStart, IWriteIntf* inIntf)
{
    // Each step that fails falls back to the context passed in, so the result is null only when
    // that context was null.
    if (inIntf == nullptr || inStart == nullptr)
        return inStart;
    auto* database = dynamic_cast<V8ZDatabase*>(inIntf->GetOwner());
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    if (database == nullptr || runner == nullptr)
        return inStart;
    // A document owned by a database has its expressions run in the context the code runner gives
    // for that database, not in the one of the calling code.
    VDBLanguageContext* owned = runner->GetLanguageContextForDatabase(inStart, database);
    return owned != nullptr ? owned : inStart;
}

}   // namespace

VDBLanguageContext* WriteGetDBLanguageContext(runtime8zLink* inLink, IWriteIntf* inIntf)
{
    VDBLanguageContext* start = nullptr;
    if (VFormContext* form = GetCommandFormContext(inLink))
        start = form->GetLanguageContext();
    // The context of the command itself is used when there is no current form or the form has no
    // context.
    if (start == nullptr)
        start = runtime8zLink::LanguageContextOf(inLink);
    return wrframe_ContextForOwner(start, inIntf);
}

VDBLanguageContext* WriteGetDBLanguageContext2(VFormContext* inForm, IWriteIntf* inIntf)
{
    // There is no command to fall back on here, so a null form gives a null context.
    return wrframe_ContextForOwner(inForm != nullptr ? inForm->GetLanguageContext() : nullptr, inIntf);
}

VFormObject_Write* _WRGetObjectFromObjectRef(runtime8zLink* inLink, const VFormObjectRef& inRef, bool& outHasView)
{
    outHasView = false;
    VFormContext* form = GetCommandFormContext(inLink);
    if (form == nullptr)
        return nullptr;
    VFormObject_Write* result = nullptr;
    VFormObject* current = wrframe_CurrentObject(*form);
    // The focused object is asked first, so when several objects match the reference, the one the
    // user is in wins over form order.
    if (current != nullptr && current->MatchForReference(inRef)) {
        result = dynamic_cast<VFormObject_Write*>(current);
        // A focused match that is not a document area ends the search; no other object is tried in
        // its place.
        if (result == nullptr)
            return nullptr;
        outHasView = wrframe_AreaHasView(*result);
    } else if (inRef.GetPointer() == nullptr) {
        result = dynamic_cast<VFormObject_Write*>(form->FindObjectByName(inRef.GetName()));
        if (result == nullptr)
            return nullptr;
        outHasView = wrframe_AreaHasView(*result);
    } else {
        // Several areas can match one reference that carries a pointer, so the choice among them
        // is left to the preference for shown and attached areas.
        result = wrframe_PreferredArea(
            *form, [&inRef](const VFormObject_Write& inArea) { return inArea.MatchForReference(inRef); }, outHasView);
    }
    if (result != nullptr)
        wrframe_AttachIfUnshown(*result, outHasView);
    return result;
}

VFormObject_Write* _WRGetObjectFromTarget(runtime8zLink* inLink, int& ioPosition, bool& outHasView)
{
    outHasView = false;
    champvar_template<256>* token = nullptr;
    VString name;
    // The target is parsed before the form is checked, so the caller's position is already updated
    // when null is returned for want of a form. The token reference below also depends on the
    // updated position.
    GetActionTarget(inLink, ioPosition, token, name);
    if (GetCommandFormContext(inLink) == nullptr)
        return nullptr;
    // A variable target was the cell just before the new position.
    VRefPtr<VFormObjectRef> ref(
        token != nullptr ? CreateFormObjectRefFromToken(inLink, ioPosition) : new VFormObjectRef(name), false);
    return ref ? _WRGetObjectFromObjectRef(inLink, *ref, outHasView) : nullptr;
}

VFormObject_Write* _WRGetObjectFromRange(runtime8zLink* inLink, int inNumber, bool& outHasView,
                                         VRefPtr<IWriteIntf>& outRange)
{
    outHasView = false;
    outRange = nullptr;
    // Parameters are numbered from 1; a number out of range or a value that is not an object gives
    // null without an error raised here.
    if (inNumber < 1 || inNumber > inLink->fParameterCount || GetParamKind(inLink, inNumber) != CV_Object)
        return nullptr;
    VRefPtr<VJSONObject> object(RetainJSONObjectParam(inLink, inNumber, true), false);
    IWriteIntf* intf = IWriteIntf::FromObject(object.Get());
    if (intf == nullptr)
        return nullptr;
    // This pointer adds a reference of its own, because the JSON object that led to the interface
    // is released when the function returns.
    VRefPtr<IWriteIntf> range(intf);
    const VDocText* document = intf->GetDocument();
    // A whole document leaves the range null, so a caller that gets an area with a null outRange
    // knows that no part of the text was singled out.
    if (intf->IsDocument())
        range = nullptr;
    VFormContext* form = GetCommandFormContext(inLink);
    if (form == nullptr || document == nullptr)
        return nullptr;
    const auto shows = [document](const VFormObject_Write& inArea) {
        VRefPtr<IWriteIntf> shown(inArea._RetainWriteIntf(), false);
        // Documents are compared, not interfaces, so a range object finds the area that shows the
        // document it belongs to.
        return shown && shown->GetDocument() == document;
    };
    VFormObject_Write* result = nullptr;
    if (auto* current = dynamic_cast<VFormObject_Write*>(wrframe_CurrentObject(*form));
        current != nullptr && shows(*current)) {
        result = current;
        outHasView = wrframe_AreaHasView(*current);
    } else {
        result = wrframe_PreferredArea(*form, shows, outHasView);
    }
    if (result == nullptr)
        return nullptr;
    wrframe_AttachIfUnshown(*result, outHasView);
    // The range is handed out only once an area is found; each earlier return leaves outRange
    // null.
    outRange = range;
    return result;
}

void _WRParseRangeParams(runtime8zLink* inLink, int& ioNext, int32_t& ioStart, int32_t& ioEnd,
                         const VFormObject_Write* inArea)
{
    const int count = inLink->fParameterCount;
    if (count >= ioNext) {
        // Parameters count from 1 and positions from 0: the values 3 and 5 become 2 and 4. ioNext
        // moves past each parameter read, so the caller can go on from there.
        ioStart = GetLongParam(inLink, ioNext) - 1;
        ++ioNext;
        // The marker lets the caller tell a single position from a range, and it is overwritten
        // only when a second parameter follows.
        ioEnd = kWritePos_EndNotGiven;
        if (count >= ioNext) {
            ioEnd = GetLongParam(inLink, ioNext) - 1;
            ++ioNext;
        }
        return;
    }
    // With neither parameters nor an area, both positions keep the values the caller put in.
    if (inArea == nullptr)
        return;
    // The view's selection is 0-based already; a reversed one means the
    // whole text.
    int32_t start = 0;
    int32_t end = 0;
    inArea->GetHighlightedText(start, end);
    // A selection of 5 to 2 becomes 0 to kWritePos_End. A negative end does not count as reversed
    // and is passed on as it is.
    if (start > end && end >= 0) {
        ioStart = 0;
        ioEnd = kWritePos_End;
        return;
    }
    ioStart = start;
    ioEnd = end;
}

bool _WRTextConvertPos(const VStyledTextEditView* inView, const IDocText& inText, int32_t& ioPos, bool inToInternal)
{
    // Zero and above is a plain position and needs no view; only negative values are looked up as
    // special positions.
    if (ioPos >= 0) {
        if (inToInternal)
            inText.PosToInternal(ioPos);
        return true;
    }
    // The view's selection is a place in the text only in the frame the
    // view edits; elsewhere it stands for the end, as without a view.
    if (inView != nullptr && WriteViewFlow(inView, inText.GetDocument()) != inText.GetFlow())
        inView = nullptr;
    while (ioPos < 0) {
        if (inView != nullptr && (ioPos == kWritePos_SelectionStart || ioPos == kWritePos_SelectionEnd)) {
            int32_t start = 0;
            int32_t end = 0;
            inView->GetSelection(start, end);
            // A negative end stands for the text length and a negative start for the end, so -1
            // and -1 in a text of 10 characters both become 10. The end must be settled first
            // because the start may take its value.
            if (end < 0)
                end = int32_t(inView->GetTextLength());
            if (start < 0)
                start = end;
            ioPos = ioPos == kWritePos_SelectionStart ? start : end;
            if (inToInternal)
                inText.PosToInternal(ioPos);
        } else if (ioPos == kWritePos_End || ioPos == kWritePos_SelectionStart || ioPos == kWritePos_SelectionEnd) {
            ioPos = inText.GetLength();
            // The length comes in internal positions, so the conversion runs the other way from
            // the selection branch, whose values need converting only for an internal result.
            if (!inToInternal)
                inText.PosToLanguage(ioPos);
        } else {
            // An unknown negative value is refused and left unchanged in ioPos.
            return false;
        }
    }
    return true;
}

bool _WRTextConvertRange(const VStyledTextEditView* inView, const IDocText& inText, int32_t& ioStart, int32_t& ioEnd,
                         bool inToInternal)
{
    // Two plain positions are converted as a pair and skip the order test below; one special
    // position sends both through _WRTextConvertPos separately.
    if (ioStart >= 0 && ioEnd >= 0) {
        if (inToInternal)
            inText.RangeToInternal(ioStart, ioEnd);
        return true;
    }
    if (!_WRTextConvertPos(inView, inText, ioStart, inToInternal) ||
        !_WRTextConvertPos(inView, inText, ioEnd, inToInternal))
        return false;
    // With a view, a start of 8 and an end that resolves to 3 are refused; without a view the
    // order is left to the caller.
    return inView == nullptr || ioEnd >= ioStart;
}

VDocFlow* WriteViewFlow(const VStyledTextEditView* inView, VDocText* inDoc)
{
    // The body is the document itself, so callers can compare the result with the document to
    // learn whether a header or footer is being edited.
    if (inView == nullptr || inDoc == nullptr || inView->HasBodyFocus())
        return inDoc;
    const auto kind = ePageSection(inView->GetFocusPageKind());
    VRefPtr<VDocContainer> flow =
        AdoptRef(inView->HasHeaderFocus() ? inDoc->RetainHeader(inView->GetFocusSection(), kind, false)
                                          : inDoc->RetainFooter(inView->GetFocusSection(), kind, false));
    // The document keeps its headers and footers.
    return flow ? static_cast<VDocFlow*>(flow.Get()) : inDoc;
}

IWriteIntf* WriteRetainSelectedRange(IWriteIntf* inIntf)
{
    if (inIntf == nullptr)
        return nullptr;
    const auto* view = dynamic_cast<const VStyledTextEditView*>(inIntf->GetAttachedView());
    if (view == nullptr)
        return nullptr;
    VString fixedID;
    // A selected fixed node is returned as its element, found by ID, and takes precedence over the
    // character selection.
    if (view->GetSelectedFixedNodeID(fixedID) && !fixedID.IsEmpty())
        return inIntf->RetainElementByID(fixedID);
    int32_t start = 0;
    int32_t end = 0;
    view->GetSelection(start, end);
    if (end < 0)
        end = int32_t(view->GetTextLength());
    // The end has to be non-negative by now, since std::clamp needs its lower limit not to exceed
    // the upper one. A negative start becomes 0 and one beyond the end becomes the end.
    start = std::clamp(start, 0, end);
    // The view's positions are those of the frame it edits.
    VDocText::RangeToInternal(start, end);
    if (const VDocFlow* flow = WriteViewFlow(view, inIntf->GetDocument());
        flow != nullptr && flow != inIntf->GetDocument()) {
        // The interface of the header or footer is held only while the range is made from it; the
        // caller receives the range and must release it. If the frame gives no interface, the
        // result is null instead of a body range.
        VRefPtr<IWriteIntf> frame(inIntf->RetainNodeByID(flow->GetID(), kWriteElement_Table, 0, 0, 0, 0), false);
        return frame ? frame->RetainNewRange(start, end, kWriteRange_Text) : nullptr;
    }
    return inIntf->RetainNewRange(start, end, kWriteRange_Text);
}

}   // namespace ovak
