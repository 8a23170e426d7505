// The object templates of the binary form editor's side: where the
// application keeps them (its preferences, written out at once when a
// template changes) and their reading, once per process, when the first
// binary form editor window opens.
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFObjectTemplates.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

namespace {

struct lytm_Store {
    VPreferences* fPreferences = nullptr;
    std::function<bool()> fFlush;
    bool fInited = false;
};

lytm_Store& lytm_TheStore()
{
    static lytm_Store store;
    return store;
}

}   // namespace

void LayoutEditor::SetTemplateStore(VPreferences* inPreferences, std::function<bool()> inFlush)
{
    lytm_Store& store = lytm_TheStore();
    store.fPreferences = inPreferences;
    store.fFlush = std::move(inFlush);
    store.fInited = false;
}

bool LayoutEditor::InitObjectTemplate()
{
    lytm_Store& store = lytm_TheStore();
    if (store.fInited)
        return !VIFFObjectTemplates::IsEmpty();
    store.fInited = true;
    // Without stored templates (or with damaged ones) objects take their
    // classes' defaults.
    VIFFObjectTemplates::Clear();
    return store.fPreferences != nullptr && VIFFObjectTemplates::Load(*store.fPreferences);
}

int32_t LayoutEditor::SetObjectsTemplate()
{
    lytm_Store& store = lytm_TheStore();
    if (store.fPreferences == nullptr)
        return -1;
    if (!VIFFObjectTemplates::Store(*store.fPreferences))
        return -2;
    if (store.fFlush)
        (void)store.fFlush();
    return 0;
}

}   // namespace ovak
