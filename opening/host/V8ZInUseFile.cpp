// The "inuse.txt" marker beside the structure file of the host database.
#include "opening/host/detail/V8ZInUseFile.h"

#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace ovak {

namespace {
const char kInUseName[] = "inuse.txt";
}

bool opening_GetInUsePath(const VFile& inStructure, VFilePath& outPath)
{
    if (!inStructure.GetPath().GetFolder(outPath))
        return false;
    outPath.ToSubFile(VString(kInUseName));
    return true;
}

bool opening_WriteInUseFile(const VFile* inStructure)
{
    VFilePath path;
    if (inStructure == nullptr || !opening_GetInUsePath(*inStructure, path))
        return false;
    // The marker only informs: failing to write it must not disturb the
    // opening, so its errors stay in a context of their own.
    StErrorDrop dropped;
    VFile marker(path);
    bool ok = marker.SetContent("", 0, true) == VE_OK;
    return ok;
}

void opening_DeleteInUseFile(const VFile* inStructure)
{
    VFilePath path;
    if (inStructure == nullptr || !opening_GetInUsePath(*inStructure, path))
        return;
    StErrorDrop dropped;
    VFile marker(path);
    if (marker.Exists())
        (void)marker.Delete();
}

}  // namespace ovak
