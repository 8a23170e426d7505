// The parts of the method catalogue shared by its kinds: the property flag
// keys and the iterator.
#include "database/VMethodList.h"

namespace ovak {

// Numbers outside the enumeration give an empty string; 6 is one of them, as the values skip from
// 5 to 7.
VString MethodPropertyFlagToString(int32_t inFlag)
{
    switch (inFlag) {
        case eMethodProperty_Invisible: return VString("invisible");
        case eMethodProperty_PublishedWeb: return VString("publishedWeb");
        case eMethodProperty_PublishedSoap: return VString("publishedSoap");
        case eMethodProperty_PublishedWsdl: return VString("publishedWsdl");
        case eMethodProperty_Shared: return VString("shared");
        case eMethodProperty_PublishedSql: return VString("publishedSql");
        case eMethodProperty_ExecutedOnServer: return VString("executedOnServer");
        default: return VString();
    }
}

// The list is not retained, so it must outlive the iterator.
VMethodListIterator::VMethodListIterator(VMethodList* inList) : fList(inList)
{
    // Steps to the first method at once, so GetCurrent is valid without a prior _Next.
    _Next();
}

VMethodListIterator::~VMethodListIterator()
{
    if (fCurrent != nullptr)
        fCurrent->Release();
}

void VMethodListIterator::_Next()
{
    // Ends the life of the pointer GetCurrent gave, unless the caller retained it.
    if (fCurrent != nullptr)
        fCurrent->Release();
    fCurrent = nullptr;
    if (fList == nullptr)
        return;
    while (fPosition < fList->GetCount()) {
        // Slots count from 1. With three slots and the second removed, the steps give slots 1 and
        // 3, then null.
        ++fPosition;
        fCurrent = fList->RetainNthMethodInfo(fPosition);
        if (fCurrent != nullptr)
            return;
    }
}

}  // namespace ovak
