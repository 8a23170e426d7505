// The list box of a binary form as the form document and the editor hold
// it: a frame object over a grid view of its own grid model, with one
// column, one header and one footer sub-object per column of the view, so
// that each can be selected, named and given a method. The list box is
// stored as its "GDTL" frame chunk and its "LBOX" value bag (the "listbox"
// description whose keys are the grid's GridBagKeys and whose "view"
// element is the grid view's own bag); older forms keep its settings at the
// end of "GDTL" and its view and columns in the chunks after it, read
// through the run-time reader's older list box reader into the same bag.
// Thread rule: objects belong to the task of the document that holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/model/V8ZColor.h"
#include "listbox/GridBagKeys.h"
#include "listbox/IGridViewController.h"

namespace ovak {
class V8ZDatabase;
class VGraphicContext;
}   // namespace ovak

class VGridColor;
class VGridColumn;
class VGridData;
class VGridFont;
class VGridFooter;
class VGridHeader;
class VGridHeaderFooter;
class VGridView;
class VLayoutGrid;
struct obj;

// A column, header or footer of a list box: it stands for one column
// position of the list box's view and keeps no settings of its own beyond
// its name and method; reads and changes go to the grid element of that
// position. In a stored form it is only its chunk ("GCOL", "GHDR",
// "GFTR": the 32-bit column position), found again by the list box.
class VGridSubObject : public VarObject {
public:
    VGridSubObject(VLayoutGrid* inGrid, int32_t inPosition) : fGrid(inGrid), fPosition(inPosition) {}
    bool IsSubObject() const override { return true; }
    // Not an object of its own in a stored form; its list box declares it
    // to the compiler.
    int16_t GetObjectType() const override { return 0; }
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor*) const override { return true; }
    VLayoutGrid* GetGrid() const { return fGrid; }
    int32_t GetPos() const { return fPosition; }
    void SetPos(int32_t inPosition) { fPosition = inPosition; }
    // The name is the grid element's too.
    void SetName(const ovak::VString& inName) override;
    // The chunk of its kind holding the position, in this machine's order.
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    // The chunk tag of a sub-object kind (1 column, 2 header, 3 footer), 0
    // for another kind; the kind of a tag, 0 for another tag.
    static int32_t TagOfKind(int inKind);
    static int KindOfTag(int32_t inTag);
    // The grid header or footer of a header or footer sub-object (its
    // title, variable and help tip); null for a column and without one.
    virtual VGridHeaderFooter* GetHeaderFooter() const { return nullptr; }

protected:
    // Names the grid element of the position, when there is one.
    virtual void NameElement(const ovak::VString& inName) = 0;

private:
    VLayoutGrid* fGrid;
    int32_t fPosition;
};

class VGridSubObjectColumn : public VGridSubObject {
public:
    using VGridSubObject::VGridSubObject;
    // Its format, font, background, widths, array, entry and data design
    // kind: 1 offered, -1 offered but not for its data, 0 not offered.
    int CanHandleProperty(ObjectProperty inID) const override;
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    int GetSubObjectKind() const override { return 1; }
    VGridColumn* GetGridColumn() const;
    // The values an entry in the column offers, lines joined by carriage
    // returns (an empty text: none).
    void SetDefaultValues(const ovak::VString& inValues);
    // The number of the column's choice list (277), required list (278) or
    // excluded list (279) of the database; -1 for none or without a column.
    int16_t GetListNumber(ObjectProperty inID) const;
    void SetListNumber(ObjectProperty inID, int16_t inNumber);

protected:
    void NameElement(const ovak::VString& inName) override;
};

class VGridSubObjectHeader : public VGridSubObject {
public:
    using VGridSubObject::VGridSubObject;
    // Its title, variable, icon, width and font.
    int CanHandleProperty(ObjectProperty inID) const override;
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    int GetSubObjectKind() const override { return 2; }
    VGridHeader* GetGridHeader() const;
    VGridHeaderFooter* GetHeaderFooter() const override;

protected:
    void NameElement(const ovak::VString& inName) override;
};

class VGridSubObjectFooter : public VGridSubObject {
public:
    using VGridSubObject::VGridSubObject;
    // Its format, variable type, calculation, variable, width, font and
    // background; the formats offered follow the variable type.
    int CanHandleProperty(ObjectProperty inID) const override;
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    int GetSubObjectKind() const override { return 3; }
    VGridFooter* GetGridFooter() const;
    VGridHeaderFooter* GetHeaderFooter() const override;

protected:
    void NameElement(const ovak::VString& inName) override;
};

class VLayoutGrid : public VLayoutFrame, public IGridViewController {
public:
    VLayoutGrid();
    // A list box standing for a scroll area of an older form (a variable
    // object of subtype 6): its frame, events, font, colours and page
    // action, one row of single selection without grid lines, no variable
    // and no method of its own (the caller gives it the area's method).
    // Its one column, showing the area's array, is made when it is
    // post-initialised.
    explicit VLayoutGrid(VarObject& inArea);
    ~VLayoutGrid() override;

    // What a scroll area gives its column, taken when the list box is made
    // from it and applied at post-initialisation.
    struct VScrollAreaProperties {
        explicit VScrollAreaProperties(const VarObject& inArea);
        uint64_t fScriptFlags = 0;
        int32_t fNumProc = 0;
        int16_t fStyleSheet = -1;   // -1: none
        ovak::VString fFontName;
        int16_t fJust = 0, fSize = 12, fFace = 0;   // face bits 1 bold, 2 italic, 4 underline
        ovak::V8ZColor fForeColor, fBackColor;
        ovak::VString fVariableName, fObjectName, fDisplayFormat;
        int16_t fTimeFormat = 0, fDateFormat = 0;
        ovak::VString fDefaultValues;   // lines joined by carriage returns
    };
    // Whether a variable object is a scroll area that becomes a list box:
    // subtype 6, its name not ending with "sa#".
    static bool IsConvertedScrollArea(const LayoutObject& inObject);
    // The hierarchy level (0 the first) whose array property inID is (546
    // to 555, the ten levels), -1 for another property.
    static constexpr int32_t LevelOfProperty(ObjectProperty inID)
    {
        return inID >= 546 && inID <= 555 ? int32_t(inID) - 546 : -1;
    }
    // Gives a sub-object a name (ioName, made acceptable to the document:
    // the name given comes back in it).
    using NameAcceptor = std::function<void(ovak::VString& ioName, LayoutObject* ioObject)>;
    // Bit 0x10: sub-objects made now are named (the document after reading
    // a form); without it nothing is named (the conversion for running).
    static constexpr uint32_t kPostInit_Naming = 0x10;
    // Applies the settings of the scroll area the list box stands for:
    // column 1 shows its array with its events, method, font, alignment,
    // colours, formats and default values, is not enterable, and (with
    // naming) its column sub-object is named after the area
    // ("Items_Column1", made acceptable through inAccept). With naming,
    // footers without a name that an older list box asked names for are
    // named too ("Footer1" made acceptable).
    void PostInitialize(uint32_t inFlags, const NameAcceptor& inAccept = {});
    bool HasPendingScrollArea() const { return fScrollArea != nullptr; }
    // The default values of the scroll area: its pending settings take
    // them, else column 1 does.
    void SetDefaultValues(const ovak::VString& inValues);
    // Made from a scroll area and keeping its selection behaviour (select
    // with element 0, the one column extended, column dragging).
    bool GetScrollAreaCompatibilityMode() const
    {
        return fFromScrollArea && fSelectWithElem0 && fExtendsSingleColumn && fDragColumn;
    }
    // The row formulas by kind: 1 row style, 2 font colour, 3 background
    // colour, 4 meta information (the view's data styles 0 to 3). Another
    // kind has no formula (empty, nothing set, property -1); an empty text
    // takes the formula away.
    void GetFormula(int32_t inKind, ovak::VString& outText) const override;
    void SetFormula(int32_t inKind, const ovak::VString& inText) override;
    // The formula editor edits the row style, font colour and background
    // colour formulas (kinds 1 to 3).
    bool CanHandleFormula(int32_t inKind) const override { return inKind >= 1 && inKind <= 3; }
    static ObjectProperty GetPropertyForFormulaKind(int32_t inKind);
    // In a group of linked list boxes, only one draws its vertical scroll
    // bar: the view's vertical bar is shown (mode 1) or hidden (mode 0).
    void SetDrawScrollBarWhenLinked(bool inDraw);
    // The run-time record of a scroll area's run-time record (an active
    // record of control kind 6): the record of the list box made from the
    // area, with the area's method, no sub-object named, in that link group
    // (-1 none) drawing its vertical scroll bar or not; null when memory
    // ran out. The run-time reader's maker of scroll area records.
    static obj** RunningScrollAreaRecord(obj** inArea, int32_t inLinkGroup, bool inDrawsScrollBar);

    int GetObjectKind() const override { return 37; }
    // The run-time type of list boxes.
    int16_t GetObjectType() const override { return 22; }
    bool CanContainSubObject() const override { return true; }
    int GetVIObjKindForAutomaticFont() const { return 8; }

    // ---- Layout building: its columns, headers and footers are edited at
    // zoom 100 % only. Starting at a press selects the part under it alone
    // (and makes its column the anchor); finishing deselects every part;
    // a press meanwhile is a click on the part under it.
    bool IsLayoutBuildable(ILayoutEditor* inEditor) const override;
    void DoBeginLayoutBuilding(ILayoutEditor* inEditor, const ::Point* inFormPoint) override;
    void DoFinishLayoutBuilding(ILayoutEditor* inEditor) override;
    bool HandleMouseDown(ILayoutEditor* inEditor, ::Point inFormPoint, uint32_t inModifiers, int inClickCount) override;
    // The column menu at a secondary click: the part under the point is
    // selected alone first unless it is selected already; the menu shows
    // its commands enabled and checked as the parts selected allow.
    int32_t RunContextualMenu(ILayoutEditor* inEditor, ::Point inFormPoint, const ovak::VMouseEvent& inEvent) override;

    // ---- Stored form
    // Reads the "GDTL" chunk whose header is read. An older chunk goes on
    // with the list box's settings: they are read, then the "GRID" chunk
    // and the column chunks after it; the first chunk that is not the list
    // box's is left in outHeld (0 when none was read) for the form reader,
    // whose reading goes on from it.
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadObjectHolding(_GroupContext* ioContext, int32_t& outHeld);
    // Whether the chunk read last takes an "LBOX" chunk: an older one does not.
    bool TakesSettings() const { return fTakesSettings; }
    // Reads an "LBOX" chunk whose header is read: a count the chunk cannot
    // hold is refused (kIFFShortChunk) before anything is allocated; an
    // empty or unreadable bag leaves the list box with its defaults.
    [[nodiscard]] int32_t ReadSettings(_GroupContext* ioContext);
    // Writes "GDTL", then "LBOX" with the value bag.
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    // Reads a sub-object chunk ("GCOL", "GHDR", "GFTR") whose header is
    // read: the existing sub-object of its kind at the position it holds,
    // or null (outError: the chunk's error).
    VGridSubObject* ReadSubObject(_GroupContext* ioContext, int32_t& outError);

    // ---- The value bag ("listbox"). Saving first gives every grid column
    // its column sub-object's method. Loading takes what the frame chunk
    // does not carry; the sub-objects are built again from the view.
    [[nodiscard]] bool SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outElementName) const;
    void LoadFromBag(const ovak::VValueBag& inBag);
    // The same description through a writer or reader of any target (the
    // stored "LBOX" chunk is written and read as its bag stream this way).
    [[nodiscard]] bool SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outElementName) const;
    void LoadDescription(const ovak::VDescriptionReader& inElement);

    // ---- The run-time record: a list box record (type 22) that takes its
    // kind, method, events, visibility and drag settings from the value
    // bag and keeps it; null when memory ran out.
    obj** Convert2Obj() const;

    // ---- The compiler: the items a list box names, by item (0 the list
    // box's variable, 1 a column's data source, 2 a header's variable, 3 a
    // footer's, 4 to 6 the row style, font colour and background colour
    // data, 7 a header's icon variable, 8 the row control data, 9 the row
    // heights array; the column from 1 for items 1, 2, 3 and 7): the
    // variable's token name (empty for none), its range (1 process, 2
    // interprocess), its value type code and its method.
    void Get8ZCGridItemInfo(char inItem, int32_t inColumn, unsigned char (&outName)[256], uint8_t& outRange,
                            uint8_t& outType, int32_t& outMethod) const;
    // Declares one item: its declared type and flags follow its value type
    // (array types only for the main items); a method without a variable
    // is declared alone, an item with neither is left out.
    bool _SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor, char inItem, int32_t inColumn,
                           bool inMain) const;
    // The list box's variable, then each column's header, footer, header
    // icon and data source, then the row data, row control and heights.
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;

    // ---- Columns and sub-objects
    int32_t GetGridColumnCount() const;
    uint32_t GetColumnCount() const { return fColumnCount; }
    // Asks the view to insert or remove columns; the sub-objects follow
    // through the view's callbacks.
    void InsertColumns(int32_t inPosition, int32_t inCount);
    void RemoveColumns(int32_t inPosition, int32_t inCount);
    void MoveColumn(int32_t inFrom, int32_t inTo);
    // Scales every column's width to inPercent of what it is (the width
    // being tracked for a column the grid is widening to its frame), the
    // quotient truncated toward zero; nothing without a grid view.
    void ScaleColumns(int16_t inPercent);
    // The sub-object of that kind (1 column, 2 header, 3 footer) at the
    // position, or null.
    VGridSubObject* _GetSubObject(int32_t inPosition, int inKind) const;
    // A column, a header and a footer for each column of the view, named
    // after their grid elements.
    void _BuildSubObjectsList();
    void _BuildSelectionArrays();
    // Gives the grid column and the column sub-object the method.
    void SetColumnProc(int32_t inPosition, int32_t inMethod);
    const std::vector<bool>& _GetColumnsSelection() const { return fColumnSelection; }
    const std::vector<bool>& _GetHeadersSelection() const { return fHeaderSelection; }
    const std::vector<bool>& _GetFootersSelection() const { return fFooterSelection; }
    int32_t GetAnchorColumn() const { return fAnchorColumn; }

    // ---- Data kind (EGridKind): 0 arrays, 1 current selection, 2 named
    // selection, 3 collection. A change to arrays makes rows movable and
    // gives every column an array named after it; a change from arrays
    // stops rows moving and takes the columns' data sources away.
    EGridKind GetDataKind() const { return fDataKind; }
    void SetDataKind(EGridKind inKind);
    int32_t GetSourceTable() const override { return fSourceTable; }
    void SetSourceTable(int32_t inTable) { fSourceTable = inTable; }

    // The defaults of a list box drawn in the editor: the highlight set
    // "$ListboxSet", appearance 6, headers shown, footers hidden, both
    // scroll bars, grid lines in 0xAAAAAA, one column.
    void DefaultObject();

    // The list box's live view (owned as its hosted frame).
    VGridView* GetGridView() const { return fView; }
    // The array that gives each row its height, as the value bag names it
    // (one count for the caller); null when the list box names none.
    VGridData* CreateRowsHeightsData() const;
    // That array's name (empty for none), and a new array of that name
    // (none for an empty name) as the rows heights array.
    ovak::VString GetRowsHeightsArrayName() const;
    void SetRowsHeightsArray(const ovak::VString& inName);

    // ---- Column editing: the columns, headers and footers selected inside
    // the list box (each sub-object's selected flag mirrors its array).
    // The part (1 column, 2 header, 3 footer) and column under a point in
    // form coordinates, as DrawObject lays them out; false outside them.
    bool PartAt(::Point inPoint, int& outKind, int32_t& outPosition) const;
    // A primary-button click on a part, with the toolbox's modifiers (1
    // command, 2 shift): parts of the other kinds are deselected (the
    // anchor back to 1 when there were any); shift selects the parts of
    // the kind from the anchor to the position, the anchor staying;
    // command toggles the part and makes it the anchor; a plain click
    // selects the part alone and makes it the anchor, a double click also
    // shows the property list. A position that names no column changes
    // nothing (false).
    bool ClickPart(int inKind, int32_t inPosition, uint32_t inModifiers, int inClickCount);
    // The column commands of the list box's column menu, by their frame
    // message: 101 insert a column at the anchor column, 107 after it, 108
    // at 1, 109 after the last; 102 duplicate the anchor column in front
    // of it (the copy without the method, which the document copies); 103
    // delete the anchor column; 104 show or hide the columns marked
    // invisible; 105 merge the selected
    // columns into column 1 as the levels of a hierarchical column (arrays
    // only, column 1 selected), 106 split the hierarchical column back into
    // a column per level sharing its width; 110, 111 and 112 colour the
    // text, background or alternate background of the parts selected from
    // the colour panel; 113 turns the quick report features on or off. An
    // inserted or duplicated column is selected alone and becomes the
    // anchor. False for another message, when there is no column or part
    // to work on, or when the colour panel is cancelled.
    bool RunColumnCommand(int32_t inMessage);
    // The column menu ("LayoutGridContextualMenu") as it shows now: the
    // command IDs disabled and those checked, by the list box's kind,
    // hierarchy and the parts selected.
    void GetColumnMenuState(std::vector<std::string>& outDisabled, std::vector<std::string>& outChecked) const;
    // Selects (actions 0 replace and 1 add) or deselects (2) the parts of
    // a kind in [inFirst, inFirst + inCount).
    void _SelectSubObjects(int32_t inFirst, int32_t inCount, int inAction, int inKind);
    void _DeselectAllSubObject(int inKind);
    bool _IsSubObjectSelected(int32_t inPosition, int inKind) const;

    // Draws the list box as the editor shows it, moved by (inDH, inDV): the
    // header strip with each visible column's title (or its header's name),
    // one row showing each column's array (or its name), the footer strip,
    // each in its background and font colour, the grid lines in theirs,
    // the selected columns, headers and footers in the selection colour,
    // then the border of its appearance (a plain line without one).
    void DrawObject(ovak::VGraphicContext& ioContext, int inDH, int inDV) const;
    // The badges of its columns, headers and footers, in screen
    // coordinates through the editor, after the list box's own row of
    // badges (inOwnDrawn: that row drew something, so no badge starts
    // within 16 pixels of the list box's left edge): a footer's
    // calculation (0x20) or style sheet (0x40), a header's style sheet
    // (0x40), a column's method (1), its header's help tip (2), its style
    // sheet (0x40), its header's localized mark (0x100) or its entry
    // filter (0x80), the first that applies for each part, as the editor's
    // kinds shown ask. Half the size of the method badge, at the top left
    // of the part; nothing where it does not fit, without an editor, or
    // while the columns are being edited.
    void DrawSubObjectBadges(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, bool inOwnDrawn) const;

    // ---- Properties of the property list (the list box's own; others go to
    // the framed object): 431 sortable, 434 the number of columns, 437 and
    // 439 vertical and horizontal grid lines, 441 the data kind (choices 1
    // array, 2 current selection, 3 named selection, 4 collection), 444
    // the selection mode (choices 1 none, 2 single, 3 multiple), 448 the
    // static and 566 the locked columns, 449 the named selection, 450 the
    // highlight set, 498 movable rows, 545 hierarchical, 567 and 568
    // hidden headers and footers, 582 and 583 has headers and footers, 594
    // the double-click action (choices 1 none, 2 edit, 3 display), 595 the
    // detail form, 597 single-click edit, 598 hide empty rows, 616 to 619
    // the collection expressions; 230 to 237 and 580 the font and 442, 443
    // the backgrounds (given to every column, header and footer too), 438
    // and 440 the grid line colours, 433 the row height ("3l" lines, "40p"
    // pixels, a number alone in the present unit), 569 and 570 the header
    // and footer heights, 577 to 579 their units, 537 and 538 the scroll
    // bars (choices 1 automatic, 2 shown, 3 hidden), 600 proportional
    // column resizing, 615 the page selector (choice 2 on), 247 focusable,
    // 546 to 555 the arrays of a hierarchy's levels (column 1's arrays);
    // 445 to 447 the row style, font colour and background colour arrays,
    // 457 to 459 their expressions and 625 the meta information's, 539 the
    // row control array, 613 the selection highlight hidden, 620 automatic
    // row heights, 621 and 622 their least and greatest height (the other
    // following so that the least never passes the greatest), 623 and 624
    // their units, 601 the rows heights array.
    // 1 offered, -1 offered but not in the list box's present state, 0 not
    // offered; the ids of the framed object answer as it does. While the
    // columns are edited, the parts selected answer instead (0 with none).
    int CanHandleProperty(ObjectProperty inID) const override;
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    // A value out of range (a negative column count, an unknown choice) is
    // refused: nothing changes and the command gets the current value back.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;

    // Font and colour properties between a property command and a grid
    // font or colour, for the list box and its columns, headers and
    // footers: 231 the font name, 232 its size (1 to 32767), 233 to 235
    // bold, italic and underline, 236 the colour, 237 and 580 the
    // horizontal and vertical alignment (choices 1 automatic, 2 to 4 the
    // alignments 0 to 2); 442 and 443 the backgrounds of even and odd rows.
    // A colour number above 0xFFFFFF with the low bits 1 is the automatic
    // colour (read back as 0xFF000001); any other is 0x00BBGGRR. The
    // setters give the mask of the parts changed (VGridFont::FromFont,
    // VGridColor::FromColor), 0 for another id or a value out of range.
    // 230 the style sheet: a style sheet name of the database, an automatic
    // style sheet's name, or anything else for the default font.
    static int32_t SetFontProperty(ObjectProperty inID, const ovak::VJSONLayoutCommand& inCommand, VGridFont& ioFont,
                                   ovak::V8ZDatabase* inDatabase);
    static bool GetFontProperty(ObjectProperty inID, const VGridFont& inFont, ovak::VJSONLayoutCommand* ioCommand,
                                ovak::V8ZDatabase* inDatabase);
    // The database whose style sheets the fonts name (not owned; the
    // document holding the list box gives it).
    void SetDatabase(ovak::V8ZDatabase* inDatabase) { fDatabase = inDatabase; }
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    static int32_t SetColorProperty(ObjectProperty inID, const ovak::VJSONLayoutCommand& inCommand,
                                    VGridColor& ioColor);
    static bool GetColorProperty(ObjectProperty inID, const VGridColor& inColor, ovak::VJSONLayoutCommand* ioCommand);
    // The sub-objects selected while the columns are edited, columns, then
    // headers, then footers.
    std::vector<VGridSubObject*> SelectedSubObjects() const;

    // The settings of the value bag.
    bool fFromScrollArea = false;
    bool fShowInvisibleColumns = true;
    bool fSelectWithElem0 = false;
    bool fDrawScrollBarWhenLinked = true;
    bool fExtendsSingleColumn = false;
    bool fDragColumn = false;
    bool fSingleClickEdit = false;
    bool fHideEmptyRows = false;
    bool fHighlightMode = true;
    uint8_t fVisibilityMode = 0;
    ovak::VString fSelectionName, fSetName, fDetailForm;
    uint8_t fDoubleClickAction = 0;   // 0 none, 12 edit the record, 30 display it
    ovak::VString fDoubleClickActionName;
    ovak::VString fCollectionExpr, fCurrentItemExpr, fCurrentItemPosExpr, fSelectedItemsExpr;

    // ---- IGridViewController: the grid paints and answers clicks by its
    // defaults; column changes made by the view keep the sub-objects in step.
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
    int32_t DoFrameMessage(const ovak::VFrameMessage&) override;
    int32_t GetVisibleGridViewRect(Rect& outRect) override;
    // 0 while the list box itself makes the change, else 1.
    int32_t DoInsertColumns(int32_t inPosition, int32_t inCount) override;
    int32_t DoRemoveColumns(int32_t inPosition, int32_t inCount) override;
    int32_t DoMoveColumns(int32_t inFrom, int32_t inTo) override;
    int32_t ResolveStringResource(const ovak::VString& inText, ovak::VString& outText) const override;
    int32_t GetStyleInfo(const VGridFont&, ovak::VString&, double&, int32_t&) override;
    int32_t GetControllerDatabase(ovak::V8ZDatabase*& outDatabase) override;
    int32_t SetTransparentBack(bool inOn) override;
    int32_t DrawUpdateRegion() override { return 1; }
    int32_t InvalRegion() override { return 1; }
    VGridModel* GetGridModel() const override { return fModel.get(); }
    void SetGridModel(VGridModel* inModel) override;

private:
    // The setters of SetProperty's groups of ids, each as SetProperty
    // answers (false: not one of the group's ids).
    bool SetHeightProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                           bool& outRelayout);
    bool SetLevelProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                          bool& outRelayout);
    bool SetDataProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                         bool& outRelayout);
    bool SetViewProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                         bool& outRelayout);
    bool RefuseProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const;
    bool MakeHierarchy();
    bool CancelHierarchy();
    // The sub-objects become the children in that order.
    void SetSubObjects(const std::vector<VGridSubObject*>& inSubs);
    // The same, sorted by position, then column, header, footer.
    void SetSubObjectsInOrder(std::vector<VGridSubObject*> inSubs);
    void RemoveAllSubObjects();
    std::vector<VGridSubObject*> SubObjects() const;

    uint32_t fColumnCount = 0;
    int32_t fAnchorColumn = 1;
    std::vector<bool> fHeaderSelection, fFooterSelection, fColumnSelection;
    EGridKind fDataKind = kGrid_Array;
    int32_t fSourceTable = 1;
    bool fColumnOperation = false;   // the list box is changing the view's columns itself
    bool fTakesSettings = true;
    ovak::V8ZDatabase* fDatabase = nullptr;
    std::unique_ptr<VGridModel> fModel;
    VGridView* fView = nullptr;   // the hosted frame
    // The rows heights array element, kept as read when it names an array.
    ovak::VRefPtr<ovak::VValueBag> fRowsHeightsArray;
    // The settings of the scroll area the list box stands for, until they
    // are applied.
    std::unique_ptr<VScrollAreaProperties> fScrollArea;
    // An older list box whose footers are named at post-initialisation.
    bool fFooterNamesPending = false;
    bool fNamingSuppressed = false;

    void _ApplyScrollAreaProperties(const NameAcceptor& inAccept);
    void _AddFooterNames(const NameAcceptor& inAccept);
};
