// The object templates of the binary form editor's side: where the
// application keeps them (its preferences, written out at once when a
// template changes; built-in ones in the dialogs' component "runtime" and
// in the application's resources) and their reading, once per process,
// when the first binary form editor window opens.
#include "prefs/V8ZIUPrefsKeys.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VBlob.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "resources/VResourceChain.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

namespace {

// State shared by the whole process. fPreferences is a plain pointer that is not freed here, so
// its object must outlive the editor's use of it. fInited records that a reading was attempted,
// not that it succeeded.
struct lytm_Store {
    VPreferences* fPreferences = nullptr;
    std::function<bool()> fFlush;
    std::function<const VResourceChain*()> fResources;
    bool fInited = false;
};

constexpr uint32_t kLytm_ResourceType = FourCC("FOpt");
constexpr int16_t kLytm_ResourceID = 1001;

// The form "DEFAULT_OBJECTS" of a component, as stored: 0 when it has none.
int32_t lytm_FromComponent(V8ZDatabase& inComponent, std::vector<uint8_t>& outBytes)
{
    const VFormList* forms = inComponent.GetFormListOf(nullptr);
    VRefPtr<VFormInfo> info = AdoptRef(forms != nullptr ? forms->RetainFormInfo(VString("DEFAULT_OBJECTS")) : nullptr);
    IDBResourceStore* store = inComponent.GetFirstResourceStore();
    // A missing form counts as success with no bytes, so callers must check outBytes as well as
    // the result.
    if (!info || store == nullptr)
        return 0;
    VBlobWithPtr blob;
    bool swap = false;
    const int16_t err = store->GetResBlob(kFormResourceTypeFO8Z, info->GetFormID(), false, blob, &swap);
    if (err != 0)
        return err;
    const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
    // The bytes are copied because the blob ends with this function.
    outBytes.assign(data, data + blob.GetSize());
    return 0;
}

lytm_Store& lytm_TheStore()
{
    static lytm_Store store;
    return store;
}

}   // namespace

// Clearing fInited makes the next InitObjectTemplate read again from the new preferences. The
// resource provider is kept.
void LayoutEditor::SetTemplateStore(VPreferences* inPreferences, std::function<bool()> inFlush)
{
    lytm_Store& store = lytm_TheStore();
    store.fPreferences = inPreferences;
    store.fFlush = std::move(inFlush);
    store.fInited = false;
}

// Does not reset fInited, so the provider must be set before InitObjectTemplate to count in that
// reading.
void LayoutEditor::SetTemplateResources(std::function<const VResourceChain*()> inChain)
{
    lytm_TheStore().fResources = std::move(inChain);
}

// Looks in the preferences, then the component, then the resources. Returns -1 without
// preferences, which rules out the built-in templates too, and -2 when a stored value cannot be
// decoded or no source answers. A component's own error code is passed on unless a resource
// replaces it.
int32_t LayoutEditor::GetObjectsTemplate(std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    const lytm_Store& store = lytm_TheStore();
    if (store.fPreferences == nullptr)
        return -1;
    VString text;
    if (store.fPreferences->GetValue(IUPrefs::LayoutEditor::objects_template, text) && !text.IsEmpty()) {
        std::string bytes;
        // A damaged value ends the search; the built-in templates stand in only for an absent or
        // empty one.
        if (!vBase64Decode(text.ToStdString(), bytes))
            return -2;
        outBytes.assign(bytes.begin(), bytes.end());
        return 0;
    }
    int32_t result = -2;
    V8ZDatabase* dialogs = GetDialogsDatabase();
    if (V8ZDatabase* runtime = dialogs != nullptr ? dialogs->GetComponent(VString("runtime")) : nullptr)
        result = lytm_FromComponent(*runtime, outBytes);
    const VResourceChain* resources = store.fResources ? store.fResources() : nullptr;
    // The bytes are tested rather than the result, since a component without the form reports 0.
    if (outBytes.empty() && resources != nullptr) {
        if (char** handle = resources->GetResource(kLytm_ResourceType, kLytm_ResourceID)) {
            const auto* data = reinterpret_cast<const uint8_t*>(*handle);
            outBytes.assign(data, data + GetHandleSize(handle));
            // The handle is released only after its bytes and size have been read.
            VMacResourceMgr::Get()->ReleaseResource(handle);
            result = 0;
        }
    }
    return result;
}

// Later calls read nothing and only tell whether there are templates.
bool LayoutEditor::InitObjectTemplate()
{
    lytm_Store& store = lytm_TheStore();
    if (store.fInited)
        return !VIFFObjectTemplates::IsEmpty();
    // Set before the reading, so a failed attempt is not repeated for each window.
    store.fInited = true;
    // Without templates (or with damaged ones) objects take their classes'
    // defaults.
    VIFFObjectTemplates::Clear();
    std::vector<uint8_t> bytes;
    // Both tests are needed: the result can be 0 with nothing found.
    if (GetObjectsTemplate(bytes) != 0 || bytes.empty())
        return false;
    return VIFFObjectTemplates::Read(bytes.data(), bytes.size()) == kIFFOkay;
}

// Writes the current templates to the preferences, then flushes them. The flush's outcome is
// ignored, so 0 means stored, not necessarily written out.
int32_t LayoutEditor::SetObjectsTemplate()
{
    lytm_Store& store = lytm_TheStore();
    if (store.fPreferences == nullptr)
        return -1;
    if (!VIFFObjectTemplates::Store(*store.fPreferences))
        return -2;
    // Calling an empty std::function would throw, so the flush stays optional.
    if (store.fFlush)
        (void)store.fFlush();
    return 0;
}

}   // namespace ovak
