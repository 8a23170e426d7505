// The helpers that the files of the data entry (VDataEntry.cpp,
// VDataEntryInput.cpp, VDataEntryIdle.cpp) share.
#pragma once

#include <cstdint>

namespace dataentry {

// The modal data entries running in the calling process (their loops).
extern thread_local int32_t tModalDataEntries;

}   // namespace dataentry
