// fuzz-libs: listbox values platform_gui platform_graphics platform_mac platform_core toolbox
// Reads arbitrary bytes as a list box's part of a binary form: a group of
// chunks holding the "GRID" chunk of the view (with its font and
// background chunks) and column chunks, any other chunk being handed in
// turn to the header, array data and format readers. Every read must stay
// inside its chunk whatever the lengths say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    char** handle = nouvhandle(int32_t(size));
    if (handle == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*handle, data, size);
    IOFile* file = MemoryOpen(handle, 0);
    _GroupContext top, group;
    if (OpenRIFF(file, &top, nullptr) == kIFFOkay && GetChunkHdr(&top) > 0 && OpenRGroup(&top, &group) == kIFFOkay) {
        VGridView view(nullptr, nullptr);
        int32_t other = 0;
        for (int32_t turn = 0; turn < 256; ++turn) {
            int32_t id = GetChunkHdr(&group);
            if (id < 0)
                break;
            if (id == IFF_MakeID("GRID")) {
                (void)view.ReadFromIFF(nullptr, &group);   // any result: the reader must only stay in bounds
            } else if (id == IFF_MakeID("GCLM")) {
                auto column = std::make_unique<VGridColumn>(nullptr, &view);
                (void)column->ReadFromIFF(nullptr, &group);   // as above
            } else if (other % 3 == 0) {
                VGridHeader header(nullptr);
                (void)header.ReadFromIFF(nullptr, &group);   // as above
                ++other;
            } else if (other % 3 == 1) {
                VGridDataArray array(ovak::VString(), 1);
                (void)array.ReadFromIFF(nullptr, &group);   // as above
                ++other;
            } else {
                VGridFormat format;
                (void)format.ReadFromIFF(nullptr, &group);   // as above
                ++other;
            }
        }
    }
    FClose(file);
    effhandle(handle);
    return 0;
}
