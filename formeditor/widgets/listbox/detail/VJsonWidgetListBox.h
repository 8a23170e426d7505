// The list box of a project form in the editor ("listbox"): its slots (kind,
// data sources, selection, row sources, heights as texts, lines, colours,
// scroll bars, font), one column, header and footer sub-object per element
// of "columns" kept in the object's child chain in canonical order, the
// column operations (insert, remove with method files, duplicate, move,
// the column count property) with their undo, and a live grid view whose
// settings follow every property. The list box is the grid's controller.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/widgets/detail/VJsonWidgetVFrame.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VFormGrid.h"

class VGridDynamicColor;
class VGridModel;
class VGridView;
// The grid's scroll bar modes (listbox/VGridView.h).
enum EGridScrollBarMode : int32_t;

namespace ovak {

class VMouseEvent;

class VJsonWidgetListBox : public VJsonWidgetVFrame, public VFormGrid_Array {
public:
    static constexpr int kObjectKind = 37;
    static constexpr int16_t kObjectType = 22;

    // Sub-object masks of the grid updates: columns, headers, footers.
    enum : int { kMask_Columns = 1, kMask_Headers = 2, kMask_Footers = 4, kMask_All = 7 };

    enum : ObjectProperty {
        kProp_FillTransparent = 227,
        kProp_Stroke = 236,
        kProp_TextAlign = 237,
        kProp_DataSource = 241,
        kProp_Focusable = 247,
        kProp_Dragging = 249,
        kProp_Dropping = 250,
        kProp_HideFocusRing = 255,
        kProp_Sortable = 431,
        kProp_RowHeight = 433,
        kProp_ColumnCount = 434,
        kProp_VerticalLineStroke = 438,
        kProp_HorizontalLineStroke = 440,
        kProp_ListBoxType = 441,
        kProp_Fill = 442,
        kProp_AlternateFill = 443,
        kProp_SelectionMode = 444,
        kProp_RowStyleSource = 445,
        kProp_RowStrokeSource = 446,
        kProp_RowFillSource = 447,
        kProp_StaticColumnCount = 448,
        kProp_SelectionName = 449,
        kProp_HighlightSet = 450,
        kProp_RowStyleFormula = 457,
        kProp_RowStrokeFormula = 458,
        kProp_RowFillFormula = 459,
        kProp_MovableRows = 498,
        kProp_BorderStyle = 517,
        kProp_Table = 526,
        kProp_ScrollbarHorizontal = 537,
        kProp_ScrollbarVertical = 538,
        kProp_RowControlSource = 539,
        kProp_Hierarchical = 545,
        kProp_LockedColumnCount = 566,
        kProp_HeaderHeight = 569,
        kProp_FooterHeight = 570,
        kProp_HeaderHeightUnit = 577,
        kProp_FooterHeightUnit = 578,
        kProp_RowHeightUnit = 579,
        kProp_VerticalAlign = 580,
        kProp_ShowHeaders = 582,
        kProp_ShowFooters = 583,
        kProp_MemorizeValue = 590,
        kProp_DoubleClickInRowAction = 594,
        kProp_DetailForm = 595,
        kProp_SingleClickEdit = 597,
        kProp_HideExtraBlankRows = 598,
        kProp_ResizingMode = 600,
        kProp_RowHeightSource = 601,
        kProp_HideSystemHighlight = 613,
        kProp_Action = 614,
        kProp_CollectionSource = 616,
        kProp_CurrentItemSource = 617,
        kProp_CurrentItemPositionSource = 618,
        kProp_SelectedItemsSource = 619,
        kProp_RowHeightAutoMin = 621,
        kProp_RowHeightAutoMax = 622,
        kProp_RowHeightAutoMinUnit = 623,
        kProp_RowHeightAutoMaxUnit = 624,
        kProp_MetaSource = 625,
    };

    // "array", "currentSelection", "namedSelection", "collection" (compared
    // exactly); an unknown word reads 0 with error 1.
    static bool Prop2Enum(const VString& inWord, EGridKind& outValue, int& outError);
    static const char* Enum2Prop(const EGridKind& inValue, int& outError);
    // "hidden", "visible", "automatic"; an unknown word reads automatic.
    static bool Prop2Enum(const VString& inWord, EGridScrollBarMode& outValue, int& outError);
    static const char* Enum2Prop(const EGridScrollBarMode& inValue, int& outError);
    using VJsonLayoutObject::Enum2Prop;
    using VJsonLayoutObject::Prop2Enum;

    // Height texts: digits, optional blanks, then "px" or "em" or nothing
    // (pixels). Each answers 0 on success; a failure leaves the outputs (or
    // the text) as they were.
    static int GridHeight_Decode(const VString& inText, int& outValue, EGridHeightUnit& outUnit);
    static int GridHeight_Make(int inValue, EGridHeightUnit inUnit, VString& outText);
    static int GridHeight_SetValue(VString& ioText, int inValue);
    static int GridHeight_SetUnit(VString& ioText, EGridHeightUnit inUnit);
    // The text a height slot stands for (its own default when undefined).
    static const VString& HeightText(const VJSONLayoutProp_VString& inSlot);
    static void GridHeight_UpdateCommandWithValue(VJSONLayoutCommand* ioCommand, const VJSONLayoutProp_VString& inSlot);
    static void GridHeight_UpdateCommandWithUnit(VJSONLayoutCommand* ioCommand, const VJSONLayoutProp_VString& inSlot);
    // The grid's preview kind of a column's value kind: 3 numbers, 2 text,
    // 4 date, 5 time, 6 picture, 7 boolean, 8 object, 0 any other.
    static int
    DataSourceTypeHintToDesignKind(const VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject>& inHint);

    VJsonWidgetListBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetListBox(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetListBox() override;

    int GetObjectKind() const override { return kObjectKind; }
    int16_t GetObjectType() const override { return kObjectType; }
    bool CanContainSubObject() const override { return true; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    int GetVIObjKindForAutomaticFont() const override { return 8; }
    void UpdateJsonObject() override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // The current size; a side of 0 takes the list box's default size.
    void BestSize(short& outWidth, short& outHeight) const override;
    void SetBounds(const ::Rect& inBounds) override;

    // The copy's columns, headers and footers take names of their own, and
    // the columns' method files are copied as for any object.
    VJsonLayoutObject* Duplicate(bool inWithUndo, UserActionRequestCtx& ioContext, VError* outError = nullptr) override;

    EGridKind GetDataKind() const { return fListboxType.Get(); }
    VGridView* GetGridView() const { return fGridView; }

    // ---- Columns (positions from 1)
    int CountColumns() const { return fColumnCount; }
    VJsonGridSubObject* _GetSubObject(int inPosition, int inKind) const;
    VJsonGridSubObjectColumn* GetSubObjectColumn(int inPosition) const;
    VJsonGridSubObject* GetHeader(int inPosition) const;
    VJsonGridSubObject* GetFooter(int inPosition) const;
    int _GetColumnCount() const;
    // Rebuilds the chain by position, each column followed by its header
    // and footer; a header or footer without a column is dropped.
    void _ReOrderSubObject();
    // Complete triples by position from 1, nothing else.
    bool IsChainCanonical() const;
    // The column operations of the editor: each keeps the chain canonical,
    // the count, the selection arrays and the grid's columns in step.
    // With undo records they go into the document's current undo step.
    void InsertColumns_Silent(int inPosition, int inCount, bool inWithUndo);
    void RemoveColumns_Silent(int inPosition, int inCount, bool inWithUndo);
    void DuplicateColumn_Silent(int inPosition, bool inWithUndo);
    // Opens the column undo step and appends one column.
    void AppendColumns(bool inUnused);
    void _MoveColumn(int inFrom, int inTo);
    // The selection state of a position's part (kind 1 column, 2 header,
    // 3 footer); the arrays are as long as the column count.
    bool IsSubObjectSelected(int inPosition, int inKind) const;
    void SetSubObjectSelected(int inPosition, int inKind, bool inSelected);
    size_t CountSelectionEntries(int inKind) const;

    // What an undo of the columns keeps: the parts in their order (those
    // an operation removed are kept by the list box, so that the records
    // that name them stay valid) and the selection.
    struct ColumnsState {
        std::vector<VJsonGridSubObject*> fParts;
        std::vector<bool> fColumnsSelection, fHeadersSelection, fFootersSelection;
    };
    ColumnsState SaveColumnsState();
    // Adds the record of the columns as they are to the open undo step.
    void PushColumnsUndo();
    void RestoreColumnsState(const ColumnsState& inState);

    // ---- The grid
    // Pushes one property into the grid (and into the sub-objects of the
    // mask); everything with _UpdateGUI.
    void UpdateGUI(ObjectProperty inID, int inMask, int inRedraw);
    void _UpdateGUI();
    void UpdateVGridFont(VGridFont& ioFont, unsigned int& outMask) const;
    void UpdateSubObjectsGUI(int inMask);
    void UpdateSubObjectsGUI(ObjectProperty inID, int inMask);
    // The grid column of a position takes its column's width, limits and
    // title; a part's change reaches its grid column directly.
    void UpdateGridColumn(int inPosition);
    void UpdateGridPart(VJsonGridSubObject& inPart);
    // Counts the columns whose automatic row height is on.
    void UpdateAutoWidthColumnCount();
    int CountAutoRowHeightColumns() const { return fAutoRowHeightColumnCount; }

    // ---- In the editor: selection of the parts, in-object editing, clicks
    // (points in the object's own coordinates), the column menu and
    // commands.
    void _SelectSubObjects(int inFirst, int inCount, ECellSelectionAction inAction, int inKind);
    void _DeselectAllSubObject(int inKind);
    void DoSelectSubObject(::LayoutObject* inChild) override;
    void DoDeselectSubObject(::LayoutObject* inChild) override;
    int GetCurrentColumn() const { return fCurrentColumn; }
    bool IsLayoutBuildable(ILayoutEditor* inEditor) const override;
    // In-object editing from the editor: the press that starts it (form
    // coordinates), the presses on the object meanwhile, its end.
    void DoBeginLayoutBuilding(ILayoutEditor* inEditor, const ::Point* inFormPoint) override;
    bool HandleMouseDown(ILayoutEditor* inEditor, ::Point inFormPoint, uint32_t inModifiers, int inClickCount) override;
    void DoFinishLayoutBuilding(ILayoutEditor* inEditor) override;
    // The same start at a point of the object's own (none: no part
    // selected).
    void BeginBuildingAt(ILayoutEditor* inEditor, const VPoint* inLocal);
    bool IsBuildingLayout() const { return fBuilding; }
    // A click inside the object during in-object editing; false outside it.
    bool HandleClick(const VMouseEvent& inEvent, const VPoint& inLocal);
    // A header pressed and dragged to a point: the header is selected as by
    // a click, then the column moves to the column under the point, as one
    // undo step; a drag that ends on its own column records nothing.
    bool HandleHeaderDrag(const VMouseEvent& inEvent, const VPoint& inFrom, const VPoint& inTo);
    // The grid's notice of a column dragged by an offset of positions.
    void DoColumnDragged(int inColumn, int inOffset);
    // A message of the grid's header strips about the header of a column
    // (its value: a width, an offset): kGridCtl_Done when taken.
    int32_t DoHeaderStripMessage(uint32_t inMessage, int inColumn, int32_t inValue);
    // The context menu's commands by identifier: 0 enabled, 1 disabled,
    // 2 checked (those left out are enabled).
    std::vector<std::pair<VString, int>> GetColumnMenuStates() const;
    void _RunColumnHeaderPopup(const VMouseEvent& inEvent);
    void _EditColumnScript(int inPosition);
    void _ToggleColumnVisibility(const bool* inShow);
    bool GetShowInvisibleColumns() const { return fShowInvisibleColumns; }
    // The hierarchy, kept by the first column.
    bool _IsHierarchical() const;
    int _GetHierarchyLevelCount() const;
    VString _GetHierarchicalVarForDisplay(int inLevel) const;
    bool GetHierarchicalDefault() const { return fHierarchicalDefault; }
    void SetHierarchicalDefault(bool inOn) { fHierarchicalDefault = inOn; }
    // From the selected columns with column 1 among them: one column as
    // wide as they were, a level per data source; back: a column per
    // level sharing the width. Each one undo step.
    void CMD_CreateHierarchy();
    void CMD_CancelHierarchy();
    void CMD_Column_Add(int inPosition);
    void CMD_Column_Duplicate();
    void CMD_Column_Delete();
    // 1 done (a cancelled panel changes nothing), 3 for another id.
    int32_t CMD_GridColor(ObjectProperty inID);

    // ---- IGridViewController
    int32_t DoPaintCellBackground(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override;
    int32_t DoPaintCellContent(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override;
    int32_t DoPaintColHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override;
    int32_t DoPaintColHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override;
    int32_t DoPaintColFooterBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override;
    int32_t DoPaintColFooterContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override;
    int32_t DoPaintForeColHeader(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override;
    int32_t DoPaintForeColFooter(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) override;
    int32_t DoPaintRowHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override;
    int32_t DoPaintRowHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) override;
    int32_t DoMouseDownInCell(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override;
    int32_t DoMouseDownInColHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override;
    int32_t DoMouseDownInRowHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override;
    int32_t DoMouseDownInColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override;
    int32_t DoMouseDownInForeColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&) override;
    int32_t AllowsMultistyle(bool& outAllows) override;
    int32_t DoFrameMessage(const VFrameMessage&) override;
    int32_t GetVisibleGridViewRect(Rect& outRect) override;
    // The grid made a column change itself: the sub-objects follow (false
    // and nothing done while the list box makes the change).
    int32_t DoInsertColumns(int32_t inPosition, int32_t inCount) override;
    int32_t DoRemoveColumns(int32_t inPosition, int32_t inCount) override;
    int32_t DoMoveColumns(int32_t inFrom, int32_t inTo) override;
    int32_t ResolveStringResource(const VString& inText, VString& outText) const override;
    int32_t GetStyleInfo(const VGridFont&, VString&, double&, int32_t&) override;
    int32_t GetControllerDatabase(V8ZDatabase*& outDatabase) override;
    int32_t SetTransparentBack(bool inOn) override;
    int32_t DrawUpdateRegion() override { return kGridCtl_NotHandled; }
    int32_t InvalRegion() override { return kGridCtl_NotHandled; }
    VGridModel* GetGridModel() const override { return fGridModel.get(); }
    void SetGridModel(VGridModel* inModel) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoResetProperty(ObjectProperty inID) override;
    using VJsonLayoutObject::DoResetProperty;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }
    void DoSetFormula(EFormulaKind inKind, const VString& inText) override;
    void DoGetFormula(EFormulaKind inKind, VString& outText) override;
    ObjectProperty DoGetPropertyForFormulaKind(EFormulaKind inKind) override;
    bool DoCanHandleFormulas() override { return true; }
    // The table "table" names, by name or by number; null for anything else.
    VDB8ZTableProxy* DoGetSourceTable() override;

private:
    using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;
    // The slot of a formula kind (0 to 4), or null.
    Formula* FormulaOfKind(EFormulaKind inKind);
    void CreateSubObjects();
    // The parts of a new column at a position, appended to the chain; with
    // undo, a create record each. The new column.
    VJsonGridSubObjectColumn* AddNewTriple(int inPosition, bool inWithUndo);
    // The method file of a removed part: deleted as the answers say, with
    // its undo record.
    [[nodiscard]] bool HandleRemovedMethod(VJsonGridSubObject& ioPart, UserActionRequestCtx& ioContext,
                                           bool inWithUndo);
    void ShiftPositions(int inFrom, int inDelta);
    // A new part's name, unique in the form.
    void NameNewPart(VJsonGridSubObject& ioPart);
    // Keeps a part out of the chain until the list box goes.
    void Retire(VJsonGridSubObject* inPart);
    void InsertSelectionEntries(int inPosition, int inCount);
    void EraseSelectionEntries(int inPosition, int inCount);
    std::vector<bool>& SelectionOf(int inKind);
    const std::vector<bool>& SelectionOf(int inKind) const;
    // Resets the properties that belong only to the old kind.
    void ResetKindProperties(EGridKind inOldKind);
    // A height slot's text and the grid's height of the same property.
    VJSONLayoutProp_VString* HeightSlot(ObjectProperty inID);
    void SetHeightPart(ObjectProperty inID, VJSONLayoutCommand& ioCommand);
    void ReformatHeightUnit(ObjectProperty inID, EGridHeightUnit inUnit, VJSONLayoutCommand& ioCommand);
    void ApplyHeight(ObjectProperty inID);
    bool IsTransparentFill() const;
    bool AnyAutoRowHeight() const { return fAutoRowHeightColumnCount > 0; }
    bool AllAutoRowHeight() const { return fColumnCount > 0 && fAutoRowHeightColumnCount == fColumnCount; }
    void BuildGrid();
    void FitGridToBounds();
    // Where the drawn grid puts its strips and columns (object coordinates).
    struct GridLayout {
        double fHeader = 0, fFooter = 0, fRow = 20;
        std::vector<double> fLefts, fWidths;
    };
    GridLayout ComputeLayout() const;
    // The part kind (1 cells, 2 header, 3 footer) and column (0: none)
    // under a point of the object.
    bool HitTest(const VPoint& inLocal, int& outKind, int& outColumn) const;
    VColor RowColor(const VGridDynamicColor& inColor) const;
    void PaintPartText(VJsonGridSubObject& inPart, const Rect& inRect, bool inSelected);
    void DeselectOtherKinds(int inKind);
    void ClickPart(int inKind, int inColumn, const VMouseEvent& inEvent);
    void AfterClick();
    void Redraw();
    void _StartUndoCommand(int inGroup);
    void SelectColumnAlone(int inPosition);
    void ResizeSelections();
    // Adds a part's undo record of a property to the open step, then sets it.
    void SetPartProperty(VJsonGridSubObject& ioPart, ObjectProperty inID, const VJSONValue& inValue);
    void ColumnsChanged();

    VJSONLayoutProp_ScriptFlags fEvents;
    Formula fDataSource;
    VJSONLayoutProp_StringEnum<EGridKind, VJsonWidgetListBox> fListboxType;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDragging;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDropping;
    VJSONLayoutProp_bool fHideFocusRing;
    VJSONLayoutProp_bool fHideSystemHighlight;
    VJSONLayoutProp_bool fHideExtraBlankRows;
    Formula fRowHeightSource;
    VJSONLayoutProp_VString fSelectionName;
    VJSONLayoutProp_bool fSingleClickEdit;
    VJSONLayoutProp_VString fHighlightSet;
    VJSONLayoutProp_VJSONValue fDoubleClickInRowAction;
    VJSONLayoutProp_VString fDetailForm;
    VJSONLayoutProp_VJSONValue fTable;
    VJSONLayoutProp_sLONG fStaticColumnCount;
    VJSONLayoutProp_sLONG fLockedColumnCount;
    VJSONLayoutProp_VString fSelectionMode;
    VJSONLayoutProp_bool fSortable;
    VJSONLayoutProp_bool fMemorizeValue;
    VJSONLayoutProp_bool fMovableRows;
    VJSONLayoutProp_VString fRowHeight;
    VJSONLayoutProp_StringEnum<EGridScrollBarMode, VJsonWidgetListBox> fScrollbarHorizontal;
    VJSONLayoutProp_StringEnum<EGridScrollBarMode, VJsonWidgetListBox> fScrollbarVertical;
    VJSONLayoutProp_bool fShowHeaders;
    VJSONLayoutProp_bool fShowFooters;
    VJSONLayoutProp_VString fHeaderHeight;
    VJSONLayoutProp_VString fFooterHeight;
    VJSONLayoutProp_VString fHorizontalLineStroke;
    VJSONLayoutProp_VString fVerticalLineStroke;
    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_VString fAlternateFill;
    Formula fRowStrokeSource;
    Formula fRowFillSource;
    Formula fRowStyleSource;
    Formula fRowControlSource;
    VJSONLayoutProp_StringEnum<e_textalign_h, VJsonLayoutObject> fTextAlign;
    VJSONLayoutProp_StringEnum<e_textalign_v, VJsonLayoutObject> fVerticalAlign;
    VJSONLayoutProp_VString fRowHeightAutoMin;
    VJSONLayoutProp_VString fRowHeightAutoMax;
    VJSONLayoutProp_VString fAction;
    VJSONFontSpec fFont;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    Formula fCurrentItemSource;
    Formula fCurrentItemPositionSource;
    Formula fSelectedItemsSource;
    Formula fMetaSource;
    VJSONLayoutProp_VString fResizingMode;

    int32_t fColumnCount = 0;
    bool fShowInvisibleColumns = true;
    int32_t fCurrentColumn = 1;
    std::vector<bool> fColumnsSelection, fHeadersSelection, fFootersSelection;
    bool fSilent = false;
    bool fBuilding = false;
    // While drawing: the context the painting hooks draw into.
    VGraphicContext* fPaintContext = nullptr;
    double fPaintRowHeight = 20, fPaintCellsTop = 0;
    bool fHierarchicalDefault = true;
    int32_t fAutoRowHeightColumnCount = 0;
    std::vector<std::unique_ptr<VJsonGridSubObject>> fRetired;
    std::unique_ptr<VGridModel> fGridModel;
    // The hosted view of the base; it goes before the model it refers to.
    VGridView* fGridView = nullptr;
};

}   // namespace ovak
