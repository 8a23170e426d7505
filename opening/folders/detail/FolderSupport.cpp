// Helpers of the folder and log files (see FolderSupport.h).
#include "opening/folders/detail/FolderSupport.h"

namespace ovak::folders_detail {

VFolder* NewSubFolder(const VFolder* inParent, const VString& inName)
{
    if (inParent == nullptr || inName.IsEmpty() || inName.FindUniChar('/') > 0)
        return nullptr;
    return new VFolder(*inParent, inName);
}

int64_t ModificationMillis(const VFile& inFile)
{
    VFileTimes times;
    StErrorSilence silent;
    if (inFile.GetTimeAttributes(times) != VE_OK)
        return 0;
    return times.fModification;
}

}  // namespace ovak::folders_detail
