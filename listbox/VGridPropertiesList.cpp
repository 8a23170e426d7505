// The list box properties that the grid reads by number.
#include "listbox/VGridPropertiesList.h"

#include <algorithm>
#include <memory>

#include "listbox/VFormGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"

// Reads and writes list box and column settings by number, each reading handed back as a newly
// allocated value. GetProperty and SetProperty act on the whole list box and pass column settings
// on to GetColumnProperty and SetColumnProperty by way of two loops over the view's columns. The
// view and its controller are looked up through fModel on each call, and the highlight flag is the
// one setting kept here. Without a view the list box setters change nothing. GetBoolProperty and
// GetColumnBoolProperty answer directly, with no value to free.
bool VGridPropertiesList::GetBoolProperty(EGridProperty inProperty) const
{
    switch (inProperty) {
    case kGridProp_HideSystemHighlight:
        return !fHighlightMode;
    case kGridProp_AutomaticRowHeight: {
        // The cast gives null for a controller that is not a VFormGrid, and such a grid then
        // counts as not being over records.
        const auto* grid = fModel != nullptr ? dynamic_cast<const VFormGrid*>(fModel->GetController()) : nullptr;
        if (fModel == nullptr || (grid != nullptr && grid->IsOverRecords()))
            return false;
        // Column models count from 0 here, while the view's columns count from 1. The first model
        // with automatic height settles the answer.
        for (int32_t i = 0; i < fModel->GetColumnModelCount(); ++i) {
            if (fModel->GetColumnModel(i)->GetAutomaticRowHeight())
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Automatic row height is the one property answered per column; any other number reads false. A
// missing view, column or column model also reads false, and there is no exception here for list
// boxes over records.
bool VGridPropertiesList::GetColumnBoolProperty(EGridProperty inProperty, int32_t inColumn) const
{
    if (inProperty != kGridProp_AutomaticRowHeight || fModel == nullptr || fModel->GetGridView() == nullptr)
        return false;
    VGridColumn* column = fModel->GetGridView()->GetColumn(inColumn);
    VGridColumnModel* model = column != nullptr ? column->GetColumnModel() : nullptr;
    return model != nullptr && model->GetAutomaticRowHeight();
}

// ---------------------------------------------------------------------------
// Properties by number

namespace {

// Gate for both column methods and for the default case of SetProperty. A new column property
// needs a case here as well as in their switches, or reading it gives -1 or an empty text and
// setting it does nothing.
bool IsColumnProperty(EGridProperty inProperty)
{
    switch (inProperty) {
        case kGridProp_TruncateWithEllipsis:
        case kGridProp_WordWrap:
        case kGridProp_ColumnResizable:
        case kGridProp_DisplayType:
        case kGridProp_BackgroundColorExpression:
        case kGridProp_FontColorExpression:
        case kGridProp_FontStyleExpression:
        case kGridProp_ColumnMinWidth:
        case kGridProp_ColumnMaxWidth:
        case kGridProp_MultiStyle:
        case kGridProp_AutomaticRowHeight:
            return true;
        default:
            return false;
    }
}

// Decides whether a property without a real value reads as an empty text. 22 to 24 are column
// properties too, so GetColumnProperty handles them in its switch, with the same empty text.
bool IsTextProperty(EGridProperty inProperty)
{
    return inProperty == 19 || inProperty == 22 || inProperty == 23 || inProperty == 24 || inProperty == 27 ||
           inProperty == 28 || inProperty == 32;
}

// A boolean setting: 1 true, 0 false, anything else no setting.
bool ReadBoolean(const ovak::VValueSingle* inValue, bool& outValue)
{
    if (inValue == nullptr)
        return false;
    const int32_t value = inValue->GetLong();
    // With 2 or -1 outValue stays untouched, so callers must use it only after a true result.
    if (value != 0 && value != 1)
        return false;
    outValue = value == 1;
    return true;
}

// Each call allocates, and the caller owns the result.
ovak::VValueSingle* Number(int32_t inValue) { return new ovak::VLong(inValue); }

}   // namespace

// The null column is tested before the number, so it gives null even for a number that would
// otherwise read -1. With a column, kGridProp_Sortable (20) gives -1 and 19 gives an empty text.
ovak::VValueSingle* VGridPropertiesList::GetColumnProperty(EGridProperty inProperty, const VGridColumn* inColumn) const
{
    if (inColumn == nullptr)
        return nullptr;
    if (!IsColumnProperty(inProperty))
        return IsTextProperty(inProperty) ? static_cast<ovak::VValueSingle*>(new ovak::VString) : Number(-1);
    VGridFormat format;
    inColumn->GetFormat(format, 0);
    switch (inProperty) {
        case kGridProp_TruncateWithEllipsis:
            return Number(format.TruncateWithEllipsis() ? 1 : 0);
        case kGridProp_WordWrap:
            return Number(format.AllowWordWrap() ? 1 : 0);
        case kGridProp_ColumnResizable:
            return Number(inColumn->IsResizable() ? 1 : 0);
        case kGridProp_DisplayType:
            // Kinds 1 and 2 read as 0 and 1, the reverse of the step in SetColumnProperty. Other
            // kinds have no number and give null.
            if (inColumn->GetFormatKind() == 1 || inColumn->GetFormatKind() == 2)
                return Number(inColumn->GetFormatKind() - 1);
            return nullptr;
        case kGridProp_ColumnMinWidth:
            return Number(inColumn->GetMinWidth());
        case kGridProp_ColumnMaxWidth:
            return Number(inColumn->GetMaxWidth());
        case kGridProp_MultiStyle:
            return Number(format.IsMultiStyle() ? 1 : 0);
        case kGridProp_AutomaticRowHeight:
            // A column without a column model reads 0 rather than null.
            return Number(
                inColumn->GetColumnModel() != nullptr && inColumn->GetColumnModel()->GetAutomaticRowHeight() ? 1 : 0);
        default:
            // The style expressions belong to the list boxes over records.
            return new ovak::VString;
    }
}

// A refused value returns from inside the switch, so the view is told only of changes that reach
// the end. The view may be null: the column is still changed, and only the notice is left out.
void VGridPropertiesList::SetColumnProperty(EGridProperty inProperty, VGridColumn* inColumn,
                                            const ovak::VValueSingle* inValue)
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    if (inColumn == nullptr || inValue == nullptr || !IsColumnProperty(inProperty))
        return;
    bool flag = false;
    VGridFormat format;
    // Read first because the three flag cases change one setting in this copy and then hand the
    // whole format back to the column.
    inColumn->GetFormat(format, 0);
    switch (inProperty) {
        case kGridProp_TruncateWithEllipsis:
        case kGridProp_WordWrap:
        case kGridProp_MultiStyle:
            if (!ReadBoolean(inValue, flag))
                return;
            if (inProperty == kGridProp_TruncateWithEllipsis)
                format.SetTruncateWithEllipsis(flag);
            else if (inProperty == kGridProp_WordWrap)
                format.SetAllowWordWrap(flag);
            else
                format.SetMultiStyle(flag);
            inColumn->SetFormat(view, format, kGridFormat_All, 0);
            break;
        case kGridProp_ColumnResizable:
            // Returns without telling the view, unlike the other accepted changes.
            if (ReadBoolean(inValue, flag))
                inColumn->SetResizable(flag);
            return;
        case kGridProp_DisplayType: {
            const int32_t kind = inValue->GetLong();
            if (kind != 0 && kind != 1)
                return;
            // The numbers 0 and 1 become kinds 1 and 2.
            inColumn->SetFormatKind(uint8_t(kind + 1));
            break;
        }
        case kGridProp_ColumnMinWidth:
        case kGridProp_ColumnMaxWidth: {
            // Clamped before the narrowing to 16 bits, where 40000 would turn negative; it is
            // stored as 32767. Anything below -1 becomes -1, which the tests below treat as no
            // limit.
            const int32_t width = std::clamp(inValue->GetLong(), -1, 32767);
            if (inProperty == kGridProp_ColumnMinWidth)
                inColumn->SetMinWidth(int16_t(width));
            else
                inColumn->SetMaxWidth(int16_t(width));
            // Both limits hold on the width.
            int32_t current = inColumn->GetWidth();
            if (inColumn->GetMaxWidth() >= 0)
                current = std::min<int32_t>(current, inColumn->GetMaxWidth());
            // The minimum is applied last and so wins over a smaller maximum: width 60 with
            // maximum 50 and minimum 80 goes to 50, then to 80.
            if (inColumn->GetMinWidth() >= 0)
                current = std::max<int32_t>(current, inColumn->GetMinWidth());
            inColumn->SetWidth(int16_t(current));
            break;
        }
        case kGridProp_AutomaticRowHeight:
            if (!ReadBoolean(inValue, flag) || inColumn->GetColumnModel() == nullptr)
                return;
            inColumn->GetColumnModel()->SetAutomaticRowHeight(flag);
            break;
        default:
            return;   // style expressions: list boxes over records only
    }
    // Reached by format, kind and automatic height changes as well as by width changes.
    if (view != nullptr)
        view->DoColsWidthChanged(1);
}

bool VGridPropertiesList::_GetAllColumnBoolProperty(EGridProperty inProperty) const
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    for (int32_t c = 1; view != nullptr && c <= view->GetColumnCount(); ++c) {
        // The value is new on each pass, so the unique_ptr frees it, also on the early return.
        std::unique_ptr<ovak::VValueSingle> value(GetColumnProperty(inProperty, view->GetColumn(c)));
        if (value && value->GetLong() == 1)
            return true;
    }
    return false;
}

// Each column checks the value for itself and notifies the view itself, so an accepted width over
// three columns gives three notices.
void VGridPropertiesList::_SetAllColumnProperty(EGridProperty inProperty, const ovak::VValueSingle* inValue)
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    for (int32_t c = 1; view != nullptr && c <= view->GetColumnCount(); ++c)
        SetColumnProperty(inProperty, view->GetColumn(c), inValue);
}

// The range is tested before the view, so an unknown number gives -1 even without a view, while a
// known one then gives null.
ovak::VValueSingle* VGridPropertiesList::GetProperty(EGridProperty inProperty) const
{
    if (inProperty < 0 || inProperty > kGridProp_Last)
        return Number(-1);
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    if (view == nullptr)
        return nullptr;
    const auto* grid = dynamic_cast<const VFormGrid*>(fModel->GetController());
    const bool records = grid != nullptr && grid->IsOverRecords();
    switch (inProperty) {
        case kGridProp_HeadersShown:
            return Number(view->IsColHeadersShown() ? 1 : 0);
        case kGridProp_HeaderHeight:
            // Hidden headers read as height 0, whatever the height object holds.
            return Number(view->IsColHeadersShown() ? view->GetHeadersDynamicHeightObject().GetValue(kGridHeight_Pixels)
                                                    : 0);
        case kGridProp_FootersShown:
            return Number(view->IsColFootersShown() ? 1 : 0);
        case kGridProp_FooterHeight:
            return Number(view->IsColFootersShown() ? view->GetFootersDynamicHeightObject().GetValue(kGridHeight_Pixels)
                                                    : 0);
        case kGridProp_SelectionMode:
            // The view's mode 3 is number 2 for the caller, and SetProperty maps it back. The
            // view's mode 2 has no number and gives null.
            switch (view->GetCellSelectionMode()) {
                case 0:
                    return Number(0);
                case 1:
                    return Number(1);
                case 3:
                    return Number(2);
                default:
                    return nullptr;
            }
        case kGridProp_ColumnResizingMode:
            return view->GetColumnResizing() == kColumnResizing_Legacy         ? Number(0)
                   : view->GetColumnResizing() == kColumnResizing_Proportional ? Number(2)
                                                                               : nullptr;
        case kGridProp_TruncateWithEllipsis:
        case kGridProp_WordWrap:
        case kGridProp_ColumnResizable:
        case kGridProp_MultiStyle:
        case kGridProp_AutomaticRowHeight:
            // One column with the setting is enough to read 1, whereas SetProperty writes the
            // setting to all columns.
            return Number(_GetAllColumnBoolProperty(inProperty) ? 1 : 0);
        case kGridProp_HideSystemHighlight:
            return Number(fHighlightMode ? 0 : 1);
        case kGridProp_Sortable:
            return Number(view->CanSortColumns() ? 1 : 0);
        case kGridProp_DisplayType:
        case kGridProp_ColumnMinWidth:
        case kGridProp_ColumnMaxWidth:
            // The last column's.
            return view->GetColumnCount() > 0 ? GetColumnProperty(inProperty, view->GetColumn(view->GetColumnCount()))
                                              : nullptr;
        case kGridProp_DoubleClickAction:
            return records ? nullptr : Number(0);
        default:
            if (IsTextProperty(inProperty))
                return new ovak::VString;
            return nullptr;
    }
}

// Refusals are silent. A property without a case that is no column property either, such as the
// header height, ends in the default case and is ignored.
void VGridPropertiesList::SetProperty(EGridProperty inProperty, const ovak::VValueSingle* inValue)
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    if (inProperty < 0 || inProperty > kGridProp_Last || view == nullptr || inValue == nullptr)
        return;
    bool flag = false;
    switch (inProperty) {
        case kGridProp_HeadersShown:
            if (ReadBoolean(inValue, flag))
                view->ShowColHeaders(flag);
            break;
        case kGridProp_FootersShown:
            if (ReadBoolean(inValue, flag))
                view->ShowColFooters(flag);
            break;
        case kGridProp_SelectionMode: {
            const int32_t mode = inValue->GetLong();
            if (mode >= 0 && mode <= 2)
                view->SetCellSelectionMode(mode == 2 ? 3 : mode);
            break;
        }
        case kGridProp_ColumnResizingMode: {
            const int32_t mode = inValue->GetLong();
            // 1 is refused, as GetProperty never returns it for this property.
            if (mode == 0 || mode == 2) {
                view->SetColumnResizing(mode == 0 ? kColumnResizing_Legacy : kColumnResizing_Proportional);
                view->DoColsWidthChanged(1);
            }
            break;
        }
        case kGridProp_HideSystemHighlight:
            // Stored inverted: 1 hides the system highlight and so clears the flag. The view is
            // not told.
            if (ReadBoolean(inValue, flag))
                fHighlightMode = !flag;
            break;
        case kGridProp_Sortable:
            if (ReadBoolean(inValue, flag))
                view->SetColumnsSortable(flag);
            break;
        default:
            if (IsColumnProperty(inProperty))
                _SetAllColumnProperty(inProperty, inValue);
            break;
    }
}
