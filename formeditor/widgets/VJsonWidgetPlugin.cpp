// The plug-in area widget: its slots, the advanced properties as Base64,
// and the editor's events to the area's plug-in (initialisation, drawing
// into a bitmap, the advanced properties' question and edit, release).
#include "formeditor/widgets/VJsonWidgetPlugin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VTickClock.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

constexpr unsigned char kTypeHintInteger = 9;
constexpr uint8_t kHashVariableToken = 35;

// Offsets of the editor's initialisation record.
constexpr size_t kRecVersion = 0, kRecProperties = 16, kRecPropertiesSize = 24, kRecPage = 30, kRecTable = 32,
                 kRecWindow = 46, kRecNative = 54, kRecWindow2 = 62, kRecHashVariable = 78;

template <class T>
void Put(unsigned char* ioRecord, size_t inOffset, const T& inValue)
{
    std::memcpy(ioRecord + inOffset, &inValue, sizeof inValue);
}

template <class T>
T Take(const unsigned char* inRecord, size_t inOffset)
{
    T value{};
    std::memcpy(&value, inRecord + inOffset, sizeof value);
    return value;
}

EightZEventRecord MakeEvent(int16_t inWhat, uint64_t inMessage, bool inWithTicks)
{
    EightZEventRecord event{};
    event.what = inWhat;
    event.message = inMessage;
    event.when = inWithTicks ? VTickClock::GetTicks() : 0;
    return event;
}

uint64_t PointerMessage(const void* inPointer) { return uint64_t(reinterpret_cast<uintptr_t>(inPointer)); }

}   // namespace

VJsonWidgetPlugin::VJsonWidgetPlugin(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetPlugin::VJsonWidgetPlugin(VJSONLayoutDocument* inDocument) : VJsonLayoutObject(inDocument, VString("plugin"))
{
    _InitProperties();
}

VJsonWidgetPlugin::~VJsonWidgetPlugin() { _KillPlugIn(); }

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
    fDataSource.SetAllowedKinds(DataSourceMustBeVariableName()
                                    ? _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>::kVariablesOnly
                                    : _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>::kAllKinds);
}

void VJsonWidgetPlugin::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();   // the automatic properties among them
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fMethod.Load(a);
    fPluginAreaKind.Load(a);
    fCustomProperties.Load(a);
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

void VJsonWidgetPlugin::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // A new area kind drops the previous kind's advanced properties.
    if (inID == kProp_PluginAreaKind)
        ioIDs.push_back(kProp_CustomProperties);
}

void VJsonWidgetPlugin::OwnSlotChanged(ObjectProperty inID)
{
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
            return _CanExtendedProp() ? 1 : 0;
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
    fCustomBytes.clear();
    const VJSONValue& value = fCustomProperties.Get();
    if (!value.IsString())
        return;
    VString text;
    value.GetString(text);
    if (text.IsEmpty())
        return;
    std::string bytes;
    if (!vBase64Decode(text.ToStdString(), bytes)) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        return;
    }
    fCustomBytes = std::move(bytes);
}

void VJsonWidgetPlugin::_CustomPropsToJSON()
{
    VJSONFormPropsAccessor& a = GetAccessor();
    fCustomProperties.Default(a);
    if (!fCustomBytes.empty())
        fCustomProperties.Set(VJSONValue(VString(vBase64Encode(fCustomBytes))), a, nullptr);
}

// ---- The plug-in

bool VJsonWidgetPlugin::_PluginTakesEditorEvents(bool inAdvanced) const
{
    const VString& kind = fPluginAreaKind.Get();
    if (kind.IsEmpty())
        return false;
    const int32_t command = FindPluginCommandByName(kind);
    const V8ZPlugin* plugin = command > 0 ? GetPluginCommandPlugin(command) : nullptr;
    if (plugin == nullptr || !plugin->TakesEditorAreaEvents())
        return false;
    return !inAdvanced || plugin->OffersAdvancedProperties();
}

void VJsonWidgetPlugin::_FillLien()
{
    fLink.bounds = GetBounds();
    fLink.dataSource = fDataSource.Get();
    fLink.events = fEvents.GetFlags();
    fLink.borderStyle = int32_t(fBorderStyle.Get());
    fLink.controlKind = 11;
    jsonform::SetFormatText(&fLink, fPluginAreaKind.Get());
    fPrivateData = 0;
}

bool VJsonWidgetPlugin::_Send(void* ioEvent)
{
    const int16_t rect[4] = {fLink.bounds.top, fLink.bounds.left, fLink.bounds.bottom, fLink.bounds.right};
    return CallUserFromStruct(jsonform::FormatText(&fLink), rect, fLink.dataSource, fPrivateData, ioEvent, GetName());
}

bool VJsonWidgetPlugin::_IsHashVariable() const
{
    if (fDataSource.GetFormulaKind() != fDataSource.kFormula_Variable)
        return false;
    calcrec** tokens = fDataSource.GetFormula();
    return tokens != nullptr && *tokens != nullptr && (*tokens)->tokens[0] == kHashVariableToken;
}

void VJsonWidgetPlugin::_FillInitRecord(unsigned char* outRecord, void* inNativeContext) const
{
    std::memset(outRecord, 0, kInitRecordSize);
    Put(outRecord, kRecVersion, kInitRecordVersion);
    if (!fCustomBytes.empty()) {
        Put(outRecord, kRecProperties, static_cast<const void*>(fCustomBytes.data()));
        Put(outRecord, kRecPropertiesSize, int32_t(fCustomBytes.size()));
    }
    const VJSONLayoutDocument* document = GetDocument();
    Put(outRecord, kRecPage, int16_t(document != nullptr ? document->GetCurrentPage() : 0));
    const VDB8ZTableProxy* table = document != nullptr ? document->GetCritRoot() : nullptr;
    Put(outRecord, kRecTable, int16_t(table != nullptr ? table->GetTableNumber() : 0));
    // The editor runs headless or under a display the plug-in does not
    // draw into: it gets no window, and draws into the context at 54.
    Put(outRecord, kRecWindow, static_cast<void*>(nullptr));
    Put(outRecord, kRecWindow2, static_cast<void*>(nullptr));
    Put(outRecord, kRecNative, inNativeContext);
    outRecord[kRecHashVariable] = _IsHashVariable() ? 1 : 0;
}

void VJsonWidgetPlugin::_MakePlugIn()
{
    _FillLien();
    if (!_PluginTakesEditorEvents(false))
        return;
    alignas(8) unsigned char record[kInitRecordSize];
    _FillInitRecord(record, nullptr);
    EightZEventRecord event = MakeEvent(areaEditorInit, PointerMessage(record), true);
    (void)_Send(&event);
}

void VJsonWidgetPlugin::_KillPlugIn()
{
    if (fPrivateData != 0) {
        EightZEventRecord event = MakeEvent(areaEditorRelease, 0, true);
        (void)_Send(&event);
    }
    fPrivateData = 0;
    fLink.dataSource.Clear();
    fLink.bounds = Rect{0, 0, 0, 0};
    fLink.borderStyle = 0;
    std::memset(fLink.format, 0, sizeof fLink.format);
}

bool VJsonWidgetPlugin::_CanExtendedProp()
{
    _MakePlugIn();
    if (fPrivateData != 0) {
        EightZEventRecord event = MakeEvent(areaEditorHasPropertiesPriv, 0, false);
        return _Send(&event) && event.message == areaEditorHasPropertiesPriv;
    }
    if (!_PluginTakesEditorEvents(true))
        return false;
    EightZEventRecord event = MakeEvent(areaEditorHasProperties, 0, false);
    return _Send(&event) && event.message == areaEditorHasProperties;
}

bool VJsonWidgetPlugin::EditPlugInProps()
{
    _MakePlugIn();
    if (!_PluginTakesEditorEvents(false))
        return false;
    const bool withPrivate = fPrivateData != 0;
    alignas(8) unsigned char record[kInitRecordSize];
    _FillInitRecord(record, nullptr);
    EightZEventRecord event =
        MakeEvent(withPrivate ? areaEditorEditPriv : areaEditorEdit, PointerMessage(record), false);
    if (!_Send(&event) || event.modifiers != (withPrivate ? int(areaEditorEditPriv) : int(areaAnswerNoInit)))
        return false;
    // The plug-in's answer: its block and length. A length beyond the cap,
    // or a length without a block, is refused and changes nothing; the
    // block is handed back all the same for the plug-in to release.
    const auto* data = Take<const char*>(record, kRecProperties);
    const int32_t size = Take<int32_t>(record, kRecPropertiesSize);
    const bool taken = size <= kMaxCustomBytes && (size <= 0 || data != nullptr);
    if (taken) {
        if (VJSONLayoutDocument* document = GetDocument()) {
            document->StartUndoCommand(kProp_CustomProperties);
            document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_CustomProperties, &fCustomProperties, true));
        }
        fCustomBytes.clear();
        if (size > 0)
            fCustomBytes.assign(data, size_t(size));
    }
    EightZEventRecord done =
        MakeEvent(withPrivate ? areaEditorEditDonePriv : areaEditorEditDone, PointerMessage(data), false);
    (void)_Send(&done);
    if (!taken)
        return false;
    _CustomPropsToJSON();
    return true;
}

// ---- Drawing

void VJsonWidgetPlugin::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                    const VString* inTitle) const
{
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
    ioContext.SaveContext();
    _DrawPlugIn(ioContext, rect);
    (void)ioContext.RestoreContext();
    GCRestoreDrawing(ioContext);
}

void VJsonWidgetPlugin::_DrawPlugIn(VGraphicContext& ioContext, const Rect& inRect)
{
    VRect box;
    MacRectToVRect(inRect, box);
    _MakePlugIn();
    bool drew = false;
    const int32_t width = inRect.right - inRect.left, height = inRect.bottom - inRect.top;
    if (_PluginTakesEditorEvents(false) && width > 0 && height > 0) {
        VImageGraphicContext bitmap(width, height);
        void* native = bitmap.BeginNativeContext();
        if (native != nullptr) {
            alignas(8) unsigned char record[kInitRecordSize];
            _FillInitRecord(record, native);
            EightZEventRecord event =
                MakeEvent(fPrivateData != 0 ? areaEditorDraw : areaEditorDrawClassic, PointerMessage(record), true);
            if (fPrivateData == 0) {
                const VDB8ZTableProxy* table = GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr;
                event.modifiers = uint16_t(table != nullptr ? table->GetTableNumber() : 0);
                event.whereV = _IsHashVariable() ? 1 : 0;
            }
            // The plug-in draws at the bitmap's origin.
            fLink.bounds = Rect{0, 0, int16_t(height), int16_t(width)};
            const bool sent = _Send(&event);
            bitmap.EndNativeContext(native);
            fLink.bounds = GetBounds();
            std::vector<uint8_t> png;
            VRefPtr<VPictureData> picture;
            if (sent && event.message == areaAnswerDrew && bitmap.GetPNGBytes(png) &&
                VPictureData::Create(png.data(), png.size(), VString("png"), picture) == VE_OK &&
                picture.Get() != nullptr) {
                picture->Draw(ioContext, box, nullptr);
                drew = true;
            }
        }
    }
    if (!drew) {
        VString caption = fDataSource.Get();
        if (caption.IsEmpty()) {
            caption = VString("\"");
            caption.AppendString(GetName());
            caption.AppendString(VString("\""));
        }
        widgetdrawing::DrawObjectWithPicture(ioContext, box, VString(kPlaceholderPicture), caption);
    }
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, inRect, nullptr, nullptr);
        frame.VIDraw(&ioContext, 1);
    }
}

}   // namespace ovak
