// Lookups of the registered document kinds by identifier, extension and
// Mac OS type.
#pragma once

#include "platform/core/VFileKind.h"
#include "platform/core/VTypes.h"

namespace ovak {

// Lookups of the registered kinds by identifier, extension and the Mac OS
// type that older documents and the language's type lists use. Linux files
// carry no OS type: a type stands for the extension of a fixed table
// ("TEXT" is "txt", ...), and a file's OS type is the one of its extension.
class VFileKindManager {
public:
    static VFileKind* RetainFileKind(const VString& inKindID);
    // The extension with or without its leading '.'.
    static VFileKind* RetainFirstFileKindMatchingWithExtension(const VString& inExtension);
    static VFileKind* RetainFirstFileKindMatchingWithOsKind(OsType inType);
    // The extension an OS type stands for; empty when the table has none.
    static VString GetExtensionOfOsKind(OsType inType);
    // The OS type of an extension (any case, without '.'), 0 when none.
    static OsType GetOsKindOfExtension(const VString& inExtension);
};

}  // namespace ovak
