// The attributes of one project method that callers outside the method
// repository read: its own name, whether it shows in lists, and whether it
// may be called through 8Z actions. The repository fills in the rest.
// Thread rule: made by the repository; a retained info is only read.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VMethodInfo : public VObject, public IRefCountable {
public:
    ~VMethodInfo() override = default;

    virtual void GetName(VString& outName) const = 0;
    // Whether the method shows; inForCode asks for the language's view.
    virtual bool IsVisible(bool inForCode) const = 0;
    virtual bool Is8ZActionAllowed() const = 0;
};

}  // namespace ovak
