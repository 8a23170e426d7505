// The installed users-and-groups hooks of the opening chain.
#include "opening/chain/V8ZOpeningSecurity.h"

namespace ovak {

namespace {
VOpeningSecurityHooks& Hooks()
{
    static VOpeningSecurityHooks sHooks;
    return sHooks;
}
}   // namespace

void opening_SetSecurityHooks(const VOpeningSecurityHooks& inHooks) { Hooks() = inHooks; }

const VOpeningSecurityHooks& opening_GetSecurityHooks() { return Hooks(); }

}   // namespace ovak
