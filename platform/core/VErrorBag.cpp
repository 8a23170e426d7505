// The members of VErrorBase that use its parameter bag: the bag is made on
// first use and held through its counting base in VErrorBase::fBag (the
// error header needs no bag declaration that way).
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"

namespace ovak {

VValueBag& VErrorBase::GetBag()
{
    if (fBag == nullptr)
        fBag = new VValueBag();
    return *static_cast<VValueBag*>(fBag);
}

const VValueBag* VErrorBase::GetBagIfAny() const { return static_cast<const VValueBag*>(fBag); }

void VErrorBase::SetString(const char* inName, const VString& inValue)
{
    if (inName != nullptr)
        (void)GetBag().SetString(StPackedDictionaryKey(inName), inValue);
}

void VErrorBase::SetLong(const char* inName, int32_t inValue)
{
    if (inName != nullptr)
        (void)GetBag().SetLong(StPackedDictionaryKey(inName), inValue);
}

bool VErrorBase::GetString(const char* inName, VString& outValue) const
{
    const VValueBag* bag = GetBagIfAny();
    if (bag == nullptr || inName == nullptr)
        return false;
    return bag->GetString(StPackedDictionaryKey(inName), outValue);
}

}  // namespace ovak
