// fuzz-libs: app
// Reads hostile bytes as the binary form of File and Folder objects
// ("JFil"/"JFol": kind, path and database identifier, each length checked
// against what is left): an object read back names a path of the length
// the bytes hold, and a damaged form gives no object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInstalled = (ovak::coreruntime::InstallCommands_fileobject(), true);
    (void)sInstalled;
    if (size < 1)
        return 0;
    // The first byte chooses the class; the rest is the form after its count.
    const uint32_t signature = (data[0] & 1) != 0 ? ovak::FourCC("JFol") : ovak::FourCC("JFil");
    ovak::VJSONBinaryObjectFactory factory = ovak::GetJSONBinaryObjectFactory(signature);
    if (factory == nullptr)
        std::abort();
    ovak::VError err = ovak::VE_OK;
    ovak::VJSONObject* object = factory(signature, data + 1, size - 1, err);
    if (object != nullptr) {
        if (err != ovak::VE_OK)
            std::abort();
        ovak::VJSONValue path = object->GetProperty(ovak::VString("path"));
        if (!path.IsString() || size_t(path.GetStringPtr()->GetLength()) * 2 > size)
            std::abort();
        object->Release();
    }
    ovak::VErrorContext::Current().Clear();
    return 0;
}
