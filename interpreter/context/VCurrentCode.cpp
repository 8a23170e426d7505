// The code a language process runs now (see VCurrentCode.h).
#include "interpreter/context/VCurrentCode.h"

#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"

namespace ovak {

VCodeDescriptor* RetainCurrentCodeDescriptor(VDBLanguageContext_interpreted* inContext, V8ZDatabase* inDatabase)
{
    if (inContext == nullptr)
        return nullptr;
    const auto& frames = inContext->GetFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->fLink == nullptr)
            continue;
        if (it->fDescriptor != nullptr) {
            it->fDescriptor->Retain();
            return it->fDescriptor;
        }
        // The innermost frame with a link decides alone: when it has neither descriptor nor name
        // the answer is null, and outer frames are not tried. Both non-null answers carry one
        // reference for the caller, added above or new here.
        return it->MethodName().IsEmpty() ? nullptr : new VProjectMethodDesc(inDatabase, it->MethodName(), 0);
    }
    return nullptr;
}

}   // namespace ovak
