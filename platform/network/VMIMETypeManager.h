// Media types of file-name extensions, and the extensions of a media type.
// The table is built in; extensions compare without regard to ASCII case.
// Thread rule: read-only after first use; any task.
#pragma once

#include <string>
#include <vector>

namespace ovak {

class VMIMETypeManager {
public:
    static VMIMETypeManager& Get();
    // The media type of an extension (with or without the dot), or
    // "application/octet-stream".
    std::string FindContentType(const std::string& inExtension) const;
    // The media type of a path's extension.
    std::string FindContentTypeOfPath(const std::string& inPath) const;
    std::vector<std::string> FindExtensions(const std::string& inContentType) const;
    bool IsTextType(const std::string& inContentType) const;
    // Whether pages of the media type hold tags to expand (HTML).
    bool IsMimeTypeParsable(const std::string& inContentType) const;
};

}  // namespace ovak
