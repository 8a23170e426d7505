// The design transfer's least form: every request is refused as not yet
// available.
#include "design/explorer/VDBMover.h"

#include "platform/core/VError.h"

namespace ovak {

bool VDBMover::DoCopyObjects(const std::vector<VString>&, const std::vector<int32_t>&, const std::vector<V8ZDatabase*>&)
{
    (void)vThrowError(VE_UNIMPLEMENTED, VString("Copying design objects between databases is not available yet."));
    return false;
}

bool VDBMover::DoDuplicateObjects(const std::vector<VString>&, const std::vector<int32_t>&,
                                  const std::vector<V8ZDatabase*>&)
{
    (void)vThrowError(VE_UNIMPLEMENTED, VString("Duplicating design objects is not available yet."));
    return false;
}

}   // namespace ovak
