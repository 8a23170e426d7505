// The button grid widget: its slots, the counts kept at one at least, and
// the grid drawn from its format with its frame.
#include "formeditor/widgets/detail/VJsonWidgeButtonGrid.h"

#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/graphics/VGraphicContext.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
}   // namespace

// Starts from existing JSON, but the slots only get their defaults here; the stored values arrive
// when DoReadFromJson runs.
VJsonWidgeButtonGrid::VJsonWidgeButtonGrid(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

// Starts from a type name instead of JSON. The name is the same string that widgetkind_ButtonGrid
// registers, so the two have to change together.
VJsonWidgeButtonGrid::VJsonWidgeButtonGrid(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("buttonGrid"))
{
    _InitProperties();
}

VJsonWidgeButtonGrid::~VJsonWidgeButtonGrid() = default;

// Ties each slot to its default value and its JSON key. With both counts defaulting to 1, an
// untouched grid yields the format "1;1".
void VJsonWidgeButtonGrid::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fTypeHint, (unsigned char)9, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fAction, VString(), &K::action, true);
    InitProp(fColumnCount, 1, &K::columnCount, true);
    InitProp(fRowCount, 1, &K::rowCount, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
}

void VJsonWidgeButtonGrid::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    fMethod.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    // The formula context is set before the loop below loads fDataSource, so the slot already has
    // it while loading. Without a document both pointers are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    // The slots have different types, so each address is cast to the common base pointer; a braced
    // list of mixed pointer types would not compile here.
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fDataSource, (VJSONLayoutProp*)&fAction, (VJSONLayoutProp*)&fTooltip,
          (VJSONLayoutProp*)&fColumnCount, (VJSONLayoutProp*)&fRowCount, (VJSONLayoutProp*)&fBorderStyle})
        slot->Load(a);
}

// The result points into this widget, so it must not outlive it. Properties without a case here
// give nullptr, which callers have to expect.
VJSONLayoutProp* VJsonWidgeButtonGrid::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_RowCount:
            return &fRowCount;
        case kProp_ColumnCount:
            return &fColumnCount;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_Action:
            return &fAction;
        default:
            return nullptr;
    }
}

int VJsonWidgeButtonGrid::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    // Only a base answer of 1 can be narrowed below. Any other answer is passed on unchanged, so
    // this override never enables a property that the base turned down.
    if (base != 1)
        return base;
    switch (inID) {
        case 204:
        case 221:
        case 222:
        case 227:
        case 237:
        case 249:
        case 250:
        case 255:
        case 270:
        case 351:
            return 0;   // not properties of a button grid, whatever its kind's list says
        default:
            return 1;
    }
}

// The two output flags are only ever raised in the cases handled here, never cleared, so the
// caller must initialise them.
bool VJsonWidgeButtonGrid::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                         bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSource:
            fDataSource.Set(*ioCommand, a);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            // Unlike the other cases handled here, success depends on the error state of the
            // command after the slot was set.
            return ioCommand->GetError() == 0;
        case kProp_RowCount:
        case kProp_ColumnCount:
            // A count of 0 or less typed into the list becomes 1.
            if (ioCommand->GetLong() < 1) {
                // The command itself is corrected before it reaches the slot, so an entry of -3 is
                // stored as 1. The list is refreshed because its text no longer matches the value.
                ioCommand->SetLong(1, true);
                outRefreshList = true;
            }
            (inID == kProp_RowCount ? fRowCount : fColumnCount).Set(*ioCommand, a);
            outRelayout = true;
            return true;
        // A new border style raises neither flag, since it changes only the frame that DrawObject
        // paints.
        case kProp_BorderStyle:
            fBorderStyle.Set(*ioCommand, a);
            return true;
        case kProp_Action:
            fAction.Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgeButtonGrid::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == kProp_Action) {
        _UpdateChoiceList(ioCommand, VString("buttonGrid::action"), VJSONLayoutCommand::eChoiceList_Suggest);
        return;
    }
    VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
}

// Columns come first, then rows: 4 columns and 2 rows give "4;2".
VString VJsonWidgeButtonGrid::GetGridFormat() const
{
    return VString((std::to_string(fColumnCount.Get()) + ";" + std::to_string(fRowCount.Get())).c_str());
}

void VJsonWidgeButtonGrid::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                       const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // Set after the base call so that black wins over whatever colour the base chose. DrawObject
    // goes through here for both the grid and its frame.
    ioObj.fForeColor = V8ZColor::sBlackColor;
}

void VJsonWidgeButtonGrid::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    VIObj vi;
    InitVIParms(vi, kVI_ButtonGrid, rect, nullptr, nullptr);
    // InitVIParms was given no format, so the grid's own is filled in afterwards and before
    // drawing.
    vi.fFormat = GetGridFormat();
    widgetdrawing::DrawClipped(ioContext, vi);
    if (fBorderStyle != e_border_none) {
        // The same object is reused for a second pass that draws the frame over the grid, so its
        // type, parameters, format and style are all set again.
        vi.Set8ZObjectType(22, false);
        InitVIParms(vi, kVI_Area, rect, nullptr, nullptr);
        // Drops the column and row text left from the first pass, which has no meaning for the
        // frame.
        vi.fFormat = VString();
        vi.fStyle = uint16_t(fBorderStyle.Get());
        vi.VIDraw(&ioContext, 1);
    }
    // Balances GCSetupDrawing and sits outside the border test, so it runs with or without a
    // frame. An early return added above would skip it.
    GCRestoreDrawing(ioContext);
}

void widgetkind_ButtonGrid()
{
    VJsonWidgets::RegisterWidget<VJsonWidgeButtonGrid>("buttonGrid", 19, VJsonWidgets::kBestSize,
                                                       VJsonWidgets::kBestSize);
}

}   // namespace ovak
