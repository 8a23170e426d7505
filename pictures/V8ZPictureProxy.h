// V8ZPictureProxy: a reference to a picture as forms and their objects hold
// it: either a picture already loaded (kind 0) with the URL it came from,
// or a URL naming where the picture lives. The URL's prefix gives its kind:
// 1 a resource file ("file:", "8Z:", "#", "|"), 2 a path ("path:"), 3 a
// variable ("var:", "!"), 4 a PICT resource ("PICT:", ":"), 5 a CICN
// resource ("cicn:", "*"), 6 a picture of the picture library ("pictlib:",
// "?").
// Thread rule: a reference is built by one task and then only read.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
}

class V8ZPictureProxy : public ovak::VObject, public ovak::IRefCountable {
public:
    enum : int {
        kKind_Picture = 0,
        kKind_ResourceFile = 1,
        kKind_Path = 2,
        kKind_Variable = 3,
        kKind_PICTResource = 4,
        kKind_CICNResource = 5,
        kKind_PictureLibrary = 6,
    };

    V8ZPictureProxy() = default;
    // A reference holding a loaded picture and, when given, its URL.
    V8ZPictureProxy(const ovak::VPicture& inPicture, const ovak::VString* inURL, int inUnused);

    // A reference to the picture of that number in the picture library.
    static V8ZPictureProxy* CreatePictureLibProxy(ovak::V8ZDatabase* inDatabase, int inNumber);

    // The kind of a URL by its prefix (0 when it has none of them) and the
    // length of that prefix.
    static int GetProxyKindFromURL(const ovak::VString& inURL, short& outPrefixLength);
    static bool IsProxyURL(const ovak::VString& inURL);
    // Removes a known prefix; false when the URL has none.
    static bool RemoveURLTag(ovak::VString& ioURL);

    // 0 for a loaded picture, else the kind of the URL.
    int GetKind() const { return fKind; }
    const ovak::VPicture& GetPicture() const { return fPicture; }
    const ovak::VString& GetURL() const { return fURL; }
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    // Brings a reference by URL up to date with what it names; a loaded
    // picture has nothing to do.
    void Synchronize() {}

private:
    int fKind = kKind_Picture;
    ovak::VPicture fPicture;
    ovak::VString fURL;
    ovak::V8ZDatabase* fDatabase = nullptr;
};
