// The list boxes of older binary forms. Their settings follow the frame
// fields at the end of the "GDTL" chunk, their view is a "GRID" chunk after
// it and their columns are runs of "GFON", "GFOR", "GCLR", "GVDT", "GHDR" and
// "GFTR" chunks, each run closed by a "GCLM" chunk. The reader turns all of
// it into the description a list box of a current form keeps (its
// "listbox" bag), which the running list box reads as it reads any other.
// Used by the binary form reader only.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VRefPtr.h"

struct _GroupContext;

namespace ovak::binaryform {

// A stored set of event flags: its length, then the flags in 32-bit words;
// a longer set keeps its first 64 bits and its rest is skipped. A length
// the chunk cannot hold gives kIFFBadIFF and sets outBadLength.
[[nodiscard]] int32_t ReadEventFlags(_GroupContext* ioContext, uint64_t& outFlags, bool* outBadLength = nullptr);

// The frame fields of the "GDTL" chunk, already read.
struct OlderListBoxFrame {
    Rect bounds{0, 0, 0, 0};
    VString name;
    VString variable;   // its full name, "<>" first for an interprocess variable
    int16_t look = 0, appearance = 0;
    uint8_t resizing = 0;
};

// Whether a chunk of that tag begins whatever comes after an older list
// box: the chunks of the form's other objects, descriptions, pages and
// groups. Any other chunk among the columns is skipped.
bool EndsOlderListBox(int32_t inTag);

// Reads the rest of the open "GDTL" chunk, then the list box's chunks that
// follow it in the group, and gives the list box's description. A chunk
// that begins whatever comes after the list box (inEndsListBox says which)
// ends the reading: its header is read, and its tag is left in outHeld for
// the caller, whose reading goes on from it (0 when none was read). Other
// chunks among the columns are skipped. The first read error ends the
// reading and is returned.
[[nodiscard]] int32_t ReadOlderListBox(_GroupContext* ioGroup, const OlderListBoxFrame& inFrame,
                                       bool (*inEndsListBox)(int32_t), VRefPtr<VValueBag>& outBag, int32_t& outHeld);

}   // namespace ovak::binaryform
