// The one table of picture formats: each kind (a MIME type) with its file
// extensions, and the recognition of encoded bytes by their signature.
// The codecs, the picture values and the file dialogs all read it.
// Thread rule: constant data; any task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

// One known extension of a kind (with its dot); the first one listed for a
// kind is its own.
struct VPictureKindExtension {
    const char* fKind;
    const char* fExtension;
};

// Every known kind and extension, in the order the dialogs offer them.
const VPictureKindExtension* GetPictureKindTable(size_t& outCount);

// The kind of encoded bytes by their signature, or empty when they are no
// known format (or too short to hold its header).
VString GetPictureKindOfData(const void* inBytes, size_t inSize);
// The own extension (".png") of a kind, and the kind of an extension (with
// or without its dot, any case); empty when unknown.
VString GetPictureExtensionOfKind(const VString& inKind);
VString GetPictureKindOfExtension(const VString& inExtension);

}  // namespace ovak
