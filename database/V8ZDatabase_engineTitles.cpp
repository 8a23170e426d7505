// The virtual structures of an engine database: the table and field titles
// set by the language's title commands and read through the names and lists
// of the virtual structure (VDBVirtualNames.h). None exists until titles are
// first set, so a database without titles answers its own names.
// Thread rule: set by the process running a title command; read by any.
#include "database/V8ZDatabase_engine.h"
#include "database/VDBVirtualStructure.h"

namespace ovak {

::VVirtualStructure* V8ZDatabase_engine::GetVirtualStructure(bool inSecond) const
{
    return fVirtualStructures[inSecond ? 1 : 0].get();
}

::VVirtualStructure* V8ZDatabase_engine::MakeVirtualStructure(bool inSecond)
{
    std::shared_ptr<::VVirtualStructure>& structure = fVirtualStructures[inSecond ? 1 : 0];
    if (!structure)
        structure = std::make_shared<::VVirtualStructure>();
    return structure.get();
}

}  // namespace ovak
