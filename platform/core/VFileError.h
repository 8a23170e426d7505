// VFileError: the error object of a failed file or folder operation. It
// carries the path of the file concerned (also as the bag parameter "path")
// and, as its native code, the system's errno value when there is one.
#pragma once

#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"

namespace ovak {

class VFile;
class VFolder;

class VFileError : public VErrorBase {
public:
    VFileError(const VFile* inFile, VError inCode, VError inNativeCode = 0);
    VFileError(const VFolder* inFolder, VError inCode, VError inNativeCode = 0);
    VFileError(const VFilePath& inPath, VError inCode, VError inNativeCode = 0);
    ~VFileError() override;

    const VFilePath& GetPath() const { return fPath; }
    // "[COMP n] message (path)".
    void GetErrorDescription(VString& outText) const override;

private:
    VFilePath fPath;
};

// Pushes a VFileError for the path on the current task's stack and returns
// the code (for `return vThrowFileError(...)`).
VError vThrowFileError(const VFilePath& inPath, VError inCode, int inErrno = 0);

}  // namespace ovak
