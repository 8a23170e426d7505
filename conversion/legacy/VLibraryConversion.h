// The conversion of an object library of the older resource-file
// generation into a current library database. Libraries of that
// generation are not converted yet: the conversion declines, and the
// library manager then opens nothing (its caller was told so beforehand).
// Thread rule: the task of the user interface.
#pragma once

namespace ovak {

class VFile;

// True with the converted file (retained for the caller) on success.
inline bool ConvertLibraryToFP(const VFile* inSource, VFile*& outConverted)
{
    (void)inSource;
    outConverted = nullptr;
    return false;
}

}   // namespace ovak
