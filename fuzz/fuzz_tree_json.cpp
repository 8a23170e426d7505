// fuzz-libs: values platform_core toolbox
// Reads hostile text as the JSON form of a list. A list that reads writes
// its JSON form again and reads back with the same number of items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(data, size, value) == VE_OK) {
        VRefPtr<VTree> list = AdoptRef(new VTree());
        if (list->LoadFromJSON(value)) {
            VJSONValue again;
            list->SaveToJSON(again);
            VRefPtr<VTree> copy = AdoptRef(new VTree());
            if (!copy->LoadFromJSON(again) || copy->GetChildCount() != list->GetChildCount())
                std::abort();
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
