// The table of the replay program's fuzz targets: each target's name and
// its entry point (the function libFuzzer would call), ended by a null name.
#pragma once

#include <cstddef>
#include <cstdint>

struct OvakFuzzTarget {
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

extern const OvakFuzzTarget kOvakFuzzTargets[];
