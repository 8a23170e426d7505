// fuzz-libs: clientserver coreruntime security opening interpreter platform_network platform_ipc platform_core toolbox
// A message box block of any bytes, as a client reads it: the box is built
// from what reads, never from a claimed count, and processing what was kept
// (without a host database) is harmless.
#include <cstddef>
#include <cstdint>

#include "clientserver/detail/VServerMessageBox.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StErrorDrop drop;
    VConstPtrStream stream(data, size);
    (void)stream.OpenReading();
    VRefPtr<VServerMessageBox> box = AdoptRef(VServerMessageBox::CreateFromStream(&stream));
    box->ProcessMessages(nullptr);
    return 0;
}
