// The constants of the JSON form vocabulary and their tables.
#include "forms/model/VJSONFormKeys.h"

#include <cstring>

#include "platform/core/VJSONValue.h"

#define OVAK_DEFINE_FORM_KEY(n, t) const ovak::VString n(t);

namespace VJSONFormKeys {
const ovak::VString kFormKeyStorage[kFormKeyCount] = {
#define X(n, t) ovak::VString(t),
    OVAK_JSON_FORM_KEYS(X)
#undef X
};
namespace Listbox {
OVAK_JSON_FORM_LISTBOX_KEYS(OVAK_DEFINE_FORM_KEY)
}  // namespace Listbox
}  // namespace VJSONFormKeys

namespace VJSONFormEditorKeys {
OVAK_JSON_FORM_EDITOR_KEYS(OVAK_DEFINE_FORM_KEY)
}  // namespace VJSONFormEditorKeys

namespace {

const ovak::VString* const kFormKeys[] = {
#define X(n, t) &VJSONFormKeys::n,
    OVAK_JSON_FORM_KEYS(X)
#undef X
};
const ovak::VString* const kListboxKeys[] = {
#define X(n, t) &VJSONFormKeys::Listbox::n,
    OVAK_JSON_FORM_LISTBOX_KEYS(X)
#undef X
};
const ovak::VString* const kEditorKeys[] = {
#define X(n, t) &VJSONFormEditorKeys::n,
    OVAK_JSON_FORM_EDITOR_KEYS(X)
#undef X
};

}  // namespace

VJSONFormKeyTable GetJSONFormKeys() { return {kFormKeys, sizeof kFormKeys / sizeof kFormKeys[0]}; }
VJSONFormKeyTable GetJSONFormListboxKeys() { return {kListboxKeys, sizeof kListboxKeys / sizeof kListboxKeys[0]}; }
VJSONFormKeyTable GetJSONFormEditorKeys() { return {kEditorKeys, sizeof kEditorKeys / sizeof kEditorKeys[0]}; }

namespace {

// The keys by their texts: open addressing on the length and three units,
// built at the first use (after static initialisation, as every use of the
// keys is). Each entry keeps its key's length and first four units, so that
// a name of no key is told apart without reading the keys themselves.
class KeysByText {
public:
    KeysByText()
    {
        for (Entry& entry : fEntries)
            entry.fPlace = kEmpty;
        for (size_t k = 0; k < VJSONFormKeys::kFormKeyCount; ++k) {
            const ovak::VString& key = VJSONFormKeys::kFormKeyStorage[k];
            size_t at = Hash(key.GetCPointer(), key.GetLength());
            while (fEntries[at].fPlace != kEmpty)
                at = (at + 1) & (kSize - 1);
            fEntries[at] = Entry{Head(key.GetCPointer(), key.GetLength()), key.GetLength(), uint16_t(k)};
        }
    }
    int Find(const ovak::UniChar* inUnits, ovak::VIndex inLength) const
    {
        const uint64_t head = Head(inUnits, inLength);
        for (size_t at = Hash(inUnits, inLength);; at = (at + 1) & (kSize - 1)) {
            const Entry& entry = fEntries[at];
            if (entry.fPlace == kEmpty)
                return -1;
            if (entry.fLength != inLength || entry.fHead != head)
                continue;
            if (inLength <= 4 || ovak::JSONSameUnits(VJSONFormKeys::kFormKeyStorage[entry.fPlace].GetCPointer() + 4,
                                                     inUnits + 4, inLength - 4))
                return int(entry.fPlace);
        }
    }

private:
    struct Entry {
        uint64_t fHead;
        ovak::VIndex fLength;
        uint16_t fPlace;
    };
    // The first four units (fewer for a shorter text, the rest zero).
    static uint64_t Head(const ovak::UniChar* inUnits, ovak::VIndex inLength)
    {
        uint64_t head = 0;
        if (inLength >= 4) {
            std::memcpy(&head, inUnits, sizeof head);
            return head;
        }
        for (ovak::VIndex i = 0; i < inLength; ++i)
            head |= uint64_t(inUnits[i]) << (16 * i);
        return head;
    }
    static constexpr size_t kSize = 1024;   // a power of two, under a half full
    static constexpr uint16_t kEmpty = 0xFFFF;
    static_assert(VJSONFormKeys::kFormKeyCount * 2 < kSize);
    static size_t Hash(const ovak::UniChar* inUnits, ovak::VIndex inLength)
    {
        if (inLength <= 0)
            return 0;
        const uint32_t h = uint32_t(inLength) * 0x9E3779B1u ^ uint32_t(inUnits[0]) * 0x85EBCA77u ^
                           uint32_t(inUnits[inLength - 1]) * 0xC2B2AE3Du ^
                           uint32_t(inUnits[inLength / 2]) * 0x27D4EB2Fu;
        return size_t(h >> 22);
    }
    Entry fEntries[kSize];
};

}   // namespace

int GetJSONFormKeySlotOfText(const ovak::UniChar* inUnits, ovak::VIndex inLength)
{
    static const KeysByText sKeys;
    return sKeys.Find(inUnits, inLength);
}
