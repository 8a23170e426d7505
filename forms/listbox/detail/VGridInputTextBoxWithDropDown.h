// The editor of a list box cell whose column has a required or a choice
// list: the text box with an arrow button at its right edge. The button
// opens a list of the column's values (read once, for the edited row); the
// up and down arrows step through it, each value written into the text as
// if typed, all of it selected. A choice that is no value of the cell's
// type leaves the text as it was. The list is made on the first fill and
// kept, hidden, until the editor goes.
// Thread rule: main task only, as the list box that edits.
#pragma once

#include <memory>
#include <vector>

#include "forms/listbox/detail/VGridInputTextBox.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "platform/gui/VDropDown.h"

class VGridListDataProvider;

class VGridInputTextBoxWithDropDown : public VGridInputTextBox, public ovak::IDropDownListener {
public:
    // The messages the list sends the editor: a value chosen, the list
    // dismissed.
    enum : int32_t { kMessage_Select = 700, kMessage_Cancel = 702 };
    // The width of the arrow button: the controls' look's pop-up arrow
    // (16 points without a look).
    static double GetArrowWidth();

    VGridInputTextBoxWithDropDown(VGridView* inView, VGridListDataProvider* inProvider, int32_t inValueType,
                                  int32_t inRow, VGridColumn* inColumn);
    ~VGridInputTextBoxWithDropDown() override;

    void SetValueForInput(const VGridCellValue& inValue, const VGridFormat& inFormat, int32_t inSelStart,
                          int32_t inSelEnd) override;
    // Up and down step through the list (handled, also when the list has no
    // current item then); other keys go to the text.
    int32_t HandleKeyDown(const ovak::VKeyEvent& inKey) override;
    void UpdateFont(const VGridFont& inFont, uint32_t inMask) override;
    // A press on the arrow button opens the list; any other places the caret.
    bool DoMouseDown(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal, const ovak::VRect& inCell,
                     const ovak::VPoint& inGlobal) override;
    ovak::VRect GetTextEditorRect(const ovak::VRect& inCell) const override;
    ovak::VRect GetArrowRect(const ovak::VRect& inCell) const;
    void DoDraw(ovak::VGraphicContext& ioContext, const ovak::VRect& inCell) const override;

    // Writes value number inN (from 1) into the text, all of it selected.
    void SetValueFromDD(int32_t inN);
    // The list's messages; true when handled.
    bool DoFrameMessage(int32_t inID, int32_t inIndex);

    ovak::VDropDown* GetDropDown() const { return fList.get(); }
    const std::vector<ovak::VString>& GetChoices() const { return fChoices; }

    // IDropDownListener
    void IDDL_Select(int32_t inIndex) override { (void)DoFrameMessage(kMessage_Select, inIndex); }
    void IDDL_Cancel() override { (void)DoFrameMessage(kMessage_Cancel, 0); }
    ovak::VWindow IDDL_GetParentWindow() override { return {}; }

private:
    void _CreateDropDown();

    VGridFormat fFormat;
    std::vector<ovak::VString> fChoices;
    std::unique_ptr<ovak::VDropDown> fList;
    VGridFont fFont;
    VGridListDataProvider* fProvider;
    ovak::VRect fBounds;
};
