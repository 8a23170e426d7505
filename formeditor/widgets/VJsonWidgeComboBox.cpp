// The combo box widget: its slots, the format offered by the type hint
// with its "blankIfNull" option, the value list, drawing and best size.
#include "formeditor/widgets/VJsonWidgeComboBox.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
constexpr unsigned char kComboArrayNumber = 14, kComboArrayDate = 17, kComboArrayTime = 32, kComboArrayText = 34;
}   // namespace

VJsonWidgeComboBox::VJsonWidgeComboBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgeComboBox::VJsonWidgeComboBox(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("combo"))
{
    _InitProperties();
}

VJsonWidgeComboBox::~VJsonWidgeComboBox() = default;

void VJsonWidgeComboBox::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    fFont._InitProperties(*this);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fPlaceholder, VString(), &K::placeholder, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fTypeHint, kComboArrayText, &K::dataSourceTypeHint, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fTextFormat, VString(), &K::textFormat, true);
    InitProp(fTimeFormat, VString("systemShort"), &K::timeFormat, true);
    InitProp(fDateFormat, VString("systemShort"), &K::dateFormat, true);
    InitProp(fNumberFormat, VString(), &K::numberFormat, true);
    InitProp(fChoiceList, VJSONValue(), &K::choiceList, true);
    InitProp(fAutomaticInsertion, false, &K::automaticInsertion, true);
    InitProp(fEntryFilter, VString(), &K::entryFilter, true);
    InitProp(fExcludedList, VJSONValue(), &K::excludedList, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
}

void VJsonWidgeComboBox::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    fTypeHint.Load(a);
    fMethod.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fFont.Load(a);
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fPlaceholder, (VJSONLayoutProp*)&fTextFormat,
          (VJSONLayoutProp*)&fTimeFormat, (VJSONLayoutProp*)&fDateFormat, (VJSONLayoutProp*)&fNumberFormat,
          (VJSONLayoutProp*)&fChoiceList, (VJSONLayoutProp*)&fAutomaticInsertion, (VJSONLayoutProp*)&fEntryFilter,
          (VJSONLayoutProp*)&fExcludedList})
        slot->Load(a);
    LoadStrokeColor(*this, fStroke);
}

VJSONLayoutProp* VJsonWidgeComboBox::GetOwnSlot(ObjectProperty inID)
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
        case kProp_EntryFilter:
            return &fEntryFilter;
        case kProp_ExcludedList:
            return &fExcludedList;
        case kProp_AutomaticInsertion:
            return &fAutomaticInsertion;
        case kProp_Placeholder:
            return &fPlaceholder;
        case kProp_ChoiceList:
            return &fChoiceList;
        default:
            return nullptr;
    }
}

VJSONLayoutProp_VString* VJsonWidgeComboBox::FormatOfType(unsigned char inType)
{
    switch (inType) {
        case kComboArrayNumber:
            return &fNumberFormat;
        case kComboArrayDate:
            return &fDateFormat;
        case kComboArrayTime:
            return &fTimeFormat;
        case kComboArrayText:
            return &fTextFormat;
        default:
            return nullptr;
    }
}

VJSONArray* VJsonWidgeComboBox::GetEmbeddedChoiceList() const { return fChoiceList.Get().GetArray(); }

void VJsonWidgeComboBox::SetEmbeddedChoiceList(VJSONArray* inArray)
{
    fChoiceList.Set(inArray != nullptr ? VJSONValue(inArray) : VJSONValue(), GetAccessor(), nullptr);
    if (inArray != nullptr)
        inArray->Release();   // the key holds its own copy
}

int VJsonWidgeComboBox::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    const unsigned char type = fTypeHint.Get();
    switch (inID) {
        case kProp_TextFormat:
            return type == kComboArrayText ? 1 : 0;
        case kProp_NumberFormat:
            return type == kComboArrayNumber ? 1 : 0;
        case kProp_DateFormat:
            return type == kComboArrayDate ? 1 : 0;
        case kProp_TimeFormat:
            return type == kComboArrayTime ? 1 : 0;
        case kProp_BlankIfNull:
            return type == kComboArrayDate || type == kComboArrayTime ? 1 : 0;
        default:
            return 1;
    }
}

void VJsonWidgeComboBox::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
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
            if (VJSONLayoutProp_VString* slot = FormatOfType(fTypeHint.Get())) {
                ioCommand->SetBool(_BlankIfNull(slot->Get()), true);
                ioCommand->SetDefault(slot->IsDefault());
            }
            return;
        case kProp_Tooltip:
            (void)HelpTips_GetProp(fTooltip, ioCommand);
            return;
        case kProp_ChoiceList:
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
            break;
    }
    VJsonLayoutObject::DoGetProperty(inID, ioCommand);
}

bool VJsonWidgeComboBox::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_TextFormat:
            // An empty format is no format: the default applies again.
            if (ioCommand->GetString().IsEmpty())
                fTextFormat.Default(a);
            else
                fTextFormat.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_NumberFormat:
        case kProp_EntryFilter:
            (inID == kProp_NumberFormat ? fNumberFormat : fEntryFilter).Set(*ioCommand, a);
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
                _GetDisplayFormat(slot->Get(), format, blank);
                VString rebuilt;
                _MakeDisplayFormat(rebuilt, format, ioCommand->GetLong() != 0);
                slot->Set(rebuilt, a, nullptr);
            }
            outRefreshList = outRelayout = true;
            return true;
        }
        case kProp_DataSourceTypeHint: {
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
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return ioCommand->GetError() == 0;
        case kProp_Tooltip:
            return HelpTips_SetProp(ioCommand, fTooltip, outRefreshList, outRelayout);
        case kProp_ExcludedList:
            fExcludedList.Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        case kProp_AutomaticInsertion:
        case kProp_Placeholder:
            (inID == kProp_Placeholder ? (VJSONLayoutProp&)fPlaceholder : fAutomaticInsertion).Set(*ioCommand, a);
            return true;
        case kProp_ChoiceList:
        case kProp_EditChoiceList:
            return ChoiceListEmbedded_SetProp(inID, ioCommand, fChoiceList, outRefreshList, outRelayout);
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgeComboBox::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Stroke)
        _DrawSpec_UpdateStroke(*this, fStroke.Get());
    VJsonLayoutObject::OwnSlotChanged(inID);
}

VJSONUndo_JSONProp* VJsonWidgeComboBox::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID == kProp_BlankIfNull) {
        VJSONLayoutProp_VString* slot = FormatOfType(fTypeHint.Get());
        return slot != nullptr ? new VJSONUndo_JSONProp(this, inID, slot, true) : nullptr;
    }
    if (inID == kProp_DataSourceTypeHint) {
        // A new type resets a format: the record keeps the four.
        auto* record = new VJSONUndo_JSONProp(this, inID, &fTypeHint, true);
        for (const VJSONLayoutProp* slot :
             {(const VJSONLayoutProp*)&fTextFormat, (const VJSONLayoutProp*)&fDateFormat,
              (const VJSONLayoutProp*)&fTimeFormat, (const VJSONLayoutProp*)&fNumberFormat})
            record->AddProperty(*slot);
        return record;
    }
    return VJsonLayoutObject::DoCreateUndoCommand(inID);
}

bool VJsonWidgeComboBox::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (ioRecord.GetID()) {
        case kProp_DataSourceTypeHint:
        case kProp_BlankIfNull:
            for (VJSONLayoutProp* slot :
                 {(VJSONLayoutProp*)&fTypeHint, (VJSONLayoutProp*)&fTextFormat, (VJSONLayoutProp*)&fDateFormat,
                  (VJSONLayoutProp*)&fTimeFormat, (VJSONLayoutProp*)&fNumberFormat})
                slot->Reload(a);
            return true;
        default:
            return VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
    }
}

void VJsonWidgeComboBox::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString("combo::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

void VJsonWidgeComboBox::Caption(VString& outCaption) const
{
    _GetDataSourceNameForDisplay(fDataSource.Get(), outCaption);
}

void VJsonWidgeComboBox::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                     const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fJustification = 0;
    ioObj.fStyle = 0;
    widgetdrawing::SetFont(*this, ioObj);
}

void VJsonWidgeComboBox::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    VString caption;
    Caption(caption);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VIObj vi;
    vi.Set8ZObjectType(0, false);
    InitVIParms(vi, kVI_Combo, rect, nullptr, &caption);
    widgetdrawing::DrawClipped(ioContext, vi);
    GCRestoreDrawing(ioContext);
}

void VJsonWidgeComboBox::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    std::unique_ptr<VGraphicContext, void (*)(VGraphicContext*)> context(VGraphicContext::CreateForComputingMetrics(),
                                                                         [](VGraphicContext* c) { c->Release(); });
    VString caption;
    Caption(caption);
    VIObj vi;
    vi.Set8ZObjectType(0, false);
    InitVIParms(vi, kVI_Combo, GetBounds(), nullptr, &caption);
    VPointOf<double> size(0, 0);
    (void)vi.VIGetBestSize(context.get(), size, 0);
    if (size.y > 0)
        outHeight = short(std::min(32767.0, std::ceil(size.y)));
    if (outWidth <= 31)
        outWidth = 100;
}

}   // namespace ovak
