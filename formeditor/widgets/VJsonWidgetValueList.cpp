// The combo box's and drop-down list's common part: their shared slots,
// the format offered by the type hint with its "blankIfNull" option, the
// value list, drawing and best size.
#include "formeditor/widgets/detail/VJsonWidgetValueList.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

// Forms the common base of widgets that pair a data source with a list of values; DoReadFromJson
// fills its slots and GetOwnSlot hands them out by property ID. The type hint steers much of the
// rest: it picks the format that is offered, the one that carries the blankIfNull flag and the one
// that is reset when the hint changes. Edits go through DoSetProperty, which tells by two flags
// whether the property list or the layout must be refreshed. DrawList and BestSize prepare their
// VIObj in the same steps, from the same caption.
VJsonWidgetValueList::VJsonWidgetValueList(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{}

VJsonWidgetValueList::VJsonWidgetValueList(VJSONLayoutDocument* inDocument, const VString& inType)
    : VJsonLayoutObject(inDocument, inType)
{}

VJsonWidgetValueList::~VJsonWidgetValueList() = default;

void VJsonWidgetValueList::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    fTypeHint.Load(a);
    fMethod.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    // The context must be in place before the Load below, so that the data source has it while
    // reading. Without a document both parts are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fFont.Load(a);
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fTextFormat, (VJSONLayoutProp*)&fTimeFormat,
          (VJSONLayoutProp*)&fDateFormat, (VJSONLayoutProp*)&fNumberFormat, (VJSONLayoutProp*)&fChoiceList})
        slot->Load(a);
    LoadStrokeColor(*this, fStroke);
}

// Null means that this class keeps no slot for the ID. kProp_BlankIfNull has no entry because the
// flag lives inside a format string; the get, set and undo methods each treat it as a case of its
// own.
VJSONLayoutProp* VJsonWidgetValueList::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_TextFormat:
            return &fTextFormat;
        case kProp_NumberFormat:
            return &fNumberFormat;
        case kProp_DateFormat:
            return &fDateFormat;
        case kProp_TimeFormat:
            return &fTimeFormat;
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_Stroke:
            return &fStroke;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_ChoiceList:
            return &fChoiceList;
        default:
            return nullptr;
    }
}

void VJsonWidgetValueList::OwnSlotChanged(ObjectProperty inID)
{
    // The new stroke is passed to the draw spec before the base reacts to the change.
    if (inID == kProp_Stroke)
        _DrawSpec_UpdateStroke(*this, fStroke.Get());
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Gives the format slot that belongs to a type hint: kArrayDate leads to fDateFormat, for example.
// A hint without a format gives null, so callers have to test the result.
VJSONLayoutProp_VString* VJsonWidgetValueList::FormatOfType(unsigned char inType)
{
    switch (inType) {
        case kArrayNumber:
            return &fNumberFormat;
        case kArrayDate:
            return &fDateFormat;
        case kArrayTime:
            return &fTimeFormat;
        case kArrayText:
            return &fTextFormat;
        default:
            return nullptr;
    }
}

VJSONArray* VJsonWidgetValueList::GetEmbeddedChoiceList() const { return fChoiceList.Get().GetArray(); }

// A null array stores an undefined value, which removes the embedded list.
void VJsonWidgetValueList::SetEmbeddedChoiceList(VJSONArray* inArray)
{
    // The value retains the array; the caller keeps its own reference.
    fChoiceList.Set(inArray != nullptr ? VJSONValue(inArray) : VJSONValue(), GetAccessor(), nullptr);
}

// The base decides first, and an answer other than 1 stands. After that the current type hint
// filters the formats: under kArrayDate, kProp_DateFormat and kProp_BlankIfNull get 1, while the
// text, number and time formats get 0.
int VJsonWidgetValueList::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    const unsigned char type = fTypeHint.Get();
    switch (inID) {
        case kProp_TextFormat:
            return type == kArrayText ? 1 : 0;
        case kProp_NumberFormat:
            return type == kArrayNumber ? 1 : 0;
        case kProp_DateFormat:
            return type == kArrayDate ? 1 : 0;
        case kProp_TimeFormat:
            return type == kArrayTime ? 1 : 0;
        case kProp_BlankIfNull:
            return type == kArrayDate || type == kArrayTime ? 1 : 0;
        default:
            return 1;
    }
}

void VJsonWidgetValueList::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_DateFormat:
        case kProp_TimeFormat: {
            // The format without its "blankIfNull", which 183 shows.
            const VJSONLayoutProp_VString& slot = inID == kProp_DateFormat ? fDateFormat : fTimeFormat;
            VString format;
            bool blank = false;
            _GetDisplayFormat(slot.Get(), format, blank);
            ioCommand->SetString(format, true);
            ioCommand->SetDefault(slot.IsDefault());
            return;
        }
        case kProp_BlankIfNull:
            // When the hint has no format slot, the command is left as it came.
            if (VJSONLayoutProp_VString* slot = FormatOfType(fTypeHint.Get())) {
                ioCommand->SetBool(_BlankIfNull(slot->Get()), true);
                // The flag has no default state of its own and reports that of the whole format:
                // with a changed date format it shows as not default, even if the flag is off.
                ioCommand->SetDefault(slot->IsDefault());
            }
            return;
        case kProp_ChoiceList:
            // The order of the tests matters: an untouched slot answers with an undefined value
            // marked as default, an array answers with the number -2, and what is left is passed
            // on as the slot holds it.
            if (fChoiceList.IsDefault() && fChoiceList.Get().IsUndefined()) {
                ioCommand->SetValue(VJSONValue(), true);
                ioCommand->SetDefault(true);
            } else if (fChoiceList.Get().GetArray() != nullptr) {
                ioCommand->SetLong(-2, true);   // the entry that stands for an embedded list
                ioCommand->SetDefault(false);
            } else {
                ioCommand->SetValue(fChoiceList);
            }
            return;
        default:
            VJsonLayoutObject::DoGetProperty(inID, ioCommand);
    }
}

// The cases written out here only raise the two out flags and never clear them, so the caller has
// to start them at false.
bool VJsonWidgetValueList::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                         bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_TextFormat:
        case kProp_NumberFormat:
            (inID == kProp_TextFormat ? fTextFormat : fNumberFormat).Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_DateFormat:
        case kProp_TimeFormat:
            outRelayout = true;
            return _SetDateHourFormat(inID, ioCommand, inID == kProp_DateFormat ? fDateFormat : fTimeFormat);
        case kProp_BlankIfNull: {
            VJSONLayoutProp_VString* slot = FormatOfType(fTypeHint.Get());
            if (slot != nullptr) {
                VString format;
                bool blank = false;
                // The flag is changed by taking the stored string apart and building it again,
                // which keeps the format part. A nonzero number in the command turns the flag on.
                _GetDisplayFormat(slot->Get(), format, blank);
                VString rebuilt;
                _MakeDisplayFormat(rebuilt, format, ioCommand->GetLong() != 0);
                slot->Set(rebuilt, a, nullptr);
            }
            // This is reached without a slot too: nothing is stored then, but the refresh is still
            // asked for and the result is still true.
            outRefreshList = outRelayout = true;
            return true;
        }
        case kProp_DataSourceTypeHint: {
            // Another kind leaves the old kind's format at its default.
            const unsigned char old = fTypeHint.Get();
            fTypeHint.Set(*ioCommand, a);
            if (fTypeHint.Get() != old)
                if (VJSONLayoutProp_VString* slot = FormatOfType(old))
                    slot->Default(a);
            outRefreshList = true;
            return true;
        }
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_DataSource:
            fDataSource.Set(*ioCommand, a);
            // The object is marked before the error is looked at, so a command that ends with an
            // error marks it as well.
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return ioCommand->GetError() == 0;
        case kProp_ChoiceList:
        case kProp_EditChoiceList:
            return ChoiceListEmbedded_SetProp(inID, ioCommand, fChoiceList, outRefreshList, outRelayout);
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// The record for the flag is made on the format slot of the current hint but keeps the ID
// kProp_BlankIfNull, by which DoApplyUndoCommand recognises it. A hint without a format gives
// null, that is, no record.
VJSONUndo_JSONProp* VJsonWidgetValueList::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID == kProp_BlankIfNull) {
        VJSONLayoutProp_VString* slot = FormatOfType(fTypeHint.Get());
        return slot != nullptr ? new VJSONUndo_JSONProp(this, inID, slot, true) : nullptr;
    }
    return VJsonLayoutObject::DoCreateUndoCommand(inID);
}

void VJsonWidgetValueList::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // A new kind resets a format: the record keeps the four.
    if (inID == kProp_DataSourceTypeHint)
        ioIDs.insert(ioIDs.end(), {kProp_TextFormat, kProp_DateFormat, kProp_TimeFormat, kProp_NumberFormat});
}

bool VJsonWidgetValueList::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    if (ioRecord.GetID() != kProp_BlankIfNull)
        return VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
    // The record holds the format of the kind the flag was set in.
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fTextFormat, (VJSONLayoutProp*)&fDateFormat,
                                  (VJSONLayoutProp*)&fTimeFormat, (VJSONLayoutProp*)&fNumberFormat})
        slot->Reload(GetAccessor());
    return true;
}

void VJsonWidgetValueList::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString(TypeHintChoiceList()), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

void VJsonWidgetValueList::Caption(VString& outCaption) const
{
    _GetDataSourceNameForDisplay(fDataSource.Get(), outCaption);
}

void VJsonWidgetValueList::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                       const VString* inTitle) const
{
    // The base fills the object first; the justification, style and font set below then take the
    // place of what it put there.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fJustification = 0;
    ioObj.fStyle = 0;
    widgetdrawing::SetFont(*this, ioObj);
}

void VJsonWidgetValueList::DrawList(VGraphicContext& ioContext, const Rect& inRect) const
{
    VString caption;
    Caption(caption);
    VIObj vi;
    // The object is prepared as type 0 and gets its own type only after InitVIParms; a
    // ListObjectType() of 0 leaves it as it is. BestSize goes through the same steps, and the two
    // must change together or the measured height no longer belongs to what is drawn.
    vi.Set8ZObjectType(0, false);
    InitVIParms(vi, kVI_Combo, inRect, nullptr, &caption);
    if (ListObjectType() != 0)
        vi.Set8ZObjectType(ListObjectType(), true);
    widgetdrawing::DrawClipped(ioContext, vi);
}

void VJsonWidgetValueList::BestSize(short& outWidth, short& outHeight) const
{
    // The base's size is the starting point, and it stays wherever the measurement below gives
    // nothing usable.
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    // The context is given back through Release() and not by delete, hence the custom deleter,
    // which runs on every way out of the method.
    std::unique_ptr<VGraphicContext, void (*)(VGraphicContext*)> context(VGraphicContext::CreateForComputingMetrics(),
                                                                         [](VGraphicContext* c) { c->Release(); });
    VString caption;
    Caption(caption);
    VIObj vi;
    vi.Set8ZObjectType(0, false);
    InitVIParms(vi, kVI_Combo, GetBounds(), nullptr, &caption);
    if (ListObjectType() != 0)
        vi.Set8ZObjectType(ListObjectType(), true);
    VPointOf<double> size{0, 0};
    (void)vi.VIGetBestSize(context.get(), size, 0);
    // Only the height comes from the measurement, rounded up and capped to fit a short: 21.2 gives
    // 22 and 40000 gives 32767. The measured width is not used.
    if (size.y > 0)
        outHeight = short(std::min(32767.0, std::ceil(size.y)));
    // Widths up to 31 are replaced: 31 becomes 100, while 32 stays 32.
    if (outWidth <= 31)
        outWidth = 100;
}

}   // namespace ovak
