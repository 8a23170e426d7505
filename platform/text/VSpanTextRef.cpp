// The two ways a span reference is made: to an image, or of a kind with its
// source and displayed value.
#include "platform/text/VSpanTextRef.h"

namespace ovak {

VSpanTextRef::VSpanTextRef(VDocImage* inImage) : fType(kSpanTextRef_Image), fImage(inImage) {}

VSpanTextRef::VSpanTextRef(eSpanTextRef inKind, const VString& inRef, const VString& inValue)
    : fType(inKind), fRef(inRef), fDefaultValue(inValue)
{
}

}  // namespace ovak
