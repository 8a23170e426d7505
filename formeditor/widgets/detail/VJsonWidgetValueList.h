// What the combo box and the drop-down list of a project form share in the
// editor: a data source whose value is picked from a list (an embedded
// array or a named choice list), one display format per value type chosen
// by the type hint of its variable ("blankIfNull" inside the date and time
// formats), the colour, the font and the help tip; drawn as a combo box
// showing its data source.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgetValueList : public VJsonLayoutObject {
public:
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
        kProp_ChoiceList = 630,
        kProp_EditChoiceList = 631,
    };
    // The value kinds that have a display format.
    static constexpr unsigned char kArrayNumber = 14, kArrayDate = 17, kArrayTime = 32, kArrayText = 34;

    ~VJsonWidgetValueList() override;

    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    VJSONArray* GetEmbeddedChoiceList() const override;
    void SetEmbeddedChoiceList(VJSONArray* inArray) override;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    // The height the combo drawing needs for the caption; a width of 31 or
    // less becomes 100.
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    VJsonWidgetValueList(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    VJsonWidgetValueList(VJSONLayoutDocument* inDocument, const VString& inType);

    // The object type the drawing description gets once filled (0: none).
    virtual short ListObjectType() const { return 0; }
    // The choice list of the type hint in the property list.
    virtual const char* TypeHintChoiceList() const = 0;

    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

    // The display format of a value kind (14, 17, 32, 34), else null.
    VJSONLayoutProp_VString* FormatOfType(unsigned char inType);
    // The data source as the editor shows it on the object.
    void Caption(VString& outCaption) const;
    // The combo drawing of the object on the rectangle, with its caption.
    void DrawList(VGraphicContext& ioContext, const Rect& inRect) const;

    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONFontSpec fFont;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fTextFormat;
    VJSONLayoutProp_VString fTimeFormat;
    VJSONLayoutProp_VString fDateFormat;
    VJSONLayoutProp_VString fNumberFormat;
    VJSONLayoutProp_VJSONValue fChoiceList;
    VJSONLayoutProp_VString fStroke;
};

}   // namespace ovak
