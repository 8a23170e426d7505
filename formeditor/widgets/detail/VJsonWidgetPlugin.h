// The plug-in area of a project form in the editor ("plugin"): a rectangle
// whose content belongs to the plug-in that declares its area kind
// ("pluginAreaKind"). Its design-time data ("customProperties") is kept as
// Base64 text in the form and as bytes here. In the editor the widget talks
// to its plug-in through the plug-in interface's area call: it initialises
// the plug-in for the area before each drawing, question and edit, lets it
// draw into a bitmap of the area, asks whether it has advanced properties,
// lets it edit them, and tells it to release the area when the widget goes.
// A kind without a plug-in that takes editor events draws a placeholder.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <string>

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "formeditor/shared/detail/VPluginAreaLink.h"
#include "forms/records/VFormRecords.h"

namespace ovak {

class VJsonWidgetPlugin : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 100;
    enum : ObjectProperty {
        kProp_PluginAreaKind = 202,
        kProp_CustomProperties = 203,
        kProp_TypeHint = 204,
        kProp_DataSource = 241,
        kProp_Focusable = 247,
        kProp_Dragging = 249,
        kProp_Dropping = 250,
        kProp_BorderStyle = 517,
    };
    static constexpr int32_t kMaxCustomBytes = VPluginAreaLink::kMaxCustomBytes;
    static constexpr size_t kInitRecordSize = VPluginAreaLink::kInitRecordSize;
    static constexpr int16_t kInitRecordVersion = VPluginAreaLink::kInitRecordVersion;
    static constexpr const char* kPlaceholderPicture = VPluginAreaLink::kPlaceholderPicture;

    VJsonWidgetPlugin(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetPlugin(VJSONLayoutDocument* inDocument);
    // Tells the plug-in to release the area (when it has private data).
    ~VJsonWidgetPlugin() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    bool DataSourceMustBeVariableName() const override { return true; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

    // Lets the plug-in edit the area's advanced properties: true when it
    // accepted, the new bytes then written to "customProperties" in one
    // undo step; false changes nothing.
    bool EditPlugInProps();

    // The advanced properties' bytes, as decoded from "customProperties".
    const std::string& GetCustomBytes() const { return fCustomBytes; }
    // Whether the area's plug-in was found and took the last initialisation.
    bool HasPrivateData() const { return fLink.HasAreaData(); }

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoResetProperty(ObjectProperty inID) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    // What the plug-in is told of the area at each call.
    VPluginAreaFacts _Facts() const;
    bool _IsHashVariable() const;
    // The plug-in's drawing or its placeholder, then the border.
    void _DrawPlugIn(VGraphicContext& ioContext, const Rect& inRect);
    // The bytes from "customProperties" (Base64; a text that does not
    // decode reports an error and leaves them empty) and back.
    void _CustomPropsFromJSON();
    void _CustomPropsToJSON();

    VJSONLayoutProp_ScriptFlags fEvents;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDragging;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDropping;
    VJSONLayoutProp_VString fPluginAreaKind;
    VJSONLayoutProp_VJSONValue fCustomProperties;

    // Introduced again before each drawing, question and edit.
    VPluginAreaLink fLink{VPluginAreaLink::Introduction::kEachCall};
    std::string fCustomBytes;
};

}   // namespace ovak
