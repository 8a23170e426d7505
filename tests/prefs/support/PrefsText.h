// Test support shared by the preferences tests: texts compared as UTF-8.
#pragma once

#include <string>

#include "platform/core/VString.h"

namespace apptest {

inline std::string U8(const ovak::VString& s) { return s.ToStdString(); }

}   // namespace apptest
