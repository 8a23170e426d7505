// The controls a list box cell can show in place of its value. One control
// object per kind serves every row of its column: before each use the host
// gives it the cell's rectangle, row, font and state; it draws itself or
// takes one click, and never writes the cell: after a click the host asks
// it for the new value (UpdateValue) and stores it. The check box
// (VGridCheckBox) has two states (a boolean) or three (a number: 0
// unchecked, 1 checked, 2 mixed). The look of the controls comes from the
// look the forms install (IGridControlLook); without one nothing is drawn.
// Thread rule: main task only, as the grid that draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "listbox/VGridFont.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

class VGridCellDisplayer;
class VGridCellValue;

namespace ovak {
class VColor;
class VGraphicContext;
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
};
void Grid_SetControlLook(const IGridControlLook* inLook);
const IGridControlLook* Grid_GetControlLook();

class VGridControl {
public:
    // The messages of the kinds: the value a click chose.
    enum : int32_t { kMessage_DropDown = 20000, kMessage_CheckBox = 20001 };

    explicit VGridControl(VGridCellDisplayer* inDisplayer);
    virtual ~VGridControl();
    VGridControl(const VGridControl&) = delete;
    VGridControl& operator=(const VGridControl&) = delete;

    virtual void GetControlSize(int32_t& outWidth, int32_t& outHeight) const;
    // The control part inside the cell rectangle.
    virtual ovak::VRect GetCtrlRect(const ovak::VRect& inBounds) const;
    // A press at a point of the cell: taken (DoClic) when the control is
    // enabled and the point lies on the control part.
    bool HandleClic(const ovak::VPoint& inWhere, const ovak::VRect& inBounds, int32_t inRow);
    virtual bool HitTest(const ovak::VPoint& inWhere, const ovak::VRect& inBounds) const;
    virtual bool DoClic(const ovak::VPoint& inWhere, int32_t inRow) = 0;
    // The cell value after the click; true when it changed.
    virtual bool UpdateValue(VGridCellValue& ioValue) const;
    // Loads the cell value into the control.
    virtual void SetValue(const VGridCellValue* inValue, bool inForClick);
    virtual bool IsCheckBox() const { return false; }
    virtual bool IsDropDown() const { return false; }
    virtual void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) = 0;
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
    void SetPlacement(int32_t inHorizontal, int32_t inVertical)
    {
        fHPlacement = inHorizontal;
        fVPlacement = inVertical;
    }
    void DrawControlFocusRing(bool inOn) { fFocusRing = inOn; }

protected:
    VGridCellDisplayer* fDisplayer;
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
    // The title's rectangle beside the box; false without room.
    bool GetTextRect(const ovak::VRect& inBounds, ovak::VRect& outRect) const;
    // Two states toggle; three go unchecked, checked, mixed (when allowed)
    // and back. A box drawn disabled (values -2 to -4) takes no click.
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow) override;
    bool UpdateValue(VGridCellValue& ioValue) const override;
    void SetValue(const VGridCellValue* inValue, bool inForClick) override;
    // The look state of the current value (-1: nothing is drawn).
    int32_t GetLookState() const;
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;

private:
    bool fThreeStates;
    bool fAllowMixed;
};

// A pop-up list in the cell: the value's text on a pop-up button; a click
// shows the items and keeps the chosen one's index (-1 until one is
// chosen). The boolean pop-up offers the true and the false text.
class VGridDropDown : public VGridControl {
public:
    VGridDropDown(VGridCellDisplayer* inDisplayer, std::vector<ovak::VString> inItems);

    bool IsDropDown() const override { return true; }
    const std::vector<ovak::VString>& GetItems() const { return fItems; }
    int32_t GetChosenIndex() const;
    // The text shown: set from the cell's value.
    void SetValue(const VGridCellValue* inValue, bool inForClick) override;
    bool DoClic(const ovak::VPoint& inWhere, int32_t inRow) override;
    // A boolean takes true for the first item, false for the second.
    bool UpdateValue(VGridCellValue& ioValue) const override;
    ovak::VRect GetCtrlRect(const ovak::VRect& inBounds) const override { return inBounds.Inset(1, 1); }
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) override;

private:
    std::vector<ovak::VString> fItems;
    ovak::VString fShown;
};
