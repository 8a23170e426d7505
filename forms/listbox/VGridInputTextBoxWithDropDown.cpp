// The in-cell editor with a drop-down list (see the header).
#include "forms/listbox/detail/VGridInputTextBoxWithDropDown.h"

#include <memory>

#include "forms/drawing/GCVI_Handler.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridListDataProvider.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

// The key codes of the arrows.
constexpr uint16_t kKeyUp = 126, kKeyDown = 125;

}   // namespace

VGridInputTextBoxWithDropDown::VGridInputTextBoxWithDropDown(VGridView* inView, VGridListDataProvider* inProvider,
                                                             int32_t inValueType, int32_t inRow, VGridColumn* inColumn)
    : VGridInputTextBox(inView, inColumn), fFont(VGridFont::sDefaultColumnFont), fProvider(inProvider)
{
    if (fProvider != nullptr) {
        // The values come without the column's alpha format (this object's
        // format is still the default one here).
        VGridListDataProvider::Values* values = nullptr;
        // The provider sets this when the array becomes the caller's. The choices are copied in
        // both cases, so the array is deleted just when it was handed over.
        bool handedOver = false;
        fProvider->GetDropDownValues(inView, fFormat, inValueType, inRow, values, handedOver);
        if (values != nullptr) {
            fChoices = *values;
            if (handedOver)
                delete values;
        }
    }
    // Fetched after the values were asked for; from here on the format holds the column's own
    // settings, which SetValueFromDD uses to show a chosen item.
    if (inColumn != nullptr)
        inColumn->GetFormat(fFormat, 0);
}

VGridInputTextBoxWithDropDown::~VGridInputTextBoxWithDropDown() = default;

double VGridInputTextBoxWithDropDown::GetArrowWidth()
{
    // The width comes from the control look when there is one, else it is 16. The text and arrow
    // rectangles both use it, so they cannot overlap.
    const IGridControlLook* look = Grid_GetControlLook();
    return look != nullptr ? look->GetPopUpArrowWidth() : 16;
}

VRect VGridInputTextBoxWithDropDown::GetTextEditorRect(const VRect& inCell) const
{
    // Two points are left free on each side and the arrow's width at the right: a cell of 100 by
    // 20 with an arrow of 16 leaves 80 by 16 for the text.
    return VRect{inCell.x + 2, inCell.y + 2, inCell.width - GetArrowWidth() - 4, inCell.height - 4};
}

VRect VGridInputTextBoxWithDropDown::GetArrowRect(const VRect& inCell) const
{
    const double arrow = GetArrowWidth();
    return VRect{inCell.x + inCell.width - arrow, inCell.y + 2, arrow, inCell.height - 4};
}

// Makes the list on first use and does nothing afterwards. The editor must hold its text by then,
// because the list opens on the item that matches it; a text that does not convert gives an empty
// current value.
void VGridInputTextBoxWithDropDown::_CreateDropDown()
{
    if (fList)
        return;
    VString current;
    if (std::unique_ptr<VGridCellValue> value(GetValueFromInput()); value)
        value->GetString(current);
    fList = std::make_unique<VDropDown>(this, fChoices, current, fBounds, false);
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    fList->SetFont(font.Get());
    fList->SetTextColor(VColor(0, 0, 0));
    fList->SetAlignment(GetTextHorizontalAlignment());
}

void VGridInputTextBoxWithDropDown::SetValueForInput(const VGridCellValue& inValue, const VGridFormat& inFormat,
                                                     int32_t inSelStart, int32_t inSelEnd)
{
    // The base class fills the editor first, since both _CreateDropDown and the code below read
    // the current value back from it.
    VGridInputTextBox::SetValueForInput(inValue, inFormat, inSelStart, inSelEnd);
    // A list made by this very call has just received the current value; one from an earlier call
    // still has to be told the new one.
    const bool existed = fList != nullptr;
    _CreateDropDown();
    if (!fList || !existed)
        return;
    std::unique_ptr<VGridCellValue> value(GetValueFromInput());
    if (value && value->GetValueType() == kLBValue_Text) {
        VString text;
        value->GetString(text);
        fList->SetCurrentValue(text);
    }
}

// Takes a number from 1. The provider is asked for the text first; if it is missing or has none,
// the copied choices serve, where number 3 is fChoices[2] and a number out of range changes
// nothing.
void VGridInputTextBoxWithDropDown::SetValueFromDD(int32_t inN)
{
    VString text;
    if (fProvider == nullptr || !fProvider->GetDropDownNthValue(inN, text, GetGridView(), 0)) {
        if (inN <= 0 || size_t(inN) > fChoices.size())
            return;
        text = fChoices[size_t(inN - 1)];
    }
    // Converted as typed: a text that is no value leaves the editor alone.
    std::unique_ptr<VGridCellValue> value(_ConvertInput(text));
    if (!value)
        return;
    // The base version is called so that the list is not updated in turn while it reports its own
    // choice. The arguments 0 and -1 select the whole new text.
    VGridInputTextBox::SetValueForInput(*value, fFormat, 0, -1);
}

bool VGridInputTextBoxWithDropDown::DoFrameMessage(int32_t inID, int32_t inIndex)
{
    // The editor closes the list itself, whoever sent the message.
    if (inID == kMessage_Select) {
        // The list counts its items from 0 and SetValueFromDD from 1, hence the added one.
        SetValueFromDD(inIndex + 1);
        if (fList)
            fList->Hide();
        SetDirty(true);
        return true;
    }
    // Other messages are not for this control and are reported as not handled.
    if (inID != kMessage_Cancel)
        return false;
    if (fList)
        fList->Hide();
    return true;
}

int32_t VGridInputTextBoxWithDropDown::HandleKeyDown(const VKeyEvent& inKey)
{
    const uint16_t code = inKey.GetKeyCode();
    // Keys other than the two arrows go to the text editor, so typing works as in the plain text
    // box.
    if (code != kKeyUp && code != kKeyDown)
        return VGridInputTextBox::HandleKeyDown(inKey);
    if (!fList)
        return kGridKey_NotHandled;
    if (code == kKeyUp)
        fList->OnUpArrow();
    else
        fList->OnDownArrow();
    // An index of -1 means that the list has no current item; the text then stays, but the key
    // still counts as handled.
    if (fList->GetCurrentIndex() != -1)
        SetValueFromDD(fList->GetCurrentIndex() + 1);
    return kGridKey_Handled;
}

void VGridInputTextBoxWithDropDown::UpdateFont(const VGridFont& inFont, uint32_t inMask)
{
    // A copy is kept because the list takes its font from it when it is made, and the pop-up
    // button is drawn with it.
    fFont = inFont;
    VGridInputTextBox::UpdateFont(inFont, inMask);
}

bool VGridInputTextBoxWithDropDown::DoMouseDown(const VMouseEvent& inEvent, const VPoint& inLocal, const VRect& inCell,
                                                const VPoint& inGlobal)
{
    // Tested before the contextual click, so a press on the arrow opens the list whichever button
    // made it, and does not move the caret.
    if (GetArrowRect(inCell).Contains(inLocal)) {
        if (fList) {
            // The difference between the global and the local point is the offset of the grid on
            // the screen. With a press at global x 510 and local x 110, a cell at x 20 has its
            // list placed from x 420.
            fBounds = VRect{inGlobal.x - inLocal.x + inCell.x, inGlobal.y - inLocal.y + inCell.y, inCell.width,
                            inCell.height};
            fList->SetBounds(fBounds);
            (void)fList->Show(inGlobal, -1);
        }
        return true;
    }
    // The text box's contextual menu is not offered here.
    if (inEvent.IsContextualClick())
        return true;
    return VGridInputTextBox::DoMouseDown(inEvent, inLocal, inCell, inGlobal);
}

void VGridInputTextBoxWithDropDown::DoDraw(VGraphicContext& ioContext, const VRect& inCell) const
{
    ioContext.SaveContext();
    ioContext.ClipRect(inCell);
    _FillWhite(ioContext, inCell);
    // The pop-up button over the box, one point less high, then the text.
    VRect button = inCell;
    button.height -= 1;
    // The control look draws the button when there is one. The code after this block is the
    // fallback that draws the frame, the arrow's ground and the arrow itself.
    if (const IGridControlLook* look = Grid_GetControlLook()) {
        look->DrawPopUpButton(ioContext, 0, button, VString(), fFont, VColor(0, 0, 0));
        _DrawEditor(ioContext, GetTextEditorRect(inCell));
        (void)ioContext.RestoreContext();
        return;
    }
    const VRect arrow = GetArrowRect(inCell);
    ioContext.SetLineColor(VColor(160, 160, 160));
    ioContext.FrameRect(button);
    ioContext.SetFillColor(VColor(236, 236, 236));
    // Kept one point inside the frame at the top, the bottom and the right, so the fill does not
    // cover the lines just drawn.
    ioContext.FillRect(VRect{arrow.x, button.y + 1, arrow.width - 1, button.height - 2});
    ioContext.SetLineColor(VColor(60, 60, 60));
    GCVI_Handler::DrawPopupArrow(ioContext, arrow, 7, false);
    // The text comes last on both paths, or the button would be painted over it.
    _DrawEditor(ioContext, GetTextEditorRect(inCell));
    (void)ioContext.RestoreContext();
}
