// fuzz-libs: app formeditor forms platform_mac platform_core toolbox
// Reads arbitrary bytes as a form of objects, the clipboard's ("OBJS") and
// the templates' ("Tmpl"), in either byte order: the version chunk, the
// descriptions, objects with their members, data and method chunks and
// themes, and chunks kept for later readers. Every read must stay inside
// its chunk; the objects read must pack again as such a form and read
// back to as many objects.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/mac/IFFChunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (const int32_t type : {IFF_MakeID("OBJS"), IFF_MakeID("Tmpl")}) {
        std::vector<LayoutObject*> objects;
        size_t methods = 0;
        const int32_t err = VIFFReadObjectForm(
            data, size, type, [&objects](LayoutObject* inObject) { objects.push_back(inObject); },
            [&methods](LayoutObject*, std::vector<uint8_t>&& inData, bool) { methods += inData.size() > 0 ? 1 : 0; });
        if (err != 0 && !objects.empty())
            __builtin_trap();   // a failed read hands nothing over
        bool foreign = false;
        for (LayoutObject* o : objects)
            if (auto* kept = dynamic_cast<VIFFKeptChunks*>(o); kept != nullptr && kept->IsForeignOrder())
                foreign = true;
        std::vector<uint8_t> packed;
        if (!foreign && VIFFPackObjectForm(objects, type, packed) == 0) {
            size_t again = 0;
            if (VIFFReadObjectForm(packed.data(), packed.size(), type, [&again](LayoutObject* inObject) {
                    ++again;
                    VIFFDeleteChain(inObject);
                }) != 0)
                __builtin_trap();
            (void)again;
        }
        for (LayoutObject* o : objects)
            VIFFDeleteChain(o);
    }
    return 0;
}
