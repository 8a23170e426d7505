// The cell displayer of a list box column (or footer): how the column's
// cells look and which lists they offer. A main displayer owns the
// column's settings (font, format, background colour, entry filter,
// alternate button title, value lists); its sub-displayers, numbered from
// 1 (one per level of a hierarchical column, or one per row of a column of
// objects), start without settings and look up what they lack in their
// parent chain.
// Thread rule: main task only, as the grid view it belongs to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "listbox/VGridListDataProvider.h"
#include "toolbox/VDescription.h"
#include "platform/core/IBaggable.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/text/VDocCache8ZExp.h"
#include "platform/core/VRefPtr.h"

class VGridCellValue;
class VGridColor;
class VGridColumn;
class VGridControl;
class VGridData;
class VGridFont;
class VGridFormat;
class VGridView;

struct _GroupContext;
struct CustomClientFrame;

namespace ovak {
class VGraphicContext;
class VJSONObject;
class VValueSingle;
struct VRect;
}   // namespace ovak

class VGridCellDisplayer : public ovak::IBaggable {
public:
    // With settings: a main displayer (default font, format and colour, an
    // empty list provider); without: a sub-displayer.
    VGridCellDisplayer(bool inWithSettings, VGridView* inView);
    VGridCellDisplayer(const VGridCellDisplayer&) = delete;
    VGridCellDisplayer& operator=(const VGridCellDisplayer&) = delete;
    ~VGridCellDisplayer() override;

    // Drops the own settings and lists; the entry filter and text colours stay.
    void Clear();
    // Sub-displayer i (from 1), created when missing.
    VGridCellDisplayer* GetCellDisplayer(int32_t inIndex);
    // The sub-displayer i when it exists, else null.
    VGridCellDisplayer* FindCellDisplayer(int32_t inIndex) const;
    VGridCellDisplayer* GetParent() const { return fParent; }
    // Copies the settings the other has (not the text colours nor the title).
    void FromCellDisplayer(const VGridCellDisplayer& inOther);

    // Settings, looked up through the parent chain; null when none has one.
    const VGridFont* GetFont() const;
    const VGridFormat* GetFormat() const;
    const VGridColor* GetBackColor() const;
    bool HasOwnFont() const { return fFont != nullptr; }
    bool HasOwnFormat() const { return fFormat != nullptr; }
    bool HasOwnBackColor() const { return fBackColor != nullptr; }

    // Nothing for flags 0; a font named "%password" masks the cells.
    void SetFont(const VGridFont& inFont, uint32_t inFlags, const VGridFont* inBase);
    void SetFormat(VGridView* inView, const VGridFormat& inFormat, uint32_t inFlags, const VGridFormat* inBase);
    void SetBackColor(const VGridColor& inColor, int32_t inFlags, const VGridColor* inBase);
    void ResetBackColor();
    void SetTextColors(const ovak::VColor& inText, const ovak::VColor& inDrawnText)
    {
        fTextColor = inText;
        fDrawnTextColor = inDrawnText;
    }
    const ovak::VColor& GetTextColor() const { return fTextColor; }
    const ovak::VColor& GetDrawnTextColor() const { return fDrawnTextColor; }
    // The cache of the expressions inside styled texts, set before painting.
    void SetAndRetainDocCache8ZExp(ovak::VDocCache8ZExp* inCache) { fDocCache = inCache; }
    ovak::VDocCache8ZExp* GetDocCache8ZExp() const { return fDocCache.Get(); }
    void SetEntryFilter(const ovak::VString& inFilter) { fEntryFilter = inFilter; }
    // Untouched when the filter is empty or null.
    void GetEntryFilter(ovak::VString& outFilter) const;
    void SetAltButtonTitle(const ovak::VString& inTitle) { fAltButtonTitle = inTitle; }
    const ovak::VString& GetAltButtonTitle() const { return fAltButtonTitle; }
    // Also on every sub-displayer.
    void SetValueType(int32_t inType);
    void SetHierarchical(bool inOn);
    int32_t GetValueType() const { return fValueType; }
    bool IsHierarchical() const { return fHierarchical; }
    // Kind 2 (three-state check box) makes the cell control a three-state
    // check box, kind 1 removes it.
    void SetFormatKind(uint8_t inKind);
    uint8_t GetFormatKind() const { return fFormatKind; }
    void SetAllowMixedState(bool inOn) { fAllowMixed = inOn; }
    bool GetAllowMixedState() const { return fAllowMixed; }

    // Follows the column's data: hierarchy, value type and format kind;
    // the sub-displayers of an object column's rows are set up from their
    // objects.
    void Update(VGridData* inData, VGridView* inView, uint8_t inFormatKind);

    // Lists: setters make the own provider; queries look it up through
    // the chain and answer "no list" without one.
    VGridListDataProvider* GetListDataProvider() const;
    VGridListDataProvider* GetOwnListDataProvider();
    void AddDefaultValue(const ovak::VString& inValue) { GetOwnListDataProvider()->AddDefaultValue(inValue); }
    void SetupDefaultValues(VDataSource* inArray) { GetOwnListDataProvider()->SetupDefaultValues(inArray); }
    void SetDefaultValuesUsage(VGridListDataProvider::EDefaultValuesUsage inUsage)
    {
        GetOwnListDataProvider()->SetDefaultValuesUsage(inUsage);
    }
    void ClearDefaultValues();
    void SetupLists(VGridView* inView);
    void SetChoiceListID(VGridView* inView, int16_t inNumber)
    {
        GetOwnListDataProvider()->SetChoiceListID(inView, inNumber);
    }
    void SetChoiceListRef(VGridView* inView, int32_t inRef)
    {
        GetOwnListDataProvider()->SetChoiceListRef(inView, inRef);
    }
    void SetChoiceListCallback(VGridView* inView, GridListCallback inCallback)
    {
        GetOwnListDataProvider()->SetChoiceListCallback(inView, inCallback);
    }
    void SetChoiceListSaveMode(ChoiceListSaveMode inMode) { GetOwnListDataProvider()->SetChoiceListSaveMode(inMode); }
    void SetChoiceListAutoInsert(bool inOn) { GetOwnListDataProvider()->SetChoiceListAutoInsert(inOn); }
    void SetChoiceListAllowsDeletion(bool inOn) { GetOwnListDataProvider()->SetChoiceListAllowsDeletion(inOn); }
    // The list numbers of an older column record, into the displayer's
    // own provider.
    [[nodiscard]] int32_t ReadListDataFromIFF(VGridView* inView, CustomClientFrame* inFrame, _GroupContext* ioContext)
    {
        return GetOwnListDataProvider()->ReadFromIFF(inView, inFrame, ioContext);
    }
    void SetRequiredListID(VGridView* inView, int16_t inNumber)
    {
        GetOwnListDataProvider()->SetRequiredListID(inView, inNumber);
    }
    void SetRequiredListRef(VGridView* inView, int32_t inRef)
    {
        GetOwnListDataProvider()->SetRequiredListRef(inView, inRef);
    }
    void SetRequiredListCallback(VGridView* inView, GridListCallback inCallback)
    {
        GetOwnListDataProvider()->SetRequiredListCallback(inView, inCallback);
    }
    void SetUnitsListID(VGridView* inView, int16_t inNumber)
    {
        GetOwnListDataProvider()->SetUnitsListID(inView, inNumber);
    }
    void SetUnitsListRef(VGridView* inView, int32_t inRef) { GetOwnListDataProvider()->SetUnitsListRef(inView, inRef); }
    void LoadListDataFromBag_OldLists(const ovak::VValueBag& inBag)
    {
        GetOwnListDataProvider()->LoadFromBag_OldLists(inBag);
    }
    void LoadListDataDescription_OldLists(const ovak::VDescriptionReader& inElement)
    {
        GetOwnListDataProvider()->LoadDescription_OldLists(inElement);
    }
    int16_t GetChoiceListID() const;
    int16_t GetRequiredListID() const;
    int16_t GetUnitsListID() const;
    int32_t GetChoiceListRef() const;
    int32_t GetRequiredListRef() const;
    int32_t GetUnitsListRef() const;
    ChoiceListSaveMode GetChoiceListSaveMode() const;
    bool GetChoiceListAutoInsert() const;
    bool GetChoiceListAllowsDeletion() const;
    bool HasValues() const;
    bool HasUnits() const;
    bool HasRequiredList() const;
    bool HasChoiceList() const;
    void GetChoiceListValues(VGridListDataProvider::Values*& outValues, int32_t inRow) const;
    void GetRequiredListValues(VGridListDataProvider::Values*& outValues, int32_t inRow) const;
    // With the displayer's value type.
    void GetDropDownValues(VGridView* inView, const VGridFormat& inFormat, int32_t inRow,
                           VGridListDataProvider::Values*& outValues, bool& outHandedOver) const;
    bool GetDropDownNthValue(int32_t inIndex, ovak::VString& outValue, VGridView* inView, int32_t inRow) const;

    // In-cell controls. The cell control (a check box, or the pop-up of a
    // boolean shown as texts) is drawn in place of the value; it is made
    // for the value type and format when the controls are shown (force:
    // made again), on this displayer and every sub-displayer.
    void SetControlVisible(VGridView* inView, bool inVisible, int32_t inRow, bool inForce);
    VGridControl* GetCellControl() const { return fCellControl.get(); }
    // The button beside the value: the units toggle (with a units list) or
    // the alternate button (with a title); null when neither.
    VGridControl* GetExtraControl() const { return fExtraControl.get(); }
    // The disclosure triangle of a hierarchical column (not for booleans,
    // check boxes or values above pictures).
    VGridControl* GetTreeControl() const { return fTreeControl.get(); }
    bool AreControlsCreated() const { return fControlsCreated; }
    // Whether a press at a point of the cell (the cell's rectangle in the
    // same coordinates) lies on an enabled control: the extra control in
    // the cell, the cell control in the room the extra control leaves; any
    // point of a colour cell without a cell control.
    bool IsControlClic(const ovak::VPoint& inWhere, const ovak::VRect& inCell,
                       const VGridCellValue* inValue = nullptr) const;
    // Gives the press to the enabled extra control, then (with
    // inWithCellControl) to the enabled cell control in the room left,
    // each loaded with the cell's value and hosted by the grid view for the
    // click (its value message reaches the view's controller); a colour
    // cell without a cell control sends message 20003. True when a
    // control took the press.
    bool HandleControlClic(VGridView* inView, int32_t inRow, const VGridCellValue* inValue, const ovak::VPoint& inWhere,
                           const ovak::VRect& inCell, uint32_t inModifiers = 0, bool inWithCellControl = true);
    // A press on the disclosure triangle at inRect (when it is enabled).
    bool HandleExpandCollapseControlClic(VGridView* inView, int32_t inRow, const ovak::VRect& inRect,
                                         const ovak::VPoint& inWhere, uint32_t inModifiers = 0);
    // Draws the disclosure triangle at inRect for a row, collapsed or not,
    // under the mouse or not, hosted by the grid view for the drawing;
    // false (nothing drawn) without an enabled one.
    bool DrawExpandCollapseControl(VGridView* inView, ovak::VGraphicContext& ioContext, int32_t inRow,
                                   const ovak::VRect& inRect, bool inCollapsed, bool inHot);

    // Painting and measuring (VGridCellUtils.cpp). The rectangle is in the
    // context's coordinates; the text colour is the drawn text colour set
    // before each cell. A missing or null value draws nothing.
    void DrawValue(VGridView* inView, VGridColumn* inColumn, ovak::VGraphicContext& ioContext,
                   const VGridCellValue* inValue, int32_t inColumnNumber, int32_t inRow, const ovak::VRect& inRect,
                   const VGridFont& inFont, bool inSelected, bool inEnabled);
    // Only the button beside the value (the units toggle or the alternate
    // button), drawn as DrawValue draws it, for a cell whose value an
    // editor shows; nothing without a value or a button.
    void DrawExtraControl(VGridView* inView, VGridColumn* inColumn, ovak::VGraphicContext& ioContext,
                          const VGridCellValue* inValue, int32_t inColumnNumber, int32_t inRow,
                          const ovak::VRect& inRect, const VGridFont& inFont, bool inSelected, bool inEnabled);
    // A footer's computed value, by its toolbox kind.
    void DrawValueAsString(VGridView* inView, ovak::VGraphicContext& ioContext, const ovak::VValueSingle* inValue,
                           const ovak::VRect& inRect, const VGridFont& inFont);
    // One text in a cell: inset by 2, clipped a point wider, laid out with
    // the format's text options and the font's alignments, placed
    // vertically without rising above the cell.
    void _DrawText(VGridView* inView, ovak::VGraphicContext& ioContext, const ovak::VString& inText,
                   const ovak::VRect& inRect, const VGridFont& inFont);
    // The size the content wants: ioRect (the cell, or an empty rectangle)
    // becomes it, padding included.
    void GetValueBestSize(VGridView* inView, VGridColumn* inColumn, const VGridCellValue* inValue, int32_t inRow,
                          ovak::VRect& ioRect, const VGridFont& inFont);
    // A new JSON object describing how the cell is shown (object cell keys).
    [[nodiscard]] ovak::VJSONObject* DumpDisplay(const VGridCellValue* inValue, VGridView* inView) const;

    // Into the owner's element: the own format, font, background colour
    // and list provider, each as its element.
    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    // Each of the four elements when there is exactly one of its name.
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

private:
    VGridView* fView;
    VGridCellDisplayer* fParent = nullptr;
    int32_t fValueType = 0;
    bool fHierarchical = false;
    uint8_t fFormatKind = 1;
    ovak::VString fAltButtonTitle;
    std::unique_ptr<VGridFont> fFont;
    std::unique_ptr<VGridFormat> fFormat;
    std::unique_ptr<VGridColor> fBackColor;
    ovak::VColor fTextColor;
    ovak::VColor fDrawnTextColor;
    std::vector<std::unique_ptr<VGridCellDisplayer>> fSubDisplayers;
    ovak::VString fEntryFilter;
    std::unique_ptr<VGridListDataProvider> fListProvider;
    bool fAllowMixed = true;
    ovak::VRefPtr<ovak::VDocCache8ZExp> fDocCache;
    std::unique_ptr<VGridControl> fCellControl;
    std::unique_ptr<VGridControl> fExtraControl;
    std::unique_ptr<VGridControl> fTreeControl;
    bool fControlsCreated = false;

    void _CreateDataControl(VGridView* inView);
};
