// fuzz-libs: clientserver coreruntime security opening interpreter platform_network platform_ipc platform_core toolbox
// The parameter block of a client-to-client call, as the registered client
// decodes it: the first four bytes give the count, the fifth the byte
// order, the rest is the block. A count the block cannot hold allocates
// nothing; a variable that does not decode leaves no cell defined.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "clientserver/VClientToClientRemote.h"
#include "platform/core/VError.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    StErrorDrop drop;
    int32_t count = 0;
    std::memcpy(&count, data, 4);
    const bool swap = (data[4] & 1) != 0;
    std::vector<champvar_template<256>> cells;
    if (c2c_DecodeParameters(data + 5, int32_t(size - 5), count, swap, cells))
        c2c_DisposeCells(cells);
    return 0;
}
