// The drop-down list of a project form in the editor ("dropdown"): a list
// bound to a data source whose entries come from an embedded array or a
// referenced choice list, storing the chosen entry's value or its
// reference ("saveAs"), with a standard action, focus and a remembered
// value, over what it shares with the combo box; drawn as a drop-down
// list, or as a dotted outline when the form does not show it.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/widgets/detail/VJsonWidgetValueList.h"

namespace ovak {

class VJsonWidgeDropDown : public VJsonWidgetValueList {
public:
    static constexpr int kObjectKind = 28;
    enum : ObjectProperty {
        kProp_Display = 177,
        kProp_Focusable = 247,
        kProp_SaveAs = 585,
        kProp_MemorizeValue = 590,
        kProp_Action = 614,
    };

    VJsonWidgeDropDown(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgeDropDown(VJSONLayoutDocument* inDocument);
    ~VJsonWidgeDropDown() override;

    int GetObjectKind() const override { return kObjectKind; }
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    short ListObjectType() const override { return 26; }
    const char* TypeHintChoiceList() const override { return "dropdown::dataSourceTypeHint"; }
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;

private:
    // "saveAs" applies to a list referenced by name: a "choiceList" object
    // whose reference is a text.
    bool HasReferencedList() const;

    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_bool fMemorizeValue;
    VJSONLayoutProp_bool fDisplay;
    VJSONLayoutProp_VJSONValue fSaveAs;
};

}   // namespace ovak
