// fuzz-libs: app formeditor forms platform_mac platform_core toolbox
// Reads arbitrary bytes as a stored binary form into the form editor's
// document: the form-level chunks with the layers and form properties, the
// page table, shapes and nested groups, field and variable objects with
// their data chunks, subforms, the drawing, font and entry attribute
// chunks before objects, and the chunks kept for later readers, in either
// byte order; and the packed object lists of forms older than chunks.
// Every read must stay inside its chunk and leave the document whole; a
// document that reads and can be packed must read again from its packed
// bytes and pack to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VIFFLayoutContent doc;
    if (doc.ReadLayout(data, size) != 0)
        return 0;
    std::vector<uint8_t> packed;
    if (doc.PackFormat(packed) != 0)
        return 0;   // chunks of the other byte order are not written
    VIFFLayoutContent again;
    std::vector<uint8_t> repacked;
    if (again.ReadLayout(packed.data(), packed.size()) != 0 || again.PackFormat(repacked) != 0 || repacked != packed)
        __builtin_trap();
    return 0;
}
