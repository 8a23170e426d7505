// VInlineString: a plain packed record (no alignment, so it can sit inside
// other packed records) that holds a text as a share of a counted buffer in
// the shared string layout of VString.h. It has no constructor or
// destructor: its holder calls the init operations and ReleaseBuffer.
// Thread rule: a record belongs to one task; the buffers it shares are
// counted with interlocked operations and may be shared across tasks.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

// Process-wide counter of the tags; drawn without a lock, so two tasks may
// draw the same tag (a tag is a hint that the text was replaced).
extern uint32_t __VInlineString_tag;

#pragma pack(push, 1)
struct VInlineString {
    VIndex fLength;       // code units
    UniChar* fString;     // null for the empty string
    VIndex fMaxLength;    // capacity of the buffer, code units
    uint32_t fTag;

    // The next tag of the process-wide counter: every task draws tags
    // through this call (never by incrementing the counter itself, which
    // would race).
    static uint32_t NextTag();
    // A private buffer holding the units (count below 1: empty, no buffer).
    // False (and empty) when the buffer cannot be allocated.
    [[nodiscard]] bool InitWithUniChars(const UniChar* inUnits, VIndex inCount);
    // A new share of the other's buffer.
    void InitWithString(const VInlineString& inOther);

    void FromString(const VInlineString& inOther);
    void FromString(const VString& inString);
    void FromUniChar(UniChar inChar);
    // Writes the units into the record's own buffer when no other holder
    // shares it and it has room for them (no allocation), with a new tag;
    // false, and the record unchanged, otherwise or for no units.
    [[nodiscard]] bool AssignUnitsInPlace(const UniChar* inUnits, VIndex inCount);

    void RetainInPlace();
    // Drops this record's share; the fields stay for the caller to reset.
    void ReleaseBuffer();
    // Makes the buffer private and of exactly the text's length.
    [[nodiscard]] bool PrepareForExport();
    [[nodiscard]] bool _Copy();

    VIndex GetLength() const { return fLength; }
    const UniChar* GetCPointer() const { return fString; }

private:
    void _NewTag();
};
#pragma pack(pop)

static_assert(sizeof(VInlineString) == 4 + sizeof(UniChar*) + 4 + 4, "VInlineString is packed");

}  // namespace ovak
