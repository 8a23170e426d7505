// The tab control widget: its slots and property answers, the labels as an
// embedded list, and the tabs drawn from them.
#include "formeditor/widgets/detail/VJsonWidgetTabControl.h"

#include <algorithm>
#include <cmath>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/graphics/VGraphicContext.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
}   // namespace

// Slots are set up from the body of each constructor rather than by the base, because a virtual
// call made while the base is being built would not reach this class's version.
VJsonWidgetTabControl::VJsonWidgetTabControl(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetTabControl::VJsonWidgetTabControl(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("tab"))
{
    _InitProperties();
}

VJsonWidgetTabControl::~VJsonWidgetTabControl() = default;

// Gives each slot its default and JSON key. fLabels starts as an undefined value, and
// DoGetProperty relies on that to tell "no labels" from an embedded list.
void VJsonWidgetTabControl::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fTypeHint, (unsigned char)5, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fAction, VString(), &K::action, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    fFont._InitProperties(*this);
    InitProp(fLabels, VJSONValue(), &K::labels, true);
    InitProp(fMemorizeValue, false, &K::memorizeValue, true);
    InitProp(fLabelsPlacement, VString("top"), &K::labelsPlacement, true);
}

void VJsonWidgetTabControl::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    fAction.Load(a);
    fTypeHint.Load(a);
    // The formula context goes in before the load, so the slot already has its database and crit
    // root when the data source is read. Without a document both are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fMethod.Load(a);
    fFont.Load(a);
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fLabels,
                                  (VJSONLayoutProp*)&fMemorizeValue, (VJSONLayoutProp*)&fLabelsPlacement})
        slot->Load(a);
}

// Null means this class has no slot of its own for the ID. The events, method and font slots are
// not answered here, although DoReadFromJson loads them.
VJSONLayoutProp* VJsonWidgetTabControl::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_LabelsPlacement:
            return &fLabelsPlacement;
        case kProp_MemorizeValue:
            return &fMemorizeValue;
        case kProp_Action:
            return &fAction;
        case kProp_Labels:
            return &fLabels;
        default:
            return nullptr;
    }
}

// Null unless the labels value holds an array; GetTabTitles then falls back to the data source
// name.
VJSONArray* VJsonWidgetTabControl::GetEmbeddedChoiceList() const { return fLabels.Get().GetArray(); }

// Passing null puts the slot back to an undefined value, so the tabs no longer come from a list.
void VJsonWidgetTabControl::SetEmbeddedChoiceList(VJSONArray* inArray)
{
    // The value retains the array; the caller keeps its own reference.
    fLabels.Set(inArray != nullptr ? VJSONValue(inArray) : VJSONValue(), GetAccessor(), nullptr);
}

int VJsonWidgetTabControl::DoCanHandleProperty(ObjectProperty inID)
{
    // This class can only narrow the base answer: anything but 1 is returned untouched, and the
    // switch below turns some of the accepted IDs into 0.
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    switch (inID) {
        case 221:
        case 227:
        case 236:
        case 272:
            return 0;
        // Memorizing the value is offered only while the form itself memorizes its geometry, so
        // the answer can change with the document's properties, and it is 0 without a document.
        case kProp_MemorizeValue:
            return GetDocument() != nullptr && GetDocument()->GetProps().Get_MemorizeGeometry() ? 1 : 0;
        default:
            return 1;
    }
}

void VJsonWidgetTabControl::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        // Labels have three answers: nothing set gives an undefined value flagged as default, an
        // embedded array gives the long -2 instead of its contents, and any other value is passed
        // on as stored.
        case kProp_Labels: {
            const VJSONValue& labels = fLabels.Get();
            if (fLabels.IsDefault() && labels.IsUndefined()) {
                ioCommand->SetValue(VJSONValue(), true);
                ioCommand->SetDefault(true);
            } else if (labels.GetArray() != nullptr) {
                // The entry that stands for an embedded list.
                ioCommand->SetLong(-2, true);
                ioCommand->SetDefault(false);
            } else {
                ioCommand->SetValue(fLabels);
            }
            return;
        }
        default:
            break;
    }
    VJsonLayoutObject::DoGetProperty(inID, ioCommand);
}

bool VJsonWidgetTabControl::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                          bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSourceTypeHint:
            fTypeHint.Set(*ioCommand, a);
            return true;
        // The compiler mark and both refresh flags are set even when the data source was refused;
        // only the return value tells the caller about that.
        case kProp_DataSource: {
            const bool set = widgetdrawing::SetVariableDataSource(fDataSource, a, *ioCommand);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return set;
        }
        // The two properties need the same treatment, so they share one path and differ only in
        // the slot written.
        case kProp_LabelsPlacement:
        case kProp_Action:
            (inID == kProp_Action ? fAction : fLabelsPlacement).Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_MemorizeValue:
            // The geometry stamp is touched after the slot has its new value, and only if there is
            // a document to hold it.
            fMemorizeValue.Set(*ioCommand, a);
            if (GetDocument() != nullptr)
                GetDocument()->TouchGeometryStamp();
            return true;
        case kProp_Labels:
        case kProp_EditLabels:
            return ChoiceListEmbedded_SetProp(inID, ioCommand, fLabels, outRefreshList, outRelayout);
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgetTabControl::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            _UpdateChoiceList(ioCommand, VString("tab::dataSourceTypeHint"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_Action:
            _UpdateChoiceList(ioCommand, VString("tab::action"), VJSONLayoutCommand::eChoiceList_Suggest);
            return;
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

// Builds one title per tab in list order. An embedded list that is present but empty gives no
// titles at all, since the fallback to the data source name applies only when there is no array.
std::vector<VString> VJsonWidgetTabControl::GetTabTitles() const
{
    std::vector<VString> titles;
    if (const VJSONArray* labels = GetEmbeddedChoiceList()) {
        for (size_t i = 0; i < labels->GetCount(); ++i) {
            // A fresh title is pushed for every index, even when no item is found there, so tab
            // numbers stay equal to list positions.
            VString title;
            if (const VJSONValue* item = labels->GetAtPtr(i))
                (void)item->GetString(title);
            titles.push_back(title);
        }
        return titles;
    }
    VString caption;
    _GetDataSourceNameForDisplay(fDataSource.Get(), caption);
    titles.push_back(caption);
    return titles;
}

// Any value other than "bottom" counts as top, so an unknown placement still draws.
bool VJsonWidgetTabControl::AreTabsAtTheBottom() const
{
    return fLabelsPlacement.Get().EqualToStringRaw(VString("bottom"));
}

void VJsonWidgetTabControl::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                       short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    VIObj vi;
    InitVIParms(vi, kVI_TabControl, rect, nullptr, nullptr);
    vi.Set8ZObjectType(16, false);
    widgetdrawing::SetFont(*this, vi);
    const std::vector<VString> titles = GetTabTitles();
    // Tab counts and indexes are shorts, hence the cap, which the loop below repeats. With 40000
    // titles the block holds 32767 tabs and the last index filled is 32766.
    auto block = std::make_unique<VI_TabInfoBlock>(short(std::min<size_t>(titles.size(), 32767)));
    for (size_t i = 0; i < titles.size() && i < 32767; ++i)
        block->SetTabItem(short(i), titles[i], i == 0 ? 1 : 0, 1, nullptr, nullptr);
    // The form editor draws the first tab as the current one, matching the 1 passed for index 0 in
    // the loop.
    block->fCurrentTab = 0;
    vi.fTabBlock = block.get();
    // The unique_ptr keeps ownership of the block, so vi must not delete it too.
    vi.fOwnsTabBlock = false;
    vi.fJustification = AreTabsAtTheBottom() ? 9 : 0;
    widgetdrawing::DrawClipped(ioContext, vi);
    // The block is declared after vi and so is destroyed before it; clearing the pointer keeps vi
    // from holding a dangling one while it is destroyed.
    vi.fTabBlock = nullptr;
    GCRestoreDrawing(ioContext);
}

void VJsonWidgetTabControl::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    short textHeight = 0, ascent = 0;
    (void)const_cast<VJsonWidgetTabControl*>(this)->GetFontHeight(textHeight, ascent);
    // Leaves 50 beyond one line of text and never goes under the base height. A text height of 16
    // gives at least 66, while a base height of 100 stays 100. If no font height is obtained, the
    // zero start value still gives 50.
    outHeight = std::max<short>(outHeight, short(std::max<short>(textHeight, 0) + 50));
    // A width of 31 or less is replaced by 150; 32 and more are kept.
    if (outWidth <= 31)
        outWidth = 150;
}

// Registers the class under the same type string that the document-only constructor gives to a new
// object.
void widgetkind_Tab()
{
    VJsonWidgets::RegisterWidget<VJsonWidgetTabControl>("tab", 31, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}

}   // namespace ovak
