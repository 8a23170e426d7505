// The property list's answers of a binary form's list box: which of its
// own properties apply in its present state (data kind, headers, footers,
// hierarchy), their values as the property commands carry them, and their
// changes, a value out of range being refused with the current value
// given back. Properties of the framed object go to it.
#include <cstdint>

#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "platform/gui/VSound.h"

namespace {

// The ids the list box answers itself.
bool lgrp_IsOwn(LayoutObject::ObjectProperty inID)
{
    switch (inID) {
        case 241:
        case 244:
        case 431:
        case 434:
        case 437:
        case 438:
        case 439:
        case 440:
        case 441:
        case 444:
        case 448:
        case 449:
        case 450:
        case 498:
        case 545:
        case 566:
        case 567:
        case 568:
        case 581:
        case 582:
        case 583:
        case 594:
        case 595:
        case 597:
        case 598:
        case 616:
        case 617:
        case 618:
        case 619:
            return true;
        default:
            return false;
    }
}

// The selection mode of a choice (1 none, 2 single, 3 multiple) and back.
int32_t lgrp_SelectionOfChoice(int32_t inChoice) { return inChoice == 1 ? 0 : inChoice == 3 ? 3 : 1; }
int32_t lgrp_ChoiceOfSelection(int32_t inMode) { return inMode == 0 ? 1 : inMode == 3 ? 3 : 2; }

}   // namespace

int VLayoutGrid::CanHandleProperty(ObjectProperty inID) const
{
    if (!lgrp_IsOwn(inID))
        return EditableObject::CanHandleProperty(inID);
    const bool array = fDataKind == kGrid_Array;
    const bool selection = fDataKind == kGrid_CurrentSelection || fDataKind == kGrid_NamedSelection;
    switch (inID) {
        case 241:
            return fDataKind == kGrid_Collection ? 0 : 1;
        case 244:
            return 0;
        case 438:
            return fView->IsVGridVisible() ? 1 : -1;
        case 440:
            return fView->IsHGridVisible() ? 1 : -1;
        case 545:
            return array ? 1 : -1;
        case 449:
            return fDataKind == kGrid_NamedSelection ? 1 : -1;
        case 450:
        case 594:
        case 595:
            return selection ? 1 : -1;
        case 498:
            return array && !fView->IsHierarchical() ? 1 : -1;
        case 567:
            return fView->HasColHeaders() ? 1 : -1;
        case 568:
            return fView->HasColFooters() ? 1 : -1;
        case 581:
            return fFromScrollArea && array ? 1 : 0;
        case 616:
        case 617:
        case 618:
        case 619:
            return fDataKind == kGrid_Collection ? 1 : -1;
        default:
            return 1;
    }
}

bool VLayoutGrid::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return false;
    if (!lgrp_IsOwn(inID) || inID == 241 || inID == 244)
        return VLayoutFrame::GetProperty(inID, ioCommand);
    const VGridView& view = *fView;
    switch (inID) {
        case 431:
            ioCommand->SetLong(view.CanSortColumns() ? 1 : 0, false);
            return true;
        case 434:
            ioCommand->SetLong(view.GetColumnCount(), false);
            return true;
        case 437:
        case 438:
            ioCommand->SetLong(view.IsVGridVisible() ? 1 : 0, false);
            return inID == 437;
        case 439:
        case 440:
            ioCommand->SetLong(view.IsHGridVisible() ? 1 : 0, false);
            return inID == 439;
        case 441:
            ioCommand->SetLong(int32_t(fDataKind) + 1, false);
            return true;
        case 444:
            ioCommand->SetLong(lgrp_ChoiceOfSelection(view.GetCellSelectionMode()), false);
            return true;
        case 448:
            ioCommand->SetLong(view.GetFixedColumnCount(), false);
            return true;
        case 449:
            ioCommand->SetString(fSelectionName, false);
            return true;
        case 450:
            ioCommand->SetString(fSetName, false);
            return true;
        case 498:
            ioCommand->SetLong(view.GetRowsMovable() ? 1 : 0, false);
            return true;
        case 545:
            ioCommand->SetLong(view.IsHierarchical() ? 1 : 0, false);
            return true;
        case 566:
            ioCommand->SetLong(view.GetLockedColumnCount(), false);
            return true;
        case 567:
            ioCommand->SetLong(view.IsColHeadersShown() ? 0 : 1, false);
            return true;
        case 568:
            ioCommand->SetLong(view.IsColFootersShown() ? 0 : 1, false);
            return true;
        case 581:
            ioCommand->SetLong(fFromScrollArea && fSelectWithElem0 && fExtendsSingleColumn && fDragColumn ? 1 : 0,
                               false);
            return true;
        case 582:
            ioCommand->SetLong(view.HasColHeaders() ? 1 : 0, false);
            return true;
        case 583:
            ioCommand->SetLong(view.HasColFooters() ? 1 : 0, false);
            return true;
        case 594:
            ioCommand->SetLong(fDoubleClickAction == 12 ? 2 : fDoubleClickAction == 30 ? 3 : 1, false);
            return true;
        case 595:
            ioCommand->SetString(fDetailForm, false);
            return true;
        case 597:
            ioCommand->SetLong(fSingleClickEdit ? 1 : 0, false);
            return true;
        case 598:
            ioCommand->SetLong(fHideEmptyRows ? 1 : 0, false);
            return true;
        case 616:
            ioCommand->SetString(fCollectionExpr, false);
            return true;
        case 617:
            ioCommand->SetString(fCurrentItemExpr, false);
            return true;
        case 618:
            ioCommand->SetString(fCurrentItemPosExpr, false);
            return true;
        case 619:
            ioCommand->SetString(fSelectedItemsExpr, false);
            return true;
        default:
            return false;
    }
}

bool VLayoutGrid::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                              bool& outRelayout)
{
    if (ioCommand == nullptr || !lgrp_IsOwn(inID) || inID == 241 || inID == 244 || inID == 438 || inID == 440)
        return VLayoutFrame::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    VGridView& view = *fView;
    const int32_t value = ioCommand->GetLong();
    auto refuse = [&] {
        ovak::VSound::Beep();
        (void)GetProperty(inID, ioCommand);
        return true;
    };
    switch (inID) {
        case 431:
            view.SetColumnsSortable(value != 0);
            break;
        case 434: {
            if (value < 0)
                return refuse();
            const int32_t count = view.GetColumnCount();
            if (value > count)
                InsertColumns(count + 1, value - count);
            else if (value < count)
                RemoveColumns(value + 1, count - value);
            outRefreshList = outRelayout = true;
            break;
        }
        case 437:
            view.SetVGridVisible(value != 0);
            outRefreshList = outRelayout = true;
            break;
        case 439:
            view.SetHGridVisible(value != 0);
            outRefreshList = outRelayout = true;
            break;
        case 441: {
            const EGridKind kind = value >= 2 && value <= 4 ? EGridKind(value - 1) : kGrid_Array;
            SetDataKind(kind);
            // A collection list box shows no variable; the others keep no
            // collection expressions.
            if (kind == kGrid_Collection) {
                SetVariableName(ovak::VString(), 10);
            } else {
                fCollectionExpr.Clear();
                fCurrentItemExpr.Clear();
                fCurrentItemPosExpr.Clear();
                fSelectedItemsExpr.Clear();
            }
            outRefreshList = outRelayout = true;
            break;
        }
        case 444:
            view.SetCellSelectionMode(lgrp_SelectionOfChoice(value));
            break;
        case 448:
            if (value < 0 || value > view.GetColumnCount())
                return refuse();
            view.SetFixedColumnCount(value);
            break;
        case 449:
            fSelectionName = ioCommand->GetString();
            break;
        case 450:
            fSetName = ioCommand->GetString();
            break;
        case 498:
            view.SetRowsMovable(value != 0);
            break;
        case 545:
            view.SetHierarchical(value != 0);
            if (value != 0 && view.GetColumnCount() > 0)
                view.GetColumn(1)->SetLayoutVisible(true);
            outRefreshList = outRelayout = true;
            break;
        case 566:
            if (value < 0 || value > view.GetColumnCount())
                return refuse();
            view.SetLockedColumnCount(value);
            outRefreshList = outRelayout = true;
            break;
        case 567:
            view.ShowColHeaders(value == 0);
            outRelayout = true;
            break;
        case 568:
            view.ShowColFooters(value == 0);
            outRelayout = true;
            break;
        case 581:
            if (!fFromScrollArea)
                return false;
            fSelectWithElem0 = fExtendsSingleColumn = fDragColumn = value != 0;
            outRefreshList = outRelayout = true;
            break;
        case 582:
            view.SetHasColHeaders(value != 0);
            outRefreshList = outRelayout = true;
            break;
        case 583:
            view.SetHasColFooters(value != 0);
            outRefreshList = outRelayout = true;
            break;
        case 594:
            fDoubleClickAction = uint8_t(value == 3 ? 30 : value == 2 ? 12 : 0);
            fDoubleClickActionName = ovak::VString(value == 3   ? "displaySubrecord"
                                                   : value == 2 ? "editSubrecord"
                                                                : "none");
            break;
        case 595:
            fDetailForm = ioCommand->GetString();
            outRelayout = true;
            break;
        case 597:
            fSingleClickEdit = value != 0;
            break;
        case 598:
            fHideEmptyRows = value != 0;
            break;
        case 616:
            fCollectionExpr = ioCommand->GetString();
            break;
        case 617:
            fCurrentItemExpr = ioCommand->GetString();
            break;
        case 618:
            fCurrentItemPosExpr = ioCommand->GetString();
            break;
        case 619:
            fSelectedItemsExpr = ioCommand->GetString();
            break;
        default:
            return false;
    }
    return true;
}
