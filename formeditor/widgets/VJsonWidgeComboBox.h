// The combo box of a project form in the editor ("combo"): an entry area
// with a list of proposed values (a choice list's name or an embedded
// array), excluded values, automatic insertion, a placeholder, an entry
// filter, the colour, the font and one display format per value type,
// chosen by the type hint of its variable; drawn as a combo box showing
// its variable's name.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgeComboBox : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 27;
    enum : ObjectProperty {
        kProp_TextFormat = 170,
        kProp_NumberFormat = 171,
        kProp_DateFormat = 172,
        kProp_TimeFormat = 173,
        kProp_BlankIfNull = 183,
        kProp_DataSourceTypeHint = 204,
        kProp_Stroke = 236,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_EntryFilter = 273,
        kProp_ExcludedList = 279,
        kProp_AutomaticInsertion = 587,
        kProp_Placeholder = 589,
        kProp_ChoiceList = 630,
        kProp_EditChoiceList = 631,
    };

    VJsonWidgeComboBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgeComboBox(VJSONLayoutDocument* inDocument);
    ~VJsonWidgeComboBox() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    VJSONArray* GetEmbeddedChoiceList() const override;
    void SetEmbeddedChoiceList(VJSONArray* inArray) override;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    // The format of a value type (14, 17, 32, 34), else null.
    VJSONLayoutProp_VString* FormatOfType(unsigned char inType);
    void Caption(VString& outCaption) const;

    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONFontSpec fFont;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fPlaceholder;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fTextFormat;
    VJSONLayoutProp_VString fTimeFormat;
    VJSONLayoutProp_VString fDateFormat;
    VJSONLayoutProp_VString fNumberFormat;
    VJSONLayoutProp_VJSONValue fChoiceList;
    VJSONLayoutProp_bool fAutomaticInsertion;
    VJSONLayoutProp_VString fEntryFilter;
    VJSONLayoutProp_VJSONValue fExcludedList;
    VJSONLayoutProp_VString fStroke;
};

}   // namespace ovak
