// fuzz-libs: app formeditor forms platform_mac platform_core toolbox
// Reads arbitrary bytes as the run of chunks of a binary form's page into
// the form editor's document, where list boxes stand: the first byte picks
// the byte order (bit 0 set: big-endian), the rest is the run ("GDTL" frames
// with their "LBOX" settings or their older tail, "GRID" views and column
// chunks, "GCOL", "GHDR" and "GFTR" sub-object chunks, and whatever else),
// wrapped in a form of one page. Every read must stay inside its chunk and
// leave the document whole; a document that reads and can be packed must
// read again from its packed bytes and pack to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"

namespace {

struct RunForm {
    bool big;
    std::vector<uint8_t> b;
    void N(uint32_t inValue, int inBytes)
    {
        for (int i = 0; i < inBytes; ++i)
            b.push_back(uint8_t(inValue >> (big ? 8 * (inBytes - 1 - i) : 8 * i)));
    }
    void Id(const char (&inTag)[5])
    {
        N(uint32_t(uint8_t(inTag[0])) << 24 | uint32_t(uint8_t(inTag[1])) << 16 | uint32_t(uint8_t(inTag[2])) << 8 |
              uint8_t(inTag[3]),
          4);
    }
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    RunForm body{(data[0] & 1) != 0, {}};
    body.Id("LAYO");
    body.Id("Vers");
    body.N(8, 4);
    body.N(6, 2);
    body.N(0, 4);
    body.N(15, 2);
    body.Id("PAG#");
    body.N(2, 4);
    body.N(1, 2);
    body.Id("PAGE");
    body.N(2, 4);
    body.N(0, 2);
    body.b.insert(body.b.end(), data + 1, data + size);
    if (body.b.size() & 1)
        body.b.push_back(0);
    body.Id("PAGE");
    body.N(2, 4);
    body.N(1, 2);
    RunForm form{body.big, {}};
    form.Id("FORM");
    form.N(uint32_t(body.b.size()), 4);
    form.b.insert(form.b.end(), body.b.begin(), body.b.end());

    VIFFLayoutContent doc;
    if (doc.ReadLayout(form.b.data(), form.b.size()) != 0)
        return 0;
    std::vector<uint8_t> packed;
    if (doc.PackFormat(packed) != 0)
        return 0;   // chunks kept from the other byte order are not written
    VIFFLayoutContent again;
    std::vector<uint8_t> repacked;
    if (again.ReadLayout(packed.data(), packed.size()) != 0 || again.PackFormat(repacked) != 0 || repacked != packed)
        __builtin_trap();
    return 0;
}
