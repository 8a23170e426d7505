// The editor of a list box cell edited as text: VGridInputControl keeps
// the cell it is attached to, the value the cell held when editing began
// (the template of the edited value) and the validation tip;
// VGridInputTextBox puts a styled text edit view over the cell, fills it
// from the cell value (dates in the column's date format, through the
// column's entry filter), passes keys to it, draws it over the cell
// without covering the grid lines, and turns the edited text back into a
// typed cell value. The text box never writes the cell: the list box
// reads the value and stores it.
// Thread rule: main task only, as the list box that edits.
#pragma once

#include <cstdint>
#include <memory>

#include "listbox/IGridViewController.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

class VDBLanguageContext;
class VGridCellValue;
class VGridColumn;
class VGridFont;
class VGridFormat;
class VGridInputMSContextMenu;
class VGridView;
class V8ZTextFilterDelegate;

namespace ovak {
class VFont;
class V8ZActionUIStateCollection;
class VGraphicContext;
class VKeyEvent;
class VMouseEvent;
class VStyledTextEditView;
class VTextLayout;
class VValueSingle;
}   // namespace ovak

class VGridInputControl {
public:
    explicit VGridInputControl(VGridView* inView);
    virtual ~VGridInputControl();
    VGridInputControl(const VGridInputControl&) = delete;
    VGridInputControl& operator=(const VGridInputControl&) = delete;

    virtual void SetValueForInput(const VGridCellValue& inValue, const VGridFormat& inFormat, int32_t inSelStart,
                                  int32_t inSelEnd) = 0;
    // A new value, or null when the text is not a valid value.
    [[nodiscard]] virtual VGridCellValue* GetValueFromInput() = 0;
    // A new value holding the editor's span text, plain runs written
    // against the defaults (kept in the spans with inStoreWithDefault).
    [[nodiscard]] virtual VGridCellValue*
    GetMultiStyleValueFromInput(bool inStoreWithDefault, const VGridFont& inDefaults, uint32_t inBackColor) = 0;
    // Keeps a clone of the value.
    void SetPreviousRowValue(const VGridCellValue* inValue);
    const VGridCellValue* GetPreviousRowValue() const { return fPrevious.get(); }
    virtual void SetMaxChar(const ovak::VValueSingle& inMax) = 0;
    virtual void SetDirty(bool inDirty) = 0;
    virtual bool IsDirty() const = 0;
    virtual int32_t HandleKeyDown(const ovak::VKeyEvent& inKey) = 0;
    virtual void UpdateFont(const VGridFont& inFont, uint32_t inMask) = 0;
    virtual ovak::VStyledTextEditView* GetTextEditor() const = 0;
    virtual void SetEntryFilter(const ovak::VString& inFilter, VDBLanguageContext* inContext, uint8_t inTypeKind) = 0;
    virtual void SetBackColor(uint32_t inRGBA) = 0;
    virtual void SetExcludedList(int32_t) {}

    // True, recording the cell, only when none is attached.
    bool AttachCell(int32_t inColumn, int32_t inRow);
    // True, forgetting the cell, only when one is attached.
    bool DetachCell();
    bool GetAttachedCell(int32_t& outColumn, int32_t& outRow) const;
    void SetGridVisible(bool inHorizontal, bool inVertical)
    {
        fHGrid = inHorizontal;
        fVGrid = inVertical;
    }
    void SetTipText(const ovak::VString& inText) { fTip = inText; }
    const ovak::VString& GetTipText() const { return fTip; }

protected:
    VGridView* GetGridView() const { return fView; }
    bool fHGrid = false;
    bool fVGrid = false;

private:
    int32_t fColumn = -1;
    int32_t fRow = -1;
    std::unique_ptr<VGridCellValue> fPrevious;
    VGridView* fView;
    ovak::VString fTip;
};

class VGridInputTextBox : public VGridInputControl {
public:
    // The creation properties of the editor.
    enum : uint32_t {
        kEditor_Always = 0x02060095,
        kEditor_MultiStyle = 0x00200000,
        kEditor_WordWrap = 0x00080000,
        kEditor_Password = 0x00000200,
        // The wheel scrolls the text up and down, and sideways.
        kEditor_WheelVertical = 0x00000004,
        kEditor_WheelHorizontal = 0x00000010,
    };

    VGridInputTextBox(VGridView* inView, VGridColumn* inColumn);
    ~VGridInputTextBox() override;

    void SetValueForInput(const VGridCellValue& inValue, const VGridFormat& inFormat, int32_t inSelStart,
                          int32_t inSelEnd) override;
    [[nodiscard]] VGridCellValue* GetValueFromInput() override;
    [[nodiscard]] VGridCellValue* GetMultiStyleValueFromInput(bool inStoreWithDefault, const VGridFont& inDefaults,
                                                              uint32_t inBackColor) override;
    void SetMaxChar(const ovak::VValueSingle& inMax) override;
    void SetDirty(bool inDirty) override;
    bool IsDirty() const override;
    // 0 when the editor used the key, 1 otherwise.
    int32_t HandleKeyDown(const ovak::VKeyEvent& inKey) override;
    // The editor takes the font, its colour and the justification of its
    // horizontal alignment.
    void UpdateFont(const VGridFont& inFont, uint32_t inMask) override;
    // The editor's justification of a horizontal alignment: left 1, centre
    // 3, right 2, justified 5, any other 0.
    static int32_t EditorJustification(int32_t inHAlignment);
    ovak::VStyledTextEditView* GetTextEditor() const override { return fEditor.get(); }
    void SetEntryFilter(const ovak::VString& inFilter, VDBLanguageContext* inContext, uint8_t inTypeKind) override;
    void SetBackColor(uint32_t inRGBA) override;
    void SetExcludedList(int32_t inReference) override { fExcludedList = inReference; }
    // The column's excluded list itself (held).
    void SetExcludedTree(ovak::VTree* inList) { fExcludedTree = inList; }
    // The editor's creation properties, asked back from it.
    uint32_t GetEditorProperties() const;
    int32_t GetTextHorizontalAlignment() const { return fHAlign; }
    uint32_t GetBackColor() const { return fBackColor; }
    void SelectAll();
    // The edit actions on the editor's selection and the public clipboard.
    bool DoCut();
    bool DoCopy();
    // False: the paste's result is not reported.
    bool DoPaste();
    bool DoClear();
    void DoSelectAll() { SelectAll(); }
    bool CanUndo() const;
    bool CanRedo() const;
    bool DoUndo();
    bool DoRedo();
    // The editor forgets its undo steps (the filled text is the start).
    void ResetUndoRedo();
    // The states of the edit actions: cut and copy with a selection, paste
    // when the clipboard holds text, clear always, undo and redo as the
    // editor can.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) const;
    // Whether the action is one of the edit actions, carried out when so.
    bool InvokeEditAction(const ovak::VString& inAction);

    // The contextual menu of a styled column (null without one).
    VGridInputMSContextMenu* GetContextMenu() const { return fContextMenu.get(); }

    // A press at a point of the cell (the cell's coordinates, inCell the
    // cell's rectangle): a contextual click with a contextual menu shows the
    // menu at inGlobal; any other press places the caret. True: taken.
    virtual bool DoMouseDown(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal, const ovak::VRect& inCell,
                             const ovak::VPoint& inGlobal);
    // The editor's rectangle inside the cell.
    virtual ovak::VRect GetTextEditorRect(const ovak::VRect& inCell) const { return inCell.Inset(2, 2); }

    // The cell the box lies over, where the list box shows it; a new size
    // scrolls the text to its selection again.
    void SetCellRect(const ovak::VRect& inCell);
    const ovak::VRect& GetCellRect() const { return fCell; }
    // Scrolls the editor's text to show the end of its selection.
    void ScrollToSelection();
    // The wheel over the box scrolls its text: one line a unit up and down,
    // 12 points a unit sideways. True when the box took the wheel.
    bool DoScrollWheel(double inDeltaX, double inDeltaY);

    // Draws the box over the cell: white, leaving the cell's grid lines
    // visible, then the editor's text and selection.
    virtual void DoDraw(ovak::VGraphicContext& ioContext, const ovak::VRect& inCell) const;

protected:
    bool _HasProperty(uint32_t inBits) const;
    void _FillWhite(ovak::VGraphicContext& ioContext, const ovak::VRect& inCell) const;
    void _DrawEditor(ovak::VGraphicContext& ioContext, const ovak::VRect& inEditor) const;
    // The layout the editor's text shows and takes presses with.
    void _LayOutEditor(ovak::VTextLayout& ioLayout, double inWidth) const;
    // The text converted as typed into a value of the edited kind (a clone
    // of the previous value), or null when it is no value or lies in the
    // excluded list.
    [[nodiscard]] VGridCellValue* _ConvertInput(const ovak::VString& inText) const;
    // Lays the text out in the editor's rectangle of the cell and gives
    // the editor its scroll range.
    void _LayOutForScrolling(ovak::VTextLayout& ioLayout, ovak::VRect& outEditor);

private:
    std::unique_ptr<ovak::VStyledTextEditView> fEditor;
    std::unique_ptr<V8ZTextFilterDelegate> fFilter;
    std::unique_ptr<VGridInputMSContextMenu> fContextMenu;
    int32_t fVAlign = 2;
    int32_t fHAlign = 0;
    uint32_t fBackColor = 0xFFFFFFFF;
    uint16_t fValueKind = 0xFFFF;
    int32_t fExcludedList = 0;
    ovak::VRefPtr<ovak::VTree> fExcludedTree;
    uint32_t fCleanMark = 0;
    ovak::VRect fCell;
    // Fills by the program count as changes too (the editor counts only
    // the user's); the count at the last clean mark.
    uint32_t fFills = 0;
    uint32_t fCleanFills = 0;
};
