// The two ways a span reference is made: to an image, or of a kind with its
// source and displayed value; the application's delegate.
#include "platform/text/VSpanTextRef.h"

#include <atomic>

namespace ovak {

namespace {

std::atomic<ISpanTextRefDelegate*> sSpanTextRefDelegate{nullptr};

}   // namespace

void VSpanTextRef::SetDelegate(ISpanTextRefDelegate* inDelegate) { sSpanTextRefDelegate.store(inDelegate); }

ISpanTextRefDelegate* VSpanTextRef::GetDelegate() { return sSpanTextRefDelegate.load(); }

VSpanTextRef::VSpanTextRef(VDocImage* inImage) : fType(kSpanTextRef_Image), fImage(inImage) {}

VSpanTextRef::VSpanTextRef(eSpanTextRef inKind, const VString& inRef, const VString& inValue)
    : fType(inKind), fRef(inRef), fDefaultValue(inValue)
{
}

}  // namespace ovak
