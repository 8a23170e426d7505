// Test support shared by the client/server tests that run processes: turns
// the process loop until no process is left, within a time limit.
#pragma once

#include "tests/interpreter/support/ProcessTurns.h"

namespace cstest {

using interp_test::RunUntilIdle;

}   // namespace cstest
