// The hierarchical list widget: its slots, "enterable" that makes the
// list focusable, the focus ring offered with focus, its drawing, best and
// accepted sizes in whole lines.
#include "formeditor/widgets/detail/VJsonWidgetList.h"

#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONEnumWords.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/model/EAutoStyleSheetType.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VWindowAlignment.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
constexpr formeditor::EnumWord kSelectionModeWords[] = {{VJsonWidgetList::e_selection_single, "single"},
                                                        {VJsonWidgetList::e_selection_multiple, "multiple"}};
constexpr unsigned char kListTypeUndefined = 5;
}   // namespace

bool VJsonWidgetList::Prop2Enum(const VString& inWord, e_list_selectionmode& outValue, int& outError)
{
    return formeditor::WordToEnum(kSelectionModeWords, e_selection_single, inWord, outValue, outError);
}

const char* VJsonWidgetList::Enum2Prop(const e_list_selectionmode& inValue, int& outError)
{
    return formeditor::EnumToWord(kSelectionModeWords, "single", int32_t(inValue), outError);
}

VJsonWidgetList::VJsonWidgetList(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetList::VJsonWidgetList(VJSONLayoutDocument* inDocument) : VJsonLayoutObject(inDocument, VString("list"))
{
    _InitProperties();
}

VJsonWidgetList::~VJsonWidgetList() = default;

void VJsonWidgetList::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fTypeHint, kListTypeUndefined, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fEnterable, false, &K::enterable, true);
    InitProp(fFocusable, false, &K::focusable, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    fFont._InitProperties(*this);
    InitProp(fHideFocusRing, false, &K::hideFocusRing, true);
    InitProp(fScrollbarHorizontal, e_sb_hidden, &K::scrollbarHorizontal, true);
    InitProp(fScrollbarVertical, e_sb_hidden, &K::scrollbarVertical, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    InitProp(fFill, VString("automatic"), &K::fill, true);
    InitProp(fDragging, e_dd_none, &K::dragging, true);
    InitProp(fDropping, e_dd_none, &K::dropping, true);
    InitProp(fEntryFilter, VString(), &K::entryFilter, true);
    InitProp(fList, VJSONValue(), &K::list, true);
    InitProp(fSelectionMode, e_selection_single, &K::selectionMode, true);
}

void VJsonWidgetList::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    LoadStrokeColor(*this, fStroke);
    LoadFillColor(*this, fFill);
    fTypeHint.Load(a);
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fMethod.Load(a);
    fFont.Load(a);
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fBorderStyle, (VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fScrollbarHorizontal,
          (VJSONLayoutProp*)&fScrollbarVertical, (VJSONLayoutProp*)&fDragging, (VJSONLayoutProp*)&fDropping,
          (VJSONLayoutProp*)&fHideFocusRing, (VJSONLayoutProp*)&fFocusable, (VJSONLayoutProp*)&fEnterable,
          (VJSONLayoutProp*)&fEntryFilter, (VJSONLayoutProp*)&fList, (VJSONLayoutProp*)&fSelectionMode})
        slot->Load(a);
}

int VJsonWidgetList::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1 || inID != kProp_HideFocusRing)
        return base;
    return fFocusable.Get() ? 1 : -1;
}

VJSONLayoutProp* VJsonWidgetList::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_Fill:
            return &fFill;
        case kProp_Stroke:
            return &fStroke;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_Dragging:
            return &fDragging;
        case kProp_Dropping:
            return &fDropping;
        case kProp_HideFocusRing:
            return &fHideFocusRing;
        case kProp_Enterable:
            return &fEnterable;
        case kProp_EntryFilter:
            return &fEntryFilter;
        case kProp_List:
            return &fList;
        case kProp_SelectionMode:
            return &fSelectionMode;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_ScrollbarHorizontal:
            return &fScrollbarHorizontal;
        case kProp_ScrollbarVertical:
            return &fScrollbarVertical;
        default:
            return nullptr;
    }
}

void VJsonWidgetList::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            _DrawSpec_UpdateStroke(*this, fStroke.Get());
            break;
        case kProp_Fill:
            _DrawSpec_UpdateFill(*this, fFill.Get());
            break;
        case kProp_Focusable:
        case kProp_Enterable:
            AddOrRemoveFromEntryOrder();
            break;
        default:
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

bool VJsonWidgetList::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                    bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_Fill:
            Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_DataSource: {
            // Only a plain variable name may be the data source.
            const bool set = widgetdrawing::SetVariableDataSource(fDataSource, a, *ioCommand);
            SetDirtyForCompiler();
            outRelayout = true;
            return set;
        }
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Enterable:
            // An enterable list takes the focus.
            fEnterable.Set(*ioCommand, a);
            if (fEnterable.Get() && !fFocusable.Get())
                fFocusable.Set(true, a, nullptr);
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Dragging:
        case kProp_Dropping:
        case kProp_ScrollbarHorizontal:
        case kProp_ScrollbarVertical:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_EntryFilter:
        case kProp_BorderStyle:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_DataSourceTypeHint:
        case kProp_HideFocusRing:
        case kProp_SelectionMode:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            return true;
        case kProp_List:
            fList.Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgetList::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // An enterable list takes the focus.
    if (inID == kProp_Enterable)
        ioIDs.push_back(kProp_Focusable);
}

void VJsonWidgetList::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == 231)
        _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
    else
        VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
}

void VJsonWidgetList::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                  const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
}

void VJsonWidgetList::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    VRect box;
    MacRectToVRect(rect, box);
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    VLayoutObjectDrawingSpec& spec = GetDrawingSpec();
    if (spec.GetFillMode() != 0) {
        VColor fill;
        spec.GetFillColor().ResolveColor(fill, nullptr, false, kAutoStyleSheet_None);
        ioContext.SetFillColor(fill);
        ioContext.FillRect(box);
    }
    VString caption;
    _GetDataSourceNameForDisplay(fDataSource.Get(), caption);
    VColor text;
    spec.GetLineColor().ResolveColor(text, nullptr, false, kAutoStyleSheet_None);
    ioContext.SetTextColor(text);
    ioContext.DrawTextBox(caption, box, AL_LEFT, false, AL_LEFT);
    // Imitation scroll bars inside the box, each shortened by the other.
    const double bar = double(vitheme::GetScrollBarSize());
    const bool horizontal = fScrollbarHorizontal != e_sb_hidden, vertical = fScrollbarVertical != e_sb_hidden;
    ioContext.SetFillColor(VColor(230, 230, 230));
    ioContext.SetLineColor(VColor(160, 160, 160));
    if (horizontal) {
        const VRect h{box.x, box.GetBottom() - bar, box.width - (vertical ? bar : 0), bar};
        ioContext.FillRect(h);
        ioContext.FrameRect(h);
    }
    if (vertical) {
        const VRect v{box.GetRight() - bar, box.y, bar, box.height - (horizontal ? bar : 0)};
        ioContext.FillRect(v);
        ioContext.FrameRect(v);
    }
    (void)ioContext.RestoreContext();
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        frame.Set8ZObjectType(23, false);
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
}

short VJsonWidgetList::LineHeight() const
{
    short height = 0, ascent = 0;
    if (!const_cast<VJsonWidgetList*>(this)->GetFontHeight(height, ascent) || height < 0)
        return 0;
    return height;
}

void VJsonWidgetList::BestSize(short& outWidth, short& outHeight) const
{
    outWidth = GetWidth();
    outHeight = GetHeight();
    const short line = LineHeight();
    if (outHeight <= 64)
        outHeight = 65;
    if (line > 0) {
        const int rounded = outHeight + line - 1;
        outHeight = short(std::min(32767, rounded - rounded % line));
    }
    if (outWidth == 0)
        outWidth = 100;
}

void VJsonWidgetList::DoAcceptSize(VGraphicContext*, short* ioWidth, short* ioHeight, bool inApply)
{
    if (ioWidth == nullptr || ioHeight == nullptr)
        return;
    *ioWidth = std::max<short>(*ioWidth, 1);
    *ioHeight = std::max<short>(*ioHeight, 1);
    const short line = LineHeight();
    if (inApply && line > 0)
        *ioHeight = std::max<short>(line, short(*ioHeight - *ioHeight % line));
}

void widgetkind_List() { VJsonWidgets::RegisterWidget<VJsonWidgetList>("list", 26, 100, VJsonWidgets::kBestSize); }

}   // namespace ovak
