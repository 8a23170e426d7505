// The native stored form of a styled document, for files and BLOBs: a ZIP
// holding "document.xhtml" (the document's XHTML), "meta.json" (the format
// and its version) and "pictures/<n>", the bytes the document keeps as
// "#<n>". Anything else, and an archive that is damaged, leaves its root,
// lacks an entry, declares more than the caps or holds a picture that the
// picture codecs do not take, answers "ovak" 207.
// Thread rule: no shared state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VFilePath.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VDocText;

// Data that is not a document in the native format.
constexpr VError VE_DOC_NOT_NATIVE_FORMAT = MakeError(kCOMPONENT_TOOLBOX, 207);

class VDocNativeFormat {
public:
    // What a reader takes at most.
    static constexpr uint64_t kMaxDocumentBytes = 64ull << 20;
    static constexpr uint64_t kMaxPictureBytes = 64ull << 20;
    static constexpr uint64_t kMaxTotalBytes = 256ull << 20;
    static constexpr size_t kMaxEntries = 4096;

    // True when the bytes begin as a ZIP does (a first look, no proof).
    static bool LooksNative(const void* inBytes, size_t inSize);

    [[nodiscard]] static VError Write(const VDocText& inDoc, std::string& outBytes);
    // The document read from the bytes (count 1, the caller's), or null
    // with "ovak" 207 pushed and answered.
    [[nodiscard]] static VDocText* Read(const void* inBytes, size_t inSize, VError& outError);

    [[nodiscard]] static VError WriteFile(const VDocText& inDoc, const VFilePath& inFile);
    // A file that cannot be read answers its file error; one that is not a
    // document, 207.
    [[nodiscard]] static VDocText* ReadFile(const VFilePath& inFile, VError& outError);
};

}   // namespace ovak
