// The kinds of picture reference URLs, by the tag a URL begins with: 1 a
// resource file ("file:", "#", "8Z:", "|"), 2 a path ("path:"), 3 a
// variable ("var:", "!"), 4 a PICT resource ("PICT:", ":"), 5 a cicn
// resource ("cicn:", "*"), 6 a picture library number ("pictlib:", "?");
// 0 for a text that is no picture URL. One table, read by every caller.
// Thread rule: the table is constant.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

enum : int16_t {
    kPictureURL_None = 0,
    kPictureURL_ResourceFile = 1,
    kPictureURL_Path = 2,
    kPictureURL_Variable = 3,
    kPictureURL_PICT = 4,
    kPictureURL_CICN = 5,
    kPictureURL_Library = 6,
};

// The kind of a URL and the length of its tag (0 for kind 0).
int16_t GetPictureURLKind(const VString& inURL, int16_t& outTagLength);

}  // namespace ovak
