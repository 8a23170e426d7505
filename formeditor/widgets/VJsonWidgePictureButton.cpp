// The picture button widget: its slots, the counts and delay kept in
// range, the first frame drawn on the object, the size of one frame and
// the pictures dropped on it.
#include "formeditor/widgets/VJsonWidgePictureButton.h"

#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;
constexpr ::LayoutObject::ObjectProperty kUndoLabelDropPictureButton = 37;

bool PictureButtonScrapHasPicture(const VScrap& inScrap)
{
    return inScrap.IsDataAvailable(VString(SCRAP_KIND_VPICTURE_PROXY)) || inScrap.IsPictureAvailable();
}

}   // namespace

VJsonWidgePictureButton::VJsonWidgePictureButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgePictureButton::VJsonWidgePictureButton(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("pictureButton"))
{
    _InitProperties();
}

VJsonWidgePictureButton::~VJsonWidgePictureButton() = default;

void VJsonWidgePictureButton::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fAction, VString(), &K::action, true);
    InitProp(fPicture, VString(), &K::picture, true);
    InitProp(fColumnCount, 1, &K::columnCount, true);
    InitProp(fRowCount, 1, &K::rowCount, true);
    InitProp(fSwitchContinuously, false, &K::switchContinuously, true);
    InitProp(fLoopBackToFirstFrame, false, &K::loopBackToFirstFrame, true);
    InitProp(fSwitchWhenRollover, false, &K::switchWhenRollover, true);
    InitProp(fSwitchBackWhenReleased, false, &K::switchBackWhenReleased, true);
    InitProp(fUseLastFrameAsDisabled, false, &K::useLastFrameAsDisabled, true);
    InitProp(fFrameDelay, 0, &K::frameDelay, true);
    fShortcut._InitProperties(*this);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
}

void VJsonWidgePictureButton::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    fMethod.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    fPicture.Load(a);
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fDataSource, (VJSONLayoutProp*)&fAction, (VJSONLayoutProp*)&fTooltip,
          (VJSONLayoutProp*)&fColumnCount, (VJSONLayoutProp*)&fRowCount, (VJSONLayoutProp*)&fSwitchContinuously,
          (VJSONLayoutProp*)&fLoopBackToFirstFrame, (VJSONLayoutProp*)&fSwitchWhenRollover,
          (VJSONLayoutProp*)&fSwitchBackWhenReleased, (VJSONLayoutProp*)&fUseLastFrameAsDisabled,
          (VJSONLayoutProp*)&fFrameDelay})
        slot->Load(a);
    fShortcut.Load(a);
    fBorderStyle.Load(a);
    fPictureChanged = true;
}

VJSONLayoutProp* VJsonWidgePictureButton::Slot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_RowCount:
            return &fRowCount;
        case kProp_ColumnCount:
            return &fColumnCount;
        case kProp_SwitchContinuously:
            return &fSwitchContinuously;
        case kProp_LoopBackToFirstFrame:
            return &fLoopBackToFirstFrame;
        case kProp_SwitchWhenRollover:
            return &fSwitchWhenRollover;
        case kProp_SwitchBackWhenReleased:
            return &fSwitchBackWhenReleased;
        case kProp_UseLastFrameAsDisabled:
            return &fUseLastFrameAsDisabled;
        case kProp_FrameDelay:
            return &fFrameDelay;
        case kProp_Picture:
            return &fPicture;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_Action:
            return &fAction;
        default:
            return nullptr;
    }
}

void VJsonWidgePictureButton::SetVarName(const VString& inName)
{
    fDataSource.Set(inName, GetAccessor(), nullptr);
    SetDirtyForCompiler();
}

void VJsonWidgePictureButton::DoSetFormula(EFormulaKind inKind, const VString& inText)
{
    if (inKind == 0)
        SetVarName(inText);
}

void VJsonWidgePictureButton::DoGetFormula(EFormulaKind inKind, VString& outText)
{
    if (inKind == 0)
        GetVarName(outText);
}

void VJsonWidgePictureButton::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == kProp_Tooltip) {
        (void)HelpTips_GetProp(fTooltip, ioCommand);
        return;
    }
    if (VJSONLayoutProp* slot = Slot(inID))
        ioCommand->SetValue(*slot);
    else
        VJsonLayoutObject::DoGetProperty(inID, ioCommand);
}

bool VJsonWidgePictureButton::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                            bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSource:
            fDataSource.Set(*ioCommand, a);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return ioCommand->GetError() == 0;
        case kProp_Tooltip:
            return HelpTips_SetProp(ioCommand, fTooltip, outRefreshList, outRelayout);
        case kProp_RowCount:
        case kProp_ColumnCount:
            // A count below 1 becomes 1.
            if (ioCommand->GetLong() < 1) {
                ioCommand->SetLong(1, true);
                outRefreshList = true;
            }
            (inID == kProp_RowCount ? fRowCount : fColumnCount).Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_FrameDelay:
            // A negative delay becomes 0.
            if (ioCommand->GetLong() < 0) {
                ioCommand->SetLong(0, true);
                outRefreshList = true;
            }
            fFrameDelay.Set(*ioCommand, a);
            return true;
        case kProp_Picture:
            fPicture.Set(*ioCommand, a);
            fPictureChanged = true;
            outRelayout = true;
            return true;
        case kProp_BorderStyle:
            fBorderStyle.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_Action:
            fAction.Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        default:
            break;
    }
    if (VJSONLayoutProp* slot = Slot(inID)) {   // the five flags
        slot->Set(*ioCommand, a);
        return true;
    }
    return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

bool VJsonWidgePictureButton::DoResetProperty(ObjectProperty inID)
{
    VJSONLayoutProp* slot = Slot(inID);
    if (slot == nullptr)
        return VJsonLayoutObject::DoResetProperty(inID);
    slot->Default(GetAccessor());
    if (inID == kProp_Picture)
        fPictureChanged = true;
    if (inID == kProp_DataSource)
        SetDirtyForCompiler();
    return true;
}

VJSONUndo_JSONProp* VJsonWidgePictureButton::DoCreateUndoCommand(ObjectProperty inID)
{
    if (VJSONLayoutProp* slot = Slot(inID))
        return new VJSONUndo_JSONProp(this, inID, slot, true);
    return VJsonLayoutObject::DoCreateUndoCommand(inID);
}

bool VJsonWidgePictureButton::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    VJSONLayoutProp* slot = Slot(ioRecord.GetID());
    if (slot == nullptr)
        return VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
    slot->Reload(GetAccessor());
    if (ioRecord.GetID() == kProp_Picture) {
        // A dropped picture's record holds the grid too.
        fColumnCount.Reload(GetAccessor());
        fRowCount.Reload(GetAccessor());
        fPictureChanged = true;
    }
    return true;
}

V8ZPictureProxy* VJsonWidgePictureButton::UpdatePictureProxy() const
{
    if (fPictureChanged || fProxy.Get() == nullptr) {
        fProxy = VRefPtr<V8ZPictureProxy>(CreatePictureProxy(fPicture.Get()), false);
        fPictureChanged = false;
    }
    (void)fProxy->Synchronize();
    return fProxy.Get();
}

void VJsonWidgePictureButton::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                          const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    ioObj.fForeColor = V8ZColor::sBlackColor;
}

void VJsonWidgePictureButton::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                         short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VRect object;
    MacRectToVRect(rect, object);
    GCSetupDrawing(ioContext);
    widgetdrawing::DrawFirstFrame(ioContext, *UpdatePictureProxy(), object, fColumnCount.Get(), fRowCount.Get());
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        frame.Set8ZObjectType(17, false);
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, rect);
}

void VJsonWidgePictureButton::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    widgetdrawing::FrameBestSize(*UpdatePictureProxy(), fColumnCount.Get(), fRowCount.Get(), outWidth, outHeight);
}

bool VJsonWidgePictureButton::AllowDrop(const VScrap* inScrap, Point, bool inAlternateKey) const
{
    return inScrap != nullptr && !inAlternateKey && PictureButtonScrapHasPicture(*inScrap);
}

bool VJsonWidgePictureButton::HandleDrop(const VScrap& inScrap, Point)
{
    DragLeave();
    if (!PictureButtonScrapHasPicture(inScrap))
        return false;
    VJSONLayoutDocument* document = GetDocument();
    VRefPtr<V8ZPictureProxy> proxy(
        V8ZPictureProxy::CreateFromScrap(inScrap, document != nullptr ? document->GetDatabase() : nullptr, false),
        false);
    if (proxy.Get() == nullptr)
        return false;
    VString path;
    bool made = false;
    if (proxy->GetKind() == V8ZPictureProxy::kKind_ResourceFile || proxy->GetKind() == V8ZPictureProxy::kKind_Path)
        made = BuildPictureURL(proxy->GetURL(), path);
    else if (proxy->GetKind() == V8ZPictureProxy::kKind_Picture)
        made = CreateLocalPictureFromScrap(inScrap, GetName(), path);
    if (!made || path.IsEmpty())
        return false;   // neither a path of the form nor a saved file: nothing changes
    auto* record = new VJSONUndo_JSONProp(this, kProp_Picture, &fPicture, true);
    fPicture.Set(path, GetAccessor(), nullptr);
    fPictureChanged = true;
    if (fColumnCount.Get() == 0 && fRowCount.Get() == 0) {
        // A grid from the picture's shape.
        const int32_t w = proxy->GetWidth(), h = proxy->GetHeight();
        record->AddProperty(fColumnCount);
        record->AddProperty(fRowCount);
        fColumnCount.Set(w > h && h > 0 ? w / h : 1, GetAccessor(), nullptr);
        fRowCount.Set(h > w && w > 0 ? h / w : 1, GetAccessor(), nullptr);
    }
    if (document != nullptr) {
        document->StartUndoCommand(kUndoLabelDropPictureButton);
        document->AddUndoCommand(record);
    } else {
        delete record;
    }
    return true;
}

void VJsonWidgePictureButton::GetListExternalDependencies(std::vector<VString>& ioList) const
{
    ioList.push_back(fPicture.Get());
}

void VJsonWidgePictureButton::UpdateExternalDependencies(const std::vector<VString>& inList)
{
    if (inList.empty())
        return;
    fPicture.Set(inList.front(), GetAccessor(), nullptr);
    fPictureChanged = true;
}

}   // namespace ovak
