// The design transfer's least form: every request is refused as not yet
// available.
#include "design/explorer/VDBMover.h"

#include <cstring>

#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

// Turns down copying and duplicating by putting VE_UNIMPLEMENTED on the error stack and answering
// false, and tells whether a pasteboard bag comes from a given database by comparing UUID bytes.
bool VDBMover::DoCopyObjects(const std::vector<VString>&, const std::vector<int32_t>&, const std::vector<V8ZDatabase*>&)
{
    (void)vThrowError(VE_UNIMPLEMENTED, VString("Copying design objects between databases is not available yet."));
    return false;
}

bool VDBMover::IsSame8ZDatabase(const V8ZDatabase* inDatabase, const VValueBag& inBag)
{
    VString text;
    (void)inBag.GetString(VValueBag::StKey("source_database_uuid"), text);
    VUUID source;
    // Text that does not parse, such as that of a missing key, is replaced by the null UUID, so
    // the comparison below has a defined value on this side.
    if (!source.FromHexString(text))
        source.SetNullUUID();
    VUUID own;
    if (inDatabase != nullptr && inDatabase->GetDB8ZBase() != nullptr)
        own.FromBuffer(inDatabase->GetDB8ZBase()->GetUUID().GetBuffer());
    // Compares raw bytes, so the way the text was written plays no part.
    return std::memcmp(source.GetBuffer(), own.GetBuffer(), VUUID::kSize) == 0;
}

bool VDBMover::DoDuplicateObjects(const std::vector<VString>&, const std::vector<int32_t>&,
                                  const std::vector<V8ZDatabase*>&)
{
    (void)vThrowError(VE_UNIMPLEMENTED, VString("Duplicating design objects is not available yet."));
    return false;
}

}   // namespace ovak
