// The list box bag keys.
#include "listbox/GridBagKeys.h"

namespace GridBagKeys {

#define OVAK_GRID_DEFINE_TYPED(n, T, V, d) const ovak::StBagKeyWithDefault<T, V> n(#n, T(d));
#define OVAK_GRID_DEFINE_PLAIN(n) const ovak::StPackedDictionaryKey n(#n);
OVAK_GRID_TYPED_KEYS(OVAK_GRID_DEFINE_TYPED)
OVAK_GRID_PLAIN_KEYS(OVAK_GRID_DEFINE_PLAIN)
#undef OVAK_GRID_DEFINE_TYPED
#undef OVAK_GRID_DEFINE_PLAIN

const ovak::VValueBag* ExactlyOneElement(const ovak::VValueBag& inBag, const ovak::StPackedDictionaryKey& inKey)
{
    const ovak::VBagArray* list = inBag.GetElements(inKey);
    return list != nullptr && list->GetCount() == 1 ? list->GetNth(1) : nullptr;
}

const ovak::VValueBag* FirstElement(const ovak::VValueBag& inBag, const ovak::StPackedDictionaryKey& inKey)
{
    const ovak::VBagArray* list = inBag.GetElements(inKey);
    return list != nullptr && list->GetCount() > 0 ? list->GetNth(1) : nullptr;
}

ovak::VValueBag* AddChildElement(ovak::VValueBag& ioBag, const ovak::StPackedDictionaryKey& inKey)
{
    auto* child = new ovak::VValueBag;
    bool added = ioBag.AddElement(inKey, child);
    child->Release();   // the bag holds it when added
    return added ? child : nullptr;
}

const ovak::VDescriptionReader* ExactlyOneElement(const ovak::VDescriptionReader& inElement,
                                                  const ovak::StPackedDictionaryKey& inKey)
{
    return inElement.GetUniqueElement(inKey);
}

const ovak::VDescriptionReader* FirstElement(const ovak::VDescriptionReader& inElement,
                                             const ovak::StPackedDictionaryKey& inKey)
{
    return inElement.GetNthElement(inKey, 1);
}

ovak::VDescriptionWriter* AddChildElement(ovak::VDescriptionWriter& ioElement, const ovak::StPackedDictionaryKey& inKey)
{
    return ioElement.AddElement(inKey);
}

}  // namespace GridBagKeys
