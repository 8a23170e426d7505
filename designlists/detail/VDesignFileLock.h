// The lock of a project's design file (lists, tips, filters, menus): a file
// is locked when it has no write permission at all (as the user leaves it,
// whatever rights the running user has) or when this user may not write
// it; unlocking gives its owner the right to write it again.
// Thread rule: plain file calls, any task.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/VFile.h"

namespace ovak {

inline bool IsDesignFileLocked(const VFile& inFile)
{
    const std::string path = inFile.GetPath().GetPath().ToStdString();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0;
}

inline void UnlockDesignFile(const VFile& inFile)
{
    const std::string path = inFile.GetPath().GetPath().ToStdString();
    struct stat info {};
    if (IsDesignFileLocked(inFile) && ::stat(path.c_str(), &info) == 0)
        (void)::chmod(path.c_str(), info.st_mode | S_IWUSR);
}

}   // namespace ovak
