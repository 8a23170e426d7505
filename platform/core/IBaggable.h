// IBaggable: an object that reads and writes itself as the attributes of a
// value bag. LoadFromBag leaves the object as it was when it fails and says
// why; SaveToBag also names the kind of element it wrote.
// Thread rule: as the object that implements it.
#pragma once

#include "platform/core/VTypes.h"

namespace ovak {

class VString;
class VValueBag;

class IBaggable {
public:
    virtual ~IBaggable() = default;
    [[nodiscard]] virtual VError LoadFromBag(const VValueBag& inBag) = 0;
    [[nodiscard]] virtual VError SaveToBag(VValueBag& ioBag, VString& outKindName) const = 0;
};

}  // namespace ovak
