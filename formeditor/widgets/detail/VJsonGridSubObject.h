// The parts of a list box in the editor: its columns, their headers and
// their footers. Each is an object of the list box's JSON edited through
// the property list like a widget; its text style (font, colour and the
// two alignments) falls back on the list box's where the part does not
// set it, and that effective style becomes the font of the list box's
// grid. A header's or footer's width is its column's.
// VJsonWidgetListBox holds the parts of a "listbox" object: one column per
// element of "columns", with the "header" and "footer" objects it has.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "formeditor/VJsonLayoutObject.h"

class VGridFont;
class VGridView;

namespace ovak {

class VJsonWidgetListBox;

class VJsonGridSubObject : public VJsonLayoutObject {
public:
    enum e_listboxwordwrap : int32_t { e_lbwrap_none = 0, e_lbwrap_normal = 1 };
    enum e_truncatemode : int32_t { e_truncate_none = 0, e_truncate_withEllipsis = 1 };
    static bool Prop2Enum(const VString& inWord, e_listboxwordwrap& outValue, int& outError);
    static const char* Enum2Prop(const e_listboxwordwrap& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_truncatemode& outValue, int& outError);
    static const char* Enum2Prop(const e_truncatemode& inValue, int& outError);
    using VJsonLayoutObject::Enum2Prop;
    using VJsonLayoutObject::Prop2Enum;

    enum : ObjectProperty {
        kProp_Stroke = 236,
        kProp_TextAlign = 237,
        kProp_ColumnWidth = 451,
        kProp_VerticalAlign = 580
    };

    ~VJsonGridSubObject() override;

    bool IsSubObject() const override { return true; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    int GetVIObjKindForAutomaticFont() const override { return 8; }
    void UpdateJsonObject() override {}
    // A part read without a name gets one in the editor but keeps none in
    // its JSON (the form is saved as it was read), until the user names it;
    // a part the editor makes writes its name.
    void SetName(const VString& inName) override;
    void SetNameWritten(bool inOn) { fWriteName = inOn; }
    VJsonWidgetListBox* GetListBox() const { return fListBox; }
    int GetPos() const { return fPosition; }
    void SetPos(int inPosition) { fPosition = inPosition; }
    void SetPosByOffset(int inDelta) { fPosition += inDelta; }
    // The effective style into the grid's font; outChanged gets a bit per
    // setting given (0x2 name, 0x4 size, 0x8-0x20 faces, 0x40 colour, 0x80
    // and 0x100 alignments, 0x200 automatic style sheet).
    void UpdateVGridFont(VGridFont& ioFont, unsigned& outChanged);
    // Brings the list box's grid column of the part up to date after a
    // change of the property.
    virtual void UpdateGUI(ObjectProperty inID);
    // The list box changed its kind: what depended on the old kind goes
    // back to its default (nothing for a header).
    virtual void ListBoxKindChanged() {}

protected:
    VJsonGridSubObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, VJsonWidgetListBox* inListBox,
                       VGridView* inGridView, int inPosition);

    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoResetProperty(ObjectProperty inID) override;
    using VJsonLayoutObject::DoResetProperty;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    // The list box has a column at the part's position.
    bool HasColumn() const;
    // The column of a header or footer (null for a column).
    VJsonLayoutObject* ColumnOfPart() const;
    // The font keys whose own value stands (the family decides the theme).
    const VJSONFontSpec& FamilySpec() const;

    VJSONFontSpec fFont;
    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_VString fNameSlot;
    VJSONLayoutProp_StringEnum<e_textalign_h, VJsonLayoutObject> fTextAlign;
    VJSONLayoutProp_StringEnum<e_textalign_v, VJsonLayoutObject> fVerticalAlign;
    VJSONLayoutProp_ScriptFlags fEvents;   // a part's events stay in its JSON
    VJSONLayoutProp_VString fMethod;       // "method": the part's object method
    VJsonWidgetListBox* fListBox;
    VGridView* fGridView;
    int fPosition;
    bool fWriteName = true;
};

// A column: the variable or expression it shows ("dataSource"), its width
// within its limits ("width" 128, "minWidth" 0 and
// "maxWidth" 32767 when not given).
class VJsonGridSubObjectColumn : public VJsonGridSubObject {
public:
    enum : ObjectProperty {
        kProp_TextFormat = 170,
        kProp_NumberFormat = 171,
        kProp_DateFormat = 172,
        kProp_TimeFormat = 173,
        kProp_BooleanTrue = 174,
        kProp_BooleanFalse = 175,
        kProp_PictureFormat = 176,
        kProp_BooleanControl = 178,
        kProp_NumberControl = 182,
        kProp_KindChange = 441,
        kProp_Fill = 442,
        kProp_AlternateFill = 443,
        kProp_TypeHintArray = 512,
        kProp_ControlTitle = 514,
        kProp_StyledText = 522,
        kProp_TypeHintSelection = 529,
        kProp_WordWrap = 593,
        kProp_Truncate = 599,
        kProp_TypeHintCollection = 626,
        kProp_Enterable = 270,
        kProp_EntryFilter = 273,
        kProp_ChoiceList = 277,
        kProp_RequiredList = 278,
        kProp_ExcludedList = 279,
        kProp_Values = 280,
        kProp_RowStyleSource = 445,
        kProp_RowStrokeSource = 446,
        kProp_RowFillSource = 447,
        kProp_DataSourceOther = 455,
        kProp_RowStyleFormula = 457,
        kProp_RowStrokeFormula = 458,
        kProp_RowFillFormula = 459,
        kProp_ContextMenu = 523,
        kProp_SaveAs = 585,
        kProp_AutomaticInsertion = 587,
        kProp_MinWidth = 452,
        kProp_MaxWidth = 453,
        kProp_Resizable = 454,
        kProp_RowHeightAuto = 620
    };
    VJsonGridSubObjectColumn(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, VJsonWidgetListBox* inListBox,
                             int inPosition);
    int GetSubObjectKind() const override { return 1; }
    int32_t GetColumnWidth() const { return fColumnWidth.Get(); }
    int32_t GetMinWidth() const { return fMinWidth.Get(); }
    int32_t GetMaxWidth() const { return fMaxWidth.Get(); }
    bool IsResizable() const { return fResizable.Get(); }
    bool IsEnterable() const { return fEnterable.Get(); }
    bool HasAutomaticRowHeight() const { return fRowHeightAuto.Get(); }
    // The column's own background colours ("" when it has none).
    const VString& GetFill() const { return fFill.Get(); }
    const VString& GetAlternateFill() const { return fAlternateFill.Get(); }
    bool HasOwnFill() const { return !fFill.IsDefault(); }
    bool HasOwnAlternateFill() const { return !fAlternateFill.IsDefault(); }
    // The user resized the column in the grid: the width is stored, with
    // its undo record first when asked.
    void DoWidthChanged(int32_t inWidth, bool inWithUndo);

    // The hierarchy of a hierarchical list box lives in its first column:
    // its "dataSource" is then an array of variable names, one per level.
    // Only the column at position 1 has one; elsewhere these do nothing.
    bool IsHierarchical() const;
    // On: the data source becomes the first level; off: the first level
    // becomes the data source ("" without levels). No undo of their own.
    void SetHierarchical(bool inOn);
    int GetHierarchyLevelCount() const;
    VString GetHierarchicalVar(int inLevel) const;
    // A level from 0 to the count (the count appends); an empty text
    // removes the level; a "-" of a name becomes "_". False when refused.
    bool SetHierarchicalVar(int inLevel, const VString& inText);
    void AppendHierarchicalVar(const VString& inText);
    // What belongs to the old kind goes back to its default: the data
    // source, the value's type, its formats and how it shows.
    void ListBoxKindChanged() override;
    // The type of the column's values: its "dataSourceTypeHint".
    int GetEffectiveType() const;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    // The picture formats and the value kinds come from lists the editor
    // keeps once for every column.
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    using DataSourceFormula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;
    // A data source typed in the property list: refused while the column
    // holds levels, and of a kind the slot does not take (only variables
    // once the column held levels, until the next load).
    bool SetDataSourceText(VJSONLayoutCommand* ioCommand);

    DataSourceFormula fDataSource;
    VJSONLayoutProp_sLONG fColumnWidth;
    VJSONLayoutProp_sLONG fMinWidth;
    VJSONLayoutProp_sLONG fMaxWidth;
    VJSONLayoutProp_bool fEnterable;
    VJSONLayoutProp_bool fResizable;
    VJSONLayoutProp_bool fRowHeightAuto;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_VString fTextFormat, fTimeFormat, fDateFormat, fPictureFormat, fNumberFormat, fBooleanFormat;
    VJSONLayoutProp_VString fControlType;
    VJSONLayoutProp_StringEnum<e_listboxwordwrap, VJsonGridSubObject> fWordWrap;
    VJSONLayoutProp_VString fControlTitle;
    VJSONLayoutProp_StringEnum<e_truncatemode, VJsonGridSubObject> fTruncateMode;
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_VString fAlternateFill;
    VJSONLayoutProp_bool fStyledText;
    VJSONLayoutProp_VString fEntryFilter;
    VJSONLayoutProp_StringEnum<e_contextmenu, VJsonLayoutObject> fContextMenu;
    VJSONLayoutProp_VJSONValue fChoiceList, fValues, fRequiredList, fExcludedList, fSaveAs;
    VJSONLayoutProp_bool fAutomaticInsertion;
    VJSONLayoutProp_VString fRowStyleSource, fRowStrokeSource, fRowFillSource;
    // The slots a change of the list box's kind resets.
    std::vector<VJSONLayoutProp*> KindSlots();
};

// A header: its title ("text", which may name a localized string and
// which a new header takes from its name), its help tip, its icon with its
// placement and its variable ("dataSource"). The title the editor shows
// depends on the document's display mode of variables; it is cached until
// the document is activated again or the title, data source or name change.
class VJsonGridSubObjectHeader : public VJsonGridSubObject {
public:
    enum : ObjectProperty {
        kProp_DataSource = 241,
        kProp_Title = 242,
        kProp_Tooltip = 246,
        kProp_Icon = 352,
        kProp_IconPlacement = 461
    };
    VJsonGridSubObjectHeader(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, VJsonWidgetListBox* inListBox,
                             int inPosition);
    int GetSubObjectKind() const override { return 2; }
    const VString& GetTitle() const { return fTitle.Get(); }
    void _InitTitle();
    void SetName(const VString& inName) override;
    // Mode 2: the data source's name; mode 1: the title localized when it
    // names a string; otherwise the title as stored.
    VString GetTitleForDisplay();
    // 1 "left", 2 "right", 0 anything else.
    int GetIconLocation() const;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    VJSONLayoutProp_VString fTitle;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fIcon;
    VJSONLayoutProp_VString fIconPlacement;
    VJSONLayoutProp_VString fDataSource;
    VString fCachedTitle;
    uint32_t fCacheStamp = 0;   // 0: not computed
};

// A footer: the variable or expression it shows ("dataSource"), the
// calculation it shows at run time ("variableCalculation"), the type of
// its value with the display format of that type, its colour, word wrap,
// truncation and help tip.
class VJsonGridSubObjectFooter : public VJsonGridSubObject {
public:
    enum : ObjectProperty {
        kProp_TextFormat = 170,
        kProp_NumberFormat = 171,
        kProp_DateFormat = 172,
        kProp_TimeFormat = 173,
        kProp_PictureFormat = 176,
        kProp_TypeHint = 204,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_Fill = 442,
        kProp_Calculation = 565,
        kProp_WordWrap = 593,
        kProp_Truncate = 599,
    };
    VJsonGridSubObjectFooter(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, VJsonWidgetListBox* inListBox,
                             int inPosition);
    int GetSubObjectKind() const override { return 3; }
    // A calculation other than "none".
    bool HasVariableCalculation() const;
    // A calculation the new kind's list does not offer goes back to "none".
    void ListBoxKindChanged() override;
    const VString& GetFill() const { return fFill.Get(); }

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
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_StringEnum<e_truncatemode, VJsonGridSubObject> fTruncateMode;
    VJSONLayoutProp_StringEnum<e_listboxwordwrap, VJsonGridSubObject> fWordWrap;
    VJSONLayoutProp_VString fCalculation;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_VString fDataSource;
    VJSONLayoutProp_VString fTextFormat;
    VJSONLayoutProp_VString fTimeFormat;
    VJSONLayoutProp_VString fDateFormat;
    VJSONLayoutProp_VString fPictureFormat;
    VJSONLayoutProp_VString fNumberFormat;
};

}   // namespace ovak
