// The hierarchical list of a project form in the editor ("list"): a list
// bound to a variable whose items come from the list given by "list", with
// single or multiple selection, scroll bars, colours, a font, drag and
// drop modes and an entry filter; drawn as its variable's name in a box
// with imitation scroll bars, at a height of whole lines.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgetList : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 26;
    enum : ObjectProperty {
        kProp_DataSourceTypeHint = 204,
        kProp_Fill = 222,
        kProp_Stroke = 236,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_Focusable = 247,
        kProp_Dragging = 249,
        kProp_Dropping = 250,
        kProp_HideFocusRing = 255,
        kProp_Enterable = 270,
        kProp_EntryFilter = 273,
        kProp_List = 277,
        kProp_SelectionMode = 462,
        kProp_BorderStyle = 517,
        kProp_ScrollbarHorizontal = 537,
        kProp_ScrollbarVertical = 538,
    };
    enum e_list_selectionmode : int32_t { e_selection_single = 0, e_selection_multiple = 1 };

    // "single" 0, "multiple" 1; any other word or value is an error (0 read).
    static bool Prop2Enum(const VString& inWord, e_list_selectionmode& outValue, int& outError);
    static const char* Enum2Prop(const e_list_selectionmode& inValue, int& outError);

    VJsonWidgetList(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetList(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetList() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    bool DataSourceMustBeVariableName() const override { return true; }
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // At least 65 high, rounded up to whole lines of its font; a width of 0
    // becomes 100.
    void BestSize(short& outWidth, short& outHeight) const override;
    // At least 1 by 1; applied, the height is whole lines (one at least).
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inApply) override;

    e_list_selectionmode GetSelectionMode() const { return fSelectionMode; }

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    // The line height of the object's font (0 when it gives none).
    short LineHeight() const;

    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_bool fEnterable;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONFontSpec fFont;
    VJSONLayoutProp_bool fHideFocusRing;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarHorizontal;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarVertical;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDragging;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDropping;
    VJSONLayoutProp_VString fEntryFilter;
    VJSONLayoutProp_VJSONValue fList;
    VJSONLayoutProp_NumberedEnum<e_list_selectionmode, VJsonWidgetList> fSelectionMode;
};

}   // namespace ovak
