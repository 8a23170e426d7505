// fuzz-libs: opening platform_xml platform_core toolbox
// Adds a hostile XLIFF document to a store of localized texts that already
// holds one of its own. The texts known first keep their value whether the
// document reads or not, and lookups of what it may have added never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/xml/VXliffStore.h"
#include "platform/core/VError.h"

using namespace ovak;

namespace {

const char kKnown[] =
    "<?xml version=\"1.0\"?><xliff version=\"1.0\"><file><body>"
    "<group resname=\"1\" restype=\"x-STR#\"><trans-unit resname=\"1\"><source>first</source></trans-unit></group>"
    "<group resname=\"Titles\"><trans-unit resname=\"known\"><source>k</source><target>known</target></trans-unit>"
    "</group></body></file></xliff>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VRefPtr<VXliffStore> store = AdoptRef(new VXliffStore(1033));
    if (!store->AddDocument(kKnown, sizeof(kKnown) - 1))
        std::abort();
    (void)store->AddDocument(data, size);
    VString text;
    if (!store->GetStringWithKey(VString("known"), text) || !text.EqualToStringRaw(VString("known")))
        std::abort();
    if (!store->GetListItem(1, 1, text) || !text.EqualToStringRaw(VString("first")))
        std::abort();
    std::vector<VString> items;
    if (!store->GetGroup(VString("Titles"), items) || items.empty())
        std::abort();
    for (int list : {0, 1, 2, -1})
        (void)store->GetList(list, items);
    VErrorContext::Current().Clear();
    return 0;
}
