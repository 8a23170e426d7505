// The variable stream: one language value written to a toolbox stream as a
// kind byte and the kind's data, and read back, in the stream's byte order
// (80-bit reals, bits and raw bytes never swapped). BLOBs holding variables
// frame each value with the marker of values/ValueStream.h. Results are
// toolbox error codes (0 on success); every error is also left on the stream.
// Thread rule: a stream and a cell belong to the calling task.
#pragma once

#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "toolbox/VInlineString.h"
#include "values/detail/CCRecord.h"
#include "values/ChampVar.h"

class V8ZPointer;
class VDBLanguageContext;

// A kind without stored form writes its kind byte and fails with the
// not-implemented error (3); inContext names variables of pointers.
[[nodiscard]] ovak::VError WriteChampVarToStream(ovak::VStream* ioStream, const champvar_template<256>& inValue,
                                                 VDBLanguageContext* inContext);
[[nodiscard]] ovak::VError WriteChampVarToStream_quelq(ovak::VStream* ioStream, const ccrecord& inText);
[[nodiscard]] ovak::VError WriteChampVarToStream_picture(ovak::VStream* ioStream, const ovak::VPicture* inPicture);
[[nodiscard]] ovak::VError WriteChampVarToStream_pointer(ovak::VStream* ioStream, V8ZPointer* inPointer,
                                                         VDBLanguageContext* inContext);
[[nodiscard]] ovak::VError WriteChampVarToStream_JSONValue(ovak::VStream* ioStream, const ovak::VJSONValue& inValue);

// Reads one value into a cell that holds nothing. An unknown kind byte gives
// an undefined value and 0 with nothing more read; on an error the cell owns
// nothing and is undefined.
[[nodiscard]] ovak::VError ReadChampVarFromStream(ovak::VStream* ioStream, champvar_template<256>* outValue,
                                                  VDBLanguageContext* inContext);
// A new record (its handle owned by the caller).
[[nodiscard]] ovak::VError ReadChampVarFromStream_quelq(ovak::VStream* ioStream, ccrecord& outText);
// A new picture owned by the caller, null for an empty one.
[[nodiscard]] ovak::VError ReadChampVarFromStream_picture(ovak::VStream* ioStream, ovak::VPicture** outPicture);
// Into an empty inline string that the caller then owns.
[[nodiscard]] ovak::VError ReadChampVarFromStream_inlineString(ovak::VStream* ioStream, ovak::VInlineString& outString);
[[nodiscard]] ovak::VError ReadChampVarFromStream_JSONValue(ovak::VStream* ioStream, ovak::VJSONValue& outValue);
