// The framing of variables kept in BLOBs: a four-byte marker before each
// value of the variable stream (values/VariableStream.h) whose byte order
// tells the reader whether the stream must swap.
// Thread rule: a stream belongs to the calling task.
#pragma once

#include <cstdint>

#include "platform/core/VStream.h"
#include "values/VariableStream.h"

// The marker, written in native order without swapping: the bytes "RVLB".
constexpr uint32_t kVarStreamMarker = 0x424C5652;
constexpr uint32_t kVarStreamMarkerSwapped = 0x52564C42;

// Writes the marker and the value; the stream is set not to swap.
[[nodiscard]] ovak::VError WriteMarkedChampVarToStream(ovak::VStream* ioStream, const champvar_template<256>& inValue,
                                                       VDBLanguageContext* inContext);
// Reads the marker (setting the stream's swap flag by it) and the value.
// A marker of neither order is refused with VE_STREAM_BAD_DATA, the cell
// staying undefined.
[[nodiscard]] ovak::VError ReadMarkedChampVarFromStream(ovak::VStream* ioStream, champvar_template<256>* outValue,
                                                        VDBLanguageContext* inContext);
