// Drag contexts and the source reference of form-object drags.
#include "forms/runtime/VFormDragDrop.h"

#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "values/context/VFormContext.h"

using namespace ovak;

VFormDragContext::VFormDragContext(const VPoint& inMouse, const VScrap* inScrap, uint32_t inAction,
                                   VFormObject_runtime* inTarget)
    : fMouse(inMouse), fAction(inAction), fTarget(inTarget)
{
    if (inScrap != nullptr)
        fScrap.CopyFrom(*inScrap);
}

void VFormDragContext::GetMouseLocation(int32_t* outX, int32_t* outY) const
{
    if (outX != nullptr)
        *outX = int32_t(fMouse.x);
    if (outY != nullptr)
        *outY = int32_t(fMouse.y);
}

StDragContextInstaller::StDragContextInstaller(const VPoint& inMouse, const VScrap* inScrap, uint32_t inAction,
                                               VFormObject_runtime* inTarget)
    : fContext(inMouse, inScrap, inAction, inTarget)
{
    SetApplicationDragContext(&fContext);
}

StDragContextInstaller::~StDragContextInstaller()
{
    if (GetApplicationDragContext() == &fContext)
        SetApplicationDragContext(nullptr);
}

VFormDragContext* GetCurrentFormDragContext() { return dynamic_cast<VFormDragContext*>(GetApplicationDragContext()); }

void WriteDragSourceObjectReference(const VPoint& inWindowMouse, VScrap* ioScrap, VFormObject_runtime* inSource,
                                    int32_t inElement, uint32_t inContent)
{
    if (ioScrap == nullptr || inSource == nullptr)
        return;
    (void)ioScrap->PutPID();
    VRefPtr<VValueBag> reference = AdoptRef(new VValueBag);
    auto* context = dynamic_cast<VFormContext_runtime*>(inSource->GetFormContext());
    if (context != nullptr) {
        VRefPtr<VValueBag> form = AdoptRef(new VValueBag);
        (void)form->SetString(VValueBag::StKey("source_form_name"), context->GetFormName());
        (void)reference->AddElement(VValueBag::StKey("source_form"), form.Get());
    }
    const saisierec* z = inSource->GetZ();
    (void)reference->SetLong(VValueBag::StKey("source_user_task_id"), z != nullptr ? z->GetProcess8ZID() : 0);
    (void)reference->SetString(VValueBag::StKey("source_object_name"), inSource->GetName());
    (void)reference->SetLong(VValueBag::StKey("source_drag_element"), inElement);
    (void)reference->SetLong8(VValueBag::StKey("source_drag_content"), int64_t(inContent));
    if (const VDragDropSettings* settings = inSource->GetDragDropSettings()) {
        std::vector<VString> signatures;
        settings->GetDragSignatures(signatures);
        for (const VString& signature : signatures) {
            VRefPtr<VValueBag> element = AdoptRef(new VValueBag);
            (void)element->SetString(VValueBag::CDataAttributeName, signature);
            (void)reference->AddElement(VValueBag::StKey("source_drag_signature"), element.Get());
        }
    }
    const VRect rect = inSource->GetViewRect();
    (void)reference->SetLong(VValueBag::StKey("source_drag_hoffset"), int16_t(inWindowMouse.x - rect.x));
    (void)reference->SetLong(VValueBag::StKey("source_drag_voffset"), int16_t(inWindowMouse.y - rect.y));
    (void)ioScrap->PutBag(VString(SCRAP_KIND_FORM_OBJECT), *reference);
}

bool ReadDragSourceObjectReference(const VScrap& inScrap, VDragSourceInfos& outInfos)
{
    outInfos = VDragSourceInfos();
    VValueBag reference;
    if (!inScrap.GetBag(VString(SCRAP_KIND_FORM_OBJECT), reference))
        return false;
    (void)reference.GetString(VValueBag::StKey("source_object_name"), outInfos.fObjectName);
    int32_t value = 0;
    if (reference.GetLong(VValueBag::StKey("source_drag_element"), value))
        outInfos.fElement = value;
    if (reference.GetLong(VValueBag::StKey("source_user_task_id"), value))
        outInfos.fProcess = value;
    return true;
}

bool HasOwnDragSourceReference(const VScrap& inScrap)
{
    return inScrap.SamePID() && inScrap.IsDataAvailable(VString(SCRAP_KIND_FORM_OBJECT));
}
