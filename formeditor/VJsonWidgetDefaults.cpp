// The widget types' defaults, read from the application's resources, and
// their templates, parsed from the built-in text.
#include "formeditor/VJsonWidgetDefaults.h"

#include <atomic>
#include <cstring>

#include "app/project/V8ZProductFolders.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"

namespace ovak {

namespace formeditor {
extern const char* const kTemplateJsonFormObjectsText;
}   // namespace formeditor

namespace {

constexpr VError kDefaultsNoResourcesFolder = MakeError(kCOMPONENT_TOOLBOX, 650);
constexpr VError kDefaultsNoFile = MakeError(kCOMPONENT_TOOLBOX, 600);
constexpr VError kDefaultsNotAnObject = MakeError(kCOMPONENT_TOOLBOX, 905);

std::atomic<VJsonWidgetDefaultForm*> sDefaultForm{nullptr};
std::mutex sDefaultFormInitMutex;

const VJSONObject* DefaultsTemplates()
{
    static const VRefPtr<VJSONObject> sTemplates = [] {
        VJSONValue root;
        const char* text = formeditor::kTemplateJsonFormObjectsText;
        if (VJSONImporter::ParseUTF8(text, VSize(std::strlen(text)), root) != VE_OK || root.GetObject() == nullptr)
            return VRefPtr<VJSONObject>();
        return VRefPtr<VJSONObject>(root.GetObject());
    }();
    return sTemplates.Get();
}

}   // namespace

VJsonWidgetDefaultForm::VJsonWidgetDefaultForm(bool inLoad)
{
    if (inLoad)
        (void)_Load();   // a failure is on the error stack; the next lookup tries again
}

VJsonWidgetDefaultForm::~VJsonWidgetDefaultForm()
{
    VJsonWidgetDefaultForm* self = this;
    (void)sDefaultForm.compare_exchange_strong(self, nullptr);
}

void VJsonWidgetDefaultForm::Init(bool inLoad)
{
    std::lock_guard<std::mutex> guard(sDefaultFormInitMutex);
    if (VJsonWidgetDefaultForm* form = sDefaultForm.load()) {
        form->Retain();
        if (inLoad)
            (void)form->_Load();
        return;
    }
    sDefaultForm.store(new VJsonWidgetDefaultForm(inLoad));
}

void VJsonWidgetDefaultForm::DeInit()
{
    std::lock_guard<std::mutex> guard(sDefaultFormInitMutex);
    if (VJsonWidgetDefaultForm* form = sDefaultForm.load())
        form->Release();
}

VJsonWidgetDefaultForm* VJsonWidgetDefaultForm::Get() { return sDefaultForm.load(); }

const VJSONObject* VJsonWidgetDefaultForm::GetDefaults(const VString& inType)
{
    const VJsonWidgetDefaultForm* form = Get();
    return form != nullptr ? form->GetWidget(inType) : nullptr;
}

const VJSONObject* VJsonWidgetDefaultForm::GetDefaults(const VJSONObject* inObject)
{
    const VJsonWidgetDefaultForm* form = Get();
    return form != nullptr ? form->GetWidget(inObject) : nullptr;
}

bool VJsonWidgetDefaultForm::_Load() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    if (fDefaultForm)
        return true;
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources)) {
        (void)vThrowError(kDefaultsNoResourcesFolder);
        return false;
    }
    VFile file(VFilePath(resources, VString("DefaultJsonForm.json")));
    if (!file.Exists()) {
        (void)vThrowError(kDefaultsNoFile);
        return false;
    }
    VString text;
    VJSONValue root;
    if (file.GetContentAsString(text, VTC_UTF_8) != VE_OK || VJSONImporter::ParseString(text, root) != VE_OK ||
        root.GetObject() == nullptr) {
        (void)vThrowError(kDefaultsNotAnObject);
        return false;
    }
    fDefaultForm = VRefPtr<VJSONObject>(root.GetObject());
    return true;
}

const VJSONObject* VJsonWidgetDefaultForm::GetWidget(const VJSONObject* inObject) const
{
    if (inObject == nullptr)
        return nullptr;
    VJSONValue typeValue = inObject->GetProperty(VJSONFormKeys::type);
    const VString* text = typeValue.GetStringPtr();
    if (text == nullptr)
        return nullptr;
    return GetWidget(*text);
}

const VJSONObject* VJsonWidgetDefaultForm::GetWidget(const VString& inType) const
{
    if (!_Load())
        return nullptr;
    // Once held, the object never changes: it is read without the lock.
    return fDefaultForm->GetProperty(inType).GetObject();
}

VJSONObject* VJsonWidgetTemplateMgr::GetWidget(const VString& inType)
{
    if (VJSONLayoutDocument::ObjectKindFromJSONKind(inType) < 0)
        return nullptr;
    VJSONValue copy(new VJSONObject);
    copy.GetObject()->Release();   // the value holds the one count
    if (const VJSONObject* templates = DefaultsTemplates()) {
        VJSONValue source = templates->GetProperty(inType);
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
