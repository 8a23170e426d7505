// The widget types' defaults and their templates, read from the
// application's resources.
#include "formeditor/VJsonWidgetDefaults.h"

#include <atomic>
#include <cstring>

#include "project/V8ZProductFolders.h"
#include "formeditor/VFormObjectKindFiles.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"

namespace ovak {

namespace {

constexpr VError kDefaultsNoResourcesFolder = MakeError(kCOMPONENT_TOOLBOX, 650);
constexpr VError kDefaultsNoFile = MakeError(kCOMPONENT_TOOLBOX, 600);
constexpr VError kDefaultsNotAnObject = MakeError(kCOMPONENT_TOOLBOX, 905);

// Atomic so that Get and the static lookups can read the pointer without taking the mutex below,
// which only Init and DeInit hold.
std::atomic<VJsonWidgetDefaultForm*> sDefaultForm{nullptr};
std::mutex sDefaultFormInitMutex;

}   // namespace

VJsonWidgetDefaultForm::VJsonWidgetDefaultForm(bool inLoad)
{
    if (inLoad)
        (void)_Load();   // a failure is on the error stack; the next lookup tries again
}

VJsonWidgetDefaultForm::~VJsonWidgetDefaultForm()
{
    // compare_exchange_strong writes the current value into its first argument when it fails, so
    // it needs a local variable rather than this. The slot is cleared only if it still points at
    // this instance. DeInit holds sDefaultFormInitMutex while the last release runs this, so
    // taking that mutex here would deadlock.
    VJsonWidgetDefaultForm* self = this;
    (void)sDefaultForm.compare_exchange_strong(self, nullptr);
}

void VJsonWidgetDefaultForm::Init(bool inLoad)
{
    std::lock_guard<std::mutex> guard(sDefaultFormInitMutex);
    // Two Init calls leave one instance with two counts, so it takes two DeInit calls to destroy
    // it. The slot is tested under the mutex; otherwise two first calls could each make an
    // instance.
    if (VJsonWidgetDefaultForm* form = sDefaultForm.load()) {
        form->Retain();
        if (inLoad)
            (void)form->_Load();
        return;
    }
    // With inLoad the constructor reads the file before the pointer is stored, so until then Get
    // still returns null to other tasks.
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
    // While the file cannot be loaded, each lookup runs _Load again and throws again. Without this
    // guard, declared before the lookup, a document reading many properties would pile up one
    // error per lookup.
    StErrorDrop drop;
    const VJsonWidgetDefaultForm* form = Get();
    return form != nullptr ? form->GetWidget(inType) : nullptr;
}

const VJSONObject* VJsonWidgetDefaultForm::GetDefaults(const VJSONObject* inObject)
{
    StErrorDrop drop;
    const VJsonWidgetDefaultForm* form = Get();
    return form != nullptr ? form->GetWidget(inObject) : nullptr;
}

bool VJsonWidgetDefaultForm::_Load() const
{
    // Held for the whole read: a second task arriving meanwhile waits, then finds fDefaultForm set
    // and returns at once. A failure leaves fDefaultForm null, which is what makes the next call
    // try again.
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
    // The order matters: the text is parsed only once it was read, and root is examined only once
    // it was parsed. An unreadable file, malformed JSON and a root such as an array all end in the
    // same error.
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
    // The string pointer taken next points into this value, so the value must stay in scope until
    // the lookup by type word has returned.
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

VJsonWidgetTemplateMgr VJsonWidgetTemplateMgr::sInstance;

VJsonWidgetTemplateMgr::~VJsonWidgetTemplateMgr() = default;

// Unlike _Load above, it throws no error of its own: a caller learns of a failure only by finding
// outTemplates unchanged, so it should pass in an empty reference.
void VJsonWidgetTemplateMgr::_LoadTemplate(const VString& inFileName, VRefPtr<VJSONObject>& outTemplates)
{
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return;
    VFile file(VFilePath(resources, inFileName));
    if (!file.Exists())
        return;
    VString text;
    VJSONValue root;
    if (file.GetContentAsString(text, VTC_UTF_8) != VE_OK || VJSONImporter::ParseString(text, root) != VE_OK ||
        root.GetObject() == nullptr)
        return;
    outTemplates = VRefPtr<VJSONObject>(root.GetObject());
}

// Takes no lock itself: GetWidget calls it with fMutex held, and locking that non-recursive mutex
// again here would deadlock. Any other caller must hold fMutex too.
void VJsonWidgetTemplateMgr::_LoadObjectTemplateIfNecessary() const
{
    if (fTemplates)
        return;
    // Assembled in a local reference and stored in fTemplates only at the end, after the merge and
    // the column entry, because a non-null fTemplates means the work is complete and is never
    // redone until Reset.
    VRefPtr<VJSONObject> templates;
    _LoadTemplate(VString(kFileName), templates);
    if (!templates)
        return;   // tried again at the next request
    // The kinds' own templates stand for the shared ones of their words.
    VFilePath resources;
    // Merged before the column is derived, so that a list box template coming from a kind's own
    // file also supplies the new column.
    if (GetToolboxFolderPath(FourCC("RSRC"), resources))
        VFormObjectKindFiles::MergeTemplates(resources, *templates);
    // A new list box column starts as the list box's first one.
    const VJSONValue listbox = templates->GetProperty(VJSONFormKeys::listbox);
    const VJSONObject* listboxObject = listbox.GetObject();
    const VJSONValue columns = listboxObject != nullptr ? listboxObject->GetProperty(VString("columns")) : VJSONValue();
    const VJSONArray* array = columns.GetArray();
    // With columns [A, B] the entry "listboxColumn" becomes a copy of A. When columns is missing,
    // empty or starts with something other than an object, no entry is made here.
    if (array != nullptr && array->GetCount() > 0 && array->GetAt(0).IsObject()) {
        VJSONValue column;
        // Cloned so that the column entry and the list box template do not share one object.
        VJSONCloner cloner;
        if (cloner.CloneValue(array->GetAt(0), column) == VE_OK)
            (void)templates->SetProperty(VString("listboxColumn"), column);
    }
    fTemplates = templates;
}

void VJsonWidgetTemplateMgr::Reset()
{
    // A GetWidget already past its own lock holds a count on the old templates and finishes its
    // copy from them.
    std::lock_guard<std::mutex> guard(fMutex);
    fTemplates = nullptr;
}

VJSONObject* VJsonWidgetTemplateMgr::GetWidget(const VString& inType) const
{
    // This local count keeps the templates alive if Reset runs during the copy, so the cloning
    // below can be done without the lock.
    VRefPtr<VJSONObject> templates;
    {
        std::lock_guard<std::mutex> guard(fMutex);
        _LoadObjectTemplateIfNecessary();
        templates = fTemplates;
    }
    if (!templates)
        return nullptr;
    const VJSONValue source = templates->GetProperty(inType);
    if (!source.IsObject())
        return nullptr;
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneValue(source, copy) != VE_OK || copy.GetObject() == nullptr)
        return nullptr;
    VJSONObject* object = copy.GetObject();
    // The count handed to the caller; copy gives up its own when the function returns.
    object->Retain();
    return object;
}

VJSONObject* VJsonWidgetTemplateMgr::NewWidgetJSON(const VString& inType)
{
    // Checked before the template is looked up, so a word that has a template but is no known
    // object kind, such as "listboxColumn" if it is not one, yields null.
    if (VJSONLayoutDocument::ObjectKindFromJSONKind(inType) < 0)
        return nullptr;
    VRefPtr<VJSONObject> object = AdoptRef(sInstance.GetWidget(inType));
    if (!object)
        object = AdoptRef(new VJSONObject);
    // Set after the copy, so it replaces whatever "type" the template carries. Without a template
    // the result holds this one property. On failure the reference releases the object; on success
    // Forget passes its count to the caller.
    if (!object->SetPropertyAsString(VJSONFormKeys::type, inType))
        return nullptr;
    return object.Forget();
}

}   // namespace ovak
