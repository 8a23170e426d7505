// The combo box of a project form in the editor ("combo"): an entry area
// with a list of proposed values (a choice list's name or an embedded
// array), excluded values, automatic insertion, a placeholder and an entry
// filter, over what it shares with the drop-down list (the formats of the
// value types, the colour, the font); drawn as a combo box showing its
// variable's name.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/widgets/detail/VJsonWidgetValueList.h"

namespace ovak {

class VJsonWidgeComboBox : public VJsonWidgetValueList {
public:
    static constexpr int kObjectKind = 27;
    enum : ObjectProperty {
        kProp_EntryFilter = 273,
        kProp_ExcludedList = 279,
        kProp_AutomaticInsertion = 587,
        kProp_Placeholder = 589,
    };

    VJsonWidgeComboBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgeComboBox(VJSONLayoutDocument* inDocument);
    ~VJsonWidgeComboBox() override;

    int GetObjectKind() const override { return kObjectKind; }
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    const char* TypeHintChoiceList() const override { return "combo::dataSourceTypeHint"; }
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp_VString fPlaceholder;
    VJSONLayoutProp_bool fAutomaticInsertion;
    VJSONLayoutProp_VString fEntryFilter;
    VJSONLayoutProp_VJSONValue fExcludedList;
};

}   // namespace ovak
