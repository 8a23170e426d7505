// Helpers of the folder and log files (see FolderSupport.h).
#include "opening/folders/detail/FolderSupport.h"

namespace ovak::folders_detail {

VFolder* NewSubFolder(const VFolder* inParent, const VString& inName)
{
    if (inParent == nullptr || inName.IsEmpty() || inName.FindUniChar('/') > 0)
        return nullptr;
    return new VFolder(*inParent, inName);
}

VFolder* CheckFolder(VFolder* inFolder, bool inCreate)
{
    if (inFolder == nullptr)
        return nullptr;
    if (inFolder->Exists())
        return inFolder;
    if (inCreate) {
        StSilentErrors silent;
        if (inFolder->CreateRecursive() == VE_OK && inFolder->Exists())
            return inFolder;
    }
    inFolder->Release();
    return nullptr;
}

int64_t ModificationMillis(const VFile& inFile)
{
    VFileTimes times;
    StSilentErrors silent;
    if (inFile.GetTimeAttributes(times) != VE_OK)
        return 0;
    return times.fModification;
}

}  // namespace ovak::folders_detail
