// fuzz-libs: formeditor platform_mac platform_core toolbox
// Reads arbitrary bytes as a chunk file over a stream: CIFF_File::ReadIFF
// with a reader whose group handlers walk every group and read each
// chunk's data as longs and chunk strings. Every read must stay inside its
// chunk, and a string's count is checked before anything is allocated.
#include <cstddef>
#include <cstdint>

#include "formeditor/iff/CIFF_File.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"

namespace {

class Walker : public CIFF_File {
public:
    using CIFF_File::CIFF_File;
    int32_t GetForm(_GroupContext*) override { return Walk(); }
    int32_t GetList(_GroupContext*) override { return Walk(); }
    int32_t GetCat(_GroupContext*) override { return Walk(); }
    int32_t GetProp(_GroupContext*) override { return Walk(); }

private:
    int32_t Walk()
    {
        if (fDepth > 64)
            return kIFFBadForm;
        _GroupContext group;
        int32_t err = OpenRGroup(&group);
        if (err != kIFFOkay)
            return err;
        ++fDepth;
        for (int32_t turn = 0; turn < 4096; ++turn) {
            int32_t id = GetF1ChunkHdr();
            if (id < 0) {
                err = id == kIFFEndMark ? kIFFOkay : id;
                break;
            }
            ovak::VString text;
            int32_t value = 0;
            if (id > 0 && (id & 1) != 0)
                (void)IFFReadString(text);   // any result: the reader must only stay in bounds
            else if (id > 0)
                (void)IFFReadLongs(&value, 4);   // as above
        }
        --fDepth;
        CloseRGroup();
        return err;
    }
    int fDepth = 0;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::VConstPtrStream stream(data, size);
    if (stream.OpenReading() != ovak::VE_OK)
        return 0;
    Walker walker(&stream);
    (void)walker.ReadIFF();        // any result: the reader must only stay in bounds
    (void)stream.CloseReading();   // a read-only stream: nothing to report
    return 0;
}
