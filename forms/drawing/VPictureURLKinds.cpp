// The tag table of picture reference URLs.
#include "forms/drawing/VPictureURLKinds.h"

namespace ovak {

namespace {

struct Tag {
    const char* tag;
    int16_t kind;
};

// Long tags before the one-character ones, so that ":" never shadows a
// longer tag.
const Tag kTags[] = {
    {"file:", kPictureURL_ResourceFile}, {"8Z:", kPictureURL_ResourceFile}, {"path:", kPictureURL_Path},
    {"var:", kPictureURL_Variable},      {"PICT:", kPictureURL_PICT},       {"cicn:", kPictureURL_CICN},
    {"pictlib:", kPictureURL_Library},   {"#", kPictureURL_ResourceFile},   {"|", kPictureURL_ResourceFile},
    {"!", kPictureURL_Variable},         {":", kPictureURL_PICT},           {"*", kPictureURL_CICN},
    {"?", kPictureURL_Library},
};

}  // namespace

int16_t GetPictureURLKind(const VString& inURL, int16_t& outTagLength)
{
    for (const Tag& t : kTags) {
        VString tag(t.tag);
        if (inURL.BeginsWith(tag, true)) {
            outTagLength = int16_t(tag.GetLength());
            return t.kind;
        }
    }
    outTagLength = 0;
    return kPictureURL_None;
}

}  // namespace ovak
