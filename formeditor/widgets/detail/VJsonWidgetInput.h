// The input of a project form in the editor ("input"): an entry area bound
// to a variable, a field or an expression, whose value kind decides which
// display format, limits, default value and text options it offers (a new
// kind resets what no longer applies, in one undo step); drawn as an
// imitation entry area showing its data source, with its border and
// imitation scroll bars; a field dropped on it becomes its data source and
// value kind in one undo step.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

struct BinaryUnion;

namespace ovak {

class VJsonWidgetInput : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 13;
    static constexpr char kLayoutObjectType = 9;
    // The value kinds that decide the input's properties.
    enum : unsigned char {
        kKind_Number = 1,
        kKind_Date = 4,
        kKind_Undefined = 5,
        kKind_Boolean = 6,
        kKind_Integer = 9,
        kKind_Picture = 10,
        kKind_Time = 11,
        kKind_Text = 33,
    };
    enum : ObjectProperty {
        kProp_TextFormat = 170,
        kProp_NumberFormat = 171,
        kProp_DateFormat = 172,
        kProp_TimeFormat = 173,
        kProp_TrueText = 174,
        kProp_FalseText = 175,
        kProp_PictureFormat = 176,
        kProp_BlankIfNull = 183,
        kProp_DataSourceTypeHint = 204,
        kProp_Fill = 222,
        kProp_Stroke = 236,
        kProp_TextAlign = 237,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_Focusable = 247,
        kProp_Dragging = 249,
        kProp_Dropping = 250,
        kProp_HideFocusRing = 255,
        kProp_PrintFrame = 260,
        kProp_Enterable = 270,
        kProp_Spellcheck = 272,
        kProp_EntryFilter = 273,
        kProp_DefaultValue = 274,
        kProp_Min = 275,
        kProp_Max = 276,
        kProp_ChoiceList = 277,
        kProp_RequiredList = 278,
        kProp_ExcludedList = 279,
        kProp_KeyboardDialect = 283,
        kProp_OnMouseUp = 357,
        kProp_OnScroll = 414,
        kProp_BorderStyle = 517,
        kProp_StyledText = 522,
        kProp_ContextMenu = 523,
        kProp_ScrollbarHorizontal = 537,
        kProp_ScrollbarVertical = 538,
        kProp_Wordwrap = 542,
        kProp_Multiline = 543,
        kProp_ShowSelection = 558,
        kProp_StoreDefaultStyle = 559,
        kProp_Placeholder = 589,
        kProp_MemorizeValue = 590,
        kProp_TextAngle = 592,
        kProp_AllowFontColorPicker = 596,
    };

    VJsonWidgetInput(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetInput(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetInput() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    void GetVarName(VString& outName) const override { outName = fDataSource.GetForDisplay(); }
    void SetVarName(const VString& inName) override;

    // The data source text, analysed against the database, without an
    // editor command or undo (the editor's new input for a dropped field).
    void SetDataSource(const VString& inText);
    // A new value kind with the cascade of the property list, without a
    // command.
    void SetDataSourceTypeKind(unsigned char inKind);
    unsigned char GetDataSourceTypeKind() const { return fTypeHint.Get(); }
    // The display format of a value kind as the binary form's record;
    // false, the record untouched, for a kind without a format.
    bool GetLegacyFormat(unsigned char inKind, BinaryUnion& outFormat) const;
    const _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>& GetDataSourceFormula() const
    {
        return fDataSource;
    }

    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // A picture keeps its size; other kinds get whole text lines and a
    // width of at least 100.
    void BestSize(short& outWidth, short& outHeight) const override;
    // At least 1 by 1; applied, the height is whole text lines.
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inApply) override;
    // Dragged fields of the structure, unless the alternate key is down.
    bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const override;
    // The first dragged field becomes the data source and sets the value
    // kind, in one undo step.
    bool HandleDrop(const VScrap& inScrap, Point inWhere) override;

    // The standard picture format of the "pictureFormat" word (4 for other
    // kinds and an empty word).
    int GetPictureStdFormat() const;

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
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    // The display format slot of a value kind, null for kinds without one.
    VJSONLayoutProp_VString* FormatSlotOfKind(unsigned char inKind);
    const VJSONLayoutProp_VString* FormatSlotOfKind(unsigned char inKind) const
    {
        return const_cast<VJsonWidgetInput*>(this)->FormatSlotOfKind(inKind);
    }
    void ChangeKind(unsigned char inKind);
    // A new text angle: a turned input takes no entry and no scroll bar,
    // and its frame turns with it.
    void ChangeTextAngle(int inOldAngle);
    void SetRange(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    void SetBooleanText(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    // Whether an undo record of the property keeps the geometry too.
    static bool KeepsGeometry(ObjectProperty inID);
    short LineHeight() const;
    short RoundToLines(short inHeight) const;

    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONFontSpec fFont;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_bool fEnterable;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_bool fMemorizeValue;
    VJSONLayoutProp_bool fHideFocusRing;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarHorizontal;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarVertical;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_sLONG fTextAngle;
    VJSONLayoutProp_StringEnum<e_autoyesno, VJsonLayoutObject> fMultiline;
    VJSONLayoutProp_StringEnum<e_wordwrap, VJsonLayoutObject> fWordwrap;
    VJSONLayoutProp_bool fStyledText;
    VJSONLayoutProp_bool fStoreDefaultStyle;
    VJSONLayoutProp_bool fAllowFontColorPicker;
    VJSONLayoutProp_StringEnum<e_printframe, VJsonLayoutObject> fPrintFrame;
    VJSONLayoutProp_VJSONValue fPlaceholder;
    VJSONLayoutProp_StringEnum<e_textalign_h, VJsonLayoutObject> fTextAlign;
    VJSONLayoutProp_bool fSpellcheck;
    VJSONLayoutProp_StringEnum<e_contextmenu, VJsonLayoutObject> fContextMenu;
    VJSONLayoutProp_bool fShowSelection;
    VJSONLayoutProp_VString fTextFormat;
    VJSONLayoutProp_VString fTimeFormat;
    VJSONLayoutProp_VString fDateFormat;
    VJSONLayoutProp_VString fPictureFormat;
    VJSONLayoutProp_VString fNumberFormat;
    VJSONLayoutProp_VString fBooleanFormat;
    VJSONLayoutProp_VJSONValue fKeyboardDialect;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDragging;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDropping;
    VJSONLayoutProp_VString fEntryFilter;
    VJSONLayoutProp_VJSONValue fMin;
    VJSONLayoutProp_VJSONValue fMax;
    VJSONLayoutProp_VJSONValue fChoiceList;
    VJSONLayoutProp_VJSONValue fRequiredList;
    VJSONLayoutProp_VJSONValue fExcludedList;
    VJSONLayoutProp_VString fDefaultValue;
};

}   // namespace ovak
