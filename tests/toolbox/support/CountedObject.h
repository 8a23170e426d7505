// Test support shared by the container tests: a reference-counted object
// that counts its destructions, to see when a container releases it.
#pragma once

#include "platform/core/VObject.h"

namespace toolbox_test {

struct Counted : ovak::IRefCountable {
    explicit Counted(int* ioDeaths) : fDeaths(ioDeaths) {}
    ~Counted() override { ++*fDeaths; }
    int* fDeaths;
};

}   // namespace toolbox_test
