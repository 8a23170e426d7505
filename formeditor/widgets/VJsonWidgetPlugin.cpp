// The plug-in area widget: its slots, the advanced properties as Base64,
// and what the area's editor link (VPluginAreaLink) is told of it for the
// plug-in's introduction, drawing, extended properties and release.
#include "formeditor/widgets/detail/VJsonWidgetPlugin.h"

#include <algorithm>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/tokens/TokenFormat.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// The default of fTypeHint.
constexpr unsigned char kTypeHintInteger = 9;
// Compared with the first token of the data source in _IsHashVariable.
constexpr uint8_t kHashVariableToken = 35;

}   // namespace

VJsonWidgetPlugin::VJsonWidgetPlugin(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    // Called from this body because a virtual call made by the base constructor would not reach
    // this class's version. The slots must be set up before anything is read into them.
    _InitProperties();
}

// The type name given to the base is the same one widgetkind_Plugin registers; the two must stay
// equal.
VJsonWidgetPlugin::VJsonWidgetPlugin(VJSONLayoutDocument* inDocument) : VJsonLayoutObject(inDocument, VString("plugin"))
{
    _InitProperties();
}

VJsonWidgetPlugin::~VJsonWidgetPlugin() = default;

void VJsonWidgetPlugin::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fDataSource, VString(), &K::dataSource, false);
    InitProp(fMethod, VString(), &K::method, false);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, false);
    InitProp(fTypeHint, kTypeHintInteger, &K::dataSourceTypeHint, false);
    InitProp(fFocusable, false, &K::focusable, false);
    InitProp(fDragging, e_dd_none, &K::dragging, false);
    InitProp(fDropping, e_dd_none, &K::dropping, false);
    InitProp(fPluginAreaKind, VString(), &K::pluginAreaKind, false);
    InitProp(fCustomProperties, VJSONValue(), &K::customProperties, true);
    // The editor object reads, writes, resets and undoes these itself; the
    // border redraws the area. "focusable" is read and undone there, and
    // set and reset here, where the entry order follows it.
    constexpr uint32_t kAll = kAuto_Get | kAuto_Set | kAuto_Reset | kAuto_CreateUndo | kAuto_ApplyUndo | kAuto_Read;
    RegisterAutoProp(kProp_TypeHint, fTypeHint, kAll);
    RegisterAutoProp(kProp_Focusable, fFocusable, kAuto_Get | kAuto_CreateUndo | kAuto_ApplyUndo | kAuto_Read);
    RegisterAutoProp(kProp_Dragging, fDragging, kAll);
    RegisterAutoProp(kProp_Dropping, fDropping, kAll);
    RegisterAutoProp(kProp_BorderStyle, fBorderStyle, kAll | kAuto_RecomputeLimits);
    // Settled once here, so the kinds of formula the slot accepts are fixed before DoReadFromJson
    // loads it.
    fDataSource.SetAllowedKinds(DataSourceMustBeVariableName()
                                    ? _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>::kVariablesOnly
                                    : _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>::kAllKinds);
}

void VJsonWidgetPlugin::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();   // the automatic properties among them
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    // Must precede the Load of fDataSource, so that its text is read against the right database
    // and table. Both are null when the widget has no document.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fMethod.Load(a);
    fPluginAreaKind.Load(a);
    fCustomProperties.Load(a);
    // fCustomBytes is the decoded copy of fCustomProperties, so it can only be filled once that
    // slot is loaded.
    _CustomPropsFromJSON();
}

// ---- Properties

VJSONLayoutProp* VJsonWidgetPlugin::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_PluginAreaKind:
            return &fPluginAreaKind;
        case kProp_CustomProperties:
            return &fCustomProperties;
        default:
            return nullptr;
    }
}

// Setting or resetting the kind also empties the advanced properties. Undo therefore has to save
// both slots, or the old kind would come back without its properties.
void VJsonWidgetPlugin::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // A new area kind drops the previous kind's advanced properties.
    if (inID == kProp_PluginAreaKind)
        ioIDs.push_back(kProp_CustomProperties);
}

void VJsonWidgetPlugin::OwnSlotChanged(ObjectProperty inID)
{
    // The plug-in is shown fCustomBytes, not the slot, so the bytes must be decoded again when the
    // slot changes from outside.
    if (inID == kProp_CustomProperties)
        _CustomPropsFromJSON();
    VJsonLayoutObject::OwnSlotChanged(inID);
}

int VJsonWidgetPlugin::DoCanHandleProperty(ObjectProperty inID)
{
    switch (inID) {
        case kProp_PluginAreaKind:
            return 1;
        case kProp_CustomProperties:
            // The link is asked with the current facts, so the answer may differ after the area
            // kind or the data source changes.
            return fLink.CanExtendedProp(_Facts()) ? 1 : 0;
        default:
            return VJsonLayoutObject::DoCanHandleProperty(inID);
    }
}

bool VJsonWidgetPlugin::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                      bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_PluginAreaKind:
            fPluginAreaKind.Set(*ioCommand, a);
            fCustomProperties.Default(a);
            // The slot and its decoded bytes are emptied together; otherwise the new kind would be
            // handed the previous kind's data.
            fCustomBytes.clear();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_DataSource: {
            // Only a plain variable name may be the data source.
            const bool set = widgetdrawing::SetVariableDataSource(fDataSource, a, *ioCommand);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return set;
        }
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            // Has to follow the Set, because the entry order is worked out from the new value.
            AddOrRemoveFromEntryOrder();
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

bool VJsonWidgetPlugin::DoResetProperty(ObjectProperty inID)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_PluginAreaKind:
            fPluginAreaKind.Default(a);
            // Resetting the kind goes on to drop the advanced properties, while resetting those
            // alone leaves the kind untouched.
            [[fallthrough]];
        case kProp_CustomProperties:
            fCustomProperties.Default(a);
            fCustomBytes.clear();
            return true;
        case kProp_Focusable:
            fFocusable.Default(a);
            AddOrRemoveFromEntryOrder();
            return true;
        default:
            return VJsonLayoutObject::DoResetProperty(inID);
    }
}

void VJsonWidgetPlugin::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_Dragging:
        case kProp_Dropping:
            // Dragging and dropping offer the same choices, so one list serves both.
            _UpdateChoiceList(ioCommand, VString("OP_DragDrop::plugin"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        case kProp_TypeHint:
            _UpdateChoiceList(ioCommand, VString("plugin::dataSourceTypeHint"),
                              VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

// ---- The advanced properties' bytes

void VJsonWidgetPlugin::_CustomPropsFromJSON()
{
    // Emptied first, so that each early return below leaves no bytes from an earlier value.
    fCustomBytes.clear();
    const VJSONValue& value = fCustomProperties.Get();
    if (!value.IsString())
        return;
    VString text;
    value.GetString(text);
    if (text.IsEmpty())
        return;
    std::string bytes;
    // Decoding goes into a local string. Text that is not valid Base64 raises an error and leaves
    // fCustomBytes empty, while the slot keeps the text as it was.
    if (!vBase64Decode(text.ToStdString(), bytes)) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        return;
    }
    fCustomBytes = std::move(bytes);
}

// The reverse of _CustomPropsFromJSON, to be called after fCustomBytes changes. The bytes 1, 2, 3,
// for example, are stored as the text AQID.
void VJsonWidgetPlugin::_CustomPropsToJSON()
{
    VJSONFormPropsAccessor& a = GetAccessor();
    // With no bytes the slot simply stays at its default, and no empty string is stored.
    fCustomProperties.Default(a);
    if (!fCustomBytes.empty())
        fCustomProperties.Set(VJSONValue(VString(vBase64Encode(fCustomBytes))), a, nullptr);
}

// ---- The plug-in

VPluginAreaFacts VJsonWidgetPlugin::_Facts() const
{
    // Built afresh for each call to the link, so it reflects the slots as they are now. It must
    // not be kept: customData points into fCustomBytes, and fillLink captures this widget.
    VPluginAreaFacts facts;
    facts.areaKind = fPluginAreaKind.Get();
    facts.variable = fDataSource.Get();
    facts.objectName = GetName();
    facts.bounds = GetBounds();
    facts.interprocess = _IsHashVariable();
    const VJSONLayoutDocument* document = GetDocument();
    // Page and table are 0 when there is no document; the table is also 0 when the document has no
    // main table.
    facts.page = int16_t(document != nullptr ? document->GetCurrentPage() : 0);
    const VDB8ZTableProxy* table = document != nullptr ? document->GetCritRoot() : nullptr;
    facts.table = int16_t(table != nullptr ? table->GetTableNumber() : 0);
    // The pointer is valid only until fCustomBytes is next changed.
    if (!fCustomBytes.empty()) {
        facts.customData = reinterpret_cast<const uint8_t*>(fCustomBytes.data());
        facts.customSize = int32_t(fCustomBytes.size());
    }
    // Runs when the link calls it, so events and border style are read at that moment and not when
    // the facts are built.
    facts.fillLink = [this](lienobj& ioLink) {
        ioLink.events = fEvents.GetFlags();
        ioLink.borderStyle = int32_t(fBorderStyle.Get());
    };
    return facts;
}

bool VJsonWidgetPlugin::_IsHashVariable() const
{
    // A longer expression that merely starts with such a variable does not count; the whole source
    // must be a variable.
    if (fDataSource.GetFormulaKind() != fDataSource.kFormula_Variable)
        return false;
    calcrec** tokens = fDataSource.GetFormula();
    // The tokens are behind a handle, so both the handle and the pointer it holds are tested
    // before the first token is read.
    return tokens != nullptr && *tokens != nullptr && (*tokens)->tokens[0] == kHashVariableToken;
}

bool VJsonWidgetPlugin::EditPlugInProps()
{
    // The plug-in's answer goes into a separate buffer because the facts passed along with it
    // point into fCustomBytes.
    std::vector<uint8_t> bytes;
    // On false nothing has been touched yet: no undo step is opened and the properties stay as
    // they were.
    if (!fLink.EditProps(_Facts(), bytes))
        return false;
    if (VJSONLayoutDocument* document = GetDocument()) {
        document->StartUndoCommand(kProp_CustomProperties);
        // Made before the slot is rewritten, so that undo can restore the old text. It is created
        // only if there is a document to take it.
        document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_CustomProperties, &fCustomProperties, true));
    }
    // The bytes must be replaced first, since _CustomPropsToJSON writes the slot from them.
    fCustomBytes.assign(bytes.begin(), bytes.end());
    _CustomPropsToJSON();
    return true;
}

// ---- Drawing

void VJsonWidgetPlugin::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                    const VString* inTitle) const
{
    // The base runs first; type, style and colours set below override its choices.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // Framed as the other external areas are.
    ioObj.Set8ZObjectType(23, false);
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    ioObj.fForeColor = V8ZColor::sAutomaticLineColor;
    ioObj.fBackColor = V8ZColor::sAutomaticFillColor;
}

void VJsonWidgetPlugin::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    // The plug-in draws into this same context. Saving it here and restoring it right after keeps
    // its changes from reaching GCRestoreDrawing and whatever is drawn next.
    ioContext.SaveContext();
    _DrawPlugIn(ioContext, rect);
    (void)ioContext.RestoreContext();
    GCRestoreDrawing(ioContext);
}

void VJsonWidgetPlugin::_DrawPlugIn(VGraphicContext& ioContext, const Rect& inRect)
{
    (void)fLink.Draw(ioContext, inRect, _Facts());
    // Drawn after the plug-in so that the border is not covered by it. The result of the link's
    // drawing is ignored, so the border appears even if the plug-in drew nothing.
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, inRect, nullptr, nullptr);
        frame.VIDraw(&ioContext, 1);
    }
}

void widgetkind_Plugin()
{
    // Links the type name to this class; without the call the widget would not be registered under
    // "plugin".
    VJsonWidgets::RegisterWidget<VJsonWidgetPlugin>("plugin", 100, 100, VJsonWidgets::kBestSize);
}

}   // namespace ovak
