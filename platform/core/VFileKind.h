// VFileKind: a kind of document, named by an identifier, with the file-name
// extensions that mark it and the kinds it conforms to (a project file is
// also a JSON document, say). Kinds live in a shared registry; a file's kind
// is found from its extension (type and creator codes are not used).
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

// Thread rule: a kind does not change once registered; the registry is locked.
class VFileKind : public VObject, public IRefCountable {
public:
    VFileKind(const VString& inID, const VString& inDescription, const std::vector<VString>& inExtensions,
              const std::vector<VString>& inParentIDs = {});
    ~VFileKind() override;

    const VString& GetID() const { return fID; }
    const VString& GetDescription() const { return fDescription; }
    const std::vector<VString>& GetExtensions() const { return fExtensions; }
    // The first extension, or empty.
    void GetPreferredExtension(VString& outExtension) const;
    bool HasExtension(const VString& inExtension) const;   // case-insensitive
    // True for its own identifier and, through the registry, for the
    // identifiers of the kinds it conforms to (transitively).
    bool ConformsTo(const VString& inKindID) const;
    bool ConformsTo(const VFileKind& inKind) const { return ConformsTo(inKind.GetID()); }

    // Registry. Registering an identifier again replaces the kind.
    static void RegisterKind(VFileKind* inKind);
    static void UnregisterKind(const VString& inKindID);
    static VFileKind* RetainKind(const VString& inKindID);
    // The first registered kind with that extension, or null.
    static VFileKind* RetainKindForExtension(const VString& inExtension);

private:
    VString fID;
    VString fDescription;
    std::vector<VString> fExtensions;
    std::vector<VString> fParentIDs;
};

}  // namespace ovak
