// fuzz-libs: app forms platform_mac platform_core toolbox
// Reads hostile bytes as the definition of a list box object of a JSON
// form: its columns, headers and footers, fonts, colours, heights, formats,
// choice lists and selection settings become the value bag that the list
// box grid loads, and the form holding it builds its object list. Both
// must free cleanly whatever the kinds and counts of the definition.
#include <cstddef>
#include <cstdint>
#include <map>

#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"
#include "values/VTree.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(data, size, value) != VE_OK || !value.IsObject()) {
        VErrorContext::Current().Clear();
        return 0;
    }
    VJSONObject* listbox = value.GetObject();
    (void)listbox->SetProperty(VString("type"), VJSONValue(VString("listbox")));
    VRefPtr<VJSONObject> objects = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> form = AdoptRef(new VJSONObject());
    if (!objects->SetProperty(VString("l"), value) || !form->SetProperty(VString("objects"), VJSONValue(objects.Get())))
        return 0;
    VRefPtr<VJSONForm> definition(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, form.Get()), false);
    {
        unsigned char variant = 0;
        std::map<intptr_t, VRefPtr<VTree>> trees;
        VRefPtr<VValueBag> bag = AdoptRef(definition->CreateObjGridBag(VString("l"), listbox, variant, trees));
    }
    obj** list = definition->CreateObjectList();
    if (list != nullptr)
        ClearForm(&list, false);
    VErrorContext::Current().Clear();
    return 0;
}
