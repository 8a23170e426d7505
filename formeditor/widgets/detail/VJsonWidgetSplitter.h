// The splitter of a project form in the editor ("splitter"): a thin bar
// the user drags at run time to resize (or only move) the objects around
// it, bound to a variable that receives the offset. Its mode and its
// remembered value are handled by the editor object itself (automatic
// properties); a line colour applies to a solid or dotted border only.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgetSplitter : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 36;
    enum : ObjectProperty {
        kProp_Stroke = 224,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_SplitterMode = 511,
        kProp_BorderStyle = 517,
        kProp_MemorizeValue = 590,
    };
    enum e_splitter_mode : int32_t { e_splitter_resize = 0, e_splitter_move = 1 };

    // "resize" 0, "move" 1; any other word or value is an error (0 read).
    static bool Prop2Enum(const VString& inWord, e_splitter_mode& outValue, int& outError);
    static const char* Enum2Prop(const e_splitter_mode& inValue, int& outError);

    VJsonWidgetSplitter(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetSplitter(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetSplitter() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    bool DataSourceMustBeVariableName() const override { return true; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // The current size with its smaller side made 3: a bar across or down.
    void BestSize(short& outWidth, short& outHeight) const override;

    e_splitter_mode GetSplitterMode() const { return fSplitterMode; }

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    bool HasLineColour() const { return fBorderStyle == e_border_solid || fBorderStyle == e_border_dotted; }

    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_NumberedEnum<e_splitter_mode, VJsonWidgetSplitter> fSplitterMode;
    VJSONLayoutProp_bool fMemorizeValue;
    VJSONLayoutProp_VString fStroke;
};

}   // namespace ovak
