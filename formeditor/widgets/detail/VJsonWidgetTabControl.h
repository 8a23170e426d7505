// The tab control of a project form in the editor ("tab"): its labels (a
// choice list's name or an embedded array), their placement, the value
// variable with its type hint, the action, the memorized value, the tool
// tip and the font; drawn as a tab control with one tab per label.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgetTabControl : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 31;
    enum : ObjectProperty {
        kProp_DataSourceTypeHint = 204,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_LabelsPlacement = 544,
        kProp_MemorizeValue = 590,
        kProp_Action = 614,
        kProp_Labels = 630,
        kProp_EditLabels = 631,
    };

    VJsonWidgetTabControl(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetTabControl(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetTabControl() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    bool DataSourceMustBeVariableName() const override { return true; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    // The "labels" array (borrowed), or null for a list name or none.
    VJSONArray* GetEmbeddedChoiceList() const override;
    // Takes over the caller's count; null removes "labels".
    void SetEmbeddedChoiceList(VJSONArray* inArray) override;
    // The tab titles as drawn: the array's values, else one tab with the
    // data source (or the quoted name).
    std::vector<VString> GetTabTitles() const;
    bool AreTabsAtTheBottom() const;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONFontSpec fFont;
    VJSONLayoutProp_VJSONValue fLabels;
    VJSONLayoutProp_bool fMemorizeValue;
    VJSONLayoutProp_VString fLabelsPlacement;
};

}   // namespace ovak
