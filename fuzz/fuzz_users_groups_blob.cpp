// fuzz-libs: security app opening
// Imports arbitrary bytes as a users-and-groups BLOB into a manager of a
// binary database (a bag stream after the VBAG tag, else a legacy block):
// any input is refused or read within its bounds, and what was imported
// exports again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "security/VSecurityManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::StErrorDrop quiet;
    auto manager = ovak::AdoptRef(new ovak::VSecurityManager(false));
    manager->_CreateDefaultUsersIfNeeded();
    if (manager->LoadFromUGHandle(data, size)) {
        char** exported = manager->CreateUGHandle(false);
        if (exported == nullptr)
            std::abort();
        effhandle(exported);
    }
    return 0;
}
