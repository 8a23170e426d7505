// Collation sort keys of an intl manager: ICU's binary keys, which compare
// byte by byte in the order of CompareString. Sorting many texts builds one
// key per text instead of running the collator at every comparison.
#include "platform/core/VIntlMgr.h"

#include <unicode/ucol.h>

namespace ovak {

void VIntlMgr::GetSortKey(const UniChar* inText, VIndex inLength, bool inDiacritical, std::string& outKey) const
{
    outKey.clear();
    if (inLength < 0)
        inLength = 0;
    const UCollator* coll = inDiacritical ? fFull : fPrimary;
    const UChar* text = reinterpret_cast<const UChar*>(inText);
    // A first guess that fits most keys; ICU answers the size it needs.
    int32_t capacity = int32_t(inLength) * 4 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        outKey.resize(size_t(capacity));
        int32_t need = ucol_getSortKey(coll, text, int32_t(inLength), reinterpret_cast<uint8_t*>(outKey.data()),
                                       capacity);
        if (need <= 0) {
            outKey.clear();
            return;
        }
        if (need <= capacity) {
            outKey.resize(size_t(need));   // the key's size counts its final zero byte
            return;
        }
        capacity = need;
    }
    outKey.clear();
}

}  // namespace ovak
