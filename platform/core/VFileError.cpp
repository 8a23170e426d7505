// File errors: a toolbox error that remembers the path it is about.
#include "platform/core/VFileError.h"

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace ovak {

VFileError::VFileError(const VFile* inFile, VError inCode, VError inNativeCode)
    : VFileError(inFile != nullptr ? inFile->GetPath() : VFilePath(), inCode, inNativeCode)
{
}

VFileError::VFileError(const VFolder* inFolder, VError inCode, VError inNativeCode)
    : VFileError(inFolder != nullptr ? inFolder->GetPath() : VFilePath(), inCode, inNativeCode)
{
}

VFileError::VFileError(const VFilePath& inPath, VError inCode, VError inNativeCode)
    : VErrorBase(inCode, inNativeCode), fPath(inPath)
{
    // The path is also a named parameter, for messages built from the bag.
    if (fPath.IsValid()) {
        try {
            SetString("path", fPath.GetPath());
        } catch (...) {
            // Out of memory while describing an error: the member still holds the path.
        }
    }
}

VFileError::~VFileError() = default;

void VFileError::GetErrorDescription(VString& outText) const
{
    VErrorBase::GetErrorDescription(outText);
    if (fPath.IsValid()) {
        outText.AppendCString(" (");
        outText.AppendString(fPath.GetPath());
        outText.AppendCString(")");
    }
}

VError vThrowFileError(const VFilePath& inPath, VError inCode, int inErrno)
{
    _PushRetainedError(new VFileError(inPath, inCode, VError(inErrno)));
    return inCode;
}

}  // namespace ovak
