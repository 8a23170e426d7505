// Expression rows and indexed values of the watch lists: how their labels
// and values read, when and how a value may be edited, which rows expand
// and what their children are, and their stored forms.
#include "design/debugger/watch/detail/AWatchValues.h"

#include <new>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "design/debugger/detail/AStack.h"
#include "design/debugger/watch/detail/AWatchCategories.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/streams/TokenStreams.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"
#include "platform/core/VStream.h"
#include "platform/gui/VPasteboard.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/JSONMapping.h"
#include "values/ValueText8Z.h"
#include "values/context/V8ZPointer.h"
#include "values/detail/CellSlots.h"
#include "values/datasources/VDataSource.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

namespace {

// The lock of a shared object or collection in a cell, or null.
VStorageLocker* LockerOf(const champvar_template<256>& inCell)
{
    if (inCell.fKind == CV_Object) {
        const VJSONObject* object = cvdetail::CellPtr<VJSONObject>(inCell);
        return object != nullptr ? object->GetStorage() : nullptr;
    }
    if (inCell.fKind == CV_Collection) {
        const VJSONArray* array = cvdetail::CellPtr<VJSONArray>(inCell);
        return array != nullptr ? array->GetStorage() : nullptr;
    }
    return nullptr;
}

// The result is null when there is no interpreted context or it has no root. Both users,
// _ArrangeExpressionResult and AWatchConstant::_aGetCV, take that as "no constants" and leave
// their value as it stands.
const V8ZConstantsManager* ConstantsOf(AWatchContext& ioContext)
{
    VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
    if (interpreted == nullptr || interpreted->GetRoot() == nullptr)
        return nullptr;
    return interpreted->GetRoot()->GetConstantsManager();
}

// Must be asked after the kind is known to be a pointer, object or collection: other kinds answer
// false, which does not mean that they hold something. A pointer cell that cannot be converted
// counts as null too.
bool IsNullPointerOrObject(const champvar_template<256>& inCell)
{
    switch (inCell.fKind) {
        case CV_Object:
            return cvdetail::CellPtr<VJSONObject>(inCell) == nullptr;
        case CV_Collection:
            return cvdetail::CellPtr<VJSONArray>(inCell) == nullptr;
        case CV_Pointer:
        case CV_LegacyPtr: {
            VRefPtr<V8ZPointer> pointer;
            return !CVToPointer(inCell, pointer) || pointer == nullptr;
        }
        default:
            return false;
    }
}

// The single token of a formula (kind 8 when it has more or none).
champoper SingleToken(calcrec** inFormula)
{
    champoper token;
    token.kind = plusrien;
    if (inFormula == nullptr)
        return token;
    // getchamp moves position past the token it reads, so the second call sees what follows the
    // first. A one-token formula gives its token and then plusrien; anything else in second place
    // turns the answer into plusrien.
    short position = 0;
    getchamp(inFormula, &token, &position);
    champoper next;
    getchamp(inFormula, &next, &position);
    if (next.kind != plusrien)
        token.kind = plusrien;
    return token;
}

// The number is copied out with memcpy because the payload is raw bytes with no promise of
// alignment. It makes sense for a fonction token, so callers test the token's kind before they
// call this.
int16_t CommandOf(const champoper& inToken)
{
    int16_t number = 0;
    std::memcpy(&number, inToken.payload, sizeof number);
    return number;
}

// The element kind of each array kind (0xFF none).
uint8_t ElementKindOf(uint8_t inArrayKind)
{
    // Short and long arrays both give CV_Long. Two-dimensional arrays are not listed and get 0xFF,
    // which makes AWatchIndexable::GetLabelString keep the array's own kind in the label.
    switch (inArrayKind) {
        case CV_RealArray:
            return CV_Real;
        case CV_ShortArray:
            return CV_Long;
        case CV_LongArray:
            return CV_Long;
        case CV_DateArray:
            return CV_Date;
        case CV_StrArray:
            return CV_Text;
        case CV_PictArray:
            return CV_LegacyPicture;
        case CV_LegacyPtrArray:
            return CV_LegacyPtr;
        case CV_StrFixArray:
            return CV_Alpha;
        case CV_BoolArray:
            return CV_Bool;
        case CV_BlobArray:
            return CV_Blob;
        case CV_TimeArray:
            return CV_Time;
        case CV_StrUnicodeArray:
            return CV_StrUnicode;
        case CV_ObjectArray:
            return CV_Object;
        case CV_PointerArray:
            return CV_Pointer;
        default:
            return 0xFF;
    }
}

void AppendTypeSuffix(VString& ioText, uint8_t inKind, int32_t inLength)
{
    VString type;
    TypeKindToString(inKind, inLength, type);
    ioText.AppendString(VString(": "));
    ioText.AppendString(type);
}

}   // namespace

// Watch request bits and formatter bits are separate sets, so each one is mapped by hand. A
// request bit without a line here never reaches the formatter; a new display option needs its own
// test.
uint32_t AWatch_FormatterOptions(uint32_t inRequest)
{
    uint32_t options = 0;
    if ((inRequest & kWatchText_Quoted) != 0)
        options |= kCVText_Quoted;
    if ((inRequest & kWatchText_Hexadecimal) != 0)
        options |= kCVText_Hexadecimal;
    if ((inRequest & kWatchText_Types) != 0)
        options |= kCVText_WithTypeName;
    if ((inRequest & kWatchText_CurrentFirst) != 0)
        options |= kCVText_CurrentFirst;
    return options;
}

// The plain text is written first, so each early return below still leaves a complete value in
// outText. The method name is purely an addition for pointers to variables of another frame.
void wChampVarToString_DecoratedPointer(const champvar_template<256>& inCell, int32_t inIndex, VString& outText,
                                        uint32_t inOptions, AWatchContext& ioContext)
{
    wChampVarToString(&inCell, inIndex, outText, inOptions, ioContext.GetLanguageContext());
    if (inCell.fKind != CV_Pointer && inCell.fKind != CV_LegacyPtr)
        return;
    VRefPtr<V8ZPointer> pointer;
    if (!CVToPointer(inCell, pointer) || pointer == nullptr || !pointer->IsVariablePointer())
        return;
    // A pointer to a local names the method of the frame the local lives
    // in when that frame is not the one the pane shows.
    pointeurrec record;
    pointer->GetLegacyPointer(record);
    const uint32_t frameID = uint32_t(record.fExtra);
    VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
    // These tests come before the stack is built, so ordinary pointers cost no stack walk. Frame 0
    // means the record names no frame, and the pane's own frame needs no mention.
    if (record.fKind != 0 || frameID == 0 || interpreted == nullptr || frameID == ioContext.GetFrameID())
        return;
    const AStack stack(*interpreted);
    // The index is unsigned, so it is tested before it is decremented: a count of 3 visits 2, 1, 0
    // and a count of 0 visits nothing. With the pane on frame 7 and a pointer into frame 5 whose
    // method is Compute, the text gains " (Compute)".
    for (size_t i = stack.GetCount(); i-- > 0;) {
        AStackFrame frame;
        if (!stack.GetStackDesc(int32_t(i), &frame) || frame.fFrameID != frameID)
            continue;
        if (frame.fMethodName.IsEmpty())
            return;
        outText.AppendString(VString(" ("));
        outText.AppendString(frame.fMethodName);
        outText.AppendString(VString(")"));
        return;
    }
}

// ---------------------------------------------------------------------------
// AWatchDataSource

AWatchDataSource::AWatchDataSource(calcrec** inFormula, bool inLabelEditable)
    : AWatch(eWatchType_Expression), fFormula(inFormula), fLabelEditable(inLabelEditable)
{}

AWatchDataSource::AWatchDataSource(VDataSource* inSource, bool inLabelEditable)
    : AWatch(eWatchType_Expression), fSource(inSource), fLabelEditable(inLabelEditable)
{}

// Setting fHasLabel makes GetLabelString return this label word for word, without building a
// formula, unless types are asked for.
AWatchDataSource::AWatchDataSource(VDataSource* inSource, const VString& inLabel)
    : AWatch(eWatchType_Expression), fSource(inSource), fLabel(inLabel), fHasLabel(true)
{}

AWatchDataSource::AWatchDataSource(const AWatchDataSource& inOther)
    : AWatch(inOther), fSource(inOther.fSource), fLabelEditable(inOther.fLabelEditable), fLabel(inOther.fLabel),
      fHasLabel(inOther.fHasLabel), fIcon(inOther.fIcon)
{
    // The destructor disposes of fFormula, so two rows must never hold the same handle. The copy
    // therefore rebuilds the formula through a builder, while the data source is reference counted
    // and may be shared.
    if (inOther.fFormula != nullptr) {
        V8ZFormulaBuilder builder;
        if (builder.PutFormula(inOther.fFormula))
            fFormula = builder.Create();
    }
}

AWatchDataSource::~AWatchDataSource()
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
}

// Returns a new handle at every call, or null, and the caller must dispose of it. The source is
// asked first; the stored formula serves when there is no source or it cannot express itself as
// one.
calcrec** AWatchDataSource::CreateFormula() const
{
    if (fSource != nullptr)
        if (calcrec** formula = fSource->CreateFormula())
            return formula;
    if (fFormula == nullptr)
        return nullptr;
    V8ZFormulaBuilder builder;
    return builder.PutFormula(fFormula) ? builder.Create() : nullptr;
}

// The source is built at first use and kept in fSource, so a const call may change the row.
// Callers get a borrowed pointer and must not release it. It is null only when even the null
// source could not be allocated.
VDataSource* AWatchDataSource::GetSource(AWatchContext& ioContext) const
{
    if (fSource != nullptr)
        return fSource.Get();
    VDataSource* made = nullptr;
    if (fFormula != nullptr && ioContext.GetLanguageContext() != nullptr) {
        StSilentErrors silent;
        // With a link the formula has to be evaluated in a particular frame, so frame 0 builds
        // nothing and the row falls to the null source. Without a link the formula is bound to the
        // language context alone.
        if (ioContext.GetLink() != nullptr) {
            const uint32_t frame = ioContext.GetFrameID();
            if (frame != 0)
                made = CreateDataSourceFromCalcInContext(ioContext.GetLanguageContext(), fFormula, false,
                                                         int32_t(frame), kDSOpt_Convert);
        } else {
            made = CreateDataSourceFromCalc(ioContext.GetLanguageContext(), fFormula, false, kDSOpt_Convert);
        }
    }
    // A VDataSource_null stands for a formula that gave no source, which spares callers a separate
    // case. It is cached like a real one, so no new attempt is made until a load clears fSource.
    if (made == nullptr)
        made = new (std::nothrow) VDataSource_null();
    fSource.Adopt(made);
    return made;
}

// Keeps the error of the current task's interpreted context, if there is one, so that evaluating a
// watch leaves no trace in the program being debugged. The object must live across the whole
// evaluation, since the destructor does the restoring.
StSilentErrors::StSilentErrors()
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    fContext = process != nullptr ? VDBLanguageContext_interpreted::From(process->GetLanguageContext()) : nullptr;
    if (fContext != nullptr)
        fError = fContext->GetError();
}

StSilentErrors::~StSilentErrors()
{
    // Two places are put back: the errors gathered under fMark are dropped, and the context's
    // error returns to the saved number. Nested guards, as when GetValueString calls GetValue,
    // unwind from the inside out and end at the outermost saved error.
    if (fMark.HasErrors())
        fMark.Drop();
    if (fContext != nullptr && fContext->GetError() != fError)
        fContext->SetError(fError);
}

bool AWatchDataSource::GetValue(AWatchContext& ioContext, champvar_template<256>& outValue) const
{
    // The kind is set before anything can fail, so a false return still leaves a cell that can be
    // inspected. Callers in this class do not dispose of the cell, unlike those that get one from
    // _aGetCV.
    outValue.fKind = CV_Undefined;
    VDataSource* source = GetSource(ioContext);
    if (source == nullptr)
        return false;
    StSilentErrors silent;
    return source->GetValue(outValue) == kDS_OK;
}

// Rows are compared by the text of their formulas, not by handle or source. A row built from a
// source thus equals one built from a formula when both read the same, whatever labels they carry.
bool AWatchDataSource::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    if (inOther.GetType() != GetType())
        return false;
    const AWatchDataSource* other = dynamic_cast<const AWatchDataSource*>(&inOther);
    if (other == nullptr)
        return false;
    calcrec** mine = CreateFormula();
    calcrec** theirs = other->CreateFormula();
    VString a, b;
    (void)wDetokenize(nullptr, mine, a, false);
    (void)wDetokenize(nullptr, theirs, b, false);
    if (mine != nullptr)
        DisposeFormula(mine);
    if (theirs != nullptr)
        DisposeFormula(theirs);
    return a == b;
}

void AWatchDataSource::GetLabelString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    const bool types = (inOptions & kWatchText_Types) != 0;
    // The cached label serves requests without types alone. The type suffix depends on the current
    // value, which can change between calls, so a typed label is built anew each time and never
    // cached.
    if (fHasLabel && !types) {
        ioText = fLabel;
        return;
    }
    calcrec** formula = CreateFormula();
    if (formula == nullptr) {
        ioText.Clear();
        return;
    }
    VString text;
    (void)wDetokenize(nullptr, formula, text, false);
    // Shortening is for rows whose label cannot be edited, such as those FillWithChildren adds. A
    // typed label keeps the full path.
    if (!types && !fLabelEditable) {
        // A child row made for an object member shows the member alone.
        short position = 0;
        champoper token;
        getchamp(formula, &token, &position);
        if (token.kind == variab || token.kind == parametre || token.kind == localvar || token.kind == globglobvar) {
            for (;;) {
                getchamp(formula, &token, &position);
                if (token.kind != tokenMember)
                    break;
                // Each member token directly after the root variable removes the text up to and
                // including its first dot. String positions start at 1: "obj.a.b" has its dot at 4
                // and becomes "a.b", then the second member leaves "b". Any other token ends the
                // loop and keeps the rest.
                const VIndex dot = text.Find(VString("."));
                if (dot <= 0)
                    break;
                text.Remove(1, dot);
            }
        }
    }
    DisposeFormula(formula);
    ioText = text;
    if (!types) {
        fLabel = text;
        fHasLabel = true;
    }
    if (types) {
        VString className;
        int16_t length = 0;
        const uint8_t kind = GetVarKind(ioContext, &length, &className);
        // GetVarKind fills the class name for objects and collections only, so they read as in "x:
        // Object". Other kinds leave it empty and are described by kind and length.
        if (!className.IsEmpty()) {
            ioText.AppendString(VString(": "));
            ioText.AppendString(className);
        } else {
            AppendTypeSuffix(ioText, kind, length);
        }
    }
}

bool AWatchDataSource::IsOKToEditValue(AWatchContext& ioContext)
{
    VDataSource* source = GetSource(ioContext);
    // The null source is ruled out by type, because GetSource returns it as a non-null pointer for
    // expressions that could not be built.
    return source != nullptr && dynamic_cast<VDataSource_null*>(source) == nullptr && source->CanChangeValue();
}

// Swaps a number for its constant's name when the whole formula is the single command 388. A
// longer formula that merely contains the command keeps its number, as does a number without a
// matching name. After a swap ioValue is a text cell, which the caller must dispose of.
void AWatchDataSource::_ArrangeExpressionResult(champvar_template<256>& ioValue, uint32_t& ioOptions,
                                                AWatchContext& ioContext) const
{
    if (ioValue.fKind != CV_Long)
        return;
    calcrec** formula = CreateFormula();
    const champoper token = SingleToken(formula);
    if (formula != nullptr)
        DisposeFormula(formula);
    if (token.kind != fonction || CommandOf(token) != 388)
        return;
    const V8ZConstantsManager* constants = ConstantsOf(ioContext);
    VString name;
    if (constants == nullptr || !constants->GetNameFromValue(2, cv_Get<int32_t>(ioValue, kCVOffPayload), name))
        return;
    (void)VStringToCV(name, &ioValue);
    // The name has become text, and the formatter would put it in quotes as if it were a string
    // value.
    ioOptions &= ~uint32_t(kCVText_Quoted);
}

namespace {

// Formats a variable's value where it lies, without copying its cell.
struct InPlaceText {
    AWatchContext* fContext;
    VString* fText;
    uint32_t fOptions;
    // Tells whether text was really written. The callback also returns kDS_OK for kinds it skips,
    // so the result of ChangeValueInPlace alone cannot decide whether the general path is still
    // needed.
    bool fDone = false;
};

// Runs inside ChangeValueInPlace but only reads, so outChanged is cleared at once and the source
// is not told of a change. An error is never returned; skipped kinds show through fDone.
EDataSourceError FormatInPlace(VDSCell& inCell, void* ioJob, bool& outChanged)
{
    auto& job = *static_cast<InPlaceText*>(ioJob);
    outChanged = false;
    // Numbers may stand for an event constant, and shared values are
    // locked first: both take the general path.
    if (inCell.fKind == CV_Long || inCell.fKind == CV_Object || inCell.fKind == CV_Collection)
        return kDS_OK;
    wChampVarToString_DecoratedPointer(inCell, -1, *job.fText, job.fOptions, *job.fContext);
    job.fDone = true;
    return kDS_OK;
}

}   // namespace

void AWatchDataSource::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    StSilentErrors silent;
    uint32_t options = AWatch_FormatterOptions(inOptions);
    VDataSource* source = GetSource(ioContext);
    if (source == nullptr) {
        ioText.Clear();
        return;
    }
    InPlaceText job{&ioContext, &ioText, options};
    EDataSourceError inPlace = kDS_OK;
    // On success the text is already in ioText and the cell was never copied. Otherwise the value
    // is read again through GetValue, which covers sources without in-place access as well as the
    // skipped kinds.
    if (source->ChangeValueInPlace(&FormatInPlace, &job, inPlace) && job.fDone)
        return;
    champvar_template<256> value;
    if (!GetValue(ioContext, value)) {
        ioText.Clear();
        return;
    }
    VStorageLocker* locker = LockerOf(value);
    // TryUse does not wait: a shared object held by another process shows as busy rather than
    // blocking the debugger. Once it succeeds, EndUse must be reached, so no return may be added
    // between here and the end of the method.
    if (locker != nullptr && !locker->TryUse()) {
        ioText = VString("<<Busy>>");
        return;
    }
    if (value.fKind == CV_Long) {
        // The event command's number shows as its constant's name.
        champvar_template<256> shown = value;
        _ArrangeExpressionResult(shown, options, ioContext);
        wChampVarToString_DecoratedPointer(shown, -1, ioText, options, ioContext);
        // Work is done on a copy so that value stays untouched. If the kind is no longer CV_Long,
        // the copy holds the text made from the constant's name and has to be freed; a plain
        // number owns nothing.
        if (shown.fKind != CV_Long)
            DisposeCV(&shown);
    } else {
        wChampVarToString_DecoratedPointer(value, -1, ioText, options, ioContext);
    }
    if (locker != nullptr)
        locker->EndUse();
}

bool AWatchDataSource::SetValueString(const VString& inText, AWatchContext& ioContext)
{
    StSilentErrors silent;
    VDataSource* source = GetSource(ioContext);
    if (source == nullptr || !IsOKToEditValue(ioContext))
        return false;
    champvar_template<256> current;
    if (source->GetValue(current) != kDS_OK)
        return false;
    champvar_template<256> cell;
    cell.fKind = CV_Undefined;
    // An undefined value gives no type to convert to, so the text itself decides. Text that parses
    // as JSON, such as [1,2], gives the value it describes; text that does not parse is stored as
    // a string.
    if (current.fKind == CV_Undefined) {
        VJSONValue parsed;
        if (VJSONImporter::ParseString(inText, parsed, 0x80) == VE_OK) {
            if (VJSONValueToCV_uninitialized(parsed, cell, 1) != kCV_OK)
                return false;
        } else if (VStringToCV(inText, &cell) != kCV_OK) {
            return false;
        }
    } else {
        // The new text is converted in a clone, which keeps the present type and leaves the
        // source's value alone until SetValue. Editing a date row, for example, hands
        // StringToChampVar a date cell to fill.
        if (!copycv_clone(&current, &cell, false))
            return false;
        StringToChampVar(inText, &cell, -1, -1);
    }
    const EDataSourceError err = source->SetValue(cell, kDSOpt_HandOver | kDSOpt_Convert | kDSOpt_BoolsAsNumbers);
    return err == kDS_OK;
}

void AWatchDataSource::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    ioInfo->label = nullptr;
    ioInfo->value = nullptr;
    (void)GetSource(ioContext);
    if (IsExpandable(ioContext))
        ioInfo->flags |= kWatchRow_Expandable;
}

void AWatchDataSource::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

void AWatchDataSource::Expanded(AWatchContext& ioContext, int32_t inRow) { Reload(ioContext, inRow); }

// Rows call this whenever they are initialised, so the value is read only for kinds where it
// matters. A null pointer or object and a blob of size 0 do not expand, whereas arrays and
// non-null collections do even when they are empty.
bool AWatchDataSource::IsExpandable(AWatchContext& ioContext) const
{
    VDataSource* source = GetSource(ioContext);
    if (source == nullptr)
        return false;
    // The kind alone tells, but for the values that may be null or empty.
    int16_t length = 0;
    const uint8_t kind = source->GetValueKind(length);
    switch (kind) {
        case CV_LegacyPtr:
        case CV_Pointer:
        case CV_Object:
        case CV_Collection:
        case CV_Blob:
            break;
        default:
            return IsArrayKind(kind);
    }
    champvar_template<256> value;
    if (!GetValue(ioContext, value))
        return false;
    // The switch looks at the kind just read rather than the one reported earlier, since the two
    // may differ.
    switch (value.fKind) {
        case CV_LegacyPtr:
        case CV_Pointer:
        case CV_Object:
        case CV_Collection:
            return !IsNullPointerOrObject(value);
        case CV_Blob:
            return cv_Get<int32_t>(value, kCVOffBlobSize) > 0;
        default:
            return IsArrayKind(value.fKind);
    }
}

bool AWatchDataSource::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool, const TVItemInfo& inInfo)
{
    // Recompute must come before the comparison below, or the row would be checked against the old
    // result of its expression.
    if (VDataSource* source = GetSource(ioContext))
        source->Recompute(ioContext.GetFrameID());
    UpdateContentsAndReloadIfNecessary(ioContext, inRow, inInfo);
    return false;
}

// The choice is made once and kept in fIcon, where -1 means not yet chosen; loading a new formula
// resets it. A formula of several tokens comes back from SingleToken as plusrien and so gets the
// general icon 875. A row with neither source nor formula shows 866, which is not cached.
int16_t AWatchDataSource::GetIconID() const
{
    if (fSource == nullptr && fFormula == nullptr)
        return 866;
    if (fIcon != -1)
        return fIcon;
    calcrec** formula = CreateFormula();
    const champoper token = SingleToken(formula);
    if (formula != nullptr)
        DisposeFormula(formula);
    if (token.kind == xconstant)
        fIcon = 664;
    else if (token.kind == fonction && CommandOf(token) == 388)
        fIcon = 877;
    else if (token.kind == xcritere && token.subKind != 0)
        fIcon = 865;
    else
        fIcon = 875;
    return fIcon;
}

// The formula is read into a local first, so a failed read leaves the row as it was. Once it is
// accepted, everything derived from the old formula has to go: source, label and icon would
// otherwise still describe the former expression.
VError AWatchDataSource::ReadFromStream(VStream* ioStream, int32_t)
{
    calcrec** formula = nullptr;
    const VError err = wReadCalcFromStream(ioStream, 0, &formula);
    if (err != VE_OK)
        return err;
    if (formula == nullptr)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fFormula = formula;
    fSource = nullptr;
    fLabelEditable = true;
    fHasLabel = false;
    fIcon = -1;
    return VE_OK;
}

// Just the formula is stored. A row made from a source is written through CreateFormula and reads
// back as a formula row, with its label and icon worked out again.
VError AWatchDataSource::WriteToStream(VStream* ioStream) const
{
    calcrec** formula = CreateFormula();
    if (formula == nullptr)
        return VE_INVALID_PARAMETER;
    const VError err = wWriteCalcToStream(ioStream, formula);
    DisposeFormula(formula);
    return err;
}

// When the value cannot be read the out parameters are left untouched, so callers must initialise
// them. The class name is also left alone for kinds other than object and collection.
uint8_t AWatchDataSource::GetVarKind(AWatchContext& ioContext, int16_t* outLength, VString* outClassName) const
{
    champvar_template<256> value;
    if (!GetValue(ioContext, value))
        return CV_Undefined;
    short length = 0;
    const uint8_t kind = GetCVKind(value, &length);
    if (outLength != nullptr)
        *outLength = length;
    if (outClassName != nullptr) {
        if (kind == CV_Collection) {
            const VJSONArray* array = cvdetail::CellPtr<VJSONArray>(value);
            *outClassName = VString(array != nullptr && array->IsShared() ? "Shared Collection" : "Collection");
        } else if (kind == CV_Object) {
            *outClassName = VString("Object");
        }
    }
    return kind;
}

void AWatchDataSource::CopyValueToScrap(AWatchContext& ioContext, VScrap& ioScrap) const
{
    champvar_template<256> value;
    if (!GetValue(ioContext, value))
        return;
    VPasteboard scrap;
    CopyChampVarToScrap(&value, -1, 0, scrap);
    ioScrap.CopyFrom(scrap);
}

void AWatchDataSource::Reload(AWatchContext& ioContext, int32_t inRow)
{
    FillWithChildren(ioContext, inRow, GetSource(ioContext));
}

// Adds rows below inRow and does not remove any that are already there. AWatchIndexable::Reload
// uses it too and may pass a null source, which adds nothing.
void AWatchDataSource::FillWithChildren(AWatchContext& ioContext, int32_t inRow, VDataSource* inSource)
{
    if (inSource == nullptr || ioContext.GetTree() == nullptr)
        return;
    std::vector<VRefPtr<VDataSource>> children;
    {
        StSilentErrors silent;
        inSource->CreateChildrenDataSources(100, true, children);
    }
    TVSetRedraw(ioContext.GetTree(), false);
    if (children.empty()) {
        VRefPtr<V8ZPointer> pointer;
        int16_t table = 0, field = 0;
        // A pointer to a table offers no children of its own. ResolveFieldPointer fails for it but
        // still fills in the table number, so table may be tested only after the call. The row
        // then gets a single table child.
        if (inSource->GetPointer(pointer) == kDS_OK && pointer != nullptr && !pointer->IsVariablePointer() &&
            !pointer->ResolveFieldPointer(table, field) && table != 0) {
            AWatchTable item(table);
            (void)ioContext.AddWatch(inRow, -1, item);
        }
    }
    int32_t previous = -1;
    for (const VRefPtr<VDataSource>& child : children) {
        AWatchDataSource item(child.Get(), false);
        const int32_t row = ioContext.AddWatch(inRow, previous, item);
        // A refused row returns -1 and must not become the anchor for the next one. If three adds
        // give 7, -1 and 9, the third was still placed after row 7, and the order of the children
        // holds.
        if (row != -1)
            previous = row;
    }
    TVSetRedraw(ioContext.GetTree(), true);
}

bool AWatchDataSource::DoLoadFromJSON(AWatchContext& ioContext, const VJSONObject* inObject)
{
    calcrec** formula = CreateFormulaFromJSONProperty(ioContext, inObject);
    if (formula == nullptr)
        return false;
    // The old formula is freed only after the JSON gave a new one, so bad input changes nothing.
    // Source, label and icon are cleared for the same reason as in ReadFromStream, but whether the
    // label can be edited stays as it was.
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fFormula = formula;
    fSource = nullptr;
    fHasLabel = false;
    fIcon = -1;
    return true;
}

bool AWatchDataSource::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    calcrec** formula = CreateFormula();
    if (formula == nullptr)
        return false;
    SetFormulaJSONProperty(ioObject, formula);
    DisposeFormula(formula);
    return true;
}

// ---------------------------------------------------------------------------
// AWatchIndexable

void AWatchIndexable::_aGetVarName(VString& outName, AWatchContext&) const { outName.Clear(); }

// By default there is nothing to expand into. An override must return a reference of its own,
// because Reload releases what it gets.
VDataSource* AWatchIndexable::RetainDataSourceForReload(AWatchContext&) const { return nullptr; }

// Negative indexes stand for rows that are not an element and add no brackets. With fIndex 3 the
// text is "{3}", and with fIndex2 5 as well it is "{3}{5}"; -1 means there is no second index.
void AWatchIndexable::BuildIndexString(VString& outText, AWatchContext&, uint32_t) const
{
    outText.Clear();
    if (fIndex < 0)
        return;
    // The language's array brackets.
    outText.AppendString(VString("{"));
    outText.AppendLong(fIndex);
    outText.AppendString(VString("}"));
    if (fIndex2 != -1) {
        outText.AppendString(VString("{"));
        outText.AppendLong(fIndex2);
        outText.AppendString(VString("}"));
    }
}

void AWatchIndexable::GetLabelString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    VString name, index;
    _aGetVarName(name, ioContext);
    BuildIndexString(index, ioContext, inOptions);
    ioText = name;
    ioText.AppendString(index);
    if ((inOptions & kWatchText_Types) == 0)
        return;
    int16_t length = 0;
    // GetVarKind describes the whole value, so an element row needs its kind adjusted. A date
    // array at index 2 is labelled as a date and a byte of a blob as CV_Long, while the row at -2
    // is always CV_Word.
    uint8_t kind = fIndex == -2 ? uint8_t(CV_Word) : GetVarKind(ioContext, &length, nullptr);
    if (kind == CV_Blob && fIndex >= 0)
        kind = CV_Long;
    else if (fIndex >= 0 && IsArrayKind(kind) && ElementKindOf(kind) != 0xFF)
        kind = ElementKindOf(kind);
    AppendTypeSuffix(ioText, kind, length);
}

bool AWatchIndexable::IsOKToEditValue(AWatchContext& ioContext)
{
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    _aGetCV(&value, ioContext);
    // The kind is taken out before the cell is disposed of, as the decision below needs nothing
    // else from it.
    const uint8_t kind = value.fKind;
    DisposeCV(&value);
    // The groups differ in which index they allow: any, elements only, -2 only, or both of the
    // latter. A row for the whole value, with fIndex -1, is thus editable in the first group
    // alone. A kind missing from the lists is read-only.
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 6:
        case 8:
        case 9:
        case 11:
        case 24:
        case 33:
        case 38:
            return true;
        case 3:
        case 10:
        case 30:
            return fIndex >= 0;
        case 13:
        case 19:
        case 20:
        case 29:
        case 31:
        case 41:
            return fIndex == -2;
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 21:
        case 22:
        case 26:
        case 32:
        case 34:
        case 39:
            return fIndex == -2 || fIndex >= 0;
        default:
            return false;
    }
}

void AWatchIndexable::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    StSilentErrors silent;
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    _aGetCV(&value, ioContext);
    const uint32_t options = AWatch_FormatterOptions(inOptions);
    // The formatter can apply one index by itself, so only rows with two need the element fetched
    // first.
    if (fIndex2 == -1 || fIndex == -1) {
        wChampVarToString_DecoratedPointer(value, fIndex, ioText, options, ioContext);
    } else {
        ioText.Clear();
        champvar_template<256> element;
        element.fKind = CV_Undefined;
        bool owns = false;
        // The second index means different things. For {2}{5} on a two-dimensional array, both go
        // to GetArrayCVElem and the element is formatted whole; on a blob array, blob 2 is fetched
        // and 5 is the position formatted in it. Other kinds leave the text empty.
        if ((value.fKind == CV_BlobArray || value.fKind == CV_Array2D) &&
            GetArrayCVElem(&value, fIndex, value.fKind == CV_BlobArray ? -1 : fIndex2, &element, &owns, false) ==
                kCV_OK) {
            wChampVarToString_DecoratedPointer(element, value.fKind == CV_BlobArray ? fIndex2 : -1, ioText, options,
                                               ioContext);
            // GetArrayCVElem reports through owns whether the element belongs to the caller. A
            // borrowed element is still part of value and is freed with it below.
            if (owns)
                DisposeCV(&element);
        }
    }
    DisposeCV(&value);
}

void AWatchIndexable::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    ioInfo->label = nullptr;
    ioInfo->value = nullptr;
    if (IsExpandable(ioContext))
        ioInfo->flags |= kWatchRow_Expandable;
}

void AWatchIndexable::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

void AWatchIndexable::Expanded(AWatchContext& ioContext, int32_t inRow) { Reload(ioContext, inRow); }

bool AWatchIndexable::IsExpandable(AWatchContext& ioContext) const
{
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    _aGetCV(&value, ioContext);
    bool expandable = false;
    switch (value.fKind) {
        case CV_Picture:
            expandable = true;
            break;
        case CV_PictArray:
        case CV_LegacyPtrArray:
        case CV_ObjectArray:
        case CV_PointerArray:
            expandable = fIndex != -2;
            break;
        case CV_LegacyPtr:
        case CV_Pointer:
        case CV_Object:
            expandable = !IsNullPointerOrObject(value);
            break;
        case CV_Blob:
            expandable = fIndex == -1;
            break;
        default:
            // Ordinary arrays expand only as a whole. A two-dimensional array has one more level:
            // the whole and {3} expand, {3}{5} does not.
            expandable = IsArrayKind(value.fKind) &&
                         (fIndex == -1 || (value.fKind == CV_Array2D && fIndex != -2 && fIndex2 == -1));
            break;
    }
    DisposeCV(&value);
    return expandable;
}

bool AWatchIndexable::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool, const TVItemInfo& inInfo)
{
    UpdateContentsAndReloadIfNecessary(ioContext, inRow, inInfo);
    return false;
}

// The indexes come first, in the order WriteToStream puts them, and AWatchConstant appends its
// name after them. Errors from either read are picked up once through GetLastError.
VError AWatchIndexable::ReadFromStream(VStream* ioStream, int32_t)
{
    fIndex = ioStream->GetLong();
    fIndex2 = ioStream->GetLong();
    return ioStream->GetLastError();
}

VError AWatchIndexable::WriteToStream(VStream* ioStream) const
{
    VError err = ioStream->PutLong(fIndex);
    if (err == VE_OK)
        err = ioStream->PutLong(fIndex2);
    return err;
}

uint8_t AWatchIndexable::GetVarKind(AWatchContext& ioContext, int16_t* outLength, VString* outClassName) const
{
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    _aGetCV(&value, ioContext);
    short length = 0;
    const uint8_t kind = GetCVKind(value, &length);
    if (outLength != nullptr)
        *outLength = length;
    if (outClassName != nullptr && kind == CV_Collection) {
        const VJSONArray* array = cvdetail::CellPtr<VJSONArray>(value);
        *outClassName = VString(array != nullptr && array->IsShared() ? "Shared Collection" : "Collection");
    } else if (outClassName != nullptr && kind == CV_Object) {
        *outClassName = VString("Object");
    }
    // The class name test reads the array through the cell, so the cell must live until here.
    DisposeCV(&value);
    return kind;
}

void AWatchIndexable::CopyValueToScrap(AWatchContext& ioContext, VScrap& ioScrap) const
{
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    _aGetCV(&value, ioContext);
    VPasteboard scrap;
    CopyChampVarToScrap(&value, fIndex, 0, scrap);
    ioScrap.CopyFrom(scrap);
    DisposeCV(&value);
}

void AWatchIndexable::Reload(AWatchContext& ioContext, int32_t inRow)
{
    VDataSource* source = RetainDataSourceForReload(ioContext);
    AWatchDataSource::FillWithChildren(ioContext, inRow, source);
    // Balances RetainDataSourceForReload, and must follow the filling because FillWithChildren
    // works on the source.
    if (source != nullptr)
        source->Release();
}

// ---------------------------------------------------------------------------
// Self and constants

void AWatchSelf::_aGetVarName(VString& outName, AWatchContext&) const { outName = VString("This"); }

// Evaluates command 308 in the pane's frame, so without a frame or language context the value
// stays undefined. The kind is set first, which lets every early return leave a cell that callers
// can pass to DisposeCV.
void AWatchSelf::_aGetCV(champvar_template<256>* outValue, AWatchContext& ioContext) const
{
    outValue->fKind = CV_Undefined;
    const uint32_t frame = ioContext.GetFrameID();
    if (frame == 0 || ioContext.GetLanguageContext() == nullptr)
        return;
    V8ZFormulaBuilder builder;
    if (!builder.PutCommand(308))
        return;
    calcrec** formula = builder.Create();
    if (formula == nullptr)
        return;
    StSilentErrors silent;
    VDataSource* source = CreateDataSourceFromCalcInContext(ioContext.GetLanguageContext(), formula, true,
                                                            int32_t(frame), kDSOpt_Convert);
    DisposeFormula(formula);
    if (source == nullptr)
        return;
    champvar_template<256> shallow;
    // The value is cloned because the source is released just below, while the callers of _aGetCV
    // dispose of the cell they receive. A failed clone is reset to undefined, so no half-made cell
    // gets out.
    if (source->GetValue(shallow) == kDS_OK && !copycv_clone(&shallow, outValue, false))
        outValue->fKind = CV_Undefined;
    source->Release();
}

// Constants are matched by name alone; the indexes take no part.
bool AWatchConstant::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const AWatchConstant* other = dynamic_cast<const AWatchConstant*>(&inOther);
    return other != nullptr && other->fName == fName;
}

// The name is resolved at each call, so the row follows the constants manager at hand. A name it
// does not know, or one without a value, reads as undefined.
void AWatchConstant::_aGetCV(champvar_template<256>* outValue, AWatchContext& ioContext) const
{
    outValue->fKind = CV_Undefined;
    const V8ZConstantsManager* constants = ConstantsOf(ioContext);
    if (constants == nullptr)
        return;
    champoper token;
    if (!constants->BuildTokenFromName(fName, &token))
        return;
    if (!constants->GetValue(token, *outValue))
        outValue->fKind = CV_Undefined;
}

VError AWatchConstant::ReadFromStream(VStream* ioStream, int32_t inParam)
{
    VError err = AWatchIndexable::ReadFromStream(ioStream, inParam);
    if (err == VE_OK)
        err = ioStream->GetString(fName);
    return err;
}

VError AWatchConstant::WriteToStream(VStream* ioStream) const
{
    VError err = AWatchIndexable::WriteToStream(ioStream);
    if (err == VE_OK)
        err = ioStream->PutString(fName);
    return err;
}

// fName is replaced only when the property is a string, so a failed load keeps the old name.
bool AWatchConstant::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    const VJSONValue name = inObject->GetProperty(VString("constantName"));
    if (!name.IsString())
        return false;
    name.GetString(fName);
    return true;
}

bool AWatchConstant::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("constantName"), VJSONValue(fName));
    // The JSON form holds the name alone, whereas the stream form also carries the two indexes.
    return true;
}
