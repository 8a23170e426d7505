// The Boolean field object (see the header).
#include "forms/objects/detail/VFormObject_BooleanField.h"
#include "forms/objects/VFormEventCodes.h"

#include <cstring>
#include <vector>

#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/records/VDisplayFormat.h"
#include "language/definition/VLegacyLanguage.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;
constexpr uint16_t kBooleanKey_Space = 32;
// The localized words of true and false.
constexpr int kBooleanWordsList = 145;

// A query criterion is tested first and answers for itself; a plain field is judged by its value
// kind. Other sources are refused, and so is a null one, because dynamic_cast of null gives null.
bool IsBooleanFieldSource(VDataSource* inSource)
{
    if (auto* criterion = dynamic_cast<VDataSource_field_qbe*>(inSource))
        return criterion->IsBooleanField();
    if (dynamic_cast<VDataSource_field*>(inSource) == nullptr)
        return false;
    int16_t length = 0;
    return inSource->GetValueKind(length) == CV_Bool;
}

// Whether the text begins with the character, case not significant.
int32_t ReadLong(VFormObject_runtime& inObject)
{
    // A value that cannot be read counts as 0, which means false in an ordinary form and no
    // criterion in a query form.
    int32_t value = 0;
    return inObject.GetLongValue(value) ? value : 0;
}

bool BeginsWith(const VString& inText, const VString& inCharacter)
{
    if (inText.IsEmpty() || inCharacter.IsEmpty())
        return false;
    VString first;
    inText.GetSubString(1, 1, first);
    return first.EqualToString(inCharacter, false);
}

}   // namespace

// Both conditions are needed: an entry in query by example, and a Boolean kind given by either the
// data source or the record. Without an entry the answer is false.
bool VFormObject_BooleanField::IsThreeStateForQBE(VFormContext* inContext, obj** inRecord, VDataSource* inSource)
{
    // The criterion of a query form declares the kind of its field.
    saisierec* entry = inContext != nullptr ? inContext->GetZ() : nullptr;
    const lienobj* record = inRecord != nullptr ? dynamic_cast<const lienobj*>(*inRecord) : nullptr;
    return entry != nullptr && entry->IsQueryByExample() &&
           (IsBooleanFieldSource(inSource) || (record != nullptr && record->valueKind == CV_Bool));
}

bool VFormObject_BooleanField::IsThreeState() const
{
    return IsThreeStateForQBE(GetFormContext(), GetRecord(), GetDataSource());
}

int32_t VFormObject_BooleanField::GetUserType() const
{
    VString format;
    GetFormat(format);
    return format.FindUniChar(';') > 0 ? 5 : 25;
}

bool VFormObject_BooleanField::DoIsFocusable(int32_t inMode) const
{
    saisierec* entry = GetZ();
    const lienobj* record = GetActiveRecord();
    if (entry == nullptr || record == nullptr || !entry->AllowsModification() || !_IsFieldEnterable() ||
        record->focusable == 0)
        return false;
    return inMode != kFocusMode_Keyboard || record->clickFocus != 0;
}

void VFormObject_BooleanField::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || inContext == nullptr)
        return;
    inContext->SaveContext();
    inContext->SetTextRenderingMode(kTextRenderingGrayscale);
    const VRect view = GetViewRect(-1);
    inContext->ClipRect(view);
    VIObj description(*this);
    description.fKind = kVI_Bool;
    // In a query form the focused flag is forced off, while the focus ring below still follows the
    // real focus.
    if (IsThreeState()) {
        description.SetFlag(kVI_FlagThreeState, true);
        description.SetFlag(kVI_FlagFocus, false);
    } else {
        description.SetFlag(kVI_FlagFocus, IsFocused());
    }
    description.fValue = ReadLong(*this);
    description.SetFlag(kVI_FlagFocusRing, IsFocused() && ShouldShowFocusRing());
    description.VIDraw(inContext, 0, GetLookHandler());
    (void)inContext->RestoreContext();   // saved above
    // The border is drawn after the restore, so the clip and the text rendering mode set above no
    // longer apply to it.
    if (record->borderStyle != 0) {
        VIObj frame;
        frame.SetVRect(view);
        frame.SetFormObject(this);
        frame.fKind = kVI_Area;
        frame.fObjectType = 4;
        frame.fStyle = uint16_t(record->borderStyle);
        frame.SetFlag(kVI_FlagEnabled, !IsDimmed());
        frame.SetColors(record->drawing);
        frame.VIDraw(inContext, 0, GetLookHandler());
    }
}

bool VFormObject_BooleanField::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    if (saisierec* entry = GetZ())
        entry->SetDoubleClick(inDoubleClick);
    if (!_IsFieldEnterable())
        return false;
    return _TrackControl(inLocal, inDoubleClick, inSecondaryButton);
}

void VFormObject_BooleanField::DoMouseUp(const VPoint& inLocal)
{
    VI_Tracker* tracker = RetainTracker();
    if (tracker == nullptr) {
        ReleaseCapture();
        return;
    }
    // Point takes the vertical coordinate first: a release at x 30, y 12 becomes {12, 30}.
    const Point point{int16_t(inLocal.y), int16_t(inLocal.x)};
    ReleaseCapture();
    // A tracker still running first gets the release position as a move, and is ended there only
    // if that move did not finish it.
    if (!tracker->IsDone()) {
        tracker->HandleMouseMove(point);
        if (!tracker->IsDone())
            tracker->DoTrack_End(point);
    }
    // The result belongs to the tracker, so its fields are copied before the releases below; after
    // them the reference must not be used.
    VIObj& result = tracker->GetVIObj();
    const bool inside = result.fTrackResult != 0;
    const int16_t clicks = result.fClickKind;
    const int32_t value = result.fValue;
    ReleaseTracker();
    tracker->Release();
    if (!inside || clicks == 0 || !_IsFieldEnterable())
        return;
    // In a query form the tracker's value is stored as it is, with no event. Otherwise only a
    // change between zero and non-zero goes on to ApplyState, so releasing on an unchanged state
    // sends nothing.
    if (IsThreeState()) {
        (void)SetLongValue(value);
        Inval(false, true);
    } else if ((value != 0) != (ReadLong(*this) != 0)) {
        ApplyState(value != 0, clicks == 2 ? kEvent_DoubleClick : kEvent_Click);
    }
}

// Space toggles, and a typed character picks a state by first letter. The localized words are
// tried before the format's own labels, and true before false, so a letter that fits both gives
// true.
bool VFormObject_BooleanField::DoKey(uint16_t inKeyCode, const VString& inText)
{
    const bool query = IsThreeState();
    // The current state: -1 none (a query without criterion), 0 false, 1 true.
    const int32_t value = ReadLong(*this);
    const int current = query ? (value == 0 ? -1 : value == 2 ? 0 : 1) : (value != 0 ? 1 : 0);
    int next = current;
    if (inKeyCode == kBooleanKey_Space || (inText.GetLength() == 1 && inText[0] == ' ')) {
        // From no criterion, Space gives true; after that it alternates between false and true, so
        // this key never brings a query back to no criterion.
        next = current == 1 ? 0 : 1;
    } else if (inText.GetLength() == 1) {
        VString trueWord, falseWord;
        gs(trueWord, kBooleanWordsList, 1);
        gs(falseWord, kBooleanWordsList, 2);
        if (BeginsWith(trueWord, inText)) {
            next = 1;
        } else if (BeginsWith(falseWord, inText)) {
            next = 0;
        } else {
            VString format;
            GetFormat(format);
            std::vector<VString> labels;
            const VString separator(VLegacyLanguage::stseparateur);
            if (format.Find(separator) > 0) {
                format.GetSubStrings(separator[0], labels, true);
                if (!labels.empty() && BeginsWith(labels[0], inText))
                    next = 1;
                else if (labels.size() > 1 && BeginsWith(labels[1], inText))
                    next = 0;
            }
        }
    }
    // With nothing to change, a query form still takes the key, while an ordinary form returns
    // false and leaves it unhandled.
    if (next == current)
        return query;
    ApplyState(next == 1, kEvent_Click);
    return true;
}

// In a query form 0 is kept for no criterion, so false is written as 2 and no event runs.
// Elsewhere false is 0, and the event runs after the value is stored, so its handler reads the new
// state.
void VFormObject_BooleanField::ApplyState(bool inTrue, int32_t inEvent)
{
    if (IsThreeState()) {
        (void)SetLongValue(inTrue ? 1 : 2);
    } else {
        (void)SetLongValue(inTrue ? 1 : 0);
        (void)CallCycle(inEvent);
    }
    Inval(false, true);
}

// Localizes the format part by part and joins the parts again in the same order. A part without a
// localization keeps its text, so one known label out of two is enough to rewrite the format.
void VFormObject_BooleanField::SetupFormat()
{
    lienobj* record = GetActiveRecord();
    VFormContext* context = GetFormContext();
    if (record == nullptr || context == nullptr)
        return;
    VString format;
    GetFormat(format);
    if (format.IsEmpty())
        return;
    std::vector<VString> parts;
    format.GetSubStrings(';', parts, true);
    bool localized = false;
    VString joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        VString part = parts[i], text;
        if (context->LocalizeLabel(part, text)) {
            part = text;
            localized = true;
        }
        if (i > 0)
            joined.AppendUniChar(';');
        joined.AppendString(part);
    }
    // When no part was localized, the format bytes of the record stay untouched.
    if (!localized)
        return;
    BinaryUnion converted;
    VStringToDisplayFormat(joined, converted);
    // The copy fills the whole fixed-size field, so both arrays must have the same size; the
    // assertion stops the build if one of them changes.
    static_assert(sizeof converted.bytes == sizeof record->format);
    std::memcpy(record->format, converted.bytes, sizeof record->format);
}

void VFormObject_BooleanField::DoFormLoaded(bool inNewRecord)
{
    VFormObject_Control::DoFormLoaded(inNewRecord);
    SetupFormat();
}

VFormObject_runtime* VFormObject_BooleanField::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    if (ioParams.fDataSource) {
        int16_t length = 0;
        const uint8_t kind = ioParams.fDataSource->GetValueKind(length);
        // The state is read and written as a long, so Word and Long sources are accepted beside
        // Boolean ones. Another kind refuses the duplicate with null; without a data source there
        // is no check.
        if (kind != CV_Bool && kind != CV_Word && kind != CV_Long)
            return nullptr;
    }
    auto* copy = new VFormObject_BooleanField(GetFormContext(), inRecord, GetPage(), ioParams.fDataSource.Get(),
                                              GetDefinition());
    copy->CopyStateFrom(*this);
    return copy;
}
