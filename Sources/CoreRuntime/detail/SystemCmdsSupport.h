// Helpers of the system, clipboard and environment commands.
// Thread rule: everything runs in the language process of the call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {
class VJSONObject;
class VPicture;
}

namespace ovak::systemcmds {

// Parameter n (a text array) becomes the texts, from element 1 on. False,
// with the array's error reported, when it cannot be bound or resized.
bool SetTextArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inTexts);
// The same for a real array.
bool SetRealArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<double>& inValues);
// The same for a longint array.
bool SetLongArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues);
// The same for an object array (a null object gives an empty element).
bool SetObjectArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VRefPtr<VJSONObject>>& inObjects);
// The same for a picture array.
bool SetPictureArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VPicture>& inPictures);
// The elements of parameter n (an array of texts) as texts, appended to
// outTexts. False, with the wrong kind reported, when it is not one.
bool GetTextArrayParam(runtime8zLink* inLink, int inNumber, std::vector<VString>& outTexts);

}   // namespace ovak::systemcmds
