// The controls a list box cell can show in place of, or beside, its value.
// One control object per kind serves every row of its column: before each
// use the host gives it the cell's rectangle, row, font and state and makes
// the grid view its parent (not owning it); it draws itself or takes one
// click or key, and never writes the cell. A click or key makes it send its
// value message, a frame message whose id names the kind, to its parent:
// the grid view offers it to its controller, which asks the sender
// (GetFrameMessageSender) for the new value with UpdateValue on a copy of
// the cell value and stores it. The check box (VGridCheckBox) has two
// states (a boolean) or three (a number: 0 unchecked, 1 checked, 2 mixed);
// the pop-up list (VGridDropDown) opens a drop-down list; the units toggle
// (VGridToggleButton) steps through the units; the alternate button
// (VGridAlternateButton) asks for the alternate click; the disclosure
// triangle (VGridTreeItem) asks to expand or collapse a break row. The look
// of the controls comes from the look the forms install (IGridControlLook);
// without one nothing is drawn.
// Thread rule: main task only, as the grid that draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "listbox/IGridViewController.h"
#include "listbox/VGridFont.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VDropDown.h"
#include "platform/gui/VFrame.h"

class VGridCellDisplayer;
class VGridCellValue;
class VGridListDataProvider;
class VGridView;

namespace ovak {
class VColor;
class VGraphicContext;
class VKeyEvent;
class VValueSingle;
}   // namespace ovak

// How the controls look: the check box's size and face in a look state
// (0 unchecked, 6 checked, 12 mixed; 5, 10, 16 the same under the mouse;
// 3, 8, 14 the same disabled).
class IGridControlLook {
public:
    virtual ~IGridControlLook() = default;
    virtual double GetCheckBoxSize(double inHeight) const = 0;
    virtual void DrawCheckBox(ovak::VGraphicContext& ioContext, int32_t inLookState, const ovak::VRect& inRect,
                              bool inFocusRing) const = 0;
    // A pop-up button showing a text (0 normal, 3 disabled, 5 under the mouse).
    virtual void DrawPopUpButton(ovak::VGraphicContext& ioContext, int32_t inLookState, const ovak::VRect& inRect,
                                 const ovak::VString& inText, const VGridFont& inFont,
                                 const ovak::VColor& inTextColor) const = 0;
    // A push button with a centred label (0 normal, 5 under the mouse).
    virtual void DrawPushButton(ovak::VGraphicContext&, int32_t, const ovak::VRect&, const ovak::VString&,
                                const VGridFont&, const ovak::VColor&) const
    {}
    // A disclosure triangle: 0 collapsed (5 under the mouse), 6 expanded (10).
    virtual void DrawDisclosure(ovak::VGraphicContext&, int32_t, const ovak::VRect&) const {}
    // The width of the arrow part of a pop-up button.
    virtual double GetPopUpArrowWidth() const { return 16; }
};
void Grid_SetControlLook(const IGridControlLook* inLook);
const IGridControlLook* Grid_GetControlLook();

class VGridControl : public ovak::VFrame {
public:
    // The value messages of the kinds (frame message ids).
    enum : int32_t {
        kMessage_DropDown = 20000,       // payload: the chosen item's 0-based index
        kMessage_CheckBox = 20001,       // payload: the boolean, or the number of three states
        kMessage_TreeItem = 20002,       // payload: whether the modifier 8 was held
        kMessage_ColorClic = 20003,      // no payload
        kMessage_ToggleButton = 20004,   // payload: the unit number
        kMessage_AlternateButton = 20005,
    };

    explicit VGridControl(VGridCellDisplayer* inDisplayer);
    ~VGridControl() override;
    VGridControl(const VGridControl&) = delete;
    VGridControl& operator=(const VGridControl&) = delete;
    [[nodiscard]] std::unique_ptr<ovak::VView> Clone() const override { return nullptr; }

    // The host the control draws in and sends its messages to (not owned;
    // null between uses).
    void SetParentFrame(ovak::VFrame* inParent) { fParentFrame = inParent; }
    ovak::VFrame* GetParentFrame() const { return fParentFrame; }

    virtual void GetControlSize(int32_t& outWidth, int32_t& outHeight) const;
    // The size the control wants for its title and font (its present size
    // unless the control measures itself).
    virtual void GetBestSize(int32_t& outWidth, int32_t& outHeight) const { GetControlSize(outWidth, outHeight); }
    // The control part inside the cell rectangle.
    virtual ovak::VRect GetCtrlRect(const ovak::VRect& inBounds) const;
    // The title's rectangle beside the control: the cell inset by 2, right
    // of the control; false without room.
    virtual bool GetTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const;
    // A press at a point of the cell: DoClic when the control is enabled
    // and the point hits it.
    bool HandleClic(const ovak::VPoint& inWhere, const ovak::VRect& inBounds, int32_t inRow, uint32_t inModifiers = 0);
    virtual bool HitTest(const ovak::VPoint& inWhere, const ovak::VRect& inBounds) const;
    virtual bool DoClic(const ovak::VPoint& inWhere, int32_t inRow, uint32_t inModifiers) = 0;
    // A key while the control has the focus (kGridKey_*).
    virtual int32_t HandleKeyDown(const ovak::VKeyEvent& inKey);
    virtual void DoTakeFocus() {}
    virtual void DoLoseFocus(ovak::VFrame*) {}
    // Turns the cell value into the value after the user's action; true
    // when it changed.
    virtual bool UpdateValue(VGridCellValue& ioValue) const;
    // Lets the kind size itself to the cell.
    virtual void AdjustControlSize(int32_t, int32_t) {}
    // Loads the cell value into the payload.
    virtual void SetValue(const VGridCellValue* inValue, bool inForClick);
    virtual bool IsCheckBox() const { return false; }
    virtual bool IsDropDown() const { return false; }
    virtual bool IsTreeItem() const { return false; }
    // False for the buttons beside a value, which leave the value drawn.
    virtual bool HasDrawnValue() const { return true; }
    virtual void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) = 0;
    // The rest of a cell (parent coordinates) beside the control.
    void GetAvailableHorizontalRect(ovak::VRect& ioCell) const;

    // The message id of the kind and the value it carries.
    int32_t GetMessageID() const { return fMessageID; }
    const ovak::VValueSingle* GetPayload() const { return fPayload.get(); }

    void SetTitle(const ovak::VString& inTitle) { fTitle = inTitle; }
    const ovak::VString& GetTitle() const { return fTitle; }
    bool HasTitle() const { return !fTitle.IsEmpty() && !fTitle.IsNull(); }
    void SetFont(const VGridFont& inFont) { fFont = inFont; }
    void SetControlEnabled(bool inOn) { fEnabled = inOn; }
    bool IsControlEnabled() const { return fEnabled; }
    void SetHot(bool inOn) { fHot = inOn; }
    void SetSelected(bool inOn) { fSelected = inOn; }
    void SetRow(int32_t inRow) { fRow = inRow; }
    int32_t GetRow() const { return fRow; }
    VGridCellDisplayer* GetDisplayer() const { return fDisplayer; }
    void SetPlacement(int32_t inHorizontal, int32_t inVertical)
    {
        fHPlacement = inHorizontal;
        fVPlacement = inVertical;
    }
    void DrawControlFocusRing(bool inOn) { fFocusRing = inOn; }

protected:
    ovak::IFrameListener* DoGetParentListener() override { return fParentFrame; }
    // Sends the value message to the parent frame.
    void SendValueMessage();
    // The title's size in the control's font.
    ovak::VRect MeasureTitle() const;
    // The title rectangle of the boxes and buttons: beside the control,
    // against it on its side.
    bool SideTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const;
    ovak::VColor RowTextColor() const;

    VGridCellDisplayer* fDisplayer;
    ovak::VFrame* fParentFrame = nullptr;
    std::unique_ptr<ovak::VValueSingle> fPayload;
    int32_t fMessageID = 0;
    ovak::VString fTitle;
    VGridFont fFont;
    bool fFocusRing = false;
    bool fEnabled = true;
    bool fHot = false;
    bool fSelected = false;
    int32_t fRow = 0;
    int32_t fHPlacement = 0;
    int32_t fVPlacement = 1;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
};

class VGridCheckBox : public VGridControl {
public:
    VGridCheckBox(VGridCellDisplayer* inDisplayer, bool inThreeStates, bool inAllowMixed);

    bool IsThreeStates() const { return fThreeStates; }
    bool IsCheckBox() const override { return true; }
    ovak::VRect GetCtrlRect(const ovak::VRect& inBounds) const override;
    bool GetTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const override;
    // The box or, with a title, the title.
    bool HitTest(const ovak::VPoint& inWhere, const ovak::VRect& inBounds) const override;
    // Sends the value message; true.
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow, uint32_t inModifiers) override;
    // A space (no key code of its own) does what a click does.
    int32_t HandleKeyDown(const ovak::VKeyEvent& inKey) override;
    // Two states negate; three go unchecked, checked, mixed (when allowed)
    // and back; -1 to -4 (hidden, drawn disabled) stay; any other value
    // becomes unchecked.
    bool UpdateValue(VGridCellValue& ioValue) const override;
    void SetValue(const VGridCellValue* inValue, bool inForClick) override;
    // The look state of the current value (-1: nothing is drawn).
    int32_t GetLookState() const;
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;

private:
    bool fThreeStates;
    bool fAllowMixed;
};

// A pop-up list in the cell: the value's text on a pop-up button. A click
// opens a drop-down list of the items (the grid view's active pop-up while
// open); choosing an item (message 700 from the list) puts its index in the
// payload and sends the value message to the grid view; cancelling (702)
// closes it. The list is deleted at the next idle. Mode 0 stores the item's
// text, 1 its position (or its reference in a list saved by reference),
// 2 a boolean shown as two texts.
class VGridDropDown : public VGridControl, public ovak::IDropDownListener {
public:
    enum : int32_t { kMessage_Select = 700, kMessage_Cancel = 702 };
    enum EMode : int32_t { kMode_Text = 0, kMode_Reference = 1, kMode_Boolean = 2 };

    // Fixed items (the boolean pop-up: the true then the false text).
    VGridDropDown(VGridView* inView, VGridCellDisplayer* inDisplayer, std::vector<ovak::VString> inItems,
                  bool inExclusive, int32_t inMode);
    // Items from the provider, asked for at each opening.
    VGridDropDown(VGridView* inView, VGridCellDisplayer* inDisplayer, VGridListDataProvider* inProvider);
    ~VGridDropDown() override;

    bool IsDropDown() const override { return true; }
    const std::vector<ovak::VString>& GetItems() const { return fItems; }
    int32_t GetMode() const { return fMode; }
    bool IsExclusive() const { return fExclusive; }
    int32_t GetChosenIndex() const;
    const ovak::VString& GetShownText() const { return fTitle; }
    bool IsListOpen() const { return fList != nullptr; }
    ovak::VDropDown* GetList() const { return fList.get(); }

    // The text shown, from the cell's value.
    void SetValue(const VGridCellValue* inValue, bool inForClick) override;
    // Closes the list of the same row; otherwise opens one for the row.
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow, uint32_t inModifiers) override;
    // Open: the key goes to the list; closed: an arrow opens it. Tab selects
    // the list's current item and answers the next cell (shift: previous).
    int32_t HandleKeyDown(const ovak::VKeyEvent& inKey) override;
    void DoLoseFocus(ovak::VFrame* inNext) override;
    bool UpdateValue(VGridCellValue& ioValue) const override;
    // Exclusive: the whole cell; else the arrow part.
    void AdjustControlSize(int32_t inWidth, int32_t inHeight) override;
    // The shown text in the font, the look's arrow and the button's margins.
    void GetBestSize(int32_t& outWidth, int32_t& outHeight) const override;
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;

    // The messages of the open list.
    bool DoFrameMessage(int32_t inID, int32_t inIndex);
    // Deletes a list whose closing is pending.
    void DoFrameIdle();

    void IDDL_Select(int32_t inIndex) override { (void)DoFrameMessage(kMessage_Select, inIndex); }
    void IDDL_Cancel() override { (void)DoFrameMessage(kMessage_Cancel, 0); }
    ovak::VWindow IDDL_GetParentWindow() override;

private:
    void Construct();
    bool GetItemText(int32_t inIndex, ovak::VString& outText) const;
    int32_t GetListRef() const;
    void UpdateValueList(int32_t inRow);
    void CreateList(int32_t inRow);
    void CloseList();
    void SetActive(bool inOn);

    VGridView* fView;
    VGridListDataProvider* fProvider = nullptr;
    std::vector<ovak::VString> fItems;
    std::unique_ptr<ovak::VDropDown> fList;
    int32_t fListRow = 0;
    bool fExclusive = false;
    bool fClosePending = false;
    int32_t fMode = kMode_Text;
};

// The units toggle beside a number: shows the cell's unit, a click asks for
// the next one.
class VGridToggleButton : public VGridControl {
public:
    VGridToggleButton(VGridView* inView, VGridCellDisplayer* inDisplayer, VGridListDataProvider* inProvider);

    bool HasDrawnValue() const override { return false; }
    bool GetTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const override
    {
        return SideTextRect(inBounds, outRect);
    }
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow, uint32_t inModifiers) override;
    // The unit after the cell's, the first after the last; false without units.
    bool UpdateValue(VGridCellValue& ioValue) const override;
    void SetValue(const VGridCellValue* inValue, bool inForClick) override;
    // The widest unit + 6, at least 50.
    void AdjustControlSize(int32_t inWidth, int32_t inHeight) override;
    // Asks the provider for the units again.
    void UpdateUnits();
    const std::vector<ovak::VString>& GetUnits() const { return fUnits; }
    // The label: the unit of the current number, empty outside the units.
    ovak::VString GetLabel() const;
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;

private:
    VGridView* fView;
    VGridListDataProvider* fProvider;
    std::vector<ovak::VString> fUnits;
};

// The "..." button beside a value: a click asks for the alternate click.
class VGridAlternateButton : public VGridControl {
public:
    explicit VGridAlternateButton(VGridCellDisplayer* inDisplayer);

    bool HasDrawnValue() const override { return false; }
    bool GetTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const override
    {
        return SideTextRect(inBounds, outRect);
    }
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow, uint32_t inModifiers) override;
    // The title + 6, at least 20.
    void AdjustControlSize(int32_t inWidth, int32_t inHeight) override;
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;
};

// The disclosure triangle of a break row: a click asks to expand or
// collapse it, telling whether the modifier 8 was held.
class VGridTreeItem : public VGridControl {
public:
    explicit VGridTreeItem(VGridCellDisplayer* inDisplayer);

    bool IsTreeItem() const override { return true; }
    bool GetTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const override;
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow, uint32_t inModifiers) override;
    // The payload: whether the row is collapsed.
    void SetValue(const VGridCellValue* inValue, bool inForClick) override;
    bool IsCollapsed() const { return fCollapsed; }
    // Loads the state to draw: whether the row is collapsed.
    void SetCollapsed(bool inCollapsed);
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;

private:
    bool fCollapsed = false;
};
