// The widget types' defaults and templates, parsed from the built-in text.
#include "formeditor/VJsonWidgetDefaults.h"

#include <cstring>

#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"

namespace ovak {

namespace formeditor {
extern const char* const kDefaultJsonFormText;
}   // namespace formeditor

VJsonWidgetDefaultForm::VJsonWidgetDefaultForm()
{
    VJSONValue root;
    const char* text = formeditor::kDefaultJsonFormText;
    if (VJSONImporter::ParseUTF8(text, VSize(std::strlen(text)), root) == VE_OK && root.IsObject()) {
        fWidgets = VRefPtr<VJSONObject>(root.GetObject()->GetProperty(VString("widgets")).GetObject());
        fTemplates = VRefPtr<VJSONObject>(root.GetObject()->GetProperty(VString("templates")).GetObject());
    }
}

const VJsonWidgetDefaultForm& VJsonWidgetDefaultForm::Get()
{
    static const VJsonWidgetDefaultForm sForm;
    return sForm;
}

const VJSONObject* VJsonWidgetDefaultForm::GetWidget(const VJSONObject* inObject) const
{
    VString type;
    if (inObject == nullptr || !inObject->GetPropertyAsString(VJSONFormKeys::type, type))
        return nullptr;
    return GetWidget(type);
}

const VJSONObject* VJsonWidgetDefaultForm::GetWidget(const VString& inType) const
{
    if (!fWidgets)
        return nullptr;
    return fWidgets->GetProperty(inType).GetObject();
}

VJSONObject* VJsonWidgetTemplateMgr::GetWidget(const VString& inType)
{
    const VJsonWidgetDefaultForm& form = VJsonWidgetDefaultForm::Get();
    if (form.GetWidget(inType) == nullptr)
        return nullptr;
    VJSONValue copy(new VJSONObject);
    copy.GetObject()->Release();   // the value holds the one count
    if (form.fTemplates) {
        VJSONValue source = form.fTemplates->GetProperty(inType);
        VJSONCloner cloner;
        if (source.IsObject() && cloner.CloneValue(source, copy) != VE_OK)
            return nullptr;
    }
    VJSONObject* object = copy.GetObject();
    if (object == nullptr || !object->SetPropertyAsString(VJSONFormKeys::type, inType))
        return nullptr;
    object->Retain();
    return object;
}

}   // namespace ovak
