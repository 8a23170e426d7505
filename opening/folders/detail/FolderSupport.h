// Helpers shared by the folder and log files: sub-folders, silent error
// sections and file times (checked folders are the product folders' own).
#pragma once

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak::folders_detail {

// A new folder object for the sub-folder (links are followed on disk, so a
// link of that name stands for its target, as aliases do).
VFolder* NewSubFolder(const VFolder* inParent, const VString& inName);
// Modification time in milliseconds since 1970; 0 when unknown.
int64_t ModificationMillis(const VFile& inFile);

}  // namespace ovak::folders_detail
