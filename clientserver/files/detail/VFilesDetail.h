// Helpers shared by the shared-folder files: folder paths as text, errno as
// an error, byte swapping, the one check of relative paths, and the
// replaceable folder lookup of the client and of the server.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/core/VFolder.h"
#include "platform/core/VTypes.h"

namespace ovak {

// Where one side finds its folder of a kind (retained, created when asked).
using V8ZFolderResolver = std::function<VFolder*(int32_t inKind, bool inCreate)>;

namespace files_detail {

inline std::string FolderText(const VFolder& inFolder)
{
    std::string path = inFolder.GetPath().GetPath().ToStdString();
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

[[nodiscard]] inline VError ErrnoError() { return MakeError(FourCC("errn"), uint32_t(errno)); }

inline uint32_t SwapLong(uint32_t inValue)
{
    return (inValue >> 24) | ((inValue >> 8) & 0xFF00u) | ((inValue << 8) & 0xFF0000u) | (inValue << 24);
}

// A relative POSIX path of plain names: not absolute, no NUL, no empty,
// "." or ".." component. Paths from a peer or an archive pass here before
// they are joined to a folder.
inline bool IsPlainRelativePath(const std::string& inPath)
{
    if (inPath.empty() || inPath.front() == '/' || inPath.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = inPath.find('/', start);
        const std::string part = inPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// One side's folder lookup: the installed resolver, else the default.
class FolderResolverSlot {
public:
    void Set(V8ZFolderResolver inResolver)
    {
        std::lock_guard<std::mutex> lock(fLock);
        fResolver = std::move(inResolver);
    }
    VFolder* Retain(int32_t inKind, bool inCreate, const V8ZFolderResolver& inDefault)
    {
        V8ZFolderResolver resolver;
        {
            std::lock_guard<std::mutex> lock(fLock);
            resolver = fResolver;
        }
        return resolver ? resolver(inKind, inCreate) : inDefault(inKind, inCreate);
    }

private:
    std::mutex fLock;
    V8ZFolderResolver fResolver;
};

}   // namespace files_detail
}   // namespace ovak
