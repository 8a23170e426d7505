// Ordering the child lists of a value bag by a table of element orders, so
// that a bag dumped as XML writes its children in a fixed order whatever the
// order in which they were added.
#include <algorithm>
#include <cstring>

#include "platform/core/VValueBag.h"

namespace ovak {

void VValueBag::SortElements(const StKey& inName, const StBagElementsOrdering* inOrdering)
{
    if (inOrdering == nullptr)
        return;
    const StBagElementsOrdering* entry = nullptr;
    for (const StBagElementsOrdering* e = inOrdering; e->fElementName != nullptr; ++e) {
        if (inName.EqualToBytes(e->fElementName, std::strlen(e->fElementName))) {
            entry = e;
            break;
        }
    }
    if (entry != nullptr) {
        auto rank = [entry](const ElementList& inList) {
            for (size_t i = 0; i < 10 && entry->fChildren[i] != nullptr; ++i) {
                if (inList.fName == entry->fChildren[i])
                    return i;
            }
            return size_t(10);
        };
        std::stable_sort(fElements.begin(), fElements.end(),
                         [&](const ElementList& a, const ElementList& b) { return rank(a) < rank(b); });
    }
    for (ElementList& list : fElements) {
        StKey childName(list.fName.c_str(), list.fName.size());
        for (VIndex i = 1; i <= list.fArray->GetCount(); ++i)
            list.fArray->GetNth(i)->SortElements(childName, inOrdering);
    }
}

}  // namespace ovak
